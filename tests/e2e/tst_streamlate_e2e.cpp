// The stream page against devices that answer late, in the network test bed:
// - a refused creation's "fail" that comes long after it timed out, while the next creation
//   (which the device makes) waits: no failure is said for the stream the device holds, and it
//   is listed;
// - a deletion whose answer comes after the page stopped waiting: the page's re-read keeps the
//   read the library began after the device's change (one read begun, not two);
// - a stream the page created, deleted 2 s later by another controller: the open page comes to
//   list what the library read, as a reopened window would;
// - a creation the device refuses after the page's time-out, its group taken just before by
//   another controller's stream: that stream never has the creation told made.
// Each run logs how long the page took; no limit here is a measure of speed.

#include "app/settingskeys.h"
#include "bedfixture.h"
#include "core/deviceregistry.h"
#include "devicewindow/devicewindow.h"
#include "devicewindow/devwin.h"
#include "dialoganswerer.h"
#include "mainwindow.h"
#include "pvo_lib/DevManager.h"
#include "routing/formmcast.h"
#include "routing/formstream.h"
#include "routing/stream.h"
#include "shell/customlistwidget.h"
#include "waitlimits.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QUdpSocket>
#include <QtTest>

namespace {

// Answers "setMcastTx" 7 s late, its first one only when the next arrives (as late as a device
// may be); its two multicast transmit slots are both in use.
const QString kLateCreate = QStringLiteral("SLOW-CREA");
// Answers "clrMcastTx" 6 s late, past the page's 5 s; table reads 3 s late, 4 entries a page.
const QString kLateDelete = QStringLiteral("SLOW-DELE");
// Devices whose streams another controller changes: table reads 0.1 s late and "setMcastTx"
// answered 1 s late (the library reads the new stream before the page hears of it), and table
// reads 3 s late.
const QString kElseFast = QStringLiteral("ELSE-FAST");
const QString kElseSlow = QStringLiteral("ELSE-SLOW");
// Refuses a stream of a group it already sends to, 6 s late; table reads 1 s late.
const QString kTakenGroup = QStringLiteral("TAKEN-GRP");
constexpr int kRefusalMs = 6000;

constexpr int kCreateAnswerMs = 7000;
constexpr int kDeleteAnswerMs = 6000;
// The page's reply limit for kLateCreate. A timed-out creation was, until now, forgotten 12
// limits after its time-out: P2 goes out past that, and P1's answer comes while P2 waits.
constexpr int kShortLimitMs = 500;
constexpr int kSecondCreationMs = 6700;

const char *const kTableReads[] = {"getAllRxCh",          "getAllRtpCh",        "getAllUcastRx",
                                   "getAllUcastTx",       "getAllMcastRx",      "getAllMcastTx",
                                   "getAllActiveUcastId", "getAllActiveMcastId"};

QJsonObject device(const QString &devId, const QString &ip, const char *name, int mcastNumTx, int readMs)
{
    QJsonObject reads;
    for (const char *ops : kTableReads)
        reads.insert(QLatin1String(ops), readMs);
    return {{"devId", devId},
            {"ip", ip},
            {"name", name},
            {"model", "kvr232"},
            {"firmware", "3.1.4.6"},
            {"announce", true},
            {"announceMs", 1000},
            {"sapMs", 300},
            {"chNumTx", 8},
            {"chNumRx", 8},
            {"mcastNumTx", mcastNumTx},
            {"mcastTxUsed", 2},
            {"emptyRoutes", true},
            {"tableReadDelayMs", reads}};
}

QJsonObject parse(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// The device's multicast transmit streams as the program's table holds them: "name|group/port".
QStringList libraryStreams(const QString &devId)
{
    QStringList out;
    const s_lib_dev *d = userCallLib_getDevById(devId.toUtf8().constData());
    for (int i = 0; d && i < d->mcastNumTx; ++i) {
        const s_lib_tx_stream *s = libTxStreamAt(d, true, i);
        const QString name = QString::fromUtf8(s->name, int(qstrnlen(s->name, sizeof s->name)));
        if (!name.isEmpty())
            out << name + QLatin1Char('|') + QHostAddress(s->sdp.dstIp).toString() + QLatin1Char('/') +
                       QString::number(s->sdp.dstPort);
    }
    out.sort();
    return out;
}

QStringList pageStreams(stream *page)
{
    QStringList out;
    CustomListWidget *list = page->streamList();
    for (int r = 0; r < list->count(); ++r) {
        if (auto *f = qobject_cast<FormMcast *>(list->itemWidget(list->item(r))))
            out << f->uiWidgetAt3()->text() + QLatin1Char('|') + f->uiWidgetAt4()->text();
    }
    out.sort();
    return out;
}

// Every toast the page shows, as it shows it.
class Toasts : public QObject
{
public:
    explicit Toasts(stream *page)
        : m_page(page)
    {
        connect(page, &stream::toastShown, this,
                [this](const QString &text, bool succ) { shown << (succ ? "+" : "-") + text; });
    }
    QStringList shown;
    QPointer<stream> m_page;
};

} // namespace

class TestStreamLateE2e : public QObject
{
    Q_OBJECT

private:
    DevsimRun m_sim;
    MainWindow *m_window = nullptr;
    DialogAnswerer *m_answerer = nullptr;
    QStringList m_ips;

    QList<QJsonObject> traffic(const char *ops, const char *dir, const QString &devId) const
    {
        QList<QJsonObject> out;
        for (const QJsonObject &e : m_sim.entries(QLatin1String(dir), devId, QLatin1String(ops)))
            out << parse(e.value(QLatin1String("text")).toString());
        return out;
    }

    static bool ready(const QString &devId, int streams)
    {
        const s_lib_dev *d = userCallLib_getDevById(devId.toUtf8().constData());
        return d && isRouteComplete(d) && !getDevDetail(devId).version.isEmpty() &&
               libraryStreams(devId).size() == streams;
    }

    stream *openPage(const QString &devId, QPointer<DevWin> *window)
    {
        m_window->slot_showDevWindow(devId);
        *window = m_window->devWindow(devId);
        if (!*window)
            return nullptr;
        stream *page = (*window)->deviceWindow()->streamPage();
        if (!QTest::qWaitFor([&] { return !page->devId().isEmpty(); }, WaitLimits::generousMs()))
            return nullptr;
        page->findChild<QPushButton *>(QStringLiteral("mul_stream_bt"))->click();
        return page;
    }

    // Fills in a stream of the page's first channel and presses Create; false without a channel.
    static bool createStream(stream *page, const QString &name)
    {
        page->findChild<QLineEdit *>(QStringLiteral("stream_name_le"))->setText(name);
        auto *chooser = page->findChild<CustomListWidget *>(QStringLiteral("listWidget"));
        auto *channel = qobject_cast<FormStream *>(chooser->itemWidget(chooser->item(0)));
        if (!channel)
            return false;
        channel->uiWidgetAt2()->setChecked(true);
        page->findChild<QPushButton *>(QStringLiteral("creat_bt"))->click();
        return true;
    }

    bool deleteStream(stream *page, const QString &entry)
    {
        CustomListWidget *list = page->streamList();
        for (int r = 0; r < list->count(); ++r) {
            auto *f = qobject_cast<FormMcast *>(list->itemWidget(list->item(r)));
            if (f && f->uiWidgetAt3()->text() + QLatin1Char('|') + f->uiWidgetAt4()->text() == entry) {
                list->setCurrentRow(r);
                page->setSelectedRows({r});
                m_answerer->answers = {true};
                page->findChild<QPushButton *>(QStringLiteral("send_del_bt_1"))->click();
                return true;
            }
        }
        return false;
    }

    // The stream the n-th "setMcastTx" to devId asked for: "name|group/port".
    QString requested(const QString &devId, int n) const
    {
        const QJsonObject o = traffic("setMcastTx", "in", devId).value(n);
        const QJsonObject sdp = o.value(QLatin1String("sdp")).toObject();
        return QStringLiteral("%1|%2/%3")
            .arg(o.value(QLatin1String("name")).toString(), sdp.value(QLatin1String("dstIp")).toString(),
                 sdp.value(QLatin1String("dstPort")).toString());
    }

private slots:
    void initTestCase()
    {
        if (!DevsimRun::inBed())
            QSKIP("needs the network test bed (tests/bed/netbed.sh)");
        m_ips = DevsimRun::deviceAddresses();
        QVERIFY(m_ips.size() >= 4);
        QJsonObject lateCreate = device(kLateCreate, m_ips.at(0), "Slow create", 2, 100);
        lateCreate.insert("answerDelayMs", QJsonObject{{"setMcastTx", kCreateAnswerMs}});
        lateCreate.insert("lateFirst", QJsonArray{"setMcastTx"});
        QJsonObject elseFast = device(kElseFast, m_ips.at(2), "Else fast", 4, 100);
        elseFast.insert("answerDelayMs", QJsonObject{{"setMcastTx", 1000}});
        QJsonObject lateDelete = device(kLateDelete, m_ips.at(1), "Slow delete", 6, 3000);
        lateDelete.insert("pageSize", 4);
        lateDelete.insert("answerDelayMs", QJsonObject{{"clrMcastTx", kDeleteAnswerMs}});
        QVERIFY(m_ips.size() >= 5);
        QJsonObject takenGroup = device(kTakenGroup, m_ips.at(4), "Taken group", 4, 1000);
        takenGroup.insert("answerDelayMs", QJsonObject{{"setMcastTx", kRefusalMs}});
        takenGroup.insert("refuseTakenGroup", true);
        takenGroup.insert("sapMs", 600000); // the new stream is not announced before the user's creation
        const QJsonArray devices{lateCreate, lateDelete, elseFast,
                                 device(kElseSlow, m_ips.at(3), "Else slow", 4, 3000), takenGroup};
        QString error;
        QVERIFY2(m_sim.start(devices, &error), qPrintable(error));
        SettingsKeys::writeLanguage(false);
        m_window = new MainWindow;
        m_window->show();
        m_answerer = new DialogAnswerer;
    }

    void cleanupTestCase()
    {
        delete m_answerer;
        delete m_window;
        m_window = nullptr;
        m_sim.stop();
    }

    // P1 is refused (no free slot) and times out; a stream is deleted to free a slot; long after
    // P1 timed out P2 is sent and made. P1's "fail" comes while P2 waits: it is not said for P2.
    // The page lists P2 and says it was created; nothing says a failure after P2 went out, also
    // once P2's own late "succ" is in.
    void lateRefusalIsNotSaidForTheNextCreation()
    {
        QVERIFY(QTest::qWaitFor([] { return ready(kLateCreate, 2); }, WaitLimits::generousMs()));
        const QStringList initial = libraryStreams(kLateCreate);
        QPointer<DevWin> w;
        stream *page = openPage(kLateCreate, &w);
        QVERIFY(page);
        page->setReplyLimitMs(kShortLimitMs);
        QTRY_COMPARE_WITH_TIMEOUT(pageStreams(page), initial, WaitLimits::generousMs());
        Toasts toasts(page);

        QElapsedTimer sinceP1;
        sinceP1.start();
        QVERIFY(createStream(page, QStringLiteral("P1")));
        QTRY_COMPARE_WITH_TIMEOUT(traffic("setMcastTx", "in", kLateCreate).size(), 1,
                                  WaitLimits::generousMs());
        QVERIFY(deleteStream(page, initial.at(0)));
        QTRY_COMPARE_WITH_TIMEOUT(traffic("clrMcastTx", "out", kLateCreate).size(), 1,
                                  WaitLimits::generousMs());
        QTRY_COMPARE_WITH_TIMEOUT(libraryStreams(kLateCreate).size(), 1, WaitLimits::generousMs());
        // A lower bound: P2 goes out once P1 has waited 13.4 limits; the device answers P1 when P2
        // arrives, however slow this machine is.
        while (sinceP1.elapsed() < kSecondCreationMs)
            QTest::qWait(50);
        // P1 timed out and is told by the table read; on a slow machine that read may end later.
        QTRY_VERIFY_WITH_TIMEOUT(page->pendingCreateGroups().isEmpty() && page->undecidedCreations() == 0,
                                 WaitLimits::generousMs());
        QVERIFY2(traffic("setMcastTx", "out", kLateCreate).isEmpty(), "P1 answered before P2 went out");
        const int toastsBeforeP2 = toasts.shown.size();
        QVERIFY(createStream(page, QStringLiteral("P2")));
        QTRY_COMPARE_WITH_TIMEOUT(traffic("setMcastTx", "in", kLateCreate).size(), 2,
                                  WaitLimits::generousMs());
        const QString p2 = requested(kLateCreate, 1);
        QElapsedTimer sinceP2;
        sinceP2.start();

        QTRY_COMPARE_WITH_TIMEOUT(traffic("setMcastTx", "out", kLateCreate).size(), 1,
                                  WaitLimits::generousMs());
        QCOMPARE(traffic("setMcastTx", "out", kLateCreate).at(0).value(QLatin1String("result")).toString(),
                 QStringLiteral("fail"));
        QVERIFY(QTest::qWaitFor([&] { return pageStreams(page).contains(p2); }, WaitLimits::generousMs()));
        qInfo("P2 listed %lld ms after it was sent", sinceP2.elapsed());
        const auto noFailure = [&] {
            for (const QString &t : toasts.shown.mid(toastsBeforeP2)) {
                if (!t.startsWith(QLatin1Char('+')))
                    return false;
            }
            return true;
        };
        QVERIFY2(noFailure(), qPrintable(toasts.shown.mid(toastsBeforeP2).join(QLatin1String(", "))));
        const QString created = QCoreApplication::translate("stream", "创建成功");
        QTRY_VERIFY_WITH_TIMEOUT(toasts.shown.mid(toastsBeforeP2).contains(QLatin1Char('+') + created),
                                 WaitLimits::generousMs());
        QTRY_COMPARE_WITH_TIMEOUT(traffic("setMcastTx", "out", kLateCreate).size(), 2,
                                  WaitLimits::generousMs());
        QTest::qWait(1000); // a lower bound: what P2's own answer brings is in
        QVERIFY2(noFailure(), qPrintable(toasts.shown.mid(toastsBeforeP2).join(QLatin1String(", "))));
        QCOMPARE(pageStreams(page), libraryStreams(kLateCreate));
        QVERIFY(pageStreams(page).contains(p2));
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), WaitLimits::generousMs());
    }

    // A deletion answered after the page stopped waiting: the device changed at once and said so,
    // and the library began reading the table anew. The page's re-read keeps that read: one read
    // is begun after the change, and the page lists what the device holds once it is in.
    void timedOutDeletionKeepsTheLibrarysRead()
    {
        constexpr int readMs = 3000;
        QVERIFY(QTest::qWaitFor([] { return ready(kLateDelete, 2); }, WaitLimits::generousMs()));
        const QStringList initial = libraryStreams(kLateDelete);
        QPointer<DevWin> w;
        stream *page = openPage(kLateDelete, &w);
        QVERIFY(page);
        QTRY_COMPARE_WITH_TIMEOUT(pageStreams(page), initial, WaitLimits::generousMs());
        // A lower bound: the late answers of the first reads are in.
        QTest::qWait(2 * readMs);
        const QByteArray id = kLateDelete.toUtf8();
        const int readsBefore = userCallLib_mcastTxReadMark(id.constData());
        QVERIFY(deleteStream(page, initial.at(0)));
        QElapsedTimer sinceChange;
        sinceChange.start();
        QStringList held = initial;
        held.removeOne(initial.at(0));
        qint64 libraryMs = -1, pageMs = -1;
        const bool settled = QTest::qWaitFor(
            [&] {
                if (libraryMs < 0 && libraryStreams(kLateDelete) == held)
                    libraryMs = sinceChange.elapsed();
                if (pageMs < 0 && pageStreams(page) == held && page->pendingDeleteIps().isEmpty())
                    pageMs = sinceChange.elapsed();
                return libraryMs >= 0 && pageMs >= 0 &&
                       traffic("clrMcastTx", "out", kLateDelete).size() == 1 && !page->rereadOnItsWay();
            },
            WaitLimits::generousMs() + kDeleteAnswerMs);
        qInfo("deletion answered %d ms late, reads %d ms late: library %lld ms, page %lld ms",
              kDeleteAnswerMs, readMs, libraryMs, pageMs);
        QVERIFY2(settled, qPrintable(pageStreams(page).join(QLatin1Char(' '))));
        // One read begun anew: the one the device's change began.
        QCOMPARE(userCallLib_mcastTxReadMark(id.constData()) - readsBefore, 1);
        QCOMPARE(pageStreams(page), held);
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), WaitLimits::generousMs());
    }

    // The page creates X1 and the device confirms it; 2 s later another controller deletes X1.
    // Once the library has read the table again the open page lists what it read.
    void streamDeletedElsewhereLeavesTheOpenPage_data()
    {
        QTest::addColumn<QString>("devId");
        QTest::addColumn<int>("readMs");
        QTest::newRow("reads 0.1 s late, creation answered 1 s late") << kElseFast << 100;
        QTest::newRow("reads 3 s late") << kElseSlow << 3000;
    }

    void streamDeletedElsewhereLeavesTheOpenPage()
    {
        QFETCH(QString, devId);
        QFETCH(int, readMs);
        QVERIFY(QTest::qWaitFor([&] { return ready(devId, 2); }, WaitLimits::generousMs()));
        const QStringList initial = libraryStreams(devId);
        QPointer<DevWin> w;
        stream *page = openPage(devId, &w);
        QVERIFY(page);
        QTRY_COMPARE_WITH_TIMEOUT(pageStreams(page), initial, WaitLimits::generousMs());
        QVERIFY(createStream(page, QStringLiteral("X1")));
        QTRY_COMPARE_WITH_TIMEOUT(traffic("setMcastTx", "out", devId).size(), 1, WaitLimits::generousMs());
        const QString x1 = requested(devId, 0);
        QTRY_VERIFY_WITH_TIMEOUT(pageStreams(page).contains(x1), WaitLimits::generousMs());
        QTest::qWait(2000); // a lower bound: the other controller comes 2 s later

        // The other controller, on another port of the controller's host.
        const QString group = x1.section(QLatin1Char('|'), 1).section(QLatin1Char('/'), 0, 0);
        const QJsonObject request{{"ops", "clrMcastTx"},
                                  {"devId", devId},
                                  {"name", "X1"},
                                  {"dstIp", QString::number(QHostAddress(group).toIPv4Address())}};
        QUdpSocket other;
        const int ipIndex = devId == kElseFast ? 2 : 3;
        QCOMPARE(other.writeDatagram(QJsonDocument(request).toJson(QJsonDocument::Compact),
                                     QHostAddress(m_ips.at(ipIndex)), 9991),
                 qint64(QJsonDocument(request).toJson(QJsonDocument::Compact).size()));
        QElapsedTimer sinceDeleted;
        sinceDeleted.start();
        QTRY_COMPARE_WITH_TIMEOUT(libraryStreams(devId), initial, WaitLimits::generousMs());
        const qint64 libraryMs = sinceDeleted.elapsed();
        const bool listed =
            QTest::qWaitFor([&] { return pageStreams(page) == initial; }, WaitLimits::generousMs());
        qInfo("reads %d ms late: library %lld ms, open page %lld ms after the other controller's deletion",
              readMs, libraryMs, sinceDeleted.elapsed());
        QVERIFY2(listed, qPrintable(pageStreams(page).join(QLatin1Char(' '))));
        // A lower bound: the answers still on their way come in; nothing goes back.
        QElapsedTimer staying;
        staying.start();
        while (staying.elapsed() < readMs + 1500) {
            QTest::qWait(100);
            QCOMPARE(pageStreams(page), initial);
        }
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), WaitLimits::generousMs());
    }

    // Another controller makes a stream of a custom group just before the user's creation of the
    // same group; the device refuses the user's at 6 s, past the page's 5 s. The table read after
    // the time-out lists the other stream of the group: it is not the one asked for, so nothing
    // says "created"; the refusal is said when it comes, and the page lists what the device holds.
    void anotherStreamOfTheGroupIsNotTheCreation()
    {
        QVERIFY(QTest::qWaitFor([] { return ready(kTakenGroup, 2); }, WaitLimits::generousMs()));
        QPointer<DevWin> w;
        stream *page = openPage(kTakenGroup, &w);
        QVERIFY(page);
        QTRY_COMPARE_WITH_TIMEOUT(pageStreams(page), libraryStreams(kTakenGroup), WaitLimits::generousMs());
        Toasts toasts(page);
        const int boxes = m_answerer->messages.size();
        page->findChild<QRadioButton *>(QStringLiteral("byself_rad_bt"))->click();
        QTRY_COMPARE_WITH_TIMEOUT(m_answerer->messages.size(), boxes + 1, WaitLimits::generousMs());
        const char *fields[] = {"ip_le_0", "ip_le_1", "ip_le_2", "ip_le_3"};
        const char *octets[] = {"239", "69", "200", "7"};
        for (int i = 0; i < 4; ++i)
            page->findChild<QLineEdit *>(QLatin1String(fields[i]))->setText(QLatin1String(octets[i]));
        page->findChild<QLineEdit *>(QStringLiteral("port_le"))->setText(QStringLiteral("5004"));

        // The other controller, on another port of the controller's host, just before.
        const QJsonObject sdp{
            {"dstIp", "239.69.200.7"}, {"dstPort", "5004"},    {"chNum", "1"}, {"sampleByteNum", "3"},
            {"rtpTsOffset", "0"},      {"srcIp", m_ips.at(4)}, {"ssrc", "0"}};
        const QByteArray theirs = QJsonDocument(QJsonObject{{"ops", "setMcastTx"},
                                                            {"name", "Theirs"},
                                                            {"srcChIdArr", QJsonArray{"1"}},
                                                            {"sdp", sdp}})
                                      .toJson(QJsonDocument::Compact);
        QUdpSocket other;
        QCOMPARE(other.writeDatagram(theirs, QHostAddress(m_ips.at(4)), 9991), qint64(theirs.size()));
        QVERIFY(createStream(page, QStringLiteral("Mine")));
        QTRY_COMPARE_WITH_TIMEOUT(traffic("setMcastTx", "in", kTakenGroup).size(), 2,
                                  WaitLimits::generousMs());
        QCOMPARE(requested(kTakenGroup, 0), QStringLiteral("Theirs|239.69.200.7/5004"));
        QCOMPARE(requested(kTakenGroup, 1), QStringLiteral("Mine|239.69.200.7/5004"));

        const QString refusal = QStringLiteral("-dstIp conflict");
        QTRY_VERIFY_WITH_TIMEOUT(toasts.shown.contains(refusal), kRefusalMs + WaitLimits::generousMs());
        const QString created = QLatin1Char('+') + QCoreApplication::translate("stream", "创建成功");
        QVERIFY2(!toasts.shown.contains(created), qPrintable(toasts.shown.join(QLatin1String(", "))));
        QTRY_VERIFY_WITH_TIMEOUT(pageStreams(page).contains(QStringLiteral("Theirs|239.69.200.7/5004")),
                                 WaitLimits::generousMs());
        QTest::qWait(1000); // a lower bound: nothing more is said
        QVERIFY2(!toasts.shown.contains(created), qPrintable(toasts.shown.join(QLatin1String(", "))));
        QCOMPARE(pageStreams(page), libraryStreams(kTakenGroup));
        QVERIFY(!pageStreams(page).contains(QStringLiteral("Mine|239.69.200.7/5004")));
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), WaitLimits::generousMs());
    }
};

QTEST_MAIN(TestStreamLateE2e)
#include "tst_streamlate_e2e.moc"
