/*
 * Builds one row of the stream list: three centred, word-wrapped labels side by side in an inner
 * widget. The constructor does all the work, and its texts are only starting values that stay
 * until a caller replaces them through the accessors in the header.
 */
#include "formmcast.h"

#include "app/appglobals.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

FormMcast::FormMcast(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FormMcast"));
    setStyleSheet(
        QStringLiteral("background-color:transparent;border:none;border-bottom:1px solid #333333; "));
    auto *outer = new QVBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 1);
    m_widget = new QWidget(this);
    m_widget->setObjectName(QStringLiteral("widget"));
    outer->addWidget(m_widget);
    auto *row = new QHBoxLayout(m_widget);
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    m_name = new QLabel(QStringLiteral("名称"), m_widget);
    m_name->setObjectName(QStringLiteral("name_lab"));
    m_ip = new QLabel(QStringLiteral("IP端口"), m_widget);
    m_ip->setObjectName(QStringLiteral("ip_lab"));
    m_channels = new QLabel(QStringLiteral("out1,out2,out3,out4,out5,out6,out7,out8"), m_widget);
    m_channels->setObjectName(QStringLiteral("channel_lab"));
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPointSize(std::max(1, int(newAdjFontScale * 13)));
    // The row's style sheet has no selector, so it reaches the children too; each label needs its
    // own "border:none" to stay without the bottom line.
    for (QLabel *l : {m_name, m_ip, m_channels}) {
        l->setWordWrap(true);
        l->setFont(font);
        l->setAlignment(Qt::AlignCenter);
        l->setStyleSheet(QStringLiteral("color:white;border:none;"));
        row->addWidget(l);
    }
    // The widths 189 and 190 are those of the first two column headings in stream.cpp; change both
    // together or the columns no longer line up.
    m_name->setFixedWidth(int(newAdjScale * 189));
    m_ip->setFixedWidth(int(newAdjScale * 190));
    m_channels->setMinimumWidth(int(newAdjScale * 229));
}
