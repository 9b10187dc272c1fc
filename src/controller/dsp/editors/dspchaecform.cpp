/*
 * Edits the AEC, AGC and ANS settings of one block and the channel used as its reference signal.
 * updateUI fills the lists from the block with their signals blocked; a user's choice runs the
 * other way, through a slot that checks it, writes the block and sends it whole. Channel names
 * come from the registry online and from the project device offline, so offline the form stays
 * unfilled until setOfflineDevAndUpdate is called. Switching a function on can be refused for
 * load, and the lists then return to what the block holds.
 */
#include "dsp/editors/dspchaecform.h"

#include "app/appglobals.h"
#include "core/deviceregistry.h"
#include "dsp/editors/core/aeceditorrules.h"
#include "dsp/model/cchaecitem.h"
#include "dsp/model/cdevicedspdata.h"
#include "offline/offlinedevice.h"

#include <QComboBox>
#include <QDebug>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

using namespace AecEditorRules;

namespace {

// The object name matters: connectSlotsByName finds the on_<name>_currentIndexChanged slots by it.
QComboBox *makeList(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *list = new QComboBox(parent);
    list->setObjectName(QLatin1String(name));
    list->setGeometry(geometry);
    list->setCursor(Qt::PointingHandCursor);
    return list;
}

} // namespace

DspChAecForm::DspChAecForm(QWidget *parent, CDeviceDspData *data, QString devId, int ch, int proc, bool input)
    : BlockEditorConventions(parent, data, ch, proc, input)
    , m_devId(devId)
{
    resize(400, 178);
    widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setGeometry(0, 0, 400, 178); // the whole border shows
    widget->setStyleSheet(darkStyle());
    pushButton = addBypassButton(widget, QRect(32, 24, 61, 23));

    lab_aec = addLabel(widget, QStringLiteral("AEC："), QRect(5, 76, 75, 20), Qt::AlignCenter);
    lab_aec->setObjectName(QStringLiteral("lab_aec"));
    cb_aec = makeList(widget, "cb_aec", QRect(80, 76, 75, 20));
    lab_agc = addLabel(widget, QStringLiteral("AGC："), QRect(5, 101, 75, 20), Qt::AlignCenter);
    lab_agc->setObjectName(QStringLiteral("lab_agc"));
    cb_agc = makeList(widget, "cb_agc", QRect(80, 101, 75, 20));
    lab_ans = addLabel(widget, QStringLiteral("ANS："), QRect(5, 126, 75, 20), Qt::AlignCenter);
    lab_ans->setObjectName(QStringLiteral("lab_ans"));
    cb_ans = makeList(widget, "cb_ans", QRect(80, 126, 75, 20));

    groupBox = new QGroupBox(tr("参考信号："), widget);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    groupBox->setGeometry(165, 81, 230, 60); // inside the form: nothing past its edge
    groupBox->setStyleSheet(QStringLiteral("border:none;"));
    applyEditorFont(groupBox);
    scrollArea = new QScrollArea(groupBox);
    scrollArea->setObjectName(QStringLiteral("scrollArea"));
    scrollArea->setGeometry(5, 15, 440, 40);
    scrollArea->setWidgetResizable(true);
    auto *saNear = new QWidget;
    saNear->setObjectName(QStringLiteral("sa_near"));
    // setWidget hands saNear to the scroll area, which is why it was created without a parent.
    scrollArea->setWidget(saNear);
    scrollArea->setStyleSheet(QStringLiteral("QScrollArea{border:none;background-color:rgb(33,34,39);}"));
    scrollArea->setVisible(false);
    // Lies over groupBox as a sibling and is created after it, so it is stacked on top and
    // receives the mouse.
    comboBox = makeList(widget, "comboBox", QRect(232, 80, 151, 18));

    for (QComboBox *list : {cb_aec, cb_agc, cb_ans, comboBox}) {
        list->setStyleSheet(listStyle(true));
        applyEditorFont(list);
    }
    // Has to follow the creation of the named children, since it connects just those that exist at
    // this moment.
    QMetaObject::connectSlotsByName(this);
    if (!offline())
        updateUI();
}

// Appends scroll bar sizes scaled to the screen: a scale of 1.5 gives a 12 pixel bar and, with
// handleLength, a handle of at least 75 pixels, so it stays easy to grab in a long list.
QString DspChAecForm::listStyle(bool handleLength)
{
    QString style =
        comboStyle() + QStringLiteral("QComboBox QAbstractItemView QScrollBar:vertical{width:%1px;}")
                           .arg(int(newAdjScale * 8));
    if (handleLength)
        style += QStringLiteral("QComboBox QAbstractItemView QScrollBar::handle:vertical{min-height:%1px;}")
                     .arg(int(newAdjScale * 50));
    return style;
}

void DspChAecForm::setOfflineDevAndUpdate(Device_t *dev)
{
    m_offlineDev = dev;
    updateUI();
}

// Reads the receive names for inputs and the transmit names for outputs. On false the two lists
// are left untouched.
bool DspChAecForm::readNames(bool input, QStringList *analog, QStringList *network) const
{
    if (offline()) {
        if (!m_offlineDev)
            return false;
        *analog = input ? m_offlineDev->phyRxChNameList : m_offlineDev->phyTxChNameList;
        *network = input ? m_offlineDev->rxChNameList : m_offlineDev->txChNameList;
        return true;
    }
    const s_dev_detail record = getDevDetail(m_devId, "DspChAecForm::readNames", __LINE__);
    // An empty id means the registry returned no record for the device.
    if (record.devId.isEmpty())
        return false;
    *analog = input ? record.phyRxChNameList : record.phyTxChNameList;
    *network = input ? record.rxChNameList : record.txChNameList;
    return true;
}

// Rebuilds the lists from the block and does nothing if the block is gone or of another type. It
// also serves to undo a refused choice, because the block still holds the old values then.
void DspChAecForm::updateUI()
{
    auto *item = dynamic_cast<CChAecItem *>(block());
    if (!item)
        return;
    {
        // Clearing and refilling changes the current index; unblocked, that would run the slot and
        // send a change the user never made.
        const QSignalBlocker b(cb_aec);
        cb_aec->clear();
        cb_aec->addItem(tr("关闭"));
        // Entry 0 is off and entry k is level k, the order that indexOfLevel and levelOfIndex
        // translate.
        for (int k = 1; k <= kAecLevels; ++k)
            cb_aec->addItem(QString::number(k) + tr("级"));
        cb_aec->setCurrentIndex(indexOfLevel(item->paramByte1(), item->paramInt2()));
    }
    {
        const QSignalBlocker b(cb_agc);
        cb_agc->clear();
        cb_agc->addItems({tr("关闭"), tr("开启")});
        cb_agc->setCurrentIndex(item->hasAgc() ? 1 : 0);
    }
    {
        const QSignalBlocker b(cb_ans);
        cb_ans->clear();
        cb_ans->addItem(tr("关闭"));
        for (int k = 1; k <= kAnsLevels; ++k)
            cb_ans->addItem(QString::number(k) + tr("级"));
        cb_ans->setCurrentIndex(indexOfLevel(item->hasAns(), item->paramInt4()));
    }
    {
        const QSignalBlocker b(pushButton);
        pushButton->setChecked(item->isBypass());
    }

    // Lives to the end of the method, so the early return below is covered as well.
    const QSignalBlocker b(comboBox);
    comboBox->clear();
    // None comes first, then inputs, then outputs. With 8 inputs and 4 outputs, entries 1 to 8 are
    // inputs and 9 to 12 outputs.
    comboBox->addItem(tr("None"));
    QStringList analogIn, networkIn, analogOut, networkOut;
    if (!readNames(true, &analogIn, &networkIn) || !readNames(false, &analogOut, &networkOut)) {
        // Shows no entry rather than None, since the block may well have a reference that cannot
        // be named now.
        comboBox->setCurrentIndex(-1);
        return;
    }
    const QStringList inputs = channelNames(dspData, true, analogIn, networkIn);
    const QStringList outputs = channelNames(dspData, false, analogOut, networkOut);
    comboBox->addItems(inputs);
    comboBox->addItems(outputs);
    comboBox->setCurrentIndex(refIndex(item->paramInt5(), item->isFarInput(), inputs.size(), outputs.size()));

    // One bit per function to hide: 5 is 1 + 4 and hides AEC and ANS but leaves AGC.
    const int banMask = item->paramInt7();
    if (banMask & 1) {
        lab_aec->setVisible(false);
        cb_aec->setVisible(false);
    }
    if (banMask & 2) {
        lab_agc->setVisible(false);
        cb_agc->setVisible(false);
    }
    if (banMask & 4) {
        lab_ans->setVisible(false);
        cb_ans->setVisible(false);
    }
}

// Checks the load just for a step from off to on; switching off or changing the level of a running
// function passes. After a refusal updateUI puts the list back, so callers must ask before they
// write the block.
bool DspChAecForm::mayEnable(bool wasOn, bool on)
{
    if (wasOn || !on || !BlockEditorRules::enableRefused(true, loadAverage()))
        return true;
    emit signal_showTips(tr("Cpu is up limit, please reduce functions"), false);
    updateUI();
    return false;
}

void DspChAecForm::on_cb_aec_currentIndexChanged(int index)
{
    auto *item = dynamic_cast<CChAecItem *>(block());
    // The index is negative when a list has no current entry, which is not a choice to send.
    if (!item || index < 0 || !mayChange())
        return;
    const LevelChoice c = levelOfIndex(index);
    if (!mayEnable(item->paramByte1(), c.on))
        return;
    // The on flag and the level are stored separately, and both are written before the single
    // send.
    item->setParamByte1(c.on);
    item->setParamInt2(c.level);
    sendParams();
}

void DspChAecForm::on_cb_agc_currentIndexChanged(int index)
{
    auto *item = dynamic_cast<CChAecItem *>(block());
    if (!item || index < 0 || !mayChange())
        return;
    const bool on = index != 0;
    if (!mayEnable(item->hasAgc(), on))
        return;
    item->setHasAgc(on);
    sendParams();
}

void DspChAecForm::on_cb_ans_currentIndexChanged(int index)
{
    auto *item = dynamic_cast<CChAecItem *>(block());
    if (!item || index < 0 || !mayChange())
        return;
    const LevelChoice c = levelOfIndex(index);
    if (!mayEnable(item->hasAns(), c.on))
        return;
    item->setHasAns(c.on);
    item->setParamInt4(c.level);
    sendParams();
}

void DspChAecForm::on_comboBox_currentIndexChanged(int index)
{
    if (index < 0 || !mayChange())
        return;
    // Takes off the None entry: None becomes -1, the first input 0, and with 8 inputs the first
    // output 8.
    sendRefChannel(index - 1);
}

void DspChAecForm::sendRefChannel(int sel)
{
    auto *item = dynamic_cast<CChAecItem *>(block());
    if (!item)
        return;
    // The number of inputs is where outputs begin in the list, so it has to agree with the inputs
    // updateUI added.
    const int inputs = dspData ? dspData->getInputChannels().size() : 0;
    const FarRef ref = refOfSelection(sel, inputs);
    item->setParamInt5(ref.ch);
    // The block stores the opposite sense: true for an input, while the chosen reference says
    // whether it is an output.
    item->setFarInput(!ref.fromOut);
    sendParams();
}

void DspChAecForm::sendParams()
{
    // The reference goes out as the block stores it: a list that could not show it (device gone
    // from the registry, a channel past the list) must not overwrite it.
    sendBlock(block());
}

void DspChAecForm::on_pushButton_toggled(bool checked)
{
    qDebug() << "DspChAecForm bypass" << checked;
    toggleBypass(checked);
}

void DspChAecForm::handleMessage(QString msg)
{
    // The shared handling is enough for this editor, so the returned action is not used.
    handleBaseReply(msg);
}
