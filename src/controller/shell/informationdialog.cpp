/*
 * Builds a small message dialog in code and closes it from its buttons or the keyboard. The
 * widgets are made and named first, then given their texts, connected to the slots by name and
 * scaled last. Title bar events pass through the event filter, which lets the user drag the
 * dialog.
 */
#include "informationdialog.h"

#include "app/appglobals.h"
#include "shell/dialogchrome.h"
#include "shell/widgethelpers.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace {
// Shared by all dialogs of this class; eventFilter hands it to each handleDrag call.
DialogChrome::DragState g_drag;
}

InformationDialog::InformationDialog(QWidget *parent)
    : QDialog(parent)
{
    resize(251, 169);
    setMinimumSize(210, 125);
    const DialogChrome::Parts parts = DialogChrome::build(this, 241, 159, 211);
    m_titleBar = parts.titleBar;

    m_title = DialogChrome::addTitleLabel(m_titleBar);
    m_label = DialogChrome::addMessageLabel(parts.panel, 1, 44, 239, 61, QStringLiteral("黑体"));

    QHBoxLayout *rowLayout = DialogChrome::addButtonRow(parts.panel, 112, 40);
    m_ok = new QPushButton(rowLayout->parentWidget());
    // connectSlotsByName matches this name to on_ok_bt_clicked; if either is renamed alone, the
    // button does nothing.
    m_ok->setObjectName(QStringLiteral("ok_bt"));
    QFont okFont = m_ok->font();
    okFont.setPointSize(8);
    m_ok->setFont(okFont);
    m_ok->setMinimumSize(60, 20);
    m_ok->setCursor(Qt::PointingHandCursor);
    m_ok->setStyleSheet(DialogChrome::commonButtonStyle(false));
    rowLayout->addStretch();
    rowLayout->addWidget(m_ok);
    rowLayout->addStretch();

    m_titleBar->installEventFilter(this);
    retranslate();
    QMetaObject::connectSlotsByName(this);

    scaleDialogForm(this, adjScale, adjFontScale);
    // Comes after the scaling, so that this minimum replaces the 60 x 20 set above.
    m_ok->setMinimumSize(int(55 * adjScale), int(20 * adjScale));
}

void InformationDialog::retranslate()
{
    m_title->setText(tr("Tips"));
    m_ok->setText(tr("确定"));
}

void InformationDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

void InformationDialog::keyPressEvent(QKeyEvent *event)
{
    // The only answer there is: Enter gives it as OK does.
    if (event->key() == Qt::Key_Enter || event->key() == Qt::Key_Return) {
        event->accept();
        // Closing a visible QDialog rejects it, so exec returns Rejected for OK and Enter as well.
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

void InformationDialog::setText(const QString &text)
{
    DialogChrome::setMessageText(m_label, text);
}

bool InformationDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_titleBar)
        DialogChrome::handleDrag(this, event, g_drag);
    // The drag does not swallow the event: the title bar still gets it unless the base filter
    // stops it.
    return QDialog::eventFilter(watched, event);
}

void InformationDialog::on_ok_bt_clicked()
{
    close();
}

void InformationDialog::on_close_bt_clicked()
{
    close();
}
