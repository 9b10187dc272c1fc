// The topology command language: what each command puts into the tables, what is refused, and
// the configuration built from the tables.

#include "dsp/defaultconfig/core/topologycommands.h"

#include <QJsonDocument>
#include <QtTest>

namespace {

// Joins in the order given. An empty list gives an empty string, which describe() takes as the
// sign to leave that table out.
QString keys(const QList<int> &list)
{
    QStringList out;
    for (int k : list)
        out << QString::number(k);
    return out.join(QLatin1Char(','));
}

// The tables in one line, empty tables left out: "inComm=0,1 inCore=2:1 matrix=0>4 shared=1".
QString describe(const TopologyTables &t)
{
    // Sections are added in a fixed order and joined by single spaces, so the strings expected in
    // parse_data() must follow the same order: comm, proc, core, matrix, shared.
    QStringList parts;
    auto add = [&](const char *name, const QString &value) {
        if (!value.isEmpty())
            parts << QLatin1String(name) + QLatin1Char('=') + value;
    };
    add("inComm", keys(t.inCommMap.keys()));
    add("outComm", keys(t.outCommMap.keys()));
    add("inProc", keys(t.inProcMap.keys()));
    add("outProc", keys(t.outProcMap.keys()));
    // The two core tables map a channel to a core number, so unlike the comm and proc tables their
    // values are shown too: channel 2 on core 1 reads "2:1".
    for (const auto &[name, map] :
         {std::pair<const char *, const QMap<int, int> *>{"inCore", &t.inCoreMap},
          std::pair<const char *, const QMap<int, int> *>{"outCore", &t.outCoreMap}}) {
        QStringList pairs;
        for (auto it = map->begin(); it != map->end(); ++it)
            pairs << QStringLiteral("%1:%2").arg(it.key()).arg(it.value());
        add(name, pairs.join(QLatin1Char(',')));
    }
    // matrixMap is keyed by output and holds the set of its inputs, but the text puts the input
    // first. Pairs come out ordered by output, then input: inputs 0 and 2 on output 1 give
    // "0>1,2>1".
    QStringList crosspoints;
    for (auto it = t.matrixMap.begin(); it != t.matrixMap.end(); ++it) {
        QList<int> inputs = it.value().values();
        // A QSet has no defined iteration order. Without the sort the same table could give
        // different strings from run to run.
        std::sort(inputs.begin(), inputs.end());
        for (int i : inputs)
            crosspoints << QStringLiteral("%1>%2").arg(i).arg(it.key());
    }
    add("matrix", crosspoints.join(QLatin1Char(',')));
    QList<int> shared = t.gainSharedSet.values();
    std::sort(shared.begin(), shared.end());
    add("shared", keys(shared));
    return parts.join(QLatin1Char(' '));
}

// Indexes used in this file: 0 is the input node, 1 the matrix, 2 the output node. A missing array
// or an index out of range gives an empty object rather than a crash, so a test of size 0 alone
// does not prove that the node is there.
QJsonObject node(const QJsonObject &config, int index)
{
    return config.value(QLatin1String("nodeArr")).toArray().at(index).toObject();
}

// Each step of the chain turns a missing or wrongly typed value into an empty one, so an absent
// portArr looks the same as an empty one here.
QJsonArray ports(const QJsonObject &config, int index)
{
    return node(config, index)
        .value(QLatin1String("obj"))
        .toObject()
        .value(QLatin1String("portArr"))
        .toArray();
}

// Text that is not valid JSON gives an empty object, with no error reported. Callers that compare
// against the result should check first that it is not empty.
QJsonObject parseObject(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

// Each test fills a TopologyTables of its own, so the tests share no state and can run in any
// order.
class TestTopologyCommands : public QObject
{
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("refused");
        QTest::addColumn<QString>("tables");

        // An accepted row expects no refused text. The tables are given in the format of
        // describe().
        auto ok = [](const char *name, const QString &text, const char *tables) {
            QTest::newRow(name) << text << true << QString() << QString::fromLatin1(tables);
        };
        // With one command in the text, the refused command is expected back whole but trimmed.
        // Rows with several commands name the refused one themselves. The tables column stays
        // empty because parse() does not compare the tables after a refusal.
        auto bad = [](const char *name, const QString &text, const QString &refused = QString()) {
            QTest::newRow(name) << text << false << (refused.isEmpty() ? text.trimmed() : refused)
                                << QString();
        };

        ok("empty text", QString(), "");
        // Splitting at "@" leaves only blank pieces here, and those are skipped, not refused.
        ok("blank text and empty commands", QStringLiteral(" \n@@ @"), "");
        ok("comm range", QStringLiteral(R"(comm#in#0-3#{"gainDb":"0","mute":"1"})"), "inComm=0,1,2,3");
        ok("comm list out", QStringLiteral("comm#out#1,3#{}"), "outComm=1,3");
        ok("comm star list", QStringLiteral("comm#in#1*4#{}"), "inComm=1,4");
        ok("spaces around numbers", QStringLiteral("comm#in# 2 #{}"), "inComm=2");
        ok("reversed range is empty", QStringLiteral("comm#in#3-1#{}"), "");
        // The direction matters only once there is a channel to store: 3-1 yields none, so
        // "sideways" goes unnoticed. The "bad direction" row below has channels and is refused.
        ok("empty list lets any direction pass", QStringLiteral("comm#sideways#3-1#{}"), "");
        // The parser knows no channel counts, so the index is kept. Only makeTopologyConfig() is
        // given the counts.
        ok("index beyond the counts", QStringLiteral("comm#in#5000#{}"), "inComm=5000");
        // The JSON is valid but not an array, so channel 0 gets an entry with nothing in its
        // chain.
        ok("proc with an object gives an empty chain", QStringLiteral("proc#in#0#{}"), "inProc=0");
        ok("proc list", QStringLiteral("proc#out#0,1#[]"), "outProc=0,1");
        // A core command needs a range or a list, so one channel is written as 2-2. The plain "2"
        // is refused further down.
        ok("core single channel as range", QStringLiteral("core#in#2-2#1"), "inCore=2:1");
        ok("core list out", QStringLiteral("core#out#0,2# 3 "), "outCore=0:3,2:3");
        // Entries are replaced channel by channel: channel 1 moves to core 2, while channel 0
        // keeps core 1 from the first command.
        ok("later core replaces", QStringLiteral("core#in#0-1#1@core#in#1-1#2"), "inCore=0:1,1:2");
        // A bracketed piece pairs two ranges of equal length step by step, both ends included: 2-5
        // with 4-7 gives 2>4, 3>5, 4>6 and 5>7.
        ok("matrix pairs and range", QStringLiteral("matrix#(0,0);(1,1);[2-5,4-7]"),
           "matrix=0>0,1>1,2>4,3>5,4>6,5>7");
        // A second matrix command adds to the inputs of output 1 instead of replacing them.
        ok("matrix grows", QStringLiteral("matrix#(0,1)@matrix#( 2 , 1 )"), "matrix=0>1,2>1");
        ok("matrix reversed ranges", QStringLiteral("matrix#[3-0,5-2]"), "");
        ok("gainShared single", QStringLiteral("gainShared#4"), "shared=4");
        ok("gainShared range and list", QStringLiteral("gainShared#0-1@gainShared#5,3"), "shared=0,1,3,5");
        ok("sample commands",
           QStringLiteral(R"(comm#in#0-3#{"mute":"1"}@proc#out#0,1#[]@matrix#(0,0);(1,1);[2-5,4-7])"
                          "@gainShared#0-1@core#in#0-7#1"),
           "inComm=0,1,2,3 outProc=0,1 inCore=0:1,1:1,2:1,3:1,4:1,5:1,6:1,7:1 "
           "matrix=0>0,1>1,2>4,3>5,4>6,5>7 shared=0,1");

        bad("unknown keyword", QStringLiteral("xyz"));
        bad("keyword case", QStringLiteral("comm#IN#0#{}"));
        // Spaces are tolerated around a whole command and around numbers, but not between the
        // keyword and its "#".
        bad("keyword is not trimmed", QStringLiteral("comm #in#0#{}"));
        bad("five fields", QStringLiteral("comm#in#0#{}#x"));
        bad("three fields", QStringLiteral("proc#in#0"));
        bad("bad direction", QStringLiteral("comm#IN#0-1#{}"));
        bad("blank channel field", QStringLiteral("comm#in# #{}"));
        bad("bad JSON", QStringLiteral("comm#in#0#{\"a\":"));
        bad("core single channel", QStringLiteral("core#in#2#1"));
        bad("core blank piece", QStringLiteral("core#in#1,,3#0"));
        bad("core blank number", QStringLiteral("core#in#0-1# "));
        // The trailing semicolon leaves an empty last piece, which is neither a pair nor a range.
        bad("matrix trailing semicolon", QStringLiteral("matrix#(0,1);"));
        // Four inputs cannot be paired one to one with three outputs.
        bad("matrix ranges of different lengths", QStringLiteral("matrix#[0-3,4-6]"));
        bad("matrix piece of neither form", QStringLiteral("matrix#0,1"));
        bad("gainShared blank", QStringLiteral("gainShared#"));
        bad("stops at the first refusal", QStringLiteral("comm#in#0-1#{}@ xyz @core#in#0-1#1"),
            QStringLiteral("xyz"));

        // Read as 0 (or, for "0-3,5", as channels 0 and 5) before: refused now.
        bad("changed: word as channel", QStringLiteral("comm#in#abc#{}"));
        bad("changed: range inside a list", QStringLiteral("comm#in#0-3,5#{}"));
        bad("changed: range of three numbers", QStringLiteral("comm#in#1-2-3#{}"));
        bad("changed: empty star piece", QStringLiteral("proc#in#1*#[]"));
        bad("changed: word as core", QStringLiteral("core#in#0-1#x"));
        bad("changed: word in a gainShared list", QStringLiteral("gainShared#1,x"));
        bad("changed: word in a matrix pair", QStringLiteral("matrix#(a,1)"));
        // A part missing had no defined reading (read past the list): refused.
        bad("changed: matrix pair with one number", QStringLiteral("matrix#(1)"));
        bad("changed: matrix pair with three numbers", QStringLiteral("matrix#(1,2,3)"));
        bad("changed: matrix range without outputs", QStringLiteral("matrix#[0-3]"));
        bad("changed: matrix range without dash", QStringLiteral("matrix#[0-3,4]"));
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QString, refused);
        QFETCH(QString, tables);

        TopologyTables t;
        // Whatever an earlier parse left is cleared first.
        QVERIFY(parseTopologyCommands(QStringLiteral("comm#out#9#{}@gainShared#9"), &t));
        // A marker value shows whether the parser touched the string: it must still be there after
        // a success.
        QString shown = QStringLiteral("unset");
        QCOMPARE(parseTopologyCommands(text, &t, &shown), ok);
        if (ok) {
            // If the seeded channel 9 had survived, "outComm=9" and "shared=9" would show up here.
            QCOMPARE(describe(t), tables);
            QCOMPARE(shown, QStringLiteral("unset"));
        } else {
            QCOMPARE(shown, refused);
        }
    }

    void refusedCommandKeepsEarlierOnes()
    {
        TopologyTables t;
        QString shown;
        // Parsing goes from left to right without rollback: the comm command stays applied, and
        // the core command after the refusal is never reached.
        QVERIFY(!parseTopologyCommands(QStringLiteral("comm#in#0-1#{}@xyz@core#in#0-1#1"), &t, &shown));
        QCOMPARE(shown, QStringLiteral("xyz"));
        QCOMPARE(describe(t), QStringLiteral("inComm=0,1"));
    }

    // A range up to the largest int used to walk (and store) every index; it stops at the
    // channel limit now, and what matters for a configuration is the same.
    void hugeRangesStopAtTheChannelLimit()
    {
        TopologyTables t;
        QVERIFY(
            parseTopologyCommands(QStringLiteral("core#in#0-2147483647#1@matrix#[0-2147483646,1-2147483647]"
                                                 "@gainShared#1998-2147483647"),
                                  &t));
        // The size and the last key together show that channels 0 up to the limit are all present,
        // with no gaps.
        QCOMPARE(t.inCoreMap.size(), kTopologyMaxChannels);
        QCOMPARE(t.inCoreMap.lastKey(), kTopologyMaxChannels - 1);
        // Pairs stop where the output passes the limit.
        QCOMPARE(t.matrixMap.size(), kTopologyMaxChannels - 1);
        // Each output is its input plus one, so the last pair that fits joins input limit - 2 to
        // output limit - 1. Output 0 gets no input, hence one entry fewer than the limit.
        QVERIFY(t.matrixMap.value(kTopologyMaxChannels - 1).contains(kTopologyMaxChannels - 2));
        QCOMPARE(t.gainSharedSet, (QSet<int>{1998, 1999}));
    }

    void defaultConfiguration()
    {
        // Two inputs and three outputs, chosen to differ so that swapped counts would show. The
        // matrix node has one port per output, and each port's gainArr and muteArr have one
        // element per input. The numbers are stored as JSON strings.
        const QJsonObject expected = parseObject(R"({
            "version":"4","sampleRate":"44100","customStr":"",
            "groupArr":[
              {"gainDb":"0","mute":"0","name":""},{"gainDb":"0","mute":"0","name":""},
              {"gainDb":"0","mute":"0","name":""},{"gainDb":"0","mute":"0","name":""},
              {"gainDb":"0","mute":"0","name":""},{"gainDb":"0","mute":"0","name":""},
              {"gainDb":"0","mute":"0","name":""},{"gainDb":"0","mute":"0","name":""},
              {"gainDb":"0","mute":"0","name":""},{"gainDb":"0","mute":"0","name":""},
              {"gainDb":"0","mute":"0","name":""},{"gainDb":"0","mute":"0","name":""},
              {"gainDb":"0","mute":"0","name":""},{"gainDb":"0","mute":"0","name":""},
              {"gainDb":"0","mute":"0","name":""},{"gainDb":"0","mute":"0","name":""}],
            "nodeArr":[
              {"type":"0",
               "commArr":[{"mute":"0","inverse":"0","gainDb":"0","groupId":"-1"},
                          {"mute":"0","inverse":"0","gainDb":"0","groupId":"-1"}],
               "obj":{"portArr":[{"core":"-1","procArr":[]},{"core":"-1","procArr":[]}]}},
              {"type":"1",
               "obj":{"portArr":[{"mode":"0","gainArr":["0","0"],"muteArr":["1","1"]},
                                 {"mode":"0","gainArr":["0","0"],"muteArr":["1","1"]},
                                 {"mode":"0","gainArr":["0","0"],"muteArr":["1","1"]}]}},
              {"type":"0",
               "commArr":[{"mute":"0","inverse":"0","gainDb":"0","groupId":"-1"},
                          {"mute":"0","inverse":"0","gainDb":"0","groupId":"-1"},
                          {"mute":"0","inverse":"0","gainDb":"0","groupId":"-1"}],
               "obj":{"portArr":[{"core":"-1","procArr":[]},{"core":"-1","procArr":[]},
                                 {"core":"-1","procArr":[]}]}}]})");
        // Guards against a typing error in the literal above, which would otherwise leave an empty
        // object to compare with.
        QVERIFY(!expected.isEmpty());
        TopologyTables t;
        QVERIFY(parseTopologyCommands(QString(), &t));
        QCOMPARE(makeTopologyConfig(t, 2, 3, 44100), expected);

        // No channels: every array of the nodes is empty.
        const QJsonObject none = makeTopologyConfig(t, 0, 0, 48000);
        for (int n = 0; n < 3; ++n) {
            QCOMPARE(node(none, n).value(QLatin1String("commArr")).toArray().size(), 0);
            QCOMPARE(ports(none, n).size(), 0);
        }
        // A size of 0 would also come from a missing array, so the type is checked: the input node
        // has an empty commArr, while the matrix node has none at all.
        QCOMPARE(node(none, 0).value(QLatin1String("commArr")).type(), QJsonValue::Array);
        QCOMPARE(node(none, 1).contains(QLatin1String("commArr")), false);
    }

    void configurationFromCommands()
    {
        TopologyTables t;
        // Several indexes fall outside the 6 inputs and 8 outputs used below: matrix pairs (0,9)
        // and (9,0), input cores 6 and 7, and output core -1. The parser accepts them, and the
        // configuration must leave them out.
        const QString text = QStringLiteral(
            R"(comm#in#0-3#{"gainDb":"0","mute":"1","inverse":"0","groupId":"-1"})"
            R"(@comm#out#2#[1]@proc#in#1#[{"type":"1","obj":{"delayMs":"5"}}]@proc#out#0,1#[])"
            "@matrix#(0,0);(1,1);[2-5,4-7];(0,9);(9,0)@gainShared#1@core#in#0-7#1@core#out#-1,1#2");
        QVERIFY(parseTopologyCommands(text, &t));
        const QJsonObject c = makeTopologyConfig(t, 6, 8, 48000);

        const QJsonArray inComm = node(c, 0).value(QLatin1String("commArr")).toArray();
        QCOMPARE(inComm.size(), 6);
        // Input 3 is the last one of the range 0-3 and takes the command's mute. Input 4 has no
        // entry and keeps the default.
        QCOMPARE(inComm.at(3).toObject().value(QLatin1String("mute")).toString(), QStringLiteral("1"));
        QCOMPARE(inComm.at(4).toObject().value(QLatin1String("mute")).toString(), QStringLiteral("0"));
        // An array document gives an empty object, which replaces the whole entry.
        QCOMPARE(node(c, 2).value(QLatin1String("commArr")).toArray().at(2).toObject(), QJsonObject());

        const QJsonArray inPorts = ports(c, 0);
        QCOMPARE(inPorts.size(), 6);
        QCOMPARE(inPorts.at(5).toObject().value(QLatin1String("core")).toString(), QStringLiteral("1"));
        QCOMPARE(inPorts.at(1).toObject().value(QLatin1String("procArr")).toArray(),
                 QJsonDocument::fromJson(R"([{"type":"1","obj":{"delayMs":"5"}}])").array());
        const QJsonArray outPorts = ports(c, 2);
        QCOMPARE(outPorts.size(), 8);
        // The entry stored for channel -1 must not spill over to output 0, which keeps the default
        // core.
        QCOMPARE(outPorts.at(0).toObject().value(QLatin1String("core")).toString(), QStringLiteral("-1"));
        QCOMPARE(outPorts.at(1).toObject().value(QLatin1String("core")).toString(), QStringLiteral("2"));

        const QJsonArray rows = ports(c, 1);
        QCOMPARE(rows.size(), 8);
        // One character per input for output o, where "0" means the crosspoint is open: "011111"
        // passes input 0 only.
        auto mutes = [&](int o) {
            QStringList out;
            for (const QJsonValue &v : rows.at(o).toObject().value(QLatin1String("muteArr")).toArray())
                out << v.toString();
            return out.join(QString());
        };
        // Only input 0 is open, so the pair (9,0) left no trace and did not lengthen the row.
        QCOMPARE(mutes(0), QStringLiteral("011111"));
        QCOMPARE(mutes(1), QStringLiteral("101111"));
        QCOMPARE(mutes(3), QStringLiteral("111111"));
        // The range 2-5 to 4-7 starts here: input 2 feeds output 4. It ends with input 5 on output
        // 7.
        QCOMPARE(mutes(4), QStringLiteral("110111"));
        QCOMPARE(mutes(7), QStringLiteral("111110"));
        // gainShared#1 sets the mode of output row 1. Its neighbour, not named in the command,
        // stays at "0".
        QCOMPARE(rows.at(1).toObject().value(QLatin1String("mode")).toString(), QStringLiteral("1"));
        QCOMPARE(rows.at(2).toObject().value(QLatin1String("mode")).toString(), QStringLiteral("0"));
    }

    void blockNames_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("name");
        // The position in the array is the block type, so the order matters. The loop bound of 12
        // has to follow when a name is added.
        const char *names[] = {"NoiseGate", "EQ",  "HLPF",      "Delay",  "FBE",   "Compress",
                               "Limit",     "Fir", "SignalGen", "Expand", "ChAec", "Ducker"};
        for (int i = 0; i < 12; ++i)
            QTest::addRow("%d", i) << i << QString::fromLatin1(names[i]);
        // -1 and 12 lie just outside the known types 0 to 11, and both must give the fallback
        // name.
        QTest::newRow("below") << -1 << QStringLiteral("Err");
        QTest::newRow("above") << 12 << QStringLiteral("Err");
    }

    void blockNames()
    {
        QFETCH(int, type);
        QFETCH(QString, name);
        QCOMPARE(topologyBlockName(type), name);
    }
};

// These tests use no widgets, so an application object without a GUI is enough and no display is
// needed.
QTEST_GUILESS_MAIN(TestTopologyCommands)
#include "tst_topologycommands.moc"
