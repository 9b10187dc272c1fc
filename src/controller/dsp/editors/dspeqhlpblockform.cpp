/*
 * Edits one channel's equaliser block and its high-pass and low-pass blocks in a single form,
 * where each of the three may be absent. The constructor builds the widgets, finds the blocks,
 * connects the slots by object name and then loads values through updateUI. A filter row or bypass
 * button slot drops unchanged values, asks mayChange and only then writes its block. Band strips
 * write their band first, so acceptedBands keeps the values to restore when changes are locked.
 * Offline, linked channels are synced at once; otherwise a message goes out and handleMessage
 * syncs on a successful reply.
 */
#include "dsp/editors/dspeqhlpblockform.h"

#include "app/appglobals.h"
#include "dsp/editors/core/blockeditorrules.h"
#include "dsp/editors/core/eqeditorrules.h"
#include "dsp/editors/dspeqsingleform.h"
#include "dsp/editors/mbtn.h"
#include "dsp/model/blockmessages.h"
#include "dsp/model/cbasechannel.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/model/ceqblockitem.h"
#include "dsp/model/ceqitem.h"
#include "dsp/model/chlpfitem.h"
#include "dsp/response/freqscale.h"

#include <QComboBox>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSlider>

#include <cmath>

using namespace EqEditorRules;

namespace {

// Gives null both for a negative position and for a block of another class, since dynamic_cast on
// a pointer yields null on a mismatch. The form reads null as "no such block here" and hides the
// controls that belong to it.
template<class T> T *blockOfType(CDeviceDspData *data, bool isInput, int ch, int position)
{
    if (position < 0)
        return nullptr;
    return dynamic_cast<T *>(BlockEditorRules::blockAt(data, isInput, ch, position));
}

QString horizontalSliderStyle()
{
    return QStringLiteral("QSlider{border:none;background:transparent;}"
                          "QSlider::groove:horizontal{height:%1px;background:rgba(38,37,46, 1);}"
                          "QSlider::handle:horizontal{image:url(:/pic/hor_sld_handle.png);width:%2px;"
                          "margin:-%3px 0px -%3px 0px;}"
                          "QSlider::sub-page:horizontal{background:#3f51b5;}"
                          "QSlider::add-page:horizontal{background:rgba(38,37,46, 1);}")
        .arg(std::lround(5 * newAdjScale * 1.3))
        .arg(std::lround(10 * newAdjScale * 1.3))
        .arg(std::lround(4 * newAdjScale * 1.3));
}

} // namespace

DspEqHlpBlockForm::DspEqHlpBlockForm(QWidget *parent, CDeviceDspData *data, int ch, int eqPos, int hpfPos,
                                     int lpfPos, bool input)
    : BlockEditorConventions(parent, BlockEditorRules::eqEditorId(ch, eqPos, hpfPos, lpfPos, input))
    , eqProcIndex(eqPos)
    , hpfProcIndex(hpfPos)
    , lpfProcIndex(lpfPos)
{
    // Must come first: the range calls, initControls and updateUI use these widgets without
    // testing the pointers.
    buildForm();
    // Only the flags of blocks found below are replaced; the others stay "--" and are passed to
    // replyIsOurs like that.
    eqFlag = hpfFlag = lpfFlag = QStringLiteral("--");
    dspData = data;
    chIndex = ch;
    isInput = input;
    nodeId = BlockEditorRules::nodeIdFor(data, input);
    eqItem = blockOfType<CEqBlockItem>(data, input, ch, eqPos);
    // Both filters have the same class, so only the position decides which one is the high-pass
    // and which the low-pass.
    hpfItem = blockOfType<CHlpfItem>(data, input, ch, hpfPos);
    lpfItem = blockOfType<CHlpfItem>(data, input, ch, lpfPos);
    if (eqItem)
        eqFlag = BlockEditorRules::blockFlag(ch, eqPos, input);
    if (hpfItem)
        hpfFlag = BlockEditorRules::blockFlag(ch, hpfPos, input);
    if (lpfItem)
        lpfFlag = BlockEditorRules::blockFlag(ch, lpfPos, input);

    // The range has to be set before updateUI loads a value, because a slider clamps to its
    // current range and a new QSlider ends at 99.
    sld_hpf->setRange(FreqScale::kMinPos, FreqScale::kMaxPos);
    sld_hpf->setSingleStep(1);
    sld_lpf->setRange(FreqScale::kMinPos, FreqScale::kMaxPos);
    sld_lpf->setSingleStep(1);

    initControls();
    initMagnitudeChart();
    initPhaseChart();
    // Connected only now, after the blocks are set and the combo boxes filled. Earlier, a value
    // change made by setRange would reach the slider slots and overwrite the stored cutoff.
    QMetaObject::connectSlotsByName(this);
    updateUI();
}

// The strips are children of scroll_eqlist. Deleting them here is sound because a deleted child
// leaves its parent, so the later clean-up of the child widgets does not meet them again.
DspEqHlpBlockForm::~DspEqHlpBlockForm()
{
    qDeleteAll(bandStrips);
    bandStrips.clear();
}

void DspEqHlpBlockForm::buildForm()
{
    // showEvent compares the width with this 802 to tell whether the form has been scaled, so the
    // two numbers must change together.
    resize(802, 531);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(darkStyle() + QStringLiteral("\nQPushButton:checked{background-color:#3f51b5;}"));

    eqdrawwidget = new QWidget(this);
    eqdrawwidget->setObjectName(QStringLiteral("eqdrawwidget"));
    eqdrawwidget->setGeometry(2, 2, 796, 290);
    eqdrawwidget->setStyleSheet(QStringLiteral("QWidget#eqdrawwidget{border:none;}"));
    phasedrawwidget = new QWidget(this);
    phasedrawwidget->setObjectName(QStringLiteral("phasedrawwidget"));
    // Same rectangle as eqdrawwidget: the phase plot lies over the magnitude plot and covers it
    // when shown.
    phasedrawwidget->setGeometry(2, 2, 796, 290);
    phasedrawwidget->setStyleSheet(QStringLiteral("QWidget#phasedrawwidget{border:none;}"));

    hpfwidget = buildFilterRow("hpf", 6, tr("高通"));
    lpfwidget = buildFilterRow("lpf", 412, tr("低通"));
    // The names are put together in buildFilterRow. A name that differs there leaves the pointer
    // null here, without any compile error.
    lab_hpf = hpfwidget->findChild<QLabel *>(QStringLiteral("lab_hpf"));
    sld_hpf = hpfwidget->findChild<QSlider *>(QStringLiteral("sld_hpf"));
    sp_hpf = hpfwidget->findChild<QDoubleSpinBox *>(QStringLiteral("sp_hpf"));
    combox_hpf_type = hpfwidget->findChild<QComboBox *>(QStringLiteral("combox_hpf_type"));
    pb_hpf_bypass = hpfwidget->findChild<QPushButton *>(QStringLiteral("pb_hpf_bypass"));
    lab_lpf = lpfwidget->findChild<QLabel *>(QStringLiteral("lab_lpf"));
    sld_lpf = lpfwidget->findChild<QSlider *>(QStringLiteral("sld_lpf"));
    sp_lpf = lpfwidget->findChild<QDoubleSpinBox *>(QStringLiteral("sp_lpf"));
    combox_lpf_type = lpfwidget->findChild<QComboBox *>(QStringLiteral("combox_lpf_type"));
    pb_lpf_bypass = lpfwidget->findChild<QPushButton *>(QStringLiteral("pb_lpf_bypass"));

    eqwidget = new QWidget(this);
    eqwidget->setObjectName(QStringLiteral("eqwidget"));
    eqwidget->setGeometry(2, 326, 796, 202);
    const auto button = [this](const char *name, const QString &text, int y, bool checkable) {
        auto *b = new QPushButton(text, eqwidget);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(6, y, 70, 20);
        b->setCheckable(checkable);
        b->setCursor(Qt::PointingHandCursor);
        applyEditorFont(b);
        return b;
    };
    pb_show_phaseGraph = button("pb_show_phaseGraph", tr("全通相位图"), 10, true);
    pb_eqallbypass = button("pb_eqallbypass", tr("EQ全直通"), 40, true);
    pb_gainallset0 = button("pb_gainallset0", tr("增益全置零"), 70, false);
    lab_gain = addLabel(eqwidget, tr("增益"), QRect(46, 115, 30, 12), Qt::AlignCenter);
    lab_gain->setObjectName(QStringLiteral("lab_gain"));
    lab_freq = addLabel(eqwidget, tr("频率"), QRect(46, 134, 30, 12), Qt::AlignCenter);
    lab_freq->setObjectName(QStringLiteral("lab_freq"));
    lab_width = addLabel(eqwidget, tr("带宽"), QRect(46, 153, 30, 12), Qt::AlignCenter);
    lab_width->setObjectName(QStringLiteral("lab_width"));

    scrollArea = new QScrollArea(eqwidget);
    scrollArea->setObjectName(QStringLiteral("scrollArea"));
    scrollArea->setGeometry(78, 1, 714, 197);
    scrollArea->setFrameShape(QFrame::NoFrame);
    // Keeps the list at its own width, so it scrolls once the strips outgrow the 714 units of the
    // area: 11 strips take 660 and fit, 12 take 720 and do not.
    scrollArea->setWidgetResizable(false);
    scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea->setStyleSheet(
        QStringLiteral(
            "QScrollArea{border:none;}QScrollBar:horizontal{height:%1px;background:rgba(38, 37, 46, 1);"
            "border:none;}QScrollBar::handle:horizontal{background:#555555;min-width:20px;}"
            "QScrollBar::add-line:horizontal,QScrollBar::sub-line:horizontal{width:0px;}")
            .arg(std::lround(10 * newAdjScale)));
    scroll_eqlist = new QWidget;
    scroll_eqlist->setObjectName(QStringLiteral("scroll_eqlist"));
    scroll_eqlist->setStyleSheet(QStringLiteral("QWidget#scroll_eqlist{border:none;}"));
    scroll_eqlist->setGeometry(0, 0, 714, 188);
    // The scroll area takes ownership of the list, which was created without a parent.
    scrollArea->setWidget(scroll_eqlist);
}

// Builds one filter row, with the suffix worked into each object name. The names are a contract:
// "hpf" gives sld_hpf, which buildForm looks up and connectSlotsByName ties to
// on_sld_hpf_valueChanged.
QWidget *DspEqHlpBlockForm::buildFilterRow(const char *suffix, int x, const QString &caption)
{
    const QString s = QLatin1String(suffix);
    auto *row = new QWidget(this);
    row->setObjectName(s + QStringLiteral("widget"));
    row->setGeometry(x, 299, 381, 20);
    row->setStyleSheet(QStringLiteral("QWidget#%1widget{border:none;}").arg(s));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    auto *label = new QLabel(caption, row);
    label->setObjectName(QStringLiteral("lab_") + s);
    applyEditorFont(label);
    auto *slider = new QSlider(Qt::Horizontal, row);
    slider->setObjectName(QStringLiteral("sld_") + s);
    slider->setStyleSheet(horizontalSliderStyle());
    slider->setCursor(Qt::PointingHandCursor);
    auto *box = new QDoubleSpinBox(row);
    box->setObjectName(QStringLiteral("sp_") + s);
    box->setRange(19.7, 20200.0);
    box->setDecimals(1);
    box->setSingleStep(0.1);
    box->setSuffix(QStringLiteral("Hz"));
    // Typing reports a value only when the entry is finished; otherwise each digit of "1000" could
    // be written to the block as a cutoff of its own.
    box->setKeyboardTracking(false);
    box->setStyleSheet(spinStyle(false));
    box->setCursor(Qt::PointingHandCursor);
    box->setMinimumWidth(70);
    applyEditorFont(box);
    auto *combo = new QComboBox(row);
    combo->setObjectName(QStringLiteral("combox_") + s + QStringLiteral("_type"));
    // Entries go in by slopeEntry index, so a combo index can be handed straight back to
    // slopeEntry in the slope slots.
    for (int i = 0; i < kSlopeEntryCount; ++i)
        combo->addItem(QLatin1String(slopeEntry(i).text));
    combo->setStyleSheet(comboStyle());
    combo->setCursor(Qt::PointingHandCursor);
    combo->setMinimumWidth(72);
    applyEditorFont(combo);
    auto *bypass = new QPushButton(QStringLiteral("ByPass"), row);
    bypass->setObjectName(QStringLiteral("pb_") + s + QStringLiteral("_bypass"));
    bypass->setCheckable(true);
    bypass->setCursor(Qt::PointingHandCursor);
    bypass->setStyleSheet(bypassStyle());
    bypass->setMinimumWidth(44);
    applyEditorFont(bypass);

    layout->addWidget(label);
    layout->addWidget(slider, 1);
    layout->addWidget(box);
    layout->addWidget(combo);
    layout->addWidget(bypass);
    return row;
}

// Shows only the controls whose block exists and rebuilds the band strips from the equaliser.
// Strip i is made for band i and stays at index i of bandStrips; the band slots rely on that
// match.
void DspEqHlpBlockForm::initControls()
{
    const bool hasEq = eqItem != nullptr;
    pb_eqallbypass->setVisible(hasEq);
    pb_gainallset0->setVisible(hasEq);
    pb_show_phaseGraph->setVisible(hasEq);
    qDeleteAll(bandStrips);
    bandStrips.clear();
    if (hasEq) {
        const QList<CEqItem *> bands = eqItem->getEqItems();
        for (int i = 0; i < bands.size(); ++i) {
            auto *strip = new DspEqSingleForm(scroll_eqlist, bands.at(i), i);
            connect(strip, &DspEqSingleForm::signal_updateProc, this, &DspEqHlpBlockForm::slot_updateEqProc);
            connect(strip, &DspEqSingleForm::signal_updateBypass, this,
                    &DspEqHlpBlockForm::slot_updateEqBypass);
            bandStrips.append(strip);
            // Strips stand side by side in unscaled form units, so band 3 starts at x = 180.
            strip->setGeometry(60 * i, 0, 60, 188);
        }
        // The frame's scaling leaves a fixed width alone: the list is exactly as wide as its strips.
        scroll_eqlist->setFixedWidth(int(std::lround(bands.size() * 60 * newAdjScale * 1.3)));
    }
    for (QWidget *w :
         {static_cast<QWidget *>(lab_hpf), static_cast<QWidget *>(sld_hpf), static_cast<QWidget *>(sp_hpf),
          static_cast<QWidget *>(combox_hpf_type), static_cast<QWidget *>(pb_hpf_bypass)})
        w->setVisible(hpfItem != nullptr);
    for (QWidget *w :
         {static_cast<QWidget *>(lab_lpf), static_cast<QWidget *>(sld_lpf), static_cast<QWidget *>(sp_lpf),
          static_cast<QWidget *>(combox_lpf_type), static_cast<QWidget *>(pb_lpf_bypass)})
        w->setVisible(lpfItem != nullptr);
    phasedrawwidget->hide();
}

// Loads the controls, handles and curve from the blocks, without writing to the blocks itself.
// Call it whenever a block was changed from outside the form.
void DspEqHlpBlockForm::updateUI()
{
    // Before the first scaling, positions are needed in form units. The factor 1 / 1.3 cancels the
    // 1.3 that goes with newAdjScale: 60 * k * 1.3 is 60 again. Later calls get real pixels.
    const double k = firstLayout ? 1.0 / 1.3 : newAdjScale;
    if (eqItem) {
        {
            const QSignalBlocker b(pb_eqallbypass);
            pb_eqallbypass->setChecked(eqItem->isBypass());
        }
        // Bounded by the strips as well as the block's own count, so a larger count cannot index
        // past the list.
        for (int i = 0; i < eqItem->paramInt1() && i < bandStrips.size(); ++i) {
            placeBandHandle(i, k);
            bandStrips.at(i)->refresh();
        }
        // What was just loaded becomes the state that bandChangeAllowed restores.
        rememberBands();
    }
    const auto loadRow = [k, this](CHlpfItem *item, QSlider *slider, QDoubleSpinBox *box, QComboBox *combo,
                                   QPushButton *bypass, Mbtn *handle) {
        if (!item)
            return;
        // Without the blockers, loading would write back. The slider holds whole steps and the box
        // one decimal, so a cutoff of 1000.04 Hz would come back from the box as 1000.0 and be
        // stored.
        const QSignalBlocker b1(slider);
        const QSignalBlocker b2(box);
        const QSignalBlocker b3(combo);
        const QSignalBlocker b4(bypass);
        slider->setValue(freqToSlider(double(item->paramFloat4())));
        box->setValue(double(item->paramFloat4()));
        combo->setCurrentIndex(slopeEntryIndex(item->paramInt3(), item->paramInt2()));
        bypass->setChecked(item->isBypass());
        placeCutoffHandle(handle, item, k);
    };
    loadRow(hpfItem, sld_hpf, sp_hpf, combox_hpf_type, pb_hpf_bypass, hpfHandle);
    loadRow(lpfItem, sld_lpf, sp_lpf, combox_lpf_type, pb_lpf_bypass, lpfHandle);
    refreshGraph();
    firstLayout = false;
}

// A width of 802 means the form is still unscaled, so the work is left to a later show;
// placedInPixels then limits it to one run.
void DspEqHlpBlockForm::showEvent(QShowEvent *event)
{
    BlockEditorConventions::showEvent(event);
    // The frame scaled the first layout's form units with truncation, which can leave a handle a
    // pixel off the position its neighbour's limit was computed from: place them in pixels once.
    if (placedInPixels || width() == 802)
        return;
    placedInPixels = true;
    for (int i = 0; i < bandHandles.size(); ++i)
        placeBandHandle(i, newAdjScale);
    placeCutoffHandle(hpfHandle, hpfItem, newAdjScale);
    placeCutoffHandle(lpfHandle, lpfItem, newAdjScale);
}

void DspEqHlpBlockForm::slot_updateUI(bool input, int ch, int blockIndex)
{
    // The test for a negative index matters: an absent block can have position -1, and a -1 from
    // the caller would match it below.
    if (input != isInput || ch != chIndex || blockIndex < 0)
        return;
    if (blockIndex == eqProcIndex || blockIndex == hpfProcIndex || blockIndex == lpfProcIndex)
        updateUI();
}

// Guards the band slots. They take a band number from a signal and use the strip and the item
// without further tests.
bool DspEqHlpBlockForm::bandValid(int band) const
{
    return eqItem && band >= 0 && band < bandStrips.size() && eqItem->getEqItem(band);
}

// Takes a fresh snapshot of type, gain, frequency, width and bypass. The order of the values must
// match BandValues, and bandChangeAllowed fills an entry in the same order.
void DspEqHlpBlockForm::rememberBands()
{
    acceptedBands.clear();
    if (!eqItem)
        return;
    for (const CEqItem *b : eqItem->getEqItems())
        acceptedBands.append(
            {b->paramInt1(), b->paramFloat2(), b->paramFloat3(), b->paramFloat4(), b->isBypass()});
}

// Decides after the fact whether a strip's change may stand. Unlocked, the new values become the
// accepted ones; locked, the old ones go back into the band and the caller must stop. Call
// bandValid first, as the item is used unchecked.
bool DspEqHlpBlockForm::bandChangeAllowed(int band)
{
    CEqItem *item = eqItem->getEqItem(band);
    if (!changesLocked()) {
        if (band < acceptedBands.size())
            acceptedBands[band] = {item->paramInt1(), item->paramFloat2(), item->paramFloat3(),
                                   item->paramFloat4(), item->isBypass()};
        return true;
    }
    // The strip wrote the band already: put the last accepted values back before reloading.
    if (band < acceptedBands.size()) {
        const BandValues &v = acceptedBands.at(band);
        item->setParamInt1(v.type);
        item->setParamFloat2(v.gain);
        item->setParamFloat3(v.freq);
        item->setQBwS(v.width);
        item->setBypass(v.bypass);
    }
    mayChange();
    return false;
}

// Covers all three blocks, whichever one changed, and skips those whose position is -1.
void DspEqHlpBlockForm::syncAll()
{
    for (int position : {eqProcIndex, hpfProcIndex, lpfProcIndex})
        if (position != -1)
            emit signal_syncLinkChannel(isInput, chIndex, position);
}

// Text that is not a JSON object parses to an empty one, so its flag reads as empty and
// replyIsOurs decides. For a reply that is ours, any result other than "succ", even a missing one,
// counts as a failure.
void DspEqHlpBlockForm::handleMessage(QString msg)
{
    const QJsonObject reply = QJsonDocument::fromJson(msg.toUtf8()).object();
    const QString flag = reply.value(QLatin1String("blockFlag")).toString();
    if (!replyIsOurs(flag, eqFlag, hpfFlag, lpfFlag, bandStrips.size()))
        return;
    if (reply.value(QLatin1String("result")).toString() == QLatin1String("succ"))
        syncAll();
    else
        emit signal_showTips(tr("Set Failed!"), false);
}

// ---- High-pass and low-pass rows ----

void DspEqHlpBlockForm::on_sld_hpf_valueChanged(int val)
{
    if (!hpfItem)
        return;
    const double f = sliderToFreq(val);
    qDebug() << "hpf slider" << val << f;
    // mayChange stands last so that it is asked only when the value really differs.
    if (std::abs(f - double(hpfItem->paramFloat4())) < 1e-6 || !mayChange())
        return;
    // The high-pass must stay below the low-pass. With the low-pass at 500, a move to 520 sets the
    // slider to 499; that setValue enters this slot again, and the inner call does the storing.
    // The return keeps 520 from being written.
    if (lpfItem && val >= sld_lpf->value()) {
        sld_hpf->setValue(sld_lpf->value() - 1);
        return;
    }
    {
        // The box rounds to 0.1 Hz, and its slot would store that rounded value if it were allowed
        // to run.
        const QSignalBlocker b(sp_hpf);
        sp_hpf->setValue(f);
    }
    hpfItem->setParamFloat4(float(f));
    moveHighPassHandle();
}

void DspEqHlpBlockForm::on_sld_lpf_valueChanged(int val)
{
    if (!lpfItem)
        return;
    const double f = sliderToFreq(val);
    qDebug() << "lpf slider" << val << f;
    if (std::abs(f - double(lpfItem->paramFloat4())) < 1e-6 || !mayChange())
        return;
    // Mirror of the high-pass limit: with the high-pass at 300, a move to 280 ends at 301 through
    // a second pass of this slot.
    if (hpfItem && val <= sld_hpf->value()) {
        sld_lpf->setValue(sld_hpf->value() + 1);
        return;
    }
    {
        const QSignalBlocker b(sp_lpf);
        sp_lpf->setValue(f);
    }
    lpfItem->setParamFloat4(float(f));
    moveLowPassHandle();
}

void DspEqHlpBlockForm::on_sp_hpf_valueChanged(double val)
{
    qDebug() << "hpf field" << val;
    if (!hpfItem || std::abs(val - double(hpfItem->paramFloat4())) < 1e-6 || !mayChange())
        return;
    {
        // The slider can only take the nearest step. Blocking it keeps the exact frequency typed
        // by the user from being replaced by that step's frequency.
        const QSignalBlocker b(sld_hpf);
        sld_hpf->setValue(freqToSlider(val));
    }
    hpfItem->setParamFloat4(float(val));
    moveHighPassHandle();
}

void DspEqHlpBlockForm::on_sp_lpf_valueChanged(double val)
{
    qDebug() << "lpf field" << val;
    if (!lpfItem || std::abs(val - double(lpfItem->paramFloat4())) < 1e-6 || !mayChange())
        return;
    {
        const QSignalBlocker b(sld_lpf);
        sld_lpf->setValue(freqToSlider(val));
    }
    lpfItem->setParamFloat4(float(val));
    moveLowPassHandle();
}

void DspEqHlpBlockForm::on_combox_hpf_type_currentIndexChanged(int index)
{
    const SlopeEntry e = slopeEntry(index);
    qDebug() << "hpf slope" << index;
    // A slope is the pair of type and order, so a change in either one counts. Both are written
    // before the handle is moved, so that no half-changed pair is used.
    if (!hpfItem || (e.type == hpfItem->paramInt3() && e.order == hpfItem->paramInt2()) || !mayChange())
        return;
    hpfItem->setParamInt3(e.type);
    hpfItem->setParamInt2(e.order);
    moveHighPassHandle();
}

void DspEqHlpBlockForm::on_combox_lpf_type_currentIndexChanged(int index)
{
    const SlopeEntry e = slopeEntry(index);
    qDebug() << "lpf slope" << index;
    if (!lpfItem || (e.type == lpfItem->paramInt3() && e.order == lpfItem->paramInt2()) || !mayChange())
        return;
    lpfItem->setParamInt3(e.type);
    lpfItem->setParamInt2(e.order);
    moveLowPassHandle();
}

// Offline there is no reply to wait for, so linked channels are synced here; online that happens
// in handleMessage. The item must not be null.
void DspEqHlpBlockForm::sendCrossover(CHlpfItem *item, int position, const QString &flag)
{
    if (offline()) {
        syncAll();
        return;
    }
    // Without device data the message is built with an input count of 0.
    const int inputs = dspData ? dspData->getInputChannels().size() : 0;
    emit signal_sendMsg(item->makeSetBorderProcMsg(nodeId, chIndex, position, flag, inputs));
}

// ---- Bands ----

void DspEqHlpBlockForm::slot_updateEqProc(int band)
{
    // The order matters: bandChangeAllowed uses the item unchecked, and on a refusal it has
    // already put the old values back, so nothing may be drawn or sent.
    if (!bandValid(band) || !bandChangeAllowed(band))
        return;
    placeBandHandle(band, newAdjScale);
    slot_updateEqProcByDrag(band);
}

// Shows and sends the values the band holds now. It neither tests the lock, updates acceptedBands
// nor places the handle; slot_updateEqProc does those three before calling it.
void DspEqHlpBlockForm::slot_updateEqProcByDrag(int band)
{
    if (!bandValid(band))
        return;
    const CEqItem *item = eqItem->getEqItem(band);
    const QPoint at = bandHandlePos(double(item->paramFloat3()), double(item->paramFloat2()), newAdjScale);
    moveValueLabel(at.x(), at.y());
    showValueText(band + 1);
    refreshGraph();
    if (offline()) {
        syncAll();
        return;
    }
    emit signal_sendMsg(makeSetBorderEqMsg(nodeId, chIndex, eqProcIndex, band, item->bandObject(), eqFlag));
}

// Same guard as slot_updateEqProc, but bypass does not move a handle, so only the curve is redrawn
// and a shorter bypass message is sent.
void DspEqHlpBlockForm::slot_updateEqBypass(int band)
{
    if (!bandValid(band) || !bandChangeAllowed(band))
        return;
    refreshGraph();
    if (offline()) {
        syncAll();
        return;
    }
    emit signal_sendMsg(makeSetBorderEqBypassMsg(nodeId, chIndex, eqProcIndex, band,
                                                 eqItem->getEqItem(band)->isBypass(), eqFlag));
}

// ---- Buttons ----

void DspEqHlpBlockForm::on_pb_eqallbypass_toggled(bool checked)
{
    qDebug() << "eq all bypass" << checked;
    // This is the bypass of the whole block; the bypass of each band is kept apart and stays as it
    // was.
    if (!eqItem || checked == eqItem->isBypass() || !mayChange())
        return;
    // Written at once and never refused for load: the curve shows what was asked.
    eqItem->setBypass(checked);
    refreshGraph();
    if (offline())
        syncAll();
    else
        emit signal_sendMsg(makeSetBorderProcBypassMsg(nodeId, chIndex, eqProcIndex, checked, eqFlag));
}

// Shared by both filter rows. The item is written before the message goes out, and handleMessage
// does not undo it when the reply reports a failure.
void DspEqHlpBlockForm::applyBlockBypass(CHlpfItem *item, int position, const QString &flag, bool checked)
{
    if (!item || checked == item->isBypass() || !mayChange())
        return;
    item->setBypass(checked);
    refreshGraph();
    if (offline())
        syncAll();
    else
        emit signal_sendMsg(makeSetBorderProcBypassMsg(nodeId, chIndex, position, checked, flag));
}

void DspEqHlpBlockForm::on_pb_hpf_bypass_toggled(bool checked)
{
    qDebug() << "hpf bypass" << checked;
    applyBlockBypass(hpfItem, hpfProcIndex, hpfFlag, checked);
}

void DspEqHlpBlockForm::on_pb_lpf_bypass_toggled(bool checked)
{
    qDebug() << "lpf bypass" << checked;
    applyBlockBypass(lpfItem, lpfProcIndex, lpfFlag, checked);
}

void DspEqHlpBlockForm::on_pb_gainallset0_clicked()
{
    if (!eqItem || !mayChange())
        return;
    // Each changed band goes through slot_updateEqProc, so it is accepted, drawn and sent by
    // itself. Gains of 3, 0 and -2 dB lead to two updates, as the band already at 0 is skipped.
    for (int i = 0; i < bandStrips.size(); ++i) {
        CEqItem *band = eqItem->getEqItem(i);
        if (!band || std::abs(double(band->paramFloat2())) < 1e-6)
            continue;
        band->setParamFloat2(0.0f);
        // The strip has to reload because the gain was changed in the item, not through the strip.
        bandStrips.at(i)->refresh();
        slot_updateEqProc(i);
    }
}

// The phase plot is refreshed when it is opened and must be raised, since it shares its place with
// the magnitude plot. Hiding it uncovers the magnitude plot again.
void DspEqHlpBlockForm::on_pb_show_phaseGraph_toggled(bool checked)
{
    phasedrawwidget->setVisible(checked);
    if (checked) {
        phasedrawwidget->raise();
        refreshPhaseGraph();
    }
}
