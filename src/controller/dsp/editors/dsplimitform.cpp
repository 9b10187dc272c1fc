/*
 * Edits the limit and the bypass of one block and shows its level and gain reduction. Slider and
 * field stand for the same value, paramFloat1: the slot of either one sets the other quietly,
 * writes the block and passes it to sendBlock. slot_getVolumeTimeout asks for the status, and
 * handleMessage puts the reduction from the reply on its meter. Replies other than status ones go
 * to the base class.
 */
#include "dsp/editors/dsplimitform.h"

#include "dsp/editors/core/dynamicscurve.h"
#include "dsp/editors/dspdynamicsform.h"
#include "dsp/model/cbaseitem.h"

#include <QDebug>
#include <QDoubleSpinBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include <cmath>

using namespace DynamicsCurve;

DspLimitForm::DspLimitForm(QWidget *parent, CDeviceDspData *data, int ch, int proc, bool input)
    : BlockEditorConventions(parent, data, ch, proc, input)
{
    resize(241, 251);
    setStyleSheet(lightFrameStyle());
    widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setGeometry(0, 0, 240, 250);
    widget->setStyleSheet(darkStyle());
    pushButton = addBypassButton(widget, QRect(66, 37, 61, 23));

    addLabel(widget, tr("LimitDb"), QRect(64, 67, 60, 16), Qt::AlignCenter);
    slider_limit = new QSlider(Qt::Vertical, widget);
    slider_limit->setObjectName(QStringLiteral("slider_limit"));
    slider_limit->setGeometry(86, 87, 16, 91);
    // Positions, not decibels: levelPosition and levelDb convert between these and the field's
    // -100.0 to 0.0.
    slider_limit->setRange(0, 1000);
    slider_limit->setSingleStep(1);
    slider_limit->setStyleSheet(verticalSliderStyle());
    slider_limit->setCursor(Qt::PointingHandCursor);
    addLabel(widget, QStringLiteral("dBFS"), QRect(74, 182, 40, 13), Qt::AlignCenter);
    ds_limitdb = new QDoubleSpinBox(widget);
    ds_limitdb->setObjectName(QStringLiteral("ds_limitdb"));
    ds_limitdb->setGeometry(70, 203, 50, 22);
    ds_limitdb->setDecimals(1);
    ds_limitdb->setRange(-100.0, 0.0);
    ds_limitdb->setSingleStep(0.1);
    // A typed value counts when the entry is finished, so half-typed numbers are not sent.
    ds_limitdb->setKeyboardTracking(false);
    ds_limitdb->setStyleSheet(spinStyle(false));
    ds_limitdb->setCursor(Qt::PointingHandCursor);
    applyEditorFont(ds_limitdb);

    addLabel(widget, tr("Volume"), QRect(131, 67, 54, 16), Qt::AlignCenter);
    slider_volume = addMeter("slider_volume", 150, -60, meterStyle());
    lab_volume = addLabel(widget, QString(), QRect(134, 180, 48, 13), Qt::AlignCenter);
    lab_volume->setObjectName(QStringLiteral("lab_volume"));
    addLabel(widget, QStringLiteral("dBFS"), QRect(134, 193, 48, 13), Qt::AlignCenter);
    // The level meter is handed to the base class; the reduction meter below is set by
    // handleMessage.
    setLevelMeter(slider_volume, lab_volume);

    addLabel(widget, tr("Reduce"), QRect(184, 67, 52, 16), Qt::AlignCenter);
    // Starts at 0, no reduction, while the level meter starts at its bottom, -60.
    slider_reduce = addMeter("slider_reduce", 202, 0, DspDynamicsForm::reductionMeterStyle());
    lab_reduce = addLabel(widget, QString(), QRect(184, 180, 52, 13), Qt::AlignCenter);
    lab_reduce->setObjectName(QStringLiteral("lab_reduce"));
    addLabel(widget, QStringLiteral("dB"), QRect(184, 193, 52, 13), Qt::AlignCenter);

    QMetaObject::connectSlotsByName(this);
    updateUI();
}

QSlider *DspLimitForm::addMeter(const char *name, int x, int initial, const QString &style)
{
    auto *s = new QSlider(Qt::Vertical, widget);
    s->setObjectName(QLatin1String(name));
    s->setGeometry(x, 87, 16, 91);
    s->setRange(-60, 0);
    s->setValue(initial);
    // Disabled because it is a display: the user cannot drag it, but setValue still moves it.
    s->setEnabled(false);
    s->setStyleSheet(style);
    return s;
}

void DspLimitForm::updateUI()
{
    const CBaseItem *item = block();
    if (!item)
        return;
    {
        const QSignalBlocker b(pushButton);
        pushButton->setChecked(item->isBypass());
    }
    // Quiet, so that loading the block does not send it back.
    setQuietly(slider_limit, levelPosition(item->paramFloat1()));
    setQuietly(ds_limitdb, double(item->paramFloat1()));
}

void DspLimitForm::on_pushButton_toggled(bool checked)
{
    qDebug() << "checked " << checked;
    toggleBypass(checked);
}

void DspLimitForm::on_slider_limit_valueChanged(int val)
{
    CBaseItem *item = block();
    if (!item || !mayChange())
        return;
    const double db = levelDb(val);
    setQuietly(ds_limitdb, db);
    item->setParamFloat1(float(db));
    sendBlock(item);
}

void DspLimitForm::on_ds_limitdb_valueChanged(double val)
{
    CBaseItem *item = block();
    // An unchanged value is dropped first, so mayChange is asked just for a real change, and
    // before anything is written.
    if (!item || std::abs(val - double(item->paramFloat1())) < 1e-6 || !mayChange())
        return;
    setQuietly(slider_limit, levelPosition(val));
    item->setParamFloat1(float(val));
    sendBlock(item);
}

void DspLimitForm::slot_getVolumeTimeout()
{
    pollStatus();
}

void DspLimitForm::handleMessage(QString msg)
{
    const QJsonObject reply = QJsonDocument::fromJson(msg.toUtf8()).object();
    if (reply.value(QLatin1String("ops")).toString() == QLatin1String("getBorderProcStatus")) {
        // A reply without a blockFlag reads as empty text, which would match an editor that has no
        // flag yet; hence the first test.
        if (!blockFlag.isEmpty() && reply.value(QLatin1String("blockFlag")).toString() == blockFlag) {
            slider_reduce->setValue(reductionMeterValue(reply));
            // Read back from the slider, so the number keeps to the meter's range: a value below
            // -60 shows as -60.
            lab_reduce->setText(QString::number(slider_reduce->value()));
        }
        // Status replies for other blocks end here too.
        return;
    }
    handleBaseReply(msg);
}
