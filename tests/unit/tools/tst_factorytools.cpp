// The factory bench's plain rules: the daily result log, the discovery list and choice, and the
// provisioning tool's argument lists with the checks that keep bad texts away from the tool.

#include "linkproto.h"
#include "tools/core/benchdiscovery.h"
#include "tools/core/factorytestlog.h"
#include "tools/core/provisioning.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

namespace {

// Feeds hand-made device tables, operator requests and log texts to FactoryTestLog, BenchDiscovery
// and Provisioning and compares the exact results; the provisioning tool itself is not started.
// Discovery runs in stages: fromTable makes the device list, identify adds the registered ids, and
// Addresses turns a host name into an address when asked. The provisioning rows start from one
// request that passes and change a few fields, so a different plan comes from that change. The
// lists inside Devices run in parallel: one index means one device in each of them.
void addRecord(LinkDevTable &table, int index, uint32_t ip, const char *host, const char *model = "KVR208")
{
    LinkDevRecord &rec = table.recs[index];
    rec.ip = ip;
    // The copy stops one byte short of the field and leaves that last byte as it was, so a name
    // that fills the field ends properly only if the byte is already zero.
    std::strncpy(rec.board_model, model, sizeof rec.board_model - 1);
    std::strncpy(rec.hostname, host, sizeof rec.hostname - 1);
}

// A file that cannot be opened gives "<missing>", so a failed comparison tells it apart from a
// file that exists but is empty.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The base request passes every check and asks for no upload. Its MAC ends in 01:02:03, which
// becomes the suffix 010203 in the expected plans.
Provisioning::Request goodRequest()
{
    Provisioning::Request r;
    r.hostName = QStringLiteral("KVR208-a1b2c3");
    r.address = QStringLiteral("192.0.2.21");
    r.inCache = true;
    r.mac = QStringLiteral("AA:BB:CC:01:02:03");
    r.type = QStringLiteral("kvr208");
    r.prefix = QStringLiteral("KVR208");
    r.i2sListing = QStringList{QStringLiteral("i2s_a.cfg")};
    r.dspListing = QStringList{QStringLiteral("dsp-48000.json"), QStringLiteral("dsp-96000.json")};
    return r;
}

} // namespace

// QFETCH and addColumn need the type known to Qt's metatype system. The macro specialises a Qt
// template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Provisioning::Request)

class TestFactoryTools : public QObject
{
    Q_OBJECT

private slots:
    // The class number picks the channel count and the step picks the last word. Values outside
    // the known ones, above or below, fall back to 2 channels and the first step instead of
    // failing.
    void logFileNames_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("name");
        QTest::newRow("8 channels, first") << 2 << 0 << QString::fromUtf8("2025-03-07 8通道 初检.txt");
        QTest::newRow("2 channels, final") << 0 << 1 << QString::fromUtf8("2025-03-07 2通道 总检.txt");
        QTest::newRow("32 channels") << 4 << 0 << QString::fromUtf8("2025-03-07 32通道 初检.txt");
        QTest::newRow("unknown class and step") << 9 << 7 << QString::fromUtf8("2025-03-07 2通道 初检.txt");
        QTest::newRow("negative class") << -1 << -1 << QString::fromUtf8("2025-03-07 2通道 初检.txt");
    }
    void logFileNames()
    {
        QFETCH(int, type);
        QFETCH(int, step);
        QFETCH(QString, name);
        // One second before midnight: the name takes the date alone, and the time must not round
        // it up to the next day.
        const QDateTime now(QDate(2025, 3, 7), QTime(23, 59, 59));
        QCOMPARE(FactoryTestLog::fileName(QStringLiteral("/p"), now, type, step),
                 QStringLiteral("/p/") + name);
    }

    // Lines are appended to the day's file in UTF-8 with CR LF; earlier lines stay; the next
    // day goes to a new file; a device text cannot break a line in two.
    void logAppends()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The two moments lie three seconds apart but on different dates, which is enough to
        // change the file.
        const QDateTime day1(QDate(2025, 3, 7), QTime(23, 59, 58));
        const QDateTime day2(QDate(2025, 3, 8), QTime(0, 0, 1));
        const QString file1 = FactoryTestLog::fileName(dir.path(), day1, 2, 0);
        {
            // The inner block closes the file before append opens it, so the earlier line is
            // already written out.
            QFile old(file1);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("earlier\r\n");
        }
        QVERIFY(FactoryTestLog::append(dir.path(), day1, 2, 0,
                                       FactoryTestLog::testedEntry(QStringLiteral("D1"))));
        QVERIFY(FactoryTestLog::append(dir.path(), day2, 2, 0,
                                       FactoryTestLog::passedEntry(QStringLiteral("D1"))));
        // Written after the entry of the next day: the file follows the time passed in, not the
        // last file used. CR and LF each become one blank, hence the two blanks in "x  1 y".
        QVERIFY(FactoryTestLog::append(dir.path(), day1, 2, 0,
                                       FactoryTestLog::testedEntry(QStringLiteral("x\r\n1 y"))));
        QCOMPARE(readAll(file1), QString::fromUtf8("earlier\r\n"
                                                   "2025-03-07 23:59:58 测试: D1\r\n"
                                                   "2025-03-07 23:59:58 测试: x  1 y\r\n")
                                     .toUtf8());
        QCOMPARE(readAll(FactoryTestLog::fileName(dir.path(), day2, 2, 0)),
                 QString::fromUtf8("2025-03-08 00:00:01 成功: D1\r\n").toUtf8());
    }

    // A host name may hold any character a reader takes for a line end; none may start a line.
    void logLineKeepsOneLine_data()
    {
        QTest::addColumn<QString>("devId");
        QTest::newRow("CR LF") << QStringLiteral("x\r\n");
        QTest::newRow("NEL") << QString(QStringLiteral("x")) + QChar(0x85);
        QTest::newRow("LS") << QString(QStringLiteral("x")) + QChar(0x2028);
        QTest::newRow("PS") << QString(QStringLiteral("x")) + QChar(0x2029);
        QTest::newRow("VT FF DEL") << QStringLiteral("x\x0b\x0c\x7f");
    }
    void logLineKeepsOneLine()
    {
        QFETCH(QString, devId);
        const QDateTime now(QDate(2025, 3, 7), QTime(12, 0));
        // The text after the break looks like a full entry of a passed device. If the break
        // survived, a reader would count it as a line of its own.
        const QString forged = devId + QString::fromUtf8("2025-03-07 12:00:00 成功: FORGED");
        const QString text =
            QString::fromUtf8(FactoryTestLog::line(now, FactoryTestLog::testedEntry(forged)));
        QVERIFY(text.endsWith(QLatin1String("\r\n")));
        // The line's own CR LF is taken off first; otherwise the split would find that break and
        // give two pieces for a correct line.
        const QString body = text.chopped(2);
        // Split the way a Unicode-aware reader does: every line break of Unicode.
        static const QRegularExpression breaks(QStringLiteral("\\R"));
        QCOMPARE(body.split(breaks).size(), 1);
        QVERIFY(body.startsWith(QString::fromUtf8("2025-03-07 12:00:00 测试: x")));
    }

    // A folder that does not exist makes append return false, which is how the caller learns that
    // the entry was not stored.
    void logUnwritableFolderFails()
    {
        const QDateTime now(QDate(2025, 3, 7), QTime(12, 0));
        QVERIFY(
            !FactoryTestLog::append(QStringLiteral("/nonexistent/folder"), now, 0, 0, QStringLiteral("x")));
    }

    // Duplicate host names keep the first address; records not in use are skipped. An answer's
    // address is where it came from, whatever its text says; each device is then known by the
    // registered device heard there.
    void discoveryList()
    {
        LinkDevTable table;
        addRecord(table, 0, 0xc0000215, "B");
        addRecord(table, 1, 0xc0000216, "A");
        addRecord(table, 2, 0xc0000217, "B");     // same device on a second adapter
        addRecord(table, 3, 0xc0000218, "C", ""); // no board model: not in use
        // Index 4 stays unused, so the scan has to go on past empty records to reach "D".
        addRecord(table, 5, 0xc0000219, "D");
        // Senders run parallel to the table's records. A 0 means no sender is known, and the
        // record's own address is used, as for "B" and "D".
        QVector<uint32_t> senders(kLinkDevTableSize, 0);
        senders[1] = 0xc0000226; // "A" names another address than its own
        BenchDiscovery::Devices devices = BenchDiscovery::fromTable(table, senders);
        QCOMPARE(devices.ids, (QStringList{"B", "A", "D"}));
        QCOMPARE(devices.ips, (QList<uint32_t>{0xc0000215, 0xc0000226, 0xc0000219}));
        QCOMPARE(BenchDiscovery::ipOf(devices, QStringLiteral("D")), 0xc0000219u);
        // "C" was skipped for its empty board model, so it is as unknown as a missing name, and 0
        // stands for no address.
        QCOMPARE(BenchDiscovery::ipOf(devices, QStringLiteral("C")), 0u);
        QCOMPARE(BenchDiscovery::ipOf(devices, QString()), 0u);
        // The id list already has one empty entry for each device before identify runs, which
        // keeps the indexes aligned.
        QCOMPARE(devices.devIds, (QStringList{"", "", ""}));

        const QHash<uint32_t, QString> heard{{0xc0000215, "dev-b"}, {0xc0000226, "dev-a"}};
        // The lookup goes by the address in the list. "A" is found at its sender address ending in
        // 26, not at the one ending in 16 that it named; "D" is heard by no one and stays empty.
        BenchDiscovery::identify(&devices, [&heard](uint32_t ip) { return heard.value(ip); });
        QCOMPARE(devices.devIds, (QStringList{"dev-b", "dev-a", ""}));
    }

    // A registered device whose address is in question at discovery time is no one's match: the
    // host heard there gets nothing, neither by that id nor at its discovery address.
    void discoveryTakesNoQuestionedHolder()
    {
        BenchDiscovery::Devices devices;
        devices.ids = QStringList{"A", "B"};
        devices.ips = QList<uint32_t>{0xc0000216, 0xc0000215};
        const QHash<uint32_t, QString> heard{{0xc0000216, "dev-a"}, {0xc0000215, "dev-b"}};
        // The last function answers whether a registered device's address is settled. It says no
        // for dev-b, so "B" gets no id and is marked as questioned.
        BenchDiscovery::identify(
            &devices, [&heard](uint32_t ip) { return heard.value(ip); },
            [](const QString &devId) { return devId != QLatin1String("dev-b"); });
        QCOMPARE(devices.devIds, (QStringList{"dev-a", ""}));
        QCOMPARE(devices.questioned, (QList<bool>{false, true}));
        // The second lookup reports nobody at any address. A plain unregistered device would then
        // be reached at its discovery address, so the 0 for "B" comes from the questioned mark.
        const BenchDiscovery::Addresses addresses(
            devices, [](const QString &devId) { return devId == QLatin1String("dev-a") ? 0xc0000216u : 0u; },
            [](uint32_t) { return QString(); });
        QCOMPARE(addresses.addressOf(QStringLiteral("A")), 0xc0000216u);
        QCOMPARE(addresses.addressOf(QStringLiteral("B")), 0u);
    }

    // Where the bench's request to a discovered device goes at the moment it leaves: by the id
    // of the registered device it was, wherever that one is heard now; a device registered
    // nowhere at its discovery address while no registered device is heard there.
    void benchAddresses_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<uint32_t>("now"); // where "dev-a" is heard now (0: nowhere, in question)
        QTest::addColumn<QString>("heardAtDiscoveryAddressOfB"); // registered device at B's address now
        QTest::addColumn<uint32_t>("expected");
        QTest::newRow("registered, still there") << "A" << 0xc0000216u << "" << 0xc0000216u;
        QTest::newRow("registered, moved") << "A" << 0xc0000230u << "" << 0xc0000230u;
        // A registered device that is heard nowhere gives 0; there is no falling back to its
        // discovery address.
        QTest::newRow("registered, nowhere now") << "A" << 0u << "" << 0u;
        // The address in "now" belongs to dev-a alone, so "B" still resolves to its own discovery
        // address.
        QTest::newRow("unregistered, its address free") << "B" << 0xc0000216u << "" << 0xc0000215u;
        QTest::newRow("unregistered, another device there now") << "B" << 0xc0000216u << "dev-c" << 0u;
        QTest::newRow("not in the list") << "Z" << 0xc0000216u << "" << 0u;
        QTest::newRow("no name") << "" << 0xc0000216u << "" << 0u;
    }
    void benchAddresses()
    {
        QFETCH(QString, host);
        QFETCH(uint32_t, now);
        QFETCH(QString, heardAtDiscoveryAddressOfB);
        BenchDiscovery::Devices devices;
        devices.ids = QStringList{"A", "B"};
        devices.ips = QList<uint32_t>{0xc0000216, 0xc0000215};
        // The empty id makes "B" an unregistered device. The questioned list is not filled here,
        // and "B" must still count as not questioned.
        devices.devIds = QStringList{"dev-a", ""};
        QStringList asked;
        const BenchDiscovery::Addresses addresses(
            devices,
            [&](const QString &devId) {
                // Each id asked for is recorded, so the test can also see that "B", unknown names
                // and the empty name cause no lookup by id.
                asked << devId;
                return devId == QLatin1String("dev-a") ? now : 0u;
            },
            [&](uint32_t ip) { return ip == 0xc0000215 ? heardAtDiscoveryAddressOfB : QString(); });
        QTEST(addresses.addressOf(host), "expected");
        // The registered device is asked for by its id, never by the host name.
        QCOMPARE(asked, host == QLatin1String("A") ? QStringList{"dev-a"} : QStringList());
    }

    // The source is kept only if it answers again and is never replaced by another device. The
    // test device is the first id that is not the source; -1 with an empty id means none.
    void discoveryChoice_data()
    {
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QString>("previousSrc");
        QTest::addColumn<int>("srcIndex");
        QTest::addColumn<QString>("srcId");
        QTest::addColumn<int>("testIndex");
        QTest::addColumn<QString>("testId");
        const QStringList abc{"A", "B", "C"};
        QTest::newRow("no answers, old ids cleared") << QStringList() << "A" << -1 << "" << -1 << "";
        // The source "B" sits at index 1, so the first other device is "A" at index 0.
        QTest::newRow("source answers again") << abc << "B" << 1 << "B" << 0 << "A";
        // The source takes index 0, so the choice moves on to "B" at index 1.
        QTest::newRow("source first") << abc << "A" << 0 << "A" << 1 << "B";
        QTest::newRow("no previous source") << abc << "" << -1 << "" << 0 << "A";
        QTest::newRow("stale source cleared") << abc << "Z" << -1 << "" << 0 << "A";
        QTest::newRow("only the source answers") << QStringList{"A"} << "A" << 0 << "A" << -1 << "";
    }
    void discoveryChoice()
    {
        QFETCH(QStringList, ids);
        QFETCH(QString, previousSrc);
        const BenchDiscovery::Choice choice = BenchDiscovery::choose(ids, previousSrc);
        QTEST(choice.srcIndex, "srcIndex");
        QTEST(choice.srcId, "srcId");
        QTEST(choice.testIndex, "testIndex");
        QTEST(choice.testId, "testId");
    }

    // The arguments stay a list, so the path "/d/x y.cfg" remains one argument despite its blank.
    // The address does not have a fixed place: it comes last when enabling control and uploading,
    // but before the type or the prefix in the other calls.
    void provisioningArguments()
    {
        const QString a = QStringLiteral("192.0.2.21");
        QCOMPARE(Provisioning::enableControlArguments(QStringLiteral("H"), a),
                 (QStringList{"1p", "2", "@", "H", a}));
        QCOMPARE(Provisioning::setTypeArguments(a, QStringLiteral("kvr208")),
                 (QStringList{"7p", "2", "@", a, "kvr208"}));
        QCOMPARE(Provisioning::setDeviceIdArguments(a, QStringLiteral("P"), QStringLiteral("010203")),
                 (QStringList{"6p", "2", "@", a, "P", "010203"}));
        QCOMPARE(Provisioning::uploadArguments(QStringLiteral("/d/x y.cfg"), QStringLiteral("/r"), a),
                 (QStringList{"2p", "2", "@", "/d/x y.cfg", "/r", "0", a}));
        QCOMPARE(Provisioning::restartArguments(a), (QStringList{"5p", "2", "@", a}));
        // Adding or losing a type code changes this count, so the number has to be changed along
        // with the list.
        QCOMPARE(Provisioning::typeCodes().size(), 27);
    }

    // The whole run as planned from the operator's choices: every step's arguments, or the text
    // of the check or step that refuses.
    void provisioningPlan_data()
    {
        using Provisioning::Request;
        QTest::addColumn<Provisioning::Request>("request");
        QTest::addColumn<QString>("refused");  // whole-run refusal text, or empty
        QTest::addColumn<QStringList>("runs"); // "fail text|arguments joined by blanks"

        const QString a = QStringLiteral("192.0.2.21");
        const QString enable = QString::fromUtf8("开启控制失败|1p 2 @ KVR208-a1b2c3 ") + a;
        const QString type = QString::fromUtf8("修改类型失败|7p 2 @ ") + a + " kvr208";
        const QString id = QString::fromUtf8("修改名称失败|6p 2 @ ") + a + " KVR208 010203";
        // Nothing follows the bar: a refused step stays in the plan with its fail text and an
        // empty argument list, and the other steps keep their arguments.
        const QString idRefused = QString::fromUtf8("修改名称失败|");

        // The same variable serves every row and is reset from goodRequest each time; without the
        // reset, a change would leak into the rows after it.
        Request r = goodRequest();
        QTest::newRow("MAC suffix") << r << "" << QStringList{enable, type, id};

        r = goodRequest();
        r.uploadI2s = r.uploadDsp = true;
        // The blanks around the name are trimmed before it is looked up in the listing and joined
        // to the folder.
        r.i2sFile = QStringLiteral(" i2s_a.cfg ");
        r.dspFile = QStringLiteral("dsp-96000.json");
        QTest::newRow("both uploads, I2S first")
            << r << ""
            << QStringList{
                   enable, type, id,
                   QString::fromUtf8("修改I2S配置失败|2p 2 @ /cfg/i2s_a.cfg /config/_i2s_oem.cfg 0 ") + a,
                   QString::fromUtf8("修改DSP配置失败|2p 2 @ /dsp/dsp-96000.json "
                                     "/usr/local/bin/dsp/defaultConfig.json-96000 0 ") +
                       a};

        r = goodRequest();
        r.uploadDsp = true;
        // The rate in the file name decides the target: dsp-48000.json goes to
        // defaultConfig.json-48000, dsp-96000.json to the name ending in 96000.
        r.dspFile = QStringLiteral("dsp-48000.json");
        QTest::newRow("48 kHz DSP file")
            << r << ""
            << QStringList{enable, type, id,
                           QString::fromUtf8("修改DSP配置失败|2p 2 @ /dsp/dsp-48000.json "
                                             "/usr/local/bin/dsp/defaultConfig.json-48000 0 ") +
                               a};

        r = goodRequest();
        // With a fixed suffix the typed text replaces the MAC bytes. It is trimmed, and the
        // underscore and lower case letters are kept.
        r.fixedSuffix = true;
        r.suffix = QStringLiteral(" 9f_x ");
        QTest::newRow("typed suffix")
            << r << ""
            << QStringList{enable, type, QString::fromUtf8("修改名称失败|6p 2 @ ") + a + " KVR208 9f_x"};

        r = goodRequest();
        r.fixedSuffix = true;
        r.suffix = QStringLiteral("000000");
        QTest::newRow("typed 000000 never runs") << r << "" << QStringList{enable, type, idRefused};

        r = goodRequest();
        // The last three bytes give 000000, which is refused just as when it is typed.
        r.mac = QStringLiteral("AA:BB:CC:00:00:00");
        QTest::newRow("MAC ending in zeros never runs") << r << "" << QStringList{enable, type, idRefused};

        r = goodRequest();
        r.mac = QStringLiteral("garbage");
        QTest::newRow("MAC not six bytes") << r << "" << QStringList{enable, type, idRefused};

        r = goodRequest();
        r.fixedSuffix = true;
        r.suffix = QStringLiteral("1 2;reboot");
        QTest::newRow("suffix with blanks and ;") << r << "" << QStringList{enable, type, idRefused};

        r = goodRequest();
        // A prefix of blanks is empty once trimmed and refuses the rename step alone, unlike an
        // empty typed suffix, which refuses the whole run.
        r.prefix = QStringLiteral("  ");
        QTest::newRow("empty prefix") << r << "" << QStringList{enable, type, idRefused};

        r = goodRequest();
        r.prefix = QStringLiteral("a/b");
        QTest::newRow("prefix outside its set") << r << "" << QStringList{enable, type, idRefused};

        r = goodRequest();
        r.hostName = QStringLiteral("x --all");
        r = goodRequest();
        r.prefix = QStringLiteral("--help");
        QTest::newRow("prefix like an option") << r << "" << QStringList{enable, type, idRefused};

        r = goodRequest();
        r.prefix = QStringLiteral("KVR208\n");
        // The operator's field is trimmed: the newline never reaches the tool.
        QTest::newRow("prefix ending in a newline") << r << "" << QStringList{enable, type, id};

        r = goodRequest();
        // The MAC is not trimmed as the prefix is, so the newline makes it unfit and the rename
        // has no suffix.
        r.mac = QStringLiteral("AA:BB:CC:01:02:03\n");
        QTest::newRow("MAC ending in a newline") << r << "" << QStringList{enable, type, idRefused};

        r = goodRequest();
        r.fixedSuffix = true;
        r.suffix = QStringLiteral("-rf");
        QTest::newRow("typed suffix like an option") << r << "" << QStringList{enable, type, idRefused};

        r = goodRequest();
        // The host name is not trimmed either. Only the enabling step uses it, so the type and
        // rename steps keep their arguments.
        r.hostName = QStringLiteral("KVR208-a1b2c3\n");
        QTest::newRow("host name ending in a newline")
            << r << "" << QStringList{QString::fromUtf8("开启控制失败|"), type, id};

        r = goodRequest();
        r.hostName = QStringLiteral("--help");
        QTest::newRow("host name like an option")
            << r << "" << QStringList{QString::fromUtf8("开启控制失败|"), type, id};

        r = goodRequest();
        // All three steps carry the address, so one bad address refuses each of them.
        r.address = QStringLiteral("192.0.2.21\n");
        QTest::newRow("address ending in a newline")
            << r << ""
            << QStringList{QString::fromUtf8("开启控制失败|"), QString::fromUtf8("修改类型失败|"), idRefused};

        r = goodRequest();
        r.hostName = QStringLiteral("x --all");
        QTest::newRow("host name with a blank")
            << r << "" << QStringList{QString::fromUtf8("开启控制失败|"), type, id};

        r = goodRequest();
        // The type must match a known code as a whole; a known code with more text after it does
        // not count.
        r.type = QStringLiteral("kvr208;x");
        QTest::newRow("unknown type")
            << r << "" << QStringList{enable, QString::fromUtf8("修改类型失败|"), id};

        r = goodRequest();
        r.address = QStringLiteral("0.0.0.0.1");
        QTest::newRow("bad address") << r << ""
                                     << QStringList{QString::fromUtf8("开启控制失败|"),
                                                    QString::fromUtf8("修改类型失败|"), idRefused};

        r = goodRequest();
        // A whole-run refusal leaves the step list empty, so not even the enabling step is
        // planned.
        r.inCache = false;
        QTest::newRow("not in the cache")
            << r << QString::fromUtf8("设备信息未刷新，请重新点击") << QStringList();

        r = goodRequest();
        // Two checks fail here, the cache and the missing I2S file name. The upload check speaks
        // first, so its text is the one returned.
        r.inCache = false;
        r.uploadI2s = true;
        QTest::newRow("I2S check text wins")
            << r << QString::fromUtf8("I2S配置文件不存在，请拷贝配置文件到对应目录") << QStringList();

        r = goodRequest();
        r.uploadI2s = true;
        r.i2sFile = QStringLiteral("../etc/passwd");
        // The name is put in the listing on purpose: the refusal then comes from the path in the
        // name, not from the file being absent.
        r.i2sListing << r.i2sFile;
        QTest::newRow("I2S name with a path")
            << r << QString::fromUtf8("I2S配置文件不存在，请拷贝配置文件到对应目录") << QStringList();

        r = goodRequest();
        r.uploadDsp = true;
        r.dspFile = QStringLiteral("other.json");
        QTest::newRow("DSP name not listed")
            << r << QString::fromUtf8("DSP配置文件不存在，请拷贝配置文件到对应目录") << QStringList();

        r = goodRequest();
        r.uploadDsp = true;
        r.dspFile = QStringLiteral("..");
        // Listed as well, so being in the listing is not enough for a name such as "..".
        r.dspListing << r.dspFile;
        QTest::newRow("DSP name ..") << r << QString::fromUtf8("DSP配置文件不存在，请拷贝配置文件到对应目录")
                                     << QStringList();

        r = goodRequest();
        r.fixedSuffix = true;
        // Blanks alone count as empty, and this is checked before any step is planned.
        r.suffix = QStringLiteral("   ");
        QTest::newRow("typed suffix empty") << r << QString::fromUtf8("设备ID后缀不能为空") << QStringList();
    }
    void provisioningPlan()
    {
        QFETCH(Provisioning::Request, request);
        QFETCH(QString, refused);
        QFETCH(QStringList, runs);
        // The two folders only become the front part of the upload paths; which files exist is
        // taken from the listings in the request, so neither folder has to be there.
        const Provisioning::Plan plan =
            Provisioning::plan(request, QStringLiteral("/cfg"), QStringLiteral("/dsp"));
        QCOMPARE(plan.failText, refused);
        // Each step is flattened to one text in the form of the "runs" column, so the comparison
        // covers the number of steps, their order, their fail texts and their arguments at once.
        QStringList got;
        for (const Provisioning::Step &step : plan.steps)
            got << step.failText + QLatin1Char('|') + step.arguments.join(QLatin1Char(' '));
        QCOMPARE(got, runs);
    }
};

QTEST_GUILESS_MAIN(TestFactoryTools)
#include "tst_factorytools.moc"
