/*
 * Holds change requests that outlived their window and ends each by sending it, telling the user,
 * or dropping it for a newer one. adopt() stores them with a deadline on m_clock, and look()
 * decides for one device at a time, called by address signals, by a deferred call from adopt(), or
 * by expire() when the timer fires. A single timer serves all requests, so arm() has to run after
 * m_held changes to aim it at the earliest deadline. Nothing here is locked; the calls belong in
 * the GUI thread.
 */
#include "heldchanges.h"

#include "core/coreevents.h"
#include "core/deviceaccount.h"
#include "core/deviceaddress.h"
#include "core/requestdispatcher.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QSet>
#include <QTimer>

#include <algorithm>

namespace {

Q_LOGGING_CATEGORY(lcHeld, "tl.devwin")

QString opsOf(const QString &request)
{
    return QJsonDocument::fromJson(request.toUtf8()).object().value(QLatin1String("ops")).toString();
}

// Changes of one kind: the same operation on the same channel of the same device.
QString kindOf(const QString &request)
{
    // A field the request lacks adds an empty part, so the others keep their positions. Going
    // through a variant makes the number 3 and the text "3" alike. Other fields, such as the value
    // being set, are left out, so a repeated change matches even with a new value.
    const QJsonObject o = QJsonDocument::fromJson(request.toUtf8()).object();
    QStringList key;
    for (const char *field : {"devId", "ops", "id", "ch", "inOrOut"})
        key << o.value(QLatin1String(field)).toVariant().toString();
    return key.join(QLatin1Char('\x1f'));
}

bool inQuestion(const QString &devId)
{
    // Both must hold: a device with an address is settled, and one without an address but in
    // another state has nothing left to wait for.
    return DeviceAddress::current(devId) == 0 &&
           DeviceAccounts::state(devId) == DeviceAccounts::State::Questioned;
}

} // namespace

HeldChanges *HeldChanges::instance()
{
    // Made on the first call as a child of the application object, which therefore has to exist by
    // then and deletes it at its end.
    static HeldChanges *const one = new HeldChanges(QCoreApplication::instance());
    return one;
}

HeldChanges::HeldChanges(QObject *parent)
    : QObject(parent)
{
    m_clock.start();
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &HeldChanges::expire);
    // The connections are queued, so look() runs from the event loop after the emitter has
    // finished, not in the middle of its address change.
    DeviceAddress *address = DeviceAddress::instance();
    connect(address, &DeviceAddress::signal_addressStateChanged, this, &HeldChanges::look,
            Qt::QueuedConnection);
    connect(address, &DeviceAddress::signal_deviceAdded, this, &HeldChanges::look, Qt::QueuedConnection);
    connect(
        address, &DeviceAddress::signal_deviceMoved, this,
        [this](const QString &devId, uint32_t, uint32_t) { look(devId); }, Qt::QueuedConnection);
    m_send = [](const QString &request) { RequestDispatcher::dispatch(request); };
    m_tell = [](const QString &text) { emit coreEvents()->signal_showToast(text, false); };
}

QString HeldChanges::notSentText(const QString &deviceName)
{
    return QCoreApplication::translate("HeldChanges",
                                       "%1: a change made while its address was being confirmed was not sent")
        .arg(deviceName);
}

void HeldChanges::adopt(const QString &devId, const QString &deviceName, const QStringList &requests,
                        int waitedMs, int limitMs)
{
    // The time already waited counts: 3000 of 10000 ms leaves 7000. 12000 of 10000 leaves 0, and a
    // negative wait counts as none.
    const qint64 until = m_clock.elapsed() + std::max(0, limitMs - std::max(0, waitedMs));
    for (const QString &request : requests) {
        qCInfo(lcHeld).noquote() << "HeldChanges:" << devId << opsOf(request)
                                 << "waits on for its address after its window closed";
        m_held.append(Held{devId, deviceName.isEmpty() ? devId : deviceName, request, until});
    }
    // Keeps the user from being told twice about one device when several of its requests fall out
    // in this call. With 64 held and 3 adopted, the 3 oldest go.
    QSet<QString> dropped;
    while (m_held.size() > kMaxHeld) {
        const Held oldest = m_held.takeFirst();
        qCWarning(lcHeld).noquote() << "HeldChanges: too many waiting;" << oldest.devId
                                    << opsOf(oldest.request) << "not sent";
        if (!dropped.contains(oldest.devId))
            tellNotSent(oldest.devId, oldest.name);
        dropped.insert(oldest.devId);
    }
    // It may have settled while the window closed.
    QTimer::singleShot(0, this, [this, devId] { look(devId); });
    arm();
}

void HeldChanges::look(const QString &devId)
{
    if (std::none_of(m_held.cbegin(), m_held.cend(), [&](const Held &h) { return h.devId == devId; }))
        return;
    // Keeps waiting only while the question is open and a request of this device has time left.
    // When none has, the missing address counts as final and the user is told below.
    if (inQuestion(devId) && std::any_of(m_held.cbegin(), m_held.cend(), [&](const Held &h) {
            return h.devId == devId && h.untilMs > m_clock.elapsed();
        }))
        return;
    // The requests leave m_held before any is sent, so a look() reached again through m_send finds
    // none of them and cannot send one twice.
    QList<Held> mine;
    for (int i = 0; i < m_held.size();) {
        if (m_held.at(i).devId == devId)
            mine.append(m_held.takeAt(i));
        else
            ++i;
    }
    if (DeviceAddress::current(devId) != 0) {
        // Settled: sent as its window would have sent them, in the order they were made.
        for (const Held &h : qAsConst(mine)) {
            qCInfo(lcHeld).noquote() << "HeldChanges:" << devId << "settled;" << opsOf(h.request) << "sent";
            m_send(h.request);
        }
    } else {
        qCWarning(lcHeld).noquote() << "HeldChanges:" << devId << "has no address;" << mine.size()
                                    << "change(s) not sent";
        // One message covers all of the device's requests. The check at the top ensures that there
        // is at least one to take the name from.
        tellNotSent(devId, mine.constFirst().name);
    }
    arm();
}

void HeldChanges::supersede(const QString &request)
{
    // The older request goes without a message to the user, as the newer one takes its place.
    const QString kind = kindOf(request);
    for (int i = 0; i < m_held.size();) {
        if (kindOf(m_held.at(i).request) == kind) {
            qCInfo(lcHeld).noquote() << "HeldChanges:" << m_held.at(i).devId << opsOf(request)
                                     << "made again; the older one is not sent";
            m_held.removeAt(i);
        } else {
            ++i;
        }
    }
    arm();
}

int HeldChanges::waiting(const QString &devId) const
{
    return int(
        std::count_if(m_held.cbegin(), m_held.cend(), [&](const Held &h) { return h.devId == devId; }));
}

void HeldChanges::clear()
{
    // Forgets everything held, neither sending it nor telling the user.
    m_held.clear();
    m_timer->stop();
}

void HeldChanges::arm()
{
    if (m_held.isEmpty()) {
        m_timer->stop();
        return;
    }
    // The list is in order of arrival, not of deadline: a later request may have less time left,
    // so all are compared.
    qint64 first = m_held.constFirst().untilMs;
    for (const Held &h : qAsConst(m_held))
        first = std::min(first, h.untilMs);
    // A deadline already passed gives 0 rather than a negative interval. The cap of 86400000 ms
    // keeps the value within an int; if it fires before a deadline, expire() finds nothing due and
    // arms again.
    m_timer->start(int(std::clamp<qint64>(first - m_clock.elapsed(), 0, 24 * 3600 * 1000)));
}

void HeldChanges::expire()
{
    const qint64 now = m_clock.elapsed();
    // The devices are collected first because look() takes entries out of m_held, which must not
    // happen while it is being iterated. Each is listed once, since look() handles all of its
    // requests together.
    QStringList due;
    for (const Held &h : qAsConst(m_held)) {
        if (h.untilMs <= now && !due.contains(h.devId))
            due << h.devId;
    }
    for (const QString &devId : qAsConst(due))
        look(devId);
    arm();
}

void HeldChanges::tellNotSent(const QString &devId, const QString &name)
{
    Q_UNUSED(devId)
    m_tell(notSentText(name));
}
