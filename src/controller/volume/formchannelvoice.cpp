/*
 * Builds and runs one channel strip: caption, editable name and level meter above; fader, gain
 * field, mute, preamp gain and phantom power below. The constructor lays the children out in
 * unscaled pixels and scales the whole tree once, so later size changes go through px(). The strip
 * reads its channel from the object name of the name edit, which needs a form like "x:out:5"
 * before a gain change can be sent. Names leave through the event filter on focus loss, gains
 * through SteppedGainField. The show and hide methods choose a layout mainly by the lower block's
 * height.
 */
#include "formchannelvoice.h"

#include "app/appglobals.h"
#include "devicewindow/core/devnamerule.h"
#include "overview/comboboxeventfilter.h"
#include "shell/myslider.h"
#include "shell/steppedgainfield.h"
#include "shell/widgethelpers.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace {

int px(double v)
{
    // The fraction is cut off: at a scale of 1.25, px(23) is 28.75 and gives 28.
    return int(v * newAdjScale);
}

QLabel *scaleLabel(QWidget *parent, const QString &text, int x, int y, int w = 30)
{
    auto *l = new QLabel(text, parent);
    // Styled by the page's sheet, parsed once for every strip.
    l->setObjectName(QStringLiteral("scaleMark"));
    l->setGeometry(x, y, w, 16);
    QFont f = l->font();
    f.setPointSize(8);
    l->setFont(f);
    return l;
}

void setPointSize(QWidget *w, int pt)
{
    QFont f = w->font();
    f.setPointSize(pt);
    w->setFont(f);
}

} // namespace

FormChannelVoice::FormChannelVoice(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FormChannelVoice"));
    // The blocks stack up to this height: caption 20, name 20, meter block 221 and lower block 389
    // make 650.
    resize(80, 650);
    QFont base(QStringLiteral("微软雅黑"));
    setFont(base);
    // Its colours and its scale marks' come from the page's sheet.

    m_fixedName = new QLabel(this);
    m_fixedName->setObjectName(QStringLiteral("ChannelFixName_lab"));
    m_fixedName->setGeometry(-1, 0, 80, 20);
    m_fixedName->setAlignment(Qt::AlignCenter);
    m_fixedName->setStyleSheet(QStringLiteral("color:rgb(170,170,170);"));

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("ChannelName_le"));
    m_name->setGeometry(0, 20, 80, 20);
    m_name->setFocusPolicy(Qt::ClickFocus);
    m_name->setAlignment(Qt::AlignCenter);
    m_name->setStyleSheet(QStringLiteral("background-color:rgba(81, 104, 133, 1);border:none;color:white;"));
    setPointSize(m_name, 10);

    m_error = new QPushButton(this);
    m_error->setObjectName(QStringLiteral("error_bt"));
    m_edit = new QPushButton(this);
    m_edit->setObjectName(QStringLiteral("edit_bt"));
    // Both marks occupy the same rectangle, so the text check shows one and hides the other.
    // Without NoFocus a click on a mark could take the focus from the name edit and so send the
    // name.
    for (QPushButton *b : {m_error, m_edit}) {
        b->setGeometry(62, 20, 18, 20);
        b->setFocusPolicy(Qt::NoFocus);
    }
    m_error->setStyleSheet(QStringLiteral("border:none;image:url(:/pic/error.png);background:transparent;"));
    m_edit->setStyleSheet(
        QStringLiteral("border:none;image:url(:/pic/edit_white.png);background:transparent;"));

    m_top = new QWidget(this);
    m_top->setObjectName(QStringLiteral("widget"));
    m_top->setGeometry(0, 40, 80, 221);
    m_meter = new MySlider(m_top);
    m_meter->setObjectName(QStringLiteral("show_color_slider"));
    m_meter->setGeometry(46, 10, 20, 171);
    m_meter->setOrientation(Qt::Vertical);
    m_meter->setRange(-60, 0);
    m_meter->setValue(-60);
    m_meter->setEnabled(false);
    // Marks stand 12 dB and 33 pixels apart: -24 is k = 2, at y = 10 + 66 = 76.
    const int meterMarks[6] = {0, -12, -24, -36, -48, -60};
    for (int k = 0; k < 6; ++k)
        scaleLabel(m_top, QString::number(meterMarks[k]), 12, 10 + 33 * k);
    m_level = new QLabel(QStringLiteral("-60.99"), m_top);
    m_level->setObjectName(QStringLiteral("val_lab"));
    m_level->setGeometry(1, 186, 78, 14);
    m_level->setAlignment(Qt::AlignCenter);
    m_meterUnit = new QLabel(QStringLiteral("dBFS"), m_top);
    m_meterUnit->setGeometry(12, 201, 56, 18);
    m_meterUnit->setAlignment(Qt::AlignCenter);
    setPointSize(m_meterUnit, 8);

    m_lower = new QWidget(this);
    m_lower->setObjectName(QStringLiteral("widget_2"));
    m_lower->setGeometry(0, 261, 80, 389);
    // The closing nullptr stops the loop, so the array size counts seven marks and one end.
    const char *faderMarks[8] = {"+12", "0", "-12", "-24", "-36", "-48", "-60", nullptr};
    for (int k = 0; faderMarks[k]; ++k) {
        const int y = k == 0 ? 13 : 13 + 33 * k;
        m_faderScale << scaleLabel(m_lower, QLatin1String(faderMarks[k]), 10, y);
    }
    m_fader = new MySlider(m_lower);
    m_fader->setObjectName(QStringLiteral("change_val_slider"));
    m_fader->setGeometry(46, 12, 26, 211);
    m_fader->setOrientation(Qt::Vertical);
    // Tenths of a dB, in line with the marks +12 to -60: -125 stands for -12.5 dB.
    m_fader->setRange(-600, 120);
    m_fader->setSingleStep(1);
    m_fader->setPageStep(1);
    m_fader->setFocusPolicy(Qt::NoFocus);
    m_fader->setCursor(Qt::PointingHandCursor);
    m_fader->setStyleSheet(
        QStringLiteral("QSlider::groove:vertical{background:#444444;width:4px;}"
                       "QSlider::add-page:vertical{background:rgba(48, 158, 235, 1);width:4px;}"
                       "QSlider::sub-page:vertical{background:#444444;width:4px;}"
                       "QSlider::handle:vertical{background:rgb(200,200,205);height:%1px;margin:0 -%2px;"
                       "border-radius:2px;}")
            .arg(px(12))
            .arg(px(7)));
    m_zero = new QPushButton(QStringLiteral("0dB"), m_lower);
    m_zero->setObjectName(QStringLiteral("bt0"));
    m_zero->setGeometry(5, 226, 34, 20);
    m_zero->setFocusPolicy(Qt::NoFocus);
    m_zero->setCursor(Qt::PointingHandCursor);
    m_zero->setStyleSheet(QStringLiteral("background-color:rgba(0, 98, 255, 1);border:none;color:white;"));
    setPointSize(m_zero, 8);
    m_dbUnit = new QLabel(QStringLiteral("dB"), m_lower);
    m_dbUnit->setGeometry(44, 226, 30, 20);
    m_db = new QLineEdit(m_lower);
    m_db->setObjectName(QStringLiteral("show_val_le"));
    m_db->setGeometry(12, 247, 56, 21);
    m_db->setFocusPolicy(Qt::ClickFocus);
    m_db->setMaxLength(7);
    m_db->setAlignment(Qt::AlignCenter);
    m_db->setStyleSheet(QStringLiteral("border:1px solid rgba(0, 98, 255, 1);color:rgba(0, 98, 255, 1);"));
    // The pattern must end in a digit: "-3.5" and ".5" pass, while "3." can be typed but is not
    // yet acceptable. It checks the form only, not the range, so "99" passes too.
    m_db->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d*\\.?\\d+")), m_db));
    m_mute = new QPushButton(m_lower);
    m_mute->setObjectName(QStringLiteral("Mute_bt"));
    m_mute->setGeometry(12, 274, 56, 23);
    m_mute->setFocusPolicy(Qt::NoFocus);
    m_mute->setCursor(Qt::PointingHandCursor);
    m_gainCaption = new QLabel(m_lower);
    m_gainCaption->setGeometry(1, 301, 78, 16);
    m_gainCaption->setAlignment(Qt::AlignCenter);
    setPointSize(m_gainCaption, 8);
    m_gain = new QComboBox(m_lower);
    m_gain->setObjectName(QStringLiteral("gain_combox"));
    m_gain->setGeometry(12, 318, 56, 23);
    m_gain->setFocusPolicy(Qt::StrongFocus);
    m_gain->addItems({QStringLiteral("0"), QStringLiteral("15"), QStringLiteral("20"), QStringLiteral("24")});
    m_gain->setView(new QListView(m_gain));
    m_powerCaption = new QLabel(m_lower);
    m_powerCaption->setGeometry(0, 343, 80, 16);
    m_powerCaption->setAlignment(Qt::AlignCenter);
    setPointSize(m_powerCaption, 8);
    m_power = new QPushButton(m_lower);
    m_power->setObjectName(QStringLiteral("power_bt"));
    m_power->setGeometry(12, 360, 56, 23);
    m_power->setFocusPolicy(Qt::NoFocus);
    m_power->setCursor(Qt::PointingHandCursor);

    // Has to follow the creation and placing of the last child, or that child would keep its
    // unscaled size. Geometry set after this point needs px().
    scaleWidgetTree(this, float(newAdjScale), float(newAdjFontScale));

    m_error->hide();
    m_edit->hide();
    m_name->installEventFilter(this);
    m_db->installEventFilter(this);
    auto *steps = new SteppedGainField(m_db, this);
    connect(steps, &SteppedGainField::signal_changed, this, [this](double v) {
        int inOrOut = 0;
        int index = 0;
        // The channel is looked up at each change, so a strip given another channel sends under
        // the new one, and a strip without a valid channel sends nothing.
        if (channelOf(&inOrOut, &index))
            emit sendEditDbValueSingal(inOrOut, index, v);
    });
    connect(m_name, &QLineEdit::textChanged, this, &FormChannelVoice::on_ChannelName_le_textChanged);
    styleGainList();
    // Also gives the mute button and the captions their first texts, as they were created empty.
    retranslate();
}

void FormChannelVoice::styleGainList()
{
    setComboAdaptiveLineEdit(m_gain, px(56), px(23), false);
    installComboCursorFilter(m_gain, this);
    // arg() fills all markers of the lowest number at once: px(18) serves the three %1, then
    // px(23) goes to %2 and px(56) to %3.
    m_gain->setStyleSheet(
        QStringLiteral("QComboBox{border:none;color:white;background-color:rgba(39,40,45, 1);}"
                       "QComboBox::drop-down{width:%1px;border:none;}"
                       "QComboBox::down-arrow{image:url(:/new/prefix1/pic/010.png);width:%1px;height:%1px;}"
                       "QComboBox QAbstractItemView{color:white;background-color:rgba(39,40,45, 1);}"
                       "QComboBox QAbstractItemView::item{height:%2px;min-width:%3px;}"
                       "QComboBox QAbstractItemView::item:hover,QComboBox QAbstractItemView::item:selected"
                       "{color:white;background-color:rgb(135,165,214);}")
            .arg(px(18))
            .arg(px(23))
            .arg(px(56)));
}

void FormChannelVoice::retranslate()
{
    m_mute->setText(tr("静音"));
    m_gainCaption->setText(tr("话放增益"));
    m_powerCaption->setText(tr("幻象电源"));
    fitLabelText(m_gainCaption);
    fitLabelText(m_powerCaption);
    m_error->hide();
    m_edit->hide();
}

void FormChannelVoice::setGainList(const QString &oemCode)
{
    // Other variants keep the list and the look the strip was built with.
    if (oemCode != QLatin1String("R000052"))
        return;
    {
        // Clearing and refilling moves the current row, which would otherwise be signalled like a
        // choice of gain. The rows keep their numbers but not their meaning: row 2 now reads "9dB"
        // where it read "20".
        const QSignalBlocker blocker(m_gain);
        m_gain->clear();
        m_gain->addItems(
            {QStringLiteral("0dB"), QStringLiteral("6dB"), QStringLiteral("9dB"), QStringLiteral("12dB")});
    }
    // The new items centred as the others were.
    setComboAdaptiveLineEdit(m_gain, px(56), px(23), false);
}

void FormChannelVoice::showInputControls()
{
    m_lower->setFixedHeight(px(389));
}

void FormChannelVoice::showOutputControls()
{
    // 301 is where the gain caption starts, so the block's edge clips the gain and power controls
    // without hiding them.
    m_lower->setFixedHeight(px(301));
}

void FormChannelVoice::hideControls()
{
    m_lower->setFixedHeight(0);
}

void FormChannelVoice::showPreampControlsOnly()
{
    // showInputControls() changes the height alone and would not bring these controls back.
    m_fader->hide();
    m_zero->hide();
    for (QLabel *l : qAsConst(m_faderScale))
        l->hide();
    m_dbUnit->hide();
    m_db->hide();
    m_mute->hide();
    m_lower->setFixedHeight(px(89));
    // The gain and power rows move up by 301 to the top of the block: the combo box goes from 318
    // to 17, the power button from 360 to 59, ending at 82 of the 89.
    m_gainCaption->setGeometry(px(1), 0, px(78), px(16));
    m_powerCaption->setGeometry(0, px(42), px(80), px(16));
    m_gain->setGeometry(px(12), px(17), px(56), px(23));
    m_power->setGeometry(px(12), px(59), px(56), px(23));
}

// Chooses the mark beside the name. Empty text, a character other than a letter, digit, space, "-"
// or "_", or too great a length is bad: "A-1" is good, "A#1" is bad. Text of separators alone is
// neither, and leaves the marks as they were. The length comes from DevNameRule and not from the
// count of QChars.
void FormChannelVoice::on_ChannelName_le_textChanged(const QString &text)
{
    bool bad = text.isEmpty();
    bool good = false;
    for (const QChar c : text) {
        if (bad)
            break;
        if (c.isLetterOrNumber() && c.isPrint()) {
            good = true;
        } else if (c != QLatin1Char(' ') && c != QLatin1Char('-') && c != QLatin1Char('_')) {
            bad = true;
        }
    }
    if (DevNameRule::length(text) > DevNameRule::MaxLength)
        bad = true;
    if (bad) {
        m_error->show();
        m_edit->hide();
    } else if (good) {
        m_edit->show();
        m_error->hide();
    }
}

// Splits the name edit's object name at the colons: "x:out:5" gives inOrOut 1 and index 5, and a
// second part other than "out" gives 0. With fewer than three parts, as in the name set by the
// constructor, the outputs stay untouched; with a third part that is no number they are written,
// so callers must test the result first.
bool FormChannelVoice::channelOf(int *inOrOut, int *index) const
{
    const QStringList parts = m_name->objectName().split(QLatin1Char(':'));
    if (parts.size() < 3)
        return false;
    bool ok = false;
    *index = parts.at(2).toInt(&ok);
    *inOrOut = parts.at(1) == QLatin1String("out") ? 1 : 0;
    return ok;
}

bool FormChannelVoice::eventFilter(QObject *watched, QEvent *event)
{
    // Runs first for each watched object; what it handles does not reach the branches below.
    if (comboBoxEventFilter(watched, event))
        return true;
    if (watched == m_name) {
        if (event->type() == QEvent::FocusIn) {
            m_edit->show();
        } else if (event->type() == QEvent::FocusOut) {
            m_edit->hide();
            m_error->hide();
            // Sent on each loss of focus, whether or not the text changed. The object name goes
            // along to tell the receiver which channel is meant.
            emit sendEditSignal(m_name->text(), m_name->objectName());
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            // Clearing the focus brings a FocusOut through this same filter, so Enter sends the
            // name by that one path.
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                m_name->clearFocus();
        }
        return false;
    }
    // The gain field's steps, Enter and leaving are its SteppedGainField's.
    if (watched == m_db)
        return false;
    // The preamp gain list and its line edit: the wheel never changes a preamp gain.
    if (event->type() == QEvent::Wheel) {
        // Returning true keeps the wheel from the watched widget, while ignoring the event lets Qt
        // offer it to the parent, so the page can still scroll.
        event->ignore();
        return true;
    }
    return false;
}

bool FormChannelVoice::event(QEvent *event)
{
    // The m_mute test skips retranslate() while the children it writes to do not exist yet. The
    // base class gets the event in either case.
    if (event->type() == QEvent::LanguageChange && m_mute)
        retranslate();
    return QWidget::event(event);
}
