/*
 * Checks the DSP blocks from their JSON and request texts to the way they are read, cloned, copied
 * and compared. The text rows name a kind, makeBlock() turns it into a block, and texts() compares
 * what that block writes. The reading tests go the other way, from JSON through itemFromJson() to
 * the fields, and roundTrip() joins both directions. The remaining tests set fields directly and
 * look at limits, ownership and equality of kind. Each test builds its own blocks, so none depends
 * on another having run.
 */
#include "dsp/model/blockjson.h"
#include "dsp/model/blockmessages.h"
#include "dsp/model/cchaecitem.h"
#include "dsp/model/ccompressitem.h"
#include "dsp/model/cdelayitem.h"
#include "dsp/model/cduckeritem.h"
#include "dsp/model/ceqblockitem.h"
#include "dsp/model/ceqitem.h"
#include "dsp/model/cexpanditem.h"
#include "dsp/model/cfbeitem.h"
#include "dsp/model/cfiritem.h"
#include "dsp/model/chlpfitem.h"
#include "dsp/model/climititem.h"
#include "dsp/model/cnoisegateitme.h"
#include "dsp/model/csignalgen.h"
#include "dsp/model/jsondom.h"
#include "dsp/model/jsontextwriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// Gives the comparison form used by roundTrip(): no spaces, and keys in sorted order because
// QJsonObject keeps them so. A value that is neither array nor object comes out as an empty
// object.
QString compact(const QJsonValue &v)
{
    return QString::fromUtf8(v.isArray() ? QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact)
                                         : QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
}

// 255 coefficients as the JSON library writes them.
QString customCoefficients()
{
    // Odd places hold their index and even ones minus half of it, so the list runs on as 1, -1, 3,
    // -2 after its first element. Signs and sizes vary, which makes a lost or swapped coefficient
    // show up in the text.
    QJsonArray arr;
    for (int i = 0; i < 255; ++i)
        arr.append(i % 2 ? double(i) : -0.5 * i);
    return compact(arr);
}

// The rows carry a kind's name rather than a block, so each run gets a fresh one owned by the
// caller. Bare constructors show a kind's defaults; the longer names set just the fields their row
// is about. A new name here needs the same spelling in texts_data().
std::unique_ptr<CBaseItem> makeBlock(const QString &kind)
{
    if (kind == QLatin1String("noise gate"))
        return std::make_unique<CNoisegateItme>();
    if (kind == QLatin1String("EQ of two bands"))
        return std::make_unique<CEqBlockItem>(2);
    if (kind == QLatin1String("EQ of one band"))
        return std::make_unique<CEqBlockItem>(1);
    if (kind == QLatin1String("EQ without bands"))
        return std::make_unique<CEqBlockItem>(0);
    if (kind == QLatin1String("high/low-pass"))
        return std::make_unique<CHlpfItem>();
    if (kind == QLatin1String("delay"))
        return std::make_unique<CDelayItem>();
    if (kind == QLatin1String("feedback eliminator"))
        return std::make_unique<CFbeItem>();
    if (kind == QLatin1String("compressor"))
        return std::make_unique<CCompressItem>();
    // The knee of 3 is meant to appear in the log text alone; the row expects "kneeDb" to stay 0
    // in the JSON.
    if (kind == QLatin1String("compressor with knee 3")) {
        auto b = std::make_unique<CCompressItem>();
        b->setParamInt2(3);
        return b;
    }
    if (kind == QLatin1String("limiter"))
        return std::make_unique<CLimitItem>();
    if (kind == QLatin1String("FIR"))
        return std::make_unique<CFirItem>();
    // The taps field is left at its default of 127 on purpose, so that the 255 in the expected
    // JSON can come only from the length of the coefficient list.
    if (kind == QLatin1String("custom FIR of 255")) {
        auto b = std::make_unique<CFirItem>();
        b->setParamInt1(CFirItem::Custom);
        b->setCoefString(customCoefficients());
        return b;
    }
    // Equal edges are the smallest case in which the high edge has to move: 1000 and 1000 become
    // 1000 and 1000.1.
    if (kind == QLatin1String("band-pass FIR, equal edges")) {
        auto b = std::make_unique<CFirItem>();
        b->setParamInt1(CFirItem::BandPass);
        b->setFreq0(1000);
        b->setFreq1(1000);
        return b;
    }
    if (kind == QLatin1String("signal generator"))
        return std::make_unique<CSignalGen>();
    if (kind == QLatin1String("expander with knee 2.5")) {
        auto b = std::make_unique<CExpandItem>();
        b->setParamFloat3(2.5f);
        return b;
    }
    if (kind == QLatin1String("channel AEC"))
        return std::make_unique<CChAecItem>();
    // Channel 5 lies beyond the input count of 2 that texts() passes, so a far end worked out from
    // the count would differ from the one the flag gives.
    if (kind == QLatin1String("channel AEC, far input 5")) {
        auto b = std::make_unique<CChAecItem>();
        b->setParamInt5(5);
        b->setFarInput(true);
        b->setHasAgc(true);
        return b;
    }
    if (kind == QLatin1String("ducker"))
        return std::make_unique<CDuckerItem>();
    // An unknown name ends here, and QVERIFY(block) in texts() then fails the row before the
    // pointer is used.
    return nullptr;
}

// A band keeps its frequency in float 3; the order of the list is the order of the bands in the
// block.
QList<float> bandFrequencies(const CEqBlockItem &eq)
{
    QList<float> f;
    for (const CEqItem *band : eq.getEqItems())
        f.append(band->paramFloat3());
    return f;
}

} // namespace

class TestDspBlocks : public QObject
{
    Q_OBJECT

private slots:
    // The block's JSON object, its "setBorderProc" request and its log text, for every kind.
    void texts_data()
    {
        // "json" is the whole block, while "requestObj" is only the inner "obj" of the request;
        // texts() puts the rest of the request around it. For most kinds the two share the same
        // inner text, which is why it is held in one constant per kind.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("requestObj");
        QTest::addColumn<QString>("log");

        const QString ng = QStringLiteral(R"({"closeMs":"10","openMs":"10","trigDb":"-90"})");
        QTest::newRow("noise gate")
            << "noise gate"
            << R"({"bypass":"1","core":"-1","groupId":"-1","obj":)" + ng + R"(,"type":"7"})" << ng
            << "NoiseGate => isBypass=1, groupId=-1, core=-1, threshold=-90, openMs=10, "
               "closeMs=10";
        // Two switches are separate here: the block as a whole starts bypassed ("bypass" 1,
        // isAllBypass=1), while each band starts active ("bypassArr" of zeros).
        const QString eq2 = QStringLiteral(R"({"bypassArr":["0","0"],"eqArr":[)"
                                           R"({"dbGain":"0","freq0":"202","qBwS":"1","type":"0"},)"
                                           R"({"dbGain":"0","freq0":"2000","qBwS":"1","type":"0"}]})");
        QTest::newRow("EQ, two bands")
            << "EQ of two bands"
            << R"({"bypass":"1","core":"-1","groupId":"-1","obj":)" + eq2 + R"(,"type":"0"})" << eq2
            << "Eq => isAllBypass=1, groupId=-1, core=-1||isBypass=0, eqType=0, gain=0, freq=202, width=1"
               "||isBypass=0, eqType=0, gain=0, freq=2000, width=1";
        const QString eq1 = QStringLiteral(
            R"({"bypassArr":["0"],"eqArr":[{"dbGain":"0","freq0":"640","qBwS":"1","type":"0"}]})");
        QTest::newRow("EQ, one band")
            << "EQ of one band"
            << R"({"bypass":"1","core":"-1","groupId":"-1","obj":)" + eq1 + R"(,"type":"0"})" << eq1
            << "Eq => isAllBypass=1, groupId=-1, core=-1||isBypass=0, eqType=0, gain=0, freq=640, width=1";
        // Without bands both arrays are still written, empty, and the log stops after the block's
        // own fields.
        QTest::newRow("EQ, no bands")
            << "EQ without bands"
            << R"({"bypass":"1","core":"-1","groupId":"-1","obj":{"bypassArr":[],"eqArr":[]},"type":"0"})"
            << R"({"bypassArr":[],"eqArr":[]})"
            << "Eq => isAllBypass=1, groupId=-1, core=-1";
        const QString hl = QStringLiteral(R"({"freq0":"1000","isHpf":"0","order":"1","type":"0"})");
        QTest::newRow("high/low-pass")
            << "high/low-pass"
            << R"({"bypass":"1","core":"-1","groupId":"-1","obj":)" + hl + R"(,"type":"4"})" << hl
            << "Hlpf => isBypass=1, groupId=-1, core=-1, isHpf=0, slopeType=0, slopeOrder=1, freq=1000";
        const QString dl = QStringLiteral(R"({"delayNum":"0","maxNum":"48000"})");
        QTest::newRow("delay") << "delay"
                               << R"({"bypass":"1","core":"-1","groupId":"-1","obj":)" + dl +
                                      R"(,"type":"1"})"
                               << dl << "Delay => isBypass=1, groupId=-1, core=-1, delayMs=0, maxMs=48000";
        QTest::newRow("feedback eliminator")
            << "feedback eliminator"
            << R"({"bypass":"1","core":"-1","groupId":"-1","obj":{"freqShift":"1"},"type":"3"})"
            << R"({"freqShift":"1"})"
            << "Fbe => isBypass=1, groupId=-1, core=-1, level=1";
        const QString cp =
            QStringLiteral(R"({"attackMs":"50","kneeDb":"0","ratio":"2","releaseMs":"100","trigDb":"-20"})");
        QTest::newRow("compressor")
            << "compressor"
            << R"({"bypass":"1","core":"-1","groupId":"-1","obj":)" + cp + R"(,"type":"2"})" << cp
            << "Compress => isBypass=1, groupId=-1, core=-1, threshold=-20, knee=0, ratio=2, attackMs=50, "
               "releaseMs=100";
        QTest::newRow("compressor, knee only in the log")
            << "compressor with knee 3"
            << R"({"bypass":"1","core":"-1","groupId":"-1","obj":)" + cp + R"(,"type":"2"})" << cp
            << "Compress => isBypass=1, groupId=-1, core=-1, threshold=-20, knee=3, ratio=2, attackMs=50, "
               "releaseMs=100";
        QTest::newRow("limiter")
            << "limiter"
            << R"({"bypass":"1","core":"-1","groupId":"-1","obj":{"limitDb":"-20"},"type":"6"})"
            << R"({"limitDb":"-20"})"
            << "Limit => isBypass=1, groupId=-1, core=-1, limit=-20";
        // A low-pass has a single useful edge, and it travels in "freq0": the block's high edge of
        // 10000 goes there and "freq1" is 20001. The log shows the stored edges instead, 500 and
        // 10000.
        const QString fir =
            QStringLiteral(R"({"arr":[],"attDb":"21","firType":"0","freq0":"10000","freq1":"20001",)"
                           R"("maxTaps":"512","taps":"127","winType":"0"})");
        QTest::newRow("FIR, low-pass high edge as freq0")
            << "FIR"
            << R"({"bypass":"1","core":"-1","groupId":"-1","obj":)" + fir + R"(,"type":"5"})" << fir
            << "Fir => isBypass=1, groupId=-1, core=-1, firType=0, winType=0, attDb=21, taps=127, "
               "maxTaps=512, "
               "hpfreq=500, lpfreq=10000, strParam=";
        const QString coef = customCoefficients();
        // The custom type sends both stored edges, 500 and 10000, in their own places. "taps" is
        // the number of coefficients, 255, but the log below still shows the stored 127.
        const QString custom = R"({"arr":)" + coef +
                               R"(,"attDb":"21","firType":"3","freq0":"500","freq1":"10000","maxTaps":"512",)"
                               R"("taps":"255","winType":"0"})";
        QTest::newRow("FIR, custom taps from the coefficients")
            << "custom FIR of 255"
            << R"({"bypass":"1","core":"-1","groupId":"-1","obj":)" + custom + R"(,"type":"5"})" << custom
            << "Fir => isBypass=1, groupId=-1, core=-1, firType=3, winType=0, attDb=21, taps=127, "
               "maxTaps=512, "
               "hpfreq=500, lpfreq=10000, strParam=" +
                   coef;
        // The raised edge, 1000.1, is expected in the block's JSON, in the request and in the log,
        // which texts() takes last.
        const QString bp =
            QStringLiteral(R"({"arr":[],"attDb":"21","firType":"2","freq0":"1000","freq1":"1000.1",)"
                           R"("maxTaps":"512","taps":"127","winType":"0"})");
        QTest::newRow("FIR, band-pass high edge raised")
            << "band-pass FIR, equal edges"
            << R"({"bypass":"1","core":"-1","groupId":"-1","obj":)" + bp + R"(,"type":"5"})" << bp
            << "Fir => isBypass=1, groupId=-1, core=-1, firType=2, winType=0, attDb=21, taps=127, "
               "maxTaps=512, "
               "hpfreq=1000, lpfreq=1000.1, strParam=";
        QTest::newRow("signal generator")
            << "signal generator"
            << R"({"bypass":"1","core":"-1","groupId":"-1","obj":{"freq":"1000","gainDb":"-20","mode":"0"},"type":"9"})"
            << R"({"freq":"1000","gainDb":"-20","mode":"0"})"
            << "SignalGen => isBypass=1, groupId=-1, core=-1, mode=0, gain=-20, freq=1000";
        const QString ex =
            QStringLiteral(R"({"attackMs":"50","kneeDb":"0","ratio":"2","releaseMs":"100","trigDb":"-20"})");
        QTest::newRow("expander, knee only in the log")
            << "expander with knee 2.5"
            << R"({"bypass":"1","core":"-1","groupId":"-1","obj":)" + ex + R"(,"type":"8"})" << ex
            << "Expand => isBypass=1, groupId=-1, core=-1, trigger=-20, ratio=2, knee=2.5, attackMs=50, "
               "releaseMs=100";
        // The far-end fields change place: in the block's JSON "farCh" and "farFromOut" stand
        // beside "obj", in the request they are inside it. "farFromOut" is the reverse of the
        // block's flag, so 1 here goes with isInput=0 in the log.
        QTest::newRow("channel AEC, far end an output")
            << "channel AEC"
            << R"({"bypass":"1","core":"-1","farCh":"-1","farFromOut":"1","groupId":"-1","obj":{"aecLevel":"1",)"
               R"("ansLevel":"1","banMask":"0","hasAec":"0","hasAgc":"0","hasAns":"0"},"type":"10"})"
            << R"({"aecLevel":"1","ansLevel":"1","banMask":"0","farCh":"-1","farFromOut":"1","hasAec":"0",)"
               R"("hasAgc":"0","hasAns":"0"})"
            << "WrongTypeisBypass=1, groupId=-1, core=-1, hasAec=0, aecLev=1, hasAgc=0, hasAns=0, ansLev=1, "
               "remoteChId=-1, isInput=0, banMask=0";
        // farCh 5 is past the 2 inputs the caller passes: the block's far-end flag decides.
        QTest::newRow("channel AEC, far end an input")
            << "channel AEC, far input 5"
            << R"({"bypass":"1","core":"-1","farCh":"5","farFromOut":"0","groupId":"-1","obj":{"aecLevel":"1",)"
               R"("ansLevel":"1","banMask":"0","hasAec":"0","hasAgc":"1","hasAns":"0"},"type":"10"})"
            << R"({"aecLevel":"1","ansLevel":"1","banMask":"0","farCh":"5","farFromOut":"0","hasAec":"0",)"
               R"("hasAgc":"1","hasAns":"0"})"
            << "WrongTypeisBypass=1, groupId=-1, core=-1, hasAec=0, aecLev=1, hasAgc=1, hasAns=0, ansLev=1, "
               "remoteChId=5, isInput=1, banMask=0";
        // The ducker's reference channel "refCh" is inside "obj" in both texts, unlike the AEC's
        // far-end channel, and -1 is its default.
        const QString dk = QStringLiteral(
            R"({"attackMs":"1","duckDb":"-40","holdMs":"2000","refCh":"-1","releaseMs":"1000","trigDb":"-60"})");
        QTest::newRow("ducker")
            << "ducker"
            << R"({"bypass":"1","core":"-1","groupId":"-1","obj":)" + dk + R"(,"type":"11"})" << dk
            << "WrongTypeisBypass=1, groupId=-1, core=-1, trigDb=-60, duckDb=-40, attackMs=1, "
               "releaseMs=1000, holdMs=2000, refCh=-1";
    }

    void texts()
    {
        QFETCH(QString, kind);
        QFETCH(QString, json);
        QFETCH(QString, requestObj);
        QFETCH(QString, log);
        // The three texts are taken from one block in turn, JSON, request, log. The order matters
        // for a FIR, as building a request can change its high edge, and the log then shows the
        // changed value.
        std::unique_ptr<CBaseItem> block = makeBlock(kind);
        QVERIFY(block);
        QCOMPARE(block->toJson(2), json);
        // The arguments are node 0, port 0, place 1 in the chain, the block flag and the count of
        // inputs. Keys are sorted, so "obj" stands between "nodeId" and "ops", and the expected
        // text is split at that point.
        QCOMPARE(block->makeSetBorderProcMsg(0, 0, 1, QStringLiteral("dsp"), 2),
                 R"({"blockFlag":"dsp","nodeId":"0","obj":)" + requestObj +
                     R"(,"ops":"setBorderProc","portIndex":"0","procIndex":"1","uiTag":"dspUiTag"})");
        QCOMPARE(blockLogText(block.get()), log);
    }

    void bypassRequest()
    {
        // A new compressor is bypassed, so the first request would look the same if the block's
        // own flag were used. The second passes false against that flag and expects "val" 0, which
        // tells the two apart.
        CCompressItem block;
        QCOMPARE(
            block.makeSetBypassMsg(0, 0, 1, true, QStringLiteral("dsp")),
            QStringLiteral(R"({"blockFlag":"dsp","nodeId":"0","ops":"setBorderProcBypass","portIndex":"0",)"
                           R"("procIndex":"1","uiTag":"dspUiTag","val":"1"})"));
        // The caller's value, not the block's own flag.
        QCOMPARE(block.makeSetBypassMsg(4, 2, 0, false, QStringLiteral("bf_out_ch_2_0")),
                 QStringLiteral(R"({"blockFlag":"bf_out_ch_2_0","nodeId":"4","ops":"setBorderProcBypass",)"
                                R"("portIndex":"2","procIndex":"0","uiTag":"dspUiTag","val":"0"})"));
        // Bands never speak for themselves.
        CEqItem band;
        // A band is written only as part of its EQ block's arrays, so on its own it gives empty
        // texts rather than a half-filled object.
        QVERIFY(band.toJson(0).isEmpty());
        QVERIFY(band.makeSetBorderProcMsg(0, 0, 0, QStringLiteral("dsp"), 0).isEmpty());
    }

    void firHighEdgeRaise()
    {
        CFirItem fir;
        fir.setParamInt1(CFirItem::BandPass);
        fir.setFreq0(1000);
        fir.setFreq1(1000);
        // The text is dropped because the side effect is what counts: building the request writes
        // the raised edge back into the block, so a caller sees the same value that was sent.
        fir.makeSetBorderProcMsg(0, 0, 0, QStringLiteral("dsp"), 0);
        QCOMPARE(fir.getFreq1(), 1000.1f);
        // A stored block whose low edge lies above its high edge: the high edge goes 0.1 above the
        // low one, for the band-pass and the custom type alike.
        for (int type : {int(CFirItem::BandPass), int(CFirItem::Custom)}) {
            // The raise starts from the low edge, not from the old high one: 5000 and 300 become
            // 5000 and 5000.1, and the 300 is lost.
            CFirItem crossed;
            crossed.setParamInt1(type);
            crossed.setFreq0(5000);
            crossed.setFreq1(300);
            const QString request = crossed.makeSetBorderProcMsg(0, 0, 0, QStringLiteral("dsp"), 0);
            // Parsing the request shows that the raised edge is in the message as well as in the
            // block. The values are JSON strings, hence toString().
            const QJsonObject sent =
                QJsonDocument::fromJson(request.toUtf8()).object().value(QLatin1String("obj")).toObject();
            QCOMPARE(crossed.getFreq1(), 5000.1f);
            QCOMPARE(sent.value(QLatin1String("freq0")).toString(), QStringLiteral("5000"));
            // A float holds 5000.1 only approximately; the text must still be the short decimal,
            // without the stray digits.
            QCOMPARE(sent.value(QLatin1String("freq1")).toString(), QStringLiteral("5000.1"));
        }
        // Edges far enough apart stay; the configuration writer never raises.
        CFirItem apart;
        // Edges of 500 and 4000 are in order and well apart, so toJson() must leave the stored
        // high edge alone.
        apart.setParamInt1(CFirItem::BandPass);
        apart.setFreq0(500);
        apart.setFreq1(4000);
        apart.toJson(0);
        QCOMPARE(apart.getFreq1(), 4000.0f);
        CFirItem equal;
        // itemToJson() is a separate writer from the block's own toJson(): equal edges of 700 stay
        // equal, so saving a configuration does not alter the block.
        equal.setParamInt1(CFirItem::BandPass);
        equal.setFreq0(700);
        equal.setFreq1(700);
        QJsonObject obj;
        itemToJson(&equal, obj);
        QCOMPARE(equal.getFreq1(), 700.0f);
    }

    // Reading a block object and writing it again gives the same object (or the normalised one),
    // and a second pass changes nothing.
    void roundTrip_data()
    {
        QTest::addColumn<QJsonObject>("block");
        QTest::addColumn<QJsonObject>("expect");
        // The macro is a string literal joined to the path at compile time. A failed QVERIFY
        // returns from this function, so no rows are added from a file that could not be opened.
        QFile f(QStringLiteral(TL_TEST_DATA_DIR "/dsp/blocks.json"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QJsonArray fixtures = QJsonDocument::fromJson(f.readAll()).array();
        // Text that does not parse also gives an empty array, so this one check covers a damaged
        // file as well as an empty one.
        QVERIFY(!fixtures.isEmpty());
        for (const QJsonValue &v : fixtures) {
            const QJsonObject o = v.toObject();
            const QJsonObject block = o.value(QLatin1String("block")).toObject();
            // A fixture without "expect" must come back exactly as it was read. One with "expect"
            // names the normalised form that reading and writing turn it into.
            const QJsonObject expect =
                o.contains(QLatin1String("expect")) ? o.value(QLatin1String("expect")).toObject() : block;
            QTest::newRow(qPrintable(o.value(QLatin1String("name")).toString())) << block << expect;
        }
    }

    void roundTrip()
    {
        QFETCH(QJsonObject, block);
        QFETCH(QJsonObject, expect);
        // itemFromJson() hands over a new block that the caller must delete, so it goes straight
        // into a unique_ptr.
        std::unique_ptr<CBaseItem> first(itemFromJson(block));
        QVERIFY(first);
        // The streaming writer does not pass through a QJsonObject, which would sort the keys by
        // itself. Comparing its raw text therefore also checks that the fields are written in
        // sorted order.
        JsonTextWriter w;
        itemToJson(first.get(), w);
        // The streamed text is the sorted-key compact text of the expected object.
        QCOMPARE(QString::fromUtf8(w.text()), compact(expect));

        QJsonObject written;
        itemToJson(first.get(), written);
        QCOMPARE(compact(written), compact(expect));
        // The second pass reads what the first one wrote. If normalising were not complete after
        // one pass, "again" would differ from the expected object here.
        std::unique_ptr<CBaseItem> second(itemFromJson(written));
        QVERIFY(second);
        QJsonObject again;
        itemToJson(second.get(), again);
        QCOMPARE(compact(again), compact(expect));
        QCOMPARE(second->getType(), first->getType());
    }

    void readerEdgeCases()
    {
        // The block types written by texts() run from 0 to 11, so 12 and -1 lie just outside at
        // either end. Such a type gives null, which a caller has to check for.
        QVERIFY(!itemFromJson(QJsonObject{{"type", "12"}}));
        QVERIFY(!itemFromJson(QJsonObject{{"type", "-1"}}));
        // A "procArr" element that is not an object reads as an empty one: an EQ without bands.
        JsonDom dom;
        // The only element of the array is a number. Read as an empty object it has no "type",
        // which counts as 0, the EQ, and no bands.
        QVERIFY(dom.parse("[7]"));
        std::unique_ptr<CBaseItem> eq(itemFromJson(dom.root().at(0)));
        QVERIFY(eq);
        QCOMPARE(eq->getType(), int(CBaseItem::Eq));
        QCOMPARE(eq->paramInt1(), 0);

        // Three bands, two bypass entries: the third is not bypassed.
        std::unique_ptr<CBaseItem> three(itemFromJson(
            QJsonDocument::fromJson(R"({"type":"0","obj":{"bypassArr":["1","1"],"eqArr":[{},{},{}]}})")
                .object()));
        // The cast gives null for a block of another class, so the check after it must come before
        // any use of the bands. The band count follows "eqArr", with 3 elements, and not the
        // shorter "bypassArr".
        auto *eqBlock = dynamic_cast<CEqBlockItem *>(three.get());
        QVERIFY(eqBlock);
        QCOMPARE(eqBlock->paramInt1(), 3);
        QVERIFY(eqBlock->getEqItem(1)->isBypass());
        QVERIFY(!eqBlock->getEqItem(2)->isBypass());

        // Low-pass FIR: low edge 19.6, high edge from "freq0".
        std::unique_ptr<CBaseItem> lp(itemFromJson(
            QJsonDocument::fromJson(R"({"type":"5","obj":{"firType":"0","freq0":"8000","freq1":"20001"}})")
                .object()));
        // This is the reverse of the low-pass row in texts_data(): 8000 from "freq0" becomes the
        // high edge, and the 20001 in "freq1" is not taken as an edge.
        auto *fir = dynamic_cast<CFirItem *>(lp.get());
        QVERIFY(fir);
        QCOMPARE(fir->getFreq0(), 19.6f);
        QCOMPARE(fir->getFreq1(), 8000.0f);

        // Booleans: "bypass" and "isHpf" numerically (01 is true), AEC flags only as "1".
        std::unique_ptr<CBaseItem> hp(itemFromJson(
            QJsonDocument::fromJson(R"({"type":"4","bypass":"01","obj":{"isHpf":"01"}})").object()));
        QVERIFY(hp->isBypass());
        QVERIFY(hp->paramByte1());
        std::unique_ptr<CBaseItem> aec(itemFromJson(
            QJsonDocument::fromJson(R"({"type":"10","obj":{"hasAec":"01","hasAgc":"1","farFromOut":"00"}})")
                .object()));
        // "hasAec" as "01" stays off although its number is 1, while "hasAgc" as "1" is on.
        // "farFromOut" as "00" does not make the far end an input.
        auto *chAec = dynamic_cast<CChAecItem *>(aec.get());
        QVERIFY(chAec);
        QVERIFY(!chAec->paramByte1());
        QVERIFY(chAec->hasAgc());
        QVERIFY(!chAec->isFarInput());
    }

    // Devices take a FIR type other than low-pass, high-pass and custom as a band-pass: the block
    // reads it so, with both edges from the object.
    void firTypeRead_data()
    {
        // The rows differ only in "firType"; the object in firTypeRead() has "freq0" 300 and
        // "freq1" 4000 throughout. A low-pass takes 300 as its high edge with 19.6 below it, a
        // high-pass takes 300 as its low edge with 20001 above it, and a band-pass takes 300 and
        // 4000.
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("read");
        QTest::addColumn<float>("low");
        QTest::addColumn<float>("high");
        QTest::newRow("low-pass") << "0" << int(CFirItem::LowPass) << 19.6f << 300.0f;
        QTest::newRow("high-pass") << "1" << int(CFirItem::HighPass) << 300.0f << 20001.0f;
        QTest::newRow("band-pass") << "2" << int(CFirItem::BandPass) << 300.0f << 4000.0f;
        QTest::newRow("7") << "7" << int(CFirItem::BandPass) << 300.0f << 4000.0f;
        QTest::newRow("4") << "4" << int(CFirItem::BandPass) << 300.0f << 4000.0f;
        QTest::newRow("-1") << "-1" << int(CFirItem::BandPass) << 300.0f << 4000.0f;
        QTest::newRow("not a number") << "x" << int(CFirItem::LowPass) << 19.6f << 300.0f; // reads as 0
    }

    void firTypeRead()
    {
        QFETCH(QString, type);
        QFETCH(int, read);
        QFETCH(float, low);
        QFETCH(float, high);
        const QJsonObject obj{{"type", "5"},
                              {"obj", QJsonObject{{"firType", type}, {"winType", "2"}, {"attDb", "40"}, {"taps", "255"},
                                                  {"freq0", "300"}, {"freq1", "4000"}}}};
        std::unique_ptr<CBaseItem> item(itemFromJson(obj));
        auto *fir = dynamic_cast<CFirItem *>(item.get());
        QVERIFY(fir);
        QCOMPARE(fir->paramInt1(), read);
        QCOMPARE(fir->getFreq0(), low);
        QCOMPARE(fir->getFreq1(), high);
        // Window type and tap count must arrive whatever the FIR type was, including types that
        // were turned into a band-pass.
        QCOMPARE(fir->paramInt2(), 2);
        QCOMPARE(fir->paramInt4(), 255);
    }

    void eqBandFrequencies_data()
    {
        // A new EQ spreads its bands over fixed frequencies chosen by the band count. Zero and a
        // negative count both give a block without bands.
        QTest::addColumn<int>("bands");
        QTest::addColumn<QList<float>>("freqs");
        QTest::newRow("1") << 1 << QList<float>{640};
        QTest::newRow("2") << 2 << QList<float>{202, 2000};
        QTest::newRow("3") << 3 << QList<float>{101, 640, 4000};
        QTest::newRow("5") << 5 << QList<float>{63.5f, 202, 640, 2000, 6450};
        QTest::newRow("10") << 10 << QList<float>{31.7f, 63.5f, 127, 254, 508, 806, 1600, 3200, 6450, 12900};
        QTest::newRow("16") << 16 << QList<float>{25.2f, 40,   63.5f, 101,  160,  202,  320,   508,
                                                  806,   1280, 2000,  2560, 4000, 6450, 10200, 16200};
        QTest::newRow("0") << 0 << QList<float>{};
        QTest::newRow("-3") << -3 << QList<float>{};
    }

    void eqBandFrequencies()
    {
        QFETCH(int, bands);
        QFETCH(QList<float>, freqs);
        CEqBlockItem eq(bands);
        QCOMPARE(bandFrequencies(eq), freqs);
        // The stored count is that of the bands really made, so a request for -3 leaves 0 and not
        // -3. An index of -1 or one past the last band gives null, which is what the two checks
        // below rely on.
        QCOMPARE(eq.paramInt1(), freqs.size());
        QVERIFY(!eq.getEqItem(freqs.size()));
        QVERIFY(!eq.getEqItem(-1));
        for (const CEqItem *band : eq.getEqItems()) {
            QVERIFY(!band->isBypass());
            QCOMPARE(band->getType(), int(CBaseItem::Eq));
            QCOMPARE(band->paramFloat4(), 1.0f);
        }
    }

    // The floor of 0.017 belongs to setQBwS(): 0.01 is raised to it, 0.017 itself stays, and NaN
    // passes through unchanged.
    void bandQFloor()
    {
        CEqItem band;
        band.setQBwS(0.01f);
        QCOMPARE(band.paramFloat4(), 0.017f);
        band.setQBwS(0.017f);
        QCOMPARE(band.paramFloat4(), 0.017f);
        band.setQBwS(NAN);
        QVERIFY(std::isnan(band.paramFloat4()));
        // The plain field setter has no floor, so 0.005 can be stored. The two ways of duplicating
        // then differ: clone() brings it up to 0.017, copyParamsFrom() carries 0.005 over as it
        // is.
        band.setParamFloat4(0.005f);
        QCOMPARE(band.paramFloat4(), 0.005f);
        std::unique_ptr<CBaseItem> clone(band.clone());
        QCOMPARE(clone->paramFloat4(), 0.017f);
        CEqItem copy;
        copy.copyParamsFrom(band);
        QCOMPARE(copy.paramFloat4(), 0.005f);
    }

    void cloneAndCopy()
    {
        // The parameters, group, core and bypass flag are all moved off their defaults, so that a
        // field left behind by the clone shows. Parameters and bypass flag come along; group and
        // core go back to -1, and a caller who wants them must set them again.
        CCompressItem source;
        source.setParamInt2(3);
        source.setParamFloat3(4);
        source.setGroupId(2);
        source.setCore(1);
        source.setBypass(false);
        std::unique_ptr<CBaseItem> clone(source.clone());
        QCOMPARE(clone->getType(), int(CBaseItem::Compress));
        QCOMPARE(clone->paramInt2(), 3);
        QCOMPARE(clone->paramFloat3(), 4.0f);
        QCOMPARE(clone->getGroupId(), -1);
        QCOMPARE(clone->getCore(), -1);
        QVERIFY(!clone->isBypass());

        // Copying into an existing block keeps that block's own group 5 and core 0. The bypass
        // flag is taken from the source: the target starts bypassed and ends up not bypassed.
        CCompressItem target;
        target.setGroupId(5);
        target.setCore(0);
        target.copyParamsFrom(source);
        QCOMPARE(target.paramInt2(), 3);
        QCOMPARE(target.paramFloat3(), 4.0f);
        QCOMPARE(target.getGroupId(), 5);
        QCOMPARE(target.getCore(), 0);
        QVERIFY(!target.isBypass());

        // A block of another class is not a source: nothing changes.
        CLimitItem limiter;
        // The limiter's own -3 and its bypass flag both have to survive; the flag is a useful
        // sign, since the source has it off and a partial copy would switch it.
        limiter.setParamFloat1(-3);
        limiter.copyParamsFrom(source);
        QCOMPARE(limiter.paramFloat1(), -3.0f);
        QVERIFY(limiter.isBypass());

        // FIR and channel AEC carry their extra fields.
        CFirItem fir;
        // These fields are outside the common int and float parameters, so a clone that copied
        // just those would lose the coefficients and the high edge.
        fir.setCoefString(QStringLiteral("[1,2]"));
        fir.setFreq1(9000);
        std::unique_ptr<CBaseItem> firClone(fir.clone());
        QCOMPARE(static_cast<CFirItem *>(firClone.get())->getCoefString(), QStringLiteral("[1,2]"));
        QCOMPARE(static_cast<CFirItem *>(firClone.get())->getFreq1(), 9000.0f);
        CChAecItem aec;
        aec.setParamInt5(3);
        aec.setFarInput(true);
        aec.setParamInt7(0x30);
        aec.setHasAns(true);
        std::unique_ptr<CBaseItem> aecClone(aec.clone());
        auto *ac = static_cast<CChAecItem *>(aecClone.get());
        QCOMPARE(ac->paramInt5(), 3);
        QVERIFY(ac->isFarInput());
        QCOMPARE(ac->paramInt7(), 0x30);
        QVERIFY(ac->hasAns());
    }

    void eqCloneOwnsItsBands()
    {
        // The source is a plain pointer so that it can be deleted halfway through, while the clone
        // lives on.
        auto *source = new CEqBlockItem(3);
        source->getEqItem(1)->setParamFloat2(-6);
        source->getEqItem(2)->setBypass(true);
        std::unique_ptr<CBaseItem> clone(source->clone());
        auto *eq = static_cast<CEqBlockItem *>(clone.get());
        QCOMPARE(eq->paramInt1(), 3);
        QVERIFY(eq->getEqItem(0) != source->getEqItem(0));
        QCOMPARE(eq->getEqItem(1)->paramFloat2(), -6.0f);
        QVERIFY(eq->getEqItem(2)->isBypass());
        // Writing to the clone's band must not reach the source: one becomes 3, the other stays at
        // -6.
        eq->getEqItem(1)->setParamFloat2(3);
        QCOMPARE(source->getEqItem(1)->paramFloat2(), -6.0f);
        delete source;
        // The clone's bands outlive the source (the sanitizer build catches a shared band).
        QCOMPARE(eq->getEqItem(1)->paramFloat2(), 3.0f);

        // With equal band counts the copy goes down to the bands' own values. A target with fewer
        // bands keeps its count: one band stays one, even when the source has three.
        CEqBlockItem target(3);
        target.copyParamsFrom(*eq);
        QCOMPARE(target.getEqItem(1)->paramFloat2(), 3.0f);
        CEqBlockItem smaller(1);
        smaller.copyParamsFrom(*eq);
        QCOMPARE(smaller.paramInt1(), 1);
    }

    void sameKind()
    {
        CCompressItem c1;
        CCompressItem c2;
        // Settings such as a threshold do not matter for the kind: a compressor at -3 is still the
        // same kind as one at its default.
        c2.setParamFloat1(-3);
        QVERIFY(CBaseItem::sameKind(&c1, &c2));
        CDelayItem d1;
        CDelayItem d2;
        // The delay's maximum does count: 96000 against the default of 48000 makes two kinds. So
        // do the band count of an EQ, the high-pass flag of a high/low-pass and int 5 of a FIR,
        // checked below.
        d2.setParamInt2(96000);
        QVERIFY(!CBaseItem::sameKind(&d1, &d2));
        CEqBlockItem e10(10);
        CEqBlockItem e5(5);
        CEqBlockItem e5b(5);
        QVERIFY(!CBaseItem::sameKind(&e10, &e5));
        QVERIFY(CBaseItem::sameKind(&e5, &e5b));
        CHlpfItem hpf;
        hpf.setParamByte1(true);
        CHlpfItem lpf;
        QVERIFY(!CBaseItem::sameKind(&hpf, &lpf));
        CFirItem f1;
        CFirItem f2;
        f2.setParamInt5(256);
        QVERIFY(!CBaseItem::sameKind(&f1, &f2));
        CLimitItem limiter;
        // Different classes never match, and a null second block gives false instead of being
        // dereferenced.
        QVERIFY(!CBaseItem::sameKind(&c1, &limiter));
        QVERIFY(!CBaseItem::sameKind(&c1, nullptr));
    }
};

// Runs without a GUI application. The moc include below is needed because the Q_OBJECT class is
// declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TestDspBlocks)
#include "tst_dspblocks.moc"
