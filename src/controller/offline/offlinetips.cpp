#include "offline/offlinetips.h"

#include "app/appglobals.h"
#include "shell/dialogchrome.h"
#include "shell/widgethelpers.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {
DialogChrome::DragState g_drag;
}

OfflineTips::OfflineTips(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("OfflineTips"));
    resize(282, 173);
    const DialogChrome::Parts parts = DialogChrome::build(this, 271, 162, 241);
    parts.panel->move(3, 3);
    m_titleBar = parts.titleBar;
    m_title = DialogChrome::addTitleLabel(m_titleBar);
    mShadow = qobject_cast<QGraphicsDropShadowEffect *>(parts.panel->graphicsEffect());

    m_label = DialogChrome::addMessageLabel(parts.panel, 4, 44, 263, 83, QStringLiteral("微软雅黑"));
    m_label->setFocusPolicy(Qt::NoFocus);

    QHBoxLayout *row = DialogChrome::addButtonRow(parts.panel, 127, 33);
    row->setObjectName(QStringLiteral("horizontalLayout_4"));
    row->parentWidget()->setObjectName(QStringLiteral("horizontalWidget"));
    row->setSpacing(0);
    m_save = new QPushButton(row->parentWidget());
    m_save->setObjectName(QStringLiteral("save_bt"));
    m_unSave = new QPushButton(row->parentWidget());
    m_unSave->setObjectName(QStringLiteral("unSave_bt"));
    row->addStretch();
    row->addWidget(m_save);
    row->addStretch();
    row->addWidget(m_unSave);
    row->addStretch();
    for (QPushButton *b : {m_save, m_unSave}) {
        b->setMinimumSize(60, 20);
        b->setFont(QFont(QStringLiteral("微软雅黑"), 8));
        b->setCursor(Qt::PointingHandCursor);
        // Tab reaches the answers and Space gives one; neither is the default, so Enter gives none.
        b->setFocusPolicy(Qt::TabFocus);
        b->setAutoDefault(false);
    }
    // The prompt holds the focus at first, so that no answer has it.
    setFocusPolicy(Qt::ClickFocus);
    retranslate();
    QMetaObject::connectSlotsByName(this);
    setTabOrder(m_save, m_unSave);

    initStyle();
    scaleDialogForm(this, adjScale, adjFontScale);
    // Sized once the fonts are scaled.
    fitButtons();
}

OfflineTips::~OfflineTips() = default;

void OfflineTips::initStyle()
{
    // Frame, shadow, panel, title bar and close button come from the shared chrome.
    m_titleBar->installEventFilter(this);
    const QString radius = QString::number(10 * adjScale);
    const QString style =
        QStringLiteral("QPushButton {background-color: rgba(33, 34, 39, 1);border-radius:%1px;color:white;"
                       "border:1px solid #555555}QPushButton:hover  {background-color: rgb(50,89,182);"
                       "color: white;border-radius:%1px;}"
                       // Where Tab has put the focus shows as a hover does.
                       "QPushButton:focus {background-color: rgb(50,89,182);color: white;border-radius:%1px;}")
            .arg(radius);
    for (QPushButton *b : {m_save, m_unSave})
        b->setStyleSheet(style);
}

void OfflineTips::fitButtons()
{
    // The designed width, or wider where a translation needs it.
    for (QPushButton *b : {m_save, m_unSave}) {
        const int text = b->fontMetrics().horizontalAdvance(b->text()) + int(14 * adjScale);
        b->setMinimumSize(0, 0);
        b->setFixedSize(qMax(int(55 * adjScale), text), int(20 * adjScale));
    }
}

void OfflineTips::retranslate()
{
    // Named for what it asks, in its title bar and the desktop's.
    const QString title = tr("退出离线模式");
    m_title->setText(title);
    setWindowTitle(title);
    m_save->setText(tr("保存"));
    m_unSave->setText(tr("不保存"));
}

void OfflineTips::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        fitButtons();
    }
    QDialog::changeEvent(event);
}

void OfflineTips::setText(const QString &text)
{
    DialogChrome::setMessageText(m_label, text);
}

void OfflineTips::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    setFocus(Qt::OtherFocusReason);
}

bool OfflineTips::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_titleBar)
        DialogChrome::handleDrag(this, event, g_drag);
    return QDialog::eventFilter(watched, event);
}

void OfflineTips::on_save_bt_clicked()
{
    mAccepted = true;
    mSave = true;
    close();
}

void OfflineTips::on_unSave_bt_clicked()
{
    mAccepted = true;
    close();
}

void OfflineTips::on_close_bt_clicked()
{
    mAccepted = false;
    close();
}
