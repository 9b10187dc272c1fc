/*
 * Builds the column of controls for one EQ band and keeps the controls and the band in step. A
 * user's edit runs through a slot that writes the value into the band and then emits a signal with
 * the band's index; in the other direction refresh() loads the band into the controls with their
 * signals blocked. The slider and the gain field show the same gain, so each slot that changes one
 * sets the other silently. Slots are connected by object name at the end of the constructor, so
 * the names given to the controls are part of the wiring.
 */
#include "dsp/editors/dspeqsingleform.h"

#include "app/appglobals.h"
#include "dsp/editors/blockeditorconventions.h"
#include "dsp/model/ceqitem.h"
#include "truncint.h"

#include <QButtonGroup>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

#include <cmath>

namespace {

// One slider step is 0.1 dB and position 0 is -24 dB: 0 dB gives 240, +6 dB gives 300 and +12 dB
// gives 360, the top of the range. on_eq_slider_valueChanged() holds the inverse, so both must
// change together.
int sliderPos(double gain)
{
    return truncToInt(gain * 10.0 + 240.0);
}

void editorFont(QWidget *w)
{
    QFont f = w->font();
    f.setFamily(QStringLiteral("微软雅黑"));
    f.setPointSize(7);
    w->setFont(f);
}

} // namespace

DspEqSingleForm::DspEqSingleForm(QWidget *parent, CEqItem *b, int index)
    : QWidget(parent)
    , band(b)
    , bandIndex(index)
{
    setObjectName(QStringLiteral("DspEqSingleForm"));
    resize(60, 188);
    // A QWidget subclass paints its style sheet background only with this attribute set.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("background-color: rgba(27, 27, 35, 1);color:white;"));

    lab_band = addLabel("lab_band", QString(), QRect(0, 2, 24, 13));
    addLabel("label_2", QStringLiteral("+12"), QRect(24, 2, 18, 10));
    addLabel("label_4", QStringLiteral("0"), QRect(28, 32, 14, 10));
    addLabel("label_3", QStringLiteral("-24"), QRect(26, 96, 18, 10));

    eq_slider = new QSlider(Qt::Vertical, this);
    eq_slider->setObjectName(QStringLiteral("eq_slider"));
    eq_slider->setGeometry(43, 0, 16, 110);
    eq_slider->setRange(0, 360);
    eq_slider->setSingleStep(1);
    eq_slider->setPageStep(10);
    eq_slider->setCursor(Qt::PointingHandCursor);
    eq_slider->setStyleSheet(BlockEditorConventions::verticalSliderStyle());

    pb_0dB = new QPushButton(QStringLiteral("0dB"), this);
    pb_0dB->setObjectName(QStringLiteral("pb_0dB"));
    pb_0dB->setGeometry(9, 30, 22, 16);
    pb_0dB->setCursor(Qt::PointingHandCursor);
    pb_0dB->setStyleSheet(QStringLiteral("QPushButton{border:none;background-color:rgba(38, 37, 46, 1);}"));
    editorFont(pb_0dB);

    groupBox = new QFrame(this);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    groupBox->setGeometry(0, 52, 40, 40);
    groupBox->setStyleSheet(
        QStringLiteral("QFrame{border:none;}QPushButton{border:none;background-color:rgba(38, 37, 46, 1);}"
                       "QPushButton:checked{background-color:#3f51b5;}"));
    // Must exist, like groupBox, before the first addTypeButton() call, which uses both.
    typeGroup = new QButtonGroup(this);
    typeGroup->setExclusive(true);
    pb_peq = addTypeButton("pb_peq", QStringLiteral("P"), 0, tr("Peq"));
    pb_ls = addTypeButton("pb_ls", QStringLiteral("LS"), 10, tr("Low shelf"));
    pb_hs = addTypeButton("pb_hs", QStringLiteral("HS"), 20, tr("High shelf"));
    pb_apf = addTypeButton("pb_apf", QStringLiteral("APF"), 30, tr("All pass filter"));
    // Only a default: refresh() replaces it with the band's type, unless there is no band.
    pb_peq->setChecked(true);

    // The gain limits equal the slider's span of -24 to +12 dB, so either control can show what
    // the other holds.
    sp_gain = addField("sp_gain", 110, -24.0, 12.0, 1, 0.1);
    sp_freq = addField("sp_freq", 129, 19.7, 20200.0, 1, 0.1);
    sp_width = addField("sp_width", 148, 0.017, 4.75, 3, 0.001);

    pb_bypass = new QPushButton(tr("直通"), this);
    pb_bypass->setObjectName(QStringLiteral("pb_bypass"));
    pb_bypass->setCheckable(true);
    pb_bypass->setGeometry(5, 167, 51, 18);
    pb_bypass->setCursor(Qt::PointingHandCursor);
    pb_bypass->setStyleSheet(QStringLiteral("QPushButton{border:none;background-color:rgba(38, 37, 46, 1);}"
                                            "QPushButton:checked{background-color:#3f51b5;}"));
    editorFont(pb_bypass);

    // Connects each slot named on_<object name>_<signal> to the child of that name. It must follow
    // the creation of all controls, and renaming a control or slot on one side only leaves it
    // unconnected. Nothing set up earlier can reach a slot.
    QMetaObject::connectSlotsByName(this);
    refresh();
}

QLabel *DspEqSingleForm::addLabel(const char *name, const QString &text, const QRect &geometry)
{
    auto *label = new QLabel(text, this);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    label->setAlignment(Qt::AlignCenter);
    editorFont(label);
    return label;
}

QDoubleSpinBox *DspEqSingleForm::addField(const char *name, int y, double min, double max, int decimals,
                                          double step)
{
    auto *box = new QDoubleSpinBox(this);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(5, y, 51, 18);
    // Qt rounds a field's limits to its decimals, so the width field needs three for its minimum
    // of 0.017.
    box->setDecimals(decimals);
    box->setRange(min, max);
    box->setSingleStep(step);
    // A typed number is reported when editing ends, so entering 1000 does not pass 1, 10 and 100
    // on to the band first.
    box->setKeyboardTracking(false);
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    box->setAlignment(Qt::AlignCenter);
    box->setStyleSheet(BlockEditorConventions::spinStyle(false));
    box->setCursor(Qt::PointingHandCursor);
    editorFont(box);
    return box;
}

QPushButton *DspEqSingleForm::addTypeButton(const char *name, const QString &text, int y, const QString &tip)
{
    auto *button = new QPushButton(text, groupBox);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(8, y, 24, 10);
    button->setCheckable(true);
    button->setToolTip(tip);
    button->setCursor(Qt::PointingHandCursor);
    QFont f = button->font();
    f.setFamily(QStringLiteral("Arial"));
    f.setPixelSize(7);
    button->setFont(f);
    typeGroup->addButton(button);
    return button;
}

// Blocking matters for more than the reports: a gain of 3.26 dB puts the slider at 272, and its
// slot would write 3.2 back into the band. The fields round as well, but only what is shown
// changes.
void DspEqSingleForm::refresh()
{
    if (!band)
        return;
    const QList<QWidget *> controls{eq_slider, pb_peq,  pb_ls,    pb_hs,    pb_apf,
                                    sp_gain,   sp_freq, sp_width, pb_bypass};
    QList<QSignalBlocker *> blockers;
    for (QWidget *w : controls)
        blockers.append(new QSignalBlocker(w));
    pb_bypass->setChecked(band->isBypass());
    // The group is exclusive: checking the band's button unchecks the others.
    const int type = band->paramInt1();
    // Types 0, 1 and 2 have their own buttons; every other value, including the 7 written by the
    // APF button, shows as APF.
    QPushButton *typeButton = type == 0 ? pb_peq : type == 1 ? pb_ls : type == 2 ? pb_hs : pb_apf;
    typeButton->setChecked(true);
    lab_band->setText(QString::number(bandIndex + 1));
    eq_slider->setValue(sliderPos(double(band->paramFloat2())));
    sp_gain->setValue(double(band->paramFloat2()));
    sp_freq->setValue(double(band->paramFloat3()));
    sp_width->setValue(double(band->paramFloat4()));
    // Ends the blocking. A return added above this line would leave the controls silent for good.
    qDeleteAll(blockers);
}

// Position 300 becomes 300 / 10 - 24 = 6.0 dB. The field is set silently because its slot would
// store and report the same gain a second time.
void DspEqSingleForm::on_eq_slider_valueChanged(int val)
{
    const double g = val / 10.0 - 24.0;
    qDebug() << "eq slider" << bandIndex << g;
    {
        const QSignalBlocker b(sp_gain);
        sp_gain->setValue(g);
    }
    band->setParamFloat2(float(g));
    emit signal_updateProc(bandIndex);
}

// 240 is the slider's 0 dB position. With both controls blocked, one click gives exactly one
// report, even if the gain was already 0.
void DspEqSingleForm::on_pb_0dB_clicked()
{
    {
        const QSignalBlocker b1(eq_slider);
        const QSignalBlocker b2(sp_gain);
        eq_slider->setValue(240);
        sp_gain->setValue(0.0);
    }
    band->setParamFloat2(0.0f);
    emit signal_updateProc(bandIndex);
}

// Reports on every click, also when the type is already the band's own. The buttons are wired to
// clicked, which setChecked() in refresh() does not emit.
void DspEqSingleForm::setType(int type)
{
    qDebug() << "eq type" << bandIndex << type;
    band->setParamInt1(type);
    emit signal_updateProc(bandIndex);
}

void DspEqSingleForm::on_pb_peq_clicked()
{
    setType(0);
}

void DspEqSingleForm::on_pb_ls_clicked()
{
    setType(1);
}

void DspEqSingleForm::on_pb_hs_clicked()
{
    setType(2);
}

void DspEqSingleForm::on_pb_apf_clicked()
{
    setType(7);
}

// Bypass has its own signal, so the receiver can treat it apart from the other values. A state the
// band already has is not reported.
void DspEqSingleForm::on_pb_bypass_toggled(bool checked)
{
    if (checked == band->isBypass())
        return;
    band->setBypass(checked);
    emit signal_updateBypass(bandIndex);
}

// A value within 1e-6 of the band's counts as unchanged and is neither stored nor reported.
void DspEqSingleForm::on_sp_freq_valueChanged(double val)
{
    if (std::abs(val - double(band->paramFloat3())) < 1e-6)
        return;
    band->setParamFloat3(float(val));
    emit signal_updateProc(bandIndex);
}

// The slider follows silently, since its slot would store the gain again from a whole 0.1 dB step.
void DspEqSingleForm::on_sp_gain_valueChanged(double val)
{
    if (std::abs(val - double(band->paramFloat2())) < 1e-6)
        return;
    {
        const QSignalBlocker b(eq_slider);
        eq_slider->setValue(sliderPos(val));
    }
    band->setParamFloat2(float(val));
    emit signal_updateProc(bandIndex);
}

// Compared with paramFloat4 but stored through setQBwS(), unlike frequency and gain, which go
// straight into their own parameters.
void DspEqSingleForm::on_sp_width_valueChanged(double val)
{
    if (std::abs(val - double(band->paramFloat4())) < 1e-6)
        return;
    band->setQBwS(float(val));
    emit signal_updateProc(bandIndex);
}
