// The device window's stream page against a simulated device in the network test bed: a
// multicast stream created from the page reaches the device, its row appears after the device's
// "succ" and its SAP announcement reaches the program; deleting two streams sends two
// "clrMcastTx" and the rows go only once both have answered. Two quick creations list exactly
// what the device holds, a reply that answers no creation adds nothing, and a deletion the device
// never answers stops waiting after the time limit. Replies that come after their time limit are
// never taken for a later request's: the list shows what the device's table holds, also when the
// device answers its table reads seconds late. Route requests answered long after they went out
// still relabel their channel. Also the route tables' first fill.

#include "app/appglobals.h"
#include "app/settingskeys.h"
#include "bedfixture.h"
#include "core/deviceeventhandler.h"
#include "core/deviceregistry.h"
#include "devicewindow/devicewindow.h"
#include "devicewindow/devicewindowform.h"
#include "devicewindow/devwin.h"
#include "dialoganswerer.h"
#include "mainwindow.h"
#include "platform/fontsubstitutes.h"
#include "pvo_lib/DevManager.h"
#include "routing/formmcast.h"
#include "routing/formstream.h"
#include "routing/formstreamroute.h"
#include "routing/stream.h"
#include "shell/appstartup.h"
#include "shell/customlistwidget.h"
#include "shell/managerbt.h"
#include "shell/mysnackbar.h"
#include "shell/topmenuform.h"
#include "waitlimits.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QtTest>

namespace {

const QString kDev = QStringLiteral("STR-0101");
// Loses the first "clrMcastTx" it gets: no answer, no deletion.
const QString kLossy = QStringLiteral("STR-0102");
// Carries out its first "setMcastTx" and "clrMcastTx" but answers each only when the next one of
// the same kind arrives; room for one more stream.
const QString kLate = QStringLiteral("STR-0103");
// The same, with "setMcastTx" answers that repeat the request's "name" and "sdp".
const QString kEcho = QStringLiteral("STR-0104");
// Answers its multicast transmit table reads 3 s late and never answers its first "setMcastTx",
// which it carries out.
const QString kSlow = QStringLiteral("STR-0105");
constexpr int kSlowReadMs = 3000;
// Carries out its route requests at once and answers them kLateRouteMs later.
const QString kSlowRoutes = QStringLiteral("STR-0106");
constexpr int kLateRouteMs = 12000;

constexpr qint64 kShortLimitMs = 300;

bool saysNoAnswer(const QString &toast)
{
    return toast == QLatin1String("The device did not answer") || toast == QStringLiteral("设备未应答");
}

bool saysCreated(const QString &toast)
{
    return toast == QLatin1String("Created successfully") || toast == QStringLiteral("创建成功");
}

bool saysDeleted(const QString &toast)
{
    return toast == QLatin1String("Deleted successfully") || toast == QStringLiteral("删除成功");
}

QJsonObject parse(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

quint32 ipOf(const char *dotted)
{
    return QHostAddress(QLatin1String(dotted)).toIPv4Address();
}

// The device's own multicast transmit streams as the stream list shows them: "name|group/port".
QStringList heldStreams(const QString &devId)
{
    QStringList out;
    const s_lib_dev *d = userCallLib_getDevById(devId.toUtf8().constData());
    for (int i = 0; d && i < d->mcastNumTx; ++i) {
        const s_lib_tx_stream *s = libTxStreamAt(d, true, i);
        const QString name = QString::fromUtf8(s->name, int(qstrnlen(s->name, sizeof s->name)));
        if (name.isEmpty())
            continue;
        out << name + QLatin1Char('|') + QHostAddress(s->sdp.dstIp).toString() + QLatin1Char('/') +
                   QString::number(s->sdp.dstPort);
    }
    out.sort();
    return out;
}

int ownStreams(const QString &devId)
{
    const s_lib_dev *d = userCallLib_getDevById(devId.toUtf8().constData());
    if (!d)
        return -1;
    int n = 0;
    for (int i = 0; i < d->mcastNumTx; ++i) {
        if (libTxStreamAt(d, true, i)->name[0] != 0)
            ++n;
    }
    return n;
}

} // namespace

class TestStreamE2e : public QObject
{
    Q_OBJECT

private:
    DevsimRun m_sim;
    MainWindow *m_window = nullptr;
    DialogAnswerer *m_answerer = nullptr;
    QPointer<DevWin> m_devWin;
    stream *m_page = nullptr;

    QList<QJsonObject> requests(const QString &ops, const char *dir = "in", const QString &devId = kDev) const
    {
        QList<QJsonObject> out;
        for (const QJsonObject &e : m_sim.entries(QLatin1String(dir), devId, ops))
            out << parse(e.value(QLatin1String("text")).toString());
        return out;
    }

    template<typename T> T *child(const char *name) const
    {
        T *w = m_page->findChild<T *>(QLatin1String(name));
        if (!w)
            qWarning() << "no child" << name;
        return w;
    }

    void check(int row, bool on)
    {
        auto *list = child<CustomListWidget>("listWidget");
        auto *form = qobject_cast<FormStream *>(list->itemWidget(list->item(row)));
        QVERIFY(form);
        form->uiWidgetAt2()->setChecked(on);
    }

    QStringList rowTexts(stream *page = nullptr) const
    {
        QStringList out;
        CustomListWidget *list = (page ? page : m_page)->streamList();
        for (int r = 0; r < list->count(); ++r) {
            if (auto *f = qobject_cast<FormMcast *>(list->itemWidget(list->item(r))))
                out << f->uiWidgetAt3()->text() + QLatin1Char('|') + f->uiWidgetAt4()->text();
        }
        return out;
    }

    // The stream page of another device, on its multicast tab, with a short reply limit.
    stream *openPage(const QString &devId, QPointer<DevWin> *window)
    {
        m_window->slot_showDevWindow(devId);
        *window = m_window->devWindow(devId);
        if (!*window)
            return nullptr;
        stream *page = (*window)->deviceWindow()->streamPage();
        if (!DevsimRun::waitFor([&] { return !page->devId().isEmpty(); }, WaitLimits::kGenerousMs))
            return nullptr;
        page->setReplyLimitMs(kShortLimitMs);
        page->findChild<QPushButton *>(QStringLiteral("mul_stream_bt"))->click();
        return page;
    }

    void create(stream *page, const QString &name)
    {
        page->findChild<QLineEdit *>(QStringLiteral("stream_name_le"))->setText(name);
        auto *list = page->findChild<CustomListWidget *>(QStringLiteral("listWidget"));
        auto *form = qobject_cast<FormStream *>(list->itemWidget(list->item(0)));
        QVERIFY(form);
        form->uiWidgetAt2()->setChecked(true);
        page->findChild<QPushButton *>(QStringLiteral("creat_bt"))->click();
    }

    void deleteRow(stream *page, int row)
    {
        page->streamList()->setCurrentRow(row);
        page->setSelectedRows({row});
        m_answerer->answers = {true};
        page->findChild<QPushButton *>(QStringLiteral("send_del_bt_1"))->click();
    }

    static QStringList sorted(QStringList list)
    {
        list.sort();
        return list;
    }

    // The list shows exactly what the device holds (as the program last read it).
    bool listsWhatTheDeviceHolds(stream *page, const QString &devId)
    {
        return sorted(rowTexts(page)) == heldStreams(devId) && !page->rereadOnItsWay();
    }

private slots:
    void initTestCase()
    {
        if (!DevsimRun::inBed())
            QSKIP("needs the network test bed (tests/bed/netbed.sh)");
        const QStringList ips = DevsimRun::deviceAddresses();
        QVERIFY(!ips.isEmpty());
        const QJsonObject device{{"devId", kDev},      {"ip", ips.at(0)},       {"name", "Stage box"},
                                 {"model", "kvr232"},  {"firmware", "3.1.4.6"}, {"announce", true},
                                 {"announceMs", 1000}, {"sapMs", 300},          {"chNumTx", 8},
                                 {"chNumRx", 40},      {"mcastNumTx", 6},       {"mcastTxUsed", 2},
                                 {"emptyRoutes", true}};
        QJsonObject lossy = device;
        lossy.insert("devId", kLossy);
        lossy.insert("ip", ips.value(1));
        lossy.insert("name", "Foyer box");
        lossy.insert("mcastNumTx", 4);
        lossy.insert("silentFirst", QJsonArray{"clrMcastTx"});
        QVERIFY(ips.size() >= 4);
        QJsonObject late = device;
        late.insert("devId", kLate);
        late.insert("ip", ips.value(2));
        late.insert("name", "Late box");
        late.insert("mcastNumTx", 3);
        late.insert("lateFirst", QJsonArray{"setMcastTx", "clrMcastTx"});
        QJsonObject echo = late;
        echo.insert("devId", kEcho);
        echo.insert("ip", ips.value(3));
        echo.insert("name", "Echo box");
        echo.insert("mcastNumTx", 4);
        echo.insert("echoMcastTx", true);
        QJsonObject slow = late;
        slow.insert("devId", kSlow);
        slow.insert("ip", ips.value(4));
        slow.insert("name", "Slow box");
        slow.insert("lateFirst", QJsonArray{"setMcastTx"});
        slow.insert("tableReadDelayMs", QJsonObject{{"getAllMcastTx", kSlowReadMs}});
        QVERIFY(ips.size() >= 6);
        QJsonObject slowRoutes = device;
        slowRoutes.insert("devId", kSlowRoutes);
        slowRoutes.insert("ip", ips.value(5));
        slowRoutes.insert("name", "Slow routes");
        slowRoutes.insert("answerDelayMs",
                          QJsonObject{{"setUcastRx", kLateRouteMs}, {"clrRxCh", kLateRouteMs}});
        QString error;
        QVERIFY2(m_sim.start({device, lossy, late, echo, slow, slowRoutes}, &error), qPrintable(error));
        SettingsKeys::writeLanguage(false);
        if (!qEnvironmentVariableIsEmpty("TL_SCREENSHOT")) {
            AppStartup::applyScreenScale();
            installFontSubstitutes();
        }
        m_window = new MainWindow;
        m_window->show();
        m_answerer = new DialogAnswerer;
        QVERIFY(DevsimRun::waitFor(
            [] {
                const s_lib_dev *d = userCallLib_getDevById(kDev.toUtf8().constData());
                const s_lib_dev *l = userCallLib_getDevById(kLossy.toUtf8().constData());
                for (const QString &id : {kLate, kEcho}) {
                    const s_lib_dev *o = userCallLib_getDevById(id.toUtf8().constData());
                    if (!o || !isRouteComplete(o) || getDevDetail(id).version != QLatin1String("3.1.4.6"))
                        return false;
                }
                return d && isRouteComplete(d) && !getDevDetail(kDev).devId.isEmpty() &&
                       getDevDetail(kDev).version == QLatin1String("3.1.4.6") && l && isRouteComplete(l) &&
                       getDevDetail(kLossy).version == QLatin1String("3.1.4.6");
            },
            WaitLimits::kGenerousMs));
        m_window->slot_showDevWindow(kDev);
        m_devWin = m_window->devWindow(kDev);
        QVERIFY(m_devWin);
        m_page = m_devWin->deviceWindow()->streamPage();
        QVERIFY(m_page);
        QTRY_VERIFY_WITH_TIMEOUT(!m_page->devId().isEmpty(), WaitLimits::generousMs());
    }

    void cleanupTestCase()
    {
        delete m_answerer;
        delete m_window;
        m_window = nullptr;
        m_sim.stop();
    }

    void firstFillShowsTheRouteTables()
    {
        // 40 receive channels: the first fill shows entries 0..30, without a route each.
        QVERIFY(m_page->findChild<QPushButton *>(QStringLiteral("listinfo_rxIdArr_30")));
        QVERIFY(!m_page->findChild<QPushButton *>(QStringLiteral("listinfo_rxIdArr_31")));
        QCOMPARE(m_page->findChild<QPushButton *>(QStringLiteral("listinfo_rxIdArr_5"))->text(),
                 QStringLiteral("5(-1)"));
        // 3.1.4.6 opens the port and offset fields.
        QVERIFY(child<QLineEdit>("port_le")->isEnabled());
        QVERIFY(!child<QLineEdit>("le_rtpTsOffset")->isHidden());
        QVERIFY(m_page->routeDialog());
    }

    void createdStreamReachesTheDeviceAndTheNetwork()
    {
        child<QPushButton>("mul_stream_bt")->click();
        child<QLineEdit>("stream_name_le")->setText(QStringLiteral("Stage"));
        child<QRadioButton>("byself_rad_bt")->click(); // the information box is answered
        QTRY_COMPARE_WITH_TIMEOUT(m_answerer->messages.size(), 1, WaitLimits::generousMs());
        const char *boxes[] = {"ip_le_0", "ip_le_1", "ip_le_2", "ip_le_3"};
        const char *octets[] = {"239", "1", "2", "3"};
        for (int i = 0; i < 4; ++i)
            child<QLineEdit>(boxes[i])->setText(QLatin1String(octets[i]));
        child<QLineEdit>("port_le")->setText(QStringLiteral("5004"));
        child<QLineEdit>("le_rtpTsOffset")->setText(QStringLiteral("2"));
        check(0, true);
        check(5, true);
        // The device's two streams are listed from its table.
        QCOMPARE(m_page->streamCount(), 2);
        child<QPushButton>("creat_bt")->click();

        QVERIFY(DevsimRun::waitFor([&] { return !requests(QStringLiteral("setMcastTx")).isEmpty(); },
                                   WaitLimits::kGenerousMs));
        const QJsonObject sent = requests(QStringLiteral("setMcastTx")).first();
        const QJsonObject sdp = sent.value(QLatin1String("sdp")).toObject();
        QCOMPARE(sdp.value(QLatin1String("rtpTsOffset")).toString(), QStringLiteral("96"));
        QCOMPARE(sdp.value(QLatin1String("ssrc")).toString(), QStringLiteral("0"));
        QCOMPARE(sdp.value(QLatin1String("dstIp")).toString(), QStringLiteral("239.1.2.3"));
        QCOMPARE(sdp.value(QLatin1String("dstPort")).toString(), QStringLiteral("5004"));
        QCOMPARE(sdp.value(QLatin1String("chNum")).toString(), QStringLiteral("2"));
        QCOMPARE(sent.value(QLatin1String("srcChIdArr")).toArray(), (QJsonArray{"0", "5"}));
        QVERIFY(!sent.contains(QLatin1String("devId")));

        QTRY_COMPARE_WITH_TIMEOUT(m_page->streamCount(), 3, WaitLimits::generousMs());
        QCOMPARE(rowTexts().last(), QStringLiteral("Stage|239.1.2.3/5004"));
        QVERIFY(child<QLineEdit>("stream_name_le")->text().isEmpty());
        // The device announces the stream; the program's stream table has it.
        // (The library keeps the line end of the SDP's "s=" line in the name.)
        QVERIFY(DevsimRun::waitFor(
            [] { return getMcastStream(ipOf("239.1.2.3")).name.trimmed() == QLatin1String("Stage"); },
            WaitLimits::kGenerousMs));
    }

    void refusedCreationShowsTheReason()
    {
        // Automatic mode with the prefix kept from custom mode: a second stream, then a refusal
        // by a typed non-number offset that never leaves the program.
        child<QRadioButton>("auto_rad_bt")->click();
        child<QLineEdit>("stream_name_le")->setText(QStringLiteral("Foyer"));
        check(1, true);
        child<QLineEdit>("le_rtpTsOffset")->setText(QStringLiteral("two"));
        child<QPushButton>("creat_bt")->click();
        QVERIFY(m_page->lastToast().contains(QLatin1String("RtpTsOffset")));
        child<QLineEdit>("le_rtpTsOffset")->setText(QStringLiteral("0"));
        child<QPushButton>("creat_bt")->click();
        QTRY_COMPARE_WITH_TIMEOUT(m_page->streamCount(), 4, WaitLimits::generousMs());
        const QJsonObject second = requests(QStringLiteral("setMcastTx")).last();
        const QString group =
            second.value(QLatin1String("sdp")).toObject().value(QLatin1String("dstIp")).toString();
        QVERIFY2(group.startsWith(QLatin1String("239.1.")), qPrintable(group));
        QCOMPARE(requests(QStringLiteral("setMcastTx")).size(), 2);
    }

    void deletingTwoStreamsWaitsForBothReplies()
    {
        QVERIFY(DevsimRun::waitFor([] { return ownStreams(kDev) == 4; }, WaitLimits::kGenerousMs));
        const QStringList before = rowTexts();
        CustomListWidget *list = m_page->streamList();
        int repliesWhenRemoved = -1;
        // Ends the connection with this function (early returns included): later tests remove rows too.
        QObject scope;
        connect(list->model(), &QAbstractItemModel::rowsAboutToBeRemoved, &scope, [&] {
            if (repliesWhenRemoved < 0)
                repliesWhenRemoved = requests(QStringLiteral("clrMcastTx"), "out").size();
        });
        list->setCurrentRow(2);
        m_page->setSelectedRows({2, 3});
        m_answerer->answers = {true};
        child<QPushButton>("send_del_bt_1")->click();
        QCOMPARE(m_answerer->questions.size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(m_page->streamCount(), 2, WaitLimits::generousMs());
        QCOMPARE(rowTexts(), before.mid(0, 2));
        const QList<QJsonObject> sent = requests(QStringLiteral("clrMcastTx"));
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(0).value(QLatin1String("dstIp")).toString(), QString::number(ipOf("239.1.2.3")));
        QCOMPARE(sent.at(0).value(QLatin1String("name")).toString(), QStringLiteral("Stage"));
        bool ok = false;
        sent.at(1).value(QLatin1String("dstIp")).toString().toUInt(&ok);
        QVERIFY(ok);
        QCOMPARE(repliesWhenRemoved, 2);
        QVERIFY(m_page->pendingDeleteIps().isEmpty());
        // The device stops announcing them; the program drops the stream at once on "succ".
        QVERIFY(DevsimRun::waitFor([] { return getMcastStream(ipOf("239.1.2.3")).name.isEmpty(); },
                                   WaitLimits::kGenerousMs));
    }

    void routeDialogSendsToPort9995()
    {
        FormStreamRoute *dialog = m_page->routeDialog();
        dialog->findChild<QLineEdit *>(QStringLiteral("ucast_devId"))->setText(kDev);
        dialog->findChild<QLineEdit *>(QStringLiteral("ucast_srcChId"))->setText(QStringLiteral("x"));
        dialog->findChild<QLineEdit *>(QStringLiteral("ucast_dstChId"))->setText(QStringLiteral("3"));
        dialog->uiWidgetAt26()->click();
        QTest::qWait(300);
        QVERIFY(requests(QStringLiteral("setUcastRx")).isEmpty()); // a letter is not channel 0
        dialog->findChild<QLineEdit *>(QStringLiteral("ucast_srcChId"))->setText(QStringLiteral(" 2 "));
        dialog->uiWidgetAt26()->click();
        QVERIFY(DevsimRun::waitFor([&] { return !requests(QStringLiteral("setUcastRx")).isEmpty(); },
                                   WaitLimits::kGenerousMs));
        const QList<QJsonObject> in = m_sim.entries(QStringLiteral("in"), kDev);
        bool port9995 = false;
        for (const QJsonObject &e : in) {
            if (e.value(QLatin1String("text")).toString().contains(QLatin1String("setUcastRx")))
                port9995 = e.value(QLatin1String("port")).toInt() == 9995;
        }
        QVERIFY(port9995);
        QTRY_VERIFY_WITH_TIMEOUT(m_page->lastToast() == QLatin1String("Set successfully") ||
                                     m_page->lastToast() == QStringLiteral("设置成功"),
                                 WaitLimits::generousMs());
    }

    // Route requests answered long after they went out (beyond any time a request once waited)
    // still relabel their channel and tell the result; an answer for another channel, which the
    // page never asked about, changes nothing and leaves the page's own request waiting.
    void lateRouteAnswersAreTaken()
    {
        QVERIFY(DevsimRun::waitFor(
            [] {
                const s_lib_dev *d = userCallLib_getDevById(kSlowRoutes.toUtf8().constData());
                return d && isRouteComplete(d) && !getDevDetail(kSlowRoutes).devId.isEmpty();
            },
            WaitLimits::kGenerousMs));
        m_window->slot_showDevWindow(kSlowRoutes);
        QPointer<DevWin> w = m_window->devWindow(kSlowRoutes);
        QVERIFY(w);
        stream *page = w->deviceWindow()->streamPage();
        QTRY_VERIFY_WITH_TIMEOUT(!page->devId().isEmpty(), WaitLimits::generousMs());
        w->deviceWindow()->form().transferrate_bt->click();
        const auto channel = [&page](int i) {
            return page->findChild<QPushButton *>(QStringLiteral("listinfo_rxIdArr_%1").arg(i));
        };
        QVERIFY(channel(3) && channel(4));
        QCOMPARE(channel(3)->text(), QStringLiteral("3(-1)"));
        const auto answered = [&](const QString &ops) {
            return DevsimRun::waitFor([&] { return requests(ops, "out", kSlowRoutes).size() == 1; },
                                      kLateRouteMs + WaitLimits::kGenerousMs);
        };

        FormStreamRoute *dialog = page->routeDialog();
        dialog->findChild<QLineEdit *>(QStringLiteral("ucast_devId"))->setText(kSlowRoutes);
        dialog->findChild<QLineEdit *>(QStringLiteral("ucast_srcChId"))->setText(QStringLiteral("2"));
        dialog->findChild<QLineEdit *>(QStringLiteral("ucast_dstChId"))->setText(QStringLiteral("3"));
        dialog->uiWidgetAt26()->click();
        QVERIFY(answered(QStringLiteral("setUcastRx")));
        QTRY_VERIFY_WITH_TIMEOUT(page->lastToast() == QLatin1String("Set successfully") ||
                                     page->lastToast() == QStringLiteral("设置成功"),
                                 WaitLimits::generousMs());
        QTRY_VERIFY2_WITH_TIMEOUT(channel(3)->text() != QLatin1String("3(-1)"),
                                  qPrintable(channel(3)->text()), WaitLimits::generousMs());
        const QString routed = channel(3)->text();

        m_answerer->answers = {true};
        QTest::mouseDClick(channel(3), Qt::LeftButton);
        QVERIFY(DevsimRun::waitFor(
            [&] { return requests(QStringLiteral("clrRxCh"), "in", kSlowRoutes).size() == 1; },
            WaitLimits::kGenerousMs));
        // Not asked about channel 4: no success shows, and the wait for channel 3 goes on.
        page->handleMessage(QStringLiteral(R"({"dstChId":"4","ops":"clrRxCh","result":"succ","devId":"%1"})")
                                .arg(kSlowRoutes));
        QVERIFY2(!saysDeleted(page->lastToast()), qPrintable(page->lastToast()));
        QCOMPARE(channel(3)->text(), routed);
        QVERIFY(answered(QStringLiteral("clrRxCh")));
        QTRY_COMPARE_WITH_TIMEOUT(channel(3)->text(), QStringLiteral("3(-1)"), WaitLimits::generousMs());
        QVERIFY(saysDeleted(page->lastToast()));

        // Closed while a request waits: the page goes at once, and its late answer finds none.
        dialog->findChild<QLineEdit *>(QStringLiteral("ucast_dstChId"))->setText(QStringLiteral("6"));
        dialog->uiWidgetAt26()->click();
        QVERIFY(DevsimRun::waitFor(
            [&] { return requests(QStringLiteral("setUcastRx"), "in", kSlowRoutes).size() == 2; },
            WaitLimits::kGenerousMs));
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), WaitLimits::generousMs());
        QVERIFY(DevsimRun::waitFor(
            [&] { return requests(QStringLiteral("setUcastRx"), "out", kSlowRoutes).size() == 2; },
            kLateRouteMs + WaitLimits::kGenerousMs));
        m_window->slot_showDevWindow(kSlowRoutes);
        w = m_window->devWindow(kSlowRoutes);
        QVERIFY(w);
        page = w->deviceWindow()->streamPage();
        QTRY_VERIFY_WITH_TIMEOUT(!page->devId().isEmpty(), WaitLimits::generousMs());
        QVERIFY(channel(6));
        QVERIFY2(channel(6)->text() != QLatin1String("6(-1)"), qPrintable(channel(6)->text()));
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), WaitLimits::generousMs());
    }

    // Create pressed twice before the device answers: two "setMcastTx" with two groups. Their
    // replies name neither, so the list is taken from the device's table read anew: it shows what
    // the device holds, and both rows can be deleted. A "succ" that answers no request adds nothing.
    void twoQuickCreationsListWhatTheDeviceHolds()
    {
        child<QPushButton>("mul_stream_bt")->click();
        QVERIFY(child<QRadioButton>("auto_rad_bt")->isChecked());
        child<QLineEdit>("ip_le_0")->setText(QStringLiteral("239"));
        child<QLineEdit>("ip_le_1")->setText(QStringLiteral("69"));
        child<QLineEdit>("port_le")->setText(QStringLiteral("5004"));
        child<QLineEdit>("le_rtpTsOffset")->setText(QStringLiteral("0"));
        child<QLineEdit>("stream_name_le")->setText(QStringLiteral("Twice"));
        check(0, true);
        QVERIFY(DevsimRun::waitFor([] { return heldStreams(kDev).size() == 2; }, WaitLimits::kGenerousMs));
        QCOMPARE(rowTexts().size(), 2);
        const int sentBefore = requests(QStringLiteral("setMcastTx")).size();
        child<QPushButton>("creat_bt")->click();
        child<QPushButton>("creat_bt")->click();
        QVERIFY(DevsimRun::waitFor(
            [&] { return requests(QStringLiteral("setMcastTx")).size() == sentBefore + 2; },
            WaitLimits::kGenerousMs));
        QStringList groups;
        for (const QJsonObject &o : requests(QStringLiteral("setMcastTx")).mid(sentBefore))
            groups << o.value(QLatin1String("sdp")).toObject().value(QLatin1String("dstIp")).toString();
        QCOMPARE(groups.size(), 2);
        QVERIFY2(groups.at(0) != groups.at(1), qPrintable(groups.join(QLatin1Char(' '))));
        QTRY_COMPARE_WITH_TIMEOUT(m_page->streamCount(), 4, WaitLimits::generousMs());
        QStringList expected{QStringLiteral("Twice|") + groups.at(0) + QStringLiteral("/5004"),
                             QStringLiteral("Twice|") + groups.at(1) + QStringLiteral("/5004")};
        expected.sort();
        QStringList added = rowTexts().mid(2);
        added.sort();
        QCOMPARE(added, expected);
        QVERIFY(m_page->pendingCreateGroups().isEmpty());
        // The device's table, as the program learns it, is what the list shows.
        QVERIFY(DevsimRun::waitFor([] { return heldStreams(kDev).size() == 4; }, WaitLimits::kGenerousMs));
        QStringList shown = rowTexts();
        shown.sort();
        QCOMPARE(shown, heldStreams(kDev));

        // A "succ" that answers no request of the page adds no row.
        m_page->handleMessage(QStringLiteral(R"({"ops":"setMcastTx","result":"succ"})"));
        m_page->handleMessage(
            QStringLiteral(R"({"ops":"setMcastTx","result":"succ","devId":"%1"})").arg(kDev));
        QCOMPARE(m_page->streamCount(), 4);
        QCOMPARE(rowTexts().size(), 4);

        // Both new streams can be deleted from the page.
        CustomListWidget *list = m_page->streamList();
        list->setCurrentRow(2);
        m_page->setSelectedRows({2, 3});
        m_answerer->answers = {true};
        child<QPushButton>("send_del_bt_1")->click();
        QTRY_COMPARE_WITH_TIMEOUT(m_page->streamCount(), 2, WaitLimits::generousMs());
        QVERIFY(DevsimRun::waitFor([] { return heldStreams(kDev).size() == 2; }, WaitLimits::kGenerousMs));
        shown = rowTexts();
        shown.sort();
        QCOMPARE(shown, heldStreams(kDev));
    }

    // A "clrMcastTx" the device never answers stops waiting after the time limit: the row stays,
    // a red toast says so, and the next deletion of the same stream is settled by its own reply,
    // also when the list is rebuilt from the device's table while the deletion is being confirmed.
    void unansweredDeletionTimesOut()
    {
        m_window->slot_showDevWindow(kLossy);
        QPointer<DevWin> w = m_window->devWindow(kLossy);
        QVERIFY(w);
        stream *page = w->deviceWindow()->streamPage();
        QTRY_VERIFY_WITH_TIMEOUT(!page->devId().isEmpty(), WaitLimits::generousMs());
        page->findChild<QPushButton *>(QStringLiteral("mul_stream_bt"))->click();
        QTRY_COMPARE_WITH_TIMEOUT(page->streamCount(), 2, WaitLimits::generousMs());
        const QStringList before = rowTexts(page);
        CustomListWidget *list = page->streamList();
        QElapsedTimer waited;
        waited.start();
        list->setCurrentRow(0);
        page->setSelectedRows({0});
        m_answerer->answers = {true};
        page->findChild<QPushButton *>(QStringLiteral("send_del_bt_1"))->click();
        QVERIFY(DevsimRun::waitFor(
            [&] { return requests(QStringLiteral("clrMcastTx"), "in", kLossy).size() == 1; },
            WaitLimits::kGenerousMs));
        QCOMPARE(page->pendingDeleteIps().size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(page->pendingDeleteIps().isEmpty(),
                                 int(kStreamReplyLimitMs + WaitLimits::generousMs()));
        QVERIFY2(waited.elapsed() >= kStreamReplyLimitMs, qPrintable(QString::number(waited.elapsed())));
        QVERIFY(requests(QStringLiteral("clrMcastTx"), "out", kLossy).isEmpty());
        QVERIFY2(page->lastToast() == QLatin1String("The device did not answer") ||
                     page->lastToast() == QStringLiteral("设备未应答"),
                 qPrintable(page->lastToast()));
        QCOMPARE(rowTexts(page), before);

        // A late refusal of the lost request cannot be paired for certain: the table is read
        // again. Meanwhile the user deletes the same stream again and confirms only once the list
        // has been rebuilt from the read; the stream chosen before the rebuild is the one deleted.
        QVERIFY(DevsimRun::waitFor([&] { return !page->rereadOnItsWay(); }, WaitLimits::kGenerousMs));
        const QString lostIp = requests(QStringLiteral("clrMcastTx"), "in", kLossy)
                                   .at(0)
                                   .value(QLatin1String("dstIp"))
                                   .toString();
        page->handleMessage(
            QStringLiteral(R"({"dstIp":"%1","ops":"clrMcastTx","result":"fail"})").arg(lostIp));
        QVERIFY(page->rereadOnItsWay());
        list->setCurrentRow(0);
        page->setSelectedRows({0});
        m_answerer->answers = {true};
        QElapsedTimer held;
        held.start();
        m_answerer->hold = [page, &held] {
            return page->rereadOnItsWay() && held.elapsed() < WaitLimits::generousMs();
        };
        page->findChild<QPushButton *>(QStringLiteral("send_del_bt_1"))->click();
        m_answerer->hold = nullptr;
        QTRY_COMPARE_WITH_TIMEOUT(page->streamCount(), 1, WaitLimits::generousMs());
        QCOMPARE(rowTexts(page), before.mid(1));
        QVERIFY(page->pendingDeleteIps().isEmpty());
        const QList<QJsonObject> sent = requests(QStringLiteral("clrMcastTx"), "in", kLossy);
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(1).value(QLatin1String("dstIp")), sent.at(0).value(QLatin1String("dstIp")));
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), WaitLimits::generousMs());
    }

    // Creation A gets no answer in time; the table read again shows the device made it, and so
    // the page says. The user creates B, which the device refuses. A's late "succ" and B's "fail"
    // name no request: neither is taken for B's. The refusal shows, and the list shows what the
    // device holds: A, not B.
    void lateCreationReplyIsNotTakenForTheNext()
    {
        QPointer<DevWin> w;
        stream *page = openPage(kLate, &w);
        QVERIFY(page);
        QTRY_COMPARE_WITH_TIMEOUT(page->streamCount(), 2, WaitLimits::generousMs());
        create(page, QStringLiteral("A"));
        QTRY_VERIFY_WITH_TIMEOUT(saysCreated(page->lastToast()), WaitLimits::generousMs());
        QCOMPARE(requests(QStringLiteral("setMcastTx"), "out", kLate).size(), 0);
        create(page, QStringLiteral("B"));
        QVERIFY(DevsimRun::waitFor(
            [&] { return requests(QStringLiteral("setMcastTx"), "out", kLate).size() == 2; },
            WaitLimits::kGenerousMs));
        const QList<QJsonObject> answers = requests(QStringLiteral("setMcastTx"), "out", kLate);
        QCOMPARE(answers.at(0).value(QLatin1String("result")).toString(), QStringLiteral("succ"));
        QCOMPARE(answers.at(1).value(QLatin1String("reason")).toString(), QStringLiteral("no free sdpId"));
        QVERIFY(!answers.at(0).contains(QLatin1String("sdp"))); // nothing names the request
        QTRY_VERIFY_WITH_TIMEOUT(page->lastToast() == QLatin1String("Reach Stream Limit") ||
                                     page->lastToast() == QStringLiteral("达到组播上限"),
                                 WaitLimits::generousMs());
        QVERIFY(DevsimRun::waitFor([&] { return listsWhatTheDeviceHolds(page, kLate); },
                                   WaitLimits::kGenerousMs));
        const QString shown = rowTexts(page).join(QLatin1Char(' '));
        QVERIFY2(shown.contains(QLatin1String("A|")) && !shown.contains(QLatin1String("B|")),
                 qPrintable(shown));
        QCOMPARE(page->streamCount(), 3);

        // A deletion answered only after its time limit: the stream is gone from the device, so
        // it goes from the list; the late "succ" comes with the next deletion's answer.
        const int rowOfA = rowTexts(page).indexOf(QRegularExpression(QStringLiteral("^A\\|.*")));
        QVERIFY(rowOfA >= 0);
        deleteRow(page, rowOfA);
        QTRY_VERIFY_WITH_TIMEOUT(saysNoAnswer(page->lastToast()), WaitLimits::generousMs());
        QVERIFY(DevsimRun::waitFor(
            [&] { return listsWhatTheDeviceHolds(page, kLate) && page->streamCount() == 2; },
            WaitLimits::kGenerousMs));
        QVERIFY(!rowTexts(page).join(QLatin1Char(' ')).contains(QLatin1String("A|")));
        deleteRow(page, 0);
        QVERIFY(DevsimRun::waitFor(
            [&] { return requests(QStringLiteral("clrMcastTx"), "out", kLate).size() == 2; },
            WaitLimits::kGenerousMs));
        QVERIFY(DevsimRun::waitFor(
            [&] { return listsWhatTheDeviceHolds(page, kLate) && page->streamCount() == 1; },
            WaitLimits::kGenerousMs));
        QVERIFY(page->pendingDeleteIps().isEmpty());
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), WaitLimits::generousMs());
    }

    // A late reply that repeats its "sdp" does not make the stream it created count for less:
    // the device holds it, so it is listed.
    void lateCreationReplyWithItsGroupIsListed()
    {
        QPointer<DevWin> w;
        stream *page = openPage(kEcho, &w);
        QVERIFY(page);
        QTRY_COMPARE_WITH_TIMEOUT(page->streamCount(), 2, WaitLimits::generousMs());
        create(page, QStringLiteral("A"));
        QTRY_VERIFY_WITH_TIMEOUT(saysCreated(page->lastToast()), WaitLimits::generousMs());
        create(page, QStringLiteral("B"));
        QVERIFY(DevsimRun::waitFor(
            [&] { return requests(QStringLiteral("setMcastTx"), "out", kEcho).size() == 2; },
            WaitLimits::kGenerousMs));
        QVERIFY(requests(QStringLiteral("setMcastTx"), "out", kEcho).at(0).contains(QLatin1String("sdp")));
        QVERIFY(DevsimRun::waitFor(
            [&] { return listsWhatTheDeviceHolds(page, kEcho) && page->streamCount() == 4; },
            WaitLimits::kGenerousMs));
        const QString shown = rowTexts(page).join(QLatin1Char(' '));
        QVERIFY2(shown.contains(QLatin1String("A|")) && shown.contains(QLatin1String("B|")),
                 qPrintable(shown));
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), WaitLimits::generousMs());
    }

    // The device answers table reads 3 s late. A creation it carries out but never answers
    // times out (nothing is said until the table has been read), and the table is read again;
    // while that read is on its way (the device keeps its answers until the deletion comes)
    // another stream is deleted, which the device confirms. The read is made of answers made
    // before the deletion and sent after it: it must not bring the deleted stream back. Once
    // every late answer is in, the list shows what the device holds.
    void deletionDuringASlowReadStaysDeleted()
    {
        QVERIFY(DevsimRun::waitFor(
            [] {
                const s_lib_dev *d = userCallLib_getDevById(kSlow.toUtf8().constData());
                return d && isRouteComplete(d) && getDevDetail(kSlow).version == QLatin1String("3.1.4.6");
            },
            WaitLimits::kGenerousMs));
        QPointer<DevWin> w;
        stream *page = openPage(kSlow, &w);
        QVERIFY(page);
        // The deletion's answer must come within the page's limit for this case: that limit grows
        // with the build's time scale (N still times out, only later).
        page->setReplyLimitMs(WaitLimits::scaledMs(int(kStreamReplyLimitMs)));
        QTRY_COMPARE_WITH_TIMEOUT(page->streamCount(), 2, WaitLimits::generousMs());
        const QStringList before = rowTexts(page);
        // Late answers to the first reads are all in before the page reads anything itself.
        const QString tableRead = QStringLiteral("getAllMcastTx");
        QVERIFY(DevsimRun::waitFor(
            [&] {
                return requests(tableRead, "out", kSlow).size() == requests(tableRead, "in", kSlow).size();
            },
            WaitLimits::kGenerousMs));
        QString error;
        QVERIFY2(m_sim.command(QStringLiteral("hold %1 %2 clrMcastTx").arg(kSlow, tableRead), &error),
                 qPrintable(error));
        const int readsBefore = requests(tableRead, "in", kSlow).size();
        create(page, QStringLiteral("N"));
        QTRY_VERIFY_WITH_TIMEOUT(page->pendingCreateGroups().isEmpty(), WaitLimits::generousMs());
        QVERIFY(page->rereadOnItsWay());
        QVERIFY(!saysNoAnswer(page->lastToast()));
        const QList<QJsonObject> made = requests(QStringLiteral("setMcastTx"), "in", kSlow);
        QCOMPARE(made.size(), 1);
        const QString group =
            made.at(0).value(QLatin1String("sdp")).toObject().value(QLatin1String("dstIp")).toString();
        // The read's requests reach the device; their answers, kept, still list the stream.
        QVERIFY(DevsimRun::waitFor([&] { return requests(tableRead, "in", kSlow).size() > readsBefore; },
                                   WaitLimits::kGenerousMs));
        QVERIFY(page->rereadOnItsWay());
        deleteRow(page, 0);
        QElapsedTimer sinceDeletion;
        sinceDeletion.start();
        QVERIFY(DevsimRun::waitFor(
            [&] { return requests(QStringLiteral("clrMcastTx"), "out", kSlow).size() == 1; },
            WaitLimits::kGenerousMs));
        QCOMPARE(requests(QStringLiteral("clrMcastTx"), "out", kSlow).at(0).value(QLatin1String("result")),
                 QJsonValue(QStringLiteral("succ")));
        QTRY_VERIFY_WITH_TIMEOUT(saysDeleted(page->lastToast()), WaitLimits::generousMs());
        QVERIFY(!rowTexts(page).contains(before.at(0)));

        // Answers sent before the deletion arrive up to the device's delay after it.
        const QStringList held = sorted({before.at(1), QStringLiteral("N|%1/5004").arg(group)});
        QVERIFY(DevsimRun::waitFor(
            [&] {
                return sinceDeletion.elapsed() > 2 * kSlowReadMs && !page->rereadOnItsWay() &&
                       sorted(rowTexts(page)) == held;
            },
            WaitLimits::kGenerousMs));
        QCOMPARE(heldStreams(kSlow), held);
        QCOMPARE(page->streamCount(), 2);
        QVERIFY2(saysCreated(page->lastToast()), qPrintable(page->lastToast())); // N, once read
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), WaitLimits::generousMs());
    }

    void screenshotStreamPage()
    {
        const QString shot = qEnvironmentVariable("TL_SCREENSHOT");
        if (shot.isEmpty())
            QSKIP("set TL_SCREENSHOT=<png stem> and run under Xvfb with QT_QPA_PLATFORM=xcb");
        CanSwitchLanguage = true;
        if (m_devWin)
            m_devWin->close();
        QTRY_VERIFY_WITH_TIMEOUT(m_devWin.isNull(), WaitLimits::generousMs());
        for (const bool chinese : {true, false}) {
            if (chinese)
                m_window->topMenuForm()->on_chinese_bt_clicked();
            else
                m_window->topMenuForm()->on_english_bt_clicked();
            m_window->slot_showDevWindow(kDev);
            QPointer<DevWin> w = m_window->devWindow(kDev);
            QVERIFY(w);
            m_page = w->deviceWindow()->streamPage();
            w->deviceWindow()->form().transferrate_bt->click();
            QTest::qWait(800);
            const QString lang = chinese ? QStringLiteral("-chs") : QStringLiteral("-en");
            QVERIFY(grabScreen(shot + lang + QStringLiteral("-routes.png")));
            // The route dialog over the page, as a double-click on a free channel opens it.
            QPushButton *free = m_page->findChild<QPushButton *>(QStringLiteral("listinfo_rxIdArr_2"));
            QVERIFY(free);
            QTest::mouseDClick(free, Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(m_page->routeDialog()->isVisible(), WaitLimits::generousMs());
            QTest::qWait(300);
            QVERIFY(grabScreen(shot + lang + QStringLiteral("-route.png")));
            m_page->routeDialog()->close();
            child<QPushButton>("mul_stream_bt")->click();
            child<QLineEdit>("stream_name_le")->setText(QStringLiteral("Stage left"));
            check(0, true);
            check(3, true);
            QTest::qWait(500);
            QVERIFY(grabScreen(shot + lang + QStringLiteral("-mcast.png")));
            // A deletion (or, with no stream listed, the creation) while the device is gone: the
            // page's own bar says it was not sent.
            const QString notSent =
                chinese ? QStringLiteral("连接已断开，未发送") : QStringLiteral("Not connected, not sent");
            QVERIFY(DeviceEventHandler::removeDevice(kDev));
            if (m_page->streamList()->count() > 0) {
                m_page->streamList()->setCurrentRow(0);
                m_page->setSelectedRows({0});
                child<QPushButton>("send_del_bt_1")->click();
            } else {
                child<QPushButton>("creat_bt")->click();
            }
            QTRY_COMPARE_WITH_TIMEOUT(m_page->lastToast(), notSent, WaitLimits::generousMs());
            // Once the bar has slid all the way in.
            auto *bar = m_page->findChild<MySnackbar *>();
            QVERIFY(bar);
            QTRY_VERIFY_WITH_TIMEOUT(bar->geometry().bottom() < m_page->height(), WaitLimits::generousMs());
            QVERIFY(grabScreen(shot + lang + QStringLiteral("-notsent.png")));
            // Back as the library's record, still held, tells of it; its start-up queries answered.
            QVERIFY(DeviceEventHandler::addDevice(kDev));
            QTRY_COMPARE_WITH_TIMEOUT(getDevDetail(kDev).version, QStringLiteral("3.1.4.6"),
                                      WaitLimits::generousMs());
            w->close();
            QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), WaitLimits::generousMs());
        }
    }
};

QTEST_MAIN(TestStreamE2e)
#include "tst_stream_e2e.moc"
