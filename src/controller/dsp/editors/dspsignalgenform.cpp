/*
 * Builds the signal generator editor and carries its values between controls, block and device. A
 * user's change enters through the slot named after the control, which compares it with the block,
 * stores it and calls sendBlock(); where a value has both a fader and a field, the partner is set
 * quietly on the way. updateUI() loads in the other direction. The mode list also decides whether
 * a cover lies over the frequency controls. The level meter is set up here and then handed to the
 * base class.
 */
#include "dsp/editors/dspsignalgenform.h"

#include "dsp/editors/core/editorvalues.h"
#include "dsp/model/cbaseitem.h"

#include <QComboBox>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include <cmath>

using namespace EditorValues;

DspSignalGenForm::DspSignalGenForm(QWidget *parent, CDeviceDspData *data, int ch, int proc, bool input)
    : BlockEditorConventions(parent, data, ch, proc, input)
{
    resize(254, 251);
    setStyleSheet(lightFrameStyle());
    widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setGeometry(0, 0, 254, 250);
    widget->setStyleSheet(darkStyle());
    pushButton = addBypassButton(widget, QRect(10, 31, 75, 23));

    addLabel(widget, tr("信号类型:"), QRect(10, 65, 80, 16), Qt::AlignCenter);
    combox_type = new QComboBox(widget);
    combox_type->setObjectName(QStringLiteral("combox_type"));
    combox_type->setGeometry(90, 62, 81, 22);
    // An entry's index is the mode stored in the block: 0 sine, 1 white noise, 2 pink noise.
    // Changing the order would change what is sent.
    combox_type->addItems({tr("正弦波"), tr("白噪声"), tr("粉红噪声")});
    combox_type->setStyleSheet(comboStyle());
    combox_type->setCursor(Qt::PointingHandCursor);
    applyEditorFont(combox_type);

    addLabel(widget, tr("频率:"), QRect(6, 96, 80, 16), Qt::AlignCenter);
    slider_freq = new QSlider(Qt::Vertical, widget);
    slider_freq->setObjectName(QStringLiteral("slider_freq"));
    slider_freq->setGeometry(39, 117, 16, 61);
    slider_freq->setRange(20, 20000);
    slider_freq->setStyleSheet(verticalSliderStyle());
    slider_freq->setCursor(Qt::PointingHandCursor);
    addLabel(widget, QStringLiteral("Hz"), QRect(40, 174, 20, 12), Qt::AlignCenter);
    ds_freq = new QDoubleSpinBox(widget);
    ds_freq->setObjectName(QStringLiteral("ds_freq"));
    ds_freq->setGeometry(26, 197, 50, 20);
    ds_freq->setDecimals(0);
    ds_freq->setRange(20, 20000);
    ds_freq->setKeyboardTracking(false);
    ds_freq->setStyleSheet(spinStyle(false));
    ds_freq->setCursor(Qt::PointingHandCursor);
    applyEditorFont(ds_freq);

    addLabel(widget, tr("音量:"), QRect(91, 96, 80, 16), Qt::AlignCenter);
    slider_volume = new QSlider(Qt::Vertical, widget);
    slider_volume->setObjectName(QStringLiteral("slider_volume"));
    slider_volume->setGeometry(125, 117, 16, 61);
    // The field's -60.0 to 0.0 dBFS in steps of 0.1 dB: 60 / 0.1 = 600.
    slider_volume->setRange(0, 600);
    slider_volume->setStyleSheet(verticalSliderStyle());
    slider_volume->setCursor(Qt::PointingHandCursor);
    addLabel(widget, QStringLiteral("dBFS"), QRect(120, 174, 31, 16), Qt::AlignCenter);
    ds_volume = new QDoubleSpinBox(widget);
    ds_volume->setObjectName(QStringLiteral("ds_volume"));
    ds_volume->setGeometry(110, 197, 50, 20);
    ds_volume->setDecimals(1);
    ds_volume->setRange(-60.0, 0.0);
    ds_volume->setSingleStep(0.1);
    ds_volume->setKeyboardTracking(false);
    ds_volume->setStyleSheet(spinStyle(false));
    ds_volume->setCursor(Qt::PointingHandCursor);
    applyEditorFont(ds_volume);

    addLabel(widget, tr("Volume"), QRect(190, 67, 54, 16), Qt::AlignCenter);
    slider_volume_read = new QSlider(Qt::Vertical, widget);
    slider_volume_read->setObjectName(QStringLiteral("slider_volume_read"));
    slider_volume_read->setGeometry(208, 87, 16, 91);
    // The range has to come before the value: a new slider spans 0 to 99 and would clamp -60 to 0.
    slider_volume_read->setRange(-60, 0);
    slider_volume_read->setValue(-60);
    slider_volume_read->setEnabled(false);
    slider_volume_read->setStyleSheet(meterStyle());
    lab_dBFS_volume = addLabel(widget, QString(), QRect(188, 172, 58, 12), Qt::AlignCenter);
    lab_dBFS_volume->setObjectName(QStringLiteral("lab_dBFS_volume"));
    addLabel(widget, QStringLiteral("dBFS"), QRect(188, 190, 58, 12), Qt::AlignCenter);
    setLevelMeter(slider_volume_read, lab_dBFS_volume);

    cover_freq = new QWidget(widget);
    cover_freq->setObjectName(QStringLiteral("cover_freq"));
    // Reaches from x 10 to 80 and y 80 to 240, which takes in the frequency fader, its unit label
    // and the field.
    cover_freq->setGeometry(10, 80, 71, 161);
    cover_freq->setStyleSheet(QStringLiteral("border:none;"));
    // Painted in the container's colour so that it hides what lies below it.
    cover_freq->setAttribute(Qt::WA_StyledBackground, true);

    // Connected after the setup because the setup signals too: filling the empty list selects
    // entry 0, and the frequency field moves from 0 to its minimum of 20. With the slots attached,
    // either could overwrite the block before updateUI() has shown it.
    QMetaObject::connectSlotsByName(this);
    updateUI();
}

// Works by stacking order alone: the controls are neither hidden nor disabled, but the raised
// cover keeps mouse clicks from reaching them. Any mode other than 0, the sine, raises it.
void DspSignalGenForm::coverFrequency(int mode)
{
    if (mode != 0)
        cover_freq->raise();
    else
        cover_freq->lower();
}

void DspSignalGenForm::updateUI()
{
    const CBaseItem *item = block();
    if (!item)
        return;
    {
        const QSignalBlocker b(pushButton);
        pushButton->setChecked(item->isBypass());
    }
    {
        // Without the blocker a stored mode of 5, shown as entry 2, would reach the slot as 2 and
        // could replace the 5.
        const QSignalBlocker b(combox_type);
        // A mode the list lacks shows its nearest entry; the block keeps the mode.
        combox_type->setCurrentIndex(qBound(0, item->paramInt1(), combox_type->count() - 1));
    }
    coverFrequency(item->paramInt1());
    setQuietly(slider_freq, genFreqPosition(double(item->paramFloat3())));
    setQuietly(slider_volume, genLevelPositionF(item->paramFloat2()));
    // Field and fader go through the same conversion, so both show the same whole number of hertz.
    setQuietly(ds_freq, double(genFreqPosition(double(item->paramFloat3()))));
    setQuietly(ds_volume, double(item->paramFloat2()));
    // Settles the cover by the entry shown. With a stored mode of -1 the call above raises the
    // cover, the list shows entry 0, and this call lowers it again.
    coverFrequency(combox_type->currentIndex());
}

void DspSignalGenForm::on_combox_type_currentIndexChanged(int index)
{
    qDebug() << "combox changed " << index;
    // Comes before the checks, so the cover follows the list even when there is no block or the
    // change is refused.
    coverFrequency(index);
    CBaseItem *item = block();
    if (!item || index == item->paramInt1() || !mayChange())
        return;
    item->setParamInt1(index);
    sendBlock(item);
}

void DspSignalGenForm::on_ds_freq_valueChanged(double value)
{
    qDebug() << "doublespinbox freq " << value;
    CBaseItem *item = block();
    const int hz = genFreqPosition(value);
    // Both sides are converted to whole positions, so a fraction of a hertz in the stored value
    // does not count as a change by itself.
    if (!item || hz == genFreqPosition(double(item->paramFloat3())) || !mayChange())
        return;
    setQuietly(slider_freq, hz);
    item->setParamFloat3(float(hz));
    sendBlock(item);
}

void DspSignalGenForm::on_slider_freq_valueChanged(int value)
{
    qDebug() << "slider freq " << value;
    CBaseItem *item = block();
    if (!item || value == genFreqPosition(double(item->paramFloat3())) || !mayChange())
        return;
    setQuietly(ds_freq, double(value));
    item->setParamFloat3(float(value));
    sendBlock(item);
}

void DspSignalGenForm::on_ds_volume_valueChanged(double value)
{
    qDebug() << "doublespinbox volume " << value;
    CBaseItem *item = block();
    if (!item || std::abs(value - double(item->paramFloat2())) < 1e-6 || !mayChange())
        return;
    setQuietly(slider_volume, genLevelPosition(value));
    item->setParamFloat2(float(value));
    sendBlock(item);
}

void DspSignalGenForm::on_slider_volume_valueChanged(int value)
{
    qDebug() << "slider volume " << value;
    CBaseItem *item = block();
    // Compared as fader positions, not in dB: a fader already at the block's position does not
    // rewrite a level stored more finely than its steps.
    if (!item || value == genLevelPositionF(item->paramFloat2()) || !mayChange())
        return;
    const double db = genLevelDb(value);
    setQuietly(ds_volume, db);
    item->setParamFloat2(float(db));
    sendBlock(item);
}

void DspSignalGenForm::on_pushButton_toggled(bool checked)
{
    qDebug() << "checked " << checked;
    toggleBypass(checked);
}

void DspSignalGenForm::handleMessage(QString msg)
{
    // Passed on as it came; this editor reads no reply of its own.
    handleBaseReply(msg);
}
