#include "devwin.h"

#include "core/appmode.h"
#include "core/deviceregistry.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QIcon>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

DevWin::DevWin(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("DevWin"));
    setWindowIcon(QIcon(QCoreApplication::applicationDirPath() + QStringLiteral("/icon.ico")));
    setStyleSheet(QStringLiteral("background-color:rgba(24, 25, 27, 1);color:white;"));
    auto *layout = new QVBoxLayout(this);
    m_title = new QLabel(this);
    m_title->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_title);
    resize(800, 450);
}

void DevWin::setDevInfo(QString devId)
{
    m_devId = devId;
    if (g_workMode != 3) {
        const s_dev_detail d = getDevDetail(devId, "DevWin::setDevInfo", __LINE__);
        if (d.devId.isEmpty())
            return;
        m_devName = d.name;
    }
    setWindowTitle(m_devName);
    m_title->setText(tr("设备") + QLatin1Char('(') + m_devName + QLatin1Char(')'));
}

void DevWin::sendDataSlots(QString str)
{
    emit sendDataSignal(str);
}

void DevWin::recvBackData(QString str)
{
    if (str == QLatin1String("closeDev")) {
        close();
        return;
    }
    const QJsonObject reply = QJsonDocument::fromJson(str.toUtf8()).object();
    const QString id = reply.value(QLatin1String("devId")).toString();
    if (!id.isEmpty() && id != m_devId)
        return;
    emit sendBackDataSignal(str);
}

void DevWin::updateData()
{
    if (g_workMode == 3)
        return;
    const s_dev_detail d = getDevDetail(m_devId, "DevWin::updateData", __LINE__);
    if (d.devId.isEmpty())
        return;
    m_devName = d.name;
    setWindowTitle(m_devName);
}

void DevWin::refreshTitleSlot(QString str)
{
    m_devName = str;
    setWindowTitle(str);
    emit signal_refreshTitle(str);
}

void DevWin::recvCloseSignal()
{
    emit devWinClosed(m_devId);
}

void DevWin::on_close_bt_clicked()
{
    emit devWinClosed(m_devId);
}

void DevWin::closeEvent(QCloseEvent *event)
{
    emit devWinClosed(m_devId);
    QDialog::closeEvent(event);
}

void DevWin::keyPressEvent(QKeyEvent *event)
{
    // Escape would only hide the window, leaving it open in the main window's books.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}
