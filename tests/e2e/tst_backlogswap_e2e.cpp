// Switched-off devices fill the controller's socket past half; the user mutes in the window of a
// device that answers slowly, so the mutes wait in the send backlog, and at once that device and
// another swap addresses. What each device received: nothing of the first reaches the second.

#include "app/appglobals.h"
#include "app/settingskeys.h"
#include "bedfixture.h"
#include "core/deviceregistry.h"
#include "core/mythread.h"
#include "core/sendnotices.h"
#include "devicewindow/devicewindow.h"
#include "devicewindow/devwin.h"
#include "ipaddr.h"
#include "mainwindow.h"
#include "pvo_lib/libhooks.h"
#include "silentdevices.h"
#include "volume/channelvoice.h"
#include "volume/formchannelvoice.h"
#include "voicestrips.h"
#include "waitlimits.h"

#include <QButtonGroup>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

const QString kSlow = QStringLiteral("SLOW-0A01");
const QString kOther = QStringLiteral("SWAP-0B02");
constexpr int kSilentCount = 60;
constexpr int kMutes = 4;
constexpr int kSlowAnnounceMs = 5000;

QJsonObject device(const QString &id, const QString &ip, bool slow)
{
    QJsonObject r{{"devId", id},       {"ip", ip},          {"name", id},         {"model", "pyx4"},
                  {"firmware", "3.1.10"}, {"phyChNumRx", 8}, {"phyChNumTx", 4},   {"chNumRx", 8},
                  {"chNumTx", 8},      {"ucastNumRx", 2},   {"announce", true},   {"announceMs", 1000}};
    if (slow) {
        // Its level polls and mutes are answered only much later (never, here): between its
        // announcements nothing comes from its address.
        QJsonObject held;
        for (const char *ops : {"setPhyMuteRx", "getAllPhyVolumeDbRx", "getAllPhyVolumeDbTx", "getAllVolumeDbRx",
                                "getAllVolumeDbTx"})
            held.insert(QLatin1String(ops), QStringLiteral("releaseHeldAnswers"));
        r.insert(QStringLiteral("holdAnswers"), held);
        r.insert(QStringLiteral("announceMs"), kSlowAnnounceMs);
    }
    return r;
}

} // namespace

class TestBacklogSwapE2e : public QObject
{
    Q_OBJECT

private:
    DevsimRun m_sim;
    MainWindow *m_window = nullptr;
    QStringList m_ips;

    int mutesAt(const QString &devId) const
    {
        return m_sim.entries(QStringLiteral("in"), devId, QStringLiteral("setPhyMuteRx")).size();
    }

private slots:
    void initTestCase()
    {
        if (!DevsimRun::inBed())
            QSKIP("needs the network test bed (tests/bed/netbed.sh)");
        m_ips = DevsimRun::deviceAddresses();
        QVERIFY(m_ips.size() >= 2);
        QString error;
        QVERIFY2(m_sim.start(QJsonArray{device(kSlow, m_ips.at(0), true), device(kOther, m_ips.at(1), false)},
                             &error),
                 qPrintable(error));
        SettingsKeys::writeLanguage(false);
        CanShowVolume = true;
        m_window = new MainWindow;
        m_window->show();
        QVERIFY(DevsimRun::waitFor(
            [] {
                return getDevDetail(kSlow).version == QLatin1String("3.1.10") &&
                       getDevDetail(kOther).version == QLatin1String("3.1.10");
            },
            WaitLimits::kGenerousMs));
    }

    void cleanupTestCase()
    {
        delete m_window;
        m_window = nullptr;
        m_sim.stop();
    }

    void mutesWaitingForASlowDeviceNeverReachTheOther()
    {
        m_window->slot_showDevWindow(kSlow);
        DevWin *win = m_window->devWindow(kSlow);
        QVERIFY(win);
        DeviceWindow *dw = win->deviceWindow();
        dw->pageButtons()->button(4)->click();
        channelVoice *voice = dw->voicePage();
        QVERIFY(waitForStrips(*voice));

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
        // The program's own requests to the switched-off devices wait in the kernel for their
        // addresses, charged to the socket's buffer, until more than half of it is taken.
        {
            OwnSends own;
            const QByteArray request = QByteArray(R"({"ops":"setDevName","name":")") +
                                       QByteArray(900, 'x') + QByteArray(R"("})");
            for (int round = 0; round < 3; ++round) {
                for (int n = 0; n < kSilentCount; ++n)
                    sendUdp(request.constData(), request.size(),
                            ipStringToU32(SilentDevices::address(n).toLatin1().constData()), 9991);
            }
        }

        const uint64_t notSentBefore = g_myThread->sendCounters().changesNotSent;
        QSignalSpy sent(win, &DevWin::sendDataSignal);
        FormChannelVoice *strip = voice->strip(false, 1);
        QVERIFY(strip);
        for (int click = 0; click < kMutes; ++click) {
            strip->muteButton()->click();
            QTest::qWait(20);
        }
        int asked = 0;
        for (const QList<QVariant> &s : qAsConst(sent))
            asked += s.value(0).toString().contains(QLatin1String("setPhyMute")) ? 1 : 0;
        QVERIFY(asked > 0);
        QVERIFY2(m_sim.command(QStringLiteral("swap %1 %2").arg(kSlow, kOther), &error), qPrintable(error));

        const uint32_t ipA = ipStringToU32(m_ips.at(0).toLatin1().constData());
        const uint32_t ipB = ipStringToU32(m_ips.at(1).toLatin1().constData());
        QVERIFY(DevsimRun::waitFor([&] { return getDevDetail(kSlow).ip == ipB && getDevDetail(kOther).ip == ipA; },
                                   WaitLimits::kGenerousMs));
        // Every mute asked for is accounted for: at its own device, told not sent, or (the fault)
        // at the other one.
        const auto accounted = [&] {
            return mutesAt(kSlow) + mutesAt(kOther) +
                   int(g_myThread->sendCounters().changesNotSent - notSentBefore);
        };
        DevsimRun::waitFor([&] { return accounted() >= asked; }, WaitLimits::kGenerousMs);
        qInfo("%d mutes asked: %d reached their device, %d were told not sent, %d reached the other", asked,
              mutesAt(kSlow), int(g_myThread->sendCounters().changesNotSent - notSentBefore), mutesAt(kOther));
        QCOMPARE(mutesAt(kOther), 0);
    }
};

QTEST_MAIN(TestBacklogSwapE2e)
#include "tst_backlogswap_e2e.moc"
