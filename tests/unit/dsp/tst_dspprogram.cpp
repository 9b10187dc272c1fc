/*
 * Feeds program texts to CDeviceDspData::fromProgramJson and checks the configuration that comes
 * out. Three fixture files cover program versions 1 to 3 value by value; each is then written with
 * toJson and read back through fromJson, so a converted program must also pass as an ordinary
 * configuration. Inline programs built around one input chain probe the block limit from both
 * sides, and a refused text has to leave the object without channels, groups or matrix. The
 * g_archiveTransfer global is shared state that convertedText turns on and cleanup() turns off.
 */
#include "dsp/model/aecnodedata.h"
#include "dsp/model/cbaseitem.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/model/ceqblockitem.h"
#include "dsp/model/ceqitem.h"
#include "dsp/model/cinputchannel.h"
#include "dsp/model/coutputchannel.h"
#include "dsp/model/dspglobals.h"
#include "dsp/model/dsplimits.h"
#include "dsp/model/matrixnodedata.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

// A fixture that cannot be opened gives a null string. The refusals test expects empty text to be
// refused, so the caller's QVERIFY fails at once in that case.
QString program(const QString &name)
{
    // TL_TEST_DATA_DIR has to be a string literal, since it is joined to "/dsp/" by literal
    // concatenation at compile time.
    QFile f(QStringLiteral(TL_TEST_DATA_DIR "/dsp/") + name);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

// Reduces a chain to its block types in order, so that one comparison catches a missing, extra or
// misplaced block.
QList<int> types(const CBaseChannel *ch)
{
    QList<int> t;
    for (const CBaseItem *item : ch->getItems())
        t.append(item->getType());
    return t;
}

// One value other than -1, in the channel or in a block of its chain, makes this false. An empty
// chain is judged by the channel alone.
bool unlinked(const CBaseChannel *ch)
{
    if (ch->getGroupId() != -1 || ch->getCore() != -1)
        return false;
    for (const CBaseItem *item : ch->getItems()) {
        if (item->getGroupId() != -1 || item->getCore() != -1)
            return false;
    }
    return true;
}

// A one-input, one-output program whose input chain is %1.
QString oneChainProgram()
{
    // The node order matters: input bank with the chain, matrix, output bank. The caller fills %1
    // through arg() with block objects separated by commas and no comma at the end, or the text is
    // no longer JSON.
    return QStringLiteral(R"({"nodeArr":[{"type":"0","portNum":"1","commArr":[{}],)"
                          R"("obj":{"portArr":[{"procArr":[%1]}]}},{"type":"1","portNum":"1"},)"
                          R"({"type":"0","portNum":"1","commArr":[{}]}]})");
}

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data supplies the rows
// its namesake fetches.
class TestDspProgram : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each test row, also when a failed check returned early, so the flag
    // cannot leak into the next test.
    void cleanup() { g_archiveTransfer = false; }

    void version1()
    {
        CDeviceDspData d;
        QVERIFY(d.fromProgramJson(program(QStringLiteral("program_v1.json"))));
        // The object reports the version of the format it was converted to, not that of the
        // program. An object that loaded nothing reports 0, as refusals checks.
        QCOMPARE(d.getConfigVersion(), 4);
        QCOMPARE(d.getSampleRate(), 48000);
        QCOMPARE(d.deviceInfo()->chNumIn, 2);
        QCOMPARE(d.deviceInfo()->chNumOut, 2);
        QCOMPARE(d.groups()->size(), 16);
        QVERIFY(d.groups()->at(15).name.isEmpty());
        QCOMPARE(d.getAecChNum(), 0);

        const QList<CInputChannel *> in = d.getInputChannels();
        QCOMPARE(in.size(), 2);
        QCOMPARE(in.at(0)->getGainDb(), -6.0f);
        QVERIFY(in.at(1)->isMute() && in.at(1)->isInverse());
        // Band, band, compressor, band: one EQ of two bands, then the compressor; the late band goes.
        QCOMPARE(types(in.at(0)), (QList<int>{CBaseItem::Eq, CBaseItem::Compress}));
        // The cast relies on the type comparison just above, which ends the test if the first
        // block is not an EQ.
        auto *eq = static_cast<CEqBlockItem *>(in.at(0)->getItem(0));
        // The block counts the bands gathered into it: the two leading ones, without the band that
        // follows the compressor.
        QCOMPARE(eq->paramInt1(), 2);
        // Bypass is kept per band. The second band is off, and that must not switch off the block
        // as a whole.
        QVERIFY(!eq->isBypass());
        QVERIFY(!eq->getEqItem(0)->isBypass());
        QVERIFY(eq->getEqItem(1)->isBypass());
        QCOMPARE(eq->getEqItem(0)->paramInt1(), 1);
        QCOMPARE(eq->getEqItem(1)->paramFloat3(), 1000.0f);
        QCOMPARE(eq->getEqItem(1)->paramFloat4(), 1.5f);
        // "triggerDb" is read as "trigDb".
        QCOMPARE(in.at(0)->getItem(1)->paramFloat1(), -24.0f);
        QCOMPARE(in.at(0)->getItem(1)->paramFloat3(), 3.0f);
        // A chain that starts with another block has no EQ.
        QCOMPARE(types(in.at(1)), (QList<int>{CBaseItem::Limit}));
        for (const CBaseChannel *ch : in)
            QVERIFY(unlinked(ch));

        const QList<COutputChannel *> out = d.getOutputChannels();
        QCOMPARE(out.size(), 2);
        QCOMPARE(types(out.at(0)), (QList<int>{CBaseItem::Eq, CBaseItem::Delay}));
        QCOMPARE(out.at(0)->getItem(1)->paramInt2(), 4800);
        QVERIFY(unlinked(out.at(0)));

        const MatrixNodeData *m = d.getMatrix();
        // The matrix pointer is null when nothing was loaded, so it is checked before the lines
        // below use it.
        QVERIFY(m);
        QCOMPARE(m->getInNum(), 2); // three nodes: no echo-cancellation column
        QCOMPARE(m->getOutNum(), 2);
        QVERIFY(m->modeAt(0));
        // Rows are outputs and cells are inputs: rows().at(0).at(1) is input 1 into output 0.
        QVERIFY(m->rows().at(0).at(0).isOn());
        QVERIFY(!m->rows().at(0).at(1).isOn());
        // On the gain-code scale 1 dB is code 4 and -1 dB is code 52, so this pair covers both
        // halves of the scale.
        QCOMPARE(m->rows().at(0).at(0).getGainDb(), 1.0f);
        QCOMPARE(m->rows().at(0).at(1).getGainDb(), -1.0f);
        // A mute text that does not convert means on; a missing gain code is 0 dB.
        QVERIFY(m->rows().at(1).at(0).isOn());
        QCOMPARE(m->rows().at(1).at(1).getGainDb(), 0.0f);
    }

    void version2()
    {
        CDeviceDspData d;
        QVERIFY(d.fromProgramJson(program(QStringLiteral("program_v2.json"))));
        QCOMPARE(d.getSampleRate(), 96000);
        QCOMPARE(d.getInputChannels().size(), 8);
        QVERIFY(d.getInputChannels().at(0)->isMute()); // any non-zero mute text
        QCOMPARE(d.getInputChannels().at(7)->getGainDb(), -12.0f);
        QCOMPARE(types(d.getInputChannels().at(0)), (QList<int>{CBaseItem::NoiseGate, CBaseItem::Ducker}));
        QCOMPARE(d.getInputChannels().at(0)->getItem(0)->paramFloat1(), -60.0f);
        QCOMPARE(d.getInputChannels().at(0)->getItem(1)->paramFloat1(), -40.0f);
        // A channel without blocks keeps its place with an empty chain; otherwise the index of
        // channel 7 above would shift.
        QCOMPARE(d.getInputChannels().at(3)->itemCount(), 0);

        QCOMPARE(d.getAecChNum(), 1);
        const AecNodeData *aec = d.aecNodes()->first();
        // Both lists hold one 0 or 1 per input of the bank, eight here: the near end takes inputs
        // 0 and 2, the far end input 1.
        QCOMPARE(aec->getNearArr(), (QList<int>{1, 0, 1, 0, 0, 0, 0, 0}));
        QCOMPARE(aec->getFarArr(), (QList<int>{0, 1, 0, 0, 0, 0, 0, 0}));
        QVERIFY(aec->hasAec() && !aec->hasAgc() && aec->hasAns());
        // The two levels differ, so a mix-up between them would show.
        QCOMPARE(aec->getAecLevel(), 2);
        QCOMPARE(aec->getAnsLevel(), 3);
        QCOMPARE(aec->getGroupId(), -1);

        const MatrixNodeData *m = d.getMatrix();
        QCOMPARE(m->getInNum(), 9); // eight inputs and the echo-cancellation column
        QCOMPARE(m->getOutNum(), 1);
        // Cells 0 to 7 are the inputs and cell 8 is the echo-cancellation column, which comes
        // after them.
        QVERIFY(m->rows().at(0).at(7).isOn() && m->rows().at(0).at(8).isOn() &&
                !m->rows().at(0).at(1).isOn());
        // These three gains are the smallest step and both ends of the scale: codes 1, 240 and 48.
        QCOMPARE(m->rows().at(0).at(0).getGainDb(), 0.25f);
        QCOMPARE(m->rows().at(0).at(7).getGainDb(), -48.0f);
        QCOMPARE(m->rows().at(0).at(8).getGainDb(), 12.0f);
        QCOMPARE(d.getOutputChannels().size(), 1);
        QCOMPARE(d.getOutputChannels().at(0)->getGainDb(), 3.0f);
    }

    void version3()
    {
        CDeviceDspData d;
        QVERIFY(d.fromProgramJson(program(QStringLiteral("program_v3.json"))));
        // Leading high-pass: no EQ; the band after it and the unknown block are dropped.
        QCOMPARE(types(d.getInputChannels().at(0)), (QList<int>{CBaseItem::Hlpf}));
        QVERIFY(unlinked(d.getInputChannels().at(0)));
        // Mask bits for inputs the two-input bank does not have are ignored.
        QCOMPARE(d.aecNodes()->first()->getNearArr(), (QList<int>{1, 1}));
        QCOMPARE(d.aecNodes()->first()->getFarArr(), (QList<int>{0, 1}));
        // The old form has no automixer.
        QCOMPARE(d.getAutoMixerChNum(), 0);
        QVERIFY(d.automixNodes()->isEmpty());
        // Rows past the output count and crosspoints past the columns are ignored.
        const MatrixNodeData *m = d.getMatrix();
        // Two inputs and the echo-cancellation column make three cells, and the loop below visits
        // that last column too.
        QCOMPARE(m->getInNum(), 3);
        QCOMPARE(m->getOutNum(), 1);
        for (const MatrixCell &cell : m->rows().at(0)) {
            QVERIFY(cell.isOn());
            QCOMPARE(cell.getGainDb(), 2.0f);
        }
        QCOMPARE(types(d.getOutputChannels().at(0)), (QList<int>{CBaseItem::SignalGen}));
        QVERIFY(d.getOutputChannels().at(0)->getItem(0)->isBypass());
    }

    // The converted configuration is written as version 4 and reads back as itself.
    void convertedText_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("version 1") << "program_v1.json";
        QTest::newRow("version 2") << "program_v2.json";
        QTest::newRow("version 3") << "program_v3.json";
    }

    void convertedText()
    {
        QFETCH(QString, file);
        // Stays on through the conversion, the writing and the reading back.
        g_archiveTransfer = true;
        CDeviceDspData d;
        QVERIFY(d.fromProgramJson(program(file)));
        const QString text = d.toJson();
        const QJsonObject config = QJsonDocument::fromJson(text.toUtf8()).object().value("config").toObject();
        QCOMPARE(config.value("version").toString(), QStringLiteral("4"));
        QCOMPARE(config.value("customStr").toString(), QString());
        const QJsonArray groups = config.value("groupArr").toArray();
        QCOMPARE(groups.size(), 16);
        for (const QJsonValue &g : groups)
            QCOMPARE(g.toObject().value("name").toString(), QString());

        CDeviceDspData back;
        // The receiving object gets the same channel counts before the check and the read, so it
        // stands for a device of the same size.
        back.deviceInfo()->chNumIn = d.deviceInfo()->chNumIn;
        back.deviceInfo()->chNumOut = d.deviceInfo()->chNumOut;
        QVERIFY(back.checkConfigJson(text));
        QVERIFY(back.fromJson(text, QStringLiteral("3.1.3")));
        // A blank name is replaced by "Group" and the index plus one, so index 4 becomes "Group5".
        QCOMPARE(back.groups()->at(4).name, QStringLiteral("Group5"));
        // Only the group names differ, and the channel cores written as -1 stay.
        QString expected = text;
        // Each pass replaces the first blank name still left, 9 characters long with its key. A
        // filled name no longer matches, so pass n reaches group n in the order written.
        for (int n = 1; n <= 16; ++n)
            expected.replace(expected.indexOf(QLatin1String("\"name\":\"\"")), 9,
                             QStringLiteral("\"name\":\"Group%1\"").arg(n));
        QCOMPARE(back.toJson(), expected);
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("not JSON") << "{\"nodeArr\":[";
        QTest::newRow("empty") << "";
        QTest::newRow("array") << "[{\"type\":\"0\"}]";
        QTest::newRow("oversized bank")
            << R"({"nodeArr":[{"type":"0","portNum":"2000000000","commArr":[{}]},{"type":"1","portNum":"2"}]})";
        const QString bank = oneChainProgram();
        // One block more than the limit. The comma after the last block is chopped off, so that
        // the row is refused for its length and not for broken JSON.
        QString chain = QStringLiteral(R"({"type":"6"},)").repeated(DspLimits::kChainBlocks + 1);
        chain.chop(1);
        QTest::newRow("chain too long") << bank.arg(chain);
        QTest::newRow("huge FIR") << bank.arg(R"({"type":"5","obj":{"maxTaps":"2000000000"}})");
    }

    // The longest chain a device runs is read; leading bands count as one EQ block.
    void longestChain()
    {
        // Sixteen bands become one EQ, then come kChainBlocks - 2 blocks and one FIR: 1 +
        // (kChainBlocks - 2) + 1 is exactly the limit, though the text lists 15 blocks more.
        QString chain = QStringLiteral(R"({"type":"0","obj":{"freq0":"100"}},)").repeated(16) +
                        QStringLiteral(R"({"type":"6"},)").repeated(DspLimits::kChainBlocks - 2) +
                        QStringLiteral(R"({"type":"5","obj":{"maxTaps":"4096"}})");
        CDeviceDspData d;
        QVERIFY(d.fromProgramJson(oneChainProgram().arg(chain)));
        QCOMPARE(d.getInputChannels().at(0)->itemCount(), DspLimits::kChainBlocks);
    }

    void refusals()
    {
        QFETCH(QString, text);
        CDeviceDspData d;
        QVERIFY(!d.fromProgramJson(text));
        // A refusal must not leave half a configuration behind, so the checks look for an object
        // without version, groups, channels or matrix.
        QCOMPARE(d.getConfigVersion(), 0);
        QVERIFY(d.groups()->isEmpty());
        QVERIFY(d.getInputChannels().isEmpty());
        QVERIFY(!d.getMatrix());
    }
};

// The model needs no widgets, so a QCoreApplication is enough and the test runs without a display.
QTEST_GUILESS_MAIN(TestDspProgram)
#include "tst_dspprogram.moc"
