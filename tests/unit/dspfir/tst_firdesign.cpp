/*
 * Checks the FIR design from block parameters to the plotted curve. FirDesign::paramsFromBlock
 * turns a stored CFirItem into FirDesignParams, designFir computes an array of maxTaps
 * coefficients from them, and FirResponse turns that array into dB values on a fixed frequency
 * grid and then into chart points. Results are compared with reference tables and closed formulas.
 * Out-of-range input has to give finite coefficients and a curve without NaN.
 */
#include "dsp/model/cfiritem.h"
#include "dsp/response/firdesign.h"
#include "dsp/response/firresponse.h"

#include <QFile>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {

// One reference design: the parameters, the sample rate and the expected taps, as many as
// params.taps says.
struct RefCase
{
    QString name;
    FirDesignParams params;
    int rate = 0;
    QVector<double> h;
};

// Reads one design per line and skips blank lines and those starting with #. A file that can't be
// opened gives an empty list, which the count check in matchesReference_data reports.
QList<RefCase> readReference()
{
    QList<RefCase> cases;
    QFile f(QStringLiteral(TL_TEST_DATA_DIR "/dsp/fir_reference.csv"));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return cases;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Columns 0 to 7 have to be present, as at() does not tolerate a short line. All columns
        // from 8 on are taps, so the line length varies with the design.
        const QStringList c = line.split(QLatin1Char(','));
        RefCase r;
        r.name = c.at(0);
        r.params.firType = c.at(1).toInt();
        r.params.winType = c.at(2).toInt();
        r.params.attDb = c.at(3).toInt();
        r.params.freq0 = c.at(4).toDouble();
        r.params.freq1 = c.at(5).toDouble();
        r.params.taps = c.at(6).toInt();
        r.rate = c.at(7).toInt();
        for (int i = 8; i < c.size(); ++i)
            r.h.append(c.at(i).toDouble());
        cases.append(r);
    }
    return cases;
}

} // namespace

// Each slot builds its own parameters and no state is kept between them. Slots with a _data
// partner run once per row of its table.
class TestFirDesign : public QObject
{
    Q_OBJECT

private slots:
    void matchesReference_data();
    void matchesReference();
    void besselMatchesReference();
    void partExamples();
    void kaiserRule_data();
    void kaiserRule();
    void degenerateInputsStayFinite_data();
    void degenerateInputsStayFinite();
    void customIsPlottedAsStored();
    void blockParams();
    void plotGrid();
    void responseOfLowPass();
};

void TestFirDesign::matchesReference_data()
{
    // Only an index goes into the table, so RefCase needs no meta-type registration. The price is
    // that the test reads the file again for every row.
    QTest::addColumn<int>("index");
    const QList<RefCase> cases = readReference();
    QVERIFY2(cases.size() >= 10, "reference table missing");
    for (int i = 0; i < cases.size(); ++i)
        QTest::newRow(qPrintable(cases.at(i).name)) << i;
}

void TestFirDesign::matchesReference()
{
    QFETCH(int, index);
    const RefCase r = readReference().at(index);
    FirDesignParams p = r.params;
    // Five places more than the design needs, to show that the space after the last tap is filled
    // with zeros.
    p.maxTaps = p.taps + 5; // the rest stays zero
    const QVector<double> h = designFir(p, r.rate);
    QCOMPARE(h.size(), p.maxTaps);
    // Guards the loop below, which indexes the reference up to p.taps.
    QCOMPARE(r.h.size(), p.taps);
    // The tolerance has a relative part of 1e-5 and an absolute part of 1e-9. The absolute part
    // matters for taps near zero, where a relative bound alone would shrink to nothing.
    for (int i = 0; i < p.taps; ++i) {
        // The sixteen-term Bessel series is 2e-6 short of the exact I0 at the largest beta (120 dB).
        if (std::abs(h.at(i) - r.h.at(i)) > 1e-9 + 1e-5 * std::abs(r.h.at(i)))
            QFAIL(qPrintable(QStringLiteral("h[%1] = %2, reference %3")
                                 .arg(i)
                                 .arg(h.at(i), 0, 'g', 17)
                                 .arg(r.h.at(i), 0, 'g', 17)));
    }
    for (int i = p.taps; i < p.maxTaps; ++i)
        QCOMPARE(h.at(i), 0.0);
}

void TestFirDesign::besselMatchesReference()
{
    QFile f(QStringLiteral(TL_TEST_DATA_DIR "/dsp/bessel_i0_reference.csv"));
    QVERIFY(f.open(QIODevice::ReadOnly | QIODevice::Text));
    int rows = 0;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const double x = line.section(QLatin1Char(','), 0, 0).toDouble();
        const double ref = line.section(QLatin1Char(','), 1, 1).toDouble();
        const double got = besselI0(x);
        // The error is relative to the reference, with a floor of 1.0, which is also the smallest
        // value I0 takes, at x = 0.
        QVERIFY2(
            std::abs(got - ref) <= 1e-5 * std::max(1.0, ref),
            qPrintable(QStringLiteral("I0(%1) = %2, reference %3").arg(x).arg(got, 0, 'g', 12).arg(ref)));
        ++rows;
    }
    // A file with only comments would otherwise pass without comparing anything.
    QVERIFY(rows >= 5);
}

void TestFirDesign::partExamples()
{
    // Low-pass, 127 taps, rectangle, 1000 Hz at 48 kHz in a block of 512.
    FirDesignParams p;
    p.firType = CFirItem::LowPass;
    p.winType = 0;
    p.freq0 = 1000;
    p.taps = 127;
    p.maxTaps = 512;
    QVector<double> h = designFir(p, 48000);
    QCOMPARE(h.size(), 512);
    // With 127 taps the centre is index 63. The ideal low-pass has 2 * f / rate there, here
    // 0.041667; the general formula would be 0 / 0 at this point.
    QVERIFY(qFuzzyCompare(h.at(63), 2.0 * 1000 / 48000));
    // The other taps follow sin(2 pi n f / rate) / (n pi) with f / rate = 1/48, and tap 63 + n
    // equals tap 63 - n. At n = 24 the sine is that of pi, so the tap is zero up to rounding.
    for (int n = 1; n <= 63; ++n) {
        const double v = std::sin(2 * M_PI * n / 48) / (n * M_PI);
        QVERIFY(std::abs(h.at(63 + n) - v) < 1e-12);
        QVERIFY(std::abs(h.at(63 - n) - v) < 1e-12);
    }
    for (int i = 127; i < 512; ++i)
        QCOMPARE(h.at(i), 0.0);

    // The centre taps of a high-pass and a band-pass.
    p.firType = CFirItem::HighPass;
    // A high-pass is a unit pulse minus the low-pass, so its centre is 1 - 0.041667 = 0.958333.
    QVERIFY(qFuzzyCompare(designFir(p, 48000).at(63), 1.0 - 2.0 * 1000 / 48000));
    p.firType = CFirItem::BandPass;
    // freq0 is still 1000, so the band is 3000 Hz wide and its centre tap is 2 * 3000 / 48000 =
    // 0.125.
    p.freq1 = 4000;
    QVERIFY(qFuzzyCompare(designFir(p, 48000).at(63), 2.0 * 3000 / 48000));

    // Kaiser below 21 dB is the rectangle.
    p.winType = 4;
    p.attDb = 20;
    const QVector<double> kaiser = designFir(p, 48000);
    p.winType = 0;
    QCOMPARE(kaiser, designFir(p, 48000));
}

// Covers both formulas and their border. At 21 dB beta is 0, 49 dB still uses the power formula
// with 49 - 21 = 28, and 50 dB is the first to use 0.1102 * (att - 8.7), here 0.1102 * 41.3 =
// 4.55126.
void TestFirDesign::kaiserRule_data()
{
    QTest::addColumn<int>("att");
    QTest::addColumn<double>("beta");
    QTest::newRow("21") << 21 << 0.0;
    QTest::newRow("40") << 40 << 0.5842 * std::pow(19.0, 0.4) + 0.07886 * 19;
    QTest::newRow("49 first formula") << 49 << 0.5842 * std::pow(28.0, 0.4) + 0.07886 * 28;
    QTest::newRow("50 second formula") << 50 << 4.55126;
    QTest::newRow("120") << 120 << 0.1102 * 111.3;
}

void TestFirDesign::kaiserRule()
{
    QFETCH(int, att);
    QFETCH(double, beta);
    QVERIFY(std::abs(FirDesign::kaiserBeta(att) - beta) < 1e-9);
    // The window multiplies the taps in place, so an array of ones comes back as the window
    // itself.
    QVector<double> h(9, 1.0);
    QVERIFY(kaiserWindow(h, 9, att));
    QVERIFY(qFuzzyCompare(h.at(4), 1.0)); // the centre is unscaled
    // At the edge the numerator is I0(0) = 1, which leaves 1 / I0(beta); at the centre numerator
    // and denominator are equal.
    QVERIFY(std::abs(h.at(0) - 1.0 / besselI0(beta)) < 1e-12);
    QVector<double> low(9, 1.0);
    // Below 21 dB the function returns false and must not touch the taps.
    QVERIFY(!kaiserWindow(low, 9, 20));
    QCOMPARE(low, QVector<double>(9, 1.0));
}

void TestFirDesign::degenerateInputsStayFinite_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("window");
    QTest::addColumn<int>("taps");
    QTest::addColumn<int>("maxTaps");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("expectedSize");
    // One tap is the critical count for every window, since the usual window formulas divide by
    // taps - 1. Zero and negative counts must still return the full block length.
    for (int w = 0; w <= 4; ++w) {
        const QByteArray win = QByteArray::number(w);
        QTest::newRow(("one tap, window " + win).constData()) << 0 << w << 1 << 8 << 48000 << 8;
        QTest::newRow(("no taps, window " + win).constData()) << 1 << w << 0 << 8 << 48000 << 8;
        QTest::newRow(("negative taps, window " + win).constData()) << 2 << w << -3 << 8 << 48000 << 8;
    }
    QTest::newRow("rate 0") << 0 << 2 << 127 << 512 << 0 << 512;
    QTest::newRow("negative rate") << 2 << 4 << 127 << 512 << -48000 << 512;
    // A maximum of zero or less gives an empty array, and the response has to cope with that as
    // well. More taps than the maximum, two rows further down, are cut to the block length.
    QTest::newRow("maximum 0") << 0 << 1 << 127 << 0 << 48000 << 0;
    QTest::newRow("negative maximum") << 3 << 0 << 4 << -1 << 48000 << 0;
    QTest::newRow("taps above maximum") << 1 << 3 << 4095 << 512 << 48000 << 512;
    QTest::newRow("unknown type") << 7 << 0 << 127 << 512 << 48000 << 512;
}

void TestFirDesign::degenerateInputsStayFinite()
{
    QFETCH(int, type);
    QFETCH(int, window);
    QFETCH(int, taps);
    QFETCH(int, maxTaps);
    QFETCH(int, rate);
    QFETCH(int, expectedSize);
    FirDesignParams p;
    p.firType = type;
    p.winType = window;
    p.attDb = 60;
    p.freq0 = 1000;
    p.freq1 = 2000;
    p.taps = taps;
    p.maxTaps = maxTaps;
    p.coefficients = {0.5, 0.25};
    const QVector<double> h = designFir(p, rate);
    QCOMPARE(h.size(), expectedSize);
    for (double v : h)
        QVERIFY(std::isfinite(v));
    // Only NaN is ruled out here. A silent filter has a level of minus infinity, which is a valid
    // result.
    for (double v : FirResponse::responseDb(h, rate))
        QVERIFY(!std::isnan(v));
}

void TestFirDesign::customIsPlottedAsStored()
{
    FirDesignParams p;
    p.firType = CFirItem::Custom;
    // A Kaiser window is set on purpose: stored coefficients must come out unscaled, whatever
    // window is selected.
    p.winType = 4;
    p.attDb = 80;
    p.maxTaps = 6;
    p.coefficients = {0.5, -0.25, 0.125};
    QCOMPARE(designFir(p, 48000), (QVector<double>{0.5, -0.25, 0.125, 0, 0, 0}));
    // More than the block holds: the first maxTaps only.
    p.coefficients = {1, 2, 3, 4, 5, 6, 7, 8};
    QCOMPARE(designFir(p, 48000), (QVector<double>{1, 2, 3, 4, 5, 6}));
    // None: a silent filter, every point below the chart.
    p.coefficients.clear();
    // Without coefficients the design is all zeros, and the logarithm of zero is minus infinity at
    // each of the 950 points. chartPoints drops such points, so nothing is drawn.
    const QVector<double> db = FirResponse::responseDb(designFir(p, 48000), 48000);
    QCOMPARE(db.size(), 950);
    for (double v : db)
        QVERIFY(std::isinf(v) && v < 0);
    QVERIFY(FirResponse::chartPoints(db).isEmpty());
}

// Shows which of the block's two frequencies reaches freq0: the upper one for a low-pass, the
// lower one for a high-pass, and both in order for a band-pass.
void TestFirDesign::blockParams()
{
    CFirItem item;
    item.setParamInt1(CFirItem::LowPass);
    item.setFreq0(300);
    item.setFreq1(5000);
    FirDesignParams p = FirDesign::paramsFromBlock(item);
    QCOMPARE(p.freq0, 5000.0); // the low-pass cut-off is the high edge
    item.setParamInt1(CFirItem::HighPass);
    QCOMPARE(FirDesign::paramsFromBlock(item).freq0, 300.0);
    item.setParamInt1(CFirItem::BandPass);
    p = FirDesign::paramsFromBlock(item);
    QCOMPARE(p.freq0, 300.0);
    QCOMPARE(p.freq1, 5000.0);
    // A window or attenuation the editor lacks is drawn as its nearest entry; the block keeps it.
    item.setParamInt2(7);
    item.setParamInt3(500);
    p = FirDesign::paramsFromBlock(item);
    // Window 7 is limited to 4 and attenuation 500 to 120; below, -3 becomes 0 and the smallest
    // int becomes 21. Only the copy in the parameters changes, as the last check on the item
    // confirms.
    QCOMPARE(p.winType, 4);
    QCOMPARE(p.attDb, 120);
    item.setParamInt2(-3);
    item.setParamInt3(std::numeric_limits<int>::min());
    p = FirDesign::paramsFromBlock(item);
    QCOMPARE(p.winType, 0);
    QCOMPARE(p.attDb, 21);
    QCOMPARE(item.paramInt3(), std::numeric_limits<int>::min());

    // Strings spell their number (0 when none), numbers count as they are.
    item.setParamInt1(CFirItem::Custom);
    item.setCoefString(QStringLiteral("[\"0.5\",\" -1e-2 \",\"x\",0.25,true,null]"));
    p = FirDesign::paramsFromBlock(item);
    // All six entries count as taps, including those that aren't numbers. They become 0 instead of
    // being skipped, so the later coefficients keep their positions.
    QCOMPARE(p.taps, 6);
    QCOMPARE(p.coefficients, (QVector<double>{0.5, -0.01, 0, 0.25, 0, 0}));
    item.setCoefString(QString());
    QCOMPARE(FirDesign::paramsFromBlock(item).taps, 0);
}

// Pins the grid where its step changes: 1 Hz up to index 200, then 2, 10, 20 and finally 100 Hz.
// Index 849 is 1020 + 449 * 20 = 10000, and the last is 10020 + 99 * 100 = 19920.
void TestFirDesign::plotGrid()
{
    const QVector<double> &g = FirResponse::plotGrid();
    QCOMPARE(g.size(), 950);
    QCOMPARE(g.first(), 20.0);
    QCOMPARE(g.last(), 19920.0);
    QCOMPARE(g.at(199), 219.0);
    QCOMPARE(g.at(200), 220.0);
    QCOMPARE(g.at(349), 518.0);
    QCOMPARE(g.at(350), 520.0);
    QCOMPARE(g.at(399), 1010.0);
    QCOMPARE(g.at(400), 1020.0);
    QCOMPARE(g.at(849), 10000.0);
    QCOMPARE(g.at(850), 10020.0);
}

void TestFirDesign::responseOfLowPass()
{
    FirDesignParams p;
    p.firType = CFirItem::LowPass;
    p.winType = 2;
    p.freq0 = 1000;
    p.taps = 511;
    p.maxTaps = 512;
    const QVector<double> h = designFir(p, 48000);
    const QVector<double> db = FirResponse::responseDb(h, 48000);
    const QVector<double> &g = FirResponse::plotGrid();
    // The range between 500 and 2000 Hz is left unchecked, because the filter falls from pass band
    // to stop band there.
    for (int i = 0; i < g.size(); ++i) {
        if (g.at(i) <= 500)
            QVERIFY2(std::abs(db.at(i)) < 0.1, qPrintable(QString::number(g.at(i))));
        if (g.at(i) >= 2000)
            QVERIFY2(db.at(i) < -45, qPrintable(QString::number(g.at(i))));
    }
    // The same taps at twice the rate move the edge an octave up.
    const QVector<double> db96 = FirResponse::responseDb(h, 96000);
    // 1500 Hz at 96 kHz is the same fraction of the rate as 750 Hz at 48 kHz, so it now lies below
    // the edge, which has moved to 2000 Hz. The lookup needs an exact grid value: index 424, as
    // 1020 + 24 * 20 = 1500.
    QVERIFY(std::abs(db96.at(g.indexOf(1500.0))) < 0.5);
    const QVector<QPointF> pts = FirResponse::chartPoints(db);
    // The windowed response is finite everywhere, so no point is dropped. Chart x is log10 of the
    // frequency and y is ten times the level in dB, so anything reading these points has to scale
    // back.
    QCOMPARE(pts.size(), 950);
    QCOMPARE(pts.first().x(), std::log10(20.0));
    QCOMPARE(pts.first().y(), 10.0 * db.first());
}

QTEST_APPLESS_MAIN(TestFirDesign)
#include "tst_firdesign.moc"
