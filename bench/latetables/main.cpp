// Route table polling against devices that answer late, on the library's own clock (no real
// time passes): each device answers every table read after a delay of its own kind (steady,
// drawn per answer from a range, turning slow or fast at or near the first change), some twice,
// lost or out of order, from its tables as they were when the request came. After a first read
// and 20 s of quiet, the device's tables change twice, 1 s apart; the run then watches 150 s.
// Prints, per kind of device over many seeded runs:
//   requests per second per table (over the watch, and while a read is under way),
//   time from the last change until the library holds the device's tables for good (mean, worst),
//   runs that ended with a wrong table, runs past (pages + 1) x longest delay + 2 s;
//   and for a stream page whose request made the last change and whose answer timed out 5 s
//   after it: time from the change until the read the page then asks for is stored (mean,
//   worst), runs past the same bound, and the page's lists made from a wrong table.
//
// bench_latetables [runs per kind, default 40]
// TL_BENCH_PAGE_FORCE=1: the page asks for a read begun after its ask, as it did before reads
// were marked (a read begun since its request was thrown away).

#include "pvo_lib/DevManager.h"
#include "pvo_lib/libhooks.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QVector>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace {

const char *const kOps[LibTableCount] = {"getAllRxCh",          "getAllRtpCh",        "getAllUcastRx",
                                         "getAllUcastTx",       "getAllMcastRx",      "getAllMcastTx",
                                         "getAllActiveUcastId", "getAllActiveMcastId"};
// Receive channels, unicast rx/tx, multicast rx/tx; entries per page.
constexpr int kCh = 8, kUcast = 2, kMcastRx = 2, kMcastTx = 6, kPage = 4;
constexpr uint32_t kIp = (10u << 24) | (2u << 16) | 1u; // only a number: nothing is sent
constexpr int kTick = 20;

struct Kind
{
    const char *name;
    int loMs, hiMs;           // per-answer delay before the switch
    int afterLoMs, afterHiMs; // from the first change on
    int switchSpreadMs;       // the switch comes this much before or after the first change, at random
    bool twice;
    int loseEvery;
};

int countOf(int table)
{
    const int c[LibTableCount] = {kCh, kCh, kUcast, kUcast, kMcastRx, kMcastTx, kUcast, kMcastRx};
    return c[table];
}

QJsonObject sdp(int id, int version)
{
    return {{"chNum", "2"},
            {"dstIp", QStringLiteral("239.9.0.%1").arg(id)},
            {"dstPort", QString::number(5004 + version)},
            {"rtpTsOffset", "0"},
            {"sampleByteNum", "3"},
            {"srcIp", "10.2.0.1"}};
}

// The device's answer to one request, from its tables at the given version.
QByteArray answer(int table, int idStart, int version)
{
    const int idNext = std::min(std::max(idStart, 0) + kPage, countOf(table));
    QJsonArray arr;
    for (int id = idStart; id < idNext; ++id) {
        const QString sid = QString::number(id);
        const bool active = (id + version) % 2 == 0;
        switch (table) {
        case LibRxCh:
            arr.append(QJsonObject{{"id", sid}, {"rtpChId", QString::number((id + version) % 7)}});
            break;
        case LibRtpCh:
            arr.append(QJsonObject{
                {"id", sid}, {"srcChId", QString::number(id + 100 * version)}, {"srcDevId", "SRC"}});
            break;
        case LibUcastRx:
        case LibMcastRx:
            arr.append(QJsonObject{{"active", active ? "1" : "0"},
                                   {"id", sid},
                                   {"rtpChIdArr", QJsonArray{sid}},
                                   {"sdp", sdp(id, version)}});
            break;
        case LibUcastTx:
        case LibMcastTx:
            arr.append(QJsonObject{{"id", sid},
                                   {"name", QStringLiteral("v%1-%2").arg(version).arg(id)},
                                   {"sdp", sdp(id, version)},
                                   {"srcChIdArr", QJsonArray{sid}}});
            break;
        default:
            if (active)
                arr.append(sid);
        }
    }
    return QJsonDocument(QJsonObject{{"arr", arr},
                                     {"idNext", QString::number(idNext)},
                                     {"idStart", QString::number(idStart)},
                                     {"ops", kOps[table]},
                                     {"result", "succ"}})
        .toJson(QJsonDocument::Compact);
}

// The entries as the device holds them (a late answer of a first page may leave the table
// incomplete a while longer: its entries stay right).
bool libraryHolds(const s_lib_dev *d, int version)
{
    if (!d)
        return false;
    for (int id = 0; id < kCh; ++id) {
        if (d->rxChMap[id] != (id + version) % 7 || d->rtpChTable[id].srcChId != id + 100 * version)
            return false;
    }
    for (int id = 0; id < kUcast; ++id) {
        if (d->ucastRxTable[id].active != ((id + version) % 2 == 0) ||
            d->ucastRxTable[id].sdp.dstPort != 5004 + version ||
            d->ucastTxTable[id].sdp.dstPort != 5004 + version)
            return false;
    }
    for (int id = 0; id < kMcastRx; ++id) {
        if (d->mcastRxTable[id].active != ((id + version) % 2 == 0) ||
            d->mcastRxTable[id].sdp.dstPort != 5004 + version)
            return false;
    }
    for (int id = 0; id < kMcastTx; ++id) {
        if (QByteArray(d->mcastTxTable[id].name) != QStringLiteral("v%1-%2").arg(version).arg(id).toUtf8())
            return false;
    }
    return true;
}

QByteArray announcement()
{
    return QJsonDocument(QJsonObject{{"ops", "iAmTambrel"},
                                     {"devId", "LATE"},
                                     {"name", "late"},
                                     {"ip", "10.2.0.1"},
                                     {"port", "9991"},
                                     {"chNumRx", QString::number(kCh)},
                                     {"chNumTx", "8"},
                                     {"ucastNumRx", QString::number(kUcast)},
                                     {"ucastNumTx", QString::number(kUcast)},
                                     {"mcastNumRx", QString::number(kMcastRx)},
                                     {"mcastNumTx", QString::number(kMcastTx)}})
        .toJson(QJsonDocument::Compact);
}

struct Pending
{
    qint64 dueMs;
    qint64 order;
    QByteArray text;
};

QVector<QByteArray> g_sent;

struct Result
{
    double requestsPerTableSecond; // over the watch
    double readingRate;            // per table, over the ticks that sent to it
    qint64 convergedMs;            // from the last change; -1: wrong at the end
    qint64 boundMs;
    qint64 pageMs;  // from the last change until the page's asked read is stored; -1: never
    bool pageWrong; // the library's table was not the device's when that read was stored
};

constexpr qint64 kPageAskMs = 5000; // the stream page's reply limit

Result runOnce(const Kind &kind, unsigned seed)
{
    std::mt19937 random(seed);
    const QByteArray ann = announcement();
    userCallLib_handleUdp_mcast(ann.constData(), ann.size(), kIp, 9996);
    QVector<Pending> queue;
    qint64 now = 0, order = 0, longest = 0;
    int version = 0;
    bool switched = false;
    qint64 switchAt = -1; // set at the first change
    long long requests = 0, sendingTicks = 0;
    const auto delay = [&] {
        const int lo = switched ? kind.afterLoMs : kind.loMs;
        const int hi = switched ? kind.afterHiMs : kind.hiMs;
        return lo + int(random() % unsigned(hi - lo + 1));
    };
    const auto step = [&](bool count) {
        if (switchAt >= 0 && now >= switchAt)
            switched = true;
        g_sent.clear();
        userCallLib_tick(kTick);
        now += kTick;
        if (now % 1000 == 0)
            userCallLib_handleUdp_mcast(ann.constData(), ann.size(), kIp, 9996);
        for (const QByteArray &text : qAsConst(g_sent)) {
            const QJsonObject o = QJsonDocument::fromJson(text).object();
            for (int t = 0; t < LibTableCount; ++t) {
                if (o.value("ops").toString() != QLatin1String(kOps[t]))
                    continue;
                if (count)
                    ++requests;
                if (kind.loseEvery > 0 && random() % unsigned(kind.loseEvery) == 0)
                    break;
                const QByteArray a = answer(t, o.value("idStart").toString().toInt(), version);
                for (int copy = 0; copy < (kind.twice ? 2 : 1); ++copy) {
                    const int ms = delay();
                    longest = std::max<qint64>(longest, ms);
                    queue.append({now + ms, order++, a});
                }
            }
        }
        std::sort(queue.begin(), queue.end(), [](const Pending &a, const Pending &b) {
            return a.dueMs != b.dueMs ? a.dueMs < b.dueMs : a.order < b.order;
        });
        int n = 0;
        while (n < queue.size() && queue[n].dueMs <= now) {
            userCallLib_handleUdp_gui(queue[n].text.constData(), queue[n].text.size(), kIp);
            ++n;
        }
        queue.remove(0, n);
        if (count) {
            QVector<bool> tables(LibTableCount, false);
            for (const QByteArray &text : qAsConst(g_sent)) {
                const QJsonObject o = QJsonDocument::fromJson(text).object();
                for (int t = 0; t < LibTableCount; ++t)
                    tables[t] = tables[t] || o.value("ops").toString() == QLatin1String(kOps[t]);
            }
            sendingTicks += std::count(tables.begin(), tables.end(), true);
        }
    };
    const s_lib_dev *d = userCallLib_getDevById("LATE");
    while (!(isRouteComplete(d) && libraryHolds(d, version)) && now < 120000)
        step(false);
    const qint64 firstChange = now + 20000;
    if (kind.switchSpreadMs > 0)
        switchAt =
            firstChange - kind.switchSpreadMs + qint64(random() % unsigned(2 * kind.switchSpreadMs + 1));
    while (now < firstChange) // quiet: the late answers of the first read come in
        step(false);
    const auto change = [&] {
        ++version;
        if (switchAt < 0)
            switchAt = now;
        const QByteArray update = R"({"ops":"updateRoute"})";
        userCallLib_handleUdp_mcast(update.constData(), update.size(), kIp, 9996);
    };
    change();
    for (int i = 0; i < 1000 / kTick; ++i)
        step(true);
    // The page's request goes out; the device carries it out and says so.
    const int pageMark = userCallLib_mcastTxReadMark("LATE");
    change();
    const qint64 lastChange = now;
    qint64 wrongUntil = now;
    int pageSince = -1;
    qint64 pageMs = -1;
    bool pageWrong = false;
    static const bool force = qEnvironmentVariableIntValue("TL_BENCH_PAGE_FORCE") != 0;
    while (now - lastChange < 150000) {
        step(true);
        if (!libraryHolds(d, version))
            wrongUntil = now;
        if (pageSince < 0 && now - lastChange >= kPageAskMs)
            pageSince =
                userCallLib_rereadMcastTx("LATE", force ? userCallLib_mcastTxReadMark("LATE") : pageMark);
        if (pageSince >= 0 && pageMs < 0 && userCallLib_mcastTxReadSince("LATE", pageSince)) {
            pageMs = now - lastChange;
            // The page lists the multicast transmit table as the read left it.
            for (int id = 0; id < kMcastTx; ++id) {
                if (QByteArray(d->mcastTxTable[id].name) !=
                    QStringLiteral("v%1-%2").arg(version).arg(id).toUtf8())
                    pageWrong = true;
            }
        }
    }
    Result r;
    const double watchS = double(now - lastChange + 1000) / 1000.0;
    r.requestsPerTableSecond = double(requests) / watchS / LibTableCount;
    r.readingRate = sendingTicks ? double(requests) / (double(sendingTicks) * kTick / 1000.0) : 0;
    r.convergedMs = libraryHolds(d, version) ? wrongUntil - lastChange + kTick : -1;
    const int pages = (kMcastTx + kPage - 1) / kPage;
    r.boundMs = (pages + 1) * longest + 2000;
    r.pageMs = pageMs;
    r.pageWrong = pageWrong;
    userCallLib_expireAll();
    userCallLib_tick(kTick);
    return r;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 40;
    if (!qEnvironmentVariableIsSet("TL_BENCH_LOG"))
        QLoggingCategory::setFilterRules(QStringLiteral("tl.devmanager.debug=false"));
    setSendUdpHook([](const char *data, int length, uint32_t, uint16_t) {
        g_sent.append(QByteArray(data, length));
        return length;
    });
    const Kind kinds[] = {
        {"steady 3 s", 3000, 3000, 3000, 3000, 0, false, 0},
        {"steady 6 s", 6000, 6000, 6000, 6000, 0, false, 0},
        {"0.5-6 s", 500, 6000, 500, 6000, 0, false, 0},
        {"0.2-8 s", 200, 8000, 200, 8000, 0, false, 0},
        {"0.2-8 s, twice, 1 in 5 lost", 200, 8000, 200, 8000, 0, true, 5},
        {"0.1 s -> 6 s", 100, 100, 6000, 6000, 0, false, 0},
        {"0.1 s -> 6 s, +-2 s", 100, 100, 6000, 6000, 2000, false, 0},
        {"0.1 s -> 0.5-6 s, +-2 s", 100, 100, 500, 6000, 2000, false, 0},
        {"6 s -> 0.1 s", 6000, 6000, 100, 100, 0, false, 0},
        {"6 s -> 0.1 s, +-2 s", 6000, 6000, 100, 100, 2000, false, 0},
        {"0-15 s, 1 in 10 lost", 0, 15000, 0, 15000, 0, false, 10},
    };
    std::printf("%-28s %10s %10s %10s %10s %6s %6s | %8s %8s %5s %5s\n", "device", "req/s/tbl", "reading",
                "mean ms", "worst ms", "wrong", "late", "page ms", "worst", "late", "wrong");
    for (const Kind &kind : kinds) {
        if (qEnvironmentVariableIsSet("TL_BENCH_KIND") && qgetenv("TL_BENCH_KIND") != kind.name)
            continue;
        double perTable = 0, reading = 0, sum = 0, pageSum = 0;
        qint64 worst = 0, pageWorst = 0;
        int wrong = 0, late = 0, right = 0, pageRuns = 0, pageLate = 0, pageWrong = 0;
        for (int i = 0; i < runs; ++i) {
            const Result r = runOnce(kind, unsigned(1000 + i));
            perTable += r.requestsPerTableSecond;
            reading += r.readingRate;
            if (r.pageMs >= 0) {
                ++pageRuns;
                pageSum += double(r.pageMs);
                pageWorst = std::max(pageWorst, r.pageMs);
                pageLate += r.pageMs > r.boundMs;
            }
            pageWrong += r.pageWrong;
            if (r.convergedMs < 0) {
                ++wrong;
                continue;
            }
            ++right;
            sum += double(r.convergedMs);
            worst = std::max(worst, r.convergedMs);
            if (r.convergedMs > r.boundMs)
                ++late;
        }
        std::printf("%-28s %10.2f %10.1f %10.0f %10lld %6d %6d | %8.0f %8lld %5d %5d\n", kind.name,
                    perTable / runs, reading / runs, right ? sum / right : -1.0, right ? worst : -1LL, wrong,
                    late, pageRuns ? pageSum / pageRuns : -1.0, pageRuns ? pageWorst : -1LL, pageLate,
                    pageWrong);
    }
    std::printf("(%d runs per device; req/s/tbl over the 150 s watch, reading: per table while it is read;\n"
                " wrong: the library did not hold the device's tables at the end; late: settled after\n"
                " (pages + 1) x longest delay + 2 s; page: a stream page's re-read asked 5 s after the\n"
                " last change, its request's, until stored)\n",
                runs);
    return 0;
}
