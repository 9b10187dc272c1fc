// The main window's clock, network and level pages against simulated devices in the network test
// bed: rows, a priority change, the warnings of silent devices, the levels, and the second unit
// of a device found by the text discovery (and a forged answer that is not taken).
//
// Screenshots under Xvfb: TL_SCREENSHOT=<png stem> with QT_QPA_PLATFORM=xcb runs screenshotPages
// (TL_SHOT_PAGE clock, net, level or all; both languages), which otherwise skips.

#include "app/appglobals.h"
#include "app/settingskeys.h"
#include "bedfixture.h"
#include "core/deviceregistry.h"
#include "ipaddr.h"
#include "mainwindow.h"
#include "overview/clockform.h"
#include "overview/clockitemform.h"
#include "overview/devvolumeform.h"
#include "overview/devvolumeitemform.h"
#include "overview/dialogchangepriority.h"
#include "routeui/netstateform.h"
#include "routeui/netstateitemform.h"
#include "shell/appstartup.h"
#include "shell/topmenuform.h"
#include "waitlimits.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QReadLocker>
#include <QtTest>

#include <chrono>

namespace {

const QString kStage = QStringLiteral("kvr0808p-0101"); // has a second unit
const QString kAmp = QStringLiteral("AMP-0202");        // answers its debug queries twice, then not
const QString kMix = QStringLiteral("MIX-0303");        // never answers its debug queries
const QString kWall = QStringLiteral("kvr1616p-0404");  // its only second-unit answer is forged

QJsonObject parse(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

bool ready(const QString &devId)
{
    const s_dev_detail d = getDevDetail(devId);
    return !d.devId.isEmpty() && d.version == QLatin1String("3.1.10") && d.ptpPriority >= 0;
}

uint32_t companionOf(const QString &devId)
{
    QReadLocker locker(&g_deviceRegistry->lock);
    return g_deviceRegistry->companionIpMap.value(devId);
}

} // namespace

class TestOverviewE2e : public QObject
{
    Q_OBJECT

private:
    DevsimRun m_sim;
    MainWindow *m_window = nullptr;
    QStringList m_ips;
    // The network page's first communication warning per device, and the last debug answer the
    // window handled before it (wall-clock ms, as devsim logs arrivals). Watched from the start:
    // the page polls whichever page is shown.
    QMap<QString, double> m_warnedAt;
    QMap<QString, double> m_lastAnswerAt;
    QMap<QString, int> m_answersAtWarning;
    QStringList m_globalTexts;

    static double nowMs()
    {
        using namespace std::chrono;
        return duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
    }

    void watchNetWarnings()
    {
        NetStateForm *page = netPage();
        connect(page, &NetStateForm::signal_unusualTips, this,
                [this](QString devId, int, bool show, QString msg) {
                    if (!show || !msg.contains(QLatin1String("communication")) || m_warnedAt.contains(devId))
                        return;
                    m_warnedAt.insert(devId, nowMs());
                    m_answersAtWarning.insert(devId,
                                              count(QStringLiteral("out"), devId, QStringLiteral("getDebugInfo")));
                });
        connect(page, &NetStateForm::signal_gobalTips, this, [this](int, bool show, QString msg) {
            if (show)
                m_globalTexts << msg;
        });
        connect(m_window, &MainWindow::sendBackDataSignal, this, [this](QString msg) {
            const QJsonObject o = parse(msg);
            const QString devId = o.value(QLatin1String("devId")).toString();
            if (o.value(QLatin1String("ops")).toString() == QLatin1String("getDebugInfo") &&
                o.value(QLatin1String("result")).toString() == QLatin1String("succ") &&
                !m_warnedAt.contains(devId))
                m_lastAnswerAt.insert(devId, nowMs());
        });
    }

    // The page's polls (they carry "devName") that reached the device between two moments.
    int pollsBetween(const QString &devId, double fromMs, double toMs) const
    {
        int n = 0;
        for (const QJsonObject &e : m_sim.entries(QStringLiteral("in"), devId)) {
            const QJsonObject o = parse(e.value(QLatin1String("text")).toString());
            const double t = e.value(QLatin1String("t")).toDouble();
            if (o.value(QLatin1String("ops")).toString() == QLatin1String("getDebugInfo") &&
                o.contains(QLatin1String("devName")) && t > fromMs && t < toMs)
                ++n;
        }
        return n;
    }

    ClockForm *clockPage() const { return qobject_cast<ClockForm *>(m_window->pageWidget(2)); }
    NetStateForm *netPage() const { return qobject_cast<NetStateForm *>(m_window->pageWidget(4)); }
    DevVolumeForm *levelPage() const { return qobject_cast<DevVolumeForm *>(m_window->pageWidget(6)); }

    // Datagrams of one direction for a device with this "ops" (and, when given, holding key).
    int count(const QString &dir, const QString &devId, const QString &ops, const char *key = nullptr) const
    {
        int n = 0;
        for (const QJsonObject &e : m_sim.entries(dir, devId)) {
            const QJsonObject o = parse(e.value(QLatin1String("text")).toString());
            if (o.value(QLatin1String("ops")).toString() == ops && (!key || o.contains(QLatin1String(key))))
                ++n;
        }
        return n;
    }

    int probesSeen(const QString &devId) const
    {
        int n = 0;
        for (const QJsonObject &e : m_sim.entries(QStringLiteral("in"), devId)) {
            if (e.value(QLatin1String("text")).toString() == QLatin1String("AreYouTambrelLink?"))
                ++n;
        }
        return n;
    }

private slots:
    void initTestCase()
    {
        if (!DevsimRun::inBed())
            QSKIP("needs the network test bed (tests/bed/netbed.sh)");
        m_ips = DevsimRun::deviceAddresses();
        QVERIFY(m_ips.size() >= 7);
        const auto device = [](const QString &id, const QString &ip, const QString &name,
                               const QString &model) {
            return QJsonObject{
                {"devId", id},          {"ip", ip},         {"name", name},      {"model", model},
                {"firmware", "3.1.10"}, {"announce", true}, {"announceMs", 1000}};
        };
        QJsonObject stage =
            device(kStage, m_ips.at(0), QStringLiteral("Stage box"), QStringLiteral("kvr0808p"));
        stage.insert(QStringLiteral("ptpPriority"), QStringLiteral("100"));
        // One unicast stream of 8 channels received from itself (48 kHz, 48 frames, 3 bytes).
        for (const char *key : {"ucastNumRx", "mcastNumRx", "ucastNumTx", "mcastNumTx"})
            stage.insert(QLatin1String(key), QLatin1String(key) == QLatin1String("ucastNumRx") ? 1 : 0);
        stage.insert(QStringLiteral("uptime"), QStringLiteral("3903.9"));
        stage.insert(QStringLiteral("phyLevelRx"), QJsonArray{"-inf", "-12.5", "-70.9", "3"});
        // Its own grandmaster.
        stage.insert(QStringLiteral("myClkId"), QStringLiteral("00-1D-C1-FF-FE-00-00-01"));
        QJsonObject amp = device(kAmp, m_ips.at(1), QStringLiteral("Amplifier"), QStringLiteral("kvr232"));
        amp.insert(QStringLiteral("temp"), QStringLiteral("82000"));
        // The start-up query and the page's first poll are answered, whichever comes first.
        amp.insert(QStringLiteral("answerLimit"), QJsonObject{{"getDebugInfo", 1}});
        amp.insert(QStringLiteral("pollAnswerLimit"), QJsonObject{{"getDebugInfo", 1}});
        QJsonObject mix = device(kMix, m_ips.at(2), QStringLiteral("Mixer"), QStringLiteral("kvr1616"));
        mix.insert(QStringLiteral("silent"), QJsonArray{"getDebugInfo"});
        const QJsonObject wall =
            device(kWall, m_ips.at(3), QStringLiteral("Wall box"), QStringLiteral("kvr1616p"));
        // The stage box's second unit, and two hosts that answer for units that are not theirs.
        const QJsonObject unit{{"devId", "UNIT-0101"}, {"ip", m_ips.at(4)}, {"hostname", "e" + kStage}};
        const QJsonObject forgeStage{{"devId", "FORGE-1"},
                                     {"ip", m_ips.at(5)},
                                     {"hostname", "e" + kStage},
                                     {"discoveryIp", m_ips.at(2)}};
        const QJsonObject forgeWall{{"devId", "FORGE-2"},
                                    {"ip", m_ips.at(6)},
                                    {"hostname", "e" + kWall},
                                    {"discoveryIp", m_ips.at(2)}};
        QString error;
        QVERIFY2(m_sim.start({stage, amp, mix, wall, unit, forgeStage, forgeWall}, &error),
                 qPrintable(error));

        if (!qEnvironmentVariableIsEmpty("TL_SCREENSHOT")) {
            // Pictures as the program shows them: its scale factors (TL_SCREEN) and font substitutes.
            AppStartup::applyScreenScale();
            AppStartup::installProcessHandlers();
        }
        SettingsKeys::writeLanguage(false);
        m_window = new MainWindow;
        watchNetWarnings();
        m_window->show();
        QVERIFY(DevsimRun::waitFor([] { return ready(kStage) && ready(kAmp) && ready(kMix) && ready(kWall); },
                                   WaitLimits::kGenerousMs));
    }

    void cleanupTestCase()
    {
        delete m_window;
        m_window = nullptr;
        m_sim.stop();
    }

    void clockRowsAndAPriorityRoundTrip()
    {
        m_window->on_top_btn_click(20);
        ClockForm *page = clockPage();
        QVERIFY(page->isVisible());
        page->refreshData();
        const int row = page->shownDeviceIds().indexOf(kStage);
        QVERIFY(row >= 0);
        ClockItemForm *r = page->row(row);
        // 1000 packets a second of 8 x 48 x 3 + 54 bytes, once the route tables are polled.
        QVERIFY(DevsimRun::waitFor(
            [&] {
                page->refreshData();
                return r->text("lab_bandwith") == QLatin1String("12.1/0.0 Mbps");
            },
            WaitLimits::kGenerousMs));
        QCOMPARE(r->text("lab_devName"), QStringLiteral("Stage box"));
        QCOMPARE(r->text("lab_ip"), m_ips.at(0));
        QCOMPARE(r->text("lab_model"), QStringLiteral("kvr0808p"));
        QCOMPARE(r->text("lab_master"), QStringLiteral("Master"));
        QCOMPARE(r->text("lab_sync"), QStringLiteral("locked"));
        QCOMPARE(r->text("lab_priority"), QStringLiteral("100"));
        ClockItemForm *m = page->row(page->shownDeviceIds().indexOf(kMix));
        QCOMPARE(m->text("lab_master"), QStringLiteral("Slave"));

        r->editButton()->click();
        QVERIFY(page->priorityDialog()->isVisible());
        page->priorityDialog()->lineEdit()->setText(QStringLiteral("77"));
        page->priorityDialog()->findChild<QPushButton *>(QStringLiteral("ok_bt"))->click();
        QVERIFY(DevsimRun::waitFor([&] { return r->text("lab_priority") == QLatin1String("77"); },
                                   WaitLimits::kGenerousMs));
        QCOMPARE(getDevDetail(kStage).ptpPriority, 77);
        QCOMPARE(count(QStringLiteral("in"), kStage, QStringLiteral("setPtpPriority")), 1);
        m_window->on_top_btn_click(10);
    }

    void networkRowsAndWarningsOfSilentDevices()
    {
        NetStateForm *page = netPage();
        m_window->on_top_btn_click(30);
        QVERIFY(DevsimRun::waitFor([&] { return m_warnedAt.contains(kMix) && m_warnedAt.contains(kAmp); },
                                   40000));
        // Never answered: warned at the fourth refresh, after three polls without a reply.
        QCOMPARE(pollsBetween(kMix, 0, m_warnedAt.value(kMix)), 3);
        QCOMPARE(m_answersAtWarning.value(kMix), 0);
        // Answered (the start-up query and the page's first poll), then silent: warned at the third
        // refresh after the window took the last answer. A refresh that went out before that
        // answer was taken (a device added, a page shown) does not count.
        QCOMPARE(m_answersAtWarning.value(kAmp), 2);
        QVERIFY(m_lastAnswerAt.contains(kAmp));
        QCOMPARE(pollsBetween(kAmp, m_lastAnswerAt.value(kAmp), m_warnedAt.value(kAmp)), 2);
        QVERIFY(m_globalTexts.contains(
            QStringLiteral("Mixer communication is abnormal, please check the network connection")));
        QVERIFY(!m_warnedAt.contains(kStage));

        const QStringList ids = page->shownDeviceIds();
        NetStateItemForm *stage = page->row(ids.indexOf(kStage));
        QVERIFY(DevsimRun::waitFor([&] { return stage->text("lab_temperature") == QStringLiteral("41.5℃"); },
                                   WaitLimits::kGenerousMs));
        QCOMPARE(stage->text("lab_elapsedtime"), QStringLiteral("1:5:3"));
        QCOMPARE(stage->text("lab_samplerate"), QStringLiteral("48000"));
        QCOMPARE(stage->text("lab_packettime"), QStringLiteral("1.00ms"));
        QCOMPARE(stage->text("lab_latency"), QStringLiteral("1ms"));
        QCOMPARE(stage->text("lab_version"), QStringLiteral("3.1.10"));
        QCOMPARE(stage->text("lab_type"), QStringLiteral("kvr0808p"));
        QVERIFY(stage->tipButton()->isHidden());
        NetStateItemForm *mix = page->row(ids.indexOf(kMix));
        QVERIFY(!mix->tipButton()->isHidden());
        QCOMPARE(mix->tipButton()->toolTip(),
                 QStringLiteral("Mixer communication is abnormal, please check the network connection"));
        // The clock page's row of the same device carries the same warning.
        ClockForm *clock = clockPage();
        clock->refreshData();
        QVERIFY(!clock->row(clock->shownDeviceIds().indexOf(kMix))->tipButton()->isHidden());
        m_window->on_top_btn_click(10);
    }

    void levelRowsFromTheDevices()
    {
        m_window->on_top_btn_click(40);
        DevVolumeForm *page = levelPage();
        QVERIFY(DevsimRun::waitFor(
            [&] {
                const int row = page->shownDeviceIds().indexOf(kStage);
                return row >= 0 &&
                       page->row(row)->label("lab_analogin")->text() == QLatin1String("-/-12/-70/3");
            },
            WaitLimits::kGenerousMs));
        DevVolumeItemForm *amp = page->row(page->shownDeviceIds().indexOf(kAmp));
        QVERIFY(DevsimRun::waitFor([&] { return !amp->label("lab_netout")->text().isEmpty(); },
                                   WaitLimits::kGenerousMs));
        // Eight network outputs by default: -6.5, -15.5, ... read as whole numbers, "-" below -70.
        QCOMPARE(amp->label("lab_netout")->text(), QStringLiteral("-6/-15/-24/-33/-42/-51/-60/-69"));
        QCOMPARE(amp->label("lab_devName")->text(), QStringLiteral("Amplifier"));
        // Hidden, the page asks nothing more.
        m_window->on_top_btn_click(10);
        QTest::qWait(1200);
        const int before = count(QStringLiteral("in"), kAmp, QStringLiteral("getAllVolumeDbTx"));
        QTest::qWait(2200);
        QCOMPARE(count(QStringLiteral("in"), kAmp, QStringLiteral("getAllVolumeDbTx")), before);
    }

    void secondUnitFoundAndForgedAnswersIgnored()
    {
        m_window->on_top_btn_click(30);
        QVERIFY(DevsimRun::waitFor([] { return companionOf(kStage) != 0; }, WaitLimits::kGenerousMs));
        QCOMPARE(companionOf(kStage), ipStringToU32(m_ips.at(4).toLatin1().constData()));
        // Several probes later the forged answers have changed nothing.
        const int probes = probesSeen(QStringLiteral("FORGE-2"));
        QVERIFY(DevsimRun::waitFor([&] { return probesSeen(QStringLiteral("FORGE-2")) >= probes + 2; },
                                   WaitLimits::kGenerousMs));
        QTest::qWait(1200);
        QCOMPARE(companionOf(kStage), ipStringToU32(m_ips.at(4).toLatin1().constData()));
        QCOMPARE(companionOf(kWall), 0u);
        m_window->on_top_btn_click(10);
    }

    void screenshotPages()
    {
        const QString shot = qEnvironmentVariable("TL_SCREENSHOT");
        if (shot.isEmpty())
            QSKIP("set TL_SCREENSHOT=<png stem> and run under Xvfb with QT_QPA_PLATFORM=xcb");
        CanSwitchLanguage = true;
        const auto grab = grabScreen;
        const QString which = qEnvironmentVariable("TL_SHOT_PAGE", QStringLiteral("all"));
        // The menu's own buttons, so that the menu shows the page as chosen.
        const QList<QPair<QString, QString>> pages{{QStringLiteral("clock"), QStringLiteral("pbClock")},
                                                   {QStringLiteral("net"), QStringLiteral("pbNetwork")},
                                                   {QStringLiteral("level"), QStringLiteral("pbVolume")}};
        const auto choose = [this](const QString &button) {
            if (QPushButton *b = m_window->topMenuForm()->findChild<QPushButton *>(button))
                b->click();
        };
        for (const bool chinese : {true, false}) {
            if (chinese)
                m_window->topMenuForm()->on_chinese_bt_clicked();
            else
                m_window->topMenuForm()->on_english_bt_clicked();
            for (const auto &page : pages) {
                if (which != QLatin1String("all") && which != page.first)
                    continue;
                choose(page.second);
                QTest::qWait(2500);
                const QString file = shot + QLatin1Char('-') + page.first +
                                     (chinese ? QStringLiteral("-chs.png") : QStringLiteral("-en.png"));
                QVERIFY(grab(file));
                if (page.first == QLatin1String("clock")) {
                    // The priority panel over the page.
                    clockPage()->row(0)->editButton()->click();
                    QTest::qWait(500);
                    QVERIFY(grab(shot + QStringLiteral("-priority") +
                                 (chinese ? QStringLiteral("-chs.png") : QStringLiteral("-en.png"))));
                    clockPage()->priorityDialog()->close();
                }
            }
        }
        choose(QStringLiteral("pbRoute"));
    }
};

QTEST_MAIN(TestOverviewE2e)
#include "tst_overview_e2e.moc"
