/*
 * Gives a test an emptied controller and library, feeds them datagrams as if they had come from
 * the network, and records what would be sent. Announcements and SAP texts go into the library's
 * own receive handlers, while replies go straight to the reply dispatcher. Outgoing data comes
 * back through the send hook into a list guarded by a mutex, which the test reads and clears. The
 * library, registry and account stores are shared by the whole process, so only one fixture may
 * live at a time.
 */
#include "dispatchfixture.h"

#include "core/askedreplies.h"
#include "core/deviceaccount.h"
#include "core/deviceasks.h"
#include "core/deviceeventhandler.h"
#include "core/deviceregistry.h"
#include "core/mythread.h"
#include "core/pendingdevicereplies.h"
#include "core/replydispatcher.h"
#include "core/startupqueries.h"
#include "ipaddr.h"
#include "pvo_lib/DevManager.h"
#include "pvo_lib/libhooks.h"
#include "waitlimits.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonDocument>

uint32_t ipOf(const char *dotted)
{
    return ipStringToU32(dotted);
}

DispatchFixture::DispatchFixture()
{
    MyThread::installLibraryHooks();
    // Set after installLibraryHooks, so the recorder is the send hook in force. It captures this
    // and so depends on the fixture being alive. Returning length reports the whole datagram as
    // sent.
    setSendUdpHook([this](const char *data, int length, uint32_t ip, uint16_t port) {
        QMutexLocker locker(&m_mutex);
        m_sent.append(SentDatagram{QString::fromUtf8(data, length), ip, port});
        return length;
    });
    // Expiry runs before the stores below are cleared, so anything it leaves in them is emptied
    // too.
    clearLibrary();
    // What the program knew of devices outlives their records; a fixture starts as a new program.
    DeviceAccounts::clear();
    g_deviceRegistry->clear();
    g_holdOffMap.clear();
    PendingDeviceReplies::clear();
    AskedReplies::clear();
    DeviceAsks::clear(DeviceAsks::NamePages);
}

DispatchFixture::~DispatchFixture()
{
    // Queries of devices added by the test finish before the next test listens.
    QDeadlineTimer deadline(WaitLimits::generousMs());
    // Each pass handles events for at most 5 ms. The deadline keeps a query that never ends from
    // hanging the run; the teardown then goes on regardless.
    while (StartupQueries::inFlight() > 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    MyThread::installLibraryHooks();
    clearLibrary();
    DeviceAccounts::clear();
    g_deviceRegistry->clear();
    g_holdOffMap.clear();
}

void DispatchFixture::announce(const QString &devId, const QString &ip, const QJsonObject &extra)
{
    QJsonObject o{{QStringLiteral("ops"), QStringLiteral("iAmTambrel")},
                  {QStringLiteral("devId"), devId},
                  {QStringLiteral("name"), QStringLiteral("name-") + devId},
                  {QStringLiteral("ip"), ip},
                  {QStringLiteral("port"), QStringLiteral("9998")},
                  {QStringLiteral("chNumRx"), QStringLiteral("8")},
                  {QStringLiteral("chNumTx"), QStringLiteral("8")},
                  {QStringLiteral("phyChNumRx"), QStringLiteral("2")},
                  {QStringLiteral("phyChNumTx"), QStringLiteral("2")},
                  {QStringLiteral("sampleRate"), QStringLiteral("48000")},
                  {QStringLiteral("sampleByteNum"), QStringLiteral("3")},
                  {QStringLiteral("model"), QStringLiteral("kvr208")},
                  {QStringLiteral("myClkId"), QStringLiteral("00-1d-c1-ff-fe-12-34-56")}};
    // insert replaces a key already present, so extra can override any default, for example port,
    // but cannot remove a field.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        o.insert(it.key(), it.value());
    const QByteArray text = QJsonDocument(o).toJson(QJsonDocument::Compact);
    // The sender address comes from the ip argument, so an "ip" in extra changes only the text of
    // the announcement.
    userCallLib_handleUdp_mcast(text.constData(), text.size(), ipOf(ip.toLatin1().constData()), 9996);
}

void DispatchFixture::silence(const QString &devId)
{
    // The library record and the account each keep their own time, so both are aged, by one
    // millisecond more than the limit. With no library record, only the account is.
    if (s_lib_dev *d = userCallLib_getDevById(devId.toUtf8().constData()))
        d->heardMs -= LIB_SILENT_MS + 1;
    DeviceAccounts::backdate(devId, LIB_SILENT_MS + 1);
}

void DispatchFixture::addDevice(const QString &devId, const QString &ip, const QJsonObject &extra)
{
    announce(devId, ip, extra);
    DeviceAccounts::establish(devId, 1000); // there a while before anything else names it
    const s_lib_dev *lib = findDevRecordByDevId(devId);
    if (lib)
        g_deviceRegistry->insertDevDetail(DeviceEventHandler::newRecord(*lib));
}

void DispatchFixture::announceStream(const QString &name, const QString &group, const QString &source,
                                     int channels)
{
    // SAP header: version 1 with an IPv4 origin, no authentication, message id hash, origin.
    QByteArray d("\x20\x00\x12\x34\xc0\x00\x02\x0a", 8);
    d += QByteArray("application/sdp", 16); // with its NUL
    // The three texts fill %1 to %3 together, which leaves %4 for the channel count: 2 channels
    // give L24/48000/2.
    d += QStringLiteral("v=0\r\no=- 1 0 IN IP4 %1\r\ns=%2\r\nc=IN IP4 %3/32\r\nt=0 0\r\n"
                        "m=audio 5004 RTP/AVP 98\r\na=rtpmap:98 L24/48000/%4\r\na=ptime:1\r\n"
                        "a=ts-refclk:ptp=IEEE1588-2008:00-1D-C1-FF-FE-12-34-56:0\r\n"
                        "a=mediaclk:direct=0\r\n")
             .arg(source, name, group)
             .arg(channels)
             .toUtf8();
    userCallLib_handleUdp_sap(d.constData(), d.size(), ipOf(source.toLatin1().constData()), 9875);
}

void DispatchFixture::clearLibrary()
{
    userCallLib_expireAll();
    userCallLib_tick(20);
}

QList<SentDatagram> DispatchFixture::sent() const
{
    // The list is returned by value under the lock, so a caller can walk it while later sends are
    // still being recorded.
    QMutexLocker locker(&m_mutex);
    return m_sent;
}

void DispatchFixture::clearSent()
{
    QMutexLocker locker(&m_mutex);
    m_sent.clear();
}

void DispatchFixture::reply(const QString &text, const QString &fromIp)
{
    const QByteArray bytes = text.toUtf8();
    ReplyDispatcher::handleUdpUnicast(bytes.constData(), bytes.size(), ipOf(fromIp.toLatin1().constData()),
                                      9998);
}
