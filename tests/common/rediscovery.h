#pragma once

// The top menu's refresh in the network test bed: every device leaves the lists and is found
// again from its next announcement. A device's own return after it accepted a change of its
// address. And what the lists then show of a device: its name on the routing grid and its row of
// the network page.

#include "core/coreevents.h"
#include "mainwindow.h"
#include "pvo_lib/DevManager.h"
#include "routeui/netstateform.h"
#include "routeui/netstateitemform.h"
#include "routing/cellrouteform.h"
#include "waitlimits.h"

#include <QSet>
#include <QStringList>
#include <QTest>

#include <functional>

namespace Rediscovery {

// Refreshes and waits until each device has left the lists and is back with back(devId) true.
// The devices that did not come back so (empty when all did). Each must be listed when the
// refresh is pressed: one that is away then (say, on its way to a new address) has nothing to
// leave, so wait for its Return first.
inline QString refresh(MainWindow *window, const QStringList &devIds,
                       const std::function<bool(const QString &)> &back)
{
    QObject context; // ends the watch with this call
    QSet<QString> gone;
    QObject::connect(
        coreEvents(), &CoreEvents::signal_send_delDev, &context,
        [&gone](const QString &devId) { gone.insert(devId); }, Qt::QueuedConnection);
    QSet<QString> unlisted; // only to tell why one never went
    for (const QString &id : devIds) {
        if (!userCallLib_getDevById(id.toUtf8().constData()))
            unlisted.insert(id);
    }
    window->on_top_btn_click(2);
    QStringList missing;
    const bool allBack = QTest::qWaitFor(
        [&] {
            missing.clear();
            for (const QString &id : devIds) {
                if (!gone.contains(id))
                    missing << id +
                                   (unlisted.contains(id) ? QStringLiteral(" (not gone: not listed at the refresh)")
                                                          : QStringLiteral(" (not gone)"));
                else if (!back(id))
                    missing << id + QStringLiteral(" (not back)");
            }
            return missing.isEmpty();
        },
        WaitLimits::generousMs());
    return allBack ? QString() : missing.join(QStringLiteral(", "));
}

// Watches one device, from before a change of its address that it accepts, until the lists
// hold it again: left and found again at its next announcement, or moved there at once.
class Return
{
public:
    explicit Return(const QString &devId)
        : m_devId(devId)
    {
        QObject::connect(
            coreEvents(), &CoreEvents::signal_send_delDev, &m_context,
            [this](const QString &id) {
                if (id == m_devId)
                    m_left = true;
            },
            Qt::QueuedConnection);
    }

    // Waits until it is listed with no drop still to come, back() holds and, with mustLeave,
    // it left the lists on the way; empty then, else what it lacks.
    QString wait(const std::function<bool()> &back, bool mustLeave) const
    {
        const QByteArray id = m_devId.toUtf8();
        const auto listed = [&] {
            const s_lib_dev *d = userCallLib_getDevById(id.constData());
            return d && !d->dropAsked.load();
        };
        const bool ok = QTest::qWaitFor([&] { return (m_left || !mustLeave) && listed() && back(); },
                                        WaitLimits::generousMs());
        if (ok)
            return QString();
        if (mustLeave && !m_left)
            return m_devId + QStringLiteral(" never left the lists");
        return m_devId + (listed() ? QStringLiteral(" is listed unlike asked") : QStringLiteral(" is not listed"));
    }

private:
    QObject m_context; // ends the watch with this object
    QString m_devId;
    bool m_left = false;
};

// What the lists show of one device (empty texts where it is not shown).
struct Shown
{
    QString gridName; // its own header on the routing grid
    QString netName;  // its row of the network page
    QString netPacketTime;
    QString netLatency;

    QString describe() const
    {
        return QStringLiteral("grid \"%1\", network page \"%2\" %3 %4")
            .arg(gridName, netName, netPacketTime, netLatency);
    }
};

inline Shown shown(MainWindow *window, const QString &devId)
{
    Shown s;
    const auto *grid = qobject_cast<CellRouteForm *>(window->pageWidget(0));
    for (const RouteHeader &h : grid->model().rxHeaders()) {
        if (h.channel == 0 && h.key == devId)
            s.gridName = h.text;
    }
    auto *net = qobject_cast<NetStateForm *>(window->pageWidget(4));
    const int row = net->shownDeviceIds().indexOf(devId);
    if (NetStateItemForm *r = row >= 0 ? net->row(row) : nullptr) {
        s.netName = r->text("lab_devName");
        s.netPacketTime = r->text("lab_packettime");
        s.netLatency = r->text("lab_latency");
    }
    return s;
}

// Waits until the lists show what want() accepts; false (with what they show) when they never do.
inline bool waitShown(MainWindow *window, const QString &devId,
                      const std::function<bool(const Shown &)> &want, QString *seen)
{
    const bool ok = QTest::qWaitFor([&] { return want(shown(window, devId)); }, WaitLimits::generousMs());
    *seen = devId + QStringLiteral(": ") + shown(window, devId).describe();
    return ok;
}

} // namespace Rediscovery
