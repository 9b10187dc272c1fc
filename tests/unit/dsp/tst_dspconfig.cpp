/*
 * Tests the whole device configuration: building defaults, reading it from JSON, writing it back,
 * copying it and editing its nodes. Most tests set the channel counts, build or read a
 * configuration, and then look at either the model or the text it writes. Two globals, the archive
 * flag and the current device version, change what is written, so they are reset after each test.
 * The tests rely on a fixed node order in the text, and on matrix columns that run in step with
 * it: inputs, automixers, AEC nodes.
 */
#include "dsp/model/aecnodedata.h"
#include "dsp/model/automixnodedata.h"
#include "dsp/model/cdelayitem.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/model/cfiritem.h"
#include "dsp/model/cinputchannel.h"
#include "dsp/model/coutputchannel.h"
#include "dsp/model/dspglobals.h"
#include "dsp/model/gaincode.h"
#include "dsp/model/matrixnodedata.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <cmath>

namespace {

// Gives an empty string when the file cannot be opened; callers notice through their own check or
// because fromJson fails. The directory macro has to be a string literal, as it is joined to its
// neighbour at compile time.
QString fixture(const char *name)
{
    QFile f(QStringLiteral(TL_TEST_DATA_DIR "/dsp/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

// Has to run before channels are built: buildDefaultChannels takes the number of channels and the
// size of the matrix from these fields.
void setCounts(CDeviceDspData &d, int in, int out)
{
    d.deviceInfo()->chNumIn = in;
    d.deviceInfo()->chNumOut = out;
}

// Every scalar outside FIR coefficient arrays is a JSON string.
bool onlyStrings(const QJsonValue &v, const QString &key = QString())
{
    // The key is handed down so that an array can be recognised by its name. Numbers, booleans and
    // null all fail at the last line.
    if (v.isObject()) {
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it) {
            if (!onlyStrings(it.value(), it.key()))
                return false;
        }
        return true;
    }
    if (v.isArray()) {
        // The whole array is skipped by name, at whatever depth it occurs.
        if (key == QLatin1String("arr"))
            return true;
        // Elements are passed without a key, so an array directly inside another one is checked in
        // full.
        for (const QJsonValue &e : v.toArray()) {
            if (!onlyStrings(e))
                return false;
        }
        return true;
    }
    return v.isString();
}

// A missing level or unreadable text ends in an empty array, not in an error, so callers compare
// sizes or contents.
QJsonArray nodesOf(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8())
        .object()
        .value("config")
        .toObject()
        .value("nodeArr")
        .toArray();
}

// The codes, in the order they are written: 0 for the input bank, 3 automixer, 2 AEC node, 1
// matrix, and 0 again for an output bank. A type that is not a text shows up as an empty entry.
QStringList nodeTypes(const QString &text)
{
    QStringList types;
    for (const QJsonValue &n : nodesOf(text))
        types.append(n.toObject().value("type").toString());
    return types;
}

// The caller hands the block to a channel with insertItem, which then owns it.
CDelayItem *delayOf(int maxNum)
{
    auto *d = new CDelayItem;
    d->setParamInt2(maxNum);
    return d;
}

} // namespace

class TestDspConfig : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        // QTest calls this after each test function and each data row, also after a failed one.
        // Without it an archive flag left on would make later tests write matrix gains whatever
        // firmware they set.
        g_archiveTransfer = false;
        g_curDevVersion.set(QString());
    }

    void newConfiguration()
    {
        CDeviceDspData d;
        // The sample rate has a real default, while the version stays 0 until channels are built
        // or a configuration is read.
        QCOMPARE(d.getSampleRate(), 48000);
        QCOMPARE(d.getConfigVersion(), 0);
        QCOMPARE(d.getI2sChInNum() + d.getNetChInNum() + d.getUsbChInNum(), 0);
        QCOMPARE(d.getAecChNum() + d.getAutoMixerChNum(), 0);
        QVERIFY(d.getInputChannels().isEmpty() && d.getOutputChannels().isEmpty());
        QVERIFY(d.groups()->isEmpty() && d.aecNodes()->isEmpty() && d.automixNodes()->isEmpty());
        QVERIFY(!d.getMatrix());
        QVERIFY(d.getConfigName().isEmpty() && d.getCustomStr().isEmpty());
        QVERIFY(!d.micInfo()->valid);
    }

    void clearKeepsIdentity()
    {
        CDeviceDspData d;
        setCounts(d, 2, 2);
        d.buildDefaultChannels();
        d.setConfigName(QStringLiteral("A"));
        d.setUsbChInNum(2);
        // Set to something other than the default, so that the 48000 after clear proves a reset.
        d.setSampleRate(96000);
        d.setAutoMixerChNum(1);
        // The node list and the node count are separate fields; both are filled by hand here so
        // that clear has both to undo.
        d.automixNodes()->append(new AutomixNodeData);
        d.clear();
        QCOMPARE(d.getConfigName(), QStringLiteral("A"));
        QCOMPARE(d.getUsbChInNum(), 2);
        QCOMPARE(d.getSampleRate(), 48000);
        QCOMPARE(d.getAutoMixerChNum(), 0);
        // The version remains 4, as buildDefaultChannels set it; clear does not go back to the 0
        // of a new object.
        QCOMPARE(d.getConfigVersion(), 4);
        QCOMPARE(d.deviceInfo()->chNumIn, 2);
        QVERIFY(d.getInputChannels().isEmpty() && d.automixNodes()->isEmpty() && d.groups()->isEmpty());
        QVERIFY(!d.getMatrix());
    }

    void defaultChannels()
    {
        CDeviceDspData d;
        setCounts(d, 2, 0);
        d.buildDefaultChannels();
        QCOMPARE(d.groups()->size(), 16);
        QCOMPARE(d.groups()->first().name, QStringLiteral("Group1"));
        QCOMPARE(d.groups()->last().name, QStringLiteral("Group16"));
        QCOMPARE(d.getInputChannels().size(), 2);
        // Names count from 1 while positions count from 0. Built channels are on core 0, unlike a
        // bare channel, which starts at -1.
        QCOMPARE(d.getInputChannels().at(1)->getName(), QStringLiteral("input_2"));
        QCOMPARE(d.getInputChannels().at(1)->getGroupId(), -1);
        QCOMPARE(d.getInputChannels().at(1)->getCore(), 0);
        QVERIFY(d.getOutputChannels().isEmpty());
        // With no outputs there is still a matrix, just one without rows, so callers need not
        // expect null after a build.
        QCOMPARE(d.getMatrix()->getInNum(), 2);
        QCOMPARE(d.getMatrix()->getOutNum(), 0);
        QCOMPARE(d.getConfigVersion(), 4);
    }

    void freeDelay_data()
    {
        // The expected value is (budget - sum of the reserved lengths) / samples per millisecond,
        // never below 0. The budget depends on the model: 192000 samples for pyx2d and pyx4dp give
        // 192000 / 48 = 4000 ms, and 3072000 samples for other models give 64000 ms.
        QTest::addColumn<QString>("model");
        QTest::addColumn<int>("sampleRate");
        QTest::addColumn<QList<int>>("inputDelays");
        QTest::addColumn<QList<int>>("outputDelays");
        QTest::addColumn<int>("expected");
        QTest::newRow("pyx4da, no delays") << "pyx4da" << 48000 << QList<int>{} << QList<int>{} << 100;
        QTest::newRow("pyx2d, no delays") << "pyx2d" << 48000 << QList<int>{} << QList<int>{} << 4000;
        QTest::newRow("pyx4dp, no delays") << "pyx4dp" << 48000 << QList<int>{} << QList<int>{} << 4000;
        QTest::newRow("other model") << "abc" << 48000 << QList<int>{} << QList<int>{} << 64000;
        // 3024000 / 96 = 31500 ms: a doubled rate halves the time that the same memory holds.
        QTest::newRow("96 kHz, one delay")
            << "abc" << 96000 << QList<int>{48000} << QList<int>{} << (3072000 - 48000) / 96;
        // Delays of both directions share one budget: 48000 + 24000 + 96000 = 168000, which leaves
        // 24000 samples or 500 ms.
        QTest::newRow("inputs and outputs")
            << "pyx2d" << 48000 << QList<int>{48000, 24000} << QList<int>{96000} << (192000 - 168000) / 48;
        QTest::newRow("pyx4da used up") << "pyx4da" << 48000 << QList<int>{48000} << QList<int>{} << 0;
        // One sample over the budget: the result stops at 0 and does not turn negative.
        QTest::newRow("budget exhausted") << "pyx2d" << 48000 << QList<int>{192000} << QList<int>{1} << 0;
        // In whole numbers 999 / 1000 is 0 samples per millisecond, so this rate has to be caught
        // before the division, just like 0.
        QTest::newRow("sample rate below 1 kHz") << "abc" << 999 << QList<int>{} << QList<int>{} << 0;
        QTest::newRow("no sample rate") << "abc" << 0 << QList<int>{} << QList<int>{} << 0;
    }

    void freeDelay()
    {
        QFETCH(QString, model);
        QFETCH(int, sampleRate);
        QFETCH(QList<int>, inputDelays);
        QFETCH(QList<int>, outputDelays);
        QFETCH(int, expected);
        CDeviceDspData self;
        // Only the rate comes from this object; the model and the delays come from the argument.
        // The other configuration keeps its 48000, so the 96 kHz row would fail if the rate were
        // taken from there.
        self.setSampleRate(sampleRate);
        CDeviceDspData other;
        other.deviceInfo()->model = model;
        setCounts(other, 1, 1);
        // Creates the one input and one output channel that the loops below put their delays into.
        other.buildDefaultChannels();
        for (int maxNum : inputDelays)
            other.getInputChannels().first()->insertItem(delayOf(maxNum), 0);
        for (int maxNum : outputDelays)
            other.getOutputChannels().first()->insertItem(delayOf(maxNum), 0);
        QCOMPARE(self.freeDelayMs(&other), expected);
    }

    void functions()
    {
        CDeviceDspData d;
        d.deviceInfo()->funcList =
            QStringList{QStringLiteral("FIR"), QStringLiteral(" fir"), QStringLiteral("rtc")};
        // Function names are matched exactly: neither the upper-case entry nor the one with a
        // leading space counts as fir.
        QVERIFY(!d.hasFir());
        QVERIFY(d.hasRtc());
        QVERIFY(!d.hasAutomix());
        d.deviceInfo()->funcList << QStringLiteral("fir") << QStringLiteral("automix");
        // The list is looked at on each call, so entries added later take effect at once.
        QVERIFY(d.hasFir());
        QVERIFY(d.hasAutomix());
    }

    // The configuration of every block kind, an automixer, an AEC node and a full matrix: read
    // back into a configuration of the same device, the second and third texts are identical.
    void fullRoundTrip_data()
    {
        QTest::addColumn<QString>("firmware");
        QTest::addColumn<bool>("archive");
        QTest::addColumn<bool>("gains");
        // Matrix gains are written from firmware 3.1.1 on, with versions compared number by
        // number: 10 is above 3, though as text "1" sorts before "3". An archive transfer writes
        // them even when no firmware is known.
        QTest::newRow("firmware 3.1.1") << "3.1.1" << false << true;
        QTest::newRow("firmware 10.0.0 (a text order would say no)") << "10.0.0" << false << true;
        QTest::newRow("firmware 3.1.0") << "3.1.0" << false << false;
        QTest::newRow("no firmware") << "" << false << false;
        QTest::newRow("archive transfer") << "" << true << true;
    }

    void fullRoundTrip()
    {
        QFETCH(QString, firmware);
        QFETCH(bool, archive);
        QFETCH(bool, gains);
        // Both globals have to be set before the first toJson, because they decide whether gainArr
        // is written.
        g_archiveTransfer = archive;
        g_curDevVersion.set(firmware);
        const QString source = fixture("full_config.json");
        QVERIFY(!source.isEmpty());

        CDeviceDspData a;
        setCounts(a, 3, 2);
        QVERIFY(a.fromJson(source, QStringLiteral("3.1.3")));
        // What an editor may leave behind: the custom FIR's taps field disagrees with its array.
        auto *customFir = dynamic_cast<CFirItem *>(a.getOutputChannels().at(0)->getItem(1));
        QVERIFY(customFir);
        // Integer parameter 4 is the taps field. The writer puts out the 127 as it stands; the
        // reader then takes the count from the four coefficients.
        customFir->setParamInt4(127);
        const QString t1 = a.toJson();

        CDeviceDspData b;
        setCounts(b, 3, 2);
        QVERIFY(b.fromJson(t1, QStringLiteral("3.1.3")));
        const QString t2 = b.toJson();
        CDeviceDspData c;
        setCounts(c, 3, 2);
        QVERIFY(c.fromJson(t2, QStringLiteral("3.1.3")));
        const QString t3 = c.toJson();
        QCOMPARE(t3, t2);
        QVERIFY(t1 != t2); // taps 127 became 4
        // Replacing that one field in a copy of the first text has to give the second text
        // exactly, which shows that nothing else changed on the way.
        QCOMPARE(QString(t1).replace(QLatin1String("\"taps\":\"127\",\"winType\":\"0\""),
                                     QLatin1String("\"taps\":\"4\",\"winType\":\"0\"")),
                 t2);

        // Compact, sorted keys, every scalar a string.
        const QJsonDocument doc = QJsonDocument::fromJson(t2.toUtf8());
        QVERIFY(doc.isObject());
        // Qt writes object keys in sorted order, so parsing and writing again only gives the same
        // text if it was compact and sorted already.
        QCOMPARE(QString::fromUtf8(doc.toJson(QJsonDocument::Compact)), t2);
        QVERIFY(onlyStrings(doc.object()));
        QCOMPARE(nodeTypes(t2), (QStringList{"0", "3", "2", "1", "0"}));
        QCOMPARE(t2.contains(QLatin1String("gainArr")), gains);

        // What the reader took over.
        QCOMPARE(b.getConfigVersion(), 4);
        QCOMPARE(b.getCustomStr(), QStringLiteral("room=\"Hall B\"\nline two\tend"));
        QCOMPARE(b.groups()->size(), 16);
        QCOMPARE(b.groups()->at(0).name, QStringLiteral("Lobby \"A\""));
        QCOMPARE(b.groups()->at(1).name, QStringLiteral("Bühne"));
        QVERIFY(b.groups()->at(0).mute);
        QCOMPARE(b.getInputChannels().size(), 3);
        QCOMPARE(b.getInputChannels().at(0)->itemCount(), 12);
        QCOMPARE(b.getInputChannels().at(0)->getCore(), 1);
        QCOMPARE(b.getInputChannels().at(0)->getGroupId(), 2);
        QCOMPARE(b.getInputChannels().at(2)->getName(), QStringLiteral("input_3"));
        QCOMPARE(b.getOutputChannels().at(1)->getName(), QStringLiteral("output_2"));
        QCOMPARE(b.getAutoMixerChNum(), 1);
        QCOMPARE(b.getAecChNum(), 1);
        // These are 65546 plus 0, 1 and 2 times 2097152. The position is already in the words, and
        // version 3.1.3 makes the reader take them unchanged.
        QCOMPARE(b.automixNodes()->first()->getMaskList(), (QList<qint64>{65546, 2162698, 4259850}));
        QCOMPARE(b.automixNodes()->first()->getSlope(), 0.75f);
        QCOMPARE(b.aecNodes()->first()->getNearArr(), (QList<int>{1, 0, 1}));
        QCOMPARE(b.aecNodes()->first()->getFarArr(), (QList<int>{0, 1, 0}));
        const MatrixNodeData *m = b.getMatrix();
        QVERIFY(m);
        // 3 inputs + 1 automixer + 1 AEC node = 5 columns.
        QCOMPARE(m->getInNum(), 5);
        QCOMPARE(m->getOutNum(), 2);
        QVERIFY(m->modeAt(0));
        QVERIFY(m->rows().at(0).at(1).isOn());
        QVERIFY(!m->rows().at(0).at(2).isOn());
        // Without gainArr in the text the reader has only the on/off states, and each gain falls
        // back to 0 dB. The states above hold in either case.
        QCOMPARE(m->rows().at(0).at(3).getGainDb(), gains ? -48.0f : 0.0f);
        QCOMPARE(m->rows().at(1).at(0).getGainDb(), gains ? -13.0f : 0.0f);
        QCOMPARE(m->rows().at(0).at(1).getGainDb(), gains ? 12.0f : 0.0f);
    }

    // Node order and ids: input bank, automixers, AEC nodes, matrix, output bank.
    void nodeLayout()
    {
        // The matrix is built before the automixer is added, so it has one column fewer than the
        // configuration has sources.
        CDeviceDspData d;
        setCounts(d, 2, 2);
        d.buildDefaultChannels();
        auto *mix = new AutomixNodeData;
        mix->setGainDb(-20);
        mix->setMute(true);
        d.automixNodes()->append(mix);
        d.setAutoMixerChNum(1);
        const QString text = d.toJson();
        const QJsonArray nodes = nodesOf(text);
        QCOMPARE(nodeTypes(text), (QStringList{"0", "3", "1", "0"}));
        const QJsonObject mixNode = nodes.at(1).toObject();
        QCOMPARE(mixNode.value("portNum").toString(), QStringLiteral("1"));
        // Gain and mute go to commArr, as they do for a channel, while the node's own settings go
        // to obj.
        const QJsonObject common = mixNode.value("commArr").toArray().at(0).toObject();
        QCOMPARE(common.value("gainDb").toString(), QStringLiteral("-20"));
        QCOMPARE(common.value("mute").toString(), QStringLiteral("1"));
        QCOMPARE(mixNode.value("obj").toObject().value("slope").toString(), QStringLiteral("0.9"));
        // The matrix was built for 2 columns; the automixer's column is written off at code 0.
        g_archiveTransfer = true;
        // The matrix is at index 2, after the input bank and the automixer. No firmware is set, so
        // it takes the archive flag to get gainArr written.
        const QJsonArray rows =
            nodesOf(d.toJson()).at(2).toObject().value("obj").toObject().value("portArr").toArray();
        QCOMPARE(rows.size(), 2);
        for (const QJsonValue &row : rows) {
            // A 1 in muteArr means the crosspoint is off. The writer fills up to three columns, so
            // the device gets an entry for each source.
            QCOMPARE(row.toObject().value("muteArr").toArray(), (QJsonArray{"1", "1", "1"}));
            QCOMPARE(row.toObject().value("gainArr").toArray(), (QJsonArray{"0", "0", "0"}));
        }
    }

    void maskWords_data()
    {
        QTest::addColumn<QString>("deviceVersion");
        QTest::addColumn<bool>("positioned");
        // Up to 3.1.2 the reader adds the position to each mask word; from 3.1.3 on it takes the
        // words as they are. Parts are compared as numbers, so 3.1.10 comes after 3.1.3.
        QTest::newRow("3.1.2 adds the position") << "3.1.2" << true;
        QTest::newRow("no version adds it") << "" << true;
        QTest::newRow("3.0.99 adds it") << "3.0.99" << true;
        QTest::newRow("3.1.3 takes the words") << "3.1.3" << false;
        QTest::newRow("3.1.10 takes the words (a text order would add)") << "3.1.10" << false;
    }

    void maskWords()
    {
        QFETCH(QString, deviceVersion);
        QFETCH(bool, positioned);
        CDeviceDspData d;
        setCounts(d, 1, 1);
        // The version is an argument of the read and has nothing to do with the global device
        // version. Both words are the same number, once in hex and once in decimal.
        QVERIFY(d.fromJson(
            QStringLiteral(R"({"config":{"nodeArr":[{"type":"3","obj":{"maskArr":["0x1000a","65546"]}}]}})"),
            deviceVersion));
        const QList<qint64> masks = d.automixNodes()->first()->getMaskList();
        // Position 0 adds nothing, so only the second word tells the cases apart: 65546 with bit
        // 21 set is 2162698.
        QCOMPARE(masks, (QList<qint64>{0x1000a, positioned ? 0x1000a | (1 << 21) : 0x1000a}));
    }

    void readerRules()
    {
        CDeviceDspData d;
        setCounts(d, 1, 1);
        // A missing sample rate reads 0; an empty group name becomes its default; a node whose type
        // is not a text reads as type 0: at a later position, another output bank.
        QVERIFY(d.fromJson(QStringLiteral(R"({"config":{"groupArr":[{"name":"x"},{"name":"y"},{"name":""}],)"
                                          R"("nodeArr":[{"type":"0","commArr":[{}]},)"
                                          R"({"type":2,"commArr":[{"gainDb":"3"}]},)"
                                          R"({"type":"0","commArr":[{},{}]}]}})"),
                           QString()));
        // This replaces the 48000 a new configuration starts with.
        QCOMPARE(d.getSampleRate(), 0);
        QCOMPARE(d.groups()->at(2).name, QStringLiteral("Group3"));
        // As the text "2" this node would have been an AEC node; as a number it is not one.
        QCOMPARE(d.getAecChNum(), 0);
        // One channel from the second node and two from the third. The banks follow commArr here,
        // not the device's count of one output.
        QCOMPARE(d.getOutputChannels().size(), 3);
        QCOMPARE(d.getOutputChannels().at(0)->getGainDb(), 3.0f);
        // Default names count within their own node: this is the third output overall but the
        // second of its bank.
        QCOMPARE(d.getOutputChannels().at(2)->getName(), QStringLiteral("output_2"));
        // Missing port: core 0, empty chain.
        QCOMPARE(d.getInputChannels().at(0)->getCore(), 0);
        QCOMPARE(d.getInputChannels().at(0)->itemCount(), 0);

        // An automixer after the matrix is counted, but the matrix was sized without it.
        CDeviceDspData e;
        setCounts(e, 1, 1);
        const QString late = QStringLiteral(R"({"config":{"nodeArr":[{"type":"0","commArr":[{}]},)"
                                            R"({"type":"1","obj":{"portArr":[{"muteArr":["0"]}]}},)"
                                            R"({"type":"3"},{"type":"0","commArr":[{}]}]}})");
        // The check accepts this node order too, so the reader has to cope with it.
        QVERIFY(e.checkConfigJson(late));
        QVERIFY(e.fromJson(late, QString()));
        // Only the one input was known when the matrix was read; the automixer that follows raises
        // the count but adds no column.
        QCOMPARE(e.getMatrix()->getInNum(), 1);
        QCOMPARE(e.getAutoMixerChNum(), 1);
        QVERIFY(e.getMatrix()->rows().at(0).at(0).isOn());
        // Reading twice gives what reading once gives.
        const QString once = e.toJson();
        // Reads into the same object again: nodes left from the first read would appear twice in
        // the text.
        QVERIFY(e.fromJson(late, QString()));
        QCOMPARE(e.toJson(), once);
    }

    // Adding or removing a node moves no other column's crosspoints. The configuration starts
    // with inputs in0 and in1, automixers mixA and mixB and the AEC node; each column has its own
    // state and gain on every row. Steps: "-mixN"/"-aecN" remove node N, "+mix"/"+aec" add one.
    void nodeEditsKeepCrosspoints_data()
    {
        // The columns list gives the expected order after all steps. "new" stands for a column
        // that did not exist before and must be off with gain code 0.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("columns");
        QTest::newRow("delete the first automixer") << QStringList{"-mix0"}
                                                    << QStringList{"in0", "in1", "mixB", "aec"};
        QTest::newRow("delete the last automixer") << QStringList{"-mix1"}
                                                   << QStringList{"in0", "in1", "mixA", "aec"};
        // A new automixer goes behind the other automixers but before the AEC node, so the AEC
        // column moves from 4 to 5 and has to take its crosspoints along.
        QTest::newRow("add an automixer") << QStringList{"+mix"}
                                          << QStringList{"in0", "in1", "mixA", "mixB", "new", "aec"};
        QTest::newRow("delete the AEC node") << QStringList{"-aec0"}
                                             << QStringList{"in0", "in1", "mixA", "mixB"};
        QTest::newRow("delete and add the AEC node") << QStringList{"-aec0", "+aec"}
                                                     << QStringList{"in0", "in1", "mixA", "mixB", "new"};
        // Indexes close up after a removal, so the second "-mix0" removes mixB.
        QTest::newRow("delete both automixers, add one")
            << QStringList{"-mix0", "-mix0", "+mix"} << QStringList{"in0", "in1", "new", "aec"};
        // Both indexes are one past the end of their lists; the calls must refuse them and leave
        // the columns alone.
        QTest::newRow("no such node") << QStringList{"-mix2", "-aec1"}
                                      << QStringList{"in0", "in1", "mixA", "mixB", "aec"};
    }

    void nodeEditsKeepCrosspoints()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, columns);
        CDeviceDspData d;
        setCounts(d, 2, 2);
        d.buildDefaultChannels();
        for (int i = 0; i < 2; ++i) {
            auto *mix = new AutomixNodeData;
            mix->initMaskList(4);
            d.automixNodes()->append(mix);
        }
        // The matrix still has only the two input columns at this point. Writing the configuration
        // fills up the rest, and reading it back yields a matrix with five columns.
        d.setAutoMixerChNum(2);
        auto *aec = new AecNodeData;
        aec->initArrays(2);
        d.aecNodes()->append(aec);
        d.setAecChNum(1);
        // Read back from text, as the custom editor's working copy is made.
        g_archiveTransfer = true;
        const QStringList names{"in0", "in1", "mixA", "mixB", "aec"};
        {
            CDeviceDspData built;
            setCounts(built, 2, 2);
            QVERIFY(built.fromJson(d.toJson(), QStringLiteral("3.1.10")));
            QVERIFY(built.getMatrix());
            MatrixNodeData::Rows &rows = built.getMatrix()->rows();
            for (int r = 0; r < 2; ++r)
                for (int j = 0; j < names.size(); ++j) {
                    // A checkerboard of states plus ten different gains, -1 to -5 dB on row 0 and
                    // -9 to -13 dB on row 1, so a column or row that ends up in the wrong place
                    // shows.
                    rows[r][j].setOn((j + r) % 2 == 0);
                    rows[r][j].setGainDb(-1.0f - j - 8 * r);
                }
            // Reading replaces the nodes of d, so the pointers mix and aec from above must not be
            // used any more. The archive flag is what brings the gains along in the text.
            QVERIFY(d.fromJson(built.toJson(), QStringLiteral("3.1.10")));
        }
        for (const QString &step : steps) {
            // The last character is the index, which limits steps to one digit. For the adding
            // steps it is no number, gives 0 and goes unused.
            const int k = step.right(1).toInt();
            if (step == QLatin1String("+mix")) {
                auto *mix = new AutomixNodeData;
                mix->initMaskList(4);
                // Unlike an append to the list, this call also updates the count and the matrix.
                d.addAutomixNode(mix);
            } else if (step == QLatin1String("+aec")) {
                auto *node = new AecNodeData;
                node->initArrays(2);
                d.addAecNode(node);
            } else if (step.startsWith(QLatin1String("-mix"))) {
                QCOMPARE(d.removeAutomixNode(k), k < d.automixNodes()->size());
            } else {
                QCOMPARE(d.removeAecNode(k), k < d.aecNodes()->size());
            }
        }
        // The 2 stands for the input channels: counts and expected columns have to agree before
        // the texts are compared.
        QCOMPARE(d.getAutoMixerChNum() + d.getAecChNum() + 2, columns.size());
        // What the device is sent.
        const QJsonArray nodes = nodesOf(d.toJson());
        // The matrix follows the input bank, all automixers and all AEC nodes, which gives its
        // index.
        const QJsonArray rows = nodes.at(1 + d.getAutoMixerChNum() + d.getAecChNum())
                                    .toObject()
                                    .value("obj")
                                    .toObject()
                                    .value("portArr")
                                    .toArray();
        QCOMPARE(rows.size(), 2);
        for (int r = 0; r < 2; ++r) {
            QJsonArray mutes;
            QJsonArray gains;
            for (const QString &c : columns) {
                const int j = names.indexOf(c);
                // The conditional covers the whole "or" expression. j is the column's original
                // position, not its present one: after mixA is deleted, mixB is written third but
                // keeps j = 3, so on row 0 it is off at -4 dB.
                mutes.append(j < 0 || (j + r) % 2 != 0 ? "1" : "0");
                // The device is sent gain codes, not dB, so the expected value goes through the
                // same conversion.
                gains.append(j < 0 ? QStringLiteral("0")
                                   : QString::number(dbToGainCode(-1.0f - j - 8 * r)));
            }
            QCOMPARE(rows.at(r).toObject().value("muteArr").toArray(), mutes);
            QCOMPARE(rows.at(r).toObject().value("gainArr").toArray(), gains);
        }
    }

    void copyTo()
    {
        CDeviceDspData a;
        setCounts(a, 3, 2);
        QVERIFY(a.fromJson(fixture("full_config.json"), QStringLiteral("3.1.3")));
        a.setI2sChInNum(2);
        a.setNetChInNum(1);
        a.deviceInfo()->model = QStringLiteral("pyx4d");
        a.deviceInfo()->customStr = QStringLiteral("from a");
        a.setUsbChOutNum(7);

        CDeviceDspData b;
        b.setConfigName(QStringLiteral("B"));
        b.setConfigIndex(9);
        b.setUsbChInNum(4);
        b.deviceInfo()->customStr = QStringLiteral("kept");
        b.micInfo()->valid = true;
        QVERIFY(a.copyTo(&b));
        // Index and name stay with the target but are part of the text. Once they are put back to
        // the values of the source, the two texts have to be equal.
        QCOMPARE(b.toJson().replace(QLatin1String(R"("id":"9","name":"B")"),
                                    QLatin1String(R"("id":"0","name":"")")),
                 a.toJson());
        QCOMPARE(b.getConfigName(), QStringLiteral("B"));
        QCOMPARE(b.getConfigIndex(), 9);
        QCOMPARE(b.getUsbChInNum(), 4);
        // The USB counts stay with the target in both directions: the 7 set in the source does not
        // arrive.
        QCOMPARE(b.getUsbChOutNum(), 0);
        QCOMPARE(b.getI2sChInNum(), 2);
        QCOMPARE(b.getNetChInNum(), 1);
        QCOMPARE(b.deviceInfo()->model, QStringLiteral("pyx4d"));
        // Two different fields: the custom string in the device info is kept, while the one of the
        // configuration, checked below, is copied.
        QCOMPARE(b.deviceInfo()->customStr, QStringLiteral("kept"));
        QVERIFY(b.micInfo()->valid);
        QCOMPARE(b.getCustomStr(), a.getCustomStr());
        QCOMPARE(b.getInputChannels().at(0)->itemCount(), 12);

        CDeviceDspData fresh;
        a.copyDeviceInfoTo(&fresh);
        QCOMPARE(fresh.deviceInfo()->chNumIn, 3);
        // The target gets more than the info fields: afterwards it also has channels and a matrix
        // that fit the counts.
        QCOMPARE(fresh.getInputChannels().size(), 3);
        QCOMPARE(fresh.getMatrix()->getOutNum(), 2);
        QCOMPARE(fresh.getI2sChInNum(), 2);
    }

    void valueForms()
    {
        CDeviceDspData d;
        setCounts(d, 1, 0);
        d.buildDefaultChannels();
        CInputChannel *in = d.getInputChannels().first();
        in->setGainDb(-20);
        in->setMute(true);
        (*d.groups())[0].gainDb = 1e6f;
        (*d.groups())[1].gainDb = 1e-5f;
        (*d.groups())[2].gainDb = 25.2f;
        const QJsonObject config =
            QJsonDocument::fromJson(d.toJson().toUtf8()).object().value("config").toObject();
        const QJsonObject common =
            config.value("nodeArr").toArray().at(0).toObject().value("commArr").toArray().at(0).toObject();
        // Whole numbers are written without a decimal point, very large and very small ones with
        // an exponent, and 25.2 without the digits a float adds.
        QCOMPARE(common.value("gainDb").toString(), QStringLiteral("-20"));
        QCOMPARE(common.value("mute").toString(), QStringLiteral("1"));
        const QJsonArray groups = config.value("groupArr").toArray();
        QCOMPARE(groups.at(0).toObject().value("gainDb").toString(), QStringLiteral("1e+06"));
        QCOMPARE(groups.at(1).toObject().value("gainDb").toString(), QStringLiteral("1e-05"));
        QCOMPARE(groups.at(2).toObject().value("gainDb").toString(), QStringLiteral("25.2"));
        QCOMPARE(config.value("version").toString(), QStringLiteral("4"));
        QCOMPARE(config.value("sampleRate").toString(), QStringLiteral("48000"));
    }
    // Values that would break the model are refused where the configuration is read: NaN and
    // infinity keep the default, a negative delay length is none, an unknown FIR type is a
    // band-pass (as devices take it), a group number beyond the 16 groups no group. A window or
    // attenuation the FIR editor lacks is kept as the device holds it.
    void hostileValuesRead()
    {
        CDeviceDspData d;
        setCounts(d, 1, 1);
        QVERIFY(d.fromJson(
            QStringLiteral(
                R"({"config":{"nodeArr":[)"
                R"({"type":"0","commArr":[{"gainDb":"nan","groupId":"99999"}],"obj":{"portArr":[{"procArr":[)"
                R"({"type":"1","obj":{"maxNum":"-5","delayNum":"-3"}},)"
                R"({"type":"5","obj":{"firType":"99","winType":"7","attDb":"500","taps":"127","freq0":"inf","freq1":"1000"}}]}]}},)"
                R"({"type":"0","commArr":[{"groupId":"16","gainDb":"-inf"}]},)"
                R"({"type":"3","commArr":[{"groupId":"-2"}],"obj":{"trigDb":"nan","slope":"inf","duckDb":"-inf","decayDb":"-12"}}]}})"),
            QStringLiteral("3.1.3")));
        const CInputChannel *in = d.getInputChannels().at(0);
        QCOMPARE(in->getGainDb(), 0.0f);
        // Valid group numbers run from 0 to 15. 99999, the 16 of the output and the -2 of the
        // automixer all end as -1, so none of them can index past the group list.
        QCOMPARE(in->getGroupId(), -1);
        QCOMPARE(d.getOutputChannels().at(0)->getGroupId(), -1);
        QCOMPARE(d.getOutputChannels().at(0)->getGainDb(), 0.0f);
        auto *delay = dynamic_cast<CDelayItem *>(in->getItem(0));
        QVERIFY(delay);
        // A negative reserved length would count against the sum in freeDelayMs and so enlarge the
        // free delay.
        QCOMPARE(delay->paramInt2(), 0);
        QCOMPARE(delay->paramInt1(), 0);
        auto *fir = dynamic_cast<CFirItem *>(in->getItem(1));
        QVERIFY(fir);
        QCOMPARE(fir->paramInt1(), int(CFirItem::BandPass));
        // Values are judged one by one: the infinite freq0 is refused while freq1 beside it is
        // taken.
        QCOMPARE(fir->getFreq1(), 1000.0f);
        QCOMPARE(fir->paramInt2(), 7);
        QCOMPARE(fir->paramInt3(), 500);
        QVERIFY(std::isfinite(fir->getFreq0()) && std::isfinite(fir->getFreq1()));
        const AutomixNodeData *mix = d.automixNodes()->at(0);
        QCOMPARE(mix->getGroupId(), -1);
        // The refused values show the defaults of a new automixer node, -50, 0.9 and -30, while
        // the valid decay of -12 from the same object is taken over.
        QCOMPARE(mix->getTrigDb(), -50.0f);
        QCOMPARE(mix->getSlope(), 0.9f);
        QCOMPARE(mix->getDuckDb(), -30.0f);
        QCOMPARE(mix->getDecayDb(), -12.0f);
    }
};

// The guiless variant runs on QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestDspConfig)
#include "tst_dspconfig.moc"
