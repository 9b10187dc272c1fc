/*
 * Builds and runs the editor of a ducker block, with a fader and a spin box for each of five
 * parameters, a reference list and two meters. A value slot fetches the block, asks mayChange,
 * sets the partner control, stores the value and sends the block. updateUI goes from the block to
 * the controls and rebuilds the reference list, online from the device record and offline from the
 * device given to setOfflineDevAndUpdate. In the block, floats 1 and 2 hold trigger and depth in
 * dB, ints 3, 4 and 5 hold attack, release and hold in ms, and int 6 the reference.
 */
#include "dsp/editors/dspduckerform.h"

#include "app/appglobals.h"
#include "core/deviceregistry.h"
#include "dsp/editors/core/aeceditorrules.h"
#include "dsp/editors/dspchaecform.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/model/cduckeritem.h"
#include "offline/offlinedevice.h"

#include <QComboBox>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

using namespace AecEditorRules;

namespace {

// Sizes are cut to whole pixels: at scale 1 the groove is 6 px high with radius 3, the handle 13
// px wide with radius 6. QString::arg fills every place with the same marker, so five values are
// enough although %2 and %4 recur.
QString faderStyle()
{
    const double s = newAdjScale;
    return QStringLiteral(
               "QSlider{border:none;}"
               "QSlider::groove:horizontal{height:%1px;border-radius:%2px;background:rgba(38,37,46, 1);}"
               "QSlider::handle:horizontal{image:url(:/pic/hor_sld_handle.png);width:%3px;"
               "margin:-%4px 0px -%4px 0px;border-radius:%5px;}"
               "QSlider::add-page:horizontal{background:rgba(38,37,46, 1);border-radius:%2px;}"
               "QSlider::sub-page:horizontal{background:#3f51b5;border-radius:%2px;}")
        .arg(int(s * 5 * 1.3))
        .arg(int(s * 5 * 1.3 / 2))
        .arg(int(s * 10 * 1.3))
        .arg(int(s * 3))
        .arg(int(s * 10 * 1.3 / 2));
}

// The handle has no height, so only the two parts of the groove show. At -20 on a -60 to 0 scale
// the level meter colours the lower two thirds, while the reduction meter colours the upper third.
QString meterStyleOf(bool reduce)
{
    return reduce ? QStringLiteral(
                        "QSlider{border:none;}\nQSlider::groove:vertical {background: white;position: "
                        "absolute;left:0px; right: 0px;}\nQSlider::handle:vertical "
                        "{height:0px;margin:-10px;}\nQSlider::add-page:vertical {background-color: "
                        "#444444;}\nQSlider::sub-page:vertical {background-color: #3f51b5;}")
                  : QStringLiteral(
                        "QSlider{border:none;}\nQSlider::groove:vertical {background: white;position: "
                        "absolute;left:0px; right: 0px;}\nQSlider::handle:vertical "
                        "{height:0px;}\nQSlider::add-page:vertical {background-color: "
                        "#3f51b5;}\nQSlider::sub-page:vertical {background-color: #444444;}");
}

} // namespace

DspDuckerForm::DspDuckerForm(QWidget *parent, CDeviceDspData *data, QString devId, int ch, int proc,
                             bool input)
    : BlockEditorConventions(parent, data, ch, proc, input)
    , m_devId(devId)
{
    resize(440, 288);
    auto *verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    verticalLayout->setSpacing(0);
    widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setStyleSheet(darkStyle());
    verticalLayout->addWidget(widget);

    pushButton = addBypassButton(widget, QRect(85, 35, 61, 23));

    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    addLabel(widget, tr("TrigDb:"), QRect(50, 64, 90, 16), left)
        ->setObjectName(QStringLiteral("lab_trigDbMs"));
    addLabel(widget, QStringLiteral("dBFS"), QRect(144, 64, 40, 16), left)
        ->setObjectName(QStringLiteral("label_13"));
    // The fader has 301 positions while the box has 801 values in tenths of a dB, so some box
    // values share a fader position. Both directions go through conversion functions.
    sld_trigDbMs = addFader("sld_trigDbMs", QRect(50, 81, 60, 16), 0, 300);
    ds_trigDbMs = addBox("ds_trigDbMs", QRect(124, 81, 60, 16), -80.0, 0.0, 1, 0.1);

    addLabel(widget, tr("DuckDb:"), QRect(50, 100, 90, 16), left)
        ->setObjectName(QStringLiteral("lab_duckDbMs"));
    addLabel(widget, QStringLiteral("dB"), QRect(144, 102, 40, 16), left)
        ->setObjectName(QStringLiteral("label_15"));
    // Here the 601 fader positions equal the number of tenths from -60.0 to 0.0.
    sld_duckDbMs = addFader("sld_duckDbMs", QRect(50, 119, 60, 16), 0, 600);
    ds_duckDbMs = addBox("ds_duckDbMs", QRect(124, 119, 60, 16), -60.0, 0.0, 1, 0.1);

    addLabel(widget, tr("HoldMs:"), QRect(50, 138, 90, 16), left)
        ->setObjectName(QStringLiteral("lab_holdMs"));
    addLabel(widget, QStringLiteral("ms"), QRect(144, 138, 40, 16), left)
        ->setObjectName(QStringLiteral("label_22"));
    // Hold, attack and release use the same millisecond range in fader and box, so their values
    // pass across without scaling. Both start at 1, so a stored 0 would be shown as 1.
    sld_holdMs = addFader("sld_holdMs", QRect(50, 154, 60, 16), 1, 50000);
    ds_holdMs = addBox("ds_holdMs", QRect(124, 154, 60, 16), 1, 50000, 0, 1);

    addLabel(widget, tr("AttackMs:"), QRect(50, 174, 90, 16), left)
        ->setObjectName(QStringLiteral("lab_attackMs"));
    addLabel(widget, QStringLiteral("ms"), QRect(144, 174, 40, 16), left)
        ->setObjectName(QStringLiteral("label_25"));
    sld_attackMs = addFader("sld_attackMs", QRect(50, 190, 60, 16), 1, 1000);
    ds_attackMs = addBox("ds_attackMs", QRect(124, 190, 60, 16), 1, 1000, 0, 1);

    addLabel(widget, tr("ReleaseMs:"), QRect(50, 210, 90, 16), left)
        ->setObjectName(QStringLiteral("lab_releaseMs"));
    addLabel(widget, QStringLiteral("ms"), QRect(144, 210, 40, 16), left)
        ->setObjectName(QStringLiteral("label_23"));
    sld_releaseMs = addFader("sld_releaseMs", QRect(50, 226, 60, 16), 1, 5000);
    ds_releaseMs = addBox("ds_releaseMs", QRect(124, 226, 60, 16), 1, 5000, 0, 1);

    addLabel(widget, tr("Volume"), QRect(290, 40, 60, 16), Qt::AlignCenter)
        ->setObjectName(QStringLiteral("label_10"));
    // Both meters start out empty: -60 is the bottom of the level scale, and 0 means no reduction.
    slider_volume = addMeter("slider_volume", QRect(312, 60, 15, 91), false);
    slider_volume->setValue(-60);
    lab_volume = addLabel(widget, QStringLiteral("-60"), QRect(290, 152, 60, 16), Qt::AlignCenter);
    lab_volume->setObjectName(QStringLiteral("lab_volume"));
    addLabel(widget, QStringLiteral("dBFS"), QRect(290, 168, 60, 16), Qt::AlignCenter)
        ->setObjectName(QStringLiteral("label_9"));

    addLabel(widget, tr("Reduce"), QRect(360, 40, 60, 16), Qt::AlignCenter)
        ->setObjectName(QStringLiteral("label_11"));
    slider_reduce = addMeter("slider_reduce", QRect(382, 59, 15, 91), true);
    slider_reduce->setValue(0);
    lab_reduce = addLabel(widget, QStringLiteral("0"), QRect(360, 151, 60, 16), Qt::AlignCenter);
    lab_reduce->setObjectName(QStringLiteral("lab_reduce"));
    addLabel(widget, QStringLiteral("dB"), QRect(360, 167, 60, 16), Qt::AlignCenter)
        ->setObjectName(QStringLiteral("label_12"));
    // The base class gets both meters, since this form does not write to them after construction.
    setLevelMeter(slider_volume, lab_volume);
    setReductionMeter(slider_reduce, lab_reduce);

    addLabel(widget, tr("Ref Signal:"), QRect(210, 194, 80, 31), left)
        ->setObjectName(QStringLiteral("label"));
    comboBox = new QComboBox(widget);
    comboBox->setObjectName(QStringLiteral("comboBox"));
    comboBox->setGeometry(290, 200, 115, 18);
    comboBox->setCursor(Qt::PointingHandCursor);
    comboBox->setStyleSheet(DspChAecForm::listStyle(true));
    applyEditorFont(comboBox);

    // Joined only now, because setRange(1, 50000) lifts a new fader from 0 to 1; with the slot
    // already connected, that would write 1 into the block.
    QMetaObject::connectSlotsByName(this);
    // Offline the first load waits for setOfflineDevAndUpdate, as there is no device to take
    // channel names from yet.
    if (!offline())
        updateUI();
}

// The name is more than a label: connectSlotsByName uses it to find the matching slot.
QSlider *DspDuckerForm::addFader(const char *name, const QRect &geometry, int min, int max)
{
    auto *s = new QSlider(Qt::Horizontal, widget);
    s->setObjectName(QLatin1String(name));
    s->setGeometry(geometry);
    s->setRange(min, max);
    s->setStyleSheet(faderStyle());
    s->setCursor(Qt::PointingHandCursor);
    return s;
}

QDoubleSpinBox *DspDuckerForm::addBox(const char *name, const QRect &geometry, double min, double max,
                                      int decimals, double step)
{
    auto *box = new QDoubleSpinBox(widget);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(geometry);
    // Set before the range, because QDoubleSpinBox rounds its limits to the current number of
    // decimals.
    box->setDecimals(decimals);
    box->setRange(min, max);
    box->setSingleStep(step);
    // Typing 500 then reports one value at the end instead of 5, 50 and 500.
    box->setKeyboardTracking(false);
    box->setStyleSheet(spinStyle(false));
    box->setCursor(Qt::PointingHandCursor);
    applyEditorFont(box);
    return box;
}

// A disabled slider serves as the display, so the user cannot move it; setValue still works and
// clamps to -60 to 0.
QSlider *DspDuckerForm::addMeter(const char *name, const QRect &geometry, bool reduce)
{
    auto *s = new QSlider(Qt::Vertical, widget);
    s->setObjectName(QLatin1String(name));
    s->setGeometry(geometry);
    s->setRange(-60, 0);
    s->setEnabled(false);
    s->setStyleSheet(meterStyleOf(reduce));
    return s;
}

// Keeps the pointer without owning it. Later updateUI calls read through it again, so the device
// has to stay alive as long as the form uses it; null is accepted and gives no device names.
void DspDuckerForm::setOfflineDevAndUpdate(Device_t *dev)
{
    m_offlineDev = dev;
    updateUI();
}

void DspDuckerForm::updateUI()
{
    const CBaseItem *item = block();
    if (!item)
        return;
    {
        // Keeps the loaded state from reaching on_pushButton_toggled as if it were a click.
        const QSignalBlocker b(pushButton);
        pushButton->setChecked(item->isBypass());
    }
    // Fader and box are each set from the block, not from one another, so the coarser fader cannot
    // round the value in the box.
    setQuietly(sld_trigDbMs, trigSliderOfDb(double(item->paramFloat1())));
    setQuietly(ds_trigDbMs, double(item->paramFloat1()));
    setQuietly(sld_duckDbMs, duckSliderOfDb(double(item->paramFloat2())));
    setQuietly(ds_duckDbMs, double(item->paramFloat2()));
    setQuietly(sld_holdMs, item->paramInt5());
    setQuietly(ds_holdMs, double(item->paramInt5()));
    setQuietly(sld_attackMs, item->paramInt3());
    setQuietly(ds_attackMs, double(item->paramInt3()));
    setQuietly(sld_releaseMs, item->paramInt4());
    setQuietly(ds_releaseMs, double(item->paramInt4()));

    // Stays in force until the method returns, the early return included. Adding the first entry
    // to an empty list selects it, and the slot would store that as reference -1 and send it.
    const QSignalBlocker b(comboBox);
    comboBox->clear();
    comboBox->addItem(tr("None"));
    QStringList analog;
    QStringList network;
    if (offline()) {
        if (m_offlineDev) {
            analog = m_offlineDev->phyRxChNameList;
            network = m_offlineDev->rxChNameList;
        }
    } else {
        const s_dev_detail record = getDevDetail(m_devId, "DspDuckerForm::updateUI", __LINE__);
        // No record for this device: nothing is selected, and the stored reference stays as it is.
        if (record.devId.isEmpty()) {
            comboBox->setCurrentIndex(-1);
            return;
        }
        analog = record.phyRxChNameList;
        network = record.rxChNameList;
    }
    const QStringList inputs = channelNames(dspData, true, analog, network);
    comboBox->addItems(inputs);
    // "None" takes entry 0, so the list runs one ahead of the block: reference 2 is entry 3, and
    // -1 is entry 0.
    const int ref = item->paramInt6();
    // A reference past the inputs shows "None"; the block keeps it until the user picks one.
    comboBox->setCurrentIndex(ref >= 0 && ref < inputs.size() ? ref + 1 : 0);
}

// Sends what the block holds at this moment, so callers have to store their value first.
void DspDuckerForm::sendParams()
{
    sendBlock(block());
}

// Moving the fader makes its converted dB value the new one for both box and block. The box is set
// quietly so that its own slot does not answer with a second send.
void DspDuckerForm::on_sld_trigDbMs_valueChanged(int value)
{
    CBaseItem *item = block();
    if (!item || !mayChange())
        return;
    const double db = trigDbOfSlider(value);
    setQuietly(ds_trigDbMs, db);
    item->setParamFloat1(float(db));
    sendParams();
}

void DspDuckerForm::on_sld_duckDbMs_valueChanged(int value)
{
    CBaseItem *item = block();
    if (!item || !mayChange())
        return;
    const double db = duckDbOfSlider(value);
    setQuietly(ds_duckDbMs, db);
    item->setParamFloat2(float(db));
    sendParams();
}

// The three time faders carry whole milliseconds, which go into the block unchanged.
void DspDuckerForm::on_sld_holdMs_valueChanged(int value)
{
    CBaseItem *item = block();
    if (!item || !mayChange())
        return;
    setQuietly(ds_holdMs, double(value));
    item->setParamInt5(value);
    sendParams();
}

void DspDuckerForm::on_sld_attackMs_valueChanged(int value)
{
    CBaseItem *item = block();
    if (!item || !mayChange())
        return;
    setQuietly(ds_attackMs, double(value));
    item->setParamInt3(value);
    sendParams();
}

void DspDuckerForm::on_sld_releaseMs_valueChanged(int value)
{
    CBaseItem *item = block();
    if (!item || !mayChange())
        return;
    setQuietly(ds_releaseMs, double(value));
    item->setParamInt4(value);
    sendParams();
}

// The block takes the exact box value and the fader merely moves to the position that stands for
// it, so the typed figure is not lost to the coarser fader scale.
void DspDuckerForm::on_ds_trigDbMs_valueChanged(double value)
{
    CBaseItem *item = block();
    if (!item || !mayChange())
        return;
    item->setParamFloat1(float(value));
    setQuietly(sld_trigDbMs, trigSliderOfDb(value));
    sendParams();
}

void DspDuckerForm::on_ds_duckDbMs_valueChanged(double value)
{
    CBaseItem *item = block();
    if (!item || !mayChange())
        return;
    item->setParamFloat2(float(value));
    setQuietly(sld_duckDbMs, duckSliderOfDb(value));
    sendParams();
}

// The box delivers a double although it shows no decimals; msOfSpin gives the whole milliseconds
// that both block and fader need.
void DspDuckerForm::on_ds_holdMs_valueChanged(double value)
{
    CBaseItem *item = block();
    if (!item || !mayChange())
        return;
    item->setParamInt5(msOfSpin(value));
    setQuietly(sld_holdMs, msOfSpin(value));
    sendParams();
}

void DspDuckerForm::on_ds_attackMs_valueChanged(double value)
{
    CBaseItem *item = block();
    if (!item || !mayChange())
        return;
    item->setParamInt3(msOfSpin(value));
    setQuietly(sld_attackMs, msOfSpin(value));
    sendParams();
}

void DspDuckerForm::on_ds_releaseMs_valueChanged(double value)
{
    CBaseItem *item = block();
    if (!item || !mayChange())
        return;
    item->setParamInt4(msOfSpin(value));
    setQuietly(sld_releaseMs, msOfSpin(value));
    sendParams();
}

// Undoes the shift made in updateUI: entry 0 stores -1 and entry 3 stores 2. A negative index
// means no selection and is dropped, as it would otherwise be stored as -2 or less.
void DspDuckerForm::on_comboBox_currentIndexChanged(int index)
{
    CBaseItem *item = block();
    if (!item || index < 0 || !mayChange())
        return;
    item->setParamInt6(index - 1);
    sendParams();
}

void DspDuckerForm::on_pushButton_toggled(bool checked)
{
    qDebug() << "DspDuckerForm bypass" << checked;
    toggleBypass(checked);
}

void DspDuckerForm::slot_getVolumeTimeout()
{
    pollStatus();
}

void DspDuckerForm::handleMessage(QString msg)
{
    handleBaseReply(msg);
}
