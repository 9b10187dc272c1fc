// Replies that answer no request of ours, sent from known devices' addresses to the controller's
// unicast port: a burst of failure or notice replies leaves at most one box per text and window
// (no box runs inside another's loop), and a stray "succ" restarts no device while the user's own
// change still does.

#include "app/settingskeys.h"
#include "bedfixture.h"
#include "core/deviceaddress.h"
#include "core/deviceregistry.h"
#include "core/mythread.h"
#include "pvo_lib/libhooks.h"
#include "devicewindow/core/reasontomessage.h"
#include "devicewindow/devicewindow.h"
#include "devicewindow/devwin.h"
#include "devicewindow/managepasswd.h"
#include "dialoganswerer.h"
#include "mainwindow.h"
#include "pvo_lib/DevManager.h"
#include "shell/informationdialog.h"
#include "shell/mysnackbar.h"
#include "waitlimits.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QPointer>
#include <QtTest>

namespace {

const QString kRoutes = QStringLiteral("RX-0101");
const QString kRate = QStringLiteral("RATE-0202");
const QString kDock = QStringLiteral("DOCK-0303");
const QString kNames = QStringLiteral("NAME-0404");
// Takes each rename only as it answers it, 3 s late, and answers a reading of its name at once.
const QString kQueue = QStringLiteral("QUEUE-0505");
constexpr int kQueueAnswerMs = 3000;
// Answers every rename twice, 1 s late.
const QString kTwice = QStringLiteral("TWICE-0606");
constexpr int kTwiceAnswerMs = 1000;

// The names in devId's datagrams of ops logged in dir, in order.
QStringList namesIn(const DevsimRun &sim, const char *dir, const QString &devId, const char *ops)
{
    QStringList out;
    for (const QJsonObject &e : sim.entries(QLatin1String(dir), devId)) {
        const QJsonObject o =
            QJsonDocument::fromJson(e.value(QLatin1String("text")).toString().toUtf8()).object();
        if (o.value(QLatin1String("ops")).toString() == QLatin1String(ops))
            out << o.value(QLatin1String("name")).toString();
    }
    return out;
}

bool ready(const QString &devId, const char *model)
{
    const s_dev_detail d = getDevDetail(devId);
    return !d.devId.isEmpty() && d.version == QLatin1String("3.1.10") && d.model == QLatin1String(model);
}

QString ipOf(const QString &devId)
{
    return QString::fromLatin1(ipToText(getDevDetail(devId).ip));
}

// Resident memory of this process in KiB.
qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

QList<InformationDialog *> boxesWith(const QString &text)
{
    QList<InformationDialog *> boxes;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<InformationDialog *>(w);
        if (box && box->isVisible() && box->label()->text() == text)
            boxes << box;
    }
    return boxes;
}

// Watches the boxes of one text in whatever event loop runs: notes the most open at once, and
// when boxes stack it closes them all, so that the test gets control back and can fail.
class BoxWatch : public QObject
{
public:
    explicit BoxWatch(const QString &text)
        : m_text(text)
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const QList<InformationDialog *> boxes = boxesWith(m_text);
            most = qMax(most, boxes.size());
            if (boxes.size() > 1) {
                for (InformationDialog *box : boxes)
                    box->close();
            }
        });
        m_timer.start(10);
    }
    int most = 0;

private:
    QString m_text;
    QTimer m_timer;
};

} // namespace

class TestStrayRepliesE2e : public QObject
{
    Q_OBJECT

private:
    DevsimRun m_sim;
    MainWindow *m_window = nullptr;

    int logged(const QString &dir, const QString &devId, const QString &ops) const
    {
        int n = 0;
        for (const QJsonObject &e : m_sim.entries(dir, devId)) {
            const QJsonObject o =
                QJsonDocument::fromJson(e.value(QLatin1String("text")).toString().toUtf8()).object();
            if (o.value(QLatin1String("ops")).toString() == ops)
                ++n;
        }
        return n;
    }

    // Sends text from devId's address to the controller's unicast port.
    bool sendAs(const QString &devId, const QByteArray &text, int count = 1, int perSecond = 1000)
    {
        return DevsimRun::sendFrom(ipOf(devId), g_myThread->unicastPort(), text, count, perSecond);
    }

    static void closeAll(const QString &text)
    {
        for (InformationDialog *box : boxesWith(text))
            box->close();
        QTRY_VERIFY_WITH_TIMEOUT(boxesWith(text).isEmpty(), WaitLimits::generousMs());
    }

private slots:
    void initTestCase()
    {
        if (!DevsimRun::inBed())
            QSKIP("needs the network test bed (tests/bed/netbed.sh)");
        const QStringList ips = DevsimRun::deviceAddresses();
        QVERIFY(ips.size() >= 4);
        const auto device = [](const QString &id, const QString &ip, const char *model) {
            return QJsonObject{
                {"devId", id},          {"ip", ip},         {"name", id},        {"model", model},
                {"firmware", "3.1.10"}, {"announce", true}, {"announceMs", 1000}};
        };
        // The restart goes unanswered, so the device stays known and its window open.
        QJsonObject rate = device(kRate, ips.at(1), "kvr232");
        rate.insert(QStringLiteral("silent"), QJsonArray{QStringLiteral("reboot")});
        // It confirms a rename only after 12 s.
        QJsonObject dock = device(kDock, ips.at(2), "vPcmDock");
        dock.insert(QStringLiteral("answerDelayMs"), QJsonObject{{QStringLiteral("setDevName"), 12000}});
        // It confirms every rename 4 s late.
        QJsonObject names = device(kNames, ips.at(3), "vPcmDock");
        names.insert(QStringLiteral("answerDelayMs"), QJsonObject{{QStringLiteral("setDevName"), 4000}});
        QVERIFY(ips.size() >= 5);
        QJsonObject queue = device(kQueue, ips.at(4), "vPcmDock");
        queue.insert(QStringLiteral("answerDelayMs"),
                     QJsonObject{{QStringLiteral("setDevName"), kQueueAnswerMs}});
        queue.insert(QStringLiteral("renameOnAnswer"), true);
        QVERIFY(ips.size() >= 6);
        QJsonObject twice = device(kTwice, ips.at(5), "vPcmDock");
        twice.insert(QStringLiteral("answerDelayMs"), QJsonObject{{QStringLiteral("setDevName"), kTwiceAnswerMs}});
        twice.insert(QStringLiteral("answerTwice"), QJsonArray{QStringLiteral("setDevName")});
        QString error;
        QVERIFY2(m_sim.start({device(kRoutes, ips.at(0), "kvr232"), rate, dock, names, queue, twice}, &error),
                 qPrintable(error));
        SettingsKeys::writeLanguage(false);
        m_window = new MainWindow;
        m_window->show();
        QVERIFY(DevsimRun::waitFor(
            [] {
                return ready(kRoutes, "kvr232") && ready(kRate, "kvr232") && ready(kDock, "vPcmDock") &&
                       ready(kNames, "vPcmDock") && ready(kQueue, "vPcmDock") && ready(kTwice, "vPcmDock");
            },
            WaitLimits::kGenerousMs));
        QVERIFY(g_myThread->unicastPort() != 0);
    }

    void cleanupTestCase()
    {
        delete m_window;
        m_window = nullptr;
        m_sim.stop();
    }

    // 1,000 refusals of route changes nobody made: no box, the process alive, its memory flat; the
    // refusal of a route of ours still shows one.
    void burstOfRouteRefusalsLeavesOneBox()
    {
        // The refusal's text with its reason, as the program builds it.
        const QString text = routeRefusedMessage(QStringLiteral("busy"));
        BoxWatch watch(text);
        const qint64 before = residentKiB();
        QVERIFY(sendAs(kRoutes, R"({"ops":"setUcastRx","result":"fail","reason":"busy"})", 1000, 500));
        // The last replies through the receive thread and the queue: one more round trip after them.
        QVERIFY(sendAs(kRoutes, R"({"ops":"getVersion","version":"3.1.10"})"));
        QTest::qWait(1000);
        QCOMPARE(watch.most, 0);
        const qint64 grown = residentKiB() - before;
        QVERIFY2(grown < 32 * 1024, qPrintable(QStringLiteral("grew by %1 KiB").arg(grown)));

        // A route of ours (to a port where nothing answers), refused by the device.
        const QByteArray request = R"({"ops":"setUcastRx","rxChId":"0"})";
        QCOMPARE(sendUdp(request.constData(), request.size(), getDevDetail(kRoutes).ip, 9), request.size());
        QVERIFY(sendAs(kRoutes, R"({"ops":"setUcastRx","result":"fail","reason":"busy"})", 20, 500));
        QTRY_COMPARE_WITH_TIMEOUT(boxesWith(text).size(), 1, WaitLimits::generousMs());
        closeAll(text);
        QCOMPARE(watch.most, 1);
    }

    // Announcements that name a device from other hosts, with another device's address or a
    // broadcast address in their "ip": the device keeps its address, and the user's change in its
    // window reaches it alone, not the device at the named address nor every device; the devices
    // whose hosts sent them are back at their addresses with their next announcement.
    void forgedAnnouncementsMoveNoDevice_data()
    {
        QTest::addColumn<QString>("named");
        QTest::newRow("another device's address") << QString();
        QTest::newRow("broadcast") << QStringLiteral("255.255.255.255");
    }

    void forgedAnnouncementsMoveNoDevice()
    {
        QFETCH(QString, named);
        const QString home = ipOf(kRoutes);
        const QString other = ipOf(kRate);
        const QJsonObject forged{{"ops", "iAmTambrel"}, {"devId", kRoutes},  {"name", kRoutes},
                                 {"ip", named.isEmpty() ? other : named},  {"port", "9991"},
                                 {"model", "kvr232"},   {"chNumRx", "2"},    {"chNumTx", "2"},
                                 {"phyChNumRx", "2"},   {"phyChNumTx", "2"}, {"sampleRate", "48000"}};
        const QByteArray text = QJsonDocument(forged).toJson(QJsonDocument::Compact);
        QSignalSpy moves(DeviceAddress::instance(), &DeviceAddress::signal_deviceMoved);
        // From a host where no device is, and from the named device's own address.
        QVERIFY(DevsimRun::sendFrom(DevsimRun::deviceAddresses().at(4), 9996, text, 40, 20));
        QVERIFY(DevsimRun::sendFrom(other, 9996, text, 40, 20));
        QVERIFY(sendAs(kRoutes, R"({"ops":"getVersion","version":"3.1.10"})")); // after them
        QTest::qWait(500);
        // The named device never moved: it still announces from its own address.
        for (const QList<QVariant> &m : qAsConst(moves))
            QVERIFY(m.at(0).toString() != kRoutes);
        QCOMPARE(ipOf(kRoutes), home);
        // The hosts the forgeries came from announced another id than their devices': those held
        // no address until they announced again, from their own. The named device, heard at both,
        // is in dispute: requests go to its own address.
        const QString queueHome = DevsimRun::deviceAddresses().at(4);
        QVERIFY(DevsimRun::waitFor(
            [&] {
                return ipOf(kRate) == other && ipOf(kQueue) == queueHome &&
                       DeviceAddress::current(kRoutes) == getDevDetail(kRoutes).ip;
            },
            WaitLimits::kGenerousMs));
        QCOMPARE(QString::fromUtf8(userCallLib_getDevByIp(getDevDetail(kRate).ip)->devId), kRate);

        const QString name = QStringLiteral("Forged") + QString::number(QDateTime::currentMSecsSinceEpoch() % 100000);
        const auto renamed = [this, &name](const QString &devId) {
            int n = 0;
            for (const QJsonObject &e : m_sim.entries(QStringLiteral("in"), devId)) {
                const QJsonObject o =
                    QJsonDocument::fromJson(e.value(QLatin1String("text")).toString().toUtf8()).object();
                n += o.value(QLatin1String("ops")).toString() == QLatin1String("setChNameTx") &&
                     o.value(QLatin1String("name")).toString() == name;
            }
            return n;
        };
        m_window->recvChangeData(
            QStringLiteral(R"({"devId":"%1","ops":"setChName","inOrOut":"1","ch":"1","name":"%2"})")
                .arg(kRoutes, name));
        QVERIFY(DevsimRun::waitFor([&] { return renamed(kRoutes) == 1; }, WaitLimits::kGenerousMs));
        QTest::qWait(500);
        for (const QString &devId : {kRate, kDock, kNames})
            QCOMPARE(renamed(devId), 0);
    }

    // Notices a device window shows for a reply: a burst opens one box per text. The sound card's
    // notice answers the user's own width change; without it the burst shows nothing.
    void burstInADeviceWindowLeavesOneBox_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ownChange");
        QTest::addColumn<int>("boxes");
        const QString restart = QCoreApplication::translate(
            "DeviceWindow", "Set succ, Virtual sound card needs to be manually restarted.");
        const QByteArray width = R"({"ops":"setSampleByteNum","result":"succ","sampleByteNum":"4"})";
        QTest::newRow("virtual sound card restart, nothing asked") << width << restart << false << 0;
        QTest::newRow("virtual sound card restart") << width << restart << true << 1;
        QTest::newRow("delay statistics not cleared, nothing asked")
            << QByteArray(R"({"ops":"clrUcastStats","result":"fail"})")
            << QCoreApplication::translate("NewDelayCounter", "清除失败") << false << 0;
    }

    void burstInADeviceWindowLeavesOneBox()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, text);
        QFETCH(bool, ownChange);
        QFETCH(int, boxes);
        m_window->slot_showDevWindow(kDock);
        QPointer<DevWin> w = m_window->devWindow(kDock);
        QVERIFY(w);
        BoxWatch watch(text);
        if (ownChange) {
            QComboBox *width = w->deviceWindow()->form().combo_sampleByteNum;
            const QString choice = getDevDetail(kDock).sampleByteNum == 2 ? QStringLiteral("24 Bits")
                                                                          : QStringLiteral("16 Bits");
            width->setCurrentIndex(width->findText(choice));
            emit width->textActivated(choice);
        }
        QVERIFY(sendAs(kDock, reply, 100, 500));
        QVERIFY(DevsimRun::waitFor([&] { return boxesWith(text).size() >= boxes; }, WaitLimits::kGenerousMs));
        QTest::qWait(500); // the last replies through: no more boxes than that
        QCOMPARE(watch.most, boxes);
        QCOMPARE(boxesWith(text).size(), boxes);
        closeAll(text);
        QVERIFY(w);
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), WaitLimits::generousMs());
    }

    // Through the real chain (receive thread, dispatcher, main window, device window): a name
    // success nobody asked for, while a name is typed and not confirmed, renames nothing; the
    // user's own rename takes the name sent. A password success nobody asked for leaves the
    // set-password form open and the device without a password.
    void straySuccessRenamesNothingAndSetsNoPassword()
    {
        m_window->slot_showDevWindow(kRoutes);
        QPointer<DevWin> w = m_window->devWindow(kRoutes);
        QVERIFY(w);
        DeviceWindow *dw = w->deviceWindow();
        const QString name = getDevDetail(kRoutes).name;
        QLineEdit *field = dw->form().devname_le;
        field->setText(QStringLiteral("TypedNotSent"));
        QVERIFY(sendAs(kRoutes, R"({"ops":"setDevName","result":"succ","name":"Stage box"})"));
        QVERIFY(sendAs(kRoutes, R"({"ops":"setPassword","result":"succ","isByself":"1","new":"abc","old":""})"));
        QTest::qWait(1000);
        QCOMPARE(getDevDetail(kRoutes).name, name);
        QCOMPARE(dw->devName(), name);
        QVERIFY(!w->titleLabel()->text().contains(QLatin1String("TypedNotSent")));
        QVERIFY(!w->titleLabel()->text().contains(QLatin1String("Stage box")));
        QCOMPARE(field->text(), QStringLiteral("TypedNotSent"));
        QVERIFY(dw->toastBar()->button()->text().isEmpty());
        QCOMPARE(getDevDetail(kRoutes).hasPassword, false);
        QCOMPARE(logged("in", kRoutes, "setDevName"), 0);

        dw->applyDevName();
        field->setText(QStringLiteral("StillTyping"));
        QVERIFY(
            DevsimRun::waitFor([&] { return getDevDetail(kRoutes).name == QLatin1String("TypedNotSent"); },
                               WaitLimits::kGenerousMs));
        QCOMPARE(logged("in", kRoutes, "setDevName"), 1);
        QTRY_COMPARE_WITH_TIMEOUT(dw->devName(), QStringLiteral("TypedNotSent"), WaitLimits::generousMs());
        QTRY_VERIFY_WITH_TIMEOUT(w->titleLabel()->text().contains(QLatin1String("TypedNotSent")),
                                 WaitLimits::generousMs());

        // The set-password form stays open under a stray success.
        ManagePasswd *passwd = dw->passwdDialog();
        bool stayedOpen = false;
        QTimer::singleShot(0, this, [&] {
            QVERIFY(sendAs(kRoutes, R"({"ops":"setPassword","result":"succ","isByself":"1","new":"abc","old":""})"));
            QTest::qWait(1000);
            stayedOpen = passwd->isVisible() && passwd->mode() == 0;
            passwd->parts().cancel->click();
        });
        dw->form().pb_edit->click();
        QVERIFY(stayedOpen);
        QVERIFY(!passwd->isAccepted());
        QCOMPARE(getDevDetail(kRoutes).hasPassword, false);
        QVERIFY(w);
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), WaitLimits::generousMs());
    }

    // A device slow to confirm: its answer to the user's rename, 12 s late, is taken, and the
    // record, the window and its title show the new name. (The device takes the name at once and
    // announces it, which the record follows meanwhile.)
    void lateRenameAnswerIsTaken()
    {
        m_window->slot_showDevWindow(kDock);
        QPointer<DevWin> w = m_window->devWindow(kDock);
        QVERIFY(w);
        DeviceWindow *dw = w->deviceWindow();
        const int answered = logged(QStringLiteral("out"), kDock, QStringLiteral("setDevName"));
        dw->form().devname_le->setText(QStringLiteral("Slow Dock"));
        dw->applyDevName();
        // The answer itself is taken: the window says the name was set.
        QVERIFY(DevsimRun::waitFor(
            [&] { return logged(QStringLiteral("out"), kDock, QStringLiteral("setDevName")) > answered; },
            WaitLimits::kGenerousMs + 12000));
        QTRY_COMPARE_WITH_TIMEOUT(dw->toastBar()->button()->text(),
                                  QCoreApplication::translate("DeviceWindow", "设置成功"), WaitLimits::generousMs());
        QVERIFY(DevsimRun::waitFor([] { return getDevDetail(kDock).name == QLatin1String("Slow Dock"); },
                                   WaitLimits::kGenerousMs));
        QTRY_COMPARE_WITH_TIMEOUT(dw->devName(), QStringLiteral("Slow Dock"), WaitLimits::generousMs());
        QTRY_VERIFY_WITH_TIMEOUT(w->titleLabel()->text().contains(QLatin1String("Slow Dock")),
                                 WaitLimits::generousMs());
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), WaitLimits::generousMs());
    }

    // Twenty renames in 2 s, each confirmed 4 s late: the confirmations of the older ones pass
    // over, and the record, the window and its title end with the twentieth name.
    void twentyLateRenamesEndWithTheLast()
    {
        m_window->slot_showDevWindow(kNames);
        QPointer<DevWin> w = m_window->devWindow(kNames);
        QVERIFY(w);
        DeviceWindow *dw = w->deviceWindow();
        const int answered = logged(QStringLiteral("out"), kNames, QStringLiteral("setDevName"));
        for (int i = 1; i <= 20; ++i) {
            dw->form().devname_le->setText(QStringLiteral("Name %1").arg(i));
            dw->applyDevName();
            QTest::qWait(100);
        }
        QVERIFY(DevsimRun::waitFor(
            [&] {
                return logged(QStringLiteral("out"), kNames, QStringLiteral("setDevName")) - answered == 20;
            },
            WaitLimits::kGenerousMs));
        const QString last = QStringLiteral("Name 20");
        QTRY_COMPARE_WITH_TIMEOUT(getDevDetail(kNames).name, last, WaitLimits::generousMs());
        QTRY_COMPARE_WITH_TIMEOUT(dw->devName(), last, WaitLimits::generousMs());
        QTRY_VERIFY_WITH_TIMEOUT(w->titleLabel()->text().contains(last), WaitLimits::generousMs());
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), WaitLimits::generousMs());
    }

    // More renames than the program keeps names of, to a device that takes each only as it
    // answers it: an answer that may be a forgotten rename's has the program read the device's
    // name, which the device tells at once, from before the renames still queued. That reading
    // ends no wait: the newest rename's own answer decides the record, the field and the title.
    void nameReadingAheadOfTheRenames()
    {
        m_window->slot_showDevWindow(kQueue);
        QPointer<DevWin> w = m_window->devWindow(kQueue);
        QVERIFY(w);
        DeviceWindow *dw = w->deviceWindow();
        const int readingsBefore = namesIn(m_sim, "out", kQueue, "iAmTambrel").size();
        const int renames = 4500;
        const int renamesBefore = m_sim.entries(QStringLiteral("in"), kQueue, QStringLiteral("setDevName")).size();
        for (int i = 1; i <= renames; ++i) {
            dw->form().devname_le->setText(QStringLiteral("Qn%1").arg(i));
            dw->applyDevName();
            // Paced by the device: at most 50 on their way, so that its socket takes every one
            // however slowly it reads.
            if (i % 50 == 0 || i == renames) {
                QVERIFY(DevsimRun::waitFor(
                    [&] {
                        return m_sim.entries(QStringLiteral("in"), kQueue, QStringLiteral("setDevName")).size() >=
                               renamesBefore + i;
                    },
                    WaitLimits::kGenerousMs));
            }
        }
        const QString last = QStringLiteral("Qn%1").arg(renames);
        QVERIFY(DevsimRun::waitFor([&] { return namesIn(m_sim, "out", kQueue, "setDevName").contains(last); },
                                   kQueueAnswerMs + WaitLimits::kGenerousMs));
        QCOMPARE(namesIn(m_sim, "in", kQueue, "setDevName").size(), renames);
        QTRY_COMPARE_WITH_TIMEOUT(getDevDetail(kQueue).name, last, WaitLimits::generousMs());
        QTRY_COMPARE_WITH_TIMEOUT(dw->devName(), last, WaitLimits::generousMs());
        QTRY_VERIFY_WITH_TIMEOUT(w->titleLabel()->text().contains(last), WaitLimits::generousMs());
        // The program read the name (once per newest rename it waited for), and the device told
        // an older one.
        const QStringList readings = namesIn(m_sim, "out", kQueue, "iAmTambrel").mid(readingsBefore);
        QVERIFY(!readings.isEmpty());
        QVERIFY2(readings.first() != last, qPrintable(readings.join(QLatin1Char(' '))));
        QTest::qWait(1000); // a lower bound: nothing later moves it
        QCOMPARE(getDevDetail(kQueue).name, last);
        QVERIFY(w->titleLabel()->text().contains(last));
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), WaitLimits::generousMs());
    }

    // A device that answers every rename twice, 1 s late: 3 renames, then 10, in flight at once.
    // The repeats pass for no newer rename's answer: the record, the field and the title end on
    // the newest name, the one the device holds.
    void renamesAnsweredTwice_data()
    {
        QTest::addColumn<QString>("stem");
        QTest::addColumn<int>("renames");
        QTest::newRow("three") << "Two" << 3;
        QTest::newRow("ten") << "Dup" << 10;
    }

    void renamesAnsweredTwice()
    {
        QFETCH(QString, stem);
        QFETCH(int, renames);
        m_window->slot_showDevWindow(kTwice);
        QPointer<DevWin> w = m_window->devWindow(kTwice);
        QVERIFY(w);
        DeviceWindow *dw = w->deviceWindow();
        const int answered = namesIn(m_sim, "out", kTwice, "setDevName").size();
        for (int i = 1; i <= renames; ++i) {
            dw->form().devname_le->setText(stem + QString::number(i));
            dw->applyDevName();
        }
        const QString last = stem + QString::number(renames);
        QVERIFY(DevsimRun::waitFor(
            [&] { return namesIn(m_sim, "out", kTwice, "setDevName").size() - answered == 2 * renames; },
            kTwiceAnswerMs + WaitLimits::kGenerousMs));
        QTRY_COMPARE_WITH_TIMEOUT(getDevDetail(kTwice).name, last, WaitLimits::generousMs());
        QTRY_COMPARE_WITH_TIMEOUT(dw->devName(), last, WaitLimits::generousMs());
        QTRY_VERIFY_WITH_TIMEOUT(w->titleLabel()->text().contains(last), WaitLimits::generousMs());
        QTest::qWait(500); // a lower bound: no repeat moves it after
        QCOMPARE(getDevDetail(kTwice).name, last);
        QCOMPARE(dw->form().devname_le->text(), last);
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), WaitLimits::generousMs());
    }

    // DSP-tagged channel renames nobody asked for change no channel name anywhere.
    void strayTaggedRenamesChangeNoName()
    {
        m_window->slot_showDevWindow(kRoutes);
        QPointer<DevWin> w = m_window->devWindow(kRoutes);
        QVERIFY(w);
        const s_dev_detail before = getDevDetail(kRoutes);
        for (const char *ops : {"setChNameRx", "setChNameTx", "setPhyChNameRx", "setPhyChNameTx"}) {
            const QJsonObject stray{{QStringLiteral("ops"), QLatin1String(ops)},
                                    {QStringLiteral("result"), QStringLiteral("succ")},
                                    {QStringLiteral("id"), QStringLiteral("0")},
                                    {QStringLiteral("name"), QStringLiteral("DspStray")},
                                    {QStringLiteral("uiTag"), QStringLiteral("dspUiTag")}};
            QVERIFY(sendAs(kRoutes, QJsonDocument(stray).toJson(QJsonDocument::Compact)));
        }
        QTest::qWait(1000);
        const s_dev_detail after = getDevDetail(kRoutes);
        QCOMPARE(after.rxChNameList, before.rxChNameList);
        QCOMPARE(after.txChNameList, before.txChNameList);
        QCOMPARE(after.phyRxChNameList, before.phyRxChNameList);
        QCOMPARE(after.phyTxChNameList, before.phyTxChNameList);
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), WaitLimits::generousMs());
    }

    // A "succ" to a sample-rate change nobody asked for restarts nothing; the user's own change
    // restarts the device once, and a late duplicate of its answer adds no second restart.
    void straySampleRateSuccessRestartsNothing()
    {
        m_window->slot_showDevWindow(kRate);
        QPointer<DevWin> w = m_window->devWindow(kRate);
        QVERIFY(w);
        const QByteArray succ = R"({"ops":"setSampleRate","result":"succ"})";
        QVERIFY(sendAs(kRate, succ));
        QVERIFY(sendAs(kRate, R"({"ops":"setPacketTimeDiv","result":"succ"})"));
        QTest::qWait(1500);
        QCOMPARE(logged("in", kRate, "reboot"), 0);
        QComboBox *rate = w->deviceWindow()->form().samplerate_comb;
        QCOMPARE(rate->currentText(), QStringLiteral("48000"));

        DialogAnswerer answerer;
        rate->setCurrentIndex(rate->findText(QStringLiteral("96000")));
        emit rate->textActivated(QStringLiteral("96000"));
        QCOMPARE(answerer.questions.size(), 1);
        QVERIFY(
            DevsimRun::waitFor([&] { return logged("in", kRate, "reboot") == 1; }, WaitLimits::kGenerousMs));
        QCOMPARE(logged("in", kRate, "setSampleRate"), 1);
        QVERIFY(sendAs(kRate, succ));
        QTest::qWait(1000);
        QCOMPARE(logged("in", kRate, "reboot"), 1);
        QVERIFY(w);
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), WaitLimits::generousMs());
    }
};

QTEST_MAIN(TestStrayRepliesE2e)
#include "tst_strayreplies_e2e.moc"
