// What a device runs, changed by another controller on the network: the program's record, its
// windows, its route checks and its new streams follow what the device announces, and what the
// user confirms is judged against that.

#include "app/appglobals.h"
#include "app/settingskeys.h"
#include "bedfixture.h"
#include "core/deviceregistry.h"
#include "devicewindow/devicewindow.h"
#include "devicewindow/devicewindowform.h"
#include "devicewindow/devwin.h"
#include "devicewindowsteps.h"
#include "dialoganswerer.h"
#include "mainwindow.h"
#include "pvo_lib/DevManager.h"
#include "routing/core/routechecks.h"
#include "routing/formstream.h"
#include "routing/stream.h"
#include "shell/mysnackbar.h"
#include "shell/topmenuform.h"
#include "waitlimits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

namespace {

// Each id is tied to one address by its place in ipIndex() and by the number given to device() in
// initTestCase(); change both together.
const QString kNamed = QStringLiteral("REC-0101");  // renamed and re-set elsewhere
const QString kSender = QStringLiteral("REC-0202"); // routes: the transmitter
const QString kReceiver = QStringLiteral("REC-0303");
const QString kStreams = QStringLiteral("REC-0404"); // new multicast streams

// Takes the name and sample width requests in these tests; the sample rate goes to kSettingsPort
// instead.
constexpr quint16 kControlPort = 9991;
constexpr quint16 kSettingsPort = 9994;

// The source text is the Chinese one. Translating it in the window's own context lets a comparison
// hold in whichever language is active.
QString tx(const char *source)
{
    return QCoreApplication::translate("DeviceWindow", source);
}

} // namespace

// All tests share one simulator run and one main window, and run in the order they are declared.
// Each therefore starts from what the earlier ones left on the devices: the first leaves kNamed
// renamed, while the second puts its width and rate back.
class TestAnnouncedRecordE2e : public QObject
{
    Q_OBJECT

private:
    DevsimRun m_sim;
    MainWindow *m_window = nullptr;
    // Filled in initTestCase() and indexed through ipIndex(), so it needs at least four entries.
    QStringList m_ips;

    // Reads the simulator's log, which also holds what otherControllerSends() sent. Tests that
    // look for a request from the program therefore compare counts taken before and after.
    QList<QJsonObject> requests(const QString &devId, const QString &ops) const
    {
        return m_sim.requests(devId, ops);
    }

    // An id not named here falls through to 3, the address of kStreams.
    int ipIndex(const QString &devId) const
    {
        return devId == kNamed ? 0 : devId == kSender ? 1 : devId == kReceiver ? 2 : 3;
    }

    // Another controller on the bed's network sends a request to the device (logged by devsim
    // before this returns).
    bool otherControllerSends(const QString &devId, const QJsonObject &request, quint16 port)
    {
        return m_sim.otherControllerSends(devId, m_ips.at(ipIndex(devId)), request, port);
    }

    // Returns true only once the library's own record shows the rate, so a caller knows the change
    // was both sent and announced back. getDevDetail() and the widgets may still lag behind, and
    // tests wait for those separately.
    bool otherControllerSetsRate(const QString &devId, int rate)
    {
        return otherControllerSends(devId, {{"ops", "setSampleRate"}, {"val", QString::number(rate)}},
                                    kSettingsPort) &&
               DevsimRun::waitFor(
                   [&] {
                       // Looked up again at each poll, since the pointer is null while the library
                       // doesn't know the device.
                       const s_lib_dev *d = userCallLib_getDevById(devId.toUtf8().constData());
                       return d && d->sampleRate == rate;
                   },
                   WaitLimits::kGenerousMs);
    }

private slots:
    void initTestCase()
    {
        // A skip here skips every test of the class; cleanupTestCase() then deletes a null window,
        // which does nothing.
        if (!DevsimRun::inBed())
            QSKIP("needs the network test bed (tests/bed/netbed.sh)");
        m_ips = DevsimRun::deviceAddresses();
        QVERIFY(m_ips.size() >= 4);
        const auto device = [this](const QString &id, int k, const QString &name) {
            // "emptyRoutes" leaves the receive channels unrouted, so the route checks start from
            // free channels on kReceiver.
            return QJsonObject{{"devId", id},         {"ip", m_ips.at(k)},     {"name", name},
                               {"model", "kvr232"},   {"firmware", "3.1.4.6"}, {"announce", true},
                               {"announceMs", 1000},  {"chNumTx", 8},          {"chNumRx", 8},
                               {"emptyRoutes", true}, {"sampleRate", "48000"}, {"sampleByteNum", "3"}};
        };
        QJsonObject streams = device(kStreams, 3, QStringLiteral("Stream box"));
        streams.insert("mcastNumTx", 4);
        streams.insert("sapMs", 300);
        QString error;
        QVERIFY2(m_sim.start({device(kNamed, 0, QStringLiteral("Stage box")), device(kSender, 1, QStringLiteral("Sender")),
                              device(kReceiver, 2, QStringLiteral("Receiver")), streams},
                             &error),
                 qPrintable(error));
        SettingsKeys::writeLanguage(false);
        m_window = new MainWindow;
        m_window->show();
        // Three things arrive separately for each device: its library record, its complete route
        // tables and its details. The version text shows that the last has come; without this wait
        // the first test could open a window on a half-known device.
        QVERIFY(DevsimRun::waitFor(
            [] {
                for (const QString &id : {kNamed, kSender, kReceiver, kStreams}) {
                    const s_lib_dev *d = userCallLib_getDevById(id.toUtf8().constData());
                    if (!d || !isRouteComplete(d) || getDevDetail(id).version != QLatin1String("3.1.4.6"))
                        return false;
                }
                return true;
            },
            WaitLimits::kGenerousMs));
    }

    void cleanupTestCase()
    {
        // The window goes first, while the devices it talks to still run.
        delete m_window;
        m_window = nullptr;
        m_sim.stop();
    }

    // Renamed elsewhere: within an announcement period the record, the open window's name field
    // and its title show the new name. The old name typed back is a change and goes; the name the
    // device holds typed again sends nothing, and the user is told why.
    void renameElsewhereIsFollowed()
    {
        // A QPointer turns null when the window is destroyed, which is how the end of the test
        // sees that closing also deleted it. The raw widget pointers taken from it are valid only
        // until then.
        QPointer<DevWin> w = DeviceWindowSteps::openWindow(m_window, kNamed);
        QVERIFY(w);
        DeviceWindow *dw = w->deviceWindow();
        QLineEdit *name = dw->form().devname_le;
        QCOMPARE(name->text(), QStringLiteral("Stage box"));

        QVERIFY(otherControllerSends(kNamed, {{"ops", "setDevName"}, {"name", "Renamed elsewhere"}}, kControlPort));
        // The record is awaited before the widgets, so a failure tells whether the announcement or
        // the window's update is at fault.
        QVERIFY(DevsimRun::waitFor([] { return getDevDetail(kNamed).name == QLatin1String("Renamed elsewhere"); },
                                   WaitLimits::kGenerousMs));
        QTRY_COMPARE_WITH_TIMEOUT(name->text(), QStringLiteral("Renamed elsewhere"), WaitLimits::generousMs());
        QTRY_VERIFY_WITH_TIMEOUT(w->titleLabel()->text().contains(QLatin1String("Renamed elsewhere")),
                                 WaitLimits::generousMs());
        // The route checks read the same record.
        RouteHeader row;
        // The row is the transmitting end and the column the receiving one, so kNamed's name must
        // turn up in the tx half of the copy.
        row.key = kNamed;
        row.channel = 1;
        RouteHeader column;
        column.key = kReceiver;
        column.channel = 1;
        QCOMPARE(RouteChecks::copyUnicast(row, column, 0).tx.name, QStringLiteral("Renamed elsewhere"));

        // The other controller's rename is already in the log. If it holds 1 request here, the
        // name typed below must make it exactly 2.
        const int renames = requests(kNamed, QStringLiteral("setDevName")).size();
        QVERIFY(DeviceWindowSteps::renameByKeys(w, QStringLiteral("Stage box")));
        QVERIFY(DevsimRun::waitFor(
            [&] { return requests(kNamed, QStringLiteral("setDevName")).size() == renames + 1; },
            WaitLimits::kGenerousMs));
        QCOMPARE(requests(kNamed, QStringLiteral("setDevName")).last().value(QLatin1String("name")).toString(),
                 QStringLiteral("Stage box"));
        // The record must follow the typed name before the next rename from elsewhere, or the two
        // changes could be mixed up.
        QTRY_COMPARE_WITH_TIMEOUT(getDevDetail(kNamed).name, QStringLiteral("Stage box"), WaitLimits::generousMs());

        QVERIFY(otherControllerSends(kNamed, {{"ops", "setDevName"}, {"name", "Front"}}, kControlPort));
        // The field has to show "Front" before it is typed again; earlier, the program could still
        // hold "Stage box" and would rightly send the name.
        QTRY_COMPARE_WITH_TIMEOUT(name->text(), QStringLiteral("Front"), WaitLimits::generousMs());
        const int before = requests(kNamed, QStringLiteral("setDevName")).size();
        QVERIFY(DeviceWindowSteps::renameByKeys(w, QStringLiteral("Front")));
        QTRY_COMPARE_WITH_TIMEOUT(dw->toastBar()->button()->text(), tx("设备已是此名称，未发送"),
                                  WaitLimits::generousMs());
        // That nothing is sent can't be polled for, so the test waits a fixed time and then
        // compares the count.
        QTest::qWait(500); // a lower bound: nothing goes after
        QCOMPARE(requests(kNamed, QStringLiteral("setDevName")).size(), before);
        w->close();
        // The next test opens a window for the same device, so this one has to be gone first.
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), WaitLimits::generousMs());
    }

    // Width and rate set elsewhere: the settings page shows them within an announcement period,
    // and choosing the width the device ran before goes to the device.
    void widthAndRateElsewhereAreFollowed()
    {
        QPointer<DevWin> w = DeviceWindowSteps::openWindow(m_window, kNamed);
        QVERIFY(w);
        DeviceWindow *dw = w->deviceWindow();
        QComboBox *width = dw->form().combo_sampleByteNum;
        QComboBox *rate = dw->form().samplerate_comb;
        // Holds only while kNamed still runs the width and rate it was started with, 3 bytes and
        // 48000.
        QCOMPARE(width->currentText(), QStringLiteral("24 Bits"));
        QCOMPARE(rate->currentText(), QStringLiteral("48000"));

        // The width travels in bytes a sample and is shown in bits: "2" here becomes "16 Bits" in
        // the list.
        QVERIFY(otherControllerSends(kNamed, {{"ops", "setSampleByteNum"}, {"sampleByteNum", "2"}}, kControlPort));
        QVERIFY(otherControllerSetsRate(kNamed, 96000));
        QTRY_COMPARE_WITH_TIMEOUT(getDevDetail(kNamed).sampleByteNum, 2, WaitLimits::generousMs());
        QTRY_COMPARE_WITH_TIMEOUT(getDevDetail(kNamed).sampleRate, 96000, WaitLimits::generousMs());
        QTRY_COMPARE_WITH_TIMEOUT(width->currentText(), QStringLiteral("16 Bits"), WaitLimits::generousMs());
        QTRY_COMPARE_WITH_TIMEOUT(rate->currentText(), QStringLiteral("96000"), WaitLimits::generousMs());

        // Counted after the other controller's request, which is in the log too, so only the
        // choice made below can raise it.
        const int before = requests(kNamed, QStringLiteral("setSampleByteNum")).size();
        width->setFocus(Qt::TabFocusReason);
        // A key press counts as the user's choice, for which QComboBox also emits activated();
        // calling setCurrentIndex() would not. It moves one entry, so 24 Bits must come right
        // after 16 Bits in the list.
        QTest::keyClick(width, Qt::Key_Down); // 16 Bits to 24 Bits
        QCOMPARE(width->currentText(), QStringLiteral("24 Bits"));
        QVERIFY(DevsimRun::waitFor(
            [&] { return requests(kNamed, QStringLiteral("setSampleByteNum")).size() == before + 1; },
            WaitLimits::kGenerousMs));
        QCOMPARE(requests(kNamed, QStringLiteral("setSampleByteNum")).last().value("sampleByteNum").toString(),
                 QStringLiteral("3"));
        QTRY_COMPARE_WITH_TIMEOUT(getDevDetail(kNamed).sampleByteNum, 3, WaitLimits::generousMs());
        // Puts the rate back to its starting value; the width is already back at 3 bytes through
        // the choice above.
        QVERIFY(otherControllerSetsRate(kNamed, 48000));
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), WaitLimits::generousMs());
    }

    // The grid's rate check reads both ends as they run now, whichever controller set them.
    void routeCheckReadsTheRatesNow_data()
    {
        // The rows build on each other, as the devices keep their rates between them: the second
        // moves only the receiver back, and the third brings the sender back too, leaving both at
        // 48 kHz.
        QTest::addColumn<int>("senderRate");
        QTest::addColumn<int>("receiverRate");
        QTest::newRow("both moved to 96 kHz") << 96000 << 96000;
        QTest::newRow("only the sender moved") << 96000 << 48000;
        QTest::newRow("both back at 48 kHz") << 48000 << 48000;
    }

    void routeCheckReadsTheRatesNow()
    {
        QFETCH(int, senderRate);
        QFETCH(int, receiverRate);
        // Sent even when the device already has this rate; the wait inside then ends as soon as
        // the library's record shows it.
        QVERIFY(otherControllerSetsRate(kSender, senderRate));
        QVERIFY(otherControllerSetsRate(kReceiver, receiverRate));
        RouteHeader row;
        row.key = kSender;
        row.channel = 1;
        RouteHeader column;
        column.key = kReceiver;
        column.channel = 1;
        // Within an announcement period of the change.
        RouteChecks::UnicastClick click;
        // Copies afresh at each poll until both ends show the new rates. The last copy stays in
        // click, so the plan below is made from exactly the values that were waited for.
        QVERIFY(DevsimRun::waitFor(
            [&] {
                click = RouteChecks::copyUnicast(row, column, 0);
                return click.tx.sampleRate == senderRate && click.rxLib.sampleRate == receiverRate;
            },
            WaitLimits::kGenerousMs));
        const RouteChecks::Plan plan = RouteChecks::planUnicast(click);
        // Looked up in the context of the form that shows it, so the text matches the plan's in
        // the active language.
        const RouteChecks::Prompt refusal{RouteChecks::Prompt::Information,
                                          QCoreApplication::translate("CellRouteForm", "采样率不同不能创建路由")};
        // Checks both directions: the refusal must be there for 96000 to 48000, and must be absent
        // when the rates are equal. Other prompts in the plan don't matter.
        QCOMPARE(plan.prompts.contains(refusal), senderRate != receiverRate);
    }

    // Width set to 16 bits elsewhere: a new multicast stream is described with 2 bytes a sample.
    void newStreamTakesTheWidthHeldNow()
    {
        QVERIFY(otherControllerSends(kStreams, {{"ops", "setSampleByteNum"}, {"sampleByteNum", "2"}}, kControlPort));
        QPointer<DevWin> w = DeviceWindowSteps::openWindow(m_window, kStreams);
        QVERIFY(w);
        // The stream must not be created before the record holds the new width, or its description
        // could still carry the 3 bytes the device started with.
        QTRY_COMPARE_WITH_TIMEOUT(getDevDetail(kStreams).sampleByteNum, 2, WaitLimits::generousMs());
        stream *page = w->deviceWindow()->streamPage();
        // The page gets its device some time after the window opens; until then its id is empty
        // and the buttons below would act for no device.
        QVERIFY(DevsimRun::waitFor([&] { return !page->devId().isEmpty(); }, WaitLimits::kGenerousMs));
        DialogAnswerer answerer;
        page->findChild<QPushButton *>(QStringLiteral("mul_stream_bt"))->click();
        page->findChild<QLineEdit *>(QStringLiteral("stream_name_le"))->setText(QStringLiteral("Narrow"));
        auto *list = page->findChild<QListWidget *>(QStringLiteral("listWidget"));
        QVERIFY(list && list->count() > 0);
        // The cast gives null if the row holds another kind of widget, which the next check
        // reports instead of a crash.
        auto *form = qobject_cast<FormStream *>(list->itemWidget(list->item(0)));
        QVERIFY(form);
        form->uiWidgetAt2()->setChecked(true);
        page->findChild<QPushButton *>(QStringLiteral("creat_bt"))->click();
        // No count is needed beforehand: no earlier test creates a stream on kStreams, so the
        // first "setMcastTx" in its log comes from this click.
        QVERIFY(DevsimRun::waitFor([&] { return !requests(kStreams, QStringLiteral("setMcastTx")).isEmpty(); },
                                   WaitLimits::kGenerousMs));
        const QJsonObject sdp =
            requests(kStreams, QStringLiteral("setMcastTx")).last().value(QLatin1String("sdp")).toObject();
        // The description carries the width as text, in bytes a sample.
        QCOMPARE(sdp.value(QLatin1String("sampleByteNum")).toString(), QStringLiteral("2"));
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), WaitLimits::generousMs());
    }

    // Under Xvfb (TL_SCREENSHOT=<png stem>, QT_QPA_PLATFORM=xcb): the message that the name typed
    // is the one the device holds, in both languages.
    void screenshotNameHeldMessage()
    {
        const QString shot = qEnvironmentVariable("TL_SCREENSHOT");
        if (shot.isEmpty())
            QSKIP("set TL_SCREENSHOT=<png stem> and run under Xvfb with QT_QPA_PLATFORM=xcb");
        // Set before the language buttons' handlers are called below.
        CanSwitchLanguage = true;
        QProcess windowManager;
        // The window manager is optional. If it isn't installed the process never starts, and the
        // terminate and wait at the end do nothing.
        if (QFile::exists(QStringLiteral("/usr/bin/openbox"))) {
            windowManager.start(QStringLiteral("/usr/bin/openbox"), QStringList());
            windowManager.waitForStarted(WaitLimits::generousMs());
            QTest::qWait(500);
        }
        // Each round opens its own window after the switch and waits until it is destroyed, so no
        // picture shows a window built in the other language. English comes last and stays active.
        for (const bool chinese : {true, false}) {
            if (chinese)
                m_window->topMenuForm()->on_chinese_bt_clicked();
            else
                m_window->topMenuForm()->on_english_bt_clicked();
            QPointer<DevWin> w = DeviceWindowSteps::openWindow(m_window, kNamed);
            QVERIFY(w);
            // Read from the record, not written as a literal: the name depends on which tests ran
            // before, "Front" after the rename test or "Stage box" when this one runs alone.
            const QString held = getDevDetail(kNamed).name;
            QVERIFY(DeviceWindowSteps::renameByKeys(w, held));
            QTest::qWait(700); // the message has slid in
            // A stem of "shots/held" gives "shots/held-chs.png" and "shots/held-en.png".
            QVERIFY(grabScreen(shot + (chinese ? QStringLiteral("-chs.png") : QStringLiteral("-en.png"))));
            w->close();
            QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), WaitLimits::generousMs());
        }
        windowManager.terminate();
        windowManager.waitForFinished(WaitLimits::generousMs());
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc include after it is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestAnnouncedRecordE2e)
#include "tst_announcedrecord_e2e.moc"
