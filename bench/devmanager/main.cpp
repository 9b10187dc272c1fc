// Feeds the device-manager library the traffic of a full network (1024 devices with 64 x 64
// channels and 8 streams of each kind) and prints:
//   announcements and SAP datagrams handled per second on one core, the table replies per
//   second, the time of one tick with every device fully polled, and the peak memory.
//
// bench_devmanager [seconds per measurement, default 2]

#include "pvo_lib/DevManager.h"
#include "pvo_lib/libhooks.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVector>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Device numbers run from 0 to 1023. deviceIp() and groupOf() pack them into address bits, so a
// larger network has to fit those fields too.
constexpr int kDevices = 1024;
constexpr int kChannels = 64;
constexpr int kStreams = 8;
// Entries in one reply at most: a 64-channel table takes four pages, an 8-stream table fits in
// one.
constexpr int kPage = 16;

// The device number fills the low 16 bits, and main() reads it back from there to know which
// device a request is for. Device 300 is 10.1.1.44.
uint32_t deviceIp(int i)
{
    return (10u << 24) | (1u << 16) | uint32_t(i); // 10.1.x.y: only numbers, nothing is sent
}

QString dotted(uint32_t ip)
{
    return QString::fromLatin1(ipToText(ip));
}

QByteArray compact(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// All values, numbers too, travel as JSON strings. The "ip" is the same address main() passes as
// the datagram's sender.
QByteArray announcement(int i)
{
    // Only the number of digits is used, as the last part of the clock id: device 300 ends in
    // 01-2c-03. The two parts before it already make the id unique.
    const QString n = QString::number(i);
    return compact({{"ops", "iAmTambrel"},
                    {"devId", QStringLiteral("BENCH-%1").arg(i, 4, 10, QLatin1Char('0'))},
                    {"name", QStringLiteral("Stage box %1").arg(i)},
                    {"ip", dotted(deviceIp(i))},
                    {"port", "9991"},
                    {"chNumRx", QString::number(kChannels)},
                    {"chNumTx", QString::number(kChannels)},
                    {"ucastNumRx", QString::number(kStreams)},
                    {"ucastNumTx", QString::number(kStreams)},
                    {"mcastNumRx", QString::number(kStreams)},
                    {"mcastNumTx", QString::number(kStreams)},
                    {"sampleRate", "48000"},
                    {"sampleByteNum", "3"},
                    {"pFrameNum", "48"},
                    {"dscp", "46"},
                    {"delayUs", "1000"},
                    {"myClkId", QStringLiteral("00-1D-C1-FF-FE-%1-%2-%3")
                                    .arg(i >> 8, 2, 16, QLatin1Char('0'))
                                    .arg(i & 0xFF, 2, 16, QLatin1Char('0'))
                                    .arg(n.size(), 2, 10, QLatin1Char('0'))},
                    {"gmClkId", "00-1D-C1-FF-FE-00-00-01"},
                    {"model", "kvr1616"},
                    {"phyChNumRx", "16"},
                    {"phyChNumTx", "16"}});
}

// The stream takes the low three bits and the device the bits above, so no two streams share a
// group while stream numbers stay below 8 and device numbers below 8192. Device 300, stream 5
// gives 2405 in the low 16 bits: 239.69.9.101.
uint32_t groupOf(int dev, int stream)
{
    return (239u << 24) | (69u << 16) | (uint32_t(dev) << 3) | uint32_t(stream);
}

// A complete SAP announcement: an 8-byte header with the sender's address, the payload type, then
// the SDP text.
QByteArray sap(int dev, int stream)
{
    const QByteArray src = ipToText(deviceIp(dev));
    const QByteArray dst = ipToText(groupOf(dev, stream));
    // The session id packs device and stream as the group address does, so it differs for every
    // stream: device 1, stream 2 gives 10.
    QByteArray body = "v=0\r\no=- " + QByteArray::number(dev * 8 + stream) + " 0 IN IP4 " + src + "\r\n";
    body += "s=Stage box " + QByteArray::number(dev) + " out " + QByteArray::number(stream) + "\r\n";
    body += "c=IN IP4 " + dst + "/32\r\nt=0 0\r\na=clock-domain:PTPv2 0\r\n";
    body += "m=audio 5004 RTP/AVP 98\r\na=rtpmap:98 L24/48000/8\r\n";
    body += "a=source-filter: incl IN IP4 " + dst + " " + src + "\r\n";
    body += "a=ptime:1\r\na=ts-refclk:ptp=IEEE1588-2008:00-1D-C1-FF-FE-00-00-01:0\r\n";
    body += "a=mediaclk:direct=0\r\na=recvonly\r\n";
    // Bytes left at zero mean no authentication data and a message id hash of 0. The first byte
    // holds version 1 in its top three bits, and its clear flags mean an IPv4 origin, an
    // announcement, no encryption and no compression.
    QByteArray d(8, '\0');
    d[0] = char(0x20);
    const uint32_t origin = deviceIp(dev);
    d[4] = char(origin >> 24);
    d[5] = char(origin >> 16);
    d[6] = char(origin >> 8);
    d[7] = char(origin);
    d += QByteArray("application/sdp", 16); // with its NUL
    return d + body;
}

// Channel count, port and sample width agree with what sap() announces: 8 channels of L24, which
// is 3 bytes a sample, on port 5004.
QJsonObject sdpObject(uint32_t src, uint32_t dst)
{
    return {{"chNum", "8"},       {"dstIp", dotted(dst)}, {"dstPort", "5004"},
            {"rtpTsOffset", "0"}, {"sampleByteNum", "3"}, {"srcIp", dotted(src)}};
}

// Eight consecutive channel ids. Callers pass the stream number times 8, so the eight streams
// cover channels 0 to 63 without overlap.
QJsonArray channels(int first)
{
    QJsonArray a;
    for (int k = 0; k < 8; ++k)
        a.append(QString::number(first + k));
    return a;
}

// The device's answer to one poll request.
QByteArray reply(int dev, const QString &ops, int idStart)
{
    int count = kStreams;
    if (ops == QLatin1String("getAllRxCh") || ops == QLatin1String("getAllRtpCh"))
        count = kChannels;
    // One past the last id in this page. A channel request from 48 gives 64, a stream request from
    // 0 gives 8; a start at or past the end gives an empty array.
    const int idNext = std::min(idStart + kPage, count);
    QJsonArray arr;
    for (int id = idStart; id < idNext; ++id) {
        const QString sid = QString::number(id);
        if (ops == QLatin1String("getAllRxCh"))
            arr.append(QJsonObject{{"id", sid}, {"rtpChId", sid}});
        else if (ops == QLatin1String("getAllRtpCh"))
            arr.append(
                QJsonObject{{"id", sid}, {"srcChId", sid}, {"srcDevId", QStringLiteral("BENCH-0000")}});
        else if (ops.endsWith(QLatin1String("Rx")))
            arr.append(QJsonObject{{"active", "1"},
                                   {"id", sid},
                                   {"rtpChIdArr", channels(id * 8)},
                                   {"sdp", sdpObject(deviceIp((dev + 1) % kDevices), groupOf(dev, id))}});
        else if (ops.endsWith(QLatin1String("Tx")))
            arr.append(QJsonObject{{"id", sid},
                                   {"name", QStringLiteral("out %1").arg(id)},
                                   {"sdp", sdpObject(deviceIp(dev), groupOf(dev, id))},
                                   {"srcChIdArr", channels(id * 8)}});
        else
            arr.append(sid);
    }
    return compact({{"arr", arr},
                    {"idNext", QString::number(idNext)},
                    {"idStart", QString::number(idStart)},
                    {"ops", ops},
                    {"result", "succ"}});
}

struct Request
{
    uint32_t ip;
    QByteArray text;
};
// Filled by the send hook while the library runs; the poll loop empties it before each tick so
// that it sees that tick's requests alone.
QVector<Request> g_requests;

double rate(long long count, qint64 ns)
{
    return double(count) * 1e9 / double(ns);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Text that is not a number counts as 0, and the timed loops then run no round at all.
    const qint64 budgetNs = qint64((argc > 1 ? std::atof(argv[1]) : 2.0) * 1e9);
    // Installed before the first datagram so that no request is missed. The bytes are copied
    // because they are read only after the library call has returned; returning the length reports
    // the whole datagram as sent.
    setSendUdpHook([](const char *data, int length, uint32_t ip, uint16_t) {
        g_requests.append({ip, QByteArray(data, length)});
        return length;
    });

    // Built ahead so that formatting stays out of the measured times. The SAP datagrams lie device
    // by device, stream s of device i at index i * 8 + s.
    QVector<QByteArray> announcements;
    QVector<QByteArray> saps;
    for (int i = 0; i < kDevices; ++i) {
        announcements.append(announcement(i));
        for (int s = 0; s < kStreams; ++s)
            saps.append(sap(i, s));
    }
    // An untimed round that fills the table, so the timed rounds below meet known devices.
    for (int i = 0; i < kDevices; ++i)
        userCallLib_handleUdp_mcast(announcements[i].constData(), announcements[i].size(), deviceIp(i), 9996);
    std::printf("devices in the table: %d\n", userCallLib_getAllDev().size());

    // Announcements of known devices, round after round.
    QElapsedTimer timer;
    long long handled = 0;
    timer.start();
    // The time is checked between whole rounds, so a run may exceed its budget; the rate uses the
    // time really taken.
    while (timer.nsecsElapsed() < budgetNs) {
        for (int i = 0; i < kDevices; ++i)
            userCallLib_handleUdp_mcast(announcements[i].constData(), announcements[i].size(), deviceIp(i),
                                        9996);
        handled += kDevices;
    }
    std::printf("announcements: %.0f datagrams/s (%d devices, %lld handled)\n",
                rate(handled, timer.nsecsElapsed()), kDevices, handled);

    // Poll every table to completion, answering each request with its page.
    QVector<QPair<uint32_t, QByteArray>> replies;
    long long replyCount = 0;
    qint64 replyNs = 0;
    int ticks = 0;
    // Ends at the first tick that asks for nothing, which is counted in ticks as well. This relies
    // on the library asking at every tick until its tables are complete.
    for (;;) {
        g_requests.clear();
        userCallLib_tick(20);
        ++ticks;
        if (g_requests.isEmpty())
            break;
        replies.clear();
        for (const Request &r : qAsConst(g_requests)) {
            const QJsonObject o = QJsonDocument::fromJson(r.text).object();
            const int dev = int(r.ip & 0xFFFF);
            replies.append(
                {r.ip, reply(dev, o.value("ops").toString(), o.value("idStart").toString().toInt())});
        }
        // Timed from here so that parsing the requests and building the replies do not count, only
        // the library's handling.
        timer.restart();
        for (const auto &rep : qAsConst(replies))
            userCallLib_handleUdp_gui(rep.second.constData(), rep.second.size(), rep.first);
        replyNs += timer.nsecsElapsed();
        replyCount += replies.size();
    }
    // A count below the number of devices would show that polling stopped before every table was
    // read.
    int complete = 0;
    for (s_lib_dev *d : userCallLib_getAllDev())
        complete += isRouteComplete(d) ? 1 : 0;
    std::printf("table replies: %.0f datagrams/s (%lld replies, %d ticks, %d devices complete)\n",
                rate(replyCount, replyNs), replyCount, ticks, complete);

    // SAP: every device's 8 streams; the table keeps 1024 groups, the others find it full.
    for (const QByteArray &d : qAsConst(saps))
        userCallLib_handleUdp_sap(d.constData(), d.size(), 0, 9875);
    handled = 0;
    timer.restart();
    while (timer.nsecsElapsed() < budgetNs) {
        // Each round offers all 8192 streams, so the rate mixes updates of known groups with
        // announcements that find no room.
        for (const QByteArray &d : qAsConst(saps))
            userCallLib_handleUdp_sap(d.constData(), d.size(), 0, 9875);
        handled += saps.size();
    }
    std::printf("SAP: %.0f datagrams/s (%d streams announced, %d in the table)\n",
                rate(handled, timer.nsecsElapsed()), saps.size(), userCallLib_getAllMcast().size());
    handled = 0;
    timer.restart();
    while (timer.nsecsElapsed() < budgetNs) {
        // The first 1024 datagrams are the 8 streams of devices 0 to 127. They were also the first
        // ones offered above, so theirs are the groups the table holds.
        for (int i = 0; i < kDevices; ++i)
            userCallLib_handleUdp_sap(saps[i].constData(), saps[i].size(), 0, 9875);
        handled += kDevices;
    }
    std::printf("SAP, known groups only: %.0f datagrams/s\n", rate(handled, timer.nsecsElapsed()));

    // One tick with every device complete: ageing of both tables and a poll pass that sends nothing.
    g_requests.clear();
    const int tickRuns = 2000; // 40 s of library time, well inside the 120 s lifetime
    qint64 worst = 0;
    timer.restart();
    // Times each tick for the worst case, while the outer timer covers the whole loop for the
    // mean.
    QElapsedTimer one;
    for (int i = 0; i < tickRuns; ++i) {
        one.start();
        userCallLib_tick(20);
        worst = std::max(worst, one.nsecsElapsed());
    }
    // Nanoseconds over runs, then to microseconds: 50,000,000 ns over 2000 ticks is 25 us.
    const double meanUs = double(timer.nsecsElapsed()) / tickRuns / 1000.0;
    std::printf("tick: %.2f us mean, %.2f us worst (%d devices, %d streams, %d requests sent)\n", meanUs,
                double(worst) / 1000.0, userCallLib_getAllDev().size(), userCallLib_getAllMcast().size(),
                g_requests.size());

    // Linux gives ru_maxrss in kilobytes. It is the peak of the whole process, the prepared
    // datagrams and replies included.
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak memory: %.1f MB\n", double(usage.ru_maxrss) / 1024.0);
    return 0;
}
