// Switched-off devices beside a live one in the network test bed: devices that announced once
// from addresses no host answers ARP for any more stay registered, and what the controller sends
// them waits in the kernel. The user's changes still reach the live device and its polls go on.

#include "app/appglobals.h"
#include "app/settingskeys.h"
#include "bedfixture.h"
#include "core/deviceregistry.h"
#include "core/mythread.h"
#include "devicewindow/devicewindow.h"
#include "devicewindow/devwin.h"
#include "mainwindow.h"
#include "silentdevices.h"
#include "volume/channelvoice.h"
#include "volume/formchannelvoice.h"
#include "voicestrips.h"
#include "waitlimits.h"

#include <QButtonGroup>
#include <QElapsedTimer>
#include <QPushButton>
#include <QtTest>

namespace {

const QString kLive = QStringLiteral("VOL-0A01");
constexpr int kSilentCount = 20;

const char *const kLevelPolls[] = {"getAllPhyVolumeDbRx", "getAllPhyVolumeDbTx", "getAllVolumeDbRx",
                                   "getAllVolumeDbTx"};

} // namespace

class TestSilentDevicesE2e : public QObject
{
    Q_OBJECT

private:
    DevsimRun m_sim;
    MainWindow *m_window = nullptr;

    int levelPolls() const
    {
        int n = 0;
        for (const char *ops : kLevelPolls)
            n += m_sim.entries(QStringLiteral("in"), kLive, QLatin1String(ops)).size();
        return n;
    }

    // Level polls that reach the device over a stretch of windowMs.
    int pollsOver(int windowMs)
    {
        const int before = levelPolls();
        QTest::qWait(windowMs);
        return levelPolls() - before;
    }

    int mutes() const { return m_sim.entries(QStringLiteral("in"), kLive, QStringLiteral("setPhyMuteRx")).size(); }

private slots:
    void initTestCase()
    {
        if (!DevsimRun::inBed())
            QSKIP("needs the network test bed (tests/bed/netbed.sh)");
        const QStringList ips = DevsimRun::deviceAddresses();
        QVERIFY(!ips.isEmpty());
        const QJsonObject live{{"devId", kLive},     {"ip", ips.at(0)},    {"name", "VolA"},
                               {"model", "pyx4"},    {"firmware", "3.1.10"}, {"phyChNumRx", 8},
                               {"phyChNumTx", 4},    {"chNumRx", 8},       {"chNumTx", 8},
                               {"ucastNumRx", 2},    {"levelsMove", true}, {"announce", true},
                               {"announceMs", 1000}};
        QString error;
        QVERIFY2(m_sim.start({live}, &error), qPrintable(error));
        SettingsKeys::writeLanguage(false);
        CanShowVolume = true;
        m_window = new MainWindow;
        m_window->show();
        QVERIFY(DevsimRun::waitFor([] { return getDevDetail(kLive).version == QLatin1String("3.1.10"); },
                                   WaitLimits::kGenerousMs));
    }

    void cleanupTestCase()
    {
        delete m_window;
        m_window = nullptr;
        m_sim.stop();
    }

    // With 20 silent devices registered, every mute the user makes on the live device's channel
    // page reaches it, its level polls keep their pace, and the silent ones are asked less often.
    void changesAndPollsPassSilentDevices()
    {
        m_window->slot_showDevWindow(kLive);
        DevWin *win = m_window->devWindow(kLive);
        QVERIFY(win);
        DeviceWindow *dw = win->deviceWindow();
        dw->pageButtons()->button(4)->click();
        channelVoice *voice = dw->voicePage();
        QVERIFY(waitForStrips(*voice));
        QVERIFY(DevsimRun::waitFor([&] { return levelPolls() > 8; }, WaitLimits::kGenerousMs));
        const int before = pollsOver(4000);
        QVERIFY(before > 0);

        QString error;
        QVERIFY2(SilentDevices::announce(0, kSilentCount, &error), qPrintable(error));
        QVERIFY(DevsimRun::waitFor(
            [] {
                for (int n = 0; n < kSilentCount; ++n) {
                    if (getDevDetail(SilentDevices::devId(n)).devId.isEmpty())
                        return false;
                }
                return true;
            },
            WaitLimits::kGenerousMs));
        // The neighbour queues fill within a second or two at most.
        QTest::qWait(3000);

        FormChannelVoice *strip = voice->strip(false, 1);
        QVERIFY(strip);
        for (int click = 1; click <= 3; ++click) {
            const int had = mutes();
            strip->muteButton()->click();
            QVERIFY2(DevsimRun::waitFor([&] { return mutes() > had; }, WaitLimits::kGenerousMs),
                     qPrintable(QStringLiteral("mute %1 never reached the device").arg(click)));
            QTest::qWait(300);
        }

        const int after = pollsOver(4000);
        QVERIFY2(after * 4 >= before * 3, qPrintable(QStringLiteral("%1 polls in 4 s before, %2 with silent devices")
                                                      .arg(before)
                                                      .arg(after)));
        const MyThread::SendCounters counters = g_myThread->sendCounters();
        QVERIFY(counters.heldReads > 0);
        // The program's own probes to the silent devices may be given up (logged); no change of the user's.
        qInfo() << "held reads" << counters.heldReads << "reads dropped" << counters.readsDropped
                << "own requests not sent" << counters.ownNotSent;
        QCOMPARE(counters.changesNotSent, uint64_t(0));
        for (int n = 0; n < kSilentCount; ++n)
            QVERIFY(!getDevDetail(SilentDevices::devId(n)).devId.isEmpty());
    }
};

QTEST_MAIN(TestSilentDevicesE2e)
#include "tst_silentdevices_e2e.moc"
