// The device window's channel volume, delay statistics and clock event pages against simulated
// devices in the network test bed.
//
// Screenshots under Xvfb: TL_SCREENSHOT=<png stem> with QT_QPA_PLATFORM=xcb runs screenshotPages
// (the volume and delay pages with moving meters; TL_SCREEN applies the program's scaling for that
// screen), which otherwise skips.

#include "app/appglobals.h"
#include "app/settingskeys.h"
#include "bedfixture.h"
#include "core/deviceregistry.h"
#include "devicewindow/core/reasontomessage.h"
#include "devicewindow/devicewindow.h"
#include "devicewindow/devwin.h"
#include "ipaddr.h"
#include "mainwindow.h"
#include "overview/clock.h"
#include "overview/newdelaycounter.h"
#include "platform/fontsubstitutes.h"
#include "shell/appstartup.h"
#include "shell/cappedlogview.h"
#include "shell/mysnackbar.h"
#include "shell/topmenuform.h"
#include "volume/channelvoice.h"
#include "volume/formchannelvoice.h"
#include "voicestrips.h"
#include "waitlimits.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTextEdit>
#include <QtTest>

namespace {

// The two counts must agree with phyChNumRx and chNumRx in initTestCase. Input items number the
// analog inputs first, so items 0 to 19 are analog and item 20 is network input 0.
const QString kMixer = QStringLiteral("MIX-0101");      // 20 analog and 8 network inputs
const QString kStage = QStringLiteral("kvr0808p-0202"); // analog levels from a second unit
const QString kUnit = QStringLiteral("UNIT-0202");
const QString kSlowMix = QStringLiteral("SLOW-0303"); // mutes refused and clearings answered 12 s late
const QString kSlowPre = QStringLiteral("SLOW-0404"); // preamp changes answered 12 s late

// Text that is no JSON object gives an empty object, whose "ops" is an empty string, so logged()
// drops such an entry instead of failing on it.
QJsonObject parse(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

const auto grab = grabScreen;

} // namespace

// Qt Test runs the slots in the order they are declared, and all of them share one simulator run,
// one main window and the global device registry. A name or mute set by one test is still set in
// the next.
class TestVolumeE2e : public QObject
{
    Q_OBJECT

private:
    DevsimRun m_sim;
    // Made in initTestCase and owned here. It stays null when the set-up is skipped.
    MainWindow *m_window = nullptr;
    QStringList m_ips;

    // Picks one device's messages of one kind out of the simulator's log, where "in" stands for
    // what the device received. The callers take last() for the newest request and at(0) for the
    // first, so the order of the entries is kept.
    QList<QJsonObject> logged(const QString &dir, const QString &devId, const QString &ops) const
    {
        QList<QJsonObject> result;
        for (const QJsonObject &e : m_sim.entries(dir, devId)) {
            const QJsonObject o = parse(e.value(QLatin1String("text")).toString());
            if (o.value(QLatin1String("ops")).toString() == ops) {
                QJsonObject entry = o;
                // The port belongs to the log entry and not to the message text, so it is copied
                // in under a name with an underscore that keeps it apart from the message's own
                // fields.
                entry.insert(QStringLiteral("_port"), e.value(QLatin1String("port")));
                result << entry;
            }
        }
        return result;
    }

    // The receive stream tables arrive with the polls; the page is refreshed until it lists the
    // device's first unicast receive stream.
    static bool listsFirstUcastStream(NewDelayCounter *delay, const QString &devId)
    {
        return DevsimRun::waitFor(
            [&] {
                delay->refreshChannels(devId);
                // The blank after the 0 ends the number, so the prefix fits stream 0 alone. An
                // empty list gives an empty text, and the wait goes on.
                return delay->streamList()->itemText(0).startsWith(QLatin1String("ucast:0 "));
            },
            WaitLimits::kGenerousMs);
    }

    // Opens the window the way the program does, through the main window's slot, then looks it up.
    // The result is null when there is no such window, so callers check it before use.
    DeviceWindow *open(const QString &devId)
    {
        m_window->slot_showDevWindow(devId);
        DevWin *w = m_window->devWindow(devId);
        return w ? w->deviceWindow() : nullptr;
    }

private slots:
    void initTestCase()
    {
        // A skip here skips every test of the class. cleanupTestCase still runs, which is why it
        // has to cope with a null window.
        if (!DevsimRun::inBed())
            QSKIP("needs the network test bed (tests/bed/netbed.sh)");
        if (!qEnvironmentVariableIsEmpty("TL_SCREEN"))
            AppStartup::applyScreenScale();
        installFontSubstitutes();
        m_ips = DevsimRun::deviceAddresses();
        // The count is checked before at(0) to at(2) below, because at() must not be given an
        // index beyond the list.
        QVERIFY(m_ips.size() >= 3);
        // Twenty analog inputs with a gainPage of 10 make exactly two gain requests, starting at 0
        // and at 10, which gainsMutesNamesAndPolls checks.
        const QJsonObject mixer{{"devId", kMixer}, {"ip", m_ips.at(0)},    {"name", "Mixer"},
                                {"model", "pyx4"}, {"firmware", "3.1.10"}, {"phyChNumRx", 20},
                                {"phyChNumTx", 4}, {"chNumRx", 8},         {"chNumTx", 8},
                                {"ucastNumRx", 2}, {"gainPage", 10},       {"levelsMove", true},
                                {"ptpMs", 500},    {"announce", true},     {"announceMs", 1000}};
        // It has the same ptpMs as the mixer, so there are two sources of clock events and the
        // mixer's log has something to leave out. levelsMove is set on the second unit instead, as
        // the levels are to come from there.
        const QJsonObject stage{{"devId", kStage},     {"ip", m_ips.at(1)},    {"name", "Stage"},
                                {"model", "kvr0808p"}, {"firmware", "3.1.10"}, {"phyChNumRx", 8},
                                {"phyChNumTx", 8},     {"chNumRx", 8},         {"chNumTx", 8},
                                {"ptpMs", 500},        {"announce", true},     {"announceMs", 1000}};
        // The unit has an id of its own, and its hostname is "e" before the stage device's id,
        // here "ekvr0808p-0202". It is not told to announce itself; its address is entered into
        // the registry at the end of this function.
        const QJsonObject unit{{"devId", kUnit},  {"ip", m_ips.at(2)}, {"hostname", "e" + kStage},
                               {"phyChNumRx", 8}, {"phyChNumTx", 8},   {"levelsMove", true}};
        // The two slow devices need addresses 3 and 4 as well.
        QVERIFY(m_ips.size() >= 5);
        // setPhyMuteRx is listed under both "fail" and "answerDelayMs", so the refusal itself
        // comes 12 s late. The clearing is only late.
        const QJsonObject slowMix{
            {"devId", kSlowMix},
            {"ip", m_ips.at(3)},
            {"name", "SlowMix"},
            {"model", "pyx4"},
            {"firmware", "3.1.10"},
            {"phyChNumRx", 4},
            {"phyChNumTx", 2},
            {"chNumRx", 2},
            {"chNumTx", 2},
            {"ucastNumRx", 2},
            {"fail", QJsonArray{"setPhyMuteRx"}},
            {"answerDelayMs", QJsonObject{{"setPhyMuteRx", 12000}, {"clrUcastStats", 12000}}},
            {"announce", true},
            {"announceMs", 1000}};
        // Gain and power have the same delay, so both changes are still open at the same time in
        // lateAnswersAreTaken.
        const QJsonObject slowPre{
            {"devId", kSlowPre},    {"ip", m_ips.at(4)},
            {"name", "SlowPre"},    {"model", "kvr0808"},
            {"firmware", "3.1.10"}, {"phyChNumRx", 8},
            {"phyChNumTx", 8},      {"chNumRx", 8},
            {"chNumTx", 8},         {"answerDelayMs", QJsonObject{{"setGain", 12000}, {"setPower", 12000}}},
            {"announce", true},     {"announceMs", 1000}};
        QString error;
        QVERIFY2(m_sim.start({mixer, stage, unit, slowMix, slowPre}, &error), qPrintable(error));
        // The language and the volume switch are set before the main window is made, so that it is
        // built with them.
        SettingsKeys::writeLanguage(false);
        CanShowVolume = true;
        m_window = new MainWindow;
        m_window->show();
        // The version is the "firmware" given above, so seeing it proves that the registry holds
        // the device's details. The second unit is left out because it has no firmware entry and
        // does not announce itself.
        QVERIFY(DevsimRun::waitFor(
            [] {
                for (const QString &id : {kMixer, kStage, kSlowMix, kSlowPre}) {
                    if (getDevDetail(id).version != QLatin1String("3.1.10"))
                        return false;
                }
                return true;
            },
            WaitLimits::kGenerousMs));
        // The locker keeps the registry's write lock until the function returns. The map leads
        // from the stage device's id to the address of its second unit, held as a number.
        QWriteLocker locker(&g_deviceRegistry->lock);
        g_deviceRegistry->companionIpMap.insert(kStage, ipStringToU32(m_ips.at(2).toLatin1().constData()));
    }

    void cleanupTestCase()
    {
        // The window goes first, while the simulated devices still answer, and the simulator stops
        // after it.
        delete m_window;
        m_window = nullptr;
        m_sim.stop();
    }

    void gainsMutesNamesAndPolls()
    {
        // The steps below build on each other: once the page is scrolled to 15, strip n shows
        // input item 15 + n.
        DeviceWindow *dw = open(kMixer);
        QVERIFY(dw);
        dw->pageButtons()->button(4)->click();
        channelVoice *voice = dw->voicePage();
        QVERIFY(waitForStrips(*voice));
        // Gains in two pages of ten: the second starts where the first said.
        QVERIFY(DevsimRun::waitFor([&] { return logged("in", kMixer, "getAllPhyGainDbRx").size() >= 2; },
                                   WaitLimits::kGenerousMs));
        // The ids in the messages are JSON strings, so they are compared as text and not as
        // numbers.
        const QList<QJsonObject> pages = logged("in", kMixer, "getAllPhyGainDbRx");
        QCOMPARE(pages.at(0).value(QLatin1String("idStart")).toString(), QStringLiteral("0"));
        QCOMPARE(pages.at(1).value(QLatin1String("idStart")).toString(), QStringLiteral("10"));
        // Twenty entries mean that the answers to both pages were joined, not that the second
        // replaced the first.
        QVERIFY(DevsimRun::waitFor([&] { return getDevDetail(kMixer).rxPhyGainList.size() == 20; },
                                   WaitLimits::kGenerousMs));

        // Scrolled to analog input 16: the polls start there and at network input 0.
        voice->inputScrollBar()->setValue(15);
        // The scroll value counts from 0, so 15 is the sixteenth input. The last poll is the one
        // to look at, since polls from before the scrolling start elsewhere.
        QVERIFY(DevsimRun::waitFor(
            [&] {
                const QList<QJsonObject> polls = logged("in", kMixer, "getAllPhyVolumeDbRx");
                return !polls.isEmpty() &&
                       polls.last().value(QLatin1String("idStart")).toString() == QLatin1String("15");
            },
            WaitLimits::kGenerousMs));
        QCOMPARE(logged("in", kMixer, "getAllVolumeDbRx").last().value(QLatin1String("idStart")).toString(),
                 QStringLiteral("0"));
        // A level other than 0 shows that an answer reached the right item, number 15, and not the
        // item that was first in view before.
        QVERIFY(DevsimRun::waitFor([&] { return voice->inputItems().at(15)->levelValue != 0; },
                                   WaitLimits::kGenerousMs));
        // The strip is asked for by its place in the row, while its object name carries the
        // channel it shows now.
        QCOMPARE(voice->strip(false, 0)->objectName(), QStringLiteral("In:15"));

        // A mute round trip: yellow while under way, red once the device said so.
        FormChannelVoice *s = voice->strip(false, 1);
        // Strip 1 stands for item 15 + 1 = 16, so the request must carry id 16, although the
        // button is the second one in view.
        s->muteButton()->click();
        QVERIFY(
            DevsimRun::waitFor([&] { return voice->inputItems().at(16)->muted; }, WaitLimits::kGenerousMs));
        const QJsonObject mute = logged("in", kMixer, "setPhyMuteRx").last();
        QCOMPARE(mute.value(QLatin1String("id")).toString(), QStringLiteral("16"));
        QCOMPARE(mute.value(QLatin1String("val")).toString(), QStringLiteral("1"));
        // The item and the registry are two records of the same state, and both must follow the
        // device.
        QCOMPARE(getDevDetail(kMixer).rxPhyMuteArray.value(16), 1);

        // A rename of a network input round-trips through the main window.
        FormChannelVoice *net = voice->strip(false, 5);
        // The object name of the edit field tells the page which channel is meant. Strip 5 is item
        // 15 + 5 = 20, the first one after the 20 analog inputs, hence index 0 in rxChNameList.
        voice->recvEditName(QStringLiteral("Lectern"), net->nameEdit()->objectName());
        QVERIFY(
            DevsimRun::waitFor([&] { return voice->inputItems().at(20)->name == QLatin1String("Lectern"); },
                               WaitLimits::kGenerousMs));
        QCOMPARE(getDevDetail(kMixer).rxChNameList.value(0), QStringLiteral("Lectern"));
        // And of an analog input, straight to the control port.
        voice->recvEditName(QStringLiteral("Pulpit"), QStringLiteral("ChannelName:In:15"));
        QVERIFY(
            DevsimRun::waitFor([&] { return voice->inputItems().at(15)->name == QLatin1String("Pulpit"); },
                               WaitLimits::kGenerousMs));
        // Analog names have a list of their own, where the index is the same as the item's, 15.
        QCOMPARE(getDevDetail(kMixer).phyRxChNameList.value(15), QStringLiteral("Pulpit"));
    }

    void delayStatisticsAndClockLog()
    {
        DeviceWindow *dw = open(kMixer);
        QVERIFY(dw);
        NewDelayCounter *delay = dw->delayPage();
        // The stream list is filled before the page is opened, so that there is a stream to ask
        // statistics for.
        QVERIFY(listsFirstUcastStream(delay, kMixer));
        dw->pageButtons()->button(5)->click();
        QVERIFY(DevsimRun::waitFor([&] { return delay->bar(0)->value() > 0; }, WaitLimits::kGenerousMs));
        QVERIFY(!logged("in", kMixer, "getUcastStats").isEmpty());
        // The sdpId asked for is the number of the stream listed first, "ucast:0".
        QCOMPARE(logged("in", kMixer, "getUcastStats").last().value(QLatin1String("sdpId")).toString(),
                 QStringLiteral("0"));
        // toLongLong() gives 0 for a text that is no number, so an empty field fails here too.
        QVERIFY(delay->valueField(2)->text().toLongLong() > 0);

        // Clock events of both devices arrive; the log keeps its own device's only.
        // The page is out of sight: its events wait in the log's text model.
        Clock *clock = dw->clockPage();
        QVERIFY(
            DevsimRun::waitFor([&] { return clock->log()->log().length() > 0; }, WaitLimits::kGenerousMs));
        // Checking line by line lets a failure print the very line that does not belong.
        const QStringList lines = clock->log()->log().text().split(QLatin1Char('\n'));
        for (const QString &line : lines) {
            QVERIFY2(!line.contains(kStage), qPrintable(line));
            QVERIFY(!line.contains(QLatin1String("remoteIp")));
        }
        dw->pageButtons()->button(1)->click();
        // The click has to stop the polling at once, as nothing is waited for in between.
        QVERIFY(!delay->isPolling());
    }

    void secondUnitAnswersTheLevels()
    {
        // The stage device's analog levels must be asked of its second unit, under the stage
        // device's id, and land on the stage device's page.
        DeviceWindow *dw = open(kStage);
        QVERIFY(dw);
        dw->pageButtons()->button(4)->click();
        // The batch request and "getInfo" leave in the same moment, in either order.
        QVERIFY(DevsimRun::waitFor(
            [&] {
                return !logged("in", kUnit, "getVolumeDbBatchIn").isEmpty() &&
                       !logged("in", kUnit, "getInfo").isEmpty();
            },
            WaitLimits::kGenerousMs));
        const QJsonObject batch = logged("in", kUnit, "getVolumeDbBatchIn").last();
        // The port was added by logged(); it is not part of the message.
        QCOMPARE(batch.value(QLatin1String("_port")).toInt(), 8999);
        QCOMPARE(batch.value(QLatin1String("devId")).toString(), kStage);
        // This comes after the wait because an empty log proves nothing until the page has begun
        // to ask for levels.
        QVERIFY(logged("in", kStage, "getAllPhyVolumeDbRx").isEmpty());
        // The unit's answers are its device's.
        QVERIFY(DevsimRun::waitFor([&] { return dw->voicePage()->inputItems().at(0)->levelValue != 0; },
                                   WaitLimits::kGenerousMs));
        dw->pageButtons()->button(0)->click();
    }

    // Answers to the page's own changes count however late they come: a mute refused 12 s later
    // shows why, phantom power and preamp gain confirmed 12 s later are shown and kept, and the
    // statistics of a clearing answered 12 s later are shown.
    void lateAnswersAreTaken()
    {
        // Both windows are brought to a known state first. The slow changes follow together
        // further down.
        DeviceWindow *mix = open(kSlowMix);
        QVERIFY(mix);
        NewDelayCounter *delay = mix->delayPage();
        QVERIFY(listsFirstUcastStream(delay, kSlowMix));
        mix->pageButtons()->button(5)->click();
        // The field must have passed 1 here, because the clearing is recognised by its going back
        // to "1". Had it still been at 1, the check at the end would hold without any clearing.
        QVERIFY(DevsimRun::waitFor([&] { return delay->valueField(2)->text().toLongLong() > 1; },
                                   WaitLimits::kGenerousMs));
        mix->pageButtons()->button(4)->click(); // the statistics are no longer polled
        // With the polling stopped, no regular statistics answer can change the field, so the
        // later "1" has to come from the clearing.
        QVERIFY(!delay->isPolling());
        channelVoice *mixVoice = mix->voicePage();
        QVERIFY(waitForStrips(*mixVoice));
        // at(0) needs an item, so the list is checked first. The mute state must be known before
        // the button is pressed.
        QVERIFY(DevsimRun::waitFor(
            [&] { return !mixVoice->inputItems().isEmpty() && mixVoice->inputItems().at(0)->muteKnown; },
            WaitLimits::kGenerousMs));

        DeviceWindow *pre = open(kSlowPre);
        QVERIFY(pre);
        pre->pageButtons()->button(4)->click();
        channelVoice *preVoice = pre->voicePage();
        QVERIFY(waitForStrips(*preVoice));
        QVERIFY(DevsimRun::waitFor(
            [&] { return !preVoice->inputItems().isEmpty() && preVoice->inputItems().at(0)->powerKnown; },
            WaitLimits::kGenerousMs));
        // Power has to start switched off, or finding it on at the end would show nothing.
        QVERIFY(!preVoice->inputItems().at(0)->powerOn);

        // The four changes go out back to back, before any answer is due, so that their delays can
        // overlap instead of adding up to 4 x 12 = 48 s.
        delay->clearButton()->click();
        mixVoice->strip(false, 0)->muteButton()->click();
        preVoice->strip(false, 0)->powerButton()->click();
        preVoice->strip(false, 0)->gainList()->setCurrentIndex(2);
        // The click makes the power state unknown at once. Without this check the wait for
        // powerKnown below could be met by the old state.
        QVERIFY(!preVoice->inputItems().at(0)->powerKnown);

        // The first wait covers the 12 s delay with room to spare. The waits after it can be
        // shorter, as most of the delay has passed by then.
        QTRY_COMPARE_WITH_TIMEOUT(delay->valueField(2)->text(), QStringLiteral("1"),
                                  WaitLimits::scaledMs(25000));
        // The device refuses with the reason "busy", and the snackbar must show the text the
        // program has for that reason.
        QTRY_COMPARE_WITH_TIMEOUT(mixVoice->findChild<MySnackbar *>()->button()->text(),
                                  reasonToMessage(QStringLiteral("busy")), WaitLimits::generousMs());
        QTRY_VERIFY_WITH_TIMEOUT(preVoice->inputItems().at(0)->powerKnown, WaitLimits::generousMs());
        QVERIFY(preVoice->inputItems().at(0)->powerOn);
        // The registry is waited for separately from the page's item.
        QTRY_COMPARE_WITH_TIMEOUT(getDevDetail(kSlowPre).powerList.value(0), 1, WaitLimits::generousMs());
        // The 2 is the index chosen in the gain list above.
        QTRY_COMPARE_WITH_TIMEOUT(getDevDetail(kSlowPre).micGainList.value(0), 2, WaitLimits::generousMs());
        pre->pageButtons()->button(0)->click();
        mix->pageButtons()->button(0)->click();
    }

    // Takes each page in Chinese and then in English, so the run ends in English.
    void screenshotPages()
    {
        const QString stem = qEnvironmentVariable("TL_SCREENSHOT");
        if (stem.isEmpty() || QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("set TL_SCREENSHOT and run under Xvfb with QT_QPA_PLATFORM=xcb");
        // TL_SHOT_PAGE narrows the run to "volume", "delay" or "clock". Unset it means all three,
        // and a word that fits none takes no pictures.
        const QString only = qEnvironmentVariable("TL_SHOT_PAGE", QStringLiteral("all"));
        const auto wanted = [&only](const char *page) {
            return only == QLatin1String("all") || only == QLatin1String(page);
        };
        CanSwitchLanguage = true;
        for (const bool chinese : {true, false}) {
            if (chinese)
                m_window->topMenuForm()->on_chinese_bt_clicked();
            else
                m_window->topMenuForm()->on_english_bt_clicked();
            // Fixed waits serve here, since there is no state to check, only widgets that need
            // time to be redrawn and filled.
            QTest::qWait(300);
            // With the stem "shot", the Chinese picture of the outputs becomes
            // "shot-volume-out-chs.png".
            const QString png = (chinese ? QStringLiteral("-chs") : QStringLiteral("-en")) + QStringLiteral(".png");
            DeviceWindow *dw = open(kMixer);
            QVERIFY(dw);
            QWidget *top = m_window->devWindow(kMixer);
            // grab() is given a file name and no widget, so the window must lie on top to be in
            // the picture.
            top->raise();
            top->activateWindow();
            if (wanted("volume")) {
                dw->pageButtons()->button(4)->click();
                QTest::qWait(2500);
                QVERIFY(grab(stem + QStringLiteral("-volume") + png));
                dw->voicePage()->outputTab()->click();
                QTest::qWait(1500);
                QVERIFY(grab(stem + QStringLiteral("-volume-out") + png));
                // Back to the inputs, or the second language's "-volume" picture would show the
                // outputs.
                dw->voicePage()->inputTab()->click();
            }
            if (wanted("delay")) {
                // Fills the stream list before the page is shown.
                dw->delayPage()->refreshChannels(kMixer);
                dw->pageButtons()->button(5)->click();
                QTest::qWait(3500);
                QVERIFY(grab(stem + QStringLiteral("-delay") + png));
            }
            if (wanted("clock")) {
                dw->pageButtons()->button(6)->click();
                QTest::qWait(2500);
                QVERIFY(grab(stem + QStringLiteral("-clock") + png));
            }
            dw->pageButtons()->button(0)->click();
        }
    }
};

// Widgets need a full QApplication, which QTEST_MAIN creates here.
QTEST_MAIN(TestVolumeE2e)
#include "tst_volume_e2e.moc"
