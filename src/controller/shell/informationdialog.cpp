#include "informationdialog.h"

#include "app/appglobals.h"
#include "shell/dialogchrome.h"
#include "shell/widgethelpers.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {
DialogChrome::DragState g_drag;
}

InformationDialog::InformationDialog(QWidget *parent)
    : QDialog(parent)
{
    resize(251, 169);
    setMinimumSize(210, 125);
    const DialogChrome::Parts parts = DialogChrome::build(this, 241, 159, 211);
    m_titleBar = parts.titleBar;

    m_title = new QLabel(m_titleBar);
    m_title->setObjectName(QStringLiteral("title_lab"));
    m_title->setGeometry(0, 0, 211, 25);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setStyleSheet(QStringLiteral("color:white;background:transparent;"));
    m_title->setFont(QFont(QStringLiteral("微软雅黑"), 9));

    m_label = new QLabel(parts.panel);
    m_label->setObjectName(QStringLiteral("label"));
    m_label->setGeometry(1, 44, 239, 61);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setStyleSheet(QStringLiteral("color:white;background-color:rgb(33,34,39);"));
    m_label->setFont(QFont(QStringLiteral("黑体"), 9));

    auto *row = new QWidget(parts.panel);
    row->setObjectName(QStringLiteral("button_row"));
    row->setGeometry(0, 112, 241, 40);
    row->setStyleSheet(QStringLiteral("background:transparent;"));
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    m_ok = new QPushButton(row);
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

void InformationDialog::setText(const QString &text)
{
    if (!g_isChinese) {
        // English texts are set one point larger per font scale step.
        QFont font = m_label->font();
        if (font.pointSize() > 0) {
            font.setPointSize(int(font.pointSize() + adjFontScale));
            m_label->setFont(font);
        }
    }
    m_label->setText(text);
    m_label->setWordWrap(true);
}

bool InformationDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_titleBar)
        DialogChrome::handleDrag(this, event, g_drag);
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
