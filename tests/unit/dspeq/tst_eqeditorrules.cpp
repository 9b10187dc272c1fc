// Rules of the EQ and crossover editor without widgets: slope lists, handle geometry and moves,
// the value label, which replies are the editor's, and the band requests.

#include "dsp/editors/core/eqeditorrules.h"
#include "dsp/model/blockmessages.h"
#include "dsp/model/ceqblockitem.h"
#include "dsp/model/ceqitem.h"
#include "dsp/model/chlpfitem.h"

#include <QtTest>

#include <limits>

using namespace EqEditorRules;

class TestEqEditorRules : public QObject
{
    Q_OBJECT

private slots:
    // Entry 0 is order 1. After it come three types for each of the orders 2, 4, 6 and 8, so the
    // index is 1 + 3 * (order / 2 - 1) + type: Linkwitz-Riley 36 is 1 + 3 * 2 + 2 = 9. Types and
    // orders outside the list still have to give a valid entry.
    void slopeEntries_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("order");
        QTest::addColumn<int>("entry");
        QTest::newRow("order 1 whatever the type") << 2 << 1 << 0;
        QTest::newRow("Butterworth 12") << 0 << 2 << 1;
        QTest::newRow("Bessel 24") << 1 << 4 << 5;
        QTest::newRow("Linkwitz-Riley 36") << 2 << 6 << 9;
        QTest::newRow("unknown type as the third column") << 7 << 4 << 6;
        // Orders that are not in the list keep their type and take the last group: type 0 gives
        // 10, type 1 gives 11.
        QTest::newRow("order 3 shows as 48") << 0 << 3 << 10;
        QTest::newRow("order 12 shows as 48") << 1 << 12 << 11;
    }

    void slopeEntries()
    {
        QFETCH(int, type);
        QFETCH(int, order);
        QFETCH(int, entry);
        QCOMPARE(slopeEntryIndex(type, order), entry);
        // Every entry maps back to itself.
        for (int i = 0; i < kSlopeEntryCount; ++i)
            QCOMPARE(slopeEntryIndex(slopeEntry(i).type, slopeEntry(i).order), i);
        QCOMPARE(QString::fromLatin1(slopeEntry(5).text), QStringLiteral("Bessel 24"));
        // An index beyond the list gives an entry of order 1 instead of reading past the end.
        QCOMPARE(slopeEntry(99).order, 1);
    }

    void graphGeometry()
    {
        // The axis is logarithmic from 19.7 Hz at x 20 to 20200 Hz at x 1016: 20 + 996 * ln(1000 /
        // 19.7) / ln(20200 / 19.7) is 584.2, cut to 584.
        QCOMPARE(graphX(1000.0), 584);
        // 36 dB span 238 pixels from y 62 down to 300, so 0 dB is 62 + 12 * 238 / 36 = 141.3, cut
        // to 141.
        QCOMPARE(graphY(0.0), 141);
        QCOMPARE(graphX(19.7), 20);
        QCOMPARE(graphX(20200.0), 1016);
        QCOMPARE(graphX(0.0), 20); // no logarithm for 0 Hz
        QCOMPARE(graphY(12.0), 62);
        QCOMPARE(graphY(-24.0), 300);
        // Scaling comes after the cut to whole graph pixels, and the product is cut again: 584 *
        // 1.5 = 876 and 141 * 1.5 = 211.5, giving 211.
        QCOMPARE(bandHandlePos(1000.0, 0.0, 1.5), QPoint(876, 211));
        QCOMPARE(cutoffHandlePos(1000.0, 1.0 / 1.3), QPoint(449, 108));
    }

    void dragValues_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("freq");
        QTest::addColumn<double>("gain");
        // Going back from pixels is not exact: y 141 lies a third of a pixel above the true 0 dB
        // line, which is 0.05 dB and rounds to 0.1.
        QTest::newRow("x 518, the 0 dB line") << 518 << 141 << 1.0 << 630.8 << 0.1;
        QTest::newRow("edges top left") << 20 << 62 << 1.0 << 19.7 << 12.0;
        QTest::newRow("edges bottom right") << 1016 << 300 << 1.0 << 20200.0 << -24.0;
        // 777 / 1.5 is 518. 212 / 1.5 is 141.3 and has to be cut to 141 first; unrounded it would
        // give 0.0 dB instead of 0.1.
        QTest::newRow("scaled 1.5") << 777 << 212 << 1.5 << 630.8 << 0.1;
    }

    void dragValues()
    {
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(double, scale);
        QFETCH(double, freq);
        QFETCH(double, gain);
        QCOMPARE(dragFreq(x, scale), freq);
        QCOMPARE(dragGain(y, scale), gain);
    }

    void handleMoves_data()
    {
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("delta");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("maxX");
        QTest::addColumn<bool>("moves");
        QTest::addColumn<QPoint>("to");
        // At the edges of the graph a move is limited, not refused: 100 - 95 = 5 becomes 20. A
        // maxX of 10000 is far beyond the graph and so sets no limit.
        QTest::newRow("band held at the left edge")
            << QPoint(100, 150) << QPoint(-95, 0) << 3 << 10000 << true << QPoint(20, 150);
        QTest::newRow("band held at the bottom")
            << QPoint(100, 150) << QPoint(0, 250) << 3 << 10000 << true << QPoint(100, 300);
        // 30 - 31 is -1. A negative position is refused outright, unlike the 5 in the first row,
        // which is pulled to the edge.
        QTest::newRow("negative x dropped")
            << QPoint(30, 150) << QPoint(-31, 0) << 3 << 10000 << false << QPoint();
        QTest::newRow("H keeps its y")
            << QPoint(300, 141) << QPoint(5, -40) << 0 << 10000 << true << QPoint(305, 141);
        // A move that changes nothing is still accepted, with the old position as its result.
        QTest::newRow("L keeps its y")
            << QPoint(600, 141) << QPoint(0, 1) << 100 << 10000 << true << QPoint(600, 141);
        QTest::newRow("right at 1016 stays")
            << QPoint(1016, 100) << QPoint(1, 0) << 5 << 10000 << true << QPoint(1016, 100);
        // Index 0 is "H" and 100 is "L". The limit itself is allowed, so "H" may stand exactly on
        // "L"; one pixel more, in the next row, drops the move instead of limiting it.
        QTest::newRow("H up to L") << QPoint(583, 141) << QPoint(1, 0) << 0 << 584 << true
                                   << QPoint(584, 141);
        QTest::newRow("H past L dropped")
            << QPoint(584, 141) << QPoint(1, 0) << 0 << 584 << false << QPoint();
    }

    void handleMoves()
    {
        QFETCH(QPoint, from);
        QFETCH(QPoint, delta);
        QFETCH(int, index);
        QFETCH(int, maxX);
        QFETCH(bool, moves);
        QFETCH(QPoint, to);
        QPoint got;
        // got is compared only for accepted moves, so nothing is promised about it after a
        // refusal.
        QCOMPARE(handleMove(from, delta, 0, maxX, index, 1.0, &got), moves);
        if (moves)
            QCOMPARE(got, to);
        QCOMPARE(handleText(0), QStringLiteral("H"));
        QCOMPARE(handleText(7), QStringLiteral("7"));
        QCOMPARE(handleText(100), QStringLiteral("L"));
    }

    void valueLabel()
    {
        // The label stands 40 pixels to the right of x, or its own width of 65 to the left when x
        // is further right: 400 + 40 = 440, but 600 - 65 = 535. Its top is 13 above y.
        QCOMPARE(valueLabelRect(400, 100, 1.0), QRect(440, 87, 65, 52));
        QCOMPARE(valueLabelRect(600, 100, 1.0), QRect(535, 87, 65, 52));
        QCOMPARE(bandValueText(1000.0f, -3.0f, 1.5f), QStringLiteral("1000Hz\n-3dB\nwid:1.5"));
        // The floats must print in short form, not as 630.799988 or 0.0170000009.
        QCOMPARE(bandValueText(630.8f, 0.2f, 0.017f), QStringLiteral("630.8Hz\n0.2dB\nwid:0.017"));
        QCOMPARE(cutoffValueText(80.5f), QStringLiteral("80.5Hz"));
    }

    void replies_data()
    {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QString>("hpf");
        QTest::addColumn<bool>("ours");
        // The arguments of replyIsOurs are the flag, the EQ, high-pass and low-pass flags and the
        // number of bands. "--" stands for a block the channel does not have.
        const QString eq = QStringLiteral("bf_in_ch_2_1");
        QTest::newRow("EQ block") << eq << QStringLiteral("bf_in_ch_2_0") << true;
        QTest::newRow("band 3") << eq + QStringLiteral(":3") << QStringLiteral("--") << true;
        QTest::newRow("band past the chain") << eq + QStringLiteral(":4") << QStringLiteral("--") << false;
        QTest::newRow("band not a number") << eq + QStringLiteral(":x") << QStringLiteral("--") << false;
        // Band 1 exists, but a number with a sign is not a valid band suffix.
        QTest::newRow("band signed") << eq + QStringLiteral(":+1") << QStringLiteral("--") << false;
        QTest::newRow("block 10 of the channel")
            << QStringLiteral("bf_in_ch_2_10") << QStringLiteral("--") << false;
        QTest::newRow("high-pass") << QStringLiteral("bf_in_ch_2_0") << QStringLiteral("bf_in_ch_2_0")
                                   << true;
        // The flag equals the placeholder of both missing crossovers here, so a plain comparison
        // would accept it.
        QTest::newRow("absent block never matches") << QStringLiteral("--") << QStringLiteral("--") << false;
        QTest::newRow("empty") << QString() << QStringLiteral("--") << false;
    }

    void replies()
    {
        QFETCH(QString, flag);
        QFETCH(QString, hpf);
        QFETCH(bool, ours);
        QCOMPARE(replyIsOurs(flag, QStringLiteral("bf_in_ch_2_1"), hpf, QStringLiteral("--"), 4), ours);
    }

    void bandRequests()
    {
        CEqItem band;
        band.setParamInt1(0);
        band.setParamFloat2(-3.5f);
        band.setParamFloat3(630.8f);
        // The width set here is 0.01, but the request below carries 0.017, the lower limit of the
        // width.
        band.setQBwS(0.01f);
        // The whole text can be compared because QJsonObject keeps its keys sorted, so the order
        // of the fields does not depend on how the message was put together.
        QCOMPARE(
            makeSetBorderEqMsg(5, 2, 1, 3, band.bandObject(), QStringLiteral("bf_out_ch_2_1")),
            QStringLiteral(
                "{\"blockFlag\":\"bf_out_ch_2_1:3\",\"eqIndex\":\"3\",\"nodeId\":\"5\",\"obj\":"
                "{\"dbGain\":\"-3.5\",\"freq0\":\"630.8\",\"qBwS\":\"0.017\",\"type\":\"0\"},"
                "\"ops\":\"setBorderEq\",\"portIndex\":\"2\",\"procIndex\":\"1\",\"uiTag\":\"dspUiTag\"}"));
        QCOMPARE(makeSetBorderEqBypassMsg(0, 0, 4, 0, true, QStringLiteral("bf_in_ch_0_4")),
                 QStringLiteral(
                     "{\"blockFlag\":\"bf_in_ch_0_4:0\",\"eqIndex\":\"0\",\"nodeId\":\"0\",\"ops\":"
                     "\"setBorderEqBypass\",\"portIndex\":\"0\",\"procIndex\":\"4\",\"uiTag\":\"dspUiTag\","
                     "\"val\":\"1\"}"));
    }

    void curveInputFromBlocks()
    {
        CEqBlockItem eq(3);
        eq.setBypass(false);
        // A bypassed band keeps its place in the curve input, only marked as bypassed, so the
        // indexes there match those of the block.
        eq.getEqItem(1)->setBypass(true);
        eq.getEqItem(2)->setParamInt1(7);
        CHlpfItem lpf;
        lpf.setParamInt2(12);
        lpf.setParamInt3(1);
        lpf.setParamFloat4(5000.0f);
        lpf.setBypass(false);
        // Null stands for a block that does not exist: it gives a crossover that is not present,
        // or an empty list of bands.
        const EqResponse::CurveInput in = curveInput(&eq, nullptr, &lpf);
        QCOMPARE(int(in.bands.size()), 3);
        QVERIFY(in.bands[1].bypass);
        QCOMPARE(in.bands[2].type, 7);
        QVERIFY(!in.highPass.present);
        QVERIFY(in.lowPass.present);
        // The input keeps the stored order 12; the reduction to 8 happens when the curve is
        // calculated.
        QCOMPARE(in.lowPass.order, 12);
        // Order 12 from a stored configuration is drawn as order 8.
        EqResponse::CurveInput eight = in;
        eight.lowPass.order = 8;
        QVERIFY(EqResponse::magnitudeCurve(in) == EqResponse::magnitudeCurve(eight));
        const EqResponse::CurveInput none = curveInput(nullptr, nullptr, nullptr);
        QVERIFY(none.bands.empty());
        // Without blocks the curve still has its points, with 0 dB at each, so the graph shows a
        // flat line.
        for (double v : EqResponse::magnitudeCurve(none))
            QCOMPARE(v, 0.0);
    }
    // Graph positions of values no band should hold stay defined (the sanitizer build checks the
    // conversions): beyond the int range they stop at its ends, NaN gives 0.
    void graphPositionsOfHostileValues_data()
    {
        QTest::addColumn<double>("freq");
        QTest::addColumn<double>("gain");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        const double inf = std::numeric_limits<double>::infinity();
        const int top = std::numeric_limits<int>::max();
        const int bottom = std::numeric_limits<int>::min();
        // Up means a smaller y, so an infinite gain ends at the smallest int while an infinite
        // frequency ends at the largest.
        QTest::newRow("inf") << inf << inf << top << bottom;
        // Frequencies of zero or less have no logarithm and go to the left edge, x 20; NaN does
        // the same.
        QTest::newRow("-inf") << -inf << -inf << 20 << top;
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << std::numeric_limits<double>::quiet_NaN() << 20 << 0;
        // The logarithm keeps even this frequency within the int range, at x 101478, whereas the
        // linear gain axis runs past it.
        QTest::newRow("1e308") << 1e308 << 1e308 << 101478 << bottom;
        QTest::newRow("-1e308") << -1e308 << -1e308 << 20 << top;
        QTest::newRow("-5") << -5.0 << -5.0 << 20 << 174;
    }

    void graphPositionsOfHostileValues()
    {
        QFETCH(double, freq);
        QFETCH(double, gain);
        // QTEST compares with the data column of that name, so x and y need no fetch of their own.
        QTEST(graphX(freq), "x");
        QTEST(graphY(gain), "y");
        // The handles stand where the band's fields show it: at the edges of the curve area.
        const QPoint p = bandHandlePos(freq, gain, 1.3);
        // Unlike graphX and graphY, which let values run out of the graph, the handle positions
        // are limited: at 1.3 x stays within 26 and 1320.
        QVERIFY(p.x() >= int(graphX(19.7) * 1.3) && p.x() <= int(graphX(20200.0) * 1.3));
        QVERIFY(p.y() >= int(graphY(12.0) * 1.3) && p.y() <= int(graphY(-24.0) * 1.3));
        // Both kinds of handle have to treat a bad frequency alike, or they would stand at
        // different places for the same value.
        QCOMPARE(cutoffHandlePos(freq, 1.3).x(), p.x());
    }
};

// These rules create no widgets, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(TestEqEditorRules)
#include "tst_eqeditorrules.moc"
