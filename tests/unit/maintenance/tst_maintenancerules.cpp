/*
 * Checks the rules behind a device maintenance page by feeding literal inputs to free functions
 * and comparing exact results: display texts, firmware and model gates, request and reply
 * messages, host names and addresses, access codes, the base configuration text and the factory
 * reset sequence. Most tests are table driven: a slot ending in _data fills rows that the slot of
 * the same name fetches one at a time. No device is needed, since the reset test plays the device
 * with lambdas that record each request and return scripted answers. The access code tests share
 * one INI path in a temporary directory, and the reset test works on DeviceAccounts state that
 * outlives a row, so each puts its state back to a known start before checking.
 */
#include "app/accesscodes.h"
#include "app/settingskeys.h"
#include "core/deviceaccount.h"
#include "tools/core/baseconfigtext.h"
#include "tools/core/factoryreset.h"
#include "tools/core/maintenancerules.h"
#include "tools/core/opstable.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QtTest>

using namespace MaintenanceRules;

// Qt Test runs the private slots as tests; the members above them are helpers and are not run. One
// object serves the whole run, so what a test leaves in m_dir is still there for the next one.
class TestMaintenanceRules : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The same path on every call, and the file need not exist. Tests that use it remove it first,
    // so that entries written by an earlier test cannot decide the result.
    QString ini() const { return m_dir.filePath(QStringLiteral("UserConfig.ini")); }

    // Text that is not a JSON object gives an empty object instead of an error, so a typing
    // mistake in a row shows up as a missing key.
    static QJsonObject parse(const QString &text) { return QJsonDocument::fromJson(text.toUtf8()).object(); }

private slots:
    void shownTexts_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("shown");
        // The input is in thousandths and the result has at most one decimal, with no trailing
        // zero: 950 is 0.95, which rounds to 1.0 and is shown as "1".
        QTest::newRow("temp 950") << "temp"
                                  << "950"
                                  << "1";
        QTest::newRow("temp 455") << "temp"
                                  << "455"
                                  << "0.5";
        // A tie goes towards positive infinity: -250 is -0.25 and becomes -0.2, where rounding
        // away from zero would give -0.3.
        QTest::newRow("temp -250 rounds up") << "temp"
                                             << "-250"
                                             << "-0.2";
        QTest::newRow("temp empty") << "temp"
                                    << ""
                                    << "0";
        QTest::newRow("temp 45123") << "temp"
                                    << "45123"
                                    << "45.1";
        // Hours, minutes and seconds without zero padding: 3725 = 1 * 3600 + 2 * 60 + 5.
        QTest::newRow("uptime 3725") << "uptime"
                                     << "3725"
                                     << "1:2:5";
        QTest::newRow("uptime fraction") << "uptime"
                                         << "59.9"
                                         << "0:0:59";
        QTest::newRow("uptime 61") << "uptime"
                                   << "61"
                                   << "0:1:1";
        QTest::newRow("uptime a day, hours not wrapped") << "uptime"
                                                         << "86400"
                                                         << "24:0:0";
        QTest::newRow("uptime garbage") << "uptime"
                                        << "x"
                                        << "——";
        // "NaN" and "inf" can pass as valid floating-point numbers, so a successful conversion
        // alone is not enough; the value must also be finite before it is split into hours.
        QTest::newRow("uptime NaN") << "uptime"
                                    << "NaN"
                                    << "——";
        QTest::newRow("uptime inf") << "uptime"
                                    << "inf"
                                    << "——";
        QTest::newRow("uptime -inf") << "uptime"
                                     << "-inf"
                                     << "——";
        // 1e999 is beyond the range of a double, so it has to end up as the dashes like the
        // infinities above.
        QTest::newRow("uptime 1e999") << "uptime"
                                      << "1e999"
                                      << "——";
        // Finite, but just above the largest signed 64-bit integer (about 9.22e18). Converting
        // such a double to a 64-bit integer is undefined in C++, so the range has to be checked
        // before the conversion.
        QTest::newRow("uptime 9.3e18") << "uptime"
                                       << "9.3e18"
                                       << "——";
        QTest::newRow("uptime -9.3e18") << "uptime"
                                        << "-9.3e18"
                                        << "——";
        // The line feed at the end of the input must not spoil the number. The value is divided by
        // 1000, so 816000000 gives 816000.
        QTest::newRow("clk with line break") << "clk"
                                             << "816000000\n"
                                             << "816000";
        // Division by 1000 cuts off the rest: 1999 gives 1, not 2.
        QTest::newRow("clk truncated") << "clk"
                                       << "1999"
                                       << "1";
    }

    void shownTexts()
    {
        QFETCH(QString, kind);
        QFETCH(QString, input);
        QFETCH(QString, shown);
        // The kind column picks the function under test; whatever is neither "temp" nor "uptime"
        // goes to cpuClockKHzText, so a misspelt kind would land there too.
        const QString got = kind == QLatin1String("temp")     ? temperatureText(input)
                            : kind == QLatin1String("uptime") ? uptimeText(input)
                                                              : cpuClockKHzText(input);
        QCOMPARE(got, shown);
    }

    // Versions compare as dotted numbers, not as text.
    void firmwareGates()
    {
        QVERIFY(showsStreamDscp(QStringLiteral("3.1.4")));
        QVERIFY(showsStreamDscp(QStringLiteral("3.2.0")));
        // Compared as text, "3.1.10" would sort before "3.1.4" because '1' is less than '4'; as
        // numbers 10 is greater than 4, so the gate is open.
        QVERIFY(showsStreamDscp(QStringLiteral("3.1.10")));
        QVERIFY(!showsStreamDscp(QStringLiteral("3.1.3")));
        QVERIFY(hasCpuClock(QStringLiteral("kvr08d"), QStringLiteral("3.1.4.10")));
        QVERIFY(hasCpuClock(QStringLiteral("kvr08d"), QStringLiteral("3.1.4.6")));
        QVERIFY(!hasCpuClock(QStringLiteral("kvr08d"), QStringLiteral("3.1.4.5")));
        QVERIFY(!hasCpuClock(QStringLiteral("pyx2"), QStringLiteral("4.0.0")));
        QVERIFY(canWriteBaseConfig(QStringLiteral("pyx2"), QStringLiteral("3.0.0")));
        // The same trap in the first part: as text "10.0.0" would come before "3.0.0" and the
        // device would be refused.
        QVERIFY(canWriteBaseConfig(QStringLiteral("pyx2"), QStringLiteral("10.0.0")));
        QVERIFY(!canWriteBaseConfig(QStringLiteral("pyx2"), QStringLiteral("2.9.9")));
        QVERIFY(!canWriteBaseConfig(QStringLiteral("kvr208"), QStringLiteral("3.0.0")));
    }

    void cpuClockRequests()
    {
        // "Default" is sent as 0 and a listed clock as its own number. -1 means that there is
        // nothing valid to send, so 0 must not be taken for a failure.
        QCOMPARE(cpuKHzToSend(QStringLiteral("Default"), 0), 0);
        QCOMPARE(cpuKHzToSend(QStringLiteral("600000"), 2), 600000);
        QCOMPARE(cpuKHzToSend(QStringLiteral("123"), 3), -1);
        // Both messages are compared as exact text, so key order and spacing count. The clock
        // travels as a JSON string: 0 becomes "0".
        QCOMPARE(msgGetCpuKHz(), QStringLiteral(R"({"name":"cpuKHz","ops":"getOemData"})"));
        QCOMPARE(msgSetCpuKHz(0), QStringLiteral(R"({"name":"cpuKHz","ops":"setOemData","val":"0"})"));
    }

    void settingReplies_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("value");
        // The ops name decides which key holds the value: "dscp" for setDscp, "val" for setPtpDscp
        // and setPtpDomain.
        QTest::newRow("dscp") << R"({"ops":"setDscp","result":"succ","dscp":"46"})" << 46;
        QTest::newRow("ptp dscp") << R"({"ops":"setPtpDscp","result":"succ","val":"63"})" << 63;
        // A DSCP has six bits, so 63 is the largest value and 64 yields -1, the result for every
        // refused reply.
        QTest::newRow("ptp dscp too big") << R"({"ops":"setPtpDscp","result":"succ","val":"64"})" << -1;
        QTest::newRow("domain 63") << R"({"ops":"setPtpDomain","result":"succ","val":"63"})" << 63;
        QTest::newRow("domain 100") << R"({"ops":"setPtpDomain","result":"succ","val":"100"})" << 100;
        QTest::newRow("domain 127") << R"({"ops":"setPtpDomain","result":"succ","val":"127"})" << 127;
        // The domain has a wider range than the DSCP: 100 and 127 pass, 128 does not. One shared
        // upper limit for both settings would break one group of rows.
        QTest::newRow("domain 128") << R"({"ops":"setPtpDomain","result":"succ","val":"128"})" << -1;
        QTest::newRow("domain negative") << R"({"ops":"setPtpDomain","result":"succ","val":"-1"})" << -1;
        QTest::newRow("not a number") << R"({"ops":"setDscp","result":"succ","dscp":"x"})" << -1;
        QTest::newRow("wrong key") << R"({"ops":"setDscp","result":"succ","val":"3"})" << -1;
        // The value may come as a JSON number as well as a string.
        QTest::newRow("a JSON number") << R"({"ops":"setDscp","result":"succ","dscp":12})" << 12;
        QTest::newRow("JSON number 1e30") << R"({"ops":"setDscp","result":"succ","dscp":1e30})" << -1;
        QTest::newRow("JSON number -1e30") << R"({"ops":"setPtpDomain","result":"succ","val":-1e30})" << -1;
        // 4294967308 is 2^32 + 12. Cut down to 32 bits it would become 12, a valid DSCP, so the
        // range must be checked before the number is narrowed to int.
        QTest::newRow("JSON number 2^32 + 12")
            << R"({"ops":"setDscp","result":"succ","dscp":4294967308})" << -1;
        QTest::newRow("INT_MIN") << R"({"ops":"setPtpDscp","result":"succ","val":"-2147483648"})" << -1;
        QTest::newRow("ten digits") << R"({"ops":"setPtpDscp","result":"succ","val":"9999999999"})" << -1;
    }

    void settingReplies()
    {
        QFETCH(QString, reply);
        QFETCH(int, value);
        QCOMPARE(settingReplyValue(parse(reply)), value);
    }

    void requests()
    {
        // The expected text has its keys in alphabetical order, devId, dscp, ops, which is also
        // the order in which QJsonObject stores them.
        QCOMPARE(pageRequest("setDscp", QStringLiteral("D1"), "dscp", QStringLiteral("46")),
                 QStringLiteral(R"({"devId":"D1","dscp":"46","ops":"setDscp"})"));
        // Without a key and value the request holds just the device and the operation, with no
        // empty entry added.
        QCOMPARE(pageRequest("getDebugInfo", QStringLiteral("D1")),
                 QStringLiteral(R"({"devId":"D1","ops":"getDebugInfo"})"));
        QCOMPARE(startSshCommand(QStringLiteral("dev1")), QStringLiteral("hostname=dev1 startSsh"));
    }

    // startSshCommand puts the name into a line whose words are separated by blanks, as in
    // "hostname=dev1 startSsh". A blank, tab or line feed inside a name would therefore start a
    // new word or line in that command.
    void hostNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "KVR-0001" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blank inside") << "dev1 reboot" << false;
        QTest::newRow("tab") << "dev1\tx" << false;
        QTest::newRow("line feed") << "dev1\nhostname=x" << false;
        // The length 3 is given explicitly; without it the conversion would stop at the NUL and
        // the row would test the plain name "a".
        QTest::newRow("nul") << QString::fromLatin1("a\0b", 3) << false;
        QTest::newRow("too long") << QString(64, QLatin1Char('a')) << false;
    }

    void hostNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, valid);
        QCOMPARE(isValidHostName(name), valid);
    }

    // The console's address: four decimal parts or nothing; every other form that the system's
    // resolver would turn into some host is refused.
    void consoleAddresses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("host"); // empty: refused
        QTest::newRow("plain") << "192.0.2.10" << "192.0.2.10";
        QTest::newRow("blanks around") << " 192.0.2.10\t" << "192.0.2.10";
        // Some resolvers read a leading zero as octal, which would turn 010 into 8. Here the part
        // is decimal and gives 10.
        QTest::newRow("leading zero is decimal") << "192.0.2.010" << "192.0.2.10";
        QTest::newRow("top of the range") << "255.255.255.254" << "255.255.255.254";
        // The classic inet_aton rules accept fewer than four parts and would expand this to
        // 10.0.0.1.
        QTest::newRow("two parts") << "10.1" << "";
        QTest::newRow("three parts") << "192.0.2" << "";
        QTest::newRow("five parts") << "192.0.2.10.1" << "";
        QTest::newRow("one number") << "3221225994" << "";
        QTest::newRow("hexadecimal part") << "0x7f.0.0.1" << "";
        QTest::newRow("hexadecimal short") << "0x7f.1" << "";
        QTest::newRow("part above 255") << "192.0.2.256" << "";
        // A part may have three digits at most, even when its value would fit: 0010 is refused
        // although 010 is accepted.
        QTest::newRow("four digits") << "192.0.2.0010" << "";
        QTest::newRow("empty part") << "192..2.10" << "";
        QTest::newRow("trailing dot") << "192.0.2.10." << "";
        QTest::newRow("sign") << "192.0.2.+10" << "";
        QTest::newRow("negative") << "192.0.2.-1" << "";
        QTest::newRow("blank inside") << "192.0. 2.10" << "";
        QTest::newRow("host name") << "localhost" << "";
        QTest::newRow("IPv6") << "::1" << "";
        QTest::newRow("port attached") << "192.0.2.10:1000" << "";
        // Unicode counts these characters as digits, so a check like QChar::isDigit would let them
        // through; just ASCII 0 to 9 may pass.
        QTest::newRow("Arabic-Indic digits") << QString::fromUtf8("١٩٢.0.2.10") << "";
        QTest::newRow("all zero") << "0.0.0.0" << "";
        QTest::newRow("empty") << "" << "";
    }

    void consoleAddresses()
    {
        QFETCH(QString, text);
        QFETCH(QString, host);
        // A marker value that shows whether consoleAddress wrote to its output. On a refused text
        // the caller's variable must keep what it held.
        quint32 ip = 0xdeadbeef;
        QCOMPARE(consoleAddress(text, &ip), !host.isEmpty());
        if (host.isEmpty()) {
            QCOMPARE(ip, 0xdeadbeefu);
            return;
        }
        QCOMPARE(QHostAddress(ip).toString(), host);
    }

    // The shipped codes, trimmed, each to its mode; a setting replaces one.
    void accessCodes_data()
    {
        QTest::addColumn<QString>("entered");
        // The enum is carried as int, so it needs no metatype registration for the data table.
        QTest::addColumn<int>("action");
        QTest::newRow("1396") << " 1396 " << int(AccessAction::UserMode1);
        QTest::newRow("274615") << "274615" << int(AccessAction::UserMode1);
        QTest::newRow("5230") << "5230" << int(AccessAction::UserMode2);
        QTest::newRow("4719") << "4719" << int(AccessAction::NormalMode);
        QTest::newRow("6053") << "6053" << int(AccessAction::HiddenFeature);
        QTest::newRow("wrong") << "1234" << int(AccessAction::Wrong);
        QTest::newRow("empty") << "" << int(AccessAction::Wrong);
    }

    void accessCodes()
    {
        QFETCH(QString, entered);
        QFETCH(int, action);
        // Without the file no code is replaced, so the shipped ones apply in every row.
        QFile::remove(ini());
        QCOMPARE(int(accessAction(AccessCodes(ini()), entered)), action);
        QVERIFY(AccessCodes(ini()).accepts(SettingsKeys::AccessConfigAdmin, QStringLiteral("5230")));
    }

    void accessCodeFromSettings()
    {
        QFile::remove(ini());
        {
            QSettings s(ini(), QSettings::IniFormat);
            s.setValue(QStringLiteral("access/maintenanceOem"),
                       AccessCodes::makeEntry(QStringLiteral("8888")));
        }
        // A replacement takes the place of the shipped code and is not added beside it: the new
        // code opens UserMode2, and the old one is now wrong.
        QCOMPARE(int(accessAction(AccessCodes(ini()), QStringLiteral("8888"))), int(AccessAction::UserMode2));
        QCOMPARE(int(accessAction(AccessCodes(ini()), QStringLiteral("5230"))), int(AccessAction::Wrong));
        // The administrator's own key still has the shipped code.
        QVERIFY(AccessCodes(ini()).accepts(SettingsKeys::AccessConfigAdmin, QStringLiteral("5230")));
    }

    void modes()
    {
        // Mode 1 shows the console panel and mode 2 the configuration panel, not both at once. The
        // numbers 0 and 3 have neither, and modeView must still return a usable value for them.
        QVERIFY(modeView(1).consolePanel && !modeView(1).configPanel && modeView(1).model);
        QVERIFY(modeView(2).configPanel && !modeView(2).consolePanel && !modeView(2).model &&
                modeView(2).testButtons);
        for (int m : {0, 3}) {
            const ModeView v = modeView(m);
            QVERIFY(!v.consolePanel && !v.configPanel && !v.forceDscpRow && !v.oemCode && !v.model);
        }
    }

    void baseConfigParse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("values");
        // Stands for an empty field. A result has ten fields in a fixed order whatever the text
        // contains, so callers can index it without checking its size.
        const QString b;
        QTest::newRow("three lines") << "chNum_phyRx=8\nchNum_phyTx=8\nsampleRate=48000"
                                     << QStringList{"8", "8", b, b, "48000", b, b, b, b, b};
        // A text without any line feed counts as no configuration at all, even if it holds a valid
        // pair. The row above shows that the last line itself needs no line feed once the text has
        // one.
        QTest::newRow("no line feed") << "chNum_phyRx=8" << QStringList{b, b, b, b, b, b, b, b, b, b};
        // The value ends at the second equals sign: "mclk=24576000=x" gives 24576000.
        QTest::newRow("second equals") << "mclk=24576000=x\n"
                                       << QStringList{b, b, b, b, b, b, b, "24576000", b, b};
        // Lines without an equals sign, unknown keys and empty lines are passed over. Of the two
        // fmtType lines the last one counts.
        QTest::newRow("later wins, junk skipped") << "fmtType=tdm\nnoequals\nother=1\n\nfmtType=i2s\n"
                                                  << QStringList{b, b, b, b, b, "i2s", b, b, b, b};
    }

    void baseConfigParse()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, values);
        QCOMPARE(BaseConfigText::parse(text), values);
    }

    void baseConfigBuild()
    {
        const QString b;
        // Empty fields get no line of their own, so the device is sent just the keys that have a
        // value.
        QCOMPARE(BaseConfigText::build({"8", "8", b, b, "48000", b, b, b, b, b}),
                 QStringLiteral("chNum_phyRx=8\nchNum_phyTx=8\nsampleRate=48000\n"));
        const QStringList all{"2", "2", "2", "2", "48000", "tdm", "1", "12288000", "0", "1"};
        const QString text = BaseConfigText::build(all);
        // Ten lines but nine line feeds: the tenth field is written without one, while the shorter
        // text above ends with a line feed after sampleRate. The text still parses back to the
        // same ten values.
        QCOMPARE(text.count(QLatin1Char('\n')), 9);
        QVERIFY(text.endsWith(QLatin1String("inv_bclk=1")));
        QCOMPARE(BaseConfigText::parse(text), all);
        // An edited text box wins unless it holds "Not"; an untouched one sends the grid.
        QCOMPARE(BaseConfigText::textToSend("typed=1\n", "a=1\n", all), QStringLiteral("typed=1\n"));
        // The box differs from the text it was filled with, which would make it an edit, but it
        // contains "Not", so the message is not sent as a configuration and the grid is used.
        QCOMPARE(BaseConfigText::textToSend("Not supported", "a=1\n", all), text);
        QCOMPARE(BaseConfigText::textToSend("a=1\n", "a=1\n", all), text);
        QVERIFY(BaseConfigText::isBlank(BaseConfigText::build({b, b, b, b, b, b, b, b, b, b})));
        QVERIFY(BaseConfigText::isBlank(QStringLiteral(" \n\t")));
    }

    // The device's text changed under the grid: its values come in, the user's changes stay (one
    // cleared by the user stays cleared).
    void baseConfigCarriesEdits()
    {
        const QString b;
        const QStringList read{"2", "2", b, b, "48000", b, b, b, b, b};
        const QStringList grid{"2", "1", b, b, "48000", b, b, b, b, b};
        const QStringList device{"2", "2", b, b, "96000", "tdm", b, b, b, b};
        // Each field is decided by comparing read with grid. Field 1 went from "2" to "1", so the
        // user's "1" stays; field 4 is "48000" in both, so the device's new "96000" comes in.
        QCOMPARE(BaseConfigText::carryEdits(read, grid, device),
                 QStringList({"2", "1", b, b, "96000", "tdm", b, b, b, b}));
        // An empty field in the grid is an edit too when the read value was not empty. Treating
        // empty as "no change" would bring the device's "2" back.
        const QStringList cleared{b, "2", b, b, "48000", b, b, b, b, b};
        QCOMPARE(BaseConfigText::carryEdits(read, cleared, device),
                 QStringList({b, "2", b, b, "96000", "tdm", b, b, b, b}));
        QCOMPARE(BaseConfigText::carryEdits(read, read, device), device);
    }

    void baseConfigChoices()
    {
        // The choices depend on the model as well as on the number: 0 gives nine entries for
        // kvr08d but the single entry "0" for pyx2dp.
        QCOMPARE(BaseConfigText::choices(0, QStringLiteral("kvr08d")).size(), 9);
        QCOMPARE(BaseConfigText::choices(2, QStringLiteral("kvr08d")).size(), 5);
        QCOMPARE(BaseConfigText::choices(0, QStringLiteral("pyx2dp")), QStringList{QStringLiteral("0")});
        QCOMPARE(BaseConfigText::choices(6, QStringLiteral("pyx2")).size(), 11);
    }

    void opsTable()
    {
        QStringList seen;
        // The handlers capture seen by reference, so the list must be declared first and outlive
        // the table.
        const OpsTable table{{"getCfg", [&](const QJsonObject &o) { seen << o.value("cfg").toString(); }},
                             {"setCfg", [&](const QJsonObject &) { seen << QStringLiteral("set"); }}};
        QVERIFY(table.dispatch(parse(R"({"ops":"getCfg","cfg":"x"})")));
        QVERIFY(table.dispatch(parse(R"({"ops":"setCfg"})")));
        // Names are matched with their case. An unknown name or an object without "ops" returns
        // false and runs no handler, as the final comparison of seen confirms.
        QVERIFY(!table.dispatch(parse(R"({"ops":"getcfg"})")));
        QVERIFY(!table.dispatch(QJsonObject()));
        QCOMPARE(seen, (QStringList{QStringLiteral("x"), QStringLiteral("set")}));
    }

    // The factory reset's steps with a scripted device: the older spelling only after an
    // unanswered first request, the units only after "succ", and nothing more once cancelled
    // during an exchange (which itself finishes). The run names boards, never addresses; a device
    // that leaves its address (gone, moved, in question) gets nothing more and the run fails.
    void factoryResetSteps_data()
    {
        QTest::addColumn<QStringList>("answers");  // the device's, in order
        QTest::addColumn<int>("cancelDuring");     // the exchange (1-based) during which the page closes; 0 never
        QTest::addColumn<int>("leaveDuring");      // the exchange during which the device leaves; 0 never
        QTest::addColumn<uint>("leaveTo");         // its address after that (0: none)
        QTest::addColumn<QStringList>("sent");     // "ops@board"
        QTest::addColumn<bool>("succeeded");
        QTest::addColumn<bool>("notThere"); // the run ended because the device left
        const QString none = QStringLiteral("ERR:No Return With 2000ms");
        const QString succ = QStringLiteral(R"({"ops":"resetFactory","result":"succ"})");
        // Just the first request has a scripted answer; both units get the "No Return" text. The
        // run still succeeds, because the result is decided by the device's own board.
        QTest::newRow("answered") << QStringList{succ} << 0 << 0 << 0u
                                  << QStringList{"resetFactory@own", "resetFactory@host", "resetFactory@ext"}
                                  << true << false;
        QTest::newRow("older spelling answers")
            << QStringList{none, succ} << 0 << 0 << 0u
            << QStringList{"resetFactory@own", "resetFacotry@own", "resetFactory@host", "resetFactory@ext"}
            << true << false;
        QTest::newRow("neither answered")
            << QStringList{none, none} << 0 << 0 << 0u << QStringList{"resetFactory@own", "resetFacotry@own"}
            << false << false;
        QTest::newRow("refused") << QStringList{R"({"ops":"resetFactory","result":"fail"})"} << 0 << 0 << 0u
                                 << QStringList{"resetFactory@own"} << false << false;
        QTest::newRow("closed during the first")
            << QStringList{none} << 1 << 0 << 0u << QStringList{"resetFactory@own"} << false << false;
        // Cancelling does not undo an exchange under way: its "succ" still counts, so the run is
        // successful, but the units are no longer asked.
        QTest::newRow("closed during the older spelling")
            << QStringList{none, succ} << 2 << 0 << 0u << QStringList{"resetFactory@own", "resetFacotry@own"}
            << true << false;
        QTest::newRow("closed during the first answered")
            << QStringList{succ} << 1 << 0 << 0u << QStringList{"resetFactory@own"} << true << false;
        QTest::newRow("closed during a unit")
            << QStringList{succ, succ} << 2 << 0 << 0u << QStringList{"resetFactory@own", "resetFactory@host"}
            << true << false;
        // The -1 makes the address 0 before the first exchange, so nothing may be sent at all.
        QTest::newRow("no address from the start")
            << QStringList{succ} << 0 << -1 << 0u << QStringList{} << false << true;
        QTest::newRow("moved during the unanswered first")
            << QStringList{none, succ} << 0 << 1 << 0xc000020bu << QStringList{"resetFactory@own"} << false
            << true;
        QTest::newRow("in question during the unanswered first")
            << QStringList{none, succ} << 0 << 1 << 0u << QStringList{"resetFactory@own"} << false << true;
        // Two unanswered requests alone are a plain failure, as in "neither answered". Here the
        // device has also left its address, and the reply must say so by being kNotThere.
        QTest::newRow("moved during the unanswered older spelling")
            << QStringList{none, none} << 0 << 2 << 0xc000020bu
            << QStringList{"resetFactory@own", "resetFacotry@own"} << false << true;
        // The device confirmed the reset before it was found to have moved. The units are skipped,
        // yet the run stays a success and is not reported as "not there".
        QTest::newRow("moved before the units")
            << QStringList{succ} << 0 << 1 << 0xc000020bu << QStringList{"resetFactory@own"} << true << false;
    }

    void factoryResetSteps()
    {
        QFETCH(QStringList, answers);
        QFETCH(int, cancelDuring);
        QFETCH(int, leaveDuring);
        QFETCH(uint, leaveTo);
        QFETCH(QStringList, sent);
        QFETCH(bool, succeeded);
        QFETCH(bool, notThere);
        JobCancel cancel;
        QStringList asked;
        uint32_t address = leaveDuring < 0 ? 0 : 0xc000020a;
        const auto board = [](const DeviceTarget &t) {
            switch (t.board) {
            case DeviceBoard::Own:
                return QStringLiteral("own");
            case DeviceBoard::Companion:
                return QStringLiteral("companion");
            case DeviceBoard::HostUnit:
                return QStringLiteral("host");
            case DeviceBoard::ExtUnit:
                return QStringLiteral("ext");
            }
            return QString();
        };
        const auto exchange = [&](const QString &text, const DeviceTarget &to) {
            // Any device other than "dev" puts its id in front of the entry, so a request to the
            // wrong device cannot match the expected list.
            asked << (to.devId == QLatin1String("dev") ? QString() : to.devId) +
                         QJsonDocument::fromJson(text.toUtf8()).object().value("ops").toString() +
                         QLatin1Char('@') + board(to);
            // The request is already in the list, so its size is the 1-based number of this
            // exchange. Cancelling and leaving happen before the answer is returned, as they would
            // while a real request is still waiting.
            if (asked.size() == cancelDuring)
                cancel.cancel();
            if (asked.size() == leaveDuring)
                address = leaveTo;
            // Past the end of the script the device is silent. Rows therefore list just the
            // answers that matter to them.
            return answers.value(asked.size() - 1, QStringLiteral("ERR:No Return With 2000ms"));
        };
        const auto addressOf = [&](const DeviceTarget &) { return address; };
        // The accounts outlive a row, and a failed comparison returns before the clear at the end,
        // so a clean start cannot rely on the previous row.
        DeviceAccounts::clear();
        DeviceAccounts::heard(QStringLiteral("dev"), 0xC0000213, 0);
        DeviceAccounts::heard(QStringLiteral("dev"), 0xC0000213, 1000);
        const QString reply = FactoryReset::run(
            {QStringLiteral("dev"), DeviceBoard::Own},
            {{QStringLiteral("dev"), DeviceBoard::HostUnit}, {QStringLiteral("dev"), DeviceBoard::ExtUnit}},
            cancel, exchange, addressOf);
        QCOMPARE(asked, sent);
        QCOMPARE(FactoryReset::succeeded(reply), succeeded);
        // Compared in both directions, so a failure for another reason must not be reported as a
        // device that left.
        QCOMPARE(reply == QLatin1String(FactoryReset::kNotThere), notThere);
        // Reset, it may come back elsewhere: another host naming it meanwhile is not it.
        DeviceAccounts::heard(QStringLiteral("dev"), 0xC000021E, 1500);
        QCOMPARE(DeviceAccounts::state(QStringLiteral("dev")) == DeviceAccounts::State::Disputed, succeeded);
        DeviceAccounts::clear();
    }
};

// Starts a QCoreApplication without a GUI, so the tests also run where there is no display. The
// moc include is needed because the Q_OBJECT class is defined in a source file and not in a
// header.
QTEST_GUILESS_MAIN(TestMaintenanceRules)
#include "tst_maintenancerules.moc"
