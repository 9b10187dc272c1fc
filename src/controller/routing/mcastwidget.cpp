#include "mcastwidget.h"

#include <QLabel>
#include <QVBoxLayout>

McastWidget::McastWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("McastWidget"));
    auto *layout = new QVBoxLayout(this);
    m_address = new QLabel(this);
    m_address->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_address);
}

void McastWidget::setMcast(uint32_t dstIp)
{
    m_address->setText(QStringLiteral("%1.%2.%3.%4")
                           .arg(dstIp >> 24)
                           .arg((dstIp >> 16) & 0xff)
                           .arg((dstIp >> 8) & 0xff)
                           .arg(dstIp & 0xff));
}

void McastWidget::setOfflineMcast(const QString &dstIp)
{
    m_address->setText(dstIp);
}
