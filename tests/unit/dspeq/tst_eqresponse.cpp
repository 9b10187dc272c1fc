// EQ and crossover curves against references computed independently (tests/data/dsp/
// eq_reference.csv, written by make_eq_reference.py with SciPy) and against the properties the
// filters must have: a peaking band reaches its gain at f0, a shelf half of it, an all-pass keeps
// the level, Butterworth is -3.01 dB at its corner, Linkwitz-Riley low plus high sums flat.

#include "dsp/response/eqresponse.h"

#include <QFile>
#include <QtTest>

#include <cmath>

using namespace EqResponse;

namespace {

// Largest level error accepted in dB, about 0.23 % in amplitude. The curve checks share it, except
// where a property must hold more tightly.
constexpr double kTolDb = 0.02;

// One CSV row: a design and its expected level and phase at the single frequency f. The meaning of
// type depends on kind: a band type for "band", a slope type for crossovers. Width and gain are
// used for bands only, order for crossovers only.
struct RefRow
{
    QString kind;
    int type = 0;
    int order = 0;
    double freq0 = 0;
    double width = 0;
    double gain = 0;
    double f = 0;
    double db = 0;
    double phaseDeg = 0;
};

} // namespace

// The macro specialises a Qt template and so has to stand at global scope, which is why the
// anonymous namespace closes before it and opens again after it. Without it QList<RefRow> could
// not be a test data column.
Q_DECLARE_METATYPE(RefRow)

namespace {

// Groups the rows by the case name in column 0, keeping file order within a case. A file that
// can't be opened gives an empty map, which the row count check in
// matchesIndependentReference_data reports.
QMap<QString, QList<RefRow>> readReference()
{
    QMap<QString, QList<RefRow>> cases;
    QFile file(QStringLiteral(TL_TEST_DATA_DIR "/dsp/eq_reference.csv"));
    if (!file.open(QIODevice::ReadOnly))
        return cases;
    file.readLine(); // header
    while (!file.atEnd()) {
        // Empty cells are kept by the split, so a column that doesn't apply to a kind still holds
        // its place and reads as 0.
        const QStringList c = QString::fromUtf8(file.readLine()).trimmed().split(QLatin1Char(','));
        // Drops blank or damaged lines; a blank line splits into one empty piece, not ten.
        if (c.size() != 10)
            continue;
        RefRow r;
        r.kind = c[1];
        r.type = c[2].toInt();
        r.order = c[3].toInt();
        r.freq0 = c[4].toDouble();
        r.width = c[5].toDouble();
        r.gain = c[6].toDouble();
        r.f = c[7].toDouble();
        r.db = c[8].toDouble();
        r.phaseDeg = c[9].toDouble();
        cases[c[0]].append(r);
    }
    return cases;
}

// The response of one reference row's design at f, as the editor's core computes it.
std::complex<double> responseOf(const RefRow &r, double f)
{
    // Both branches end in a complex response, so the caller can compare level and phase the same
    // way for bands and crossovers.
    if (r.kind == QLatin1String("band")) {
        Section s;
        const bool ok = r.type == AllPass ? allPassSection(float(r.freq0), float(r.width), &s)
                                          : bandSection(r.type, r.freq0, r.width, r.gain, &s);
        // NaN makes every "less than tolerance" comparison false, so a design that is refused
        // fails the test instead of slipping through as a plausible value.
        if (!ok)
            return {std::nan(""), 0.0};
        // The section is evaluated as dB and radians; 10^(dB/20) undoes the logarithm, for example
        // 6.02 dB becomes an amplitude of 2.
        const ResponsePoint p = sectionResponse(f, s);
        return std::polar(std::pow(10.0, p.magnitudeDb / 20.0), p.phase);
    }
    // The fields have to be set before the design call, which derives the sections from them. Any
    // kind other than "band" and "hp" is treated as a low-pass.
    CrossoverDesign d;
    d.freq = r.freq0;
    d.slopeType = r.type;
    d.order = r.order;
    if (r.kind == QLatin1String("hp"))
        designHighPass(d);
    else
        designLowPass(d);
    return designResponse(f, d);
}

// Level of a complex response: an amplitude of 0.5 gives -6.02 dB, and exactly 0 gives minus
// infinity.
double db(std::complex<double> h)
{
    return 20.0 * std::log10(std::abs(h));
}

// Builds a finished high-pass or low-pass in one call, so that tests can compare designs which
// differ in a single argument.
CrossoverDesign crossover(bool high, int type, int order, double freq)
{
    CrossoverDesign d;
    d.freq = freq;
    d.slopeType = type;
    d.order = order;
    if (high)
        designHighPass(d);
    else
        designLowPass(d);
    return d;
}

} // namespace

// Qt Test runs each private slot as a test and calls the slot of the same name ending in _data
// first to fill its table. The slots share no state, so their order doesn't matter.
class TestEqResponse : public QObject
{
    Q_OBJECT

private slots:
    void matchesIndependentReference_data()
    {
        QTest::addColumn<QList<RefRow>>("rows");
        const auto cases = readReference();
        // Without this check a lost or truncated reference would leave few comparisons or none,
        // and that could look like success.
        QVERIFY2(cases.size() >= 20, "reference CSV missing or short");
        for (auto it = cases.begin(); it != cases.end(); ++it)
            QTest::newRow(qPrintable(it.key())) << it.value();
    }

    void matchesIndependentReference()
    {
        QFETCH(QList<RefRow>, rows);
        for (const RefRow &r : rows) {
            // A test row holds all frequencies of one case. The section is designed anew for each
            // of them, which costs a little time but keeps responseOf free of state.
            const std::complex<double> h = responseOf(r, r.f);
            QVERIFY2(std::abs(db(h) - r.db) < kTolDb,
                     qPrintable(QStringLiteral("f=%1 got %2 dB, want %3").arg(r.f).arg(db(h)).arg(r.db)));
            // Linkwitz-Riley's rounded Q values move the phase a little; the rest must agree.
            if (r.type != LinkwitzRiley || r.kind == QLatin1String("band")) {
                // Band rows are checked here whatever their type number, because for them the
                // field is not a slope type and may only happen to equal LinkwitzRiley.
                double diff = std::arg(h) * 180.0 / M_PI - r.phaseDeg;
                // Phases that differ by whole turns are the same. With 179.999 against -179.999
                // degrees the raw difference is 359.998, and the remainder brings it to -0.002.
                diff = std::remainder(diff, 360.0);
                // The all-pass is designed in single precision, steepest at its centre.
                const double tolDeg = r.type == AllPass && r.kind == QLatin1String("band") ? 0.05 : 0.01;
                QVERIFY2(std::abs(diff) < tolDeg,
                         qPrintable(QStringLiteral("f=%1 phase off by %2").arg(r.f).arg(diff)));
            }
        }
    }

    // The expected level has its own column because only a peaking band reaches its full gain at
    // freq0. A shelf is halfway there: -10 dB gives -5 and 9 dB gives 4.5.
    void bandsReachTheirGainAtTheCentre_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<double>("freq0");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("gain");
        QTest::addColumn<double>("expected");
        QTest::newRow("peaking +6") << 0 << 1000.0 << 1.0 << 6.0 << 6.0;
        QTest::newRow("peaking -24 narrow") << 0 << 63.0 << 0.05 << -24.0 << -24.0;
        QTest::newRow("peaking +12 wide high") << 0 << 15000.0 << 4.75 << 12.0 << 12.0;
        QTest::newRow("low shelf half gain") << 1 << 125.0 << 1.0 << -10.0 << -5.0;
        QTest::newRow("high shelf half gain") << 2 << 8000.0 << 1.0 << 9.0 << 4.5;
    }

    void bandsReachTheirGainAtTheCentre()
    {
        QFETCH(int, type);
        QFETCH(double, freq0);
        QFETCH(double, width);
        QFETCH(double, gain);
        QFETCH(double, expected);
        Section s;
        // The section is evaluated at its own design frequency. The table uses whole Hz, so the
        // truncation shown in evaluationTruncatesDesignDoesNot does not move the point off the
        // centre.
        QVERIFY(bandSection(type, freq0, width, gain, &s));
        QVERIFY(std::abs(sectionResponse(freq0, s).magnitudeDb - expected) < kTolDb);
    }

    void allPassKeepsTheLevelEverywhere()
    {
        Section s;
        // The tolerance below is 1e-4 dB, 200 times tighter than kTolDb, since an all-pass has a
        // level of 0 dB at every frequency and not just at a few points.
        QVERIFY(allPassSection(1234.5f, 0.3f, &s));
        for (double f : magnitudeGrid())
            QVERIFY(std::abs(sectionResponse(f, s).magnitudeDb) < 1e-4);
        // Entries are type, frequency, width, gain and bypass, in that order. Two all-pass bands
        // in series add their phase shifts, so the total has to be wrapped to stay within -pi to
        // pi.
        CurveInput in;
        in.bands.push_back({AllPass, 1000.0, 0.707, 0.0, false});
        in.bands.push_back({AllPass, 4000.0, 3.0, 0.0, false});
        for (double p : phaseCurve(in))
            QVERIFY(p >= -M_PI && p <= M_PI);
        // All-pass bands stay out of the magnitude curve.
        for (double v : magnitudeCurve(in))
            QCOMPARE(v, 0.0);
    }

    void butterworthCornerAndLinkwitzRiley_data()
    {
        QTest::addColumn<int>("order");
        for (int n = 1; n <= 8; ++n)
            QTest::newRow(qPrintable(QStringLiteral("order %1").arg(n))) << n;
    }

    // Runs for orders 1 to 8. The Butterworth part applies to all of them, the Linkwitz-Riley part
    // to 2, 4 and 8, and the flat sum to 4 and 8.
    void butterworthCornerAndLinkwitzRiley()
    {
        QFETCH(int, order);
        for (bool high : {true, false}) {
            const CrossoverDesign bw = crossover(high, Butterworth, order, 1000.0);
            // Each section covers two orders and an odd order needs one more of first order: order
            // 5 gives 2 + 1 = 3 sections.
            QCOMPARE(bw.sectionCount, order / 2 + order % 2);
            // At the corner the power is halved, and 10 * log10(0.5) is -3.0103 dB. This holds for
            // low-pass and high-pass and for every order.
            QVERIFY(std::abs(db(designResponse(1000.0, bw)) + 3.0103) < kTolDb);
        }
        // An odd order has no whole half to compare with, and 6 is left out as well.
        if (order % 2 || order == 6)
            return;
        // Linkwitz-Riley of order n is Butterworth of order n/2 squared (Q table rounding aside).
        for (bool high : {true, false}) {
            const CrossoverDesign lr = crossover(high, LinkwitzRiley, order, 700.0);
            // Squaring a response doubles its dB value, hence the factor 2.0 below: -3.01 dB at
            // 700 Hz for the half order becomes -6.02 dB for the Linkwitz-Riley filter.
            const CrossoverDesign half = crossover(high, Butterworth, order / 2, 700.0);
            for (double f : magnitudeGrid())
                QVERIFY2(std::abs(db(designResponse(f, lr)) - 2.0 * db(designResponse(f, half))) < kTolDb,
                         qPrintable(QString::number(f)));
        }
        // At order 2 the two outputs are in opposite phase, so at the crossover frequency their
        // halves cancel instead of adding up to 1.
        if (order == 2)
            return;
        // Low plus high sums flat for orders 4 and 8.
        const CrossoverDesign lp = crossover(false, LinkwitzRiley, order, 700.0);
        const CrossoverDesign hp = crossover(true, LinkwitzRiley, order, 700.0);
        // The complex responses are added before taking the level, because phase decides the
        // result. At 700 Hz each side is at -6.02 dB, and two equal halves in phase give 0 dB.
        for (double f : magnitudeGrid())
            QVERIFY2(std::abs(db(designResponse(f, lp) + designResponse(f, hp))) < kTolDb,
                     qPrintable(QString::number(f)));
    }

    void designShapes()
    {
        // Order 1: one first-order section, whatever the slope type.
        CrossoverDesign d = crossover(true, Bessel, 1, 100.0);
        QCOMPARE(d.sectionCount, 1);
        // A first-order section is stored in the same form as a second-order one, with its
        // second-order coefficients at zero.
        QCOMPARE(d.sections[0].a2, 0.0);
        // An odd Linkwitz-Riley from a stored configuration: Q 0.5, then a first-order section.
        d = crossover(false, LinkwitzRiley, 3, 1000.0);
        QCOMPARE(d.sectionCount, 2);
        QCOMPARE(d.sections[1].b2, 0.0);
        // The second argument counts sections from 0, so 3 is the last of the four sections of
        // order 8. The two calls after it show that a Q which doesn't exist, for order 1 or an
        // order past 8, is returned as 0.
        QCOMPARE(besselQ(8, 3), 0.505991069397);
        QCOMPARE(besselQ(1, 0), 0.0);
        QCOMPARE(besselQ(9, 0), 0.0);
        // Unknown slope types are drawn as Bessel.
        const CrossoverDesign odd = crossover(true, 5, 4, 1000.0);
        const CrossoverDesign bessel = crossover(true, Bessel, 4, 1000.0);
        // 800 Hz lies on the slope just below the corner, where the slope types differ in level,
        // so a fallback to another type would show.
        QCOMPARE(db(designResponse(800.0, odd)), db(designResponse(800.0, bessel)));
    }

    // Two kinds of bad value are told apart: an order above 8 is limited to 8 and gives four
    // sections, while an order below 1 or a cut-off outside 0 to 24000 Hz, both ends excluded,
    // gives no section at all.
    void storedValuesOutsideTheTablesStayDrawable_data()
    {
        QTest::addColumn<int>("order");
        QTest::addColumn<double>("freq");
        QTest::addColumn<int>("sections");
        QTest::newRow("order 9 as 8") << 9 << 1000.0 << 4;
        QTest::newRow("order 1000 as 8") << 1000 << 1000.0 << 4;
        QTest::newRow("order 0") << 0 << 1000.0 << 0;
        QTest::newRow("order -3") << -3 << 1000.0 << 0;
        QTest::newRow("cut-off 0 Hz") << 4 << 0.0 << 0;
        QTest::newRow("cut-off half the rate") << 4 << 24000.0 << 0;
        QTest::newRow("cut-off negative") << 2 << -50.0 << 0;
    }

    void storedValuesOutsideTheTablesStayDrawable()
    {
        QFETCH(int, order);
        QFETCH(double, freq);
        QFETCH(int, sections);
        for (int type : {Butterworth, Bessel, LinkwitzRiley}) {
            const CrossoverDesign d = crossover(true, type, order, freq);
            QCOMPARE(d.sectionCount, sections);
            if (sections) {
                // With no sections there is nothing to compare. Otherwise the limited order has to
                // draw the same curve as a real order 8, not merely have as many sections.
                const CrossoverDesign eight = crossover(true, type, 8, freq);
                QCOMPARE(db(designResponse(500.0, d)), db(designResponse(500.0, eight)));
            }
        }
        // The curve stays finite: a broken section is left out, the rest is drawn.
        CurveInput in;
        // The second flag is the bypass, so the bad filter really takes part. Three bands with a
        // centre at 0 or 24000 Hz follow, then one that is valid.
        in.highPass = {true, false, freq, Butterworth, order};
        in.bands.push_back({Peaking, 0.0, 1.0, 6.0, false});
        in.bands.push_back({Peaking, 24000.0, 1.0, 6.0, false});
        in.bands.push_back({HighShelf, 0.0, 1.0, 6.0, false});
        in.bands.push_back({Peaking, 1000.0, 1.0, 6.0, false});
        for (double v : magnitudeCurve(in))
            QVERIFY(std::isfinite(v));
    }

    // Pins length, ends and step changes of both grids, because other tests address points by
    // index. Magnitude index 189 is 120 + 89 * 10 = 1010 Hz, and index 280 is 1020 + 90 * 100 =
    // 10020 Hz.
    void grids()
    {
        const std::vector<double> &m = magnitudeGrid();
        QCOMPARE(int(m.size()), 300);
        QCOMPARE(m.front(), 20.0);
        QCOMPARE(m[99], 119.0);
        QCOMPARE(m[100], 120.0);
        QCOMPARE(m[189], 1010.0);
        QCOMPARE(m[190], 1020.0);
        QCOMPARE(m[280], 10020.0);
        QCOMPARE(m.back(), 19520.0);
        const std::vector<double> &p = phaseGrid();
        QCOMPARE(int(p.size()), 4498);
        QCOMPARE(p.front(), 20.0);
        QCOMPARE(p[999], 119.9);
        QCOMPARE(p[1000], 120.0);
        // From here the step is 0.2 Hz, so 500 steps past 120 Hz reach 220 Hz at index 1500; from
        // there it is 0.5 Hz.
        QCOMPARE(p[1001], 120.2);
        QCOMPARE(p[1500], 220.0);
        QCOMPARE(p[1501], 220.5);
        QCOMPARE(p.back(), 19990.0);
    }

    void whatTakesPartInTheCurves()
    {
        CurveInput in;
        in.bands.push_back({Peaking, 1000.0, 1.0, 6.0, true});
        in.bands.push_back({LowShelf, 200.0, 1.0, -6.0, true});
        // QCOMPARE on doubles is relative, so against 0.0 only an exact zero passes. A bypassed
        // band must add nothing, not just very little.
        for (double v : magnitudeCurve(in))
            QCOMPARE(v, 0.0);
        // Types 3 to 6 and 8 add nothing.
        for (int t : {3, 4, 5, 6, 8, 99})
            in.bands.push_back({t, 1000.0, 1.0, 6.0, false});
        for (double v : magnitudeCurve(in))
            QCOMPARE(v, 0.0);
        for (double v : phaseCurve(in))
            QCOMPARE(v, 0.0);

        // The EQ bypass removes the bands only.
        in.bands[0].bypass = false;
        // Only the first band is active now; the low shelf stays bypassed. The second-order
        // high-pass at 100 Hz is about 28 dB down at 20 Hz, which the limit of -20 dB further on
        // relies on.
        in.highPass = {true, false, 100.0, Butterworth, 2};
        in.lowPass = {true, true, 5000.0, Butterworth, 2};
        const std::vector<double> all = magnitudeCurve(in);
        in.eqBypass = true;
        // The low-pass has its bypass flag set. If it were active, the last point at 19520 Hz
        // would be more than 20 dB down instead of near 0.
        const std::vector<double> noEq = magnitudeCurve(in);
        QVERIFY(std::abs(all[190] - 6.0) < 0.1); // 1020 Hz, near the band's peak
        QVERIFY(std::abs(noEq[190]) < 0.1);
        QVERIFY(std::abs(noEq[0] - all[0]) > 0.0 || all[0] < -20.0);
        QVERIFY(noEq[0] < -20.0);              // the high-pass slope stays
        QVERIFY(std::abs(noEq.back()) < 0.01); // the low-pass is bypassed

        // A shelf's width does not count; a peaking band's does.
        CurveInput shelf;
        shelf.bands.push_back({HighShelf, 3000.0, 0.1, 6.0, false});
        const std::vector<double> narrow = magnitudeCurve(shelf);
        shelf.bands[0].qBwS = 4.0;
        // Exact vector equality is intended: a width that isn't used cannot change even the last
        // bit of a value.
        QVERIFY(magnitudeCurve(shelf) == narrow);
        shelf.bands[0].type = Peaking;
        const std::vector<double> wide = magnitudeCurve(shelf);
        shelf.bands[0].qBwS = 0.1;
        QVERIFY(magnitudeCurve(shelf) != wide);
    }

    void evaluationTruncatesDesignDoesNot()
    {
        Section exact;
        Section rounded;
        // The narrow width makes small shifts of the centre matter. The design keeps 1000.07 Hz as
        // given, so its coefficients differ from those for 1000.0 Hz.
        QVERIFY(bandSection(Peaking, 1000.07, 0.1, 12.0, &exact));
        QVERIFY(bandSection(Peaking, 1000.0, 0.1, 12.0, &rounded));
        QVERIFY(exact.a1 != rounded.a1);
        // 1000.07 and 1000.09 are both evaluated at 1000.0 Hz.
        QCOMPARE(sectionResponse(1000.07, exact).magnitudeDb, sectionResponse(1000.09, exact).magnitudeDb);
    }
};

// Runs with a core application but no GUI. The moc file is included below because the class with
// Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestEqResponse)
#include "tst_eqresponse.moc"
