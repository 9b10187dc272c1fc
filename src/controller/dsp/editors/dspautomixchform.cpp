/*
 * Lays out one narrow mixer strip and keeps its controls in step with the fields of a packed
 * 64-bit word. Going in, resolveMask unpacks a word into the member fields and refreshControls
 * shows them with signals blocked. Going out, an edit lands in a slot that stores its field, and
 * updateMask then packs all fields again and emits signal_updateMask. setOpenState and setLevelDb
 * only change the display and leave the word alone.
 */
#include "dsp/editors/dspautomixchform.h"

#include "app/appglobals.h"
#include "dsp/editors/automixstyles.h"
#include "dsp/model/automixmask.h"
#include "truncint.h"

#include <QComboBox>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

#include <cmath>

namespace {

const char kStripStyle[] = "QWidget{border:1px solid #999999;}\nQLabel{border:none;}\n";
const char kToggleStyle[] = "QPushButton{border:none;}\nQPushButton:checked {background-color: #3f51b5;}";

} // namespace

DspAutomixChForm::DspAutomixChForm(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("DspAutomixChForm"));
    buildForm();
    // Connects by name: a child "pb_bypass" is matched with the slot on_pb_bypass_toggled, so
    // renaming either one cuts the link. It must follow buildForm, which creates the named
    // children; running last also means the signals raised while filling the combos reach no slot.
    QMetaObject::connectSlotsByName(this);
}

DspAutomixChForm::~DspAutomixChForm()
{
    qDebug() << "~DspAutomixChForm()";
}

void DspAutomixChForm::buildForm()
{
    resize(100, 480);
    setStyleSheet(QLatin1String(kStripStyle));
    widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setGeometry(0, 0, 100, 480);
    widget->setStyleSheet(AutomixStyles::frame());

    auto label = [this](const char *name, const QString &text, const QRect &g) {
        auto *l = new QLabel(text, widget);
        l->setObjectName(QLatin1String(name));
        l->setGeometry(g);
        l->setAlignment(Qt::AlignCenter);
        AutomixStyles::applyFont(l);
        return l;
    };
    lab_chName = label("lab_chName", tr("输入通道1"), QRect(1, 10, 98, 16));
    lab_openState = label("lab_openState", tr("开启"), QRect(10, 34, 80, 16));

    widget_2 = new QWidget(widget);
    widget_2->setObjectName(QStringLiteral("widget_2"));
    widget_2->setGeometry(5, 50, 91, 191);
    widget_2->setStyleSheet(QStringLiteral("border:none;"));
    sld_volume = new QSlider(Qt::Vertical, widget_2);
    sld_volume->setObjectName(QStringLiteral("sld_volume"));
    sld_volume->setGeometry(24, 15, 16, 160);
    // Positions are tenths of a dB above -60 dB, so 0 to 600 covers -60 to 0 dB. The slider is
    // disabled because it serves as a meter.
    sld_volume->setRange(0, 600);
    sld_volume->setValue(0);
    sld_volume->setEnabled(false);
    sld_volume->setStyleSheet(AutomixStyles::meter());
    sld_gain = new QSlider(Qt::Vertical, widget_2);
    sld_gain->setObjectName(QStringLiteral("sld_gain"));
    sld_gain->setGeometry(53, 15, 16, 160);
    // Same scale as the meter but reaching 720, which is +12 dB and so matches the range of
    // ds_gain.
    sld_gain->setRange(0, 720);
    sld_gain->setStyleSheet(AutomixStyles::verticalFader());
    sld_gain->setCursor(Qt::PointingHandCursor);

    lab_gain = label("lab_gain", tr("增益"), QRect(30, 250, 40, 12));
    ds_gain = new QDoubleSpinBox(widget);
    ds_gain->setObjectName(QStringLiteral("ds_gain"));
    ds_gain->setGeometry(18, 270, 64, 22);
    ds_gain->setRange(-60.0, 12.0);
    ds_gain->setDecimals(1);
    ds_gain->setSingleStep(0.1);
    ds_gain->setSuffix(QStringLiteral("dB"));
    // Without this every typed digit would emit valueChanged, and so a new word for each
    // half-entered number.
    ds_gain->setKeyboardTracking(false);
    ds_gain->setStyleSheet(AutomixStyles::spin());
    ds_gain->setCursor(Qt::PointingHandCursor);
    AutomixStyles::applyFont(ds_gain);

    auto toggle = [this](const char *name, const QString &text, int y) {
        auto *b = new QPushButton(text, widget);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(10, y, 80, 23);
        b->setCheckable(true);
        b->setStyleSheet(QLatin1String(kToggleStyle));
        b->setCursor(Qt::PointingHandCursor);
        AutomixStyles::applyFont(b);
        return b;
    };
    pb_bypass = toggle("pb_bypass", tr("直通"), 304);
    pb_alwaysOn = toggle("pb_alwaysOn", tr("常开"), 332);
    pb_preMute = toggle("pb_preMute", tr("前置静音"), 360);
    pb_postMute = toggle("pb_postMute", tr("后置静音"), 390);

    auto combo = [this](const char *name, const QStringList &items, int y) {
        auto *c = new QComboBox(widget);
        c->setObjectName(QLatin1String(name));
        // As wide as the strip allows, the text running up to the arrow: long English choices.
        c->setGeometry(6, y, 88, 22);
        c->addItems(items);
        c->setStyleSheet(AutomixStyles::combo(true) + QStringLiteral("QComboBox{padding-right:0px;}"));
        c->setCursor(Qt::PointingHandCursor);
        AutomixStyles::applyFont(c);
        return c;
    };
    QStringList priorities;
    // Eleven entries in rising order, so the combo index is itself the priority and needs no
    // conversion in the slots.
    for (int i = 0; i <= 10; ++i)
        priorities << tr("优先级:") + QString::number(i);
    cb_priority = combo("cb_priority", priorities, 420);
    cb_chPos = combo("cb_chPos", {tr("处理前"), tr("处理后")}, 454);
}

namespace {

// The longest choice fits beside the drop-down arrow (the strip is narrow on small screens and
// the English texts are long), so no choice is cut.
void fitChoices(QComboBox *box)
{
    // Space is kept for the arrow plus 6 pixels: at scale 1 a box 88 wide leaves 88 - 15 - 6 = 67
    // for text.
    const int arrow = qMax(12, int(newAdjScale * 15));
    const int room = box->width() - arrow - 6;
    QFont f = box->font();
    const auto widest = [box](const QFont &font) {
        const QFontMetrics fm(font);
        int w = 0;
        for (int i = 0; i < box->count(); ++i)
            w = qMax(w, fm.horizontalAdvance(box->itemText(i)));
        return w;
    };
    // Shrinks in half-point steps and stops once the size is 6 or less. A font set in pixels
    // reports a point size of -1 and is left as it is.
    while (f.pointSizeF() > 6 && widest(f) > room)
        f.setPointSizeF(f.pointSizeF() - 0.5);
    if (f != box->font())
        box->setFont(f);
}

} // namespace

// Fitting waits until the strip is shown because the combos' width may be scaled after
// construction. It starts from the current font, so a later show can shrink the text further but
// not enlarge it again.
void DspAutomixChForm::showEvent(QShowEvent *event)
{
    for (QComboBox *box : {cb_priority, cb_chPos})
        fitChoices(box);
    QWidget::showEvent(event);
}

void DspAutomixChForm::resolveMask(qint64 mask)
{
    m_mask = mask;
    // The leading :: is needed, since the member of the same name hides the free function.
    const AutomixMask f = ::resolveMask(mask);
    m_priority = f.priority;
    m_gain = f.gain;
    m_chPos = f.chPos;
    m_bypass = f.bypass;
    m_preMute = f.preMute;
    m_postMute = f.postMute;
    m_alwaysOn = f.alwaysOn;
    // No control shows this field; it is kept so that updateMask can put it back into the word.
    m_chId = f.chId;
    qDebug() << "resolveMask " << mask << ", gain " << m_gain;
    refreshControls();
}

// Each setter is wrapped in a blocker, otherwise its slot would run updateMask and report a word
// that was merely being displayed. A gain of -125 appears as -12.5 dB in the box and as position
// 475 on the slider. A gain beyond the controls' range is limited on screen only; m_gain keeps it
// until the gain is edited.
void DspAutomixChForm::refreshControls()
{
    {
        const QSignalBlocker b(cb_chPos);
        cb_chPos->setCurrentIndex(m_chPos);
    }
    {
        const QSignalBlocker b(cb_priority);
        cb_priority->setCurrentIndex(m_priority);
    }
    {
        const QSignalBlocker b(ds_gain);
        ds_gain->setValue(m_gain / 10.0);
    }
    {
        const QSignalBlocker b(sld_gain);
        sld_gain->setValue(m_gain + 600);
    }
    const struct
    {
        QPushButton *button;
        int value;
    } flags[] = {
        {pb_bypass, m_bypass}, {pb_alwaysOn, m_alwaysOn}, {pb_preMute, m_preMute}, {pb_postMute, m_postMute}};
    for (const auto &f : flags) {
        const QSignalBlocker b(f.button);
        f.button->setChecked(f.value > 0);
    }
}

void DspAutomixChForm::setUiLabelText(QString text)
{
    lab_chName->setText(text);
}

// Only visibility changes: a stored always-on flag stays in m_alwaysOn and is still packed in
// share mode.
void DspAutomixChForm::setShareMode(bool share)
{
    pb_alwaysOn->setVisible(!share);
    lab_openState->setVisible(!share);
}

// 0 and 1 have their own texts; any other value counts as open.
void DspAutomixChForm::setOpenState(int state)
{
    lab_openState->setText(state == 0 ? tr("未开启") : state == 1 ? tr("请求中") : tr("已开启"));
}

void DspAutomixChForm::setLevelDb(double db)
{
    // -20 dB gives 400. The bounds -1 and 601 lie just outside the meter, so +5 dB becomes 601 and
    // the slider itself stops at 600.
    const double v = db * 10.0 + 600.0;
    // Clamped before the conversion: a wild level must not overflow int.
    sld_volume->setValue(truncToInt(qBound(-1.0, v, 601.0)));
}

void DspAutomixChForm::on_cb_chPos_currentIndexChanged(int index)
{
    m_chPos = index;
    updateMask();
}

void DspAutomixChForm::on_cb_priority_currentIndexChanged(int index)
{
    m_priority = index;
    updateMask();
}

void DspAutomixChForm::on_ds_gain_valueChanged(double val)
{
    // Rounded: 2.3 times 10 is 22.999... in binary and must not become 2.2 dB.
    m_gain = roundToInt(val * 10.0);
    {
        // Unblocked, the slider would call on_sld_gain_valueChanged and the same edit would be
        // reported twice.
        const QSignalBlocker b(sld_gain);
        sld_gain->setValue(m_gain + 600);
    }
    updateMask();
}

void DspAutomixChForm::on_pb_alwaysOn_toggled(bool checked)
{
    m_alwaysOn = checked ? 1 : 0;
    updateMask();
}

void DspAutomixChForm::on_pb_bypass_toggled(bool checked)
{
    m_bypass = checked ? 1 : 0;
    updateMask();
}

void DspAutomixChForm::on_pb_preMute_toggled(bool checked)
{
    m_preMute = checked ? 1 : 0;
    updateMask();
}

void DspAutomixChForm::on_pb_postMute_toggled(bool checked)
{
    m_postMute = checked ? 1 : 0;
    updateMask();
}

void DspAutomixChForm::on_sld_gain_valueChanged(int val)
{
    // Undoes the 600 offset: position 0 is -600 (-60 dB), 720 is 120 (+12 dB).
    m_gain = val - 600;
    {
        const QSignalBlocker b(ds_gain);
        ds_gain->setValue(m_gain / 10.0);
    }
    updateMask();
}

// Packs every field, not just the edited one, so resolveMask has to load the strip before the
// first edit; until then m_chId is still -1 and the rest are zero.
void DspAutomixChForm::updateMask()
{
    AutomixMask f;
    f.priority = m_priority;
    f.gain = m_gain;
    f.chPos = m_chPos;
    f.bypass = m_bypass;
    f.preMute = m_preMute;
    f.postMute = m_postMute;
    f.alwaysOn = m_alwaysOn;
    f.chId = m_chId;
    // Stored before the signal goes out, so a receiver that calls mask() already gets the new
    // word.
    m_mask = ::updateMask(f);
    qDebug() << "priority:" << m_priority << ", gain:" << m_gain << ", chPost:" << m_chPos
             << ", bypass:" << m_bypass << ", preMute:" << m_preMute << ", postMute:" << m_postMute
             << ", alwaysOn:" << m_alwaysOn << ", chId:" << m_chId;
    // Offline too: the node editor keeps the word in the node and sends nothing.
    emit signal_updateMask(m_mask);
    qDebug() << "updateMask " << m_mask;
}
