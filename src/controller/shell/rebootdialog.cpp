/*
 * Builds a two-button question on DialogChrome's frame and keeps the answer in m_accepted. The
 * button slots and the Enter key set that flag and then close() the dialog, so callers read
 * isAccepted() and not the dialog's result code. The kind given at construction decides the
 * captions, the button styles and how Enter and the focus behave.
 */
#include "rebootdialog.h"

#include "app/appglobals.h"
#include "shell/dialogchrome.h"
#include "shell/widgethelpers.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace {
// One drag state shared by the dialogs of this class.
DialogChrome::DragState g_drag;
}

RebootDialog::RebootDialog(QWidget *parent, Kind kind)
    : QDialog(parent)
    , m_kind(kind)
    , m_commonStyle(DialogChrome::commonButtonStyle(true))
    , m_highlightStyle(DialogChrome::highlightButtonStyle())
{
    resize(282, 173);
    const DialogChrome::Parts parts = DialogChrome::build(this, 271, 163, 241);
    m_titleBar = parts.titleBar;

    m_title = DialogChrome::addTitleLabel(m_titleBar);
    m_label = DialogChrome::addMessageLabel(parts.panel, 4, 44, 263, 83, QStringLiteral("微软雅黑"));

    QHBoxLayout *rowLayout = DialogChrome::addButtonRow(parts.panel, 130, 30);
    m_ok = new QPushButton(rowLayout->parentWidget());
    m_ok->setObjectName(QStringLiteral("ok_bt"));
    m_cancel = new QPushButton(rowLayout->parentWidget());
    m_cancel->setObjectName(QStringLiteral("cancel_bt"));
    rowLayout->addStretch();
    rowLayout->addWidget(m_ok);
    rowLayout->addStretch();
    rowLayout->addWidget(m_cancel);
    rowLayout->addStretch();
    for (QPushButton *b : {m_ok, m_cancel}) {
        QFont font = b->font();
        font.setPointSize(8);
        b->setFont(font);
        b->setCursor(Qt::PointingHandCursor);
        b->setAutoDefault(false);
    }
    // Without a default, neither button looks like one.
    m_ok->setStyleSheet(m_kind == Kind::YesNo ? m_commonStyle : m_highlightStyle);
    m_cancel->setStyleSheet(m_commonStyle);
    setWindowTitle(QString());
    if (m_kind == Kind::YesNo) {
        // The dialog holds the focus at first, so that neither button does: not reached by Tab.
        setFocusPolicy(Qt::ClickFocus);
    }

    // A focused button gets key presses before the dialog does, so the buttons are filtered as
    // well as the dialog.
    installEventFilter(this);
    m_titleBar->installEventFilter(this);
    m_ok->installEventFilter(this);
    m_cancel->installEventFilter(this);
    retranslate();
    // Matches slots such as on_ok_bt_clicked() to children by object name, so the children must
    // exist and be named by now. Renaming a button means renaming its slot.
    QMetaObject::connectSlotsByName(this);

    scaleDialogForm(this, adjScale, adjFontScale);
    // Fixed after the form is scaled, so these sizes are the ones that stay: a scale of 1.5 gives
    // 82 by 30.
    const QSize buttonSize(int(55 * adjScale), int(20 * adjScale));
    m_ok->setFixedSize(buttonSize);
    m_cancel->setFixedSize(buttonSize);
}

void RebootDialog::retranslate()
{
    if (!m_titleGiven)
        m_title->setText(tr("Tips"));
    if (m_kind == Kind::YesNo) {
        m_ok->setText(tr("是"));
        m_cancel->setText(tr("否"));
    } else {
        m_ok->setText(tr("确定"));
        m_cancel->setText(tr("取消"));
    }
}

void RebootDialog::setTitle(const QString &title)
{
    // From now on a language change leaves the title alone, since retranslate() would otherwise
    // put the standard one back.
    m_titleGiven = true;
    m_title->setText(title);
}

void RebootDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A child that already has the focus keeps it; otherwise the dialog takes it, so that Space
    // presses neither button.
    if (m_kind == Kind::YesNo && !(focusWidget() && focusWidget() != this && focusWidget()->hasFocus()))
        setFocus(Qt::OtherFocusReason);
}

void RebootDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

void RebootDialog::setText(const QString &text)
{
    DialogChrome::setMessageText(m_label, text);
}

bool RebootDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_titleBar)
        DialogChrome::handleDrag(this, event, g_drag);
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Enter confirms, wherever the focus is; a Yes/No question has no default to confirm.
        if (m_kind == Kind::YesNo && (key == Qt::Key_Enter || key == Qt::Key_Return))
            return true;
        if (key == Qt::Key_Enter || key == Qt::Key_Return) {
            // The filter runs before the focused button sees the key, so Enter accepts even with
            // the focus on cancel.
            m_accepted = true;
            close();
            return true;
        }
    }
    // This event is the mouse moving onto the button, not the Enter key. It takes the highlight
    // off OK; a YesNo dialog has the common style already.
    if (watched == m_ok && event->type() == QEvent::Enter) {
        m_ok->setStyleSheet(m_commonStyle);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void RebootDialog::on_ok_bt_clicked()
{
    m_accepted = true;
    close();
}

void RebootDialog::on_cancel_bt_clicked()
{
    // Written out because an earlier showing of the same dialog may have left it true.
    m_accepted = false;
    close();
}

void RebootDialog::on_close_bt_clicked()
{
    m_accepted = false;
    close();
}
