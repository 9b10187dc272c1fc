/*
 * Lets the user type a clock priority and hands the accepted text on through changeData. The OK
 * button and the Return and Enter keys both end in acceptValue, which checks the text, emits it
 * and closes; the other two buttons only close. The constructor lays the form out in unscaled
 * pixels, scales it, and then runs initStyle, which works in scaled pixels. Closing does not
 * delete the dialog, so showEvent empties the field for the next use.
 */
#include "dialogchangepriority.h"

#include "app/appglobals.h"
#include "overview/core/overviewtexts.h"
#include "overviewwidgets.h"
#include "shell/dialogkeys.h"
#include "shell/messagedialogs.h"
#include "shell/widgethelpers.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegExpValidator>

namespace {

// One drag at a time for the whole program.
bool g_dragging = false;
// Distance from the dialog's position to the mouse at the press, in global coordinates; it means
// something only while g_dragging is true.
QPoint g_dragOffset;

} // namespace

DialogChangePriority::DialogChangePriority(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("DialogChangePriority"));
    resize(256, 180);
    // Shown without a loop of its own, it still takes every key of the page while it is open.
    setModal(true);

    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("forground"));
    m_panel->setGeometry(10, 10, 235, 165);
    m_titleBar = new QWidget(m_panel);
    m_titleBar->setObjectName(QStringLiteral("widget"));
    m_titleBar->setGeometry(0, 0, 191, 25);
    m_title = new QLabel(m_titleBar);
    m_title->setObjectName(QStringLiteral("label_3"));
    m_title->setGeometry(20, 0, 171, 25);
    m_title->setStyleSheet(QStringLiteral("color:white;"));
    m_title->setFont(QFont(QStringLiteral("微软雅黑"), 8));
    m_close = new QPushButton(m_panel);
    m_close->setObjectName(QStringLiteral("close_bt"));
    m_close->setGeometry(190, 0, 45, 25);

    m_label = new QLabel(m_panel);
    m_label->setObjectName(QStringLiteral("label"));
    m_label->setGeometry(7, 53, 91, 47);
    m_label->setFont(QFont(QStringLiteral("微软雅黑"), 8));
    m_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_label->setStyleSheet(QStringLiteral("background-color:rgb(33,34,39);color:white;"));

    m_edit = new QLineEdit(m_panel);
    m_edit->setObjectName(QStringLiteral("lineEdit"));
    m_edit->setGeometry(108, 66, 101, 20);
    m_edit->setFont(QFont(QStringLiteral("微软雅黑"), 8));
    m_edit->setAlignment(Qt::AlignCenter);
    m_edit->setStyleSheet(
        QStringLiteral("background-color:rgb(33,34,39);color:white;border:1px solid #444444;"));
    // The validator keeps out letters and signs and the length limit stops at three characters,
    // but values such as 256 to 999 can still be typed. The range is therefore checked in
    // acceptValue.
    m_edit->setValidator(new QRegExpValidator(QRegExp(QStringLiteral("\\d+")), m_edit));
    m_edit->setMaxLength(3);

    auto *buttons = new QWidget(m_panel);
    buttons->setObjectName(QStringLiteral("horizontalWidget"));
    buttons->setGeometry(10, 96, 221, 61);
    buttons->setStyleSheet(QStringLiteral("background-color:rgb(33,34,39);color:white;"));
    auto *row = new QHBoxLayout(buttons);
    row->setSpacing(0);
    m_ok = new QPushButton(buttons);
    m_ok->setObjectName(QStringLiteral("ok_bt"));
    m_cancel = new QPushButton(buttons);
    m_cancel->setObjectName(QStringLiteral("cancel_bt"));
    for (QPushButton *b : {m_ok, m_cancel}) {
        b->setMinimumSize(60, 20);
        b->setFont(QFont(QStringLiteral("微软雅黑"), 7));
    }
    row->addStretch();
    row->addWidget(m_ok);
    row->addStretch();
    row->addWidget(m_cancel);
    row->addStretch();
    // Tab reaches the field and the two buttons; the panel itself and its close button are no stops.
    setFocusPolicy(Qt::ClickFocus);
    m_close->setFocusPolicy(Qt::NoFocus);
    // TabFocus alone means that a mouse click does not move the focus to these buttons, so
    // clicking one does not switch on its :focus style.
    for (QPushButton *b : {m_ok, m_cancel})
        b->setFocusPolicy(Qt::TabFocus);
    setTabOrder(m_edit, m_ok);
    setTabOrder(m_ok, m_cancel);
    DialogKeys::enterPressesNothing({m_ok, m_cancel});
    connect(m_ok, &QPushButton::clicked, this, &DialogChangePriority::on_ok_bt_clicked);
    connect(m_cancel, &QPushButton::clicked, this, &DialogChangePriority::on_cancel_bt_clicked);
    connect(m_close, &QPushButton::clicked, this, &DialogChangePriority::on_close_bt_clicked);

    scalePageChildren(this);
    // The dialog's own size is scaled here, truncated to whole pixels: with adjScale 1.5 a width
    // of 256 becomes 384.
    resize(int(width() * adjScale), int(height() * adjScale));
    retranslate();
    initStyle();
}

DialogChangePriority::~DialogChangePriority()
{
    // Removing the effect deletes it while the panel still exists; m_shadow must not be used after
    // this line.
    m_panel->setGraphicsEffect(nullptr);
}

void DialogChangePriority::initStyle()
{
    // This replaces the flags as a whole, so the Dialog window type goes too, and with a parent
    // the dialog becomes a child widget inside it. setWindowFlags can also hide a visible widget,
    // so it belongs here, before the first show.
    setWindowFlags(Qt::FramelessWindowHint);
    m_close->setCursor(Qt::PointingHandCursor);
    m_close->setIcon(QIcon(QStringLiteral(":/new/prefix1/pic/close.png")));
    m_close->setIconSize(QSize(int(10 * adjScale), int(10 * adjScale)));
    m_shadow = new QGraphicsDropShadowEffect(this);
    m_shadow->setOffset(0, 0);
    m_shadow->setColor(QColor(QStringLiteral("#666666")));
    m_shadow->setBlurRadius(6 * adjScale);
    // The area around the panel and outside its rounded corners stays unpainted, which leaves room
    // for the shadow.
    setAttribute(Qt::WA_TranslucentBackground);
    // eventFilter moves the dialog from the bar's mouse events. The title label ignores mouse
    // presses, so a press on the text reaches the bar as well.
    m_titleBar->installEventFilter(this);
    // The bar's left corner, the close button's right corner and the panel use this one radius; if
    // they differed, the panel's corners would show behind the bar.
    const QString radius = QString::number(20 * adjScale, 'g');
    m_titleBar->setStyleSheet(
        QStringLiteral("QWidget{background-color:rgb(50,89,182);border-top-left-radius: "
                       "%1px;}QLabel{border-top-left-radius:0px;}")
            .arg(radius));
    m_close->setStyleSheet(
        QStringLiteral("QPushButton {border-top-right-radius: %1px;background-color:rgb(50,89,182);}")
            .arg(radius));
    m_panel->setStyleSheet(
        QStringLiteral("#forground{background-color:rgb(33,34,39);border-radius:%1px;}").arg(radius));
    m_panel->setGraphicsEffect(m_shadow);
    // Rounded at every scale: a radius past half the button's height would draw square corners.
    const QString small =
        QString::number(cornerRadius(10 * adjScale, QSize(int(60 * adjScale), int(20 * adjScale))), 'g');
    const QString indent = QStringLiteral("\n                         ");
    const QString buttonStyle =
        indent +
        QStringLiteral("QPushButton {background-color: rgba(33, 34, 39, 1);border-radius:%1px;"
                       "color:white;border:1px solid #555555}")
            .arg(small) +
        indent +
        QStringLiteral(
            "QPushButton:hover  {background-color: rgb(50,89,182);color: white;border-radius:%1px;}"
            "QPushButton:focus {background-color: rgb(50,89,182);color: white;border-radius:%1px;}")
            .arg(small) +
        indent;
    // Must stay the size given to cornerRadius above. Truncation is what makes the limit matter:
    // with adjScale 1.33 the height 26.6 becomes 26, half of it is 13, and the wanted radius is
    // 13.3.
    const QSize button(int(60 * adjScale), int(20 * adjScale));
    for (QPushButton *b : {m_ok, m_cancel}) {
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(buttonStyle);
        b->setFixedSize(button);
    }
}

void DialogChangePriority::retranslate()
{
    setWindowTitle(tr("时钟优先级"));
    m_title->setText(tr("时钟优先级"));
    m_label->setText(tr("时 钟 优 先 级"));
    m_edit->setPlaceholderText(tr("0-255, 0>255"));
    m_ok->setText(tr("确定"));
    m_cancel->setText(tr("取消"));
}

// The text goes out as typed, not as a number. After a refusal the field keeps its content, so the
// user can correct it.
void DialogChangePriority::acceptValue()
{
    const QString text = m_edit->text();
    if (!OverviewTexts::priorityAccepted(text)) {
        showInformation(this, tr("请输入规定的数字,范围0-255"));
        return;
    }
    // Emitted before close(), so directly connected receivers run while the dialog is still open.
    emit changeData(text);
    close();
}

void DialogChangePriority::on_ok_bt_clicked()
{
    acceptValue();
}

void DialogChangePriority::on_cancel_bt_clicked()
{
    close();
}

void DialogChangePriority::on_close_bt_clicked()
{
    close();
}

// QLineEdit passes Return on to its parent after handling it, so the key arrives here while the
// user is still typing in the field.
void DialogChangePriority::keyPressEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        // QDialog takes the other keys, among them Escape, which closes the dialog.
        QDialog::keyPressEvent(event);
        return;
    }
    m_ok->setStyleSheet(
        QStringLiteral("QPushButton{background-color: #4696ff;border: 1px solid #999999;color:white}"));
    // repaint() draws the pressed look at once; update() would wait until acceptValue, and a
    // message it may show, had returned.
    m_ok->repaint();
    acceptValue();
    // Accepting the key keeps it from travelling on to the parent page.
    event->accept();
}

void DialogChangePriority::showEvent(QShowEvent *event)
{
    m_edit->clear();
    QDialog::showEvent(event);
}

// Drags the dialog by its title bar. A press at global (500,300) with the dialog at (100,50)
// stores the offset (400,250); a move to (520,310) then puts the dialog at (120,60). The events
// are not consumed here but go on to the base class.
bool DialogChangePriority::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_titleBar) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto *e = static_cast<QMouseEvent *>(event);
            if (e->button() == Qt::LeftButton) {
                g_dragging = true;
                g_dragOffset = e->globalPos() - pos();
            }
        } else if (event->type() == QEvent::MouseMove) {
            auto *e = static_cast<QMouseEvent *>(event);
            // buttons() tells what is held down now; button() is NoButton for a move. The check
            // stops a drag whose release was not seen here.
            if (g_dragging && (e->buttons() & Qt::LeftButton))
                move(e->globalPos() - g_dragOffset);
        } else if (event->type() == QEvent::MouseButtonRelease) {
            g_dragging = false;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool DialogChangePriority::event(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    return QDialog::event(event);
}
