/*
 * Builds the editor for one function of an AEC node and writes the user's choices into that node.
 * A change goes from a list or check box slot into the node and then through sendNodeData, which
 * emits a device message or, offline, a refresh signal. initUI goes the other way and refills the
 * controls from the node, with their signals kept from reaching the slots. The node is looked up
 * anew for each action rather than cached, so each user must handle null.
 */
#include "dsp/editors/dspaecform.h"

#include "app/appglobals.h"
#include "core/appmode.h"
#include "core/deviceregistry.h"
#include "dsp/editors/blockeditorconventions.h"
#include "dsp/editors/core/aeceditorrules.h"
#include "dsp/editors/core/blockeditorrules.h"
#include "dsp/editors/dspchaecform.h"
#include "dsp/model/aecnodedata.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/window/core/dspcpuusage.h"
#include "offline/offlinedevice.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QGroupBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>

using namespace AecEditorRules;

namespace {

void setEditorFont(QWidget *w, int pointSize)
{
    QFont f = w->font();
    f.setFamily(QStringLiteral("微软雅黑"));
    f.setPointSize(pointSize);
    w->setFont(f);
}

// The dark editor style leaves an unchecked box nearly invisible: draw the box itself.
QString checkBoxStyle()
{
    // The style sheet needs whole pixels: a scale of 1.5 gives a side of 18.
    const int side = int(12 * newAdjScale);
    return QStringLiteral("QCheckBox{border:none;background:transparent;}"
                          "QCheckBox::indicator{width:%1px;height:%1px;border:1px solid #999999;"
                          "background-color:rgba(38, 37, 46, 1);}"
                          "QCheckBox::indicator:checked{background-color:#3f51b5;border:1px solid #99CCFF;}")
        .arg(side);
}

} // namespace

DspAecForm::DspAecForm(QWidget *parent, CDeviceDspData *dspData, QString devId, int aecIndex, int funcIndex)
    : QWidget(parent)
    , m_dspData(dspData)
    , m_devId(devId)
    , m_aecIndex(aecIndex)
    , m_funcIndex(funcIndex)
{
    setObjectName(QStringLiteral("DspAecForm"));
    buildForm();
    m_blockFlag = aecBlockFlag(aecIndex, funcIndex);
    setObjectName(aecEditorId(aecIndex, funcIndex));
    for (QComboBox *list : {cb_aec, cb_agc, cb_ans})
        list->setStyleSheet(DspChAecForm::listStyle(false));
    // This links the on_cb_..._currentIndexChanged slots to the lists by object name. It must run
    // after buildForm has created and named them; renaming a list or a slot breaks the link
    // without a compile error.
    QMetaObject::connectSlotsByName(this);
    // Offline the filling waits for setOfflineDev, because the channel names then come from that
    // device.
    if (!offline()) {
        initUI();
        m_restyleTimer->start();
    }
}

DspAecForm::~DspAecForm() = default;

void DspAecForm::buildForm()
{
    resize(600, 200);
    setStyleSheet(
        QStringLiteral("QWidget{border:1px solid #999999;}\nQLabel{border:none;}\nQComboBox{border:1px "
                       "solid #999999;}"));
    widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setGeometry(0, 0, 600, 200);
    widget->setStyleSheet(BlockEditorConventions::darkStyle());

    // The content widget is created without a parent; setWidget hands it to the scroll area, which
    // then owns it.
    auto makeRow = [this](const QString &title, const char *boxName, const char *areaName,
                          const char *contentName, int y, QScrollArea **area, QWidget **content) {
        auto *box = new QGroupBox(title, widget);
        box->setObjectName(QLatin1String(boxName));
        box->setGeometry(130, y, 451, 60);
        box->setStyleSheet(QStringLiteral("border:none;"));
        setEditorFont(box, 8);
        *area = new QScrollArea(box);
        (*area)->setObjectName(QLatin1String(areaName));
        (*area)->setGeometry(5, 15, 440, 40);
        (*area)->setWidgetResizable(true);
        // One line of boxes: only a horizontal scroll bar when they do not fit.
        (*area)->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        *content = new QWidget;
        (*content)->setObjectName(QLatin1String(contentName));
        // The area's own colour shows through, also beside a row narrower than the area.
        (*content)->setStyleSheet(QStringLiteral("QWidget#%1{border:none;background:transparent;}")
                                      .arg(QLatin1String(contentName)));
        (*area)->setWidget(*content);
        return box;
    };
    groupBox = makeRow(tr("近端信号"), "groupBox", "scrollArea", "sa_near", 38, &scrollArea, &sa_near);
    groupBox_2 = makeRow(tr("远端信号"), "groupBox_2", "scrollArea_2", "sa_far", 120, &scrollArea_2, &sa_far);

    // The three label and list pairs share the same place on purpose. initUI leaves just one of
    // them visible.
    auto makePair = [this](const char *labelName, const QString &text, const char *listName, QLabel **label,
                           QComboBox **list) {
        *label = new QLabel(text, widget);
        (*label)->setObjectName(QLatin1String(labelName));
        (*label)->setGeometry(8, 101, 48, 20);
        (*label)->setAlignment(Qt::AlignCenter);
        setEditorFont(*label, 8);
        *list = new QComboBox(widget);
        (*list)->setObjectName(QLatin1String(listName));
        (*list)->setGeometry(61, 101, 65, 20);
        (*list)->setCursor(Qt::PointingHandCursor);
        setEditorFont(*list, 8);
    };
    makePair("lab_aec", QStringLiteral("AEC："), "cb_aec", &lab_aec, &cb_aec);
    makePair("lab_agc", QStringLiteral("AGC："), "cb_agc", &lab_agc, &cb_agc);
    makePair("lab_ans", QStringLiteral("ANS："), "cb_ans", &lab_ans, &cb_ans);

    m_restyleTimer = new QTimer(this);
    m_restyleTimer->setSingleShot(true);
    m_restyleTimer->setInterval(300);
    connect(m_restyleTimer, &QTimer::timeout, this, [this] {
        // At scale 1 the bar is 8 pixels high, its handle at least 32 wide with a radius of 4.
        const int bar = int(8 * newAdjScale);
        const QString style =
            QStringLiteral(
                "QScrollArea{border:none;background-color:rgb(33,34,39);}"
                "QScrollBar:horizontal{border:none;background:rgb(33,34,39);height:%1px;}"
                "QScrollBar::handle:horizontal{background:#555555;min-width:%2px;border-radius:%3px;}"
                "QScrollBar::add-line:horizontal,QScrollBar::sub-line:horizontal{width:0px;border:none;}"
                "QScrollBar::add-page:horizontal,QScrollBar::sub-page:horizontal{background:none;}")
                .arg(bar)
                .arg(bar * 4)
                .arg(bar / 2);
        scrollArea->setStyleSheet(style);
        scrollArea_2->setStyleSheet(style);
        // The restyling happens once. deleteLater is used because the timer is still emitting its
        // signal here, and the cleared pointer tells setOfflineDev not to start it again.
        m_restyleTimer->deleteLater();
        m_restyleTimer = nullptr;
    });
}

bool DspAecForm::offline() const
{
    return g_workMode == 3;
}

AecNodeData *DspAecForm::aecNode() const
{
    return aecNodeAt(m_dspData, m_aecIndex);
}

QCheckBox *DspAecForm::checkBox(bool isNear, int input) const
{
    // value() returns null for an index outside the list, negative ones included.
    return (isNear ? m_nearBoxes : m_farBoxes).value(input);
}

void DspAecForm::setOfflineDev(Device_t *dev)
{
    m_offlineDev = dev;
    initUI();
    if (m_restyleTimer)
        m_restyleTimer->start();
}

void DspAecForm::initUI()
{
    const AecNodeData *node = aecNode();
    if (!node)
        qDebug() << "DspAecForm: no AEC node" << m_aecIndex;
    {
        // Without the blocker, adding the first item would make index 0 current and run the slot,
        // which would switch the function off in the node before its setting is read below.
        const QSignalBlocker b(cb_aec);
        cb_aec->clear();
        cb_aec->addItem(tr("关闭"));
        // Entry 0 is off and entry k is level k, so one index carries both the switch and the
        // level.
        for (int k = 1; k <= kAecLevels; ++k)
            cb_aec->addItem(QString::number(k) + tr("级"));
        cb_aec->setCurrentIndex(node ? indexOfLevel(node->hasAec(), node->getAecLevel()) : 0);
    }
    {
        const QSignalBlocker b(cb_agc);
        cb_agc->clear();
        cb_agc->addItems({tr("关闭"), tr("开启")});
        cb_agc->setCurrentIndex(node && node->hasAgc() ? 1 : 0);
    }
    {
        const QSignalBlocker b(cb_ans);
        cb_ans->clear();
        cb_ans->addItem(tr("关闭"));
        for (int k = 1; k <= kAnsLevels; ++k)
            cb_ans->addItem(QString::number(k) + tr("级"));
        cb_ans->setCurrentIndex(node ? indexOfLevel(node->hasAns(), node->getAnsLevel()) : 0);
    }

    // The function's own list in front; the others never show, even when the rows below stop early.
    const int f = m_funcIndex == 0 || m_funcIndex == 1 ? m_funcIndex : 2;
    // Both lists must keep the order AEC, AGC, ANS, since f indexes them; a function index other
    // than 0 and 1 selects ANS.
    const QList<QLabel *> labels{lab_aec, lab_agc, lab_ans};
    const QList<QComboBox *> lists{cb_aec, cb_agc, cb_ans};
    for (int i = 0; i < 3; ++i) {
        labels.at(i)->setVisible(i == f);
        lists.at(i)->setVisible(i == f);
    }
    labels.at(f)->raise();
    lists.at(f)->raise();

    const int inputs = m_dspData ? m_dspData->getInputChannels().size() : 0;
    // Eight inputs at scale 1 make the row 1040 pixels wide, while boxes placed 100 apart end at
    // 800. A row wider than the area scrolls.
    sa_near->setFixedWidth(int(inputs * 100 * newAdjScale * 1.3));
    sa_far->setFixedWidth(int(inputs * 100 * newAdjScale * 1.3));
    // initUI runs again after a refusal or a new offline device, so the earlier boxes go first. Do
    // not call it from checkBoxStateChanged: that would delete the box whose signal is still being
    // delivered.
    qDeleteAll(m_nearBoxes);
    qDeleteAll(m_farBoxes);
    m_nearBoxes.clear();
    m_farBoxes.clear();

    QStringList analog;
    QStringList network;
    bool named = false;
    if (offline()) {
        if (m_offlineDev) {
            analog = m_offlineDev->phyRxChNameList;
            network = m_offlineDev->rxChNameList;
            named = true;
        }
    } else {
        const s_dev_detail record = getDevDetail(m_devId, "DspAecForm::initUI", __LINE__);
        // An empty devId means no record was found. Then named stays false and no check boxes are
        // made, though the lists above are already filled.
        if (!record.devId.isEmpty()) {
            analog = record.phyRxChNameList;
            network = record.rxChNameList;
            named = true;
        }
    }
    if (named) {
        const QStringList names = channelNames(m_dspData, true, analog, network);
        for (int i = 0; i < names.size(); ++i) {
            for (bool isNear : {true, false}) {
                auto *box = new QCheckBox(names.at(i), isNear ? sa_near : sa_far);
                // The name carries the row and the input number; checkBoxStateChanged parses it to
                // find which node entry to change.
                box->setObjectName(checkBoxName(isNear, i));
                box->setGeometry(100 * i, 0, 100, 24);
                QFont font = box->font();
                font.setFamily(QStringLiteral("微软雅黑"));
                font.setPixelSize(12);
                box->setFont(font);
                box->setCursor(Qt::PointingHandCursor);
                box->setStyleSheet(checkBoxStyle());
                // The state is set before the connect below, so showing the stored selection does
                // not write to the node or send anything. Without a node the box stays unchecked.
                box->setChecked(node && (isNear ? node->nearAt(i) : node->farAt(i)) == 1);
                connect(box, &QCheckBox::stateChanged, this, &DspAecForm::checkBoxStateChanged);
                // A child added to a parent that is already visible stays hidden until shown,
                // which matters when initUI runs again.
                box->show();
                (isNear ? m_nearBoxes : m_farBoxes).append(box);
            }
        }
    }
    // The other two functions need only their label and list, which end at x 126. The input rows
    // start at x 130, so this width cuts them off.
    if (f != 0)
        setGeometry(0, 0, 130, 200);
}

void DspAecForm::checkBoxStateChanged(int state)
{
    AecNodeData *node = aecNode();
    bool isNear = false;
    int input = -1;
    // sender() is null when the slot is called directly, so it works only through a box's signal.
    if (!node || !sender() || !parseCheckBoxName(sender()->objectName(), &isNear, &input))
        return;
    // Boxes are counted by channel names, not by the node's lists, so an input may have no entry
    // there; such a change is logged and not sent.
    const int size = isNear ? node->getNearArr().size() : node->getFarArr().size();
    if (input >= size) {
        qDebug() << "DspAecForm: input" << input << "outside the node's list of" << size;
        return;
    }
    // Qt::Checked is 2, while the node marks a selected input with 1.
    const int value = state == Qt::Checked ? 1 : 0;
    if (isNear)
        node->setNearAt(input, value);
    else
        node->setFarAt(input, value);
    sendNodeData();
}

bool DspAecForm::refused(bool wasOn, bool on)
{
    const int average = m_cpuUsage ? m_cpuUsage->avg : 0;
    // Only a change from off to on can be refused: with the load over the limit, off to level 2 is
    // stopped, but level 2 to 3 and switching off pass. Without a load record the average counts
    // as 0.
    if (wasOn || !on || !BlockEditorRules::enableRefused(true, average))
        return false;
    emit signal_showTips(tr("Cpu is up limit, please reduce functions"), false);
    // The slots ask before they write, so the node still holds the old setting and this puts the
    // list back to it. The blockers in initUI keep that from calling the slot again.
    initUI();
    return true;
}

void DspAecForm::on_cb_aec_currentIndexChanged(int index)
{
    AecNodeData *node = aecNode();
    // An index of -1 means the list has no current entry, which is no choice to store.
    if (!node || index < 0)
        return;
    const LevelChoice c = levelOfIndex(index);
    // The node's old switch state is needed here, so this check must stay ahead of setHasAec.
    if (refused(node->hasAec(), c.on))
        return;
    node->setHasAec(c.on);
    node->setAecLevel(c.level);
    sendNodeData();
}

void DspAecForm::on_cb_agc_currentIndexChanged(int index)
{
    AecNodeData *node = aecNode();
    if (!node || index < 0)
        return;
    const bool on = index != 0;
    if (refused(node->hasAgc(), on))
        return;
    node->setHasAgc(on);
    sendNodeData();
}

void DspAecForm::on_cb_ans_currentIndexChanged(int index)
{
    AecNodeData *node = aecNode();
    if (!node || index < 0)
        return;
    const LevelChoice c = levelOfIndex(index);
    if (refused(node->hasAns(), c.on))
        return;
    node->setHasAns(c.on);
    node->setAnsLevel(c.level);
    sendNodeData();
}

void DspAecForm::sendNodeData()
{
    const AecNodeData *node = aecNode();
    if (!node)
        return;
    // The node is already changed at this point; offline that is the whole effect, and the signal
    // only asks for a redraw.
    if (offline()) {
        emit signal_refreshUi();
        return;
    }
    emit signal_sendMsg(setNodeDataMsg(*node, m_dspData->getAutoMixerChNum(), m_aecIndex, m_funcIndex));
}

void DspAecForm::handleMessage(QString msg)
{
    const QJsonObject reply = QJsonDocument::fromJson(msg.toUtf8()).object();
    // Text that is not a JSON object parses to an empty one, so its flag reads as an empty string.
    if (reply.value(QLatin1String("blockFlag")).toString() != m_blockFlag)
        return;
    // A reply without a "result" text also counts as failed. Only the tip is shown; the node and
    // the controls stay as they are.
    if (reply.value(QLatin1String("result")).toString() != QLatin1String("succ"))
        emit signal_showTips(tr("设置失败"), false);
}
