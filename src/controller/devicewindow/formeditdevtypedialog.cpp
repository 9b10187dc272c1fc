#include "formeditdevtypedialog.h"

FormEditDevTypeDialog::FormEditDevTypeDialog(QWidget *parent)
    : QDialog(parent, Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FormEditDevTypeDialog"));
}

void FormEditDevTypeDialog::setDevInfo(const QString &devId, const QString &ip, const QString &mac)
{
    m_devId = devId;
    m_ip = ip;
    m_mac = mac;
}

void FormEditDevTypeDialog::execCentered(QWidget *over)
{
    Q_UNUSED(over)
}
