/*
 * Builds one fader strip and turns its gain edits into signals. The constructor lays everything
 * out in design pixels, scales the tree once, and connects the fader and the gain field last, so
 * the starting values emit nothing. The strip holds no channel number: the page writes it into the
 * widgets' object names, and it is read back when a signal goes out. The MixerStrip helpers hold
 * the styles and the label placement.
 */
#include "formchannel.h"

#include "app/appglobals.h"
#include "dsp/mixer/core/mixertext.h"
#include "overview/overviewwidgets.h"
#include "shell/myslider.h"
#include "shell/steppedgainfield.h"
#include "shell/widgethelpers.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Q_INIT_RESOURCE must be used outside any namespace.
static void registerMixerResources()
{
    Q_INIT_RESOURCE(mixer);
}

namespace MixerStrip {

void initResources()
{
    // A static local is initialised once, on the first call. The comma expression runs both
    // registrations and then yields the true that is stored.
    static const bool once = (registerMixerResources(), initOverviewResources(), true);
    Q_UNUSED(once)
}

// The pixel sizes are multiplied by newAdjScale here. At scale 1 the 26 px wide fader leaves a
// groove of 26 - 8 - 12 = 6 px; the side margins of -7 let the handle reach past it to 6 + 14 = 20
// px, as wide as it is high.
QString faderStyle()
{
    const double s = newAdjScale;
    return QStringLiteral(
               "QSlider{border:none;}\n"
               "QSlider::groove:vertical {background: white;position: absolute;left: %1px; right: %2px;}\n"
               "QSlider::handle:vertical {height:%3px;border-image: url(:/new/prefix1/pic/11.png);"
               "margin: -1px  -%4px -1px -%4px;}\n"
               "QSlider::add-page:vertical {background-color: rgba(48, 158, 235, 1);}\n"
               "QSlider::sub-page:vertical {background-color: #444444;}")
        .arg(8 * s)
        .arg(12 * s)
        .arg(20 * s)
        .arg(7 * s);
}

// Geometry is in design pixels with a fixed height of 10; a caller needing more sets it
// afterwards. The parent owns the label.
QLabel *scaleLabel(QWidget *parent, const QString &text, int x, int y, int w)
{
    auto *l = new QLabel(text, parent);
    l->setGeometry(x, y, w, 10);
    setPointSize(l, 9);
    l->setStyleSheet(QStringLiteral("border:none;"));
    l->setAlignment(Qt::AlignCenter);
    return l;
}

void placeZeroMark(QPushButton *button, QLabel *mark, const QWidget *fader)
{
    // Fonts scale apart from the geometry, so the designed widths may hold too little text.
    const int gap = 1;
    const QRect designed = button->geometry();
    // Widths only grow: the designed one stays unless the text plus 4 px needs more.
    const int width = qMax(designed.width(), button->fontMetrics().horizontalAdvance(button->text()) + 4);
    const int markWidth = qMax(mark->width(), mark->fontMetrics().horizontalAdvance(mark->text()) + 2);
    int left = designed.x();
    // Moves the button left just as far as needed, but not past the parent's edge. With x 4, mark
    // width 7 and the fader at 47, a 30 px button ends the row at 42 and stays; a 40 px one would
    // end at 52, so left becomes max(0, 47 - 7 - 1 - 40) = 0.
    if (left + width + gap + markWidth > fader->x())
        left = qMax(0, fader->x() - markWidth - gap - width);
    button->setGeometry(left, designed.y(), width, designed.height());
    // The mark gives way to the fader: in the 40 px case it goes to min(41, 40) = 40 and ends
    // right at the fader's edge.
    mark->setGeometry(qMin(left + width + gap, fader->x() - markWidth), mark->y(), markWidth, mark->height());
}

void setPointSize(QWidget *w, int pt)
{
    // Changing a copy of the widget's font keeps its family and other attributes.
    QFont f = w->font();
    f.setPointSize(pt);
    w->setFont(f);
}

QString onLook()
{
    // Set on a button itself, this selector still matches, because the button's parent is a
    // QWidget.
    return QStringLiteral(
        "QWidget > QPushButton {background-color:rgba(0, 98, 255, 1);border: none;color: white;}"
        "QWidget > QPushButton:hover {background-color: rgba(0, 98, 255, 0.8);}");
}

QString mutedLook()
{
    return QStringLiteral(
        "QWidget > QPushButton {background-color:rgba(211, 20, 27, 1);border: none;color: white;}"
        "QWidget > QPushButton:hover {background-color: rgba(211, 20, 27, 0.8);}");
}

QString pendingLook()
{
    // Hovering changes only the text colour, so the button stays yellow while pending.
    return QStringLiteral("QWidget > QPushButton {background-color: yellow;border: none;color: black;}"
                          "QWidget > QPushButton:hover {background-color: yellow;border: none;color: red;}");
}

QString offLook()
{
    return QStringLiteral(
        "QWidget > QPushButton {background-color:rgba(39,40,45, 1);border: none;color: white;}"
        "QWidget > QPushButton:hover {background-color:rgba(44,45,50, 1);color: white;}");
}

} // namespace MixerStrip

using namespace MixerStrip;

FormChannel::FormChannel(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FormChannel"));
    // Comes before faderStyle() is applied, whose handle picture is read from the resources.
    initResources();
    resize(80, 600);
    setFont(QFont(QStringLiteral("微软雅黑")));
    setStyleSheet(QStringLiteral("background-color:rgba(27,28,33, 1);color:white;"));

    auto *meterArea = new QWidget(this);
    meterArea->setObjectName(QStringLiteral("widget"));
    // The areas stack without a gap: 40 + 221 = 261, where the fader area starts, and 261 + 339 =
    // 600, the strip's height.
    meterArea->setGeometry(0, 40, 80, 221);
    meterArea->setStyleSheet(QStringLiteral("background-color: rgba(27, 28, 33, 1);"));
    QLabel *unit = scaleLabel(meterArea, QStringLiteral("dBFS"), 12, 195, 56);
    unit->setFixedHeight(21);
    m_meter = new MySlider(meterArea);
    m_meter->setObjectName(QStringLiteral("show_color_slider"));
    m_meter->setGeometry(48, 10, 18, 171);
    m_meter->setOrientation(Qt::Vertical);
    // Disabled, so the user cannot drag the meter; setValue() still works.
    m_meter->setEnabled(false);
    m_meter->setRange(-60, 0);
    m_meter->setSingleStep(3);
    m_meter->setValue(-60);
    m_meter->setStyleSheet(QStringLiteral(
        "QSlider{border:none;}\nQSlider::groove:vertical {background-color:rgba(30,31,36, 1);position: "
        "absolute;}\nQSlider::add-page:vertical {background-color: rgba(48, 158, 235, "
        "1);border-bottom:1px solid #444444;}\nQSlider::sub-page:vertical {background-color: "
        "rgba(30,31,36, 1);\nborder:1px solid #444444;}"));
    const int meterMarks[5] = {-12, -24, -36, -48, -60};
    scaleLabel(meterArea, QStringLiteral("0"), 22, 10, 15);
    // 12 dB take 33 px: "0" stands at y 10, -12 at 43 and -60 at 43 + 33 * 4 = 175.
    for (int k = 0; k < 5; ++k)
        scaleLabel(meterArea, QString::number(meterMarks[k]), 10, 43 + 33 * k);
    m_level = scaleLabel(meterArea, QStringLiteral("-60.99"), 1, 185, 78);
    m_level->setObjectName(QStringLiteral("val_lab"));
    m_level->setFixedHeight(14);

    m_fixName = new QLabel(QStringLiteral("模拟输入1024"), this);
    m_fixName->setObjectName(QStringLiteral("ChannelFixName_lab"));
    m_fixName->setGeometry(-1, 0, 80, 20);
    m_fixName->setEnabled(false);
    m_fixName->setAlignment(Qt::AlignCenter);
    setPointSize(m_fixName, 10);

    auto *faderArea = new QWidget(this);
    faderArea->setObjectName(QStringLiteral("widget_2"));
    faderArea->setGeometry(0, 261, 80, 339);
    faderArea->setStyleSheet(QStringLiteral("background-color: rgba(27, 28, 33, 1);"));
    // The 0 is missing from this list because the "0dB" button takes its place at the left; it
    // gets a narrow label of its own at y 43, midway between +12 at 10 and -12 at 76.
    const char *marks[6] = {"+12", "-12", "-24", "-36", "-48", "-60"};
    const int markY[6] = {10, 76, 109, 142, 175, 208};
    for (int k = 0; k < 6; ++k)
        scaleLabel(faderArea, QLatin1String(marks[k]), 10, markY[k]);
    QLabel *zeroMark = scaleLabel(faderArea, QStringLiteral("0"), 34, 43, 7);
    zeroMark->setObjectName(QStringLiteral("zero_mark"));
    m_field = new QLineEdit(QStringLiteral("20"), faderArea);
    m_field->setObjectName(QStringLiteral("show_val_le"));
    m_field->setGeometry(9, 247, 63, 21);
    // Five characters hold the longest gain with one decimal, "-60.0".
    m_field->setMaxLength(5);
    m_field->setAlignment(Qt::AlignCenter);
    m_field->setFocusPolicy(Qt::StrongFocus);
    setPointSize(m_field, 11);
    m_field->setStyleSheet(
        QStringLiteral("border:1px solid rgba(0, 98, 255, 1);color: rgba(0, 98, 255, 1);"));
    auto *db = new QLabel(QStringLiteral("dB"), faderArea);
    db->setGeometry(13, 226, 56, 21);
    db->setAlignment(Qt::AlignCenter);
    setPointSize(db, 10);
    m_mute = new QPushButton(QStringLiteral("静音"), faderArea);
    m_mute->setObjectName(QStringLiteral("Mute_bt"));
    m_mute->setGeometry(9, 276, 63, 23);
    setPointSize(m_mute, 11);
    m_bt0 = new QPushButton(QStringLiteral("0dB"), faderArea);
    m_bt0->setObjectName(QStringLiteral("bt0"));
    m_bt0->setGeometry(4, 38, 28, 20);
    setPointSize(m_bt0, 9);
    m_bt0->setStyleSheet(
        QStringLiteral("QPushButton{background-color:rgba(0, 98, 255, 1);border:none;color:white;}"
                       "QPushButton:hover{background-color:rgba(0, 98, 255, 0.8);}"));
    m_fader = new MySlider(faderArea);
    m_fader->setObjectName(QStringLiteral("change_val_slider"));
    m_fader->setGeometry(47, 12, 26, 211);
    m_fader->setOrientation(Qt::Vertical);
    // In tenths of a dB, as a slider holds whole numbers only: -600..120 is -60..+12 dB, and 35 is
    // 3.5 dB.
    m_fader->setRange(-600, 120);
    m_fader->setSingleStep(1);
    m_fader->setPageStep(1);
    m_fader->setValue(0);
    m_fader->setCursor(Qt::PointingHandCursor);
    m_inverse = new QPushButton(QStringLiteral("180°"), faderArea);
    m_inverse->setObjectName(QStringLiteral("inverse_bt"));
    m_inverse->setGeometry(9, 306, 63, 23);
    setPointSize(m_inverse, 11);
    const QString white =
        QStringLiteral("QPushButton {background-color:rgba(255,255,255,1);border: 1px solid "
                       "#cbcbcb;color: black;}\nQPushButton:hover  "
                       "{background-color:rgb(242,242,242);color: black;}");
    for (QPushButton *b : {m_mute, m_bt0, m_inverse}) {
        // Tab passes the buttons by; a click still takes the focus out of the gain field.
        b->setFocusPolicy(Qt::ClickFocus);
        b->setCursor(Qt::PointingHandCursor);
    }
    m_mute->setStyleSheet(white);
    m_inverse->setStyleSheet(white);
    m_inverse->raise();

    m_name = new QLineEdit(QStringLiteral("模拟输入1"), this);
    m_name->setObjectName(QStringLiteral("ChannelName_le"));
    m_name->setGeometry(0, 20, 80, 20);
    m_name->setReadOnly(true);
    m_name->setFocusPolicy(Qt::ClickFocus);
    m_name->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    m_name->setStyleSheet(QStringLiteral("background-color: rgba(81, 104, 133, 1);border:none;"));
    setPointSize(m_name, 10);

    m_fader->setStyleSheet(faderStyle());
    // Geometry above is in design pixels and real from here on, so a widget added to the strip
    // belongs before this call.
    scaleWidgetTree(this, float(newAdjScale), float(newAdjFontScale));
    placeZeroMark(m_bt0, zeroMark, m_fader);
    // A name the page sets (an AutoMixer's in English) shows whole, from its start.
    connect(m_name, &QLineEdit::textChanged, this, [this] {
        // While the user is in the field its text is left as typed.
        if (!m_name->hasFocus())
            fitFieldText(m_name);
    });
    m_name->installEventFilter(this);
    auto *steps = new SteppedGainField(m_field, this, MixerText::kMinDb, MixerText::kMaxDb);
    connect(steps, &SteppedGainField::signal_changed, this, &FormChannel::reportField);
    connect(m_fader, &QSlider::valueChanged, this, &FormChannel::on_change_val_slider_valueChanged);
    // Replaces the two starting texts, "180°" included, by the translated ones.
    retranslate();
}

void FormChannel::retranslate()
{
    m_mute->setText(tr("静音"));
    m_inverse->setText(tr("反向"));
}

// valueChanged() fires for setValue() too, so a caller that merely draws a position has to block
// the fader's signals or the gain goes out again.
void FormChannel::on_change_val_slider_valueChanged(int value)
{
    emit sendSliderDbValueSingal(MixerText::namePart(m_fader->objectName(), 2), double(value));
}

// The object name says where the edit belongs: "le:Out:3" gives 1 and channel 3. A name without a
// second part yields an empty string there and so counts as input.
void FormChannel::reportField(double value)
{
    const QStringList parts = m_field->objectName().split(QLatin1Char(':'));
    const int inOrOut = parts.value(1) == QLatin1String("Out") ? 1 : 0;
    emit sendEditDbValueSingal(inOrOut, MixerText::namePart(m_field->objectName(), 2), value);
}

// The tooltip is made on entering, so it shows the name of that moment. Returning false lets the
// field handle the event as usual.
bool FormChannel::eventFilter(QObject *watched, QEvent *event)
{
    // The gain field's steps, Enter and leaving are its SteppedGainField's.
    if (watched == m_name && event->type() == QEvent::Enter)
        m_name->setToolTip(plainToolTip(m_name->text()));
    return false;
}

bool FormChannel::event(QEvent *event)
{
    // Events can arrive while the constructor is still running, when m_mute is null and there is
    // nothing to translate yet.
    if (event->type() == QEvent::LanguageChange && m_mute)
        retranslate();
    return QWidget::event(event);
}
