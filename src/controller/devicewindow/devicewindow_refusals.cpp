// The settings page's changes a device cannot take now, refused where they are made: with no
// address, or silent (the window's title says it is disconnected).

#include "devicewindow.h"

#include "core/appmode.h"
#include "core/deviceaddress.h"
#include "core/deviceregistry.h"
#include "devicewindow/core/devsettingsrequests.h"
#include "devicewindow/core/reasontomessage.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>

namespace {

Q_LOGGING_CATEGORY(lcDevWinRefusals, "tl.devwin")

QString opsOf(const QString &request)
{
    return QJsonDocument::fromJson(request.toUtf8()).object().value(QLatin1String("ops")).toString();
}

} // namespace

bool DeviceWindow::refusedWhileGone(const QString &request)
{
    if (g_workMode == 3 || m_devId.isEmpty() || !DevSettingsRequests::isChange(request) ||
        DeviceAddress::current(m_devId) != 0)
        return false;
    const QString ops = opsOf(request);
    // An address change goes by broadcast and names the device: it reaches it wherever it is.
    if (ops == QLatin1String("setIp"))
        return false;
    qCWarning(lcDevWinRefusals).noquote() << "DeviceWindow:" << m_devId << "has no address now; not sent:" << ops;
    showResultToast(notConnectedMessage(), false);
    return true;
}

bool DeviceWindow::refusedWhileSilent(const QString &request)
{
    if (!m_deviceSilent || g_workMode == 3 || !DevSettingsRequests::isChange(request))
        return false;
    qCWarning(lcDevWinRefusals).noquote()
        << "DeviceWindow:" << m_devId << "does not answer; not sent:"
        << opsOf(request);
    showResultToast(notConnectedMessage(), false);
    return true;
}

bool DeviceWindow::refuseChangeNow(bool byBroadcast)
{
    if (g_workMode == 3 || m_devId.isEmpty())
        return false;
    const bool gone = !byBroadcast && DeviceAddress::current(m_devId) == 0;
    if (!gone && !m_deviceSilent)
        return false;
    qCWarning(lcDevWinRefusals).noquote() << "DeviceWindow:" << m_devId
                                  << (gone ? "has no address now" : "does not answer") << "; change refused";
    showResultToast(notConnectedMessage(), false);
    return true;
}

void DeviceWindow::setDeviceSilent(bool silent)
{
    m_deviceSilent = silent;
}

void DeviceWindow::putBackName()
{
    takeRecordName();
    {
        const QSignalBlocker blocker(ui.devname_le);
        ui.devname_le->setText(m_devName);
    }
    ui.error_lab->hide();
    ui.edit_bt->hide();
    ui.error_bt->hide();
}
