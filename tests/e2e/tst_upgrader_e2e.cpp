// The upgrade tool against simulated devices in the network test bed: the adapter list, the
// discovery with the name probe, and whole upgrade runs with the real file server.
//
// Screenshot under Xvfb (see docs/screenshots.md): TL_SCREENSHOT=<png> with QT_QPA_PLATFORM=xcb runs
// screenshotDuringRun, which otherwise skips.

#include "bedfixture.h"
#include "ipaddr.h"
#include "mainwindow.h"
#include "modalcatcher.h"
#include "mythread.h"
#include "netadapterrecord.h"
#include "platform/fontsubstitutes.h"
#include "serverprocess.h"
#include "upgraderglobals.h"
#include "upgraderscale.h"
#include "waitlimits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>
#include <QtTest>

#include <unistd.h>

namespace {

const int kFirmwareSize = 5 * 1024 * 1024;
const int kSlowBytesPerSec = 1024 * 1024; // five seconds for the firmware
const QString kMovingIp = QStringLiteral("192.0.2.60");
const QString kRestartIp = QStringLiteral("192.0.2.61");

QJsonObject device(const QString &host, const QString &ip, const QString &board, const QString &firmware,
                   const QJsonObject &extra = QJsonObject())
{
    QJsonObject o = extra;
    o.insert(QStringLiteral("devId"), host); // the tool takes the host name as the device id
    o.insert(QStringLiteral("hostname"), host);
    o.insert(QStringLiteral("ip"), ip);
    o.insert(QStringLiteral("boardModel"), board);
    o.insert(QStringLiteral("firmware"), firmware);
    return o;
}

bool runIp(const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(QStringLiteral("/usr/sbin/ip"), args);
    return p.waitForFinished(WaitLimits::generousMs()) && p.exitStatus() == QProcess::NormalExit &&
           p.exitCode() == 0;
}

bool port8001Closed()
{
    QTcpSocket s;
    s.connectToHost(QHostAddress(qEnvironmentVariable("TL_BED_CTRL_IP")), kHttpPort);
    s.waitForConnected(WaitLimits::generousMs());
    return s.error() == QAbstractSocket::ConnectionRefusedError;
}

// File server processes this test started that still exist.
QStringList serverChildren()
{
    QStringList found;
    const QString self = QString::number(::getpid());
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QString s = QString::fromLatin1(stat.readAll());
        const int close = s.lastIndexOf(QLatin1Char(')'));
        const QString comm = s.mid(s.indexOf(QLatin1Char('(')) + 1, close - s.indexOf(QLatin1Char('(')) - 1);
        const QStringList rest = s.mid(close + 2).split(QLatin1Char(' '));
        if (comm == QLatin1String("gohttpserver") && rest.value(1) == self)
            found << pid + QLatin1Char(' ') + rest.value(0);
    }
    return found;
}

// Keeps every distinct state text each row shows, sampled as the run goes.
struct History
{
    QMap<QString, QStringList> byId;
    void sample(const QMap<QString, QString> &statuses)
    {
        for (auto it = statuses.cbegin(); it != statuses.cend(); ++it) {
            QStringList &h = byId[it.key()];
            if (h.isEmpty() || h.last() != it.value())
                h << it.value();
        }
    }
};

} // namespace

class TestUpgraderE2e : public QObject
{
    Q_OBJECT

private:
    DevsimRun m_sim;
    QTemporaryDir m_dir;
    QString m_oldCwd;
    QString m_firmware;
    QByteArray m_sha;
    QStringList m_ips;
    QJsonArray m_devices;
    MainWindow *m_window = nullptr;
    ModalCatcher *m_catcher = nullptr;

    template<typename T = QWidget> T *widget(const char *name) const
    {
        return m_window->findChild<T *>(QLatin1String(name));
    }

    void click(const char *name) { QTest::mouseClick(widget<QPushButton>(name), Qt::LeftButton); }

    // Each row as "ip|name|id|type|version|status", keyed by device id.
    QMap<QString, QString> rows() const
    {
        QMap<QString, QString> out;
        auto *list = widget<QListWidget>("lv_devlist");
        for (int i = 0; i < list->count(); ++i) {
            QWidget *row = list->itemWidget(list->item(i));
            QStringList parts;
            for (const char *n : {"lab_ip", "lab_name", "lab_id", "lab_type", "lab_version", "lab_status"})
                parts << row->findChild<QLabel *>(QLatin1String(n))->text();
            out.insert(parts.at(2), parts.join(QLatin1Char('|')));
        }
        return out;
    }

    QMap<QString, QString> statuses() const
    {
        QMap<QString, QString> out;
        const QMap<QString, QString> r = rows();
        for (auto it = r.cbegin(); it != r.cend(); ++it)
            out.insert(it.key(), it.value().section(QLatin1Char('|'), 5));
        return out;
    }

    void check(const QStringList &ids)
    {
        auto *list = widget<QListWidget>("lv_devlist");
        for (int i = 0; i < list->count(); ++i) {
            QWidget *row = list->itemWidget(list->item(i));
            if (ids.contains(row->findChild<QLabel *>(QStringLiteral("lab_id"))->text()))
                row->findChild<QCheckBox *>(QStringLiteral("cb_select"))->setChecked(true);
        }
    }

    // A click on the box's tick square, where a user aims.
    static void clickBox(QCheckBox *box)
    {
        QStyleOptionButton option;
        option.initFrom(box);
        const QRect square = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, square.center());
    }

    QList<QCheckBox *> rowBoxes() const
    {
        QList<QCheckBox *> boxes;
        auto *list = widget<QListWidget>("lv_devlist");
        for (int i = 0; i < list->count(); ++i)
            boxes << list->itemWidget(list->item(i))->findChild<QCheckBox *>(QStringLiteral("cb_select"));
        return boxes;
    }

    void chooseFirmware()
    {
        m_catcher->onFileDialog = [this](QFileDialog *d) { ModalCatcher::chooseFile(d, m_firmware); };
        click("pb_file");
    }

    // The refreshed list, the firmware chosen, ids checked.
    bool prepare(const QStringList &ids)
    {
        click("pb_refresh");
        if (rows().size() < ids.size())
            return false;
        chooseFirmware();
        check(ids);
        return widget<QLabel>("lab_filename")->text() == m_firmware;
    }

    QStringList upgradeCommands(const QString &id) const
    {
        QStringList out;
        for (const QJsonObject &o : m_sim.entries(QStringLiteral("in"), id)) {
            const QString text = o.value(QLatin1String("text")).toString();
            // A command to an address no device holds reaches every device; count the one named.
            if (text.startsWith(QStringLiteral("hostname=%1 upgrade ").arg(id)))
                out << text + QLatin1Char('@') + o.value(QLatin1String("peer")).toString();
        }
        return out;
    }

    // The address the last upgrade command to id named; empty when none went to it.
    QString commandedUrl(const QString &id) const
    {
        const QStringList commands = upgradeCommands(id);
        return commands.isEmpty()
                   ? QString()
                   : commands.last().section(QLatin1Char(' '), 2).section(QLatin1Char('@'), 0, 0);
    }

    bool idle() const
    {
        return !m_window->isUpgrading() && widget<QLabel>("cover")->isHidden() &&
               widget<QWidget>("pb_refresh")->isEnabled() && widget<QWidget>("cb_netadapter")->isEnabled() &&
               widget<QPushButton>("pb_upgrade")->text() == QLatin1String("StartUpgrade");
    }

    bool serviceEnded() const
    {
        return g_serverProcess->state() == QProcess::NotRunning && !g_upgradeThread->isRunning() &&
               port8001Closed() && serverChildren().isEmpty();
    }

    void newWindow()
    {
        delete m_window;
        m_window = new MainWindow;
        m_window->setWindowTitle(windowTitleText());
        m_window->show();
    }

    // Starts a run and waits for its end, keeping every status each device showed meanwhile.
    bool upgradeSampled(History *history)
    {
        QTimer sampler;
        connect(&sampler, &QTimer::timeout, this, [&] { history->sample(statuses()); });
        history->sample(statuses());
        sampler.start(5);
        click("pb_upgrade");
        const bool ended = DevsimRun::waitFor([this] { return !m_window->isUpgrading(); }, 30000);
        sampler.stop();
        history->sample(statuses());
        return ended;
    }

private slots:
    void initTestCase()
    {
        if (!DevsimRun::inBed())
            QSKIP("needs the network test bed (tests/bed/netbed.sh)");
        m_ips = DevsimRun::deviceAddresses();
        QVERIFY(m_ips.size() >= 8);
        m_oldCwd = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_dir.path()));

        QVector<quint32> words(kFirmwareSize / 4);
        QRandomGenerator(20240611).fillRange(words.data(), words.size());
        const QByteArray data(reinterpret_cast<const char *>(words.constData()), kFirmwareSize);
        m_firmware = m_dir.filePath(QStringLiteral("fw-2.5.0.dl"));
        QFile f(m_firmware);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(data) == data.size());
        f.close();
        m_sha = QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();

        g_serverProgram = QStringLiteral(TL_GOHTTPSERVER_PATH);
        g_isChinese = false;
        adjScale = 1.0;
        adjFontScale = 1.0;

        const QJsonObject quick{{QStringLiteral("upgradeStepMs"), 150}};
        QJsonObject a = quick;
        a.insert(QStringLiteral("name"), QStringLiteral(" Stage\nLeft ")); // line feed and blanks are cut
        a.insert(QStringLiteral("model"), QStringLiteral("TLX-8"));
        QJsonObject b = quick;
        b.insert(QStringLiteral("nameProbe"), false);
        b.insert(QStringLiteral("upgradeFetchPath"), QStringLiteral("/missing")); // a fetch that gets 404
        m_devices = {
            device(QStringLiteral("dev-a"), m_ips.at(0), QStringLiteral("TLB-1"),
                   QStringLiteral("2.4.10-rc1"), a),
            device(QStringLiteral("dev-b"), m_ips.at(1), QStringLiteral("TLB-2"), QStringLiteral("3.0.1"), b),
            device(QStringLiteral("dev-c"), m_ips.at(2), QStringLiteral("TLB-3"), QStringLiteral("1.9.0"),
                   {{QStringLiteral("upgradeStepMs"), 4000}}),
            // Its reply names a second address, which the tool uses; it answers
            // from its first.
            device(QStringLiteral("dev-d"), m_ips.at(3), QStringLiteral("TLB-4"), QStringLiteral("2.0.0"),
                   {{QStringLiteral("upgradeStepMs"), 150}, {QStringLiteral("secondIp"), m_ips.at(7)}}),
            // Its reply names an address nobody holds: it never gets the command.
            device(QStringLiteral("dev-e"), m_ips.at(4), QStringLiteral("TLB-5"), QStringLiteral("2.0.0"),
                   {{QStringLiteral("secondIp"), QStringLiteral("192.0.2.250")}}),
            // Answers "start", then falls silent.
            device(QStringLiteral("dev-f"), m_ips.at(5), QStringLiteral("TLB-6"), QStringLiteral("2.0.0"),
                   {{QStringLiteral("upgradeStepMs"), 150},
                    {QStringLiteral("upgradeLastWord"), QStringLiteral("start")}}),
            // Answers "start", then says nothing while it downloads for seconds.
            device(QStringLiteral("dev-g"), m_ips.at(6), QStringLiteral("TLB-7"), QStringLiteral("2.0.0"),
                   {{QStringLiteral("upgradeStepMs"), 150},
                    {QStringLiteral("upgradeFetchBytesPerSec"), kSlowBytesPerSec}}),
            // Back from its restart at a new address, it says "install=1" from there.
            device(
                QStringLiteral("dev-h"), kMovingIp, QStringLiteral("TLB-8"), QStringLiteral("2.0.0"),
                {{QStringLiteral("upgradeStepMs"), 150}, {QStringLiteral("upgradeRestartAt"), kRestartIp}})};
        // Two addresses beside the bed's own for it.
        for (const QString &ip : {kMovingIp, kRestartIp})
            QVERIFY(
                runIp({"-n", qEnvironmentVariable("TL_NS_DEV"), "addr", "add", ip + "/24", "dev", "tl1"}));
        QString error;
        QVERIFY2(m_sim.start(m_devices, &error), qPrintable(error));
    }

    void cleanupTestCase()
    {
        delete m_window;
        m_window = nullptr;
        if (!m_oldCwd.isEmpty())
            QDir::setCurrent(m_oldCwd);
    }

    void init()
    {
        m_catcher = new ModalCatcher;
        newWindow();
    }

    void cleanup()
    {
        delete m_catcher;
        m_catcher = nullptr;
        delete m_window;
        m_window = nullptr;
        QVERIFY(serverChildren().isEmpty());
    }

    void adaptersFollowNetworkChanges()
    {
        auto *combo = widget<QComboBox>("cb_netadapter");
        QCOMPARE(combo->count(), 1);
        QCOMPARE(combo->itemText(0), QStringLiteral("tl0"));
        QCOMPARE(g_selectedIp.load(), ipStringToU32("192.0.2.1"));

        const auto removeLinks = qScopeGuard([] {
            for (const char *link : {"tlx0", "VMware0", "tl6a", "tlnc0"})
                runIp({QStringLiteral("link"), QStringLiteral("del"), QLatin1String(link)});
        });
        const auto pair = [](const QString &a, const QString &b) {
            return runIp({QStringLiteral("link"), QStringLiteral("add"), a, QStringLiteral("type"),
                          QStringLiteral("veth"), QStringLiteral("peer"), QStringLiteral("name"), b});
        };
        const auto up = [](const QString &link) {
            return runIp({QStringLiteral("link"), QStringLiteral("set"), link, QStringLiteral("up")});
        };
        const auto addr = [](const QString &a, const QString &link) {
            return runIp({a.contains(QLatin1Char(':')) ? QStringLiteral("-6") : QStringLiteral("-4"),
                          QStringLiteral("addr"), QStringLiteral("add"), a, QStringLiteral("dev"), link});
        };
        // A usable adapter; one named VMware; one with IPv6 only; one up but not running (its peer is down).
        QVERIFY(pair(QStringLiteral("tlx0"), QStringLiteral("tlx1")) &&
                addr(QStringLiteral("198.51.100.1/24"), QStringLiteral("tlx0")) &&
                up(QStringLiteral("tlx0")) && up(QStringLiteral("tlx1")));
        QVERIFY(pair(QStringLiteral("VMware0"), QStringLiteral("VMware1")) &&
                addr(QStringLiteral("198.51.100.9/24"), QStringLiteral("VMware0")) &&
                up(QStringLiteral("VMware0")) && up(QStringLiteral("VMware1")));
        QVERIFY(pair(QStringLiteral("tl6a"), QStringLiteral("tl6b")) &&
                addr(QStringLiteral("2001:db8::1/64"), QStringLiteral("tl6a")) &&
                up(QStringLiteral("tl6a")) && up(QStringLiteral("tl6b")));
        QVERIFY(pair(QStringLiteral("tlnc0"), QStringLiteral("tlnc1")) &&
                addr(QStringLiteral("198.51.100.20/24"), QStringLiteral("tlnc0")) &&
                up(QStringLiteral("tlnc0")));

        const auto items = [combo] {
            QStringList l;
            for (int i = 0; i < combo->count(); ++i)
                l << combo->itemText(i);
            return l;
        };
        QTRY_COMPARE_WITH_TIMEOUT(items(), (QStringList{"tl0", "tlx0"}), WaitLimits::generousMs());
        QCOMPARE(m_window->netAdapters().at(1)->ip, QStringLiteral("198.51.100.1"));
        QCOMPARE(m_window->netAdapters().at(1)->netmask, QStringLiteral("255.255.255.0"));

        combo->setCurrentIndex(1);
        QCOMPARE(g_selectedIp.load(), ipStringToU32("198.51.100.1"));

        // The next network change brings the choice back to the first adapter.
        QVERIFY(up(QStringLiteral("tlnc1")));
        QTRY_COMPARE_WITH_TIMEOUT(items(), (QStringList{"tl0", "tlx0", "tlnc0"}), WaitLimits::generousMs());
        QCOMPARE(combo->currentIndex(), 0);
        QCOMPARE(g_selectedIp.load(), ipStringToU32("192.0.2.1"));
    }

    void refreshListsTheDevicesWithTheirNames()
    {
        const auto probes = [this] {
            int n = 0;
            for (const QJsonObject &o : m_sim.entries(QStringLiteral("in"), QStringLiteral("dev-a")))
                n += o.value(QLatin1String("text")).toString() == QLatin1String("AreYouTambrelLink?");
            return n;
        };
        const int before = probes();
        // A second press while the first refresh waits does nothing.
        QTimer::singleShot(200, this, [this] { click("pb_refresh"); });
        click("pb_refresh");
        QTest::qWait(300);
        QCOMPARE(probes(), before + 1);

        QCOMPARE(
            rows().values(),
            (QStringList{
                "192.0.2.10|StageLeft|dev-a|TLX-8|2.4.10|Online", "192.0.2.11||dev-b|TLB-2|3.0.1|Online",
                "192.0.2.12|dev-c|dev-c|TLB-3|1.9.0|Online", "192.0.2.17|dev-d|dev-d|TLB-4|2.0.0|Online",
                "192.0.2.250|dev-e|dev-e|TLB-5|2.0.0|Online", "192.0.2.15|dev-f|dev-f|TLB-6|2.0.0|Online",
                "192.0.2.16|dev-g|dev-g|TLB-7|2.0.0|Online", "192.0.2.60|dev-h|dev-h|TLB-8|2.0.0|Online"}));
        QCOMPARE(widget<QLabel>("lab_devNum")->text(), QStringLiteral("DevNumber: 8"));

        // Both requests went out from the chosen adapter's ports.
        QStringList seen;
        for (const QJsonObject &o : m_sim.entries(QStringLiteral("in"), QStringLiteral("dev-b")))
            seen << o.value(QLatin1String("peer")).toString() + QLatin1Char(' ') +
                        o.value(QLatin1String("text")).toString();
        QVERIFY2(seen.contains(QStringLiteral("192.0.2.1:9999 AreYouTambrelLink?")),
                 qPrintable(seen.join('\n')));
        QVERIFY2(seen.contains(QStringLiteral("192.0.2.1:9996 {\"ops\":\"whoIsTambrel\",\"devId\":\"\"}")),
                 qPrintable(seen.join('\n')));
    }

    // "Select all" is ticked while every row is and only then; ticking it ticks every row.
    void selectAllFollowsTheRows()
    {
        click("pb_refresh");
        const QList<QCheckBox *> boxes = rowBoxes();
        QVERIFY(boxes.size() >= 2);
        auto *all = widget<QCheckBox>("cb_checkall");
        QVERIFY(!all->isChecked());
        for (QCheckBox *box : boxes) {
            QVERIFY(!all->isChecked());
            clickBox(box);
            QVERIFY(box->isChecked());
        }
        QVERIFY(all->isChecked());
        clickBox(boxes.first());
        QVERIFY(!all->isChecked());
        for (int i = 1; i < boxes.size(); ++i)
            QVERIFY(boxes.at(i)->isChecked()); // one row unticked leaves the others
        clickBox(all);
        QVERIFY(all->isChecked());
        for (QCheckBox *box : boxes)
            QVERIFY(box->isChecked());
        clickBox(all);
        for (QCheckBox *box : boxes)
            QVERIFY(!box->isChecked());
        // A new list is unticked, and so is the box.
        clickBox(all);
        click("pb_refresh");
        QVERIFY(!all->isChecked());
        for (QCheckBox *box : rowBoxes())
            QVERIFY(!box->isChecked());
    }

    void upgradeRunEndsByItself()
    {
        QVERIFY(prepare({QStringLiteral("dev-a"), QStringLiteral("dev-b")}));
        History history;
        QTimer sampler;
        connect(&sampler, &QTimer::timeout, this, [&] { history.sample(statuses()); });
        sampler.start(5);

        click("pb_upgrade"); // returns once the worker runs
        QVERIFY(m_window->isUpgrading());
        QVERIFY(widget<QLabel>("cover")->isVisible());
        QVERIFY(!widget<QWidget>("pb_refresh")->isEnabled() &&
                !widget<QWidget>("cb_netadapter")->isEnabled());
        QCOMPARE(widget<QPushButton>("pb_upgrade")->text(), QStringLiteral("StopUpgrade"));
        QCOMPARE(serverChildren().size(), 1);

        // Answers for a device not in the run, or from off the adapter's network, are dropped.
        QVERIFY(DevsimRun::waitFor([this] { return !upgradeCommands(QStringLiteral("dev-a")).isEmpty(); },
                                   WaitLimits::kGenerousMs));
        const quint16 workerPort =
            upgradeCommands(QStringLiteral("dev-a")).first().section(QLatin1Char(':'), -1).toUShort();
        QUdpSocket spoofer;
        spoofer.writeDatagram("hostname=dev-c upgrade install=1", QHostAddress(QStringLiteral("192.0.2.1")),
                              workerPort);
        spoofer.writeDatagram("hostname=dev-a upgrade install=0", QHostAddress::LocalHost, workerPort);

        QVERIFY(DevsimRun::waitFor([this] { return !m_window->isUpgrading(); }, 30000));
        sampler.stop();
        history.sample(statuses());

        QVERIFY(idle());
        QVERIFY(serviceEnded());
        QCOMPARE(history.byId.value(QStringLiteral("dev-a")),
                 (QStringList{"Online", "Uploading...", "Installing...", "InstallSuccess"}));
        QCOMPARE(history.byId.value(QStringLiteral("dev-b")),
                 (QStringList{"Online", "Uploading...", "UploadFailed"}));
        QCOMPARE(history.byId.value(QStringLiteral("dev-c")), QStringList{"Online"});

        // One command each, naming the tool's address and port and the run's path to the file,
        // sent from the worker's socket.
        const QString url = commandedUrl(QStringLiteral("dev-a"));
        QVERIFY2(
            QRegularExpression(QStringLiteral("^http://192\\.0\\.2\\.1:8001/[0-9a-f]{32}/fw-2\\.5\\.0\\.dl$"))
                .match(url)
                .hasMatch(),
            qPrintable(url));
        const QString peer = QStringLiteral("@192.0.2.1:%1").arg(workerPort);
        QCOMPARE(upgradeCommands(QStringLiteral("dev-a")),
                 QStringList{"hostname=dev-a upgrade " + url + peer});
        QCOMPARE(upgradeCommands(QStringLiteral("dev-b")),
                 QStringList{"hostname=dev-b upgrade " + url + peer});
        QVERIFY(upgradeCommands(QStringLiteral("dev-c")).isEmpty());

        // The good device got the whole file; the other one's fetch failed.
        const QList<QJsonObject> fetchA = m_sim.entries(QStringLiteral("fetch"), QStringLiteral("dev-a"));
        QCOMPARE(fetchA.size(), 1);
        QCOMPARE(fetchA.first().value(QLatin1String("text")).toString(),
                 QStringLiteral("GET %1 status=200 bytes=%2 sha256=%3 ok=1")
                     .arg(url)
                     .arg(kFirmwareSize)
                     .arg(QString::fromLatin1(m_sha)));
        const QList<QJsonObject> fetchB = m_sim.entries(QStringLiteral("fetch"), QStringLiteral("dev-b"));
        QCOMPARE(fetchB.size(), 1);
        QVERIFY(fetchB.first()
                    .value(QLatin1String("text"))
                    .toString()
                    .contains(QLatin1String("status=404 bytes=")));
        QVERIFY(m_catcher->boxes.isEmpty());
    }

    // A device that answers from its other address is followed; one that never answers does not
    // hold the run open and shows that it got nothing. A second run without a refresh goes the same way.
    void silentDeviceAndASecondRunWithoutRefresh()
    {
        QVERIFY(prepare({QStringLiteral("dev-a"), QStringLiteral("dev-d"), QStringLiteral("dev-e")}));
        const QStringList done{"Online", "Uploading...", "Installing...", "InstallSuccess"};
        for (int run = 1; run <= 2; ++run) {
            History history;
            QVERIFY(upgradeSampled(&history));

            QVERIFY(idle());
            QVERIFY(serviceEnded());
            const QStringList before = run == 1 ? QStringList() : QStringList{"InstallSuccess"};
            QCOMPARE(history.byId.value(QStringLiteral("dev-a")), before + done);
            QCOMPARE(history.byId.value(QStringLiteral("dev-d")), before + done);
            const QStringList silent =
                (run == 1 ? QStringList() : QStringList{"NoResponse"}) + QStringList{"Online", "NoResponse"};
            QCOMPARE(history.byId.value(QStringLiteral("dev-e")), silent);
            QCOMPARE(upgradeCommands(QStringLiteral("dev-d")).size(), run);
            QCOMPARE(m_sim.entries(QStringLiteral("fetch"), QStringLiteral("dev-d")).size(), run);
            QVERIFY(upgradeCommands(QStringLiteral("dev-e")).isEmpty());
        }
        QVERIFY(m_catcher->boxes.isEmpty());
    }

    // A device that answers "start" and then nothing more gets the run's time limit: it shows
    // NoResponse and the run ends once the others are done.
    void deviceSilentAfterStartEndsTheRun()
    {
        QVERIFY(prepare({QStringLiteral("dev-a"), QStringLiteral("dev-d"), QStringLiteral("dev-f")}));
        // Long enough for every answering device's gaps on a busy machine; the tool's own is minutes.
        const int limitMs = WaitLimits::scaledMs(8000);
        g_upgradeThread->silenceLimitMs = limitMs;
        History history;
        QTimer sampler;
        connect(&sampler, &QTimer::timeout, this, [&] { history.sample(statuses()); });
        sampler.start(5);
        QElapsedTimer clock;
        clock.start(); // before the command leaves, so before the device's last answer
        qint64 silentAt = -1;
        connect(&sampler, &QTimer::timeout, this, [&] {
            if (silentAt < 0 && statuses().value(QStringLiteral("dev-f")) == QLatin1String("NoResponse"))
                silentAt = clock.elapsed();
        });
        click("pb_upgrade");
        QVERIFY(DevsimRun::waitFor([this] { return !m_window->isUpgrading(); }, limitMs + 30000));
        sampler.stop();
        history.sample(statuses());
        // The run may end before the sampler's next tick sees the mark.
        if (silentAt < 0 && statuses().value(QStringLiteral("dev-f")) == QLatin1String("NoResponse"))
            silentAt = clock.elapsed();

        QVERIFY(idle());
        QVERIFY(serviceEnded());
        const QStringList done{"Online", "Uploading...", "Installing...", "InstallSuccess"};
        QCOMPARE(history.byId.value(QStringLiteral("dev-a")), done);
        QCOMPARE(history.byId.value(QStringLiteral("dev-d")), done);
        QCOMPARE(history.byId.value(QStringLiteral("dev-f")),
                 (QStringList{"Online", "Uploading...", "NoResponse"}));
        QVERIFY2(silentAt >= limitMs, qPrintable(QString::number(silentAt)));
        QCOMPARE(upgradeCommands(QStringLiteral("dev-f")).size(), 1);
        QVERIFY(m_catcher->boxes.isEmpty());
    }

    // A device that answers its last word from a new address after its restart has upgraded: its
    // row ends "InstallSuccess" and the run ends by itself.
    void deviceBackAtANewAddressAfterItsRestart()
    {
        QVERIFY(prepare({QStringLiteral("dev-a"), QStringLiteral("dev-h")}));
        History history;
        QVERIFY(upgradeSampled(&history));
        QVERIFY(idle());
        const QStringList done{"Online", "Uploading...", "Installing...", "InstallSuccess"};
        QCOMPARE(history.byId.value(QStringLiteral("dev-a")), done);
        QCOMPARE(history.byId.value(QStringLiteral("dev-h")), done);
        QCOMPARE(upgradeCommands(QStringLiteral("dev-h")).size(), 1);
        QVERIFY(m_catcher->boxes.isEmpty());
    }

    // A device silent since "start" while it downloads from our file server is alive: the run and
    // the server wait for the download, though it lasts longer than the silence limit.
    void deviceDownloadingSlowlyIsNotSilent()
    {
        QVERIFY(prepare({QStringLiteral("dev-g")}));
        // Over twice the server's progress interval; the download takes five seconds.
        g_upgradeThread->silenceLimitMs = 2500;
        History history;
        QVERIFY(upgradeSampled(&history));

        QVERIFY(idle());
        QVERIFY(serviceEnded());
        QCOMPARE(history.byId.value(QStringLiteral("dev-g")),
                 (QStringList{"Online", "Uploading...", "Installing...", "InstallSuccess"}));
        const QList<QJsonObject> fetch = m_sim.entries(QStringLiteral("fetch"), QStringLiteral("dev-g"));
        QCOMPARE(fetch.size(), 1);
        QCOMPARE(fetch.first().value(QLatin1String("text")).toString(),
                 QStringLiteral("GET %1 status=200 bytes=%2 sha256=%3 ok=1")
                     .arg(commandedUrl(QStringLiteral("dev-g")))
                     .arg(kFirmwareSize)
                     .arg(QString::fromLatin1(m_sha)));
        QVERIFY(m_catcher->boxes.isEmpty());
    }

    // Stopped while a device uploads: its row no longer claims to be uploading.
    void stopButtonEndsServerAndWorker()
    {
        QVERIFY(prepare({QStringLiteral("dev-c")}));
        click("pb_upgrade");
        QTRY_COMPARE_WITH_TIMEOUT(statuses().value(QStringLiteral("dev-c")), QStringLiteral("Uploading..."),
                                  WaitLimits::generousMs());
        QVERIFY(m_window->isUpgrading());
        click("pb_upgrade");
        QVERIFY(idle());
        QVERIFY(serviceEnded());
        QCOMPARE(statuses().value(QStringLiteral("dev-c")), QStringLiteral("Stopped"));
    }

    void stopDuringStartSendsNothing()
    {
        QVERIFY(prepare({QStringLiteral("dev-a")}));
        const int before = upgradeCommands(QStringLiteral("dev-a")).size();
        QTimer::singleShot(1000, this, [this] { click("pb_upgrade"); }); // while the start waits
        click("pb_upgrade");
        QVERIFY(idle());
        QTest::qWait(600);
        QVERIFY(serviceEnded());
        QCOMPARE(upgradeCommands(QStringLiteral("dev-a")).size(), before);
        QCOMPARE(statuses().value(QStringLiteral("dev-a")), QStringLiteral("Online"));
    }

    void serverThatCannotStartStopsTheRun()
    {
        QTcpServer squatter; // whatever holds the port would serve the devices another file
        QVERIFY(squatter.listen(QHostAddress::Any, kHttpPort));
        QVERIFY(prepare({QStringLiteral("dev-a")}));
        const int before = upgradeCommands(QStringLiteral("dev-a")).size();
        click("pb_upgrade");
        QCOMPARE(m_catcher->boxes, QStringList{"Tips|LoadServiceFailed"});
        QVERIFY(idle());
        QTest::qWait(600);
        QCOMPARE(upgradeCommands(QStringLiteral("dev-a")).size(), before);
        QVERIFY(!g_upgradeThread->isRunning());
        QCOMPARE(g_serverProcess->state(), QProcess::NotRunning);
        QVERIFY(serverChildren().isEmpty());
    }

    void closingTheWindowDuringARun()
    {
        QVERIFY(prepare({QStringLiteral("dev-c")}));
        click("pb_upgrade");
        QTRY_COMPARE_WITH_TIMEOUT(statuses().value(QStringLiteral("dev-c")), QStringLiteral("Uploading..."),
                                  WaitLimits::generousMs());
        m_window->close();
        QVERIFY(serviceEnded());
        // Closing asked the application to quit; take the request back for the tests that follow.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }

    // A device on a slow link takes a few kilobytes a second and says nothing until it has the
    // file. The system takes a large part of the file from the server at once and has room again
    // only much later; the device still counts as alive as long as it takes bytes.
    void deviceReadingSlowlyStaysInProgress()
    {
        m_sim.stop();
        const auto restore = qScopeGuard([this] {
            QString error;
            QVERIFY2(m_sim.start(m_devices, &error), qPrintable(error));
        });
        DevsimRun slow;
        QString error;
        QVERIFY2(slow.start({device(QStringLiteral("dev-s"), m_ips.at(0), QStringLiteral("TLB-1"),
                                    QStringLiteral("2.0.0"),
                                    {{QStringLiteral("upgradeStepMs"), 150},
                                     {QStringLiteral("upgradeFetchBytesPerSec"), 10 * 1024},
                                     {QStringLiteral("upgradeFetchReceiveBuffer"), 4096}})},
                            &error),
                 qPrintable(error));
        QVERIFY(prepare({QStringLiteral("dev-s")}));
        const int limitMs = static_cast<int>(DevsimRun::scaledMs(3000));
        g_upgradeThread->silenceLimitMs = limitMs;
        History history;
        QTimer sampler;
        connect(&sampler, &QTimer::timeout, this, [&] { history.sample(statuses()); });
        sampler.start(5);
        click("pb_upgrade");
        QTRY_COMPARE_WITH_TIMEOUT(statuses().value(QStringLiteral("dev-s")), QStringLiteral("Uploading..."),
                                  WaitLimits::generousMs());
        // Well past twice the limit: still taking bytes, still in progress.
        QTest::qWait(5 * limitMs);
        sampler.stop();
        history.sample(statuses());
        QVERIFY(m_window->isUpgrading());
        QCOMPARE(history.byId.value(QStringLiteral("dev-s")), (QStringList{"Online", "Uploading..."}));
        const qint64 heard = ServerProcess::lastTransferAt(ipStringToU32(m_ips.at(0).toLatin1().constData()));
        QVERIFY(heard >= 0);
        QVERIFY2(ServerProcess::monotonicNowMs() - heard < limitMs,
                 qPrintable(QString::number(ServerProcess::monotonicNowMs() - heard)));
        click("pb_upgrade");
        QVERIFY(idle());
        QVERIFY(serviceEnded());
        QCOMPARE(statuses().value(QStringLiteral("dev-s")), QStringLiteral("Stopped"));
        slow.stop();
    }

    // Stopped while one device fetches slowly and another installs what it has fetched: the
    // download in progress ends at once, broken, so that device installs nothing; each row then
    // shows what its device reported after the stop, not that it was stopped.
    void stopEndsDownloadsAndShowsLateWords()
    {
        m_sim.stop();
        const auto restore = qScopeGuard([this] {
            QString error;
            QVERIFY2(m_sim.start(m_devices, &error), qPrintable(error));
        });
        constexpr int kSmallSize = 120000;
        const QString small = m_dir.filePath(QStringLiteral("fw-small.dl"));
        {
            QFile f(small);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(QByteArray(kSmallSize, 'f')) == kSmallSize);
        }
        DevsimRun run;
        QString error;
        QVERIFY2(run.start({device(QStringLiteral("dev-t"), m_ips.at(0), QStringLiteral("TLB-1"),
                                   QStringLiteral("2.0.0"),
                                   {{QStringLiteral("upgradeStepMs"), 150},
                                    {QStringLiteral("upgradeFetchBytesPerSec"), 2000}}),
                            // Each word a few seconds after the one before: time to press stop
                            // between "transport=1" and "install=1".
                            device(QStringLiteral("dev-i"), m_ips.at(1), QStringLiteral("TLB-2"),
                                   QStringLiteral("2.0.0"),
                                   {{QStringLiteral("upgradeStepMs"), int(DevsimRun::scaledMs(4000))}})},
                           &error),
                 qPrintable(error));
        click("pb_refresh");
        QCOMPARE(rows().size(), 2);
        m_catcher->onFileDialog = [small](QFileDialog *d) { ModalCatcher::chooseFile(d, small); };
        click("pb_file");
        check({QStringLiteral("dev-t"), QStringLiteral("dev-i")});
        click("pb_upgrade");
        const QString installing = QStringLiteral("Installing...");
        QTRY_COMPARE_WITH_TIMEOUT(statuses().value(QStringLiteral("dev-i")), installing, WaitLimits::generousMs());
        const quint32 slowIp = ipStringToU32(m_ips.at(0).toLatin1().constData());
        QTRY_VERIFY_WITH_TIMEOUT(ServerProcess::lastTransferAt(slowIp) >= 0, WaitLimits::generousMs());
        QVERIFY(run.entries(QStringLiteral("fetch"), QStringLiteral("dev-t")).isEmpty());
        QElapsedTimer sinceStop;
        sinceStop.start();
        click("pb_upgrade");
        QVERIFY(idle());
        QVERIFY(serviceEnded());
        QCOMPARE(statuses().value(QStringLiteral("dev-t")), QStringLiteral("Stopped"));
        QCOMPARE(statuses().value(QStringLiteral("dev-i")), QStringLiteral("Stopped"));

        // The slow fetch ends soon, short of the whole file (it would take a minute in all).
        QVERIFY(DevsimRun::waitFor(
            [&run] { return !run.entries(QStringLiteral("fetch"), QStringLiteral("dev-t")).isEmpty(); },
            WaitLimits::kGenerousMs));
        QVERIFY2(sinceStop.elapsed() < DevsimRun::scaledMs(10000), qPrintable(QString::number(sinceStop.elapsed())));
        const QString fetch = run.entries(QStringLiteral("fetch"), QStringLiteral("dev-t")).first().value("text").toString();
        QVERIFY2(fetch.endsWith(QStringLiteral(" ok=0")), qPrintable(fetch));
        QTRY_COMPARE_WITH_TIMEOUT(statuses().value(QStringLiteral("dev-t")), QStringLiteral("UploadFailed"),
                                  WaitLimits::generousMs());
        // The other had the whole file before the stop and installs it: shown as it did.
        QTRY_COMPARE_WITH_TIMEOUT(statuses().value(QStringLiteral("dev-i")), QStringLiteral("InstallSuccess"),
                                  WaitLimits::generousMs());
        QVERIFY(!m_window->isUpgrading());
        for (const QJsonObject &o : run.entries(QStringLiteral("out"), QStringLiteral("dev-t")))
            QVERIFY2(!o.value("text").toString().contains(QStringLiteral("install=")), qPrintable(o.value("text").toString()));
        run.stop();
    }

    // Two devices told by a run that was stopped fetch late, while the user's next run (other
    // devices, another file) serves: that server refuses them, so neither installs the next run's
    // file, and their rows show that their fetch failed.
    void stoppedRunsDevicesGetNothingFromTheNextRun()
    {
        m_sim.stop();
        const auto restore = qScopeGuard([this] {
            QString error;
            QVERIFY2(m_sim.start(m_devices, &error), qPrintable(error));
        });
        const QString second = m_dir.filePath(QStringLiteral("fw-3.0.0.dl"));
        const QByteArray secondData(200000, 's');
        {
            QFile f(second);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(secondData) == secondData.size());
        }
        const QByteArray secondSha = QCryptographicHash::hash(secondData, QCryptographicHash::Sha256).toHex();
        // The late ones fetch a while after their "start", well inside the next run, which lasts
        // three of its device's longer steps.
        const int lateMs = int(DevsimRun::scaledMs(8000));
        const QJsonObject late{{QStringLiteral("upgradeStepMs"), lateMs}};
        DevsimRun run;
        QString error;
        QVERIFY2(run.start({device(QStringLiteral("late-1"), m_ips.at(0), QStringLiteral("TLB-1"),
                                   QStringLiteral("2.0.0"), late),
                            device(QStringLiteral("late-2"), m_ips.at(1), QStringLiteral("TLB-2"),
                                   QStringLiteral("2.0.0"), late),
                            device(QStringLiteral("next"), m_ips.at(2), QStringLiteral("TLB-3"),
                                   QStringLiteral("2.0.0"),
                                   {{QStringLiteral("upgradeStepMs"), int(DevsimRun::scaledMs(7000))}})},
                           &error),
                 qPrintable(error));
        click("pb_refresh");
        QCOMPARE(rows().size(), 3);
        chooseFirmware();
        const QStringList lateIds{QStringLiteral("late-1"), QStringLiteral("late-2")};
        check(lateIds);
        History history;
        QTimer sampler;
        connect(&sampler, &QTimer::timeout, this, [&] { history.sample(statuses()); });
        sampler.start(5);
        click("pb_upgrade");
        for (const QString &id : lateIds)
            QTRY_COMPARE_WITH_TIMEOUT(statuses().value(id), QStringLiteral("Uploading..."),
                                      WaitLimits::generousMs());
        click("pb_upgrade");
        QVERIFY(idle());
        QCOMPARE(statuses().value(QStringLiteral("late-1")), QStringLiteral("Stopped"));

        // The next run: the two unticked, another file, another device.
        for (QCheckBox *box : rowBoxes())
            clickBox(box);
        m_catcher->onFileDialog = [second](QFileDialog *d) { ModalCatcher::chooseFile(d, second); };
        click("pb_file");
        QCOMPARE(widget<QLabel>("lab_filename")->text(), second);
        click("pb_upgrade");
        QVERIFY(m_window->isUpgrading());
        QVERIFY(DevsimRun::waitFor(
            [&run, &lateIds] {
                for (const QString &id : lateIds)
                    if (run.entries(QStringLiteral("fetch"), id).isEmpty())
                        return false;
                return true;
            },
            8000 + WaitLimits::kGenerousMs));
        QVERIFY(DevsimRun::waitFor([this] { return !m_window->isUpgrading(); }, 60000));
        for (const QString &id : lateIds)
            QTRY_COMPARE_WITH_TIMEOUT(statuses().value(id), QStringLiteral("UploadFailed"),
                                      WaitLimits::generousMs());
        sampler.stop();
        history.sample(statuses());

        const QString nextUrl = [&run] {
            for (const QJsonObject &o : run.entries(QStringLiteral("in"), QStringLiteral("next")))
                if (o.value(QLatin1String("text"))
                        .toString()
                        .startsWith(QLatin1String("hostname=next upgrade ")))
                    return o.value(QLatin1String("text")).toString().section(QLatin1Char(' '), 2);
            return QString();
        }();
        QVERIFY(nextUrl.endsWith(QLatin1String("/fw-3.0.0.dl")));
        const QList<QJsonObject> nextFetch = run.entries(QStringLiteral("fetch"), QStringLiteral("next"));
        QCOMPARE(nextFetch.size(), 1);
        QCOMPARE(nextFetch.first().value(QLatin1String("text")).toString(),
                 QStringLiteral("GET %1 status=200 bytes=%2 sha256=%3 ok=1")
                     .arg(nextUrl)
                     .arg(secondData.size())
                     .arg(QString::fromLatin1(secondSha)));
        for (const QString &id : lateIds) {
            // Refused by the next run's server, which was up (no answer at all would be 0).
            const QList<QJsonObject> fetch = run.entries(QStringLiteral("fetch"), id);
            QCOMPARE(fetch.size(), 1);
            const QString text = fetch.first().value(QLatin1String("text")).toString();
            QVERIFY2(text.contains(QLatin1String(" status=404 ")) && text.endsWith(QLatin1String(" ok=0")),
                     qPrintable(text));
            QVERIFY2(!text.contains(nextUrl), qPrintable(text));
            for (const QJsonObject &o : run.entries(QStringLiteral("out"), id))
                QVERIFY2(!o.value(QLatin1String("text")).toString().contains(QLatin1String("install=")),
                         qPrintable(o.value(QLatin1String("text")).toString()));
            QCOMPARE(history.byId.value(id),
                     (QStringList{"Online", "Uploading...", "Stopped", "UploadFailed"}));
        }
        QCOMPARE(history.byId.value(QStringLiteral("next")),
                 (QStringList{"Online", "Uploading...", "Installing...", "InstallSuccess"}));
        run.stop();
    }

    // After a stop, a final word naming a stopped device from another host on the network is not
    // its device's: the row keeps waiting and shows what the device itself says later.
    void lateWordFromAnotherHostIsNotTheDevices()
    {
        m_sim.stop();
        const auto restore = qScopeGuard([this] {
            QString error;
            QVERIFY2(m_sim.start(m_devices, &error), qPrintable(error));
        });
        // It fetches only after the stop, from a server that is gone: "transport=0".
        const int lateMs = int(DevsimRun::scaledMs(6000));
        DevsimRun run;
        QString error;
        QVERIFY2(run.start({device(QStringLiteral("late-1"), m_ips.at(0), QStringLiteral("TLB-1"),
                                   QStringLiteral("2.0.0"), {{QStringLiteral("upgradeStepMs"), lateMs}})},
                           &error),
                 qPrintable(error));
        QVERIFY(prepare({QStringLiteral("late-1")}));
        History history;
        QTimer sampler;
        connect(&sampler, &QTimer::timeout, this, [&] { history.sample(statuses()); });
        sampler.start(5);
        click("pb_upgrade");
        QTRY_COMPARE_WITH_TIMEOUT(statuses().value(QStringLiteral("late-1")), QStringLiteral("Uploading..."),
                                  WaitLimits::generousMs());
        const QString command = [&run] {
            const QList<QJsonObject> in = run.entries(QStringLiteral("in"), QStringLiteral("late-1"));
            for (const QJsonObject &o : in)
                if (o.value(QLatin1String("text"))
                        .toString()
                        .startsWith(QLatin1String("hostname=late-1 upgrade ")))
                    return o.value(QLatin1String("peer")).toString();
            return QString();
        }();
        const quint16 workerPort = command.section(QLatin1Char(':'), -1).toUShort();
        QVERIFY(workerPort != 0);
        click("pb_upgrade");
        QVERIFY(idle());
        QCOMPARE(statuses().value(QStringLiteral("late-1")), QStringLiteral("Stopped"));

        // Two other hosts of the devices' network name it, before the device says anything more.
        QVERIFY(DevsimRun::sendFrom(m_ips.at(5), workerPort, "hostname=late-1 upgrade install=1"));
        QVERIFY(DevsimRun::sendFrom(m_ips.at(6), workerPort, "hostname=late-1 upgrade install=0"));
        QTRY_COMPARE_WITH_TIMEOUT(statuses().value(QStringLiteral("late-1")), QStringLiteral("UploadFailed"),
                                  lateMs + WaitLimits::generousMs());
        sampler.stop();
        history.sample(statuses());
        QCOMPARE(history.byId.value(QStringLiteral("late-1")),
                 (QStringList{"Online", "Uploading...", "Stopped", "UploadFailed"}));
        run.stop();
    }

    void screenshotDuringRun()
    {
        const QString shot = qEnvironmentVariable("TL_SCREENSHOT");
        if (shot.isEmpty())
            QSKIP("set TL_SCREENSHOT=<png> and run under Xvfb with QT_QPA_PLATFORM=xcb");
        m_sim.stop();
        QString error;
        QVERIFY2(m_sim.start({device(QStringLiteral("stage-left"), m_ips.at(0), QStringLiteral("TLB-1"),
                                     QStringLiteral("2.4.10-rc1"),
                                     {{QStringLiteral("upgradeStepMs"), 2500},
                                      {QStringLiteral("name"), QStringLiteral("Stage Left")}}),
                              device(QStringLiteral("foyer-amp"), m_ips.at(1), QStringLiteral("TLB-2"),
                                     QStringLiteral("3.0.1"),
                                     {{QStringLiteral("upgradeStepMs"), 6000},
                                      {QStringLiteral("model"), QStringLiteral("TLX-8")}})},
                             &error),
                 qPrintable(error));
        // As the program starts: the screen's scale factors and the language of its argument.
        g_isChinese = languageIsChinese(
            {QStringLiteral("NodeFlasher"), qEnvironmentVariable("TL_SCREENSHOT_LANG", QStringLiteral("1"))});
        installFontSubstitutes();
        initUpgraderScale();
        newWindow();
        const auto grab = [](const QString &file) {
            QTest::qWait(500);
            return grabScreen(file);
        };
        // Before the run: one row checked, one not; then during it.
        QVERIFY(prepare({QStringLiteral("stage-left")}));
        QVERIFY(grab(QString(shot).replace(QLatin1String(".png"), QLatin1String("-idle.png"))));
        check({QStringLiteral("foyer-amp")});
        click("pb_upgrade");
        const QString installing = uiText("安装中...", "Installing...");
        QTRY_COMPARE_WITH_TIMEOUT(statuses().value(QStringLiteral("stage-left")), installing,
                                  WaitLimits::generousMs());
        QVERIFY(grab(shot));
        click("pb_upgrade");
        QVERIFY(serviceEnded());
    }
};

QTEST_MAIN(TestUpgraderE2e)
#include "tst_upgrader_e2e.moc"
