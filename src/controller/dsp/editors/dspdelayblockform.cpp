/*
 * Edits one delay through five linked controls: a spin box and a slider in samples, and three spin
 * boxes in time or distance. Each value slot turns its input into whole samples and hands them to
 * applySamples, which refreshes the other four controls, stores the count in the block and sends
 * it. updateUI runs the other way, from the block to the controls. The slots are joined to the
 * controls by object name, so the two sets of names have to agree.
 */
#include "dsp/editors/dspdelayblockform.h"

#include "app/appglobals.h"
#include "dsp/editors/core/editorvalues.h"
#include "dsp/model/cbaseitem.h"
#include "dsp/model/cdevicedspdata.h"

#include <QDebug>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>

#include <cmath>

using namespace EditorValues;

DspDelayBlockForm::DspDelayBlockForm(QWidget *parent, CDeviceDspData *data, int ch, int proc, bool input)
    : BlockEditorConventions(parent, data, ch, proc, input)
{
    resize(260, 220);
    setStyleSheet(darkStyle());
    widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setGeometry(0, 0, 260, 220);
    pushButton = addBypassButton(widget, QRect(32, 28, 61, 23));
    addLabel(widget, tr("Delay"), QRect(22, 60, 80, 16), Qt::AlignCenter);

    dsDots = new QSpinBox(widget);
    dsDots->setObjectName(QStringLiteral("dsDots"));
    dsDots->setGeometry(114, 80, 62, 22);
    // Without keyboard tracking valueChanged waits until typing ends, so entering 480 does not
    // also send 4 and 48.
    dsDots->setKeyboardTracking(false);
    dsDots->setStyleSheet(spinStyle(true));
    dsDots->setCursor(Qt::PointingHandCursor);
    applyEditorFont(dsDots);
    const Qt::Alignment unitAlign = Qt::AlignLeft | Qt::AlignVCenter;
    addLabel(widget, tr("Sample Dots"), QRect(181, 80, 75, 22), unitAlign);

    slider = new QSlider(Qt::Horizontal, widget);
    slider->setObjectName(QStringLiteral("slider"));
    slider->setGeometry(6, 122, 101, 22);
    slider->setCursor(Qt::PointingHandCursor);
    // At scale 1 the groove gets lround(6.5) = 7 px and the handle 13 px.
    const long g = std::lround(newAdjScale * 5 * 1.3);
    const long h = std::lround(newAdjScale * 10 * 1.3);
    // No side margins on the handle: at 0 and at the end it stays whole inside its groove.
    slider->setStyleSheet(
        QStringLiteral(
            "QSlider{border:none;}QSlider::groove:horizontal {border:none;height: %1px;margin: 0px "
            "0;left: 5px; right: 5px;}\nQSlider::handle:horizontal {border: 2px ;border-image: "
            "url(:/pic/hor_sld_handle.png);width: %2px;margin: -4px 0px -4px 0px;}"
            "QSlider::add-page:horizontal {background-color: rgba(38,37,46, 1);}"
            "QSlider::sub-page:horizontal {background-color:#3f51b5;}")
            .arg(g)
            .arg(h));

    dsMilliSeconds = addUnitBox("dsMilliSeconds", 110);
    addLabel(widget, tr("Milli Seconds"), QRect(181, 110, 75, 22), unitAlign);
    dsMeter = addUnitBox("dsMeter", 140);
    addLabel(widget, tr("Meter"), QRect(181, 140, 75, 22), unitAlign);
    addLabel(widget, tr("Feet"), QRect(181, 170, 75, 22), unitAlign);
    dsFeet = addUnitBox("dsFeet", 170);

    // Has to follow the creation of the controls, because it searches the existing children by
    // object name.
    QMetaObject::connectSlotsByName(this);
    updateUI();
}

// Leaves the range unset, since that depends on the block and the sample rate; updateUI supplies
// it. A step of 0.01 ms is 0.48 samples at 48000 Hz, so one step need not reach another whole
// sample.
QDoubleSpinBox *DspDelayBlockForm::addUnitBox(const char *name, int y)
{
    auto *box = new QDoubleSpinBox(widget);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(114, y, 62, 22);
    box->setDecimals(2);
    box->setSingleStep(0.01);
    box->setKeyboardTracking(false);
    box->setStyleSheet(spinStyle(false));
    box->setCursor(Qt::PointingHandCursor);
    applyEditorFont(box);
    return box;
}

int DspDelayBlockForm::sampleRate() const
{
    // An unknown rate (0) counts as 48000 Hz rather than dividing by zero.
    return delaySampleRate(dspData ? dspData->getSampleRate() : 0);
}

void DspDelayBlockForm::updateUI()
{
    CBaseItem *item = block();
    if (!item)
        return;
    const int sr = sampleRate();
    // The longest delay in samples, from which the limits of all five controls follow: 48000
    // samples at 48000 Hz allow 1000 ms.
    const int maxNum = item->paramInt2();
    const int n = item->paramInt1();
    {
        // Changing a range clamps the current value and emits valueChanged. Unblocked, a control
        // at 4800 that gets a limit of 960 would write 960 into the block through its slot.
        const QSignalBlocker b1(dsDots);
        const QSignalBlocker b2(slider);
        const QSignalBlocker b3(dsMilliSeconds);
        const QSignalBlocker b4(dsMeter);
        const QSignalBlocker b5(dsFeet);
        dsDots->setRange(0, maxNum);
        slider->setRange(0, maxNum);
        dsMilliSeconds->setRange(0, delaySamplesToMs(maxNum, sr));
        dsMeter->setRange(0, delaySamplesToMetres(maxNum, sr));
        dsFeet->setRange(0, delaySamplesToFeet(maxNum, sr));
    }
    {
        // Loading the state must not run on_pushButton_toggled, which would treat it as a click.
        const QSignalBlocker b(pushButton);
        pushButton->setChecked(item->isBypass());
    }
    setQuietly(slider, n);
    setQuietly(dsDots, n);
    setQuietly(dsMilliSeconds, delaySamplesToMs(n, sr));
    setQuietly(dsMeter, delaySamplesToMetres(n, sr));
    setQuietly(dsFeet, delaySamplesToFeet(n, sr));
}

// Spreads a new sample count to the controls other than the edited one. That one keeps the user's
// own figure: 0.99 ms is 47.52 samples, and writing the whole-sample result back would change the
// number just typed.
void DspDelayBlockForm::applySamples(int n, Edited edited)
{
    CBaseItem *item = block();
    if (!item || !mayChange())
        return;
    const int sr = sampleRate();
    if (edited != Edited::Slider)
        setQuietly(slider, n);
    if (edited != Edited::Samples)
        setQuietly(dsDots, n);
    if (edited != Edited::Ms)
        setQuietly(dsMilliSeconds, delaySamplesToMs(n, sr));
    if (edited != Edited::Metres)
        setQuietly(dsMeter, delaySamplesToMetres(n, sr));
    if (edited != Edited::Feet)
        setQuietly(dsFeet, delaySamplesToFeet(n, sr));
    // Stored first, because sendBlock is given the block itself.
    item->setParamInt1(n);
    sendBlock(item);
}

void DspDelayBlockForm::on_dsDots_valueChanged(int value)
{
    qDebug() << "dsDot " << value;
    applySamples(value, Edited::Samples);
}

void DspDelayBlockForm::on_slider_valueChanged(int value)
{
    qDebug() << "slider " << value;
    applySamples(value, Edited::Slider);
}

// The unit slots convert at the current sample rate, so the same milliseconds give another sample
// count when the rate differs.
void DspDelayBlockForm::on_dsMilliSeconds_valueChanged(double value)
{
    qDebug() << "dsMilliSeconds " << value;
    applySamples(delayMsToSamples(value, sampleRate()), Edited::Ms);
}

void DspDelayBlockForm::on_dsMeter_valueChanged(double value)
{
    qDebug() << "dsMeter " << value;
    applySamples(delayMetresToSamples(value, sampleRate()), Edited::Metres);
}

void DspDelayBlockForm::on_dsFeet_valueChanged(double value)
{
    qDebug() << "dsFeet " << value;
    applySamples(delayFeetToSamples(value, sampleRate()), Edited::Feet);
}

void DspDelayBlockForm::on_pushButton_toggled(bool checked)
{
    qDebug() << "checkd " << checked;
    toggleBypass(checked);
}

void DspDelayBlockForm::handleMessage(QString msg)
{
    handleBaseReply(msg);
}
