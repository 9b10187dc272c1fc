#include "notsentnotice.h"

#include "core/deviceregistry.h"
#include "shell/messagedialogs.h"

#include <QApplication>
#include <QHostAddress>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace {

// A bound on the names in one box; the log has every one.
constexpr int kMaxNamed = 8;

QString label(uint32_t ip)
{
    const QString address = QHostAddress(ip).toString();
    QReadLocker locker(&g_deviceRegistry->lock);
    for (const s_dev_detail &d : g_deviceRegistry->devDetailList) {
        if (d.ip == ip && !d.name.isEmpty())
            return QStringLiteral("%1 (%2)").arg(d.name, address);
    }
    return address;
}

QString deviceLabel(const QString &devId)
{
    const s_dev_detail d = getDevDetail(devId);
    const QString name = d.name.isEmpty() ? devId : d.name;
    return d.ip ? QStringLiteral("%1 (%2)").arg(name, QHostAddress(d.ip).toString()) : name;
}

} // namespace

NotSentNotice::NotSentNotice(QObject *parent)
    : QObject(parent)
{
}

void NotSentNotice::add(uint32_t ip)
{
    if (m_pending.contains(ip))
        return;
    if (m_pending.isEmpty() && m_pendingDevices.isEmpty())
        QTimer::singleShot(0, this, &NotSentNotice::show);
    m_pending.append(ip);
}

void NotSentNotice::addDevice(const QString &devId, QPointer<QObject> page, bool gone)
{
    for (const DeviceEntry &e : qAsConst(m_pendingDevices)) {
        if (e.devId == devId && e.page == page && e.gone == gone)
            return;
    }
    if (m_pending.isEmpty() && m_pendingDevices.isEmpty())
        QTimer::singleShot(0, this, &NotSentNotice::show);
    m_pendingDevices.append(DeviceEntry{devId, page, gone});
}

void NotSentNotice::show()
{
    // A device's changes: over the window of the page that made them, one box per window and kind.
    struct Box
    {
        QPointer<QWidget> where;
        bool gone;
        QStringList names;
    };
    QList<Box> boxes;
    for (const DeviceEntry &e : qAsConst(m_pendingDevices)) {
        auto *pageWidget = qobject_cast<QWidget *>(e.page.data());
        QWidget *where = pageWidget && pageWidget->window()->isVisible() ? pageWidget->window() : nullptr;
        if (!where)
            where = QApplication::activeWindow();
        if (!where)
            where = qobject_cast<QWidget *>(parent());
        auto box = std::find_if(boxes.begin(), boxes.end(),
                                [&](const Box &b) { return b.where == where && b.gone == e.gone; });
        if (box == boxes.end())
            box = boxes.insert(boxes.end(), Box{where, e.gone, {}});
        const QString label = deviceLabel(e.devId);
        if (!box->names.contains(label) && box->names.size() <= kMaxNamed)
            box->names << (box->names.size() == kMaxNamed ? QStringLiteral("…") : label);
    }
    m_pendingDevices.clear();
    for (const Box &b : qAsConst(boxes)) {
        const QString names = b.names.join(QStringLiteral(", "));
        showReplyInformation(b.where, b.gone ? QCoreApplication::translate("MyThread", "连接已断开，设置未发送到 %1")
                                                    .arg(names)
                                             : QCoreApplication::translate("MyThread", "网络繁忙，设置未发送到 %1")
                                                    .arg(names));
    }

    QStringList names;
    for (int i = 0; i < m_pending.size() && i < kMaxNamed; ++i)
        names << label(m_pending.at(i));
    if (m_pending.size() > kMaxNamed)
        names << QStringLiteral("…");
    m_pending.clear();
    if (names.isEmpty())
        return;
    // Where the user is: the window they work in, or the main window when none of ours is active.
    QWidget *where = QApplication::activeWindow();
    if (!where)
        where = qobject_cast<QWidget *>(parent());
    showReplyInformation(where, QCoreApplication::translate("MyThread", "网络繁忙，设置未发送到 %1")
                                    .arg(names.join(QStringLiteral(", "))));
}
