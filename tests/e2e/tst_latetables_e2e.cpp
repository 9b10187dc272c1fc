// A device that answers its table reads seconds late, against the whole program in the network
// test bed: while late answers to the first read are still arriving, a stream is created on the
// stream page and another deleted a second later; the device window is closed and opened again.
// The program's table of the device, the reopened page and the routing grid must come to list
// exactly what the device holds and stay so, and the new stream can be deleted from the page.
//
// The 8 s device is left out unless TL_LATE_TABLE_FIGURES is set; each run logs the time from
// the last change until every view lists what the device holds. Two quick creations answered
// 1.5 s late are listed soon after their success is shown. Four devices whose every table
// answer comes at a delay of its own (0.5-6 s, 0.2-8 s), or that turn slow (0.1 s to 6 s) or
// fast (6 s to 0.1 s) at their first change, get the same changes at once.

#include "app/settingskeys.h"
#include "bedfixture.h"
#include "core/deviceregistry.h"
#include "devicewindow/devicewindow.h"
#include "devicewindow/devwin.h"
#include "dialoganswerer.h"
#include "mainwindow.h"
#include "pvo_lib/DevManager.h"
#include "routing/cellrouteform.h"
#include "routing/formmcast.h"
#include "routing/formstream.h"
#include "routing/stream.h"
#include "shell/customlistwidget.h"
#include "waitlimits.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <iterator>

namespace {

const QString kDev3 = QStringLiteral("LATE-0301");
const QString kDev8 = QStringLiteral("LATE-0801");
// Reads 3 s late, answers "setMcastTx" 1.5 s late.
const QString kQuick = QStringLiteral("LATE-0302");

// Table reads answered at uneven delays: each answer's own, drawn from a range, or one delay
// until the device's first change and another after it.
struct Uneven
{
    QString devId;
    const char *name;
    QJsonValue readMs;
    QJsonValue afterChangeMs;
    int longestMs;
};

const Uneven kUneven[] = {
    {QStringLiteral("UNEV-0506"), "Uneven half to six", QJsonArray{500, 6000}, QJsonValue(), 6000},
    {QStringLiteral("UNEV-0208"), "Uneven fifth to eight", QJsonArray{200, 8000}, QJsonValue(), 8000},
    {QStringLiteral("UNEV-SLOW"), "Uneven turns slow", 100, 6000, 6000},
    {QStringLiteral("UNEV-FAST"), "Uneven turns fast", 6000, 100, 6000},
};

const char *const kTableReads[] = {"getAllRxCh",          "getAllRtpCh",        "getAllUcastRx",
                                   "getAllUcastTx",       "getAllMcastRx",      "getAllMcastTx",
                                   "getAllActiveUcastId", "getAllActiveMcastId"};

// A device of these tests: 8 channels each way, two of its multicast transmit slots in use,
// no routes, table reads answered as reads says.
QJsonObject lateDevice(const QString &devId, const QString &ip, const char *name, int mcastNumTx,
                       const QJsonObject &reads)
{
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

QString groupOf(const QString &entry)
{
    return entry.section(QLatin1Char('|'), 1).section(QLatin1Char('/'), 0, 0);
}

} // namespace

class TestLateTablesE2e : public QObject
{
    Q_OBJECT

private:
    DevsimRun m_sim;
    MainWindow *m_window = nullptr;
    CellRouteForm *m_grid = nullptr;
    DialogAnswerer *m_answerer = nullptr;

    QList<QJsonObject> traffic(const char *ops, const char *dir, const QString &devId) const
    {
        QList<QJsonObject> out;
        for (const QJsonObject &e : m_sim.entries(QLatin1String(dir), devId, QLatin1String(ops)))
            out << parse(e.value(QLatin1String("text")).toString());
        return out;
    }

    // The device's multicast transmit table read anew, as the stream page asks for it; returns once
    // the read is stored, while the answers to the requests it repeated are still coming.
    static bool freshRead(const QString &devId, int delayMs)
    {
        const QByteArray id = devId.toUtf8();
        const int since =
            userCallLib_rereadMcastTx(id.constData(), userCallLib_mcastTxReadMark(id.constData()));
        return since >= 0 &&
               DevsimRun::waitFor([&] { return userCallLib_mcastTxReadSince(id.constData(), since); },
                                  3 * delayMs + WaitLimits::kGenerousMs);
    }

    stream *openPage(const QString &devId, QPointer<DevWin> *window)
    {
        m_window->slot_showDevWindow(devId);
        *window = m_window->devWindow(devId);
        if (!*window)
            return nullptr;
        stream *page = (*window)->deviceWindow()->streamPage();
        if (!DevsimRun::waitFor([&] { return !page->devId().isEmpty(); }, WaitLimits::kGenerousMs))
            return nullptr;
        page->findChild<QPushButton *>(QStringLiteral("mul_stream_bt"))->click();
        return page;
    }

    static QStringList pageStreams(stream *page)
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

    // The groups of these entries that the routing grid lists as streams.
    QStringList gridGroups(const QStringList &entries) const
    {
        QStringList groups;
        for (const QString &e : entries)
            groups << groupOf(e);
        QStringList out;
        for (const RouteHeader &h : m_grid->model().txHeaders()) {
            if (h.isMcast && h.channel == 0 && groups.contains(h.key))
                out << h.key;
        }
        out.sort();
        return out;
    }

    static QStringList groupsOf(const QStringList &entries)
    {
        QStringList out;
        for (const QString &e : entries)
            out << groupOf(e);
        out.sort();
        return out;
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

    void deleteStream(stream *page, const QString &entry)
    {
        const int row = [&] {
            CustomListWidget *list = page->streamList();
            for (int r = 0; r < list->count(); ++r) {
                auto *f = qobject_cast<FormMcast *>(list->itemWidget(list->item(r)));
                if (f && f->uiWidgetAt3()->text() + QLatin1Char('|') + f->uiWidgetAt4()->text() == entry)
                    return r;
            }
            return -1;
        }();
        QVERIFY2(row >= 0, qPrintable(entry));
        page->streamList()->setCurrentRow(row);
        page->setSelectedRows({row});
        m_answerer->answers = {true};
        page->findChild<QPushButton *>(QStringLiteral("send_del_bt_1"))->click();
    }

private slots:
    void initTestCase()
    {
        if (!DevsimRun::inBed())
            QSKIP("needs the network test bed (tests/bed/netbed.sh)");
        const QStringList ips = DevsimRun::deviceAddresses();
        QVERIFY(ips.size() >= 3);
        struct Late
        {
            QString devId;
            const char *name;
            int readMs;
            int createAnswerMs;
        };
        const Late lates[] = {{kDev3, "Late three", 3000, 0},
                              {kDev8, "Late eight", 8000, 0},
                              {kQuick, "Late quick", 3000, 1500}};
        QJsonArray devices;
        for (int n = 0; n < 3; ++n) {
            QJsonObject reads;
            for (const char *ops : kTableReads)
                reads.insert(QLatin1String(ops), lates[n].readMs);
            QJsonObject device = lateDevice(lates[n].devId, ips.at(n), lates[n].name, 4, reads);
            if (lates[n].createAnswerMs > 0)
                device.insert("answerDelayMs", QJsonObject{{"setMcastTx", lates[n].createAnswerMs}});
            devices.append(device);
        }
        QVERIFY(ips.size() >= 3 + int(std::size(kUneven)));
        unsigned seed = 11;
        for (const Uneven &u : kUneven) {
            QJsonObject reads, after;
            for (const char *ops : kTableReads) {
                reads.insert(QLatin1String(ops), u.readMs);
                if (!u.afterChangeMs.isUndefined() && !u.afterChangeMs.isNull())
                    after.insert(QLatin1String(ops), u.afterChangeMs);
            }
            // A multicast transmit table of 6 slots read 4 a page.
            QJsonObject device = lateDevice(u.devId, ips.at(devices.size()), u.name, 6, reads);
            device.insert("pageSize", 4);
            device.insert("tableReadSeed", int(seed++));
            device.insert("tableReadDelayAfterChangeMs", after);
            devices.append(device);
        }
        QString error;
        QVERIFY2(m_sim.start(devices, &error), qPrintable(error));
        SettingsKeys::writeLanguage(false);
        m_window = new MainWindow;
        m_window->show();
        m_grid = qobject_cast<CellRouteForm *>(m_window->pageWidget(0));
        QVERIFY(m_grid);
        m_answerer = new DialogAnswerer;
    }

    void cleanupTestCase()
    {
        delete m_answerer;
        delete m_window;
        m_window = nullptr;
        m_sim.stop();
    }

    void changesReachEveryView_data()
    {
        QTest::addColumn<QString>("devId");
        QTest::addColumn<int>("delayMs");
        QTest::newRow("3 s") << kDev3 << 3000;
        QTest::newRow("8 s") << kDev8 << 8000;
    }

    void changesReachEveryView()
    {
        QFETCH(QString, devId);
        QFETCH(int, delayMs);
        if (delayMs > 3000 && qEnvironmentVariableIsEmpty("TL_LATE_TABLE_FIGURES"))
            QSKIP("set TL_LATE_TABLE_FIGURES=1 for the 8 s device");
        QVERIFY(DevsimRun::waitFor(
            [&] {
                const s_lib_dev *d = userCallLib_getDevById(devId.toUtf8().constData());
                return d && isRouteComplete(d) && !getDevDetail(devId).version.isEmpty() &&
                       libraryStreams(devId).size() == 2;
            },
            delayMs * 3 + WaitLimits::kGenerousMs));
        const QStringList initial = libraryStreams(devId);
        const QString first = initial.at(0); // "<name> tx1|..."
        QPointer<DevWin> w;
        stream *page = openPage(devId, &w);
        QVERIFY(page);
        QTRY_COMPARE_WITH_TIMEOUT(pageStreams(page), initial, WaitLimits::generousMs());
        QVERIFY(freshRead(devId, delayMs));

        QVERIFY(createStream(page, QStringLiteral("X1")));
        QVERIFY(DevsimRun::waitFor([&] { return traffic("setMcastTx", "out", devId).size() == 1; },
                                   WaitLimits::kGenerousMs));
        QCOMPARE(traffic("setMcastTx", "out", devId).at(0).value(QLatin1String("result")).toString(),
                 QStringLiteral("succ"));
        const QJsonObject sdp =
            traffic("setMcastTx", "in", devId).at(0).value(QLatin1String("sdp")).toObject();
        const QString x1 = QStringLiteral("X1|%1/%2")
                               .arg(sdp.value(QLatin1String("dstIp")).toString(),
                                    sdp.value(QLatin1String("dstPort")).toString());
        QTRY_VERIFY_WITH_TIMEOUT(pageStreams(page).contains(x1), WaitLimits::generousMs());

        QTest::qWait(1000);
        deleteStream(page, first);
        QVERIFY(DevsimRun::waitFor([&] { return traffic("clrMcastTx", "out", devId).size() == 1; },
                                   WaitLimits::kGenerousMs));
        QCOMPARE(traffic("clrMcastTx", "out", devId).at(0).value(QLatin1String("result")).toString(),
                 QStringLiteral("succ"));
        QElapsedTimer sinceLastChange;
        sinceLastChange.start();
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), WaitLimits::generousMs());
        page = openPage(devId, &w);
        QVERIFY(page);

        QStringList held = initial;
        held.removeOne(first);
        held << x1;
        held.sort();
        qint64 libraryMs = -1, pageMs = -1, gridMs = -1;
        const auto settled = [&] {
            if (libraryMs < 0 && libraryStreams(devId) == held)
                libraryMs = sinceLastChange.elapsed();
            if (pageMs < 0 && pageStreams(page) == held)
                pageMs = sinceLastChange.elapsed();
            if (gridMs < 0 && gridGroups(initial + QStringList{x1}) == groupsOf(held))
                gridMs = sinceLastChange.elapsed();
            return libraryStreams(devId) == held && pageStreams(page) == held &&
                   gridGroups(initial + QStringList{x1}) == groupsOf(held);
        };
        const bool reached = DevsimRun::waitFor(settled, 4 * delayMs + WaitLimits::kGenerousMs);
        qInfo("table reads %d ms late: library %lld ms, page %lld ms, grid %lld ms after the last change",
              delayMs, libraryMs, pageMs, gridMs);
        QVERIFY2(reached, qPrintable(QStringLiteral("library %1, page %2, grid %3, device %4")
                                         .arg(libraryStreams(devId).join(QLatin1Char(' ')),
                                              pageStreams(page).join(QLatin1Char(' ')),
                                              gridGroups(initial + QStringList{x1}).join(QLatin1Char(' ')),
                                              held.join(QLatin1Char(' ')))));

        // Every answer still on its way is in after the device's delay; nothing goes back.
        QElapsedTimer staying;
        staying.start();
        while (staying.elapsed() < delayMs + 1500) {
            QTest::qWait(100);
            QCOMPARE(libraryStreams(devId), held);
            QCOMPARE(pageStreams(page), held);
        }

        // The new stream is listed from the device's table and can be deleted from the page.
        deleteStream(page, x1);
        QVERIFY(DevsimRun::waitFor([&] { return traffic("clrMcastTx", "out", devId).size() == 2; },
                                   WaitLimits::kGenerousMs));
        held.removeOne(x1);
        QVERIFY(DevsimRun::waitFor([&] { return libraryStreams(devId) == held && pageStreams(page) == held; },
                                   4 * delayMs + WaitLimits::kGenerousMs));
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), WaitLimits::generousMs());
    }

    // The four uneven devices at once: on each, a stream is created and 1 s later another one
    // deleted; the windows are closed and opened again. Every view comes to list what each device
    // holds, and stays so while the answers still on their way come in.
    void unevenDevicesAtOnce()
    {
        constexpr int kLongestMs = 8000;
        constexpr int kPages = 2;
        const auto ready = [](const QString &devId) {
            const s_lib_dev *d = userCallLib_getDevById(devId.toUtf8().constData());
            return d && isRouteComplete(d) && !getDevDetail(devId).version.isEmpty() &&
                   libraryStreams(devId).size() == 2;
        };
        QMap<QString, QStringList> initial, held;
        QMap<QString, QPointer<DevWin>> windows;
        QMap<QString, stream *> pages;
        for (const Uneven &u : kUneven) {
            QVERIFY2(
                DevsimRun::waitFor([&] { return ready(u.devId); }, kLongestMs * 3 + WaitLimits::kGenerousMs),
                qPrintable(u.devId));
            initial[u.devId] = libraryStreams(u.devId);
            QPointer<DevWin> w;
            pages[u.devId] = openPage(u.devId, &w);
            QVERIFY(pages[u.devId]);
            windows[u.devId] = w;
            QTRY_COMPARE_WITH_TIMEOUT(pageStreams(pages[u.devId]), initial[u.devId],
                                      WaitLimits::generousMs());
            QVERIFY(freshRead(u.devId, u.longestMs));
        }
        for (const Uneven &u : kUneven) {
            stream *page = pages[u.devId];
            QVERIFY(createStream(page, QStringLiteral("U1")));
        }
        for (const Uneven &u : kUneven) {
            QVERIFY(DevsimRun::waitFor([&] { return traffic("setMcastTx", "out", u.devId).size() == 1; },
                                       WaitLimits::kGenerousMs));
            QCOMPARE(traffic("setMcastTx", "out", u.devId).at(0).value(QLatin1String("result")).toString(),
                     QStringLiteral("succ"));
            const QJsonObject sdp =
                traffic("setMcastTx", "in", u.devId).at(0).value(QLatin1String("sdp")).toObject();
            held[u.devId] = initial[u.devId];
            held[u.devId].removeOne(initial[u.devId].at(0));
            held[u.devId] << QStringLiteral("U1|%1/%2")
                                 .arg(sdp.value(QLatin1String("dstIp")).toString(),
                                      sdp.value(QLatin1String("dstPort")).toString());
            held[u.devId].sort();
        }
        QTest::qWait(1000);
        for (const Uneven &u : kUneven)
            deleteStream(pages[u.devId], initial[u.devId].at(0));
        for (const Uneven &u : kUneven) {
            QVERIFY(DevsimRun::waitFor([&] { return traffic("clrMcastTx", "out", u.devId).size() == 1; },
                                       WaitLimits::kGenerousMs));
            QCOMPARE(traffic("clrMcastTx", "out", u.devId).at(0).value(QLatin1String("result")).toString(),
                     QStringLiteral("succ"));
        }
        QElapsedTimer sinceLastChange;
        sinceLastChange.start();
        for (const Uneven &u : kUneven) {
            windows[u.devId]->close();
            QTRY_VERIFY_WITH_TIMEOUT(windows[u.devId].isNull(), WaitLimits::generousMs());
        }
        for (const Uneven &u : kUneven) {
            QPointer<DevWin> w;
            pages[u.devId] = openPage(u.devId, &w);
            QVERIFY(pages[u.devId]);
            windows[u.devId] = w;
        }
        const auto settledOne = [&](const QString &devId) {
            const QStringList all = initial[devId] + held[devId];
            return libraryStreams(devId) == held[devId] && pageStreams(pages[devId]) == held[devId] &&
                   gridGroups(all) == groupsOf(held[devId]);
        };
        QMap<QString, qint64> settledMs;
        const bool reached = DevsimRun::waitFor(
            [&] {
                for (const Uneven &u : kUneven) {
                    if (!settledOne(u.devId))
                        settledMs.remove(u.devId);
                    else if (!settledMs.contains(u.devId))
                        settledMs[u.devId] = sinceLastChange.elapsed();
                }
                return settledMs.size() == int(std::size(kUneven));
            },
            (kPages + 1) * kLongestMs + WaitLimits::kGenerousMs);
        for (const Uneven &u : kUneven)
            qInfo("%s: every view lists the streams %lld ms after the last change (longest delay %d ms)",
                  qPrintable(u.devId), settledMs.value(u.devId, -1), u.longestMs);
        for (const Uneven &u : kUneven)
            QVERIFY2(reached || settledOne(u.devId),
                     qPrintable(QStringLiteral("%1: library %2, page %3, device %4")
                                    .arg(u.devId, libraryStreams(u.devId).join(QLatin1Char(' ')),
                                         pageStreams(pages[u.devId]).join(QLatin1Char(' ')),
                                         held[u.devId].join(QLatin1Char(' ')))));

        // The answers still on their way come in within the longest delay; nothing goes back.
        QElapsedTimer staying;
        staying.start();
        while (staying.elapsed() < kLongestMs + 1500) {
            QTest::qWait(100);
            for (const Uneven &u : kUneven) {
                QCOMPARE(libraryStreams(u.devId), held[u.devId]);
                QCOMPARE(pageStreams(pages[u.devId]), held[u.devId]);
            }
        }
        for (const Uneven &u : kUneven) {
            windows[u.devId]->close();
            QTRY_VERIFY_WITH_TIMEOUT(windows[u.devId].isNull(), WaitLimits::generousMs());
        }
    }

    // Create pressed twice; the device makes both streams at once and answers each 1.5 s later.
    // Once both answers are in, the list is taken from the device's table read anew: both new
    // streams are listed soon after, not once a later read happens to be right.
    void quickCreationsAnsweredLateAreListed()
    {
        constexpr int delayMs = 3000;
        QVERIFY(DevsimRun::waitFor(
            [&] {
                const s_lib_dev *d = userCallLib_getDevById(kQuick.toUtf8().constData());
                return d && isRouteComplete(d) && !getDevDetail(kQuick).version.isEmpty() &&
                       libraryStreams(kQuick).size() == 2;
            },
            delayMs * 3 + WaitLimits::kGenerousMs));
        const QStringList initial = libraryStreams(kQuick);
        QPointer<DevWin> w;
        stream *page = openPage(kQuick, &w);
        QVERIFY(page);
        QTRY_COMPARE_WITH_TIMEOUT(pageStreams(page), initial, WaitLimits::generousMs());
        QVERIFY(freshRead(kQuick, delayMs));
        page->findChild<QLineEdit *>(QStringLiteral("stream_name_le"))->setText(QStringLiteral("Q"));
        auto *chooser = page->findChild<CustomListWidget *>(QStringLiteral("listWidget"));
        auto *channel = qobject_cast<FormStream *>(chooser->itemWidget(chooser->item(0)));
        QVERIFY(channel);
        channel->uiWidgetAt2()->setChecked(true);
        auto *create = page->findChild<QPushButton *>(QStringLiteral("creat_bt"));
        create->click();
        create->click();
        QVERIFY(DevsimRun::waitFor([&] { return traffic("setMcastTx", "out", kQuick).size() == 2; },
                                   WaitLimits::kGenerousMs));
        QElapsedTimer sinceAnswered;
        sinceAnswered.start();
        QStringList held = initial;
        for (const QJsonObject &o : traffic("setMcastTx", "in", kQuick)) {
            const QJsonObject sdp = o.value(QLatin1String("sdp")).toObject();
            held << QStringLiteral("Q|%1/%2").arg(sdp.value(QLatin1String("dstIp")).toString(),
                                                  sdp.value(QLatin1String("dstPort")).toString());
        }
        held.sort();
        QCOMPARE(held.size(), 4);
        // The answers name no creation: the success is said once the table read again shows them.
        QTRY_VERIFY_WITH_TIMEOUT(page->lastToast() == QLatin1String("Created successfully") ||
                                     page->lastToast() == QStringLiteral("创建成功"),
                                 WaitLimits::generousMs());
        const bool listed =
            DevsimRun::waitFor([&] { return libraryStreams(kQuick) == held && pageStreams(page) == held; },
                               2 * delayMs + WaitLimits::kGenerousMs);
        qInfo("creations answered 1.5 s late, reads 3 s late: listed %lld ms after the answers",
              sinceAnswered.elapsed());
        QVERIFY2(listed, qPrintable(pageStreams(page).join(QLatin1Char(' '))));
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), WaitLimits::generousMs());
    }
};

QTEST_MAIN(TestLateTablesE2e)
#include "tst_latetables_e2e.moc"
