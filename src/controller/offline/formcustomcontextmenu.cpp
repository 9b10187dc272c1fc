/*
 * Shows a small pop-up with a delete and a copy button and passes each click on as a signal of its
 * own. The pop-up knows nothing of the device it was opened for, so the receiver has to keep track
 * of that.
 */
#include "offline/formcustomcontextmenu.h"

#include "app/appglobals.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

FormCustomContextMenu::FormCustomContextMenu(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FormCustomContextMenu"));
    // A pop-up window, as a menu is: it closes when the user clicks or goes anywhere else.
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    // The height fits the two buttons exactly: 30 + 30 = 60 at scale 1.
    resize(int(117 * newAdjScale), int(60 * newAdjScale));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QFont font(QStringLiteral("微软雅黑"));
    // QFont accepts only point sizes above 0, so a very small scale still yields 1.
    font.setPointSize(qMax(1, int(10 * newAdjFontScale)));
    const QString style =
        QStringLiteral("background-color: rgb(61,61,70);\nborder:1px solid #444444;\ncolor:white;");
    m_del = new QPushButton(this);
    m_del->setObjectName(QStringLiteral("del_bt"));
    m_del->setStyleSheet(style);
    m_copy = new QPushButton(this);
    m_copy->setObjectName(QStringLiteral("copy_dt"));
    // Without its top border the second button shares the line drawn by the first.
    m_copy->setStyleSheet(style + QStringLiteral("\nborder-top:none;"));
    for (QPushButton *b : {m_del, m_copy}) {
        b->setFixedHeight(int(30 * newAdjScale));
        b->setFont(font);
        b->setCursor(Qt::PointingHandCursor);
        b->setFocusPolicy(Qt::NoFocus);
        column->addWidget(b);
    }
    column->addStretch();
    retranslate();
    // The slots are found by object name, so copy_dt has to match on_copy_dt_clicked exactly.
    QMetaObject::connectSlotsByName(this);
}

void FormCustomContextMenu::retranslate()
{
    m_del->setText(tr("删除设备"));
    m_copy->setText(tr("创建副本"));
}

void FormCustomContextMenu::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void FormCustomContextMenu::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // Escape only hides the widget, so the same object can be shown again.
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

void FormCustomContextMenu::on_del_bt_clicked()
{
    // Only relays the click; the pop-up is not hidden here.
    emit signal_del_bt_clicked();
}

void FormCustomContextMenu::on_copy_dt_clicked()
{
    emit signal_copy_bt_clicked();
}
