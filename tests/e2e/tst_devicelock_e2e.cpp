// The lock and password dialogs and the device type dialog against simulated devices in the
// network test bed. The type dialog runs a fixture in place of the provisioning tool (a script at
// tools/qorvex beside the test that logs its arguments and answers as told), and once the shipped
// stand-in.
//
// Screenshots under Xvfb: TL_SCREENSHOT=<png stem> with QT_QPA_PLATFORM=xcb runs
// screenshotLockDialogs (both languages; TL_SCREEN applies the program's scaling for that screen),
// which otherwise skips.

#include "app/appglobals.h"
#include "app/settingskeys.h"
#include "bedfixture.h"
#include "core/deviceregistry.h"
#include "devicewindow/core/devtyperules.h"
#include "devicewindow/devicewindow.h"
#include "devicewindow/devwin.h"
#include "devicewindow/formdevtest.h"
#include "devicewindow/formeditdevtypedialog.h"
#include "devicewindow/managelock.h"
#include "devicewindow/managepasswd.h"
#include "devicewindow/translucentlock.h"
#include "devicewindow/transparentlock.h"
#include "dialoganswerer.h"
#include "duringloop.h"
#include "mainwindow.h"
#include "platform/fontsubstitutes.h"
#include "shell/appstartup.h"
#include "shell/mysnackbar.h"
#include "shell/topmenuform.h"
#include "waitlimits.h"

#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <functional>

namespace {

// One id per scenario, so a lock or password changed on one device does not leak into a test that
// expects another state. The first four ids belong to the simulator run started in initTestCase.
// The two first-password and first-lock devices are started inside their own tests, because those
// need a device that is discovered at that moment.
const QString kLock = QStringLiteral("LOCK-0505");
const QString kType = QStringLiteral("TYPE-0606");
const QString kShot = QStringLiteral("SHOT-0707");
const QString kLate = QStringLiteral("LATE-0808");
const QString kFirstPassword = QStringLiteral("FRST-0909");
const QString kFirstLock = QStringLiteral("FLCK-0A0A");
// Serves as the simulated devices' password and as what the tests type. The expected setLock texts
// further down spell it out literally, so a change here has to be made there too.
const QString kPassword = QStringLiteral("s3cret");
// The last three bytes of the MAC address the type device's clock id gives.
const QString kMacId = QStringLiteral("123456");

// Text that is no JSON object gives an empty object, so lookups on it return empty strings and
// simply match nothing.
QJsonObject parse(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// Looks the text up in the dialog's own translation context, with the Chinese source string as
// key, so the comparison holds whichever language is active.
QString typeText(const char *source)
{
    return QCoreApplication::translate("FormEditDevTypeDialog", source);
}

QString toastText(DeviceWindow *w)
{
    return w->toastBar()->button()->text();
}

const auto grab = grabScreen;

// The reply dispatcher's word for an answer it dropped (it runs on the receive thread).
std::atomic<int> g_droppedGetLock{0};
std::atomic<int> g_droppedSetPassword{0};
// Null until initTestCase has stored what qInstallMessageHandler returned, hence the check before
// forwarding in countDrops.
QtMessageHandler g_previousHandler = nullptr;

// Recognises a dropped answer by the wording of the log message, and its kind by the word the
// message starts with. If that wording changes in the dispatcher, the counters stand still and the
// two late-probe tests wait until their time limit. Messages are passed on whether counted or not,
// so the log output stays complete.
void countDrops(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QLatin1String("reply to no request of ours dropped"))) {
        if (message.startsWith(QLatin1String("getLock")))
            ++g_droppedGetLock;
        else if (message.startsWith(QLatin1String("setPassword")))
            ++g_droppedSetPassword;
    }
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

// A device like the others (DSP window, configuration text keeping the DSP lock).
QJsonObject lockDevice(const QString &id, const QString &ip, const QString &password,
                       const QJsonObject &delays)
{
    // The delays object is keyed by the ops word. A plain number holds back each answer to that
    // word. An array gives the delays in turn, so {late, 0} holds back the first answer and sends
    // the next at once.
    return QJsonObject{{"devId", id},
                       {"ip", ip},
                       {"name", id.toLower()},
                       {"model", "kvr08d"},
                       {"firmware", "3.1.4"},
                       {"password", password},
                       {"cfg", "chNum_dspFromNet=8\nchNum_dspToNet=8\n"},
                       {"answerDelayMs", delays},
                       {"announce", true},
                       {"announceMs", 1000}};
}

QString passwdText(const char *source)
{
    return QCoreApplication::translate("ManagePasswd", source);
}

} // namespace

// The tests share one main window and one simulator run, and QtTest runs them in the order they
// are declared. Anything that leaves a device or the tool path changed therefore matters to the
// tests below it. Each test that opens a device window closes it, or sees it close, before it
// ends.
class TestDeviceLockE2e : public QObject
{
    Q_OBJECT

private:
    DevsimRun m_sim;
    MainWindow *m_window = nullptr;
    // Holds the fixture's log and is removed together with the test object.
    QTemporaryDir m_work;
    // Empty until initTestCase gets past its skip. cleanupTestCase relies on that to know whether
    // there is a tool file to remove.
    QString m_toolPath;
    QString m_toolLog;

    // The direction is seen from the device: "in" is what it received, "out" what it sent. A
    // request that shows under "in" but not yet under "out" is still waiting for its delayed
    // answer, which the tests with late answers build on.
    QList<QJsonObject> logged(const QString &dir, const QString &devId, const QString &ops) const
    {
        return loggedBy(m_sim, dir, devId, ops);
    }

    static QList<QJsonObject> loggedBy(const DevsimRun &sim, const QString &dir, const QString &devId,
                                       const QString &ops)
    {
        // Keeps the simulator's order of entries, so callers may use the index as the order of
        // sending. Entries whose text does not parse have an empty ops value and fall out here.
        QList<QJsonObject> result;
        for (const QJsonObject &e : sim.entries(dir, devId)) {
            if (parse(e.value(QLatin1String("text")).toString()).value(QLatin1String("ops")).toString() ==
                ops)
                result << e;
        }
        return result;
    }

    // One more device, found now (the program sends it its start-up queries now).
    static bool startFresh(DevsimRun &sim, const QString &devId, int address, const QString &password,
                           const QJsonObject &delays)
    {
        // The address argument is an index into the bed's device addresses. Indexes 0 to 3 are
        // taken by the shared run, so the callers use 4 and 5; two devices on one address would
        // get in each other's way.
        QString error;
        if (sim.start({lockDevice(devId, DevsimRun::deviceAddresses().at(address), password, delays)}, &error))
            return true;
        qWarning().noquote() << error;
        return false;
    }

    DevWin *open(const QString &devId)
    {
        // Callers keep the result in a QPointer, since the window deletes itself some time after
        // close() and a plain pointer would be left dangling.
        m_window->slot_showDevWindow(devId);
        return m_window->devWindow(devId);
    }

    // The fixture in place of the provisioning tool: one log line per run, each argument followed
    // by '|'; it prints what TL_QORVEX_ANSWER holds.
    bool installFixtureTool()
    {
        QFile::remove(m_toolPath);
        QFile script(m_toolPath);
        if (!script.open(QIODevice::WriteOnly))
            return false;
        // Log path and answer are read from the environment at each run, so a test changes the
        // tool's behaviour with qputenv alone and need not write the script again. The '|' after
        // each argument keeps boundaries visible: the arguments 1p, 2 and @ are logged as
        // "1p|2|@|", and an argument with a blank in it would still show as one.
        script.write("#!/bin/sh\n"
                     "for a in \"$@\"; do printf '%s|' \"$a\"; done >>\"$TL_QORVEX_LOG\"\n"
                     "printf '\\n' >>\"$TL_QORVEX_LOG\"\n"
                     "printf '%s\\n' \"$TL_QORVEX_ANSWER\"\n");
        script.close();
        // A newly written file is not executable, so the bit has to be set before the program can
        // start it.
        return script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                     QFileDevice::ExeOwner);
    }

    QStringList toolRuns() const
    {
        // A log that does not exist reads as no runs. Tests delete the log beforehand and can then
        // compare with an empty list to show that the tool was not started.
        QFile log(m_toolLog);
        if (!log.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private slots:
    void initTestCase()
    {
        if (!DevsimRun::inBed())
            QSKIP("needs the network test bed (tests/bed/netbed.sh)");
        // The scaling has to be in place before the main window is built further down.
        if (!qEnvironmentVariableIsEmpty("TL_SCREEN"))
            AppStartup::applyScreenScale();
        installFontSubstitutes();

        const QString tools = QCoreApplication::applicationDirPath() + QStringLiteral("/tools");
        QVERIFY(QDir().mkpath(tools));
        m_toolPath = tools + QStringLiteral("/qorvex");
        m_toolLog = m_work.filePath(QStringLiteral("qorvex.log"));
        // Set in this process's environment, from where the tool inherits it when the program
        // starts it as a child.
        qputenv("TL_QORVEX_LOG", m_toolLog.toLocal8Bit());
        QVERIFY(installFixtureTool());

        const QStringList ips = DevsimRun::deviceAddresses();
        // Four addresses for the shared run below, plus indexes 4 and 5 for the devices startFresh
        // adds.
        QVERIFY(ips.size() >= 6);
        // Installed before the simulator and the main window start, so that drops are counted from
        // the first answer on. Tests compare against a count taken beforehand, not against zero.
        g_previousHandler = qInstallMessageHandler(countDrops);
        // At 3.1.4 the lock buttons show. kvr08d has the DSP window and is asked for its
        // configuration text (kvr208 is not), whose DSP channels keep the DSP lock in the change.
        const auto device = [](const QString &id, const QString &ip, const QString &name,
                               const QString &model = QStringLiteral("kvr208")) {
            // The clock id is the MAC address with ff-fe put in its middle:
            // 00-1d-c1-ff-fe-12-34-56 stands for 00:1d:c1:12:34:56. Its last three bytes are the
            // 123456 that kMacId expects in the tool's second run.
            return QJsonObject{{"devId", id},
                               {"ip", ip},
                               {"name", name},
                               {"model", model},
                               {"firmware", "3.1.4"},
                               {"password", kPassword},
                               {"cfg", "chNum_dspFromNet=8\nchNum_dspToNet=8\n"},
                               {"myClkId", "00-1d-c1-ff-fe-12-34-56"},
                               {"announce", true},
                               {"announceMs", 1000}};
        };
        QString error;
        QVERIFY2(
            m_sim.start({device(kLock, ips.at(0), QStringLiteral("Locked box"), QStringLiteral("kvr08d")),
                         device(kType, ips.at(1), QStringLiteral("Typed box")),
                         device(kShot, ips.at(2), QStringLiteral("Stage box")),
                         lockDevice(kLate, ips.at(3), kPassword, {{"setLock", 2500}})},
                        &error),
            qPrintable(error));

        // Several checks compare with literal English messages such as "Set successfully", so the
        // language is fixed before the window is created.
        SettingsKeys::writeLanguage(false);
        // The tests click the button that opens the type dialog, and this switch has to be on for
        // it to be shown.
        CanEditDevType = true;
        m_window = new MainWindow;
        m_window->show();
        // Found, queried, and the empty password probe refused.
        QVERIFY(DevsimRun::waitFor(
            [] {
                // Waits for all four devices at once. Version and password state steer which
                // buttons and dialogs appear, so a test starting earlier could meet a window that
                // does not know its device yet.
                for (const QString &id : {kLock, kType, kShot, kLate}) {
                    const s_dev_detail d = getDevDetail(id);
                    if (d.devId.isEmpty() || d.version != QLatin1String("3.1.4") || !d.hasPassword)
                        return false;
                }
                return true;
            },
            WaitLimits::kGenerousMs));
    }

    void cleanupTestCase()
    {
        // The window goes while its devices still run, and the message handler is restored last,
        // so that messages logged during the teardown still pass through it. The steps also cope
        // with an initTestCase that left early: deleting a null window does nothing, and the tool
        // path and the handler are checked first.
        delete m_window;
        m_window = nullptr;
        m_sim.stop();
        if (!m_toolPath.isEmpty())
            QFile::remove(m_toolPath);
        if (g_previousHandler)
            qInstallMessageHandler(g_previousHandler);
    }

    // The user gives up waiting: Cancel a second after OK, the device answering each word 2.5 s
    // late. The answers still count: the device word follows the DSP word, the record, the
    // overlays and the message follow the device.
    void lockAnswersAfterCancelStillCount()
    {
        QPointer<DevWin> w = open(kLate);
        QVERIFY(w);
        DeviceWindow *dw = w->deviceWindow();
        // The DSP flag checked below comes from the configuration text, so the device must have
        // sent that text first.
        QVERIFY(DevsimRun::waitFor([&] { return !logged("out", kLate, "getCfg").isEmpty(); },
                                   WaitLimits::kGenerousMs));
        ManageLock *lock = dw->lockDialog();
        ManagePasswd *passwd = dw->passwdDialog();
        QVERIFY(passwd->dspFlag());
        QVERIFY(!dw->translucentOverlay()->isVisible());
        // The click does not return until the dialog it opens has closed. The second lambda
        // therefore drives the dialog from inside that event loop, and the nested call does the
        // same for the password dialog that OK on the lock dialog brings up.
        during([&] { dw->form().pb_manage->click(); },
               [&] {
                   lock->routeGroup()->button(1)->click();
                   lock->devGroup()->button(1)->click();
                   lock->dspGroup()->button(1)->click();
                   during([&] { lock->parts().ok->click(); },
                          [&] {
                              passwd->oldPasswordEdit()->setText(kPassword);
                              passwd->parts().ok->click();
                              // Cancel has to fall between request and answer. The first word must
                              // have reached the device, and the check after the wait makes sure
                              // that no answer has left yet; otherwise this would be an ordinary
                              // successful change.
                              QVERIFY(DevsimRun::waitFor(
                                  [&] { return !logged("in", kLate, "setLock").isEmpty(); },
                                  WaitLimits::kGenerousMs));
                              QVERIFY(logged("out", kLate, "setLock").isEmpty());
                              passwd->parts().cancel->click();
                          });
               });
        QVERIFY(!passwd->isVisible());
        // The second word goes out after the first is answered, so with 2.5 s for each the record
        // is complete some 5 s after OK, long after the dialog has closed.
        QVERIFY(DevsimRun::waitFor(
            [] {
                const s_dev_detail d = getDevDetail(kLate);
                return d.routeLock == 1 && d.devLock == 1 && d.dspLock == 1;
            },
            WaitLimits::kGenerousMs));
        QVERIFY(DevsimRun::waitFor([&] { return toastText(dw) == QLatin1String("Set successfully"); },
                                   WaitLimits::kGenerousMs));
        QVERIFY(dw->translucentOverlay()->isVisible());
        // The change went through, yet the dialog's own result stays that of a cancelled one.
        QVERIFY(!passwd->isAccepted());
        const QList<QJsonObject> sent = logged("in", kLate, "setLock");
        QCOMPARE(sent.size(), 2);
        // Route and device choice travel together in the second word: 1 and 1 give 0x3 here, while
        // 1 and 2 give 0x10003 in lockChangeNeedsThePasswordAndSendsTheDspWordFirst. The text is
        // compared whole, so key order and spacing count too.
        QCOMPARE(sent.at(1).value(QLatin1String("text")).toString(),
                 QStringLiteral("{\"ops\":\"setLock\",\"password\":\"s3cret\",\"val\":\"0x3\"}"));
        w->close();
        // Closing deletes the window later, from the event loop. Waiting for it keeps a dying
        // window from overlapping with the next test.
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), WaitLimits::generousMs());
    }

    // A device found just now: its password probe is answered 8 s late, after the user has set
    // the first password. The probe's answer tells of the time before and changes nothing.
    void passwordProbeAnsweredAfterTheFirstPassword()
    {
        // The same scaled value is used for the device's delay and for the wait at the end, so the
        // two stay in step when the bed runs with stretched times.
        const int late = int(DevsimRun::scaledMs(8000));
        DevsimRun sim;
        // An empty password means that none is set, so the held-back probe answer will report a
        // device without a password. If it were believed after the user has set one, it would
        // clear hasPassword again.
        QVERIFY(startFresh(sim, kFirstPassword, 4, QString(), {{"setPassword", QJsonArray{late, 0}}}));
        // The probe must have reached the device before the user acts. Otherwise the user's own
        // setPassword could be the first one there and take the long delay.
        QVERIFY(DevsimRun::waitFor(
            [&] {
                return !getDevDetail(kFirstPassword).devId.isEmpty() &&
                       !loggedBy(sim, "in", kFirstPassword, "setPassword").isEmpty();
            },
            WaitLimits::kGenerousMs));
        QPointer<DevWin> w = open(kFirstPassword);
        QVERIFY(w);
        DeviceWindow *dw = w->deviceWindow();
        ManagePasswd *passwd = dw->passwdDialog();
        const int dropped = g_droppedSetPassword;
        during([&] { dw->form().pb_edit->click(); },
               [&] {
                   // Mode 0 is the dialog for a device without a password: a new one and its
                   // confirmation are filled in, and no old one.
                   QCOMPARE(passwd->mode(), 0);
                   passwd->passwordEdit()->setText(QStringLiteral("first"));
                   passwd->confirmEdit()->setText(QStringLiteral("first"));
                   passwd->parts().ok->click();
                   QVERIFY(DevsimRun::waitFor([&] { return !passwd->isVisible(); }, WaitLimits::kGenerousMs));
               });
        // The premise: the user's answer came before the probe's.
        QVERIFY(loggedBy(sim, "out", kFirstPassword, "setPassword").size() <
                loggedBy(sim, "in", kFirstPassword, "setPassword").size());
        QCOMPARE(toastText(dw), passwdText("修改密码成功"));
        QVERIFY(getDevDetail(kFirstPassword).hasPassword);

        // Every probe answered, the late one among them (the window reads the state as well).
        QVERIFY(DevsimRun::waitFor(
            [&] {
                // An "out" entry tells that the device sent the answer, not that the program has
                // dealt with it, so the drop counter is awaited as well. The other alternative, a
                // record that lost its password, ends the wait at once, and the check below then
                // reports the failure without running into the time limit. The number asked is
                // read anew on each poll because the open window may add requests.
                const int asked = loggedBy(sim, "in", kFirstPassword, "setPassword").size();
                return loggedBy(sim, "out", kFirstPassword, "setPassword").size() == asked &&
                       (g_droppedSetPassword > dropped || !getDevDetail(kFirstPassword).hasPassword);
            },
            late + WaitLimits::kGenerousMs));
        QVERIFY(getDevDetail(kFirstPassword).hasPassword);
        // The lock button asks for the password, not for a first one.
        ManageLock *lock = dw->lockDialog();
        during([&] { dw->form().pb_manage->click(); },
               [&] {
                   QVERIFY(lock->isVisible());
                   QVERIFY(!passwd->isVisible());
                   lock->parts().cancel->click();
               });
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), WaitLimits::generousMs());
    }

    // The same for the two lock words: both read at start-up and answered 8 s late, after the
    // user has locked the device.
    void lockProbesAnsweredAfterTheUsersLock()
    {
        const int late = int(DevsimRun::scaledMs(8000));
        DevsimRun sim;
        // A plain number here, not an array: readings the window makes later are held back as
        // well, so no fresh getLock answer can correct the record before the stale ones arrive.
        QVERIFY(startFresh(sim, kFirstLock, 5, kPassword, {{"getLock", late}}));
        // Found, its version and model known and the password probe refused; the lock words asked.
        QVERIFY(DevsimRun::waitFor(
            [&] {
                // Exactly two getLock requests, one for each lock word, must be waiting at the
                // device before the window opens and adds its own.
                const s_dev_detail d = getDevDetail(kFirstLock);
                return d.hasPassword && d.version == QLatin1String("3.1.4") && !d.model.isEmpty() &&
                       loggedBy(sim, "in", kFirstLock, "getLock").size() == 2;
            },
            WaitLimits::kGenerousMs));
        QPointer<DevWin> w = open(kFirstLock);
        QVERIFY(w);
        DeviceWindow *dw = w->deviceWindow();
        ManageLock *lock = dw->lockDialog();
        ManagePasswd *passwd = dw->passwdDialog();
        QVERIFY(passwd->dspFlag());
        // Taken before the user acts; the wait at the end needs at least two more drops than this.
        const int dropped = g_droppedGetLock;
        during([&] { dw->form().pb_manage->click(); },
               [&] {
                   QVERIFY(lock->isVisible());
                   lock->routeGroup()->button(1)->click();
                   lock->devGroup()->button(1)->click();
                   lock->dspGroup()->button(1)->click();
                   during([&] { lock->parts().ok->click(); },
                          [&] {
                              passwd->oldPasswordEdit()->setText(kPassword);
                              passwd->parts().ok->click();
                              QVERIFY(DevsimRun::waitFor([&] { return !passwd->isVisible(); },
                                                         WaitLimits::kGenerousMs));
                          });
               });
        // No reading has been answered so far, so the locked state checked next can come from the
        // user's own change alone.
        QVERIFY(loggedBy(sim, "out", kFirstLock, "getLock").isEmpty());
        const auto locked = [] {
            const s_dev_detail d = getDevDetail(kFirstLock);
            return d.routeLock == 1 && d.devLock == 1 && d.dspLock == 1;
        };
        QVERIFY(locked());

        // Every reading answered, the two from start-up among them (the window reads as well).
        QVERIFY(DevsimRun::waitFor(
            [&] {
                // Both start-up readings have to be dropped, hence the baseline plus two; at
                // least, not exactly, because readings by the window may be dropped too. A record
                // that is no longer locked ends the wait early and fails in the check that
                // follows.
                const int asked = loggedBy(sim, "in", kFirstLock, "getLock").size();
                return loggedBy(sim, "out", kFirstLock, "getLock").size() == asked &&
                       (g_droppedGetLock >= dropped + 2 || !locked());
            },
            late + WaitLimits::kGenerousMs));
        QVERIFY(locked());
        QVERIFY(dw->translucentOverlay()->isVisible());
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), WaitLimits::generousMs());
    }

    void lockChangeNeedsThePasswordAndSendsTheDspWordFirst()
    {
        QPointer<DevWin> w = open(kLock);
        QVERIFY(w);
        DeviceWindow *dw = w->deviceWindow();
        // The configuration text keeps the DSP flag.
        QVERIFY(DevsimRun::waitFor([&] { return !logged("out", kLock, "getCfg").isEmpty(); },
                                   WaitLimits::kGenerousMs));
        // The previous wait shows that the device sent its text, this one that the program has
        // taken it in.
        QVERIFY(DevsimRun::waitFor([&] { return dw->passwdDialog()->dspFlag(); }, WaitLimits::kGenerousMs));
        QVERIFY(dw->form().pb_manage->isVisible());
        QVERIFY(!dw->transparentOverlay()->isVisible());

        ManageLock *lock = dw->lockDialog();
        ManagePasswd *passwd = dw->passwdDialog();
        // QVERIFY inside a lambda returns from that lambda, not from the test function. This flag
        // is set as the very last step of the innermost one, so checking it afterwards shows that
        // the steps before it were all reached.
        bool typed = false;
        during([&] { dw->form().pb_manage->click(); },
               [&] {
                   QVERIFY(lock->isVisible());
                   // Three different choices (1, 2, 3), so that a mix-up of the fields would show
                   // in the record compared at the end.
                   lock->routeGroup()->button(1)->click();
                   lock->devGroup()->button(2)->click();
                   lock->dspGroup()->button(3)->click();
                   during([&] { lock->parts().ok->click(); },
                          [&] {
                              QVERIFY(passwd->isVisible());
                              passwd->oldPasswordEdit()->setText(QStringLiteral("wrong"));
                              passwd->parts().ok->click();
                              // A refused password leaves the dialog open with a message, and the
                              // second try is made in the same dialog.
                              QVERIFY(DevsimRun::waitFor(
                                  [&] { return toastText(dw) == QLatin1String("Password error"); },
                                  WaitLimits::kGenerousMs));
                              QVERIFY(passwd->isVisible());
                              passwd->oldPasswordEdit()->setText(kPassword);
                              passwd->parts().ok->click();
                              QVERIFY(DevsimRun::waitFor([&] { return !passwd->isVisible(); },
                                                         WaitLimits::kGenerousMs));
                              typed = true;
                          });
               });
        QVERIFY(typed);
        QVERIFY(!lock->isVisible());
        QCOMPARE(toastText(dw), QStringLiteral("Set successfully"));

        // The wrong password went out once, with the DSP word, and got no further.
        QList<QJsonObject> sent = logged("in", kLock, "setLock");
        // Three requests: the DSP word with the wrong password, the DSP word again with the right
        // one, then the device word. A fourth would mean that the device word had been sent
        // without waiting for the DSP word to be accepted.
        QCOMPARE(sent.size(), 3);
        const QJsonObject wrong = parse(sent.at(0).value(QLatin1String("text")).toString());
        QCOMPARE(wrong.value(QLatin1String("password")).toString(), QStringLiteral("wrong"));
        QCOMPARE(sent.at(0).value(QLatin1String("port")).toInt(), 8999);
        QCOMPARE(
            sent.at(1).value(QLatin1String("text")).toString(),
            QStringLiteral(
                "{\"ops\":\"setLock\",\"password\":\"s3cret\",\"uiTag\":\"dspUiTag\",\"val\":\"0x1001f\"}"));
        // The two words go to different ports: the DSP word, marked by its uiTag, to 8999 and the
        // device word to 9995.
        QCOMPARE(sent.at(1).value(QLatin1String("port")).toInt(), 8999);
        QCOMPARE(sent.at(2).value(QLatin1String("text")).toString(),
                 QStringLiteral("{\"ops\":\"setLock\",\"password\":\"s3cret\",\"val\":\"0x10003\"}"));
        QCOMPARE(sent.at(2).value(QLatin1String("port")).toInt(), 9995);

        const s_dev_detail d = getDevDetail(kLock);
        QCOMPARE(d.routeLock, 1);
        QCOMPARE(d.devLock, 2);
        QCOMPARE(d.dspLock, 3);
        // Device lock 2 shows the transparent overlay, whereas lock 1 in the tests above shows the
        // translucent one.
        QVERIFY(dw->transparentOverlay()->isVisible());
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), WaitLimits::generousMs());
    }

    void typeDialogRefusesBeforeRunningTheTool_data()
    {
        // Each row spoils one of the three values and leaves the other two valid, so a refusal can
        // be put down to that value. The last two rows concern the id taken from the end of the
        // MAC address: with five bytes it is incomplete, and with 00:00:00 it is zero.
        QTest::addColumn<QString>("devId");
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("mac");
        QTest::newRow("devId with a blank") << "TYPE 0606"
                                            << "192.0.2.11"
                                            << "00:1d:c1:12:34:56";
        QTest::newRow("devId with a quote") << "TYPE\"0606"
                                            << "192.0.2.11"
                                            << "00:1d:c1:12:34:56";
        QTest::newRow("fixed address") << kType << ""
                                       << "00:1d:c1:12:34:56";
        QTest::newRow("address with more") << kType << "192.0.2.11 1.2.3.4"
                                           << "00:1d:c1:12:34:56";
        QTest::newRow("MAC of five bytes") << kType << "192.0.2.11"
                                           << "00:1d:c1:12:34";
        QTest::newRow("id all zero") << kType << "192.0.2.11"
                                     << "00:1d:c1:00:00:00";
    }

    void typeDialogRefusesBeforeRunningTheTool()
    {
        QFETCH(QString, devId);
        QFETCH(QString, ip);
        QFETCH(QString, mac);
        QFile::remove(m_toolLog);
        // The tool would report success if it were run, so the failure text below can come from
        // the dialog's own checks alone.
        qputenv("TL_QORVEX_ANSWER", "succ");
        // A bare host widget and setDevInfo take the place of a device window, which makes it
        // possible to hand the dialog values that the simulated device does not have.
        QWidget host;
        host.resize(800, 600);
        host.show();
        FormEditDevTypeDialog dialog(&host);
        dialog.setDevInfo(devId, ip, mac);
        during([&] { dialog.execCentered(&host); },
               [&] {
                   dialog.typeEdit()->setText(QStringLiteral("KVR999"));
                   dialog.parts().ok->click();
                   QCOMPARE(dialog.resultLabel()->text(), typeText("修改失败"));
                   // OK stays usable after a refusal, so the user can try again.
                   QVERIFY(dialog.parts().ok->isEnabled());
                   dialog.parts().cancel->click();
               });
        QCOMPARE(toolRuns(), QStringList());
    }

    void shippedStandInReportsTheMissingTool()
    {
        QProcess standIn;
        standIn.start(QStringLiteral(TL_QORVEX_PATH),
                      DevTypeRules::enableControlArguments(kType, QStringLiteral("192.0.2.11")));
        QVERIFY(standIn.waitForFinished(WaitLimits::generousMs()));
        QVERIFY(standIn.exitCode() != 0);
        QCOMPARE(standIn.readAllStandardOutput(),
                 QByteArray("fail: the device maker's provisioning tool is not installed\n"));

        // QFile::copy does not overwrite an existing file, so the fixture has to go first.
        QFile::remove(m_toolPath);
        QVERIFY(QFile::copy(QStringLiteral(TL_QORVEX_PATH), m_toolPath));
        QWidget host;
        host.resize(800, 600);
        host.show();
        FormEditDevTypeDialog dialog(&host);
        dialog.setDevInfo(kType, QStringLiteral("192.0.2.11"), QStringLiteral("00:1d:c1:12:34:56"));
        during([&] { dialog.execCentered(&host); },
               [&] {
                   dialog.typeEdit()->setText(QStringLiteral("KVR999"));
                   dialog.parts().ok->click();
                   QCOMPARE(dialog.resultLabel()->text(), typeText("修改失败"));
                   dialog.parts().cancel->click();
               });
        // typeDialogRunsTheToolTwiceThenRestartsTheDevice reads the fixture's log, so the script
        // is put back at the tool path.
        QVERIFY(installFixtureTool());
    }

    // Last: the device restarts at the end.
    void typeDialogRunsTheToolTwiceThenRestartsTheDevice()
    {
        QPointer<DevWin> w = open(kType);
        QVERIFY(w);
        DeviceWindow *dw = w->deviceWindow();
        QVERIFY(dw->form().pb_edit_type->isVisible());
        const QString ip = dw->autoIpText();
        QVERIFY(!ip.isEmpty());
        // The log lines expected from the two runs. The first names the device by id and then
        // address; the second gives the address, the new type and the MAC id, ending in
        // "KVR999|123456|".
        const QString enable = QStringLiteral("1p|2|@|%1|%2|").arg(kType, ip);
        const QString setType = QStringLiteral("6p|2|@|%1|KVR999|%2|").arg(ip, kMacId);

        // The tool fails: the dialog says so and stays for another try.
        QFile::remove(m_toolLog);
        qputenv("TL_QORVEX_ANSWER", "fail: no answer from the device");
        during([&] { dw->form().pb_edit_type->click(); },
               [&] {
                   auto *dialog = dw->findChild<FormEditDevTypeDialog *>();
                   QVERIFY(dialog);
                   // The leading blank is deliberate: the expected second run has KVR999 without
                   // it, so the dialog must trim what was typed.
                   dialog->typeEdit()->setText(QStringLiteral(" KVR999"));
                   dialog->parts().ok->click();
                   QCOMPARE(dialog->resultLabel()->text(), typeText("修改失败"));
                   QVERIFY(dialog->isVisible());
                   // After a failed first run the second is not attempted.
                   QCOMPARE(toolRuns(), QStringList{enable});

                   // Both runs succeed: the question (cancelled here) and a restart all the same.
                   QFile::remove(m_toolLog);
                   // The success word stands at the end of the answer here and not at its start,
                   // and the dialog has to recognise it there as well.
                   qputenv("TL_QORVEX_ANSWER", "step done: success");
                   // Set up before the click, because the question appears while the click is
                   // still being handled. The single false is the answer Cancel.
                   DialogAnswerer answerer;
                   answerer.answers = {false};
                   dialog->parts().ok->click();
                   QCOMPARE(answerer.questions, QStringList{typeText("修改成功并重启，请刷新列表")});
               });
        QVERIFY(!dw->findChild<FormEditDevTypeDialog *>());
        QCOMPARE(toolRuns(), (QStringList{enable, setType}));
        QVERIFY(DevsimRun::waitFor([&] { return !logged("in", kType, "reboot").isEmpty(); },
                                   WaitLimits::kGenerousMs));
        const QJsonObject reboot = logged("in", kType, "reboot").first();
        QCOMPARE(reboot.value(QLatin1String("port")).toInt(), 9994);
        QCOMPARE(reboot.value(QLatin1String("text")).toString(), QStringLiteral("{\"ops\":\"reboot\"}"));
        // The test does not close this window itself: it has to go by itself once the device
        // restarts.
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), WaitLimits::generousMs());
    }

    void screenshotLockDialogs()
    {
        const QString shot = qEnvironmentVariable("TL_SCREENSHOT");
        if (shot.isEmpty())
            QSKIP("set TL_SCREENSHOT=<png stem> and run under Xvfb with QT_QPA_PLATFORM=xcb");
        CanSwitchLanguage = true;
        // Chinese first, so the run ends in English, the language initTestCase chose. The device
        // window is opened anew in each round, and every dialog is left through Cancel, so the
        // second round finds the device as the first did.
        for (const bool chinese : {true, false}) {
            if (chinese)
                m_window->topMenuForm()->on_chinese_bt_clicked();
            else
                m_window->topMenuForm()->on_english_bt_clicked();
            const QString lang = chinese ? QStringLiteral("-chs") : QStringLiteral("-en");
            QPointer<DevWin> w = open(kShot);
            QVERIFY(w);
            DeviceWindow *dw = w->deviceWindow();
            QVERIFY(DevsimRun::waitFor([&] { return w->isOnline(); }, WaitLimits::kGenerousMs));
            // qWait keeps the event loop running, so that the widgets can be laid out and painted
            // before the screen is grabbed; the shorter waits before each picture do the same.
            QTest::qWait(800);
            ManageLock *lock = dw->lockDialog();
            ManagePasswd *passwd = dw->passwdDialog();
            during([&] { dw->form().pb_manage->click(); },
                   [&] {
                       lock->devGroup()->button(1)->click();
                       QTest::qWait(500);
                       QVERIFY(grab(shot + QStringLiteral("-lock") + lang + QStringLiteral(".png")));
                       during([&] { lock->parts().ok->click(); },
                              [&] {
                                  passwd->oldPasswordEdit()->setText(QStringLiteral("hidden"));
                                  QTest::qWait(500);
                                  QVERIFY(
                                      grab(shot + QStringLiteral("-passwd") + lang + QStringLiteral(".png")));
                                  passwd->parts().cancel->click();
                              });
                   });
            // This device has a password, so the dialog also asks for the old one, unlike the
            // first-password case in passwordProbeAnsweredAfterTheFirstPassword.
            during([&] { dw->form().pb_edit->click(); },
                   [&] {
                       passwd->oldPasswordEdit()->setText(QStringLiteral("old"));
                       passwd->passwordEdit()->setText(QStringLiteral("new"));
                       QTest::qWait(500);
                       QVERIFY(grab(shot + QStringLiteral("-passwd-change") + lang + QStringLiteral(".png")));
                       passwd->parts().cancel->click();
                   });
            during([&] { dw->form().pb_edit_type->click(); },
                   [&] {
                       auto *dialog = dw->findChild<FormEditDevTypeDialog *>();
                       QVERIFY(dialog);
                       dialog->typeEdit()->setText(QStringLiteral("KVR208-B"));
                       QTest::qWait(500);
                       QVERIFY(grab(shot + QStringLiteral("-type") + lang + QStringLiteral(".png")));
                       dialog->parts().cancel->click();
                   });
            // The maintenance page's value dialog, as that page will run it.
            {
                // A stack object with a parent must be destroyed before that parent, otherwise it
                // would be deleted twice. The enclosing block ends its life before the device
                // window is closed.
                FormDevtest value(dw);
                value.showDscpRow(true);
                value.setPtpDscpValue(46);
                during([&] { value.exec(); },
                       [&] {
                           value.move((dw->width() - value.width()) / 2, (dw->height() - value.height()) / 2);
                           QTest::qWait(500);
                           QVERIFY(grab(shot + QStringLiteral("-value") + lang + QStringLiteral(".png")));
                           value.parts().cancel->click();
                       });
            }
            w->close();
            QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), WaitLimits::generousMs());
        }
    }
};

// Provides the QApplication the widgets need. Since the Q_OBJECT class is defined in a .cpp file,
// its generated moc code has to be included at the end of that same file.
QTEST_MAIN(TestDeviceLockE2e)
#include "tst_devicelock_e2e.moc"
