/*
 * Edits one automixer node: a column of node parameters beside a scrolling row of channel strips.
 * Each edit is written to the node object first, and sendNodeData then sends the node's data under
 * this editor's block flag. When online, a timer keeps asking for levels and gate states, and
 * handleMessage hands the replies to the strips by position. When offline, filling the form waits
 * for setOfflineDev and edits stay in the node. m_selection holds the working copy of the channel
 * words, which is loaded from the node and written back after a strip changes.
 */
#include "dsp/editors/dspautomixform.h"

#include "app/appglobals.h"
#include "core/appmode.h"
#include "core/deviceregistry.h"
#include "dsp/editors/automixstyles.h"
#include "dsp/editors/dspautomixchform.h"
#include "dsp/model/automixnodedata.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/model/nodemessages.h"
#include "dsp/window/core/dspcpuusage.h"
#include "offline/offlinedevice.h"
#include "shell/widgethelpers.h"
#include "truncint.h"
#include "versionutil.h"

#include <QComboBox>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>

using AutomixRules::Reply;

namespace {

// The last firmware whose slots are fixed to their position: no channel choice there.
const QString kFixedSlotsVersion = QStringLiteral("3.1.2");

} // namespace

// The order matters: the widgets must exist before they are connected, and the node must be found
// before its word count can limit m_selection. The selection is loaded before initUI, because
// buildStrips makes one strip for each selected channel.
DspAutomixForm::DspAutomixForm(QWidget *parent, CDeviceDspData *data, QString id, int nodeIndex)
    : QWidget(parent)
{
    AutomixStyles::registerResources();
    buildForm();
    devId = id;
    dspData = data;
    m_nodeIndex = nodeIndex;
    // Only an index inside the list is looked up. The node belongs to the device data, not to this
    // form, so it must outlive the editor.
    if (dspData && nodeIndex >= 0 && nodeIndex < dspData->automixNodes()->size())
        node = dspData->automixNodes()->at(nodeIndex);
    // Sent along with every message and passed to readReply, which uses it to tell this editor's
    // replies from others. Node index 2 gives "automixer_index_2".
    m_blockFlag = QStringLiteral("automixer_index_") + QString::number(nodeIndex);
    setObjectName(QStringLiteral("AutoMixer_") + QString::number(nodeIndex));
    maxChNum = node ? node->getMaskList().size() : 0;
    // The first limit is the number of words the node holds, the second the number of inputs the
    // device has.
    m_selection.setLimits(maxChNum, inputCounts().total());
    loadSelectionFromNode();
    connectControls();
    // Offline, the names come from a device object that is only handed over later, so
    // setOfflineDev does this filling instead and no polling timer is made.
    if (!offline()) {
        initUI();
        buildChannelPanel();
        volumeTimer = new QTimer(this);
        volumeTimer->setInterval(250);
        connect(volumeTimer, &QTimer::timeout, this, &DspAutomixForm::getVolumeTimeOut);
        volumeTimer->start();
    }
}

// The timer and the strips also have Qt parents. Deleting them here is fine because a deleted
// child leaves its parent's list, so the base destructor does not meet it again.
DspAutomixForm::~DspAutomixForm()
{
    qDebug() << "~DspAutomixForm()";
    if (volumeTimer)
        volumeTimer->stop();
    delete volumeTimer;
    qDeleteAll(chForms);
}

// Keeps the pointer without taking ownership, so the device must stay alive while the form uses
// it. Null clears the pointer and leaves the widgets as they are.
void DspAutomixForm::setOfflineDev(Device_t *dev)
{
    offlineDev = dev;
    if (!dev) {
        qDebug() << "DspAutomixForm offlineDev==nullptr";
        return;
    }
    initUI();
    buildChannelPanel();
}

bool DspAutomixForm::offline() const
{
    return g_workMode == 3;
}

// Without device data the default counts are returned, with no node index filled in.
AutomixRules::InputCounts DspAutomixForm::inputCounts() const
{
    AutomixRules::InputCounts c;
    if (!dspData)
        return c;
    c.analog = dspData->getI2sChInNum();
    c.network = dspData->getNetChInNum();
    c.chNumIn = dspData->deviceInfo()->chNumIn;
    if (c.chNumIn <= 0) // a configuration that never saw "getVersion" (offline)
        c.chNumIn = dspData->getInputChannels().size();
    c.nodeIndex = m_nodeIndex;
    return c;
}

// Fetches the version and both name lists from the offline device or from the registry, depending
// on the work mode. On false the three outputs are untouched and the callers give up early.
bool DspAutomixForm::deviceNames(QString *version, QStringList *analog, QStringList *network) const
{
    if (offline()) {
        if (!offlineDev)
            return false;
        *version = offlineDev->version;
        *analog = offlineDev->phyRxChNameList;
        *network = offlineDev->rxChNameList;
        return true;
    }
    const s_dev_detail d = getDevDetail(devId, "DspAutomixForm", __LINE__);
    // An empty id in the returned record is taken to mean that the device is not known.
    if (d.devId.isEmpty())
        return false;
    *version = d.version;
    *analog = d.phyRxChNameList;
    *network = d.rxChNameList;
    return true;
}

void DspAutomixForm::buildForm()
{
    resize(982, 530);
    setStyleSheet(AutomixStyles::frame());
    widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setGeometry(0, 0, 982, 530);

    scrollArea = new QScrollArea(widget);
    scrollArea->setObjectName(QStringLiteral("scrollArea"));
    scrollArea->setGeometry(6, 24, 816, 500);
    // The area stretches sa_ch to fill the view, but the fixed width set in buildStrips wins, and
    // that is what brings up the horizontal scroll bar when there are many strips.
    scrollArea->setWidgetResizable(true);
    scrollArea->setStyleSheet(
        QStringLiteral("QScrollBar:horizontal{background:rgb(216,216,216);height:%1px;}")
            .arg(int(10 * newAdjScale)));
    sa_ch = new QWidget;
    sa_ch->setObjectName(QStringLiteral("sa_ch"));
    sa_ch->setGeometry(0, 0, 816, 500);
    scrollArea->setWidget(sa_ch);

    widget_2 = new QWidget(widget);
    widget_2->setObjectName(QStringLiteral("widget_2"));
    widget_2->setGeometry(830, 24, 146, 502);
    buildParameterColumn(widget_2);
    buildSelectionPanel(widget);
}

void DspAutomixForm::buildParameterColumn(QWidget *column)
{
    auto label = [](QWidget *parent, const QString &text, const QRect &g) {
        auto *l = new QLabel(text, parent);
        l->setGeometry(g);
        AutomixStyles::applyFont(l);
        return l;
    };
    auto combo = [](QWidget *parent, const char *name, const QStringList &items, const QRect &g) {
        auto *c = new QComboBox(parent);
        c->setObjectName(QLatin1String(name));
        c->setGeometry(g);
        c->addItems(items);
        c->setStyleSheet(AutomixStyles::combo(false));
        c->setCursor(Qt::PointingHandCursor);
        AutomixStyles::applyFont(c);
        return c;
    };
    pb_setchannels = new QPushButton(tr("SetChannels"), column);
    pb_setchannels->setObjectName(QStringLiteral("pb_setchannels"));
    pb_setchannels->setGeometry(4, 10, 138, 23);
    pb_setchannels->setCursor(Qt::PointingHandCursor);
    AutomixStyles::applyFont(pb_setchannels);

    label(column, tr("Mode:"), QRect(4, 40, 44, 16));
    cb_mode =
        combo(column, "cb_mode", {tr("Share"), tr("Gate")}, QRect(48, 39, 94, 20));
    label(column, tr("Slope:"), QRect(4, 70, 80, 16));
    ds_slope = new QDoubleSpinBox(column);
    ds_slope->setObjectName(QStringLiteral("ds_slope"));
    ds_slope->setGeometry(87, 68, 50, 18);
    ds_slope->setRange(0.01, 1.0);
    ds_slope->setDecimals(2);
    ds_slope->setSingleStep(0.01);
    ds_slope->setKeyboardTracking(false);
    ds_slope->setStyleSheet(AutomixStyles::spin());
    ds_slope->setCursor(Qt::PointingHandCursor);
    AutomixStyles::applyFont(ds_slope);

    // The entries run from 0 to 8 in order, so the index is stored as the limit without
    // conversion.
    QStringList limits;
    for (int i = 0; i <= 8; ++i)
        limits << QString::number(i);
    label(column, tr("ChNumLimit:"), QRect(4, 110, 80, 16));
    cb_chNumLimit = combo(column, "cb_chNumLimit", limits, QRect(87, 110, 50, 18));
    label(column, tr("NomAttenuate:"), QRect(4, 132, 80, 16));
    cb_nomAttenuate = combo(column, "cb_nomAttenuate", {tr("关闭"), tr("开启")}, QRect(87, 132, 50, 18));
    label(column, tr("LeaveLastOn:"), QRect(4, 153, 80, 16));
    cb_leaveLastOn = combo(column, "cb_leaveLastOn", {tr("关闭"), tr("开启")}, QRect(87, 153, 50, 18));

    widget_3 = new QWidget(column);
    widget_3->setObjectName(QStringLiteral("widget_3"));
    widget_3->setGeometry(4, 190, 134, 121);
    widget_3->setStyleSheet(QStringLiteral("QWidget#widget_3{border:none;}"));
    // The dB sliders count in tenths: 1000 positions span the 100 dB of the box, one per 0.1 step.
    // The ms rows use the same numbers for slider and box. QT_TR_NOOP only marks the title for
    // translation; addSliderRow translates it.
    addSliderRow(widget_3, DuckDb, 5, QT_TR_NOOP("DuckDb:"), "dB", 0, 1000, -100.0, 0.0, 1, 0.1);
    addSliderRow(widget_3, DuckAttackMs, 41, QT_TR_NOOP("DuckAttackMs:"), "ms", 1, 1000, 1, 1000, 0, 1);
    addSliderRow(widget_3, DuckReleaseMs, 77, QT_TR_NOOP("DuckReleaseMs:"), "ms", 1, 5000, 1, 5000, 0, 1);
    widget_4 = new QWidget(column);
    widget_4->setObjectName(QStringLiteral("widget_4"));
    widget_4->setGeometry(4, 310, 134, 191);
    widget_4->setStyleSheet(QStringLiteral("QWidget#widget_4{border:none;}"));
    // The same tenth-of-a-dB scale over shorter spans: 700 positions for 70 dB, and 500 for the 50
    // dB between -100 and -50.
    addSliderRow(widget_4, DecayDb, 4, QT_TR_NOOP("DecayDb:"), "dB", 0, 700, -70.0, 0.0, 1, 0.1);
    addSliderRow(widget_4, TrigDb, 40, QT_TR_NOOP("TrigDb:"), "dBFS", 0, 500, -100.0, -50.0, 1, 0.1);
    addSliderRow(widget_4, HoldMs, 76, QT_TR_NOOP("HoldMs:"), "ms", 1, 50000, 1, 50000, 0, 1);
    addSliderRow(widget_4, AttackMs, 112, QT_TR_NOOP("AttackMs:"), "ms", 1, 1000, 1, 1000, 0, 1);
    addSliderRow(widget_4, ReleaseMs, 148, QT_TR_NOOP("ReleaseMs:"), "ms", 1, 5000, 1, 5000, 0, 1);
    // These named pointers refer to the same widgets as the arrays, so they can be set only after
    // every addSliderRow call above has filled its entry.
    sld_duckDb = m_sliders[DuckDb];
    sld_duckAttackMs = m_sliders[DuckAttackMs];
    sld_duckReleaseMs = m_sliders[DuckReleaseMs];
    sld_decayDb = m_sliders[DecayDb];
    sld_trigDb = m_sliders[TrigDb];
    sld_holdMs = m_sliders[HoldMs];
    sld_attackMs = m_sliders[AttackMs];
    sld_releaseMs = m_sliders[ReleaseMs];
    ds_duckDb = m_boxes[DuckDb];
    ds_duckAttackMs = m_boxes[DuckAttackMs];
    ds_duckReleaseMs = m_boxes[DuckReleaseMs];
    ds_decayDb = m_boxes[DecayDb];
    ds_trigDb = m_boxes[TrigDb];
    ds_holdMs = m_boxes[HoldMs];
    ds_attackMs = m_boxes[AttackMs];
    ds_releaseMs = m_boxes[ReleaseMs];

    // Plain panels in the column's background that hide what the current mode does not use.
    const QString coverStyle = QStringLiteral("border:none;background-color:rgba(26, 26, 33, 1);");
    // cover_share lies over the slope row, y 62 to 93, and is shown in gate mode. cover_gate
    // starts at y 89, over everything from the channel limit down, and is shown in share mode.
    // Moving a row means checking these rectangles too.
    cover_share = new QWidget(column);
    cover_share->setObjectName(QStringLiteral("cover_share"));
    cover_share->setGeometry(1, 62, 141, 31);
    cover_gate = new QWidget(column);
    cover_gate->setObjectName(QStringLiteral("cover_gate"));
    cover_gate->setGeometry(1, 89, 141, 411);
    for (QWidget *c : {cover_share, cover_gate}) {
        // Asks Qt to paint the style sheet's background on a plain QWidget.
        c->setAttribute(Qt::WA_StyledBackground);
        c->setStyleSheet(coverStyle);
    }
}

// Connected by pointer, so object names play no part here, unlike in the channel strip. The
// connections are live before loadControls runs, which is why that method blocks signals.
void DspAutomixForm::connectControls()
{
    using F = DspAutomixForm;
    connect(pb_setchannels, &QPushButton::clicked, this, &F::on_pb_setchannels_clicked);
    connect(pb_cancel, &QPushButton::clicked, this, &F::on_pb_cancel_clicked);
    connect(pb_close, &QPushButton::clicked, this, &F::on_pb_close_clicked);
    connect(pb_save, &QPushButton::clicked, this, &F::on_pb_save_clicked);
    // The signals are overloaded in Qt 5, so the wanted signature has to be picked explicitly.
    const auto index = QOverload<int>::of(&QComboBox::currentIndexChanged);
    const auto value = QOverload<double>::of(&QDoubleSpinBox::valueChanged);
    connect(cb_mode, index, this, &F::on_cb_mode_currentIndexChanged);
    connect(ds_slope, value, this, &F::on_ds_slope_valueChanged);
    connect(cb_chNumLimit, index, this, &F::on_cb_chNumLimit_currentIndexChanged);
    connect(cb_leaveLastOn, index, this, &F::on_cb_leaveLastOn_currentIndexChanged);
    connect(cb_nomAttenuate, index, this, &F::on_cb_nomAttenuate_currentIndexChanged);
    // One pair of lambdas serves all rows. r is captured by value, so each connection keeps its
    // own row number after the loop has moved on.
    for (int r = 0; r < RowCount; ++r) {
        connect(m_sliders[r], &QSlider::valueChanged, this, [this, r](int v) { sliderMoved(Row(r), v); });
        connect(m_boxes[r], value, this, [this, r](double v) { boxChanged(Row(r), v); });
    }
}

void DspAutomixForm::addSliderRow(QWidget *parent, Row row, int y, const char *title, const char *unit,
                                  int sliderMin, int sliderMax, double boxMin, double boxMax, int decimals,
                                  double step)
{
    // Drops the colon, so "DuckDb:" yields the object names "sld_duckDb" and "ds_duckDb". The
    // untranslated title is used, which keeps the names the same in every language; a title
    // without a final colon would lose its last letter.
    const QString name = QString::fromLatin1(title).chopped(1);
    auto *t = new QLabel(tr(title), parent);
    t->setGeometry(0, y, 90, 16);
    AutomixStyles::applyFont(t);
    auto *u = new QLabel(QLatin1String(unit), parent);
    u->setGeometry(94, y, 40, 16);
    AutomixStyles::applyFont(u);
    auto *s = new QSlider(Qt::Horizontal, parent);
    s->setObjectName(QStringLiteral("sld_") + name.left(1).toLower() + name.mid(1));
    s->setGeometry(0, y + 16, 60, 16);
    s->setRange(sliderMin, sliderMax);
    s->setStyleSheet(AutomixStyles::horizontalFader());
    s->setCursor(Qt::PointingHandCursor);
    auto *b = new QDoubleSpinBox(parent);
    b->setObjectName(QStringLiteral("ds_") + name.left(1).toLower() + name.mid(1));
    b->setGeometry(74, y + 16, 60, 16);
    b->setRange(boxMin, boxMax);
    b->setDecimals(decimals);
    b->setSingleStep(step);
    // valueChanged then waits for the end of typing, so a half-typed number is neither stored in
    // the node nor sent.
    b->setKeyboardTracking(false);
    b->setStyleSheet(AutomixStyles::spin());
    b->setCursor(Qt::PointingHandCursor);
    AutomixStyles::applyFont(b);
    // connectControls and loadControls walk both arrays from 0 to RowCount, so each Row needs its
    // own addSliderRow call before they run.
    m_sliders[row] = s;
    m_boxes[row] = b;
}

void DspAutomixForm::initUI()
{
    QString version;
    QStringList analog;
    QStringList network;
    // Without a known device the form stays as built: no strips are made and the controls are not
    // loaded from the node.
    if (!deviceNames(&version, &analog, &network))
        return;
    // Compared as dotted numbers: "3.1.10" is above "3.1.2".
    if (compareVersions(version, kFixedSlotsVersion) <= 0)
        pb_setchannels->hide();
    // Raised first so that the panel lies above its siblings whenever it is shown later; it starts
    // hidden.
    wid_setchannels->raise();
    wid_setchannels->hide();
    // Strips made here keep their design size, while those made by refreshUI are scaled as they
    // are created.
    buildStrips(false);
    loadControls();
}

// The old strips must go first, since the new ones are placed from x = 0 again and would lie on
// top of them.
void DspAutomixForm::refreshUI()
{
    removeChildren();
    buildStrips(true);
}

// Empties chForms before deleting, because handleMessage and the mode slot walk that list and must
// not meet dead strips. Deletion is immediate, so do not call this from a slot that a strip's own
// signal is running.
void DspAutomixForm::removeChildren()
{
    chForms.clear();
    // Direct children only: each one deletes its own descendants, and a recursive list would lead
    // to deleting those twice.
    const QList<QWidget *> children = sa_ch->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    qDebug() << "removeChildren " << children.size();
    qDeleteAll(children);
}

void DspAutomixForm::buildStrips(bool scale)
{
    const QList<int> &chosen = m_selection.selected();
    // Uses the same 1.3 factor as the strip scaling below: 8 channels at scale 1 need 8 * 100 *
    // 1.3 = 1040 pixels.
    sa_ch->setFixedWidth(int(chosen.size() * 100 * newAdjScale * 1.3));
    QString version;
    QStringList analog;
    QStringList network;
    if (!deviceNames(&version, &analog, &network))
        return;
    const AutomixRules::InputCounts counts = inputCounts();
    // Without a node the strips are shown as in mode 0, share.
    const int mode = node ? node->getMode() : 0;
    // i is the place in the row and ch the channel number. With channels 2 and 5 chosen, channel 5
    // sits at x = 100.
    for (int i = 0; i < chosen.size(); ++i) {
        const int ch = chosen.at(i);
        auto *strip = new DspAutomixChForm(sa_ch);
        chForms.append(strip);
        // Replaces the name set by the strip's constructor. slot_updateChMask reads the channel
        // number back from it, so the "ch_" prefix must match there.
        strip->setObjectName(QStringLiteral("ch_") + QString::number(ch));
        strip->setUiLabelText(AutomixRules::channelName(ch, counts, analog, network));
        strip->resolveMask(m_selection.maskOf(ch));
        strip->setGeometry(100 * i, 0, 100, 490);
        strip->setShareMode(mode == 0);
        // Scaled before show(), because the strip's showEvent fits the combo texts to the width it
        // finds at that moment.
        if (scale)
            scaleWidgetTree(strip, float(newAdjScale * 1.3), float(newAdjFontScale * 1.2));
        strip->show();
        connect(strip, &DspAutomixChForm::signal_updateMask, this, &DspAutomixForm::slot_updateChMask);
    }
}

// Copies the node into the controls with their signals blocked, so that loading neither writes
// back to the node nor sends anything. It is also used to undo a refused mode change.
void DspAutomixForm::loadControls()
{
    if (!node)
        return;
    {
        const QSignalBlocker b(cb_mode);
        // Choices the lists lack show their nearest entry; the node keeps its values.
        cb_mode->setCurrentIndex(qBound(0, node->getMode(), cb_mode->count() - 1));
    }
    // Called by hand because the blocked combo does not run the mode slot that would otherwise
    // switch the covers.
    setCovers();
    {
        const QSignalBlocker b(ds_slope);
        ds_slope->setValue(double(node->getSlope()));
    }
    {
        const QSignalBlocker b(cb_chNumLimit);
        cb_chNumLimit->setCurrentIndex(qBound(0, node->getChNumLimit(), cb_chNumLimit->count() - 1));
    }
    {
        const QSignalBlocker b(cb_nomAttenuate);
        cb_nomAttenuate->setCurrentIndex(node->isNomAttenuate() ? 1 : 0);
    }
    {
        const QSignalBlocker b(cb_leaveLastOn);
        cb_leaveLastOn->setCurrentIndex(node->isLeaveLastOn() ? 1 : 0);
    }
    // Both halves of a row are set from the node's value, and both blockers last to the end of the
    // pass, so neither control answers the other.
    for (int r = 0; r < RowCount; ++r) {
        const Row row = Row(r);
        const double v = rowValue(row);
        const QSignalBlocker bs(m_sliders[r]);
        m_sliders[r]->setValue(sliderFor(row, v));
        const QSignalBlocker bb(m_boxes[r]);
        m_boxes[r]->setValue(v);
    }
}

// Any mode other than 0 counts as gate; a missing node counts as share. Exactly one cover is left
// visible, on top of the controls that the mode does not use.
void DspAutomixForm::setCovers()
{
    const bool gate = node && node->getMode() != 0;
    if (gate) {
        cover_gate->lower();
        cover_gate->hide();
        cover_share->raise();
        cover_share->show();
    } else {
        cover_share->lower();
        cover_share->hide();
        cover_gate->raise();
        cover_gate->show();
    }
}

// Uses node unchecked, so callers must test it first. ReleaseMs leaves the switch together with
// RowCount and is answered by the final return.
double DspAutomixForm::rowValue(Row row) const
{
    switch (row) {
    case DuckDb:
        return double(node->getDuckDb());
    case DuckAttackMs:
        return node->getDuckAttackMs();
    case DuckReleaseMs:
        return node->getDuckReleaseMs();
    case DecayDb:
        return double(node->getDecayDb());
    case TrigDb:
        return double(node->getTrigDb());
    case HoldMs:
        return node->getHoldMs();
    case AttackMs:
        return node->getAttackMs();
    case ReleaseMs:
    case RowCount:
        break;
    }
    return node->getReleaseMs();
}

// Writes to the node only; sending is up to the caller, which must also have checked node. Times
// are cut to whole milliseconds, which loses nothing since their boxes have no decimals.
void DspAutomixForm::setRowValue(Row row, double value)
{
    switch (row) {
    case DuckDb:
        node->setDuckDb(float(value));
        break;
    case DuckAttackMs:
        node->setDuckAttackMs(truncToInt(value));
        break;
    case DuckReleaseMs:
        node->setDuckReleaseMs(truncToInt(value));
        break;
    case DecayDb:
        node->setDecayDb(float(value));
        break;
    case TrigDb:
        node->setTrigDb(float(value));
        break;
    case HoldMs:
        node->setHoldMs(truncToInt(value));
        break;
    case AttackMs:
        node->setAttackMs(truncToInt(value));
        break;
    case ReleaseMs:
    case RowCount:
        node->setReleaseMs(truncToInt(value));
        break;
    }
}

// The dB rows need a conversion from AutomixRules, while for the ms rows position and value are
// the same number. valueForSlider goes the other way, so a new dB row needs a case in both.
int DspAutomixForm::sliderFor(Row row, double value) const
{
    switch (row) {
    case DuckDb:
        return AutomixRules::duckDbToSlider(float(value));
    case DecayDb:
        return AutomixRules::decayDbToSlider(float(value));
    case TrigDb:
        return AutomixRules::trigDbToSlider(float(value));
    default:
        return truncToInt(value);
    }
}

double DspAutomixForm::valueForSlider(Row row, int position) const
{
    switch (row) {
    case DuckDb:
        return double(AutomixRules::sliderToDuckDb(position));
    case DecayDb:
        return double(AutomixRules::sliderToDecayDb(position));
    case TrigDb:
        return double(AutomixRules::sliderToTrigDb(position));
    default:
        return position;
    }
}

// The node is updated first and the box then shows what the node really holds. For HoldMs,
// position 250 stores 250 ms and the box reads 250. Without the blocker the box would call
// boxChanged, and the node would be written and sent a second time.
void DspAutomixForm::sliderMoved(Row row, int position)
{
    if (!node)
        return;
    setRowValue(row, valueForSlider(row, position));
    {
        const QSignalBlocker b(m_boxes[row]);
        m_boxes[row]->setValue(rowValue(row));
    }
    sendNodeData();
}

// The typed value goes to the node directly and the slider only follows. If the slider were not
// blocked, its own position would be converted back and stored over the typed value.
void DspAutomixForm::boxChanged(Row row, double value)
{
    if (!node)
        return;
    setRowValue(row, value);
    {
        const QSignalBlocker b(m_sliders[row]);
        m_sliders[row]->setValue(sliderFor(row, value));
    }
    sendNodeData();
}

void DspAutomixForm::on_cb_mode_currentIndexChanged(int index)
{
    if (!node)
        return;
    // Until usage figures are available the load counts as 0.
    const int load = m_cpuUsage ? m_cpuUsage->avg : 0;
    // Tested before the node is touched, so that on refusal loadControls can put the combo back to
    // the mode still held there.
    if (AutomixRules::refuseMode(index, load)) {
        emit signal_showTips(tr("Cpu is up limit, please reduce functions"), false);
        loadControls();
        return;
    }
    // Must come before setCovers, which reads the mode from the node and not from the combo.
    node->setMode(index);
    sendNodeData();
    setCovers();
    for (DspAutomixChForm *strip : qAsConst(chForms))
        strip->setShareMode(index == 0);
}

void DspAutomixForm::on_ds_slope_valueChanged(double val)
{
    if (!node)
        return;
    node->setSlope(float(val));
    sendNodeData();
}

void DspAutomixForm::on_cb_chNumLimit_currentIndexChanged(int index)
{
    if (!node)
        return;
    node->setChNumLimit(index);
    sendNodeData();
}

void DspAutomixForm::on_cb_leaveLastOn_currentIndexChanged(int index)
{
    if (!node)
        return;
    // Index 1 is "on"; 0, and the -1 of a combo with no selection, both mean off.
    node->setLeaveLastOn(index >= 1);
    sendNodeData();
}

void DspAutomixForm::on_cb_nomAttenuate_currentIndexChanged(int index)
{
    if (!node)
        return;
    node->setNomAttenuate(index >= 1);
    sendNodeData();
}

// clang-format off
void DspAutomixForm::on_sld_duckDb_valueChanged(int val) { sliderMoved(DuckDb, val); }
void DspAutomixForm::on_ds_duckDb_valueChanged(double val) { boxChanged(DuckDb, val); }
void DspAutomixForm::on_sld_duckAttackMs_valueChanged(int val) { sliderMoved(DuckAttackMs, val); }
void DspAutomixForm::on_ds_duckAttackMs_valueChanged(double val) { boxChanged(DuckAttackMs, val); }
void DspAutomixForm::on_sld_duckReleaseMs_valueChanged(int val) { sliderMoved(DuckReleaseMs, val); }
void DspAutomixForm::on_ds_duckReleaseMs_valueChanged(double val) { boxChanged(DuckReleaseMs, val); }
void DspAutomixForm::on_sld_decayDb_valueChanged(int val) { sliderMoved(DecayDb, val); }
void DspAutomixForm::on_ds_decayDb_valueChanged(double val) { boxChanged(DecayDb, val); }
void DspAutomixForm::on_sld_trigDb_valueChanged(int val) { sliderMoved(TrigDb, val); }
void DspAutomixForm::on_ds_trigDb_valueChanged(double val) { boxChanged(TrigDb, val); }
void DspAutomixForm::on_sld_holdMs_valueChanged(int val) { sliderMoved(HoldMs, val); }
void DspAutomixForm::on_ds_holdMs_valueChanged(double val) { boxChanged(HoldMs, val); }
void DspAutomixForm::on_sld_attackMs_valueChanged(int val) { sliderMoved(AttackMs, val); }
void DspAutomixForm::on_ds_attackMs_valueChanged(double val) { boxChanged(AttackMs, val); }
void DspAutomixForm::on_sld_releaseMs_valueChanged(int val) { sliderMoved(ReleaseMs, val); }
void DspAutomixForm::on_ds_releaseMs_valueChanged(double val) { boxChanged(ReleaseMs, val); }
// clang-format on

void DspAutomixForm::sendNodeData()
{
    // Offline the edit is already in the node, so there is nothing more to do.
    if (offline() || !node)
        return;
    // Messages number the nodes from 1 while m_nodeIndex counts from 0, so the first node goes out
    // as 1.
    emit signal_sendMsg(makeSetNodeDataMsg(m_nodeIndex + 1, AutomixRules::nodeObject(*node), m_blockFlag));
}

// Sorts an incoming message by what readReply makes of it. Replies for other editors and kinds not
// used here are dropped, and a failed setting only shows a tip: the node and the controls keep the
// new value.
void DspAutomixForm::handleMessage(QString msg)
{
    const Reply r = AutomixRules::readReply(msg, m_blockFlag);
    switch (r.kind) {
    case Reply::NotMine:
    case Reply::Other:
        return;
    case Reply::Failed:
        emit signal_showTips(tr("设置失败"), false);
        return;
    case Reply::Active:
        // Values are matched to strips by position, not by channel number. The loop stops at the
        // shorter list, so surplus values are ignored and strips without a value keep their last
        // state.
        for (int i = 0; i < r.values.size() && i < chForms.size(); ++i)
            chForms.at(i)->setOpenState(r.values.at(i).toInt());
        return;
    case Reply::Level:
        for (int i = 0; i < r.values.size() && i < chForms.size(); ++i)
            chForms.at(i)->setLevelDb(r.values.at(i).toDouble());
        return;
    }
}

void DspAutomixForm::slot_updateChMask(qlonglong mask)
{
    // The word arrives without its channel, so that is taken from the sending strip's name. A
    // direct call has no sender and ends at the prefix test.
    const QString name = sender() ? sender()->objectName() : QString();
    if (!name.startsWith(QLatin1String("ch_")))
        return;
    bool ok = false;
    // "ch_12" gives 12; a name with no number after the prefix is ignored.
    const int ch = name.mid(3).toInt(&ok);
    if (!ok)
        return;
    // Each step feeds the next: the selection takes the new word, the node takes the selection's
    // list, and sendNodeData sends what the node holds.
    m_selection.storeMask(ch, mask);
    applySelectionToNode();
    sendNodeData();
}

// Runs every 250 ms, so eight requests go out per second. The answers come back through
// handleMessage as levels and gate states.
void DspAutomixForm::getVolumeTimeOut()
{
    emit signal_sendMsg(makeGetAutomixVolumeDbPostMsg(m_nodeIndex + 1, m_blockFlag));
    emit signal_sendMsg(makeGetAutomixActiveMsg(m_nodeIndex + 1, m_blockFlag));
}

// Without a node an empty list is loaded.
void DspAutomixForm::loadSelectionFromNode()
{
    m_selection.load(node ? node->getMaskList() : QList<qint64>());
}

// Passes the node's present word count to apply, then replaces the node's list with the result. It
// does not send, so a caller that wants the device to follow must call sendNodeData afterwards.
void DspAutomixForm::applySelectionToNode()
{
    if (node)
        node->setMaskList(m_selection.apply(node->getMaskList().size()));
}
