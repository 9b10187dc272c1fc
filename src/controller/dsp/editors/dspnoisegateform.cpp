/*
 * Builds the editor for one noise gate block and keeps controls, block and device in step. Each of
 * the three values has a fader and a number field; the slot of either one sets its partner
 * quietly, writes the block's parameter and calls sendBlock(). updateUI() runs the other way, from
 * the block to the controls. The gate's state takes its own path: slot_getVolumeTimeout() polls
 * for it and handleMessage() puts the answer into the status label.
 */
#include "dsp/editors/dspnoisegateform.h"

#include "dsp/editors/core/editorvalues.h"
#include "dsp/model/cbaseitem.h"
#include "truncint.h"

#include <QDebug>
#include <QDoubleSpinBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include <cmath>

using namespace EditorValues;

DspNoisegateForm::DspNoisegateForm(QWidget *parent, CDeviceDspData *data, int ch, int proc, bool input)
    : BlockEditorConventions(parent, data, ch, proc, input)
{
    resize(220, 240);
    setStyleSheet(lightFrameStyle());
    widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setGeometry(0, 0, 220, 240);
    widget->setStyleSheet(darkStyle());
    pushButton = addBypassButton(widget, QRect(20, 27, 61, 23));
    lab_status = addLabel(widget, QString(), QRect(143, 30, 64, 16), Qt::AlignCenter);
    lab_status->setObjectName(QStringLiteral("lab_status"));

    addLabel(widget, tr("Threshold"), QRect(14, 56, 64, 16), Qt::AlignCenter);
    // The field below spans -100.0 to -42.0, which is 58 dB; in its steps of 0.1 dB that makes
    // 580, the fader's maximum.
    slider_threshold = addFader("slider_threshold", 39, 580);
    addLabel(widget, QStringLiteral("dBFS"), QRect(20, 196, 54, 12), Qt::AlignCenter);
    ds_threshold = addBox("ds_threshold", 20, -100.0, -42.0, 1, 0.1);

    addLabel(widget, tr("OpenTime"), QRect(79, 56, 64, 16), Qt::AlignCenter);
    slider_opentime = addFader("slider_opentime", 104, 1000);
    addLabel(widget, QStringLiteral("ms"), QRect(85, 196, 54, 12), Qt::AlignCenter);
    ds_opentime = addBox("ds_opentime", 85, 0, 1000, 0, 1);

    addLabel(widget, tr("CloseTime"), QRect(144, 56, 64, 16), Qt::AlignCenter);
    slider_closetime = addFader("slider_closetime", 169, 1000);
    addLabel(widget, QStringLiteral("ms"), QRect(150, 196, 54, 12), Qt::AlignCenter);
    ds_closetime = addBox("ds_closetime", 150, 0, 1000, 0, 1);

    // Slots are matched by object name, so the controls must already be named. The ranges must be
    // set too: a new spin box holds 0, and setRange(-100.0, -42.0) moves it to -42 with a
    // valueChanged that could otherwise overwrite the block's threshold.
    QMetaObject::connectSlotsByName(this);
    updateUI();
}

QSlider *DspNoisegateForm::addFader(const char *name, int x, int max)
{
    auto *s = new QSlider(Qt::Vertical, widget);
    s->setObjectName(QLatin1String(name));
    s->setGeometry(x, 80, 16, 111);
    s->setRange(0, max);
    s->setStyleSheet(verticalSliderStyle());
    s->setCursor(Qt::PointingHandCursor);
    return s;
}

QDoubleSpinBox *DspNoisegateForm::addBox(const char *name, int x, double min, double max, int decimals,
                                         double step)
{
    auto *box = new QDoubleSpinBox(widget);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(x, 214, 54, 22);
    box->setDecimals(decimals);
    box->setRange(min, max);
    box->setSingleStep(step);
    // Without tracking, valueChanged waits until the entry is finished, so a half-typed number is
    // not sent.
    box->setKeyboardTracking(false);
    box->setStyleSheet(spinStyle(false));
    box->setCursor(Qt::PointingHandCursor);
    applyEditorFont(box);
    return box;
}

// Loads the controls without running their slots; otherwise showing a value would count as an edit
// and be sent back. Without a block the controls keep what they show.
void DspNoisegateForm::updateUI()
{
    const CBaseItem *item = block();
    if (!item)
        return;
    {
        const QSignalBlocker b(pushButton);
        pushButton->setChecked(item->isBypass());
    }
    setQuietly(slider_threshold, gateFaderPosition(double(item->paramFloat1())));
    setQuietly(slider_opentime, item->paramInt2());
    setQuietly(slider_closetime, item->paramInt3());
    setQuietly(ds_threshold, double(item->paramFloat1()));
    setQuietly(ds_opentime, double(item->paramInt2()));
    setQuietly(ds_closetime, double(item->paramInt3()));
}

void DspNoisegateForm::on_ds_threshold_valueChanged(double value)
{
    qDebug() << "doublespinbox threshold " << value;
    CBaseItem *item = block();
    // The null test must come first because the comparison reads from the block; mayChange() is
    // asked only when the value differs.
    if (!item || std::abs(value - double(item->paramFloat1())) < 1e-6 || !mayChange())
        return;
    setQuietly(slider_threshold, gateFaderPosition(value));
    item->setParamFloat1(float(value));
    sendBlock(item);
}

void DspNoisegateForm::on_slider_threshold_valueChanged(int value)
{
    qDebug() << "slider threshold " << value;
    CBaseItem *item = block();
    if (!item || !mayChange())
        return;
    const double db = gateFaderDb(value);
    // The field shows one decimal, but the block gets the converted value itself, not the field's
    // rounded one.
    setQuietly(ds_threshold, db);
    item->setParamFloat1(float(db));
    sendBlock(item);
}

void DspNoisegateForm::on_ds_opentime_valueChanged(double value)
{
    qDebug() << "doublespinbox opentime " << value;
    CBaseItem *item = block();
    // Times are whole milliseconds in fader and block alike, so no scaling is needed: with 250
    // stored, a field at 250 ends at the check below and nothing is sent.
    const int ms = truncToInt(value);
    if (!item || ms == item->paramInt2() || !mayChange())
        return;
    setQuietly(slider_opentime, ms);
    item->setParamInt2(ms);
    sendBlock(item);
}

void DspNoisegateForm::on_slider_opentime_valueChanged(int value)
{
    qDebug() << "slider opentime " << value;
    CBaseItem *item = block();
    if (!item || !mayChange())
        return;
    setQuietly(ds_opentime, double(value));
    item->setParamInt2(value);
    sendBlock(item);
}

void DspNoisegateForm::on_ds_closetime_valueChanged(double value)
{
    qDebug() << "doublespinbox closetime " << value;
    CBaseItem *item = block();
    const int ms = truncToInt(value);
    // The closing time follows the path of the opening time, but is kept in paramInt3.
    if (!item || ms == item->paramInt3() || !mayChange())
        return;
    setQuietly(slider_closetime, ms);
    item->setParamInt3(ms);
    sendBlock(item);
}

void DspNoisegateForm::on_slider_closetime_valueChanged(int value)
{
    qDebug() << "slider closetime " << value;
    CBaseItem *item = block();
    if (!item || !mayChange())
        return;
    setQuietly(ds_closetime, double(value));
    item->setParamInt3(value);
    sendBlock(item);
}

void DspNoisegateForm::on_pushButton_toggled(bool checked)
{
    qDebug() << "checked " << checked;
    toggleBypass(checked);
}

void DspNoisegateForm::slot_getVolumeTimeout()
{
    pollStatus();
}

void DspNoisegateForm::handleMessage(QString msg)
{
    // Text that is not JSON gives an empty object, so it falls through to handleBaseReply().
    const QJsonObject reply = QJsonDocument::fromJson(msg.toUtf8()).object();
    if (reply.value(QLatin1String("ops")).toString() == QLatin1String("getBorderProcStatus")) {
        // A missing blockFlag reads as an empty string; the isEmpty() test keeps an editor whose
        // own flag is unset from accepting such a reply.
        if (reply.value(QLatin1String("blockFlag")).toString() == blockFlag && !blockFlag.isEmpty())
            lab_status->setText(gateIsOpen(reply) ? tr("已开启") : tr("已关闭"));
        // Status replies end here even when they belong to another block.
        return;
    }
    handleBaseReply(msg);
}
