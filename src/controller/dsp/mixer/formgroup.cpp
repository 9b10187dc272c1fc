/*
 * Builds one fader strip in code and turns what the user does to it into two signals. Gains reach
 * sendEditDbValueSingal by two routes, the fader's valueChanged and the SteppedGainField on the
 * text field; names reach sendEditSignal when the name field loses focus. The group number is read
 * back from the mute button's object name, so the owner has to name that button before gains are
 * reported. The constructor creates the children first, then scales them, and connects the signals
 * last.
 */
#include "formgroup.h"

#include "app/appglobals.h"
#include "dsp/mixer/core/mixertext.h"
#include "formchannel.h"
#include "shell/myslider.h"
#include "shell/steppedgainfield.h"
#include "shell/widgethelpers.h"

#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>

using namespace MixerStrip;

FormGroup::FormGroup(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FormGroup"));
    initResources();
    resize(236, 730);
    setFont(QFont(QStringLiteral("微软雅黑")));
    setStyleSheet(QStringLiteral("background-color:rgba(27,28,33, 1);color:white;"));

    m_error = new QPushButton(this);
    m_error->setObjectName(QStringLiteral("error_bt"));
    m_error->setGeometry(81, 20, 21, 21);
    m_error->setStyleSheet(
        QStringLiteral("image: url(:/pic/error.png);\nbackground-color:transparent;border:none;"));

    m_name = new QLineEdit(QStringLiteral("模拟输入1"), this);
    m_name->setObjectName(QStringLiteral("ChannelName_le"));
    m_name->setGeometry(0, 20, 80, 20);
    // Focus comes by click only, so tabbing through the strip does not start a name edit.
    m_name->setFocusPolicy(Qt::ClickFocus);
    m_name->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    m_name->setStyleSheet(QStringLiteral("background-color: rgba(81, 104, 133, 1);border:none;"));
    setPointSize(m_name, 10);

    auto *faderArea = new QWidget(this);
    faderArea->setObjectName(QStringLiteral("widget_2"));
    faderArea->setGeometry(0, 40, 80, 310);
    faderArea->setStyleSheet(QStringLiteral("background-color: rgba(27, 28, 33, 1);\n"));
    // The marks sit 33 px per 12 dB: +12 at y 10, -12 two steps down at 76, -60 six steps down at
    // 208. By the same rule 0 dB belongs at 10 + 33 = 43, where the separate "0" label is put.
    const char *marks[6] = {"+12", "-12", "-24", "-36", "-48", "-60"};
    const int markY[6] = {10, 76, 109, 142, 175, 208};
    for (int k = 0; k < 6; ++k)
        scaleLabel(faderArea, QLatin1String(marks[k]), 10, markY[k]);
    QLabel *zeroMark = scaleLabel(faderArea, QStringLiteral("0"), 35, 43, 7);
    zeroMark->setObjectName(QStringLiteral("zero_mark"));
    auto *db = new QLabel(QStringLiteral("dB"), faderArea);
    db->setGeometry(13, 226, 56, 21);
    db->setAlignment(Qt::AlignCenter);
    setPointSize(db, 10);
    m_mute = new QPushButton(QStringLiteral("静音"), faderArea);
    m_mute->setObjectName(QStringLiteral("Mute_bt"));
    m_mute->setGeometry(13, 276, 56, 23);
    setPointSize(m_mute, 11);
    m_mute->setStyleSheet(
        QStringLiteral("QPushButton {background-color:rgba(255,255,255,1);border: 1px solid "
                       "#cbcbcb;color: black;}\nQPushButton:hover  "
                       "{background-color:rgb(242,242,242);color: black;}"));
    m_bt0 = new QPushButton(QStringLiteral("0dB"), faderArea);
    m_bt0->setObjectName(QStringLiteral("bt0"));
    m_bt0->setGeometry(5, 38, 28, 20);
    setPointSize(m_bt0, 9);
    m_bt0->setStyleSheet(
        QStringLiteral("QPushButton{background-color:rgba(0, 98, 255, 1);border:none;color:white;}"
                       "QPushButton:hover{background-color:rgba(0, 98, 255, 0.8);}"));
    // Taking focus on a click matters here: pressing either button takes it from a name being
    // edited, which commits that name through the event filter.
    for (QPushButton *b : {m_mute, m_bt0}) {
        b->setFocusPolicy(Qt::ClickFocus);
        b->setCursor(Qt::PointingHandCursor);
    }
    m_fader = new MySlider(faderArea);
    m_fader->setObjectName(QStringLiteral("change_val_slider"));
    m_fader->setGeometry(48, 12, 26, 211);
    m_fader->setOrientation(Qt::Vertical);
    // Positions are tenths of a dB, -60.0 to +12.0, because a slider holds whole numbers only. The
    // slot divides by 10, so the two must change together.
    m_fader->setRange(-600, 120);
    m_fader->setSingleStep(1);
    m_fader->setPageStep(1);
    m_fader->setCursor(Qt::PointingHandCursor);
    m_field = new QLineEdit(QStringLiteral("20"), faderArea);
    m_field->setObjectName(QStringLiteral("show_val_le"));
    m_field->setGeometry(13, 247, 56, 21);
    m_field->setMaxLength(7);
    m_field->setAlignment(Qt::AlignCenter);
    m_field->setFocusPolicy(Qt::StrongFocus);
    setPointSize(m_field, 11);
    m_field->setStyleSheet(
        QStringLiteral("border:1px solid rgba(0, 98, 255, 1);color: rgba(0, 98, 255, 1);"));

    m_fixName = new QLabel(QStringLiteral("模拟输入1024"), this);
    m_fixName->setObjectName(QStringLiteral("ChannelFixName_lab"));
    m_fixName->setGeometry(0, 0, 80, 20);
    m_fixName->setEnabled(false);
    m_fixName->setAlignment(Qt::AlignCenter);
    setPointSize(m_fixName, 10);

    m_edit = new QPushButton(this);
    m_edit->setObjectName(QStringLiteral("edit_bt"));
    m_edit->setGeometry(81, 20, 21, 21);
    m_edit->setStyleSheet(
        QStringLiteral("image: url(:/pic/edit_white.png);\nbackground-color:transparent;border:none;"));
    // The two indicators share one spot beside the name. Without NoFocus, a click on them could
    // take focus from the name field and end the edit.
    for (QPushButton *b : {m_edit, m_error})
        b->setFocusPolicy(Qt::NoFocus);

    m_members = new QTextEdit(this);
    m_members->setObjectName(QStringLiteral("textEdit"));
    m_members->setGeometry(0, 360, 80, 371);
    m_members->setReadOnly(true);
    m_members->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Names wrap at the list's width (setMembers indents what a name wraps onto).
    m_members->setLineWrapMode(QTextEdit::WidgetWidth);
    m_members->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_members->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_members->setFont(QFont(QStringLiteral("黑体"), 11));
    m_members->setStyleSheet(QStringLiteral("border:none;\nbackground-color: rgb(33,34,39);color:white;"));

    // Both indicators start hidden; focus on the name field and changes to its text bring them up.
    m_edit->hide();
    m_error->hide();
    m_fader->setStyleSheet(faderStyle());
    // Scales the geometry set above, so it has to follow the last child created; one added later
    // would keep its unscaled size. The zero mark is placed afterwards, against the scaled fader.
    scaleWidgetTree(this, float(newAdjScale), float(newAdjFontScale));
    placeZeroMark(m_bt0, zeroMark, m_fader);
    m_name->installEventFilter(this);
    auto *steps = new SteppedGainField(m_field, this, MixerText::kMinDb, MixerText::kMaxDb);
    // group() is evaluated when the signal fires, not here, so a name given to the mute button
    // after construction is the one used.
    connect(steps, &SteppedGainField::signal_changed, this,
            [this](double v) { emit sendEditDbValueSingal(group(), v); });
    // Connected after the range is set, so building the strip reports no gain.
    connect(m_fader, &QSlider::valueChanged, this, &FormGroup::on_change_val_slider_valueChanged);
    connect(m_name, &QLineEdit::textChanged, this, &FormGroup::on_ChannelName_le_textChanged);
    m_mute->setText(tr("静音"));
}

// Takes the number from the mute button's name, "Mute:3" for group 3, so renaming that button
// redirects the gains of both the fader and the field.
int FormGroup::group() const
{
    return MixerText::namePart(m_mute->objectName(), 1);
}

// Dividing by 10.0 keeps the tenth: position -125 gives -12.5, where integer division would give
// -12. The slot also runs when code moves the fader, so a caller that only displays a value must
// block the slider's signals to avoid reporting an edit.
void FormGroup::on_change_val_slider_valueChanged(int value)
{
    emit sendEditDbValueSingal(group(), value / 10.0);
}

// Runs for text set by code as well as typed text. Showing one indicator hides the other because
// they overlap; Unchanged leaves whichever is up.
void FormGroup::on_ChannelName_le_textChanged(QString arg1)
{
    switch (MixerText::groupNameIndicator(arg1)) {
    case MixerText::NameIndicator::Edit:
        m_edit->show();
        m_error->hide();
        break;
    case MixerText::NameIndicator::Error:
        m_error->show();
        m_edit->hide();
        break;
    case MixerText::NameIndicator::Unchanged:
        break;
    }
}

bool FormGroup::eventFilter(QObject *watched, QEvent *event)
{
    // The cast is valid for key events only, so call this after the type has been tested; the &&
    // below guarantees that.
    const auto isEnter = [event] {
        const int key = static_cast<QKeyEvent *>(event)->key();
        return key == Qt::Key_Return || key == Qt::Key_Enter;
    };
    if (watched == m_name) {
        if (event->type() == QEvent::FocusIn) {
            m_edit->show();
        } else if (event->type() == QEvent::FocusOut) {
            // Every loss of focus counts as a commit, even with the text unchanged or when another
            // window is activated. The receiver has to cope with a name it already holds.
            m_edit->hide();
            m_error->hide();
            emit sendEditSignal(m_name->text(), m_name->objectName());
        } else if (event->type() == QEvent::KeyPress && isEnter()) {
            // Dropping focus sends a FocusOut back through this filter, and that branch emits the
            // name, so emitting here too would report it twice. Returning true keeps the key from
            // the line edit.
            m_name->clearFocus();
            return true;
        }
        return false;
    }
    // The gain field's steps, Enter and leaving are its SteppedGainField's.
    return false;
}

// Qt sends LanguageChange when a translator is installed or removed, and only the mute caption is
// translated here. The null test covers events that arrive while the constructor has not yet made
// the button.
bool FormGroup::event(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange && m_mute)
        m_mute->setText(tr("静音"));
    return QWidget::event(event);
}

void FormGroup::setMembers(const QStringList &lines)
{
    m_memberLines = lines;
    m_members->clear();
    // One paragraph per member, whole; the lines a long name wraps onto are indented, so that
    // they do not read as members of their own.
    const int indent = QFontMetrics(m_members->font()).averageCharWidth() * 2;
    QTextBlockFormat member;
    // A hanging indent: with an average character of 7 px the margin is 14 and the first line
    // starts at 14 - 14 = 0, while wrapped lines start at 14.
    member.setLeftMargin(indent);
    member.setTextIndent(-indent);
    QTextCursor cursor(m_members->document());
    for (int i = 0; i < lines.size(); ++i) {
        // A cleared document still holds one empty block. The first member reuses it; inserting a
        // block for it would leave a blank line on top.
        if (i == 0)
            cursor.setBlockFormat(member);
        else
            cursor.insertBlock(member);
        // Inserted as plain text, so markup in a name is shown literally.
        cursor.insertText(lines.at(i));
    }
    m_members->setToolTip(lines.join(QLatin1Char('\n')));
}
