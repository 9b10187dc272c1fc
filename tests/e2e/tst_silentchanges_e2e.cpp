// Changes made as a device falls silent (switched off, cable pulled), on each kind of page: the
// settings page's rename, the DSP diagram's channel rename, the DSP mixer's mute and the channel
// volume page's mute. Made a moment after the silence, while the program still takes the device
// for present, each one leaves and is lost: the page says the device did not answer and the
// control shows the device's value again, and nothing is changed when the device is back. (Every
// moment of the silence is a row of the unit test of the rule; here a few on real sockets.)
//
// Screenshots under Xvfb: TL_SCREENSHOT=<png stem> with QT_QPA_PLATFORM=xcb runs screenshotNotices
// (the settings page's notice and the channel volume page's offer to read again, in Chinese and
// English, maximised and restored), which otherwise skips.

#include "app/appglobals.h"
#include "app/settingskeys.h"
#include "bedfixture.h"
#include "dialoganswerer.h"
#include "core/deviceregistry.h"
#include "devicewindow/devicewindow.h"
#include "devicewindow/devicewindowform.h"
#include "devicewindow/devwin.h"
#include "dsp/diagram/dspdiagramform.h"
#include "dsp/diagram/formdspdiagramstrip.h"
#include "dsp/mixer/channel.h"
#include "dsp/mixer/dspinchannelform.h"
#include "dsp/mixer/formchannel.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/model/cinputchannel.h"
#include "dsp/window/devdspdialog.h"
#include "dsp/window/devdspdialogform.h"
#include "mainwindow.h"
#include "shell/topmenuform.h"
#include "platform/fontsubstitutes.h"
#include "shell/appstartup.h"
#include "shell/managerbt.h"
#include "shell/mysnackbar.h"
#include "voicestrips.h"
#include "waitlimits.h"

#include <QButtonGroup>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

namespace {

// The notice is compared as whole English text, so these checks hold only while the program runs
// in English: initTestCase writes that language, and screenshotNotices goes through Chinese first
// and English last, which leaves English set for the rows that follow.
const QString kNoAnswer = QStringLiteral("No answer from the device, not set");
// Kept out of m_ids, because this device refuses its mute reads and so is not held to ready().
const QString kRefusing = QStringLiteral("SIL-07");

// Takes the simulated device's DSP configuration from the program's own model: the channel counts
// are set, the default channels built, and the result written as JSON and parsed back, of which
// only the "config" object is kept. The simulator thus serves the format that the program itself
// writes.
QJsonObject configOf(int inputs, int outputs)
{
    CDeviceDspData d;
    d.deviceInfo()->chNumIn = inputs;
    d.deviceInfo()->chNumOut = outputs;
    d.buildDefaultChannels();
    return QJsonDocument::fromJson(d.toJson().toUtf8()).object().value(QLatin1String("config")).toObject();
}

// Describes one simulated device that announces itself every second. Its name equals its id, and
// the rename checks rely on that when they expect the id back in the name field. Only a kvr208
// gets a DSP configuration, with 10 inputs and 10 outputs, so only that model can serve the
// diagram and mixer rows.
QJsonObject device(const QString &id, const QString &ip, const QString &model)
{
    QJsonObject d{{"devId", id},          {"ip", ip},          {"name", id},         {"model", model},
                  {"firmware", "3.1.10"}, {"announce", true},  {"announceMs", 1000}, {"chNumRx", "8"},
                  {"chNumTx", "8"},       {"phyChNumRx", "2"}, {"phyChNumTx", "2"}};
    if (model == QLatin1String("kvr208")) {
        d.insert(QStringLiteral("dspConfig"), configOf(10, 10));
        d.insert(QStringLiteral("mixerChanges"), 1);
    }
    return d;
}

// True once the registry holds what device() describes: firmware 3.1.10, 8 receive channel names,
// 2 physical receive names and 2 physical mutes. The numbers here must change together with those
// in device(), or the wait in initTestCase runs out.
bool ready(const QString &devId)
{
    const s_dev_detail d = getDevDetail(devId);
    return d.version == QLatin1String("3.1.10") && d.rxChNameList.size() == 8 && d.phyRxChNameList.size() == 2 &&
           d.rxPhyMuteArray.size() == 2;
}

// Chooses the page and, for the diagram, the control that a row changes; Diagram renames a channel
// and DiagramMute mutes one on the same page. The table carries the values as int, which needs no
// metatype registration.
enum Page { Settings, Diagram, DiagramMute, Mixer, Volume };

} // namespace

// One simulator and one main window serve the whole run, and the slots run in the order they are
// declared, the pictures before the table's rows. Each pass opens a device's window, lets its
// pages load, silences the device, makes a change, wakes the device and closes the window. Waking
// and closing matter, because the picture pass uses devices that later rows use again.
class TestSilentChangesE2e : public QObject
{
    Q_OBJECT

private:
    DevsimRun m_sim;
    MainWindow *m_window = nullptr;
    // The table's rows name devices by their position in this list. Positions 0 to 5 are SIL-01 to
    // SIL-06, and position 6 is SIL-08, since SIL-07 is the refusing device.
    QStringList m_ids;

    // The requests that reached the simulated device itself, so an empty list shows that a change
    // never arrived, whatever the page displays.
    QList<QJsonObject> received(const QString &devId, const QString &ops) const
    {
        return m_sim.requests(devId, ops);
    }

    // active: the window is to take key events (a picture's needs not).
    DevWin *openWindow(const QString &devId, bool active = true)
    {
        m_window->slot_showDevWindow(devId);
        DevWin *w = m_window->devWindow(devId);
        if (!w || !active)
            return w;
        // Qt gives keyboard focus only within the active window, and the renames depend on focus,
        // so a window that does not become active counts as not opened.
        w->activateWindow();
        if (!QTest::qWaitForWindowActive(w, WaitLimits::generousMs()))
            return nullptr;
        return w;
    }

    // Opens the DSP window from the device window and returns it only when it can be worked on;
    // null means that the button is hidden, no window came, the channels did not load in time or
    // the window did not become active.
    DevDspDialog *openDsp(DevWin *w, int inputs)
    {
        DeviceWindow *dw = w->deviceWindow();
        if (!dw->form().dsp_bt->isVisible())
            return nullptr;
        QTest::mouseClick(dw->form().dsp_bt, Qt::LeftButton);
        DevDspDialog *dsp = dw->dspWindow();
        if (!dsp)
            return nullptr;
        DspDiagramForm *page = dsp->form().pg_diagram;
        if (!DevsimRun::waitFor(
                [&] {
                    // Both are needed: the model must hold the expected number of inputs, and the
                    // page must have built its input forms, as the rows index into them.
                    return page->dspData() && page->dspData()->getInputChannels().size() == inputs &&
                           !page->inputForms.isEmpty();
                },
                WaitLimits::kGenerousMs))
            return nullptr;
        dsp->activateWindow();
        if (!QTest::qWaitForWindowActive(dsp, WaitLimits::generousMs()))
            return nullptr;
        return dsp;
    }

    // Only fills the field. Sending the name is left to the caller, by Return or by leaving the
    // field. The old text is selected first, so that typing replaces it and does not add to it.
    static void typeName(QLineEdit *field, const QString &name)
    {
        QTest::mouseClick(field, Qt::LeftButton);
        field->selectAll();
        QTest::keyClicks(field, name);
    }

private slots:
    void initTestCase()
    {
        if (!DevsimRun::inBed())
            QSKIP("needs the network test bed (tests/bed/netbed.sh)");
        if (!qEnvironmentVariableIsEmpty("TL_SCREEN"))
            AppStartup::applyScreenScale(); // pictures at the size the program gives itself
        installFontSubstitutes();
        const QStringList ips = DevsimRun::deviceAddresses();
        QVERIFY(ips.size() >= 8);
        QJsonArray devices;
        for (int i = 0; i < 6; ++i) {
            // Two digits padded with zero: i = 0 gives SIL-01 and i = 5 gives SIL-06.
            m_ids << QStringLiteral("SIL-%1").arg(i + 1, 2, 10, QLatin1Char('0'));
            // The first four have a DSP for the diagram and mixer rows; the last two serve the
            // volume rows.
            devices.append(device(m_ids.last(), ips.at(i), i < 4 ? QStringLiteral("kvr208") : QStringLiteral("pyx4")));
        }
        // It refuses every mute read (the pictures' channel volume page).
        QJsonObject refusing = device(kRefusing, ips.at(6), QStringLiteral("pyx4"));
        refusing.insert(QStringLiteral("fail"), QJsonArray{QStringLiteral("getAllPhyMuteRx")});
        devices.append(refusing);
        // Joins the list at position 6 but takes address 7, because the refusing device holds
        // address 6.
        m_ids << QStringLiteral("SIL-08");
        devices.append(device(m_ids.last(), ips.at(7), QStringLiteral("kvr208")));
        QString error;
        QVERIFY2(m_sim.start(devices, &error), qPrintable(error));
        SettingsKeys::writeLanguage(false);
        CanShowVolume = true;
        m_window = new MainWindow;
        m_window->show();
        QVERIFY(DevsimRun::waitFor(
            [&] {
                // The refusing device is checked by its firmware version alone, as ready() also
                // asks for the mutes that it will not give.
                return std::all_of(m_ids.begin(), m_ids.end(), [](const QString &id) { return ready(id); }) &&
                       getDevDetail(kRefusing).version == QLatin1String("3.1.10");
            },
            WaitLimits::kGenerousMs));
    }

    void screenshotNotices()
    {
        const QString shot = qEnvironmentVariable("TL_SCREENSHOT");
        if (shot.isEmpty())
            QSKIP("set TL_SCREENSHOT=<png stem> and run under Xvfb with QT_QPA_PLATFORM=xcb");
        CanSwitchLanguage = true;
        // Two languages times two window states make four passes, so this counts from 0 to 3 and
        // each settings picture gets a device of its own, SIL-01 to SIL-04.
        int device = 0;
        for (const bool chinese : {true, false}) {
            if (chinese)
                m_window->topMenuForm()->on_chinese_bt_clicked();
            else
                m_window->topMenuForm()->on_english_bt_clicked();
            const QString lang = chinese ? QStringLiteral("-chs") : QStringLiteral("-en");
            for (const bool maximised : {true, false}) {
                const QString look = lang + (maximised ? QStringLiteral("-max") : QString());
                // The settings page's notice for a rename the device, just switched off, never answered.
                const QString id = m_ids.at(device++);
                QPointer<DevWin> w = openWindow(id);
                QVERIFY(w);
                maximised ? w->showMaximized() : w->showNormal();
                QString error;
                // Silenced only after the window is open, so that the rename is made on a page
                // already showing the device.
                QVERIFY2(m_sim.command(QStringLiteral("vanish %1").arg(id), &error), qPrintable(error));
                QLineEdit *name = w->deviceWindow()->form().devname_le;
                typeName(name, id + QStringLiteral(" new"));
                QTest::keyClick(name, Qt::Key_Return);
                // The name equals the id, so the field returning from "SIL-01 new" to "SIL-01"
                // shows that the rename was undone.
                QVERIFY(DevsimRun::waitFor([&] { return w->deviceWindow()->toastBar()->isVisible() && name->text() == id; },
                                           WaitLimits::kGenerousMs));
                QTest::qWait(800); // the notice has risen into view
                QVERIFY(grabScreen(shot + QStringLiteral("-settings") + look + QStringLiteral(".png")));
                // The device is needed again by the table's rows.
                QVERIFY2(m_sim.command(QStringLiteral("wake %1").arg(id), &error), qPrintable(error));
                w->close();
                QTRY_VERIFY_WITH_TIMEOUT(!m_window->devWindow(id), WaitLimits::generousMs());

                // The channel volume page of a device that refuses its mutes: asked once, then offered.
                DialogAnswerer answerer;
                // The answerer lives for one pass only, so its list of questions counts the boxes
                // of this window alone.
                answerer.answers = {false};
                // This page needs one mouse click and no typing, so the window need not become
                // active.
                QPointer<DevWin> r = openWindow(kRefusing, false);
                QVERIFY(r);
                maximised ? r->showMaximized() : r->showNormal();
                QTest::mouseClick(r->deviceWindow()->pageButtons()->button(4), Qt::LeftButton);
                channelVoice *voice = r->deviceWindow()->voicePage();
                // Kept in a variable and not verified at once, so that a failure can still leave a
                // picture of the screen before the test function returns.
                const bool offered = DevsimRun::waitFor(
                    [&] { return voice->retryButton()->isVisible() && !answerer.questions.isEmpty(); },
                    WaitLimits::kGenerousMs);
                QStringList asked;
                for (const QJsonObject &e : m_sim.entries(QStringLiteral("out"), kRefusing))
                    if (e.value(QLatin1String("text")).toString().contains(QLatin1String("Phy")))
                        asked << e.value(QLatin1String("text")).toString().left(120);
                if (!offered)
                    grabScreen(shot + QStringLiteral("-retry-missing.png"));
                QVERIFY2(offered, qPrintable(QStringLiteral("%1 %2 %3").arg(voice->retryButton()->isVisible()).arg(answerer.questions.size()).arg(voice->isVisible())));
                QTest::qWait(500); // the box has closed and the page is drawn
                QVERIFY(grabScreen(shot + QStringLiteral("-retry") + look + QStringLiteral(".png")));
                // Counted after the further wait and the picture, so a second box that came up
                // meanwhile would fail here.
                QCOMPARE(answerer.questions.size(), 1);
                r->close();
                QTRY_VERIFY_WITH_TIMEOUT(!m_window->devWindow(kRefusing), WaitLimits::generousMs());
            }
        }
    }

    void cleanupTestCase()
    {
        // Still null if initTestCase skipped outside the test bed; deleting null does nothing.
        delete m_window;
        m_window = nullptr;
        m_sim.stop();
    }

    // Each row has a device of its own, so one row's silence cannot disturb the next. The three
    // DSP pages need a kvr208, which positions 2, 3 and 6 are. For Volume the device also selects
    // the change: position 4 mutes and any other renames, so moving a volume row to another device
    // can change what it tests.
    void changeAsTheDeviceFallsSilent_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("device");
        // How long before the change the device fell silent: a moment the test makes, not a wait.
        QTest::addColumn<int>("silentForMs");
        QTest::newRow("settings rename, silent just now") << int(Settings) << 0 << 0;
        QTest::newRow("settings rename, silent 2 s") << int(Settings) << 1 << 2000;
        QTest::newRow("diagram rename, silent just now") << int(Diagram) << 2 << 0;
        QTest::newRow("diagram mute, silent 2 s") << int(DiagramMute) << 6 << 2000;
        QTest::newRow("mixer mute, silent 1 s") << int(Mixer) << 3 << 1000;
        QTest::newRow("volume mute, silent just now") << int(Volume) << 4 << 0;
        QTest::newRow("volume rename, silent 4 s") << int(Volume) << 5 << 4000;
    }

    // Loads everything the row needs while the device still answers, then silences it, makes the
    // change, and waits until the page has both told the user and put the old value back. After
    // the device wakes, it checks that the request never arrived and that the page still shows the
    // old value.
    void changeAsTheDeviceFallsSilent()
    {
        QFETCH(int, page);
        QFETCH(int, device);
        QFETCH(int, silentForMs);
        const QString id = m_ids.at(device);
        QPointer<DevWin> w = openWindow(id);
        QVERIFY(w);
        DeviceWindow *dw = w->deviceWindow();
        QPointer<DevDspDialog> dsp;
        if (page == Diagram || page == DiagramMute || page == Mixer) {
            // The 10 inputs that configOf gave every kvr208.
            dsp = openDsp(w, 10);
            QVERIFY(dsp);
        }
        channelVoice *voice = nullptr;
        if (page == Volume) {
            QTest::mouseClick(dw->pageButtons()->button(4), Qt::LeftButton);
            voice = dw->voicePage();
            QVERIFY(waitForStrips(*voice));
            // The mute row clicks strip 1, and its look can serve as the value to return to only
            // once the device's mute has been read. Waiting must come before the silence, when the
            // read can still be answered.
            QVERIFY(DevsimRun::waitFor([&] { return voice->inputItems().at(1)->muteKnown; }, WaitLimits::kGenerousMs));
        }
        FormChannel *mixerStrip = nullptr;
        if (page == Mixer) {
            QTest::mouseClick(dsp->form().pb_channelvoice, Qt::LeftButton);
            Channel *mixer = dsp->form().pg_channelvoice;
            QVERIFY(!mixer->inChannel()->strips().isEmpty());
            mixerStrip = mixer->inChannel()->strips().at(1);
        }

        QString error;
        QVERIFY2(m_sim.command(QStringLiteral("vanish %1").arg(id), &error), qPrintable(error));
        // The event loop keeps running during this wait, so the program goes on with its own work
        // while the device is silent.
        if (silentForMs > 0)
            QTest::qWait(silentForMs);

        // The change, and what tells that the device did not take it.
        std::function<bool()> toldAndUndone;
        // The request that the change would send. It names the row's change if the wait fails, and
        // is what the simulator is asked about at the end.
        QString ops;
        if (page == Settings) {
            ops = QStringLiteral("setDevName");
            QLineEdit *name = dw->form().devname_le;
            typeName(name, id + QStringLiteral(" new"));
            QTest::keyClick(name, Qt::Key_Return);
            // Captures by value, since it is called again after this branch's variables are gone.
            // For SIL-01 the field must have gone from "SIL-01 new" back to "SIL-01" and the title
            // must contain "(SIL-01)". The notice is judged by its text and not by its visibility,
            // so the check still holds once the notice has left the screen.
            toldAndUndone = [=] {
                return dw->toastBar()->button()->text() == kNoAnswer && name->text() == id &&
                       w->titleLabel()->text().contains(QStringLiteral("(%1)").arg(id));
            };
        } else if (page == Diagram) {
            ops = QStringLiteral("setPhyChNameRx");
            DspDiagramForm *diagram = dsp->form().pg_diagram;
            QLineEdit *name = diagram->inputForms.at(0)->name_le;
            // Read before typing, as this is the value that the field must return to.
            const QString before = name->text();
            typeName(name, QStringLiteral("Lectern"));
            // Leaving the field sends the name.
            QTest::mouseClick(diagram->jump_le, Qt::LeftButton);
            // Looked up once, here; if the diagram has no notice bar at this moment the pointer
            // stays null and the condition below never holds.
            MySnackbar *toast = diagram->findChild<MySnackbar *>();
            toldAndUndone = [=] {
                return name->text() == before && toast && toast->button()->text() == kNoAnswer;
            };
        } else if (page == DiagramMute) {
            ops = QStringLiteral("setMute");
            DspDiagramForm *diagram = dsp->form().pg_diagram;
            auto *mute = diagram->findChild<QPushButton *>(QStringLiteral("muteBt:In:1"));
            QVERIFY(mute);
            // The style sheet stands for the button's state: saved here, different while the
            // change is on its way, and equal again when it is undone. Without the check after the
            // click, a click that did nothing would already look like an undone change.
            const QString look = mute->styleSheet();
            QTest::mouseClick(mute, Qt::LeftButton);
            QVERIFY(mute->styleSheet() != look); // yellow: a change on its way
            MySnackbar *toast = diagram->findChild<MySnackbar *>();
            toldAndUndone = [=] { return mute->styleSheet() == look && toast->button()->text() == kNoAnswer; };
        } else if (page == Mixer) {
            ops = QStringLiteral("setMute");
            QPushButton *mute = mixerStrip->getMuteBt();
            const QString look = mute->styleSheet();
            QTest::mouseClick(mute, Qt::LeftButton);
            QVERIFY(mute->styleSheet() != look); // the look of a change on its way
            MySnackbar *toast = dsp->form().pg_channelvoice->inChannel()->findChild<MySnackbar *>();
            toldAndUndone = [=] { return mute->styleSheet() == look && toast->button()->text() == kNoAnswer; };
        } else if (device == 4) {
            ops = QStringLiteral("setPhyMuteRx");
            // The same index as the strip whose mute was awaited before the silence.
            QPushButton *mute = voice->strip(false, 1)->muteButton();
            const QString look = mute->styleSheet();
            QTest::mouseClick(mute, Qt::LeftButton);
            QVERIFY(mute->styleSheet() != look);
            toldAndUndone = [=] {
                return mute->styleSheet() == look && voice->toastBar()->button()->text() == kNoAnswer;
            };
        } else {
            ops = QStringLiteral("setPhyChNameRx");
            QLineEdit *name = voice->strip(false, 0)->nameEdit();
            QVERIFY(name);
            const QString before = name->text();
            // Unlike the diagram's rename, which is sent by clicking into another field, this one
            // is sent with Return.
            typeName(name, QStringLiteral("Podium"));
            QTest::keyClick(name, Qt::Key_Return);
            toldAndUndone = [=] { return name->text() == before && voice->toastBar()->button()->text() == kNoAnswer; };
        }
        QVERIFY2(DevsimRun::waitFor(toldAndUndone, WaitLimits::kGenerousMs), qPrintable(ops));

        // Back: the device never had the change, and the page shows what it holds.
        QVERIFY2(m_sim.command(QStringLiteral("wake %1").arg(id), &error), qPrintable(error));
        // Only the settings rows wait for the window to see the device online again; for the other
        // pages the second half makes the condition true.
        QVERIFY(DevsimRun::waitFor([&] { return w->isOnline() || page != Settings; }, WaitLimits::kGenerousMs));
        // Asked after the wake, so a change that was held back and sent on the device's return
        // would show up here.
        QVERIFY(received(id, ops).isEmpty());
        // The same check as before the wake: the old value must have survived the device's return.
        QVERIFY(toldAndUndone());
        // The pointer turns null by itself if the DSP window is already gone, and it is null on
        // the pages that open none.
        if (dsp)
            dsp->close();
        w->close();
        // Waits until the main window has forgotten the device window, so that the next row starts
        // with none open.
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->devWindow(id), WaitLimits::generousMs());
    }
};

QTEST_MAIN(TestSilentChangesE2e)
#include "tst_silentchanges_e2e.moc"
