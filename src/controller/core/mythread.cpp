/*
 * Runs the receive thread and carries the sends of the whole program to the devices. run() binds a
 * multicast, a SAP and a unicast socket, then loops: it flushes waiting datagrams, reads at most
 * one datagram from each socket and drives a periodic tick. Each datagram goes first to the
 * library and then to a handler here, which passes results on as signals. sendDatagram() works
 * from other threads too; m_socketLock guards the sender, its counters and the unicast descriptor
 * they share with the loop.
 */
#include "mythread.h"

#include "core/coreevents.h"
#include "core/datagramjson.h"
#include "core/deviceasks.h"
#include "core/deviceports.h"
#include "core/devicesend.h"
#include "core/logtext.h"
#include "core/replydispatcher.h"
#include "core/unansweredchanges.h"
#include "pvo_lib/DevManager.h"
#include "pvo_lib/flatjson.h"
#include "pvo_lib/libhooks.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkInterface>
#include <QScopeGuard>
#include <QUdpSocket>

#include <QCoreApplication>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

namespace {

Q_LOGGING_CATEGORY(lcThread, "tl.receive")

constexpr quint16 kDevicePort = DevicePorts::kDevice;
constexpr quint16 kSapPort = DevicePorts::kSap;
// A read that fills all 1500 bytes is dropped by readOne, so the longest datagram handled has
// 1499.
constexpr int kBufferSize = 1500;
constexpr int kTickMs = 20;

QString dotted(uint32_t ip)
{
    // The address is in host byte order with the first part in the top byte: 0xC0A80105 gives
    // 192.168.1.5.
    return QStringLiteral("%1.%2.%3.%4")
        .arg(ip >> 24)
        .arg((ip >> 16) & 0xff)
        .arg((ip >> 8) & 0xff)
        .arg(ip & 0xff);
}

bool isLoopback(uint32_t ip)
{
    // The whole 127.x.x.x block counts, not just 127.0.0.1.
    return (ip >> 24) == 127;
}

int64_t steadyMs()
{
    using namespace std::chrono;
    // The steady clock does not jump when the system time is set, so the intervals computed from
    // it stay right.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The kernel's answers for a send buffer that cannot take the datagram now.
bool isFullBuffer(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK || error == ENOBUFS;
}

// A short picture of a datagram for the log: its "ops" when it has one.
QString describe(const QByteArray &data)
{
    FlatJson flat;
    if (flat.parse(data.constData(), data.size())) {
        const QByteArray ops = flat.string("ops");
        if (!ops.isEmpty())
            return QString::fromUtf8(ops);
    }
    return QStringLiteral("%1 bytes").arg(data.size());
}

using Handler = void (*)(const char *, int, uint32_t, uint16_t);

// Reads at most one datagram; true when one of 0 to 1499 bytes was read and handed on (its
// sender in *from).
bool readOne(QUdpSocket *socket, char *buffer, Handler library, Handler window, uint32_t *from)
{
    if (socket->state() != QAbstractSocket::BoundState || !socket->hasPendingDatagrams())
        return false;
    QHostAddress sender;
    quint16 senderPort = 0;
    // readDatagram cuts off what does not fit, so a full buffer may hold a truncated datagram. It
    // has been taken from the socket by then and is lost when rejected below.
    const qint64 n = socket->readDatagram(buffer, kBufferSize, &sender, &senderPort);
    if (n < 0 || n >= kBufferSize)
        return false;
    // n is at most 1499 here, and the buffer in run() has 1501 bytes, so the terminator fits.
    buffer[n] = '\0';
    const uint32_t senderIp = sender.toIPv4Address();
    *from = senderIp;
    library(buffer, int(n), senderIp, senderPort);
    window(buffer, int(n), senderIp, senderPort);
    return true;
}

void libraryMcast(const char *data, int length, uint32_t ip, uint16_t port)
{
    userCallLib_handleUdp_mcast(data, length, ip, port);
}

void librarySap(const char *data, int length, uint32_t ip, uint16_t port)
{
    userCallLib_handleUdp_sap(data, length, ip, port);
}

void libraryGui(const char *data, int length, uint32_t ip, uint16_t)
{
    userCallLib_handleUdp_gui(data, length, ip);
}

void bindOrReport(QUdpSocket *socket, const QHostAddress &address, quint16 port,
                  QAbstractSocket::BindMode mode, int line)
{
    // A failure is only reported and the thread goes on: readOne() passes over a socket that is
    // not bound, and sending is refused while the unicast descriptor is -1.
    if (!socket->bind(address, port, mode)) {
        qCWarning(lcThread).noquote() << "bind" << address.toString() << port << socket->errorString();
        printFailureLine(__FILE__, "MyThread::run", line);
    }
}

void joinOrReport(QUdpSocket *socket, const char *group, const QNetworkInterface &iface, int line)
{
    if (!socket->joinMulticastGroup(QHostAddress(QLatin1String(group)), iface)) {
        qCWarning(lcThread).noquote() << "join" << group << socket->errorString();
        printFailureLine(__FILE__, "MyThread::run", line);
    }
}

} // namespace

// Constructing the object installs the library hooks but starts no thread. The send hook comes
// back through this pointer.
MyThread *const g_myThread = new MyThread;
// The address asked for. run() reads it once at its start, so a change takes effect with the next
// run.
std::atomic<uint32_t> g_selectedIp{0};
// The address the current or last run works on; 0 when no interface had the selected one.
std::atomic<uint32_t> g_boundIp{0};
std::atomic<bool> g_refreshUiPending{false};
int g_uiRefreshTicks = 0;
int g_devInfoTicks = 0;
// Device id to ticks left until its blinking ends; hold g_blinkMapMutex for any access.
QMap<QString, int> g_blinkMap;
QMutex g_blinkMapMutex;
QMap<QString, int> g_holdOffMap;
std::atomic<bool> g_logViewShown{false};

// The callbacks given to m_sender must not take m_socketLock: the calls into m_sender in this
// class are made with it held, and a std::mutex locked twice by one thread deadlocks.
MyThread::MyThread()
    : m_sender(
          [this](const SendBacklog::Datagram &d) {
              int error = 0;
              const Try result = trySendLocked(d.data.constData(), d.data.size(), d.ip, d.port, &error);
              if (result == Try::Full)
                  ++m_counters.refusedBySystem;
              return result;
          },
          [this] { return socketPressedLocked(); },
          [this](const DeviceTarget &target, uint32_t *ip) {
              // False means that no address is known for the device at present; lookUpWaiting()
              // fills the table before each flush.
              const auto it = m_waitingAddresses.constFind(target);
              if (it == m_waitingAddresses.constEnd())
                  return false;
              *ip = it.value();
              return true;
          })
{
    installLibraryHooks();
}

MyThread::~MyThread()
{
    // run() has no event loop that quit() could end, so this flag is what stops it. wait() then
    // blocks until run() has closed its sockets, before the members it uses go away.
    stop = true;
    quit();
    wait();
}

void MyThread::installLibraryHooks()
{
    setSendUdpHook([](const char *data, int length, uint32_t ip, uint16_t port) {
        return g_myThread->sendDatagram(data, length, ip, port);
    });
    setNotifyHook([](QJsonObject event) { deliverLibraryEvent(event); });
}

// Takes one datagram for sending and returns its length when m_sender accepts it, otherwise -1.
// The checks of the thread state and the send share one lock, so run() cannot withdraw the socket
// between them.
int MyThread::sendDatagram(const char *data, int length, uint32_t ip, uint16_t port)
{
    // 0.0.0.0 would reach this host.
    if (ip == 0 || length < 0 || (!data && length > 0))
        return -1;
    SendBacklog::Datagram d;
    d.data = QByteArray(data, length);
    d.ip = ip;
    d.port = port;
    // Set while a caller sends on behalf of a known device. Without it the target stays empty, and
    // a failure is later told by address instead of by device id.
    if (const DeviceSend::Sending *s = DeviceSend::sending()) {
        d.target = s->target;
        d.page = s->page;
    }
    d.read = DestinationPacing::isRead(data, length);
    // Whatever the receive thread sends (polls, the library's reads) is the program's own.
    d.own = OwnSends::active() || QThread::currentThread() == this;
    const int64_t now = steadyMs();
    QList<UnicastSender::NotSent> notSent;
    // Declared before the lock, so it runs after the lock is released, on every return path.
    // report() takes the same mutex and would deadlock if it ran earlier.
    const auto reportLater = qScopeGuard([&] { report(notSent); });
    std::lock_guard<std::mutex> locker(m_socketLock);
    if (!isRunning() || stop || !unicastSocket || m_unicastFd < 0)
        return -1;
    // On the loopback address (offline mode) devices are out of reach: nothing is sent to them.
    if (isLoopback(g_boundIp) && !isLoopback(ip)) {
        // At most one line a second. The timestamp is shared with the other send failures, so one
        // kind of message can silence another for that time.
        if (now - m_lastFailLogMs >= 1000) {
            m_lastFailLogMs = now;
            qCInfo(lcThread).noquote() << describe(d.data) << "to" << dotted(ip)
                                       << "not sent: the program works on the loopback address";
        }
        return -1;
    }
    const uint64_t heldBefore = m_sender.pacing().heldTotal();
    const bool sent = m_sender.send(std::move(d), now, &notSent);
    // Copied to a flag that run() tests in each round without taking the lock.
    m_backlogWaiting = m_sender.waiting();
    // The total grows only if this call held something back; the log then gets one summary per ten
    // seconds at most.
    if (m_sender.pacing().heldTotal() != heldBefore && now - m_lastHeldLogMs >= 10000) {
        m_lastHeldLogMs = now;
        qCInfo(lcThread) << m_sender.pacing().takeHeldSinceLog()
                         << "reads to devices that do not answer held back since the last report";
    }
    return sent ? length : -1;
}

// Makes one attempt on the descriptor, with m_socketLock held by the caller. Full means that a
// later try may succeed and leaves errno in *error; Failed is final for this attempt and is
// counted here.
MyThread::Try MyThread::trySendLocked(const char *data, int length, uint32_t ip, uint16_t port, int *error)
{
    sockaddr_in to;
    std::memset(&to, 0, sizeof to);
    to.sin_family = AF_INET;
    // Addresses and ports are in host order throughout this class and are turned to network order
    // only here.
    to.sin_addr.s_addr = htonl(ip);
    to.sin_port = htons(port);
    // The socket does not block: a full buffer is an answer, not a wait.
    const ssize_t sent = ::sendto(int(m_unicastFd), data, size_t(length), MSG_DONTWAIT,
                                  reinterpret_cast<const sockaddr *>(&to), sizeof to);
    if (sent >= 0) {
        ++m_counters.sent;
        return Try::Sent;
    }
    *error = errno;
    if (isFullBuffer(*error))
        return Try::Full;
    ++m_counters.failed;
    const int64_t now = steadyMs();
    if (now - m_lastFailLogMs >= 1000) {
        m_lastFailLogMs = now;
        qCWarning(lcThread).noquote() << "sendto" << dotted(ip) << port << std::strerror(*error);
    }
    return Try::Failed;
}

bool MyThread::socketPressedLocked() const
{
    int queued = 0;
    // Without a known buffer size or queue length the socket counts as not pressed, so sending is
    // not held up by a failed query.
    if (m_sendBufferBytes <= 0 || ::ioctl(int(m_unicastFd), SIOCOUTQ, &queued) != 0)
        return false;
    // Pressed from just over half: with a buffer of 200000 bytes, 100000 queued is still fine and
    // 100001 is not.
    return queued > m_sendBufferBytes / 2;
}

// Counts, logs and tells each datagram that was given up. It must be called without m_socketLock,
// which it takes per item for the counters and releases before any signal goes out, so a directly
// connected slot may send again.
void MyThread::report(const QList<UnicastSender::NotSent> &notSent)
{
    if (notSent.isEmpty())
        return;
    const int64_t now = steadyMs();
    for (const UnicastSender::NotSent &n : notSent) {
        const SendBacklog::Datagram &d = n.datagram;
        bool logIt = false;
        {
            std::lock_guard<std::mutex> locker(m_socketLock);
            // The backlog counts what it gave up itself.
            if (n.why != UnicastSender::kBacklogFull)
                ++(d.read ? m_counters.readsDropped : d.own ? m_counters.ownNotSent : m_counters.changesNotSent);
            // Items with tell set are logged each time, the others once a second at most. Because
            // now is fixed for the whole list, five items without tell give one line at the most.
            logIt = n.tell || now - m_lastFailLogMs >= 1000;
            if (logIt)
                m_lastFailLogMs = now;
        }
        if (logIt)
            qCWarning(lcThread).noquote() << (d.read ? "read" : d.own ? "own request" : "change")
                                          << describe(d.data) << "to"
                                          << (d.target.isEmpty() ? QString() : d.target.devId) << dotted(d.ip)
                                          << d.port << "not sent:" << n.why;
        tellNotSent(n);
    }
}

// Picks the signal for a datagram that was not sent. Reads and the program's own requests without
// tell end here silently; a page's change to a known device is still signalled, with tell false,
// so that the page can restore its value.
void MyThread::tellNotSent(const UnicastSender::NotSent &n)
{
    const SendBacklog::Datagram &d = n.datagram;
    // A page's change already told (the device is named in an open box) still has its page show
    // the device's value again.
    const bool pageOnly = !n.tell && !d.read && !d.own && !d.target.isEmpty() && d.page;
    if (!n.tell && !pageOnly)
        return;
    // A device's change is told by its id: its old address may be another device's now.
    if (d.target.isEmpty())
        emit coreEvents()->signal_changeNotSent(d.ip);
    else
        emit coreEvents()->signal_deviceChangeNotSent(
            d.target.devId, d.page, n.why == UnicastSender::kMoved || n.why == UnicastSender::kNoAddress,
            n.why == UnicastSender::kMoved, DeviceAsks::answerOf(d.data, d.port).ops, n.tell);
}

// Refreshes the address table for the waiting datagrams in three steps: copy the targets under the
// lock, look them up without it, store the result under it. The lookup thus keeps no sender
// waiting. A target queued in between has no entry and is not resolved in this flush.
void MyThread::lookUpWaiting()
{
    QVector<DeviceTarget> targets;
    {
        std::lock_guard<std::mutex> locker(m_socketLock);
        targets = m_sender.backlog().targets();
    }
    QHash<DeviceTarget, uint32_t> found;
    for (const DeviceTarget &t : qAsConst(targets))
        found.insert(t, DeviceSend::addressOf(t));
    std::lock_guard<std::mutex> locker(m_socketLock);
    // Replaces the whole table, so no address from an earlier round survives.
    m_waitingAddresses = std::move(found);
}

// Notes that the device at ip is alive. reply is true for a datagram on the unicast socket and
// false for one on the multicast socket. UnansweredChanges is told before the lock is taken, so
// its code does not run under it.
void MyThread::heard(uint32_t ip, bool reply)
{
    UnansweredChanges::heard(ip);
    std::lock_guard<std::mutex> locker(m_socketLock);
    m_sender.heard(ip, steadyMs(), reply);
}

void MyThread::notSentBoxClosed()
{
    std::lock_guard<std::mutex> locker(m_socketLock);
    m_sender.toldClosed();
}

MyThread::SendCounters MyThread::sendCounters() const
{
    std::lock_guard<std::mutex> locker(m_socketLock);
    // A copy taken under the lock, so the figures belong together. The backlog's own refusals are
    // added below; report() leaves those out, so they are not counted twice.
    SendCounters c = m_counters;
    c.heldReads = m_sender.pacing().heldTotal();
    c.resent = m_sender.resent();
    c.readsDropped += m_sender.backlog().readsDropped();
    c.changesNotSent += m_sender.backlog().changesRefused();
    c.ownNotSent += m_sender.backlog().ownRefused();
    return c;
}

uint16_t MyThread::unicastPort() const
{
    std::lock_guard<std::mutex> locker(m_socketLock);
    // The system picks this port at bind time, so it differs between runs; 0 means that no run has
    // a socket open.
    return unicastSocket ? m_unicastPort : 0;
}

// The life of the thread: find the interface, open the sockets, loop until stop, then take
// everything down. The sockets are created and deleted in here because a QUdpSocket belongs to the
// thread that made it.
void MyThread::run()
{
    const uint32_t selected = g_selectedIp;
    QNetworkInterface iface;
    uint32_t netmask = 0;
    bool found = false;
    const QList<QNetworkInterface> all = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &candidate : all) {
        for (const QNetworkAddressEntry &entry : candidate.addressEntries()) {
            const QHostAddress a = entry.ip();
            if (a.protocol() == QAbstractSocket::IPv4Protocol && a.toIPv4Address() == selected) {
                iface = candidate;
                netmask = entry.netmask().toIPv4Address();
                found = true;
                break;
            }
        }
        if (found)
            break;
    }
    // No interface carries the selected address: the run ends before any socket exists, with
    // g_boundIp 0 and stop set.
    if (!found) {
        g_boundIp = 0;
        stop = true;
        return;
    }
    g_boundIp = selected;
    // Given before the first datagram is read, so the library knows its address when its handlers
    // run.
    userCallLib_setLocalAddress(selected, netmask);

    // The multicast and SAP ports are fixed, so they are bound shared; otherwise a second socket
    // on this host using them would make the bind fail.
    const auto shared = QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint;
    auto *mcastSocket = new QUdpSocket;
    bindOrReport(mcastSocket, QHostAddress(QHostAddress::AnyIPv4), kDevicePort, shared, __LINE__);
    joinOrReport(mcastSocket, "239.0.0.188", iface, __LINE__);
    joinOrReport(mcastSocket, "239.0.0.189", iface, __LINE__);
    auto *sapSocket = new QUdpSocket;
    bindOrReport(sapSocket, QHostAddress(QHostAddress::AnyIPv4), kSapPort, shared, __LINE__);
    joinOrReport(sapSocket, "239.255.255.255", iface, __LINE__);
    auto *ucastSocket = new QUdpSocket;
    // Port 0 lets the system choose a free one. Bound to the selected address, the socket sends
    // from it, and devices can answer to that port.
    bindOrReport(ucastSocket, QHostAddress(selected), 0, QUdpSocket::DefaultForPlatform, __LINE__);

    {
        std::lock_guard<std::mutex> locker(m_socketLock);
        unicastSocket = ucastSocket;
        // Other threads send through this descriptor and leave the QUdpSocket alone, which is not
        // made for use from several threads. -1 after a failed bind makes sendDatagram() refuse.
        m_unicastFd =
            ucastSocket->state() == QAbstractSocket::BoundState ? ucastSocket->socketDescriptor() : -1;
        m_unicastPort = ucastSocket->localPort();
        int size = 0;
        socklen_t sizeLength = sizeof size;
        m_sendBufferBytes = m_unicastFd >= 0 && ::getsockopt(int(m_unicastFd), SOL_SOCKET, SO_SNDBUF, &size,
                                                             &sizeLength) == 0
                                ? size
                                : 0;
    }

    // One byte more than a read may fill, for the terminator that readOne() writes.
    char buffer[kBufferSize + 1];
    QElapsedTimer clock;
    clock.start();
    while (!stop) {
        // The addresses are looked up before the flush, since the sender finds a device's current
        // address only in the table that lookUpWaiting() fills.
        if (m_backlogWaiting) {
            lookUpWaiting();
            QList<UnicastSender::NotSent> notSent;
            {
                std::lock_guard<std::mutex> locker(m_socketLock);
                m_sender.flush(steadyMs(), &notSent);
                // Good for this flush only: a device's datagrams wait until it is looked up again.
                m_waitingAddresses.clear();
                m_backlogWaiting = m_sender.waiting();
            }
            // Called after the block has released the lock, which report() takes itself.
            report(notSent);
        }
        uint32_t from = 0;
        bool readAny = false;
        // A device's announcement or reply: it answers again (SAP comes from stream sources).
        if (readOne(mcastSocket, buffer, &libraryMcast, &MyThread::handleUdpMcast, &from)) {
            heard(from, false);
            readAny = true;
        }
        // The operator |= evaluates its right side in any case, so the SAP socket is read even if
        // the multicast socket had data. One datagram per socket and round keeps a busy socket
        // from starving the others.
        readAny |= readOne(sapSocket, buffer, &librarySap, &MyThread::handleUdpSap, &from);
        if (readOne(ucastSocket, buffer, &libraryGui, &MyThread::handleUdpUnicast, &from)) {
            heard(from, true);
            readAny = true;
        }
        // The tick runs under a flood of datagrams too.
        if (!readAny)
            QThread::msleep(5);
        // Ticks are at least 20 ms apart, and more when a round takes longer, so the tick counts
        // used in onTick() are lower bounds in time.
        if (clock.elapsed() >= kTickMs) {
            clock.restart();
            onTick();
            userCallLib_tick(kTickMs);
        }
    }

    {
        // The descriptor is withdrawn under the lock before the sockets are closed. Otherwise a
        // sender could still use its number after the system had given it to another file.
        std::lock_guard<std::mutex> locker(m_socketLock);
        unicastSocket = nullptr;
        m_unicastFd = -1;
        m_unicastPort = 0;
        if (m_sender.waiting())
            qCWarning(lcThread) << m_sender.backlog().count()
                                << "datagrams still waiting to be sent are dropped: the receive thread ends";
        // Drops what still waits, so the next run does not send datagrams meant for the earlier
        // one.
        m_sender.reset();
        m_backlogWaiting = false;
    }
    mcastSocket->close();
    sapSocket->close();
    ucastSocket->close();
    stop = true;
    delete mcastSocket;
    delete sapSocket;
    delete ucastSocket;
}

// The periodic work of the receive thread: lost name pages, two slow refresh signals, and the
// countdowns for blinking and held-off devices.
void MyThread::onTick()
{
    ReplyDispatcher::resendLostNamePages(QDeadlineTimer::current().deadline());
    CoreEvents *events = coreEvents();
    ++g_uiRefreshTicks;
    ++g_devInfoTicks;
    // Fires on the 51st tick, after about 1020 ms.
    if (g_uiRefreshTicks > 50) {
        g_uiRefreshTicks = 0;
        // Many requests within that second merge into one signal. The exchange reads and clears in
        // one step, so a request made just afterwards is kept for the next round.
        if (g_refreshUiPending.exchange(false))
            emit events->signal_refreshUi();
    }
    // Fires on the 151st tick, after about three seconds, whether or not anything was requested.
    if (g_devInfoTicks > 150) {
        g_devInfoTicks = 0;
        emit events->signal_refreshDevInfoUi();
    }

    // Ids are collected under the mutex and signalled after it is released, so a directly
    // connected slot may lock the blink map itself.
    QStringList unblink;
    {
        QMutexLocker locker(&g_blinkMapMutex);
        for (auto it = g_blinkMap.begin(); it != g_blinkMap.end();) {
            // A value of 3 survives two ticks and is removed on the third; 1 or less goes on the
            // next tick.
            if (--it.value() > 0) {
                ++it;
            } else {
                unblink << it.key();
                it = g_blinkMap.erase(it);
            }
        }
    }
    for (const QString &devId : qAsConst(unblink))
        emit events->signal_unBlinkingDev(devId);

    for (auto it = g_holdOffMap.begin(); it != g_holdOffMap.end();) {
        // The ttl is cleared before the countdown, so the last tick of an entry still counts. An
        // id the library does not know is counted down all the same.
        if (s_lib_dev *dev = userCallLib_getDevById(it.key().toUtf8().constData()))
            dev->ttl = 0;
        if (--it.value() > 0)
            ++it;
        else
            it = g_holdOffMap.erase(it);
    }
}

void MyThread::handleUdpMcast(const char *data, int length, uint32_t senderIp, uint16_t senderPort)
{
    Q_UNUSED(senderPort)
    const QByteArray text = datagramText(data, length);
    // Announcements come at hundreds a second and concern the library only: a plain flat object
    // with neither a clock event nor a blink request is left without building a document.
    FlatJson flat;
    // Text that this quick parser does not accept, such as nested or broken JSON, goes on to the
    // full parser below.
    if (flat.parse(text.constData(), text.size())) {
        const char *event = nullptr;
        int eventLength = 0;
        // An empty or non-string event counts as none, which agrees with the isEmpty() test on the
        // full document further down.
        const bool hasEvent =
            flat.value("event", &event, &eventLength) == FlatJson::String && eventLength > 0;
        if (!hasEvent && flat.string("ops") != "devReqGuiBlink")
            return;
    }
    QJsonObject o = jsonObjectOrReport(text, __FILE__, "MyThread::handleUdpMcast", __LINE__);
    const QString ops = o.value(QLatin1String("ops")).toString();
    const QString event = o.value(QLatin1String("event")).toString();
    // An event takes precedence over a blink request in the same message. Its "ops" is overwritten
    // and the sender's address added, so receivers of the signal can tell it from other messages
    // and know its source.
    if (!event.isEmpty()) {
        o.insert(QStringLiteral("ops"), QStringLiteral("clockEvent"));
        o.insert(QStringLiteral("remoteIp"), dotted(senderIp));
        emit coreEvents()->signal_recv_message(
            QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
    } else if (ops == QLatin1String("devReqGuiBlink")) {
        qCDebug(lcThread).noquote() << "MainWindow"
                                    << "handleUdpMcast => ops:" << ops << ":" << logSafeText(o);
        emit coreEvents()->signal_blinkingDev(o.value(QLatin1String("devId")).toString());
    }
}

// Passes stream announcements to the log view. While that view is hidden it returns before any
// text is built.
void MyThread::handleUdpSap(const char *data, int length, uint32_t senderIp, uint16_t senderPort)
{
    Q_UNUSED(senderIp)
    Q_UNUSED(senderPort)
    if (!g_logViewShown)
        return;
    // A negative length becomes 0, and longer datagrams are cut to 1023 bytes.
    QByteArray bytes(data, qMin(qMax(length, 0), 1023));
    // Zero bytes can occur in the binary part ahead of the text; replaced, they cannot end the
    // string before the SDP type is reached.
    bytes.replace('\0', '-');
    const QString text = QString::fromUtf8(bytes);
    if (text.contains(QLatin1String("application/sdp")))
        emit coreEvents()->signal_sapText(text);
}

// Runs on the receive thread, after the library has handled the same datagram.
void MyThread::handleUdpUnicast(const char *data, int length, uint32_t senderIp, uint16_t senderPort)
{
    ReplyDispatcher::handleUdpUnicast(data, length, senderIp, senderPort);
}
