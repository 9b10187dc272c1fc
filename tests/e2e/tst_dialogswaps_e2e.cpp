// A device that swaps addresses with another while one of its pages works for it, against
// simulated devices in the network test bed: the factory reset of a device that leaves its
// first request unanswered, the default DSP configuration sent while its connection waits, the
// settings page's address, and the device type dialog opened before the swap. Whatever was meant for the one
// device never reaches the other, and the user is told what did not happen.

#include "app/appglobals.h"
#include "app/settingskeys.h"
#include "bedfixture.h"
#include "core/appmode.h"
#include "core/deviceaccount.h"
#include "core/deviceaddress.h"
#include "core/deviceregistry.h"
#include "core/offguithread.h"
#include "devicewindow/devicewindow.h"
#include "devicewindow/devicewindowform.h"
#include "devicewindow/devwin.h"
#include "devicewindow/formeditdevtypedialog.h"
#include "dialoganswerer.h"
#include "dsp/defaultconfig/modifydefaultdspdialog.h"
#include "duringloop.h"
#include "mainwindow.h"
#include "shell/managerbt.h"
#include "shell/mysnackbar.h"
#include "silentdevices.h"
#include "tools/devtest.h"
#include "waitlimits.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

// Leaves "resetFactory" unanswered; swaps with the second.
const QString kA = QStringLiteral("RSWA-1101");
const QString kB = QStringLiteral("RSWB-1102");
// Its answer to "setFactoryConfig" leaves this much later (within the editor's 1000 ms wait).
constexpr int kFactoryAnswerMs = 600;
// Its GPIO lines are read at its own address (port 12002); another host announces its id.
const QString kC = QStringLiteral("GPQ-1103");

QJsonObject parse(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// Whether the devices' side answers ARP (off: a connection to a device waits in the controller's
// neighbour queue until the test lets it go).
bool answerArp(bool on, QString *error)
{
    return SilentDevices::run({"netns", "exec", qEnvironmentVariable("TL_NS_DEV"), "/usr/sbin/sysctl", "-q",
                               "-w",
                               on ? "net.ipv4.conf.tl1.arp_ignore=0" : "net.ipv4.conf.tl1.arp_ignore=8"},
                              error);
}

// The controller's neighbour entry of ip, as "ip neigh" shows it.
QString neighbour(const QString &ip)
{
    QProcess p;
    p.start(QStringLiteral("/usr/sbin/ip"), {"neigh", "show", ip, "dev", "tl0"});
    p.waitForFinished(30000);
    return QString::fromLatin1(p.readAllStandardOutput()).trimmed();
}

// The devices' side's hardware address.
QString devicesMac()
{
    QProcess p;
    p.start(QStringLiteral("/usr/sbin/ip"),
            {"-n", qEnvironmentVariable("TL_NS_DEV"), "-o", "link", "show", "tl1"});
    p.waitForFinished(30000);
    const QString out = QString::fromLatin1(p.readAllStandardOutput());
    return out.section(QStringLiteral("link/ether "), 1).section(QLatin1Char(' '), 0, 0);
}

} // namespace

class TestDialogSwapsE2e : public QObject
{
    Q_OBJECT

private:
    DevsimRun m_sim;
    MainWindow *m_window = nullptr;
    QStringList m_ips;
    QTemporaryDir m_work;
    QString m_toolPath;
    QString m_toolLog;

    // The fixture in place of the provisioning tool: one log line per run, each argument followed
    // by '|'; it prints "succ".
    bool installFixtureTool()
    {
        QFile::remove(m_toolPath);
        QFile script(m_toolPath);
        if (!script.open(QIODevice::WriteOnly))
            return false;
        script.write("#!/bin/sh\n"
                     "for a in \"$@\"; do printf '%s|' \"$a\"; done >>\"$TL_QORVEX_LOG\"\n"
                     "printf '\\n' >>\"$TL_QORVEX_LOG\"\n"
                     "printf 'succ\\n'\n");
        script.close();
        return script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                     QFileDevice::ExeOwner);
    }

    QStringList toolRuns() const
    {
        QFile log(m_toolLog);
        if (!log.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    bool swap(const QString &ipA, const QString &ipB)
    {
        QString error;
        if (!m_sim.command(QStringLiteral("swap %1 %2").arg(kA, kB), &error)) {
            qWarning("swap: %s", qPrintable(error));
            return false;
        }
        return DevsimRun::waitFor([&] { return settledAt(ipA, ipB); }, WaitLimits::generousMs());
    }

    QStringList received(const QString &devId, const QString &prefix) const
    {
        QStringList result;
        for (const QJsonObject &e : m_sim.entries(QStringLiteral("in"), devId)) {
            const QString ops =
                parse(e.value(QLatin1String("text")).toString()).value(QLatin1String("ops")).toString();
            if (ops.startsWith(prefix))
                result << ops;
        }
        return result;
    }

    devtest *page(const QString &devId)
    {
        m_window->slot_showDevWindow(devId);
        DevWin *w = m_window->devWindow(devId);
        if (!w)
            return nullptr;
        w->deviceWindow()->form().test_bt->click();
        devtest *p = w->deviceWindow()->devtestPage();
        if (!DevsimRun::waitFor([&] { return p->devId() == devId; }, WaitLimits::kGenerousMs))
            return nullptr;
        return p;
    }

    QString toast(const QString &devId) const
    {
        return m_window->devWindow(devId)->deviceWindow()->toastBar()->button()->text();
    }

    // Both devices where the registry holds them, and the registry agreeing with the bed.
    bool settledAt(const QString &ipA, const QString &ipB) const
    {
        return QHostAddress(DeviceAddress::current(kA)).toString() == ipA &&
               QHostAddress(DeviceAddress::current(kB)).toString() == ipB &&
               QHostAddress(getDevDetail(kA).ip).toString() == ipA &&
               QHostAddress(getDevDetail(kB).ip).toString() == ipB;
    }

private slots:
    void initTestCase()
    {
        if (!DevsimRun::inBed())
            QSKIP("needs the network test bed (tests/bed/netbed.sh)");
        m_ips = DevsimRun::deviceAddresses();
        QVERIFY(m_ips.size() >= 4);
        const QString tools = QCoreApplication::applicationDirPath() + QStringLiteral("/tools");
        QVERIFY(QDir().mkpath(tools));
        m_toolPath = tools + QStringLiteral("/qorvex");
        m_toolLog = m_work.filePath(QStringLiteral("qorvex.log"));
        qputenv("TL_QORVEX_LOG", m_toolLog.toLocal8Bit());
        QVERIFY(installFixtureTool());
        const auto device = [this](const QString &id, int k) {
            return QJsonObject{
                {"devId", id},         {"ip", m_ips.at(k)},       {"name", id},         {"model", "kvr208"},
                {"firmware", "3.1.4"}, {"announce", true},        {"announceMs", 1000}, {"temp", "45123"},
                {"uptime", "3725"},    {"free", "Mem: 1024 free"}};
        };
        QJsonObject a = device(kA, 0);
        a.insert("silent", QJsonArray{"resetFactory"});
        a.insert("dspTcpAnswerDelayMs", QJsonObject{{"setFactoryConfig", kFactoryAnswerMs}});
        QString error;
        QJsonObject c = device(kC, 2);
        c.insert("model", "kvr0808");
        c.insert("announceMs", 2000);
        QVERIFY2(m_sim.start({a, device(kB, 1), c}, &error), qPrintable(error));

        SettingsKeys::writeLanguage(false);
        CanResetFactory = true;
        CanEditDevType = true;
        m_window = new MainWindow;
        m_window->show();
        QVERIFY(DevsimRun::waitFor(
            [this] {
                return getDevDetail(kA).version == QLatin1String("3.1.4") &&
                       getDevDetail(kC).version == QLatin1String("3.1.4") &&
                       getDevDetail(kB).version == QLatin1String("3.1.4") &&
                       settledAt(m_ips.at(0), m_ips.at(1));
            },
            WaitLimits::kGenerousMs));
    }

    // Each case starts with both devices where they began, whatever the one before left.
    void init()
    {
        if (!settledAt(m_ips.at(0), m_ips.at(1)))
            QVERIFY(swap(m_ips.at(0), m_ips.at(1)));
    }

    void cleanupTestCase()
    {
        delete m_window;
        m_window = nullptr;
        m_sim.stop();
        g_workMode = 0;
        if (!m_toolPath.isEmpty())
            QFile::remove(m_toolPath);
    }

    // The device leaves "resetFactory" unanswered and swaps addresses with another while the
    // run waits: the older spelling that would follow goes nowhere, the other device gets no
    // reset at all, and the user is told the reset did not finish; no restart is offered.
    void factoryResetOfADeviceThatSwaps()
    {
        devtest *p = page(kA);
        QVERIFY(p);
        auto *button = qobject_cast<QPushButton *>(p->child("pb_resetfactory"));
        QVERIFY(button);
        DialogAnswerer answers;
        answers.answers << true << false; // confirm the reset; a restart offer would be declined
        QMetaObject::invokeMethod(p, "on_pb_resetfactory_clicked");
        QCOMPARE(answers.questions.size(), 1);
        QVERIFY(DevsimRun::waitFor([&] { return !received(kA, QStringLiteral("resetFa")).isEmpty(); },
                                   WaitLimits::generousMs()));
        QString error;
        QVERIFY2(m_sim.command(QStringLiteral("swap %1 %2").arg(kA, kB), &error), qPrintable(error));
        QVERIFY(DevsimRun::waitFor([&] { return button->isEnabled(); }, WaitLimits::generousMs()));
        QVERIFY(DevsimRun::waitFor([] { return OffGuiThread::pool()->activeThreadCount() == 0; },
                                   WaitLimits::generousMs()));
        QCOMPARE(received(kB, QStringLiteral("resetFa")), QStringList());
        QCOMPARE(received(kA, QStringLiteral("resetFa")), QStringList{QStringLiteral("resetFactory")});
        QCOMPARE(answers.questions.size(), 1);
        QCOMPARE(toast(kA), QStringLiteral("The device left its address; the factory reset did not finish"));
        // Back as they were for what follows.
        QVERIFY(swap(m_ips.at(0), m_ips.at(1)));
    }

    // "Set as default" while the connection to the device's address waits (no answer to ARP) and
    // the device swaps addresses with another meanwhile: the connection that is made reaches the
    // other device, which gets no "setFactoryConfig", and the user is not told it worked nor
    // offered a restart.
    void defaultConfigWhileTheAddressIsTaken()
    {
        const QString ipA = m_ips.at(0);
        QString error;
        QVERIFY2(answerArp(false, &error), qPrintable(error));
        const auto restore = qScopeGuard([] {
            QString why;
            if (!answerArp(true, &why))
                qWarning("%s", qPrintable(why));
        });
        SilentDevices::run({"neigh", "del", ipA, "dev", "tl0"}, &error); // none is no error
        ModifyDefaultDspDialog editor;
        editor.showChannelInfo(2, 2, 2, 2, 48000);
        editor.setIntValue(getDevDetail(kA).ip);
        editor.setDevId(kA);
        editor.show();
        DialogAnswerer answers;
        answers.answers << false; // a restart offer would be declined
        const int openedAtB = m_sim.entries(QStringLiteral("tcp-open"), kB).size();
        const int framesAtA = m_sim.entries(QStringLiteral("tcp-in"), kA).size();
        const int framesAtB = m_sim.entries(QStringLiteral("tcp-in"), kB).size();
        auto *send = editor.findChild<QPushButton *>(QStringLiteral("pb_setDefault"));
        send->click();
        const bool waiting = DevsimRun::waitFor(
            [&] { return neighbour(ipA).contains(QLatin1String("INCOMPLETE")); }, WaitLimits::kGenerousMs);
        QVERIFY2(m_sim.command(QStringLiteral("swap %1 %2").arg(kA, kB), &error), qPrintable(error));
        const bool taken =
            DevsimRun::waitFor([&] { return QHostAddress(DeviceAddress::current(kB)).toString() == ipA; },
                               WaitLimits::kGenerousMs);
        QVERIFY2(answerArp(true, &error), qPrintable(error));
        // The connection goes on now, to whoever is there.
        QVERIFY2(
            SilentDevices::run(
                {"neigh", "replace", ipA, "lladdr", devicesMac(), "dev", "tl0", "nud", "reachable"}, &error),
            qPrintable(error));
        QVERIFY(waiting && taken);
        QVERIFY(DevsimRun::waitFor([&] { return send->isEnabled(); }, WaitLimits::generousMs()));
        QVERIFY(DevsimRun::waitFor([] { return OffGuiThread::pool()->activeThreadCount() == 0; },
                                   WaitLimits::generousMs()));
        QCOMPARE(m_sim.entries(QStringLiteral("tcp-in"), kB).size(), framesAtB);
        QCOMPARE(m_sim.entries(QStringLiteral("tcp-in"), kA).size(), framesAtA);
        QCOMPARE(answers.questions.size(), 1);
        QVERIFY2(
            answers.questions.first() !=
                QCoreApplication::translate("ModifyDefaultDspDialog", "设置成功,重启后生效,是否立刻重启？"),
            qPrintable(answers.questions.first()));
        QVERIFY(editor.isVisible());
        const bool reachedB = m_sim.entries(QStringLiteral("tcp-open"), kB).size() > openedAtB;
        QVERIFY(swap(m_ips.at(0), m_ips.at(1)));
        if (!reachedB)
            QSKIP("the connection gave up before the other device held the address");
    }

    // The device takes "setFactoryConfig" and answers late; meanwhile another device announces
    // from its address: the answer is not believed, and the user is told the default is not
    // confirmed instead of being offered a restart.
    void defaultConfigAnsweredAfterTheAddressIsTaken()
    {
        const QString ipA = m_ips.at(0);
        ModifyDefaultDspDialog editor;
        editor.showChannelInfo(2, 2, 2, 2, 48000);
        editor.setIntValue(getDevDetail(kA).ip);
        editor.setDevId(kA);
        editor.show();
        DialogAnswerer answers;
        answers.answers << false; // a restart offer would be declined
        const int framesAtA = m_sim.entries(QStringLiteral("tcp-in"), kA).size();
        auto *send = editor.findChild<QPushButton *>(QStringLiteral("pb_setDefault"));
        send->click();
        QVERIFY(
            DevsimRun::waitFor([&] { return m_sim.entries(QStringLiteral("tcp-in"), kA).size() > framesAtA; },
                               WaitLimits::generousMs()));
        // Another device's announcement from the address, while the answer waits.
        QVERIFY(DevsimRun::sendFrom(ipA, 9996, SilentDevices::announcement(7)));
        QVERIFY(DevsimRun::waitFor(
            [&] { return DeviceAccounts::holderOf(QHostAddress(ipA).toIPv4Address()) != kA; },
            WaitLimits::generousMs()));
        const qint64 takenAt = QDateTime::currentMSecsSinceEpoch();
        QVERIFY(DevsimRun::waitFor([&] { return send->isEnabled(); }, WaitLimits::generousMs()));
        const QList<QJsonObject> out = m_sim.entries(QStringLiteral("tcp-out"), kA);
        QVERIFY(!out.isEmpty());
        const qint64 answerLeft = qint64(out.last().value(QLatin1String("t")).toDouble()) + kFactoryAnswerMs;
        QCOMPARE(answers.questions.size(), 1);
        QVERIFY(editor.isVisible());
        // The device takes its address back with its next announcement.
        QVERIFY(DevsimRun::waitFor([&] { return settledAt(m_ips.at(0), m_ips.at(1)); },
                                   WaitLimits::generousMs()));
        if (takenAt > answerLeft)
            QSKIP("the other device was heard only after the answer had come");
        QCOMPARE(answers.questions.first(),
                 QCoreApplication::translate("ModifyDefaultDspDialog", "设备已离开原地址，默认配置未确认"));
    }

    // The settings page's address of a device on automatic addressing follows the record when
    // the device swaps addresses with another.
    void settingsAddressFollowsTheDevice()
    {
        m_window->slot_showDevWindow(kA);
        QPointer<DevWin> w = m_window->devWindow(kA);
        QVERIFY(w);
        DeviceWindow *dw = w->deviceWindow();
        QVERIFY(
            DevsimRun::waitFor([&] { return dw->autoIpText() == m_ips.at(0); }, WaitLimits::generousMs()));
        QVERIFY(swap(m_ips.at(1), m_ips.at(0)));
        QCOMPARE(dw->autoIpText(), m_ips.at(1));
        QVERIFY(swap(m_ips.at(0), m_ips.at(1)));
        QCOMPARE(dw->autoIpText(), m_ips.at(0));
    }

    // The maintenance page opens while another host announces the device's id: its GPIO read,
    // which goes to the device's own address, is not sent while that address is in question.
    void gpioReadWaitsWhileInQuestion()
    {
        const QString other = m_ips.at(3);
        QString error;
        QVERIFY2(m_sim.commandHoldingEvents(
                     QStringLiteral("impersonate %1 %2").arg(kC, other),
                     [] { return DeviceAccounts::state(kC) != DeviceAccounts::State::Heard; }, &error),
                 qPrintable(error));
        const bool questionedBefore = DeviceAccounts::state(kC) == DeviceAccounts::State::Questioned;
        devtest *p = page(kC);
        QVERIFY(p);
        // In question from before the page filled until now: the read had no address all along.
        const bool questioned =
            questionedBefore && DeviceAccounts::state(kC) == DeviceAccounts::State::Questioned;
        const QList<QJsonObject> reads =
            m_sim.entries(QStringLiteral("in"), kC, QStringLiteral("getGpioInfo"));
        QVERIFY2(m_sim.command(QStringLiteral("unimpersonate %1 %2").arg(kC, other), &error),
                 qPrintable(error));
        if (!questioned)
            QSKIP("the question was settled before the page had filled");
        QCOMPARE(reads.size(), 0);
    }

    // The device type dialog is open when its device swaps addresses with another: the tool runs
    // at the device's address now, the restart reaches the device, and the other gets nothing.
    // Last: the device restarts.
    void typeDialogFollowsTheDevice()
    {
        m_window->slot_showDevWindow(kA);
        QPointer<DevWin> w = m_window->devWindow(kA);
        QVERIFY(w);
        DeviceWindow *dw = w->deviceWindow();
        QFile::remove(m_toolLog);
        DialogAnswerer answerer;
        answerer.answers = {true};
        during([&] { dw->form().pb_edit_type->click(); },
               [&] {
                   auto *dialog = dw->findChild<FormEditDevTypeDialog *>();
                   QVERIFY(dialog);
                   QVERIFY(swap(m_ips.at(1), m_ips.at(0)));
                   dialog->typeEdit()->setText(QStringLiteral("KVR999"));
                   dialog->parts().ok->click();
               });
        QVERIFY(DevsimRun::waitFor([&] { return !m_sim.entries("in", kA, "reboot").isEmpty(); },
                                   WaitLimits::generousMs()));
        const QStringList runs = toolRuns();
        QCOMPARE(runs.size(), 2);
        for (const QString &run : runs) {
            QVERIFY2(run.contains(QLatin1Char('|') + m_ips.at(1) + QLatin1Char('|')), qPrintable(run));
            QVERIFY2(!run.contains(QLatin1Char('|') + m_ips.at(0) + QLatin1Char('|')), qPrintable(run));
        }
        QCOMPARE(m_sim.entries("in", kB, "reboot").size(), 0);
    }
};

QTEST_MAIN(TestDialogSwapsE2e)
#include "tst_dialogswaps_e2e.moc"
