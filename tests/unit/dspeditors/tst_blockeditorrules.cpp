/*
 * Checks the rules behind the block editors without opening a window: how a block is named and
 * addressed, how a device reply turns into an action, and which numbers and texts an editor shows.
 * Where a test has a _data partner, Qt Test runs it once for each row that partner adds. The reply
 * tests build an identity from channel, block and direction, pass it to decide() with the reply,
 * and compare the kind and value that come back. The last pair goes through the model instead,
 * from JSON to an item and back into a request.
 */
#include "dsp/editors/core/blockeditorrules.h"
#include "dsp/model/blockjson.h"
#include "dsp/model/blockmessages.h"
#include "dsp/model/ccompressitem.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/model/ceqblockitem.h"
#include "dsp/model/ceqitem.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

using namespace BlockEditorRules;

// QFETCH finds a column by its name and type, so a column that is renamed or retyped must change
// in both halves of a pair. Action kinds travel as int, which needs no metatype declaration.
class TstBlockEditorRules : public QObject
{
    Q_OBJECT

private slots:
    // The two output rows fit a node id of 2 + automix + aec: 2 + 1 + 2 = 5 and 2 + 0 + 0 = 2. The
    // input row has the same counts as the first row and still expects node 0, so the counts must
    // not affect inputs. The object name is channel, block, then 1 for an input or 0 for an
    // output.
    void identity_data()
    {
        QTest::addColumn<int>("automix");
        QTest::addColumn<int>("aec");
        QTest::addColumn<int>("ch");
        QTest::addColumn<int>("proc");
        QTest::addColumn<bool>("isInput");
        QTest::addColumn<int>("node");
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QString>("name");
        QTest::newRow("output") << 1 << 2 << 2 << 1 << false << 5 << "bf_out_ch_2_1"
                                << "2_1_0";
        QTest::newRow("input") << 1 << 2 << 0 << 3 << true << 0 << "bf_in_ch_0_3"
                               << "0_3_1";
        QTest::newRow("output, no nodes") << 0 << 0 << 12 << 0 << false << 2 << "bf_out_ch_12_0"
                                          << "12_0_0";
    }
    void identity()
    {
        QFETCH(int, automix);
        QFETCH(int, aec);
        QFETCH(int, ch);
        QFETCH(int, proc);
        QFETCH(bool, isInput);
        CDeviceDspData data;
        data.setAutoMixerChNum(automix);
        data.setAecChNum(aec);
        // The node id depends on the channel counts, so both setters have to run before this call.
        const BlockEditorIdentity id = BlockEditorIdentity::of(&data, ch, proc, isInput);
        QFETCH(int, node);
        QCOMPARE(id.nodeId, node);
        QFETCH(QString, flag);
        QCOMPARE(id.blockFlag, flag);
        QFETCH(QString, name);
        QCOMPARE(id.objectName, name);
    }

    // The whole text is compared, which pins details that a parsed comparison would miss: numbers
    // travel as quoted strings, there is no white space, and the keys stand in alphabetical order,
    // as QJsonObject writes them.
    void statusRequest()
    {
        QCOMPARE(makeGetBorderProcStatusMsg(5, 2, 1, QStringLiteral("bf_out_ch_2_1")),
                 QStringLiteral(R"({"blockFlag":"bf_out_ch_2_1","nodeId":"5","ops":"getBorderProcStatus",)"
                                R"("portIndex":"2","procIndex":"1","uiTag":"dspUiTag"})"));
    }

    // The expected values fit 20 * log10(gain), less 0.5, cut towards zero. A gain of 0.9 is -0.92
    // dB, and -1.42 is cut to -1; 0.95 is -0.45 dB, and -0.95 is cut to 0. Rounding to the nearest
    // integer would fail the 1.2 row: 1.58 dB would give 2, while 1.08 is cut to 1.
    void gainReduction_data()
    {
        QTest::addColumn<double>("gain");
        QTest::addColumn<int>("shown");
        QTest::newRow("unity") << 1.0 << 0;
        QTest::newRow("half") << 0.5 << -6;
        QTest::newRow("0.9 steps down") << 0.9 << -1;
        QTest::newRow("0.95 half step") << 0.95 << 0;
        QTest::newRow("0.3") << 0.3 << -10;
        QTest::newRow("above unity") << 1.2 << 1;
        // 0.0001 is -80 dB and stops at the floor of -60. Zero and negative gains have no finite
        // logarithm, so they must reach the same floor before any conversion to int.
        QTest::newRow("tiny") << 0.0001 << -60;
        QTest::newRow("zero is not log10(0)") << 0.0 << -60;
        QTest::newRow("negative") << -1.0 << -60;
    }
    void gainReduction()
    {
        QFETCH(double, gain);
        QFETCH(int, shown);
        QCOMPARE(gainReductionValue(gain), shown);
    }

    void levels_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("isInput");
        QTest::addColumn<int>("ch");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("value");
        const int level = ReplyAction::Level;
        const int none = ReplyAction::None;
        // Sixteen entries, all "-30" except number 4, so reading a neighbouring entry by mistake
        // gives a different level.
        QString arr;
        for (int i = 0; i < 16; ++i)
            arr += QStringLiteral("%1\"%2\"").arg(i ? "," : "").arg(i == 4 ? "-12.5" : "-30");
        const QString batchIn =
            QStringLiteral(R"({"ops":"getVolumeDbBatchIn","idStart":"16","arr":[%1]})").arg(arr);
        // The batch starts at channel 16, so channel 20 reads entry 20 - 16 = 4, and its -12.5
        // becomes -13, not -12. Channel 40 would need entry 24 of 16 and gets no action. An output
        // editor ignores the input batch even though its channel number lies inside the range.
        QTest::newRow("batch in, inside") << batchIn << true << 20 << level << -13;
        QTest::newRow("batch in, beyond") << batchIn << true << 40 << none << 0;
        QTest::newRow("batch in, output editor") << batchIn << false << 20 << none << 0;
        // The plain reply carries both directions. The identity selects inArr or outArr, and the
        // channel is the index itself, with no start to subtract. The text -inf gives the level
        // -90.
        QTest::newRow("plain, -inf") << R"({"ops":"getVolumeDb","inArr":["-inf"],"outArr":["-3"]})" << true
                                     << 0 << level << -90;
        QTest::newRow("plain, output")
            << R"({"ops":"getVolumeDb","inArr":["-inf"],"outArr":["-3"]})" << false << 0 << level << -3;
        // With no entry for channel 0 the answer is None, which differs from a level of 0.
        QTest::newRow("plain, short array")
            << R"({"ops":"getVolumeDb","inArr":[]})" << true << 0 << none << 0;
    }
    void levels()
    {
        QFETCH(QString, reply);
        QFETCH(bool, isInput);
        QFETCH(int, ch);
        // No device data is passed, so the identity must be built without channel counts, and a
        // level reply has to be matched by operation, channel and direction.
        const BlockEditorIdentity id = BlockEditorIdentity::of(nullptr, ch, 0, isInput);
        const ReplyAction a = decide(reply, id);
        QFETCH(int, kind);
        QCOMPARE(int(a.kind), kind);
        QFETCH(int, value);
        QCOMPARE(a.value, value);
    }

    // Starts a device may send: none overflows the position sum, none reaches another entry.
    void levelsOfExtremeStarts_data()
    {
        QTest::addColumn<QString>("idStart");
        QTest::addColumn<QString>("ops");
        QTest::addColumn<bool>("isInput");
        QTest::addColumn<int>("ch");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("value");
        const int level = ReplyAction::Level;
        const int none = ReplyAction::None;
        const int intMax = std::numeric_limits<int>::max();
        const QString in = QStringLiteral("getVolumeDbBatchIn");
        const QString out = QStringLiteral("getVolumeDbBatchOut");
        // The entry is channel - idStart. For channel 1 and INT_MIN that is 2147483649, which does
        // not fit an int, so the difference must be formed in a wider type or guarded first.
        QTest::newRow("INT_MIN, input 1") << "-2147483648" << in << true << 1 << none << 0;
        QTest::newRow("INT_MIN, input 0") << "-2147483648" << in << true << 0 << none << 0;
        QTest::newRow("INT_MIN, output 5") << "-2147483648" << out << false << 5 << none << 0;
        QTest::newRow("INT_MIN + 1, input 2") << "-2147483647" << in << true << 2 << none << 0;
        QTest::newRow("INT_MAX, input 0") << "2147483647" << in << true << 0 << none << 0;
        // The largest start is still valid: INT_MAX - INT_MAX = 0 reads the first entry, so
        // extreme values cannot simply be refused.
        QTest::newRow("INT_MAX, input INT_MAX") << "2147483647" << in << true << intMax << level << -10;
        // A negative start is used as it stands: 1 - (-1) = 2 is the last of the three entries,
        // and channel 2 gives 3, one past the end.
        QTest::newRow("-1, input 1: third entry") << "-1" << in << true << 1 << level << -30;
        QTest::newRow("-1, input 2: past the page") << "-1" << in << true << 2 << none << 0;
        // From here on the start is no int at all. A failed toInt() returns 0, and a start of 0
        // would show -10 for channel 0 or -20 for channel 1, so the failure itself has to be
        // noticed.
        QTest::newRow("above INT_MAX") << "2147483648" << in << true << 0 << none << 0;
        QTest::newRow("below INT_MIN") << "-2147483649" << in << true << 1 << none << 0;
        QTest::newRow("ten digits") << "9999999999" << in << true << 1 << none << 0;
        QTest::newRow("1e30") << "1e30" << in << true << 1 << none << 0;
        QTest::newRow("not a number") << "x" << in << true << 0 << none << 0;
    }
    void levelsOfExtremeStarts()
    {
        QFETCH(QString, idStart);
        QFETCH(QString, ops);
        QFETCH(bool, isInput);
        QFETCH(int, ch);
        const QJsonObject reply{{QStringLiteral("ops"), ops},
                                {QStringLiteral("result"), QStringLiteral("succ")},
                                {QStringLiteral("uiTag"), QStringLiteral("dspUiTag")},
                                {QStringLiteral("idStart"), idStart},
                                {QStringLiteral("arr"), QJsonArray{"-10", "-20", "-30"}}};
        const ReplyAction a = decide(reply, BlockEditorIdentity::of(nullptr, ch, 0, isInput));
        QFETCH(int, kind);
        QCOMPARE(int(a.kind), kind);
        QFETCH(int, value);
        QCOMPARE(a.value, value);
    }

    // All rows are judged for input 3, block 1, whose flag is bf_in_ch_3_1. A reply that carries
    // another block's flag must give None even when the rest of it is valid.
    void replies_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("value");
        QTest::newRow("set succ") << R"({"ops":"setBorderProc","result":"succ","blockFlag":"bf_in_ch_3_1"})"
                                  << int(ReplyAction::SyncLink) << 0;
        QTest::newRow("set fail") << R"({"ops":"setBorderProc","result":"fail","blockFlag":"bf_in_ch_3_1"})"
                                  << int(ReplyAction::SetFailed) << 0;
        QTest::newRow("other block")
            << R"({"ops":"setBorderProc","result":"succ","blockFlag":"bf_in_ch_3_2"})"
            << int(ReplyAction::None) << 0;
        QTest::newRow("bypass on")
            << R"({"ops":"setBorderProcBypass","result":"succ","val":"1","blockFlag":"bf_in_ch_3_1"})"
            << int(ReplyAction::BypassApplied) << 1;
        // The result "busy" counts as a refusal just as "fail" does for setBorderProc above.
        QTest::newRow("bypass refused")
            << R"({"ops":"setBorderProcBypass","result":"busy","val":"0","blockFlag":"bf_in_ch_3_1"})"
            << int(ReplyAction::BypassFailed) << 0;
        // The gain is converted as in the gainReduction test: 0.5 gives -6.
        QTest::newRow("status")
            << R"({"ops":"getBorderProcStatus","obj":{"gain":"0.5"},"blockFlag":"bf_in_ch_3_1"})"
            << int(ReplyAction::GainReduction) << -6;
        // A status without a usable gain shows the meter's end; a number is a usable gain.
        QTest::newRow("status without gain")
            << R"({"ops":"getBorderProcStatus","blockFlag":"bf_in_ch_3_1"})"
            << int(ReplyAction::GainReduction) << -60;
        QTest::newRow("status gain no number")
            << R"({"ops":"getBorderProcStatus","obj":{"gain":"abc"},"blockFlag":"bf_in_ch_3_1"})"
            << int(ReplyAction::GainReduction) << -60;
        QTest::newRow("status gain empty")
            << R"({"ops":"getBorderProcStatus","obj":{"gain":""},"blockFlag":"bf_in_ch_3_1"})"
            << int(ReplyAction::GainReduction) << -60;
        QTest::newRow("status gain a list")
            << R"({"ops":"getBorderProcStatus","obj":{"gain":[0.5]},"blockFlag":"bf_in_ch_3_1"})"
            << int(ReplyAction::GainReduction) << -60;
        QTest::newRow("status gain a JSON number")
            << R"({"ops":"getBorderProcStatus","obj":{"gain":0.5},"blockFlag":"bf_in_ch_3_1"})"
            << int(ReplyAction::GainReduction) << -6;
        QTest::newRow("status of another block")
            << R"({"ops":"getBorderProcStatus","obj":{"gain":"0.5"},"blockFlag":"bf_in_ch_3_2"})"
            << int(ReplyAction::None) << 0;
        // Text that does not parse has to end in None, since it names neither an operation nor a
        // block.
        QTest::newRow("not json") << "{oops" << int(ReplyAction::None) << 0;
    }
    void replies()
    {
        QFETCH(QString, reply);
        QFETCH(int, kind);
        QFETCH(int, value);
        const ReplyAction a = decide(reply, BlockEditorIdentity::of(nullptr, 3, 1, true));
        QCOMPARE(int(a.kind), kind);
        QCOMPARE(a.value, value);
    }

    void loadLimit()
    {
        // A load of 90 is still accepted and 91 is refused, so the comparison must be strict.
        QVERIFY(enableRefused(true, 91));
        QVERIFY(!enableRefused(true, 90));
        QVERIFY(!enableRefused(false, 99)); // switching off is never refused
    }

    void titleNames()
    {
        CDeviceDspData data;
        // Two analog inputs and two network inputs make channels 0-1 analog, 2-3 network, and the
        // following ones USB. Channel 2 is therefore network name 0, and channel 5 is USB position
        // 5 - 4 = 1, shown as USBIn2 because that number counts from one.
        data.setI2sChInNum(2);
        data.setNetChInNum(2);
        const QStringList analog{QStringLiteral("Mic 1"), QStringLiteral("Mic 2")};
        const QStringList net{QStringLiteral("Dante 1")};
        QCOMPARE(channelTitleName(&data, true, 1, analog, net), QStringLiteral("Mic 2"));
        QCOMPARE(channelTitleName(&data, true, 2, analog, net), QStringLiteral("Dante 1"));
        QCOMPARE(channelTitleName(&data, true, 3, analog, net), QString()); // short list: no read past it
        QCOMPARE(channelTitleName(&data, true, 5, analog, net), QStringLiteral("USBIn2"));
        QCOMPARE(QString::fromLatin1(kindSuffix(1)), QStringLiteral("-EQ & Xover"));
        // A kind without a suffix gives an empty text, so a title can be joined without a special
        // case.
        QCOMPARE(QString::fromLatin1(kindSuffix(12)), QString());
    }

    void blockLookupFollowsTheModel()
    {
        CDeviceDspData data;
        // A model without channels and a missing model both give a null block, which callers have
        // to check before use.
        QVERIFY(!blockAt(&data, true, 0, 0));
        QVERIFY(!blockAt(nullptr, true, 0, 0));
    }
    // A block as a device may send it, every parameter one hostile text: the reader refuses NaN
    // and infinity, keeps every other value, and the block's request carries what it holds.
    void hostileBlocksAreSentAsHeld_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("value");
        const QStringList kinds{"noisegate", "delay", "compress", "expand", "limit", "signalgen", "ducker", "hlpf", "eq"};
        for (const QString &kind : kinds) {
            // Nine kinds times seven values make 63 rows. The row name joins both, so a failure
            // names its combination.
            for (const char *v : {"1e9", "-1e9", "nan", "inf", "-inf", "-5", "99999"})
                QTest::newRow(qPrintable(kind + QLatin1Char(' ') + QLatin1String(v))) << kind << QString::fromLatin1(v);
        }
    }

    void hostileBlocksAreSentAsHeld()
    {
        QFETCH(QString, kind);
        QFETCH(QString, value);
        // Maps each kind to the "type" text sent for it and the parameter keys to fill. The eq
        // kind is absent because its parameters sit inside bands, so it is built separately below;
        // a new plain kind needs an entry here and in the list of the data function.
        const QMap<QString, QPair<const char *, QStringList>> kinds{
            {"noisegate", {"7", {"trigDb", "openMs", "closeMs"}}},
            {"delay", {"1", {"maxNum", "delayNum"}}},
            {"compress", {"2", {"trigDb", "attackMs", "releaseMs"}}},
            {"expand", {"8", {"trigDb", "attackMs", "releaseMs"}}},
            {"limit", {"6", {"limitDb"}}},
            {"signalgen", {"9", {"mode", "gainDb", "freq"}}},
            {"ducker", {"11", {"trigDb", "duckDb", "attackMs", "releaseMs", "holdMs"}}},
            {"hlpf", {"4", {"freq0"}}},
        };
        QJsonObject obj;
        const bool eq = kind == QLatin1String("eq");
        if (eq) {
            // Both bands carry the hostile text in three fields, which gives the six checks
            // expected further down.
            const QJsonObject band{{"type", "0"}, {"freq0", value}, {"dbGain", value}, {"qBwS", value}};
            obj.insert("eqArr", QJsonArray{band, band});
            obj.insert("bypassArr", QJsonArray{"0", "0"});
        } else {
            // value() returns a temporary, but the loop binds to a member of it, which keeps the
            // whole pair alive until the loop ends.
            for (const QString &key : kinds.value(kind).second)
                obj.insert(key, value);
        }
        const QJsonObject block{{"type", eq ? "0" : kinds.value(kind).first}, {"bypass", "0"}, {"obj", obj}};
        // The caller owns the returned item. A null result stops the test at the next line, before
        // the item is used.
        std::unique_ptr<CBaseItem> item(itemFromJson(block));
        QVERIFY(item);

        // The request is parsed again, so the checks see what would be sent and not the item's
        // fields. A missing "obj" becomes an empty object and fails below, because its keys read
        // as empty text.
        const QJsonObject sent = QJsonDocument::fromJson(item->makeSetBorderProcMsg(0, 0, 0, "bf_in_ch_0_0", 1).toUtf8())
                                     .object()
                                     .value("obj")
                                     .toObject();
        QList<QPair<QJsonObject, QString>> checks;
        if (eq) {
            for (const QJsonValue &b : sent.value("eqArr").toArray())
                for (const char *key : {"dbGain", "freq0", "qBwS"})
                    checks.append({b.toObject(), QLatin1String(key)});
            // Without this count an empty eqArr would leave nothing to check, and the row would
            // pass.
            QCOMPARE(checks.size(), 6);
        } else {
            for (const QString &key : kinds.value(kind).second)
                checks.append({sent, key});
        }
        for (const auto &c : checks) {
            // toString() gives empty text for a missing key and also for a bare JSON number, so a
            // parameter has to be present and quoted to pass.
            const QString text = c.first.value(c.second).toString();
            bool ok = false;
            const double v = text.toDouble(&ok);
            QVERIFY2(ok && std::isfinite(v), qPrintable(c.second + QLatin1Char('=') + text));
            // Nothing is fitted: a value the controls cannot show goes back as the device sent it.
            if (value == QLatin1String("99999"))
                QCOMPARE(text, value);
        }
    }
};

// Starts a QCoreApplication, so a test added here cannot create widgets.
QTEST_GUILESS_MAIN(TstBlockEditorRules)
#include "tst_blockeditorrules.moc"
