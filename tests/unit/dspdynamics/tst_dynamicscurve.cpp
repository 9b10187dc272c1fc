// The compressor, expander and limiter editors' rules: ratio table, fader positions from the
// stored single-precision values, the static curves and the gain reduction meter.

#include "dsp/editors/core/dynamicscurve.h"

#include <QJsonObject>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace DynamicsCurve;

using Points = QVector<QPointF>;

// Each test slot takes its rows from the slot of the same name ending in _data, which Qt Test runs
// first. The functions under test hold no widgets, so expected values can be worked out by hand.
class TestDynamicsCurve : public QObject
{
    Q_OBJECT

private slots:
    void ratioTable_data()
    {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("label");
        // Stored ratios are single precision, so 1.2 arrives as about 1.20000005 and must still
        // match its table entry and print without the stray digits.
        QTest::newRow("float nearest 1.2") << double(1.2f) << 0 << "1.2:1";
        QTest::newRow("2") << 2.0 << 2 << "2:1";
        QTest::newRow("128") << 128.0 << 9 << "128:1";
        // A ratio outside the table falls back to index 0, the place of 1.2, but the label keeps
        // the real number. Index 0 alone therefore doesn't prove that the ratio is 1.2.
        QTest::newRow("not in the table") << 2.5 << 0 << "2.5:1";
        QTest::newRow("zero") << 0.0 << 0 << "0:1";
    }
    void ratioTable()
    {
        QFETCH(double, ratio);
        QFETCH(int, index);
        QFETCH(QString, label);
        QCOMPARE(ratioToIndex(ratio), index);
        QCOMPARE(ratioLabel(ratio), label);
    }

    void ratioPositionsRoundTrip()
    {
        // The trip through float repeats what storing a ratio does to it.
        for (int i = 0; i < kRatioCount; ++i)
            QCOMPARE(ratioToIndex(double(float(indexToRatio(i)))), i);
        // Indexes outside the table clamp to its first and last ratio.
        QCOMPARE(indexToRatio(-1), 1.2);
        QCOMPARE(indexToRatio(kRatioCount), 128.0);
    }

    // The position is 1000 + 10 * dB with the fraction cut off, so -20 dB gives 800.
    void faderPositionOfStoredFloat_data()
    {
        QTest::addColumn<float>("db");
        QTest::addColumn<int>("position");
        QTest::newRow("-20") << -20.0f << 800;
        // As a float, -20.1 lies slightly below the decimal value: 1000 - 201.000004 = 798.999996,
        // which is cut to 798, not 799. The float for -19.9 lies slightly above, so it reaches
        // 801.
        QTest::newRow("-20.1 as float") << -20.1f << 798;
        QTest::newRow("-12.34 as float") << -12.34f << 876;
        QTest::newRow("-19.9 as float") << -19.9f << 801;
        QTest::newRow("0") << 0.0f << 1000;
        QTest::newRow("-100") << -100.0f << 0;
        // Converting an out-of-range floating value to int is undefined in C++, so the result has
        // to saturate at the int limits.
        QTest::newRow("huge") << 1e30f << std::numeric_limits<int>::max();
        QTest::newRow("-inf") << -std::numeric_limits<float>::infinity() << std::numeric_limits<int>::min();
    }
    void faderPositionOfStoredFloat()
    {
        QFETCH(float, db);
        QFETCH(int, position);
        QCOMPARE(levelPosition(db), position);
    }

    void faderDb()
    {
        QCOMPARE(levelDb(801), -19.9);
        QCOMPARE(levelDb(0), -100.0);
        QCOMPARE(levelDb(1000), 0.0);
        // The inverse is (position - 1000) / 10. A stored -20.1 sits at 798, and that position
        // itself stands for -20.2.
        QCOMPARE(float(levelDb(798)), -20.2f);
    }

    // Below the threshold the output equals the input; above it the rise is divided by the ratio.
    // At 0 dB in, threshold -20 and ratio 2 give -20 + 20 / 2 = -10.
    void compressorCurve_data()
    {
        QTest::addColumn<double>("trigDb");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<Points>("points");
        QTest::newRow("defaults") << -20.0 << 2.0 << Points{{-100, -100}, {-20, -20}, {0, -10}};
        QTest::newRow("ratio off the table") << -20.0 << 2.5 << Points{{-100, -100}, {-20, -20}, {0, -12}};
        // The last two points coincide here, but the curve still has three points.
        QTest::newRow("threshold 0") << 0.0 << 4.0 << Points{{-100, -100}, {0, 0}, {0, 0}};
        QTest::newRow("ratio 0 draws 1:1") << -20.0 << 0.0 << Points{{-100, -100}, {-20, -20}, {0, 0}};
        QTest::newRow("negative ratio draws 1:1")
            << -40.0 << -3.0 << Points{{-100, -100}, {-40, -40}, {0, 0}};
        QTest::newRow("NaN ratio draws 1:1")
            << -40.0 << std::numeric_limits<double>::quiet_NaN() << Points{{-100, -100}, {-40, -40}, {0, 0}};
    }
    void compressorCurve()
    {
        QFETCH(double, trigDb);
        QFETCH(double, ratio);
        QFETCH(Points, points);
        // The slot hides the free function of the same name, so the call needs the namespace.
        QCOMPARE(DynamicsCurve::compressorCurve(trigDb, ratio), points);
    }

    // The expander multiplies the distance below the threshold: -20 + (-100 + 20) * 2 = -180. The
    // result is not clamped to the -100 where the input range starts.
    void expanderCurve_data()
    {
        QTest::addColumn<double>("trigDb");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<Points>("points");
        QTest::newRow("defaults") << -20.0 << 2.0 << Points{{-100, -180}, {-20, -20}, {0, 0}};
        QTest::newRow("threshold 0") << 0.0 << 3.0 << Points{{-100, -300}, {0, 0}, {0, 0}};
        QTest::newRow("1.2 at -50") << -50.0 << 1.2 << Points{{-100, -110}, {-50, -50}, {0, 0}};
        QTest::newRow("ratio 0 draws 1:1") << -20.0 << 0.0 << Points{{-100, -100}, {-20, -20}, {0, 0}};
    }
    void expanderCurve()
    {
        QFETCH(double, trigDb);
        QFETCH(double, ratio);
        QFETCH(Points, points);
        const Points got = DynamicsCurve::expanderCurve(trigDb, ratio);
        QCOMPARE(got.size(), points.size());
        for (int i = 0; i < got.size(); ++i) {
            // qFuzzyCompare is relative and useless around zero, so both sides are shifted by 1000
            // first.
            QVERIFY2(
                qFuzzyCompare(got.at(i).x() + 1000, points.at(i).x() + 1000) &&
                    qFuzzyCompare(got.at(i).y() + 1000, points.at(i).y() + 1000),
                qPrintable(QStringLiteral("point %1: %2, %3").arg(i).arg(got.at(i).x()).arg(got.at(i).y())));
        }
    }

    // The meter shows 20 * log10(gain) rounded to a whole dB and held within -60 to 0. Gain 0.3
    // gives -10.46, so -10; 0.0001 gives -80, so -60.
    void gainReduction_data()
    {
        QTest::addColumn<QString>("gain");
        QTest::addColumn<int>("meter");
        QTest::newRow("1.0") << "1.0" << 0;
        QTest::newRow("0.9") << "0.9" << -1;
        QTest::newRow("0.85") << "0.85" << -1;
        QTest::newRow("0.5") << "0.5" << -6;
        QTest::newRow("0.3") << "0.3" << -10;
        QTest::newRow("0.1") << "0.1" << -20;
        QTest::newRow("above 1") << "1.5" << 0;
        QTest::newRow("far above 1") << "1000" << 0;
        QTest::newRow("below the meter") << "0.0001" << -60;
        // Zero and negative gains have no logarithm; they and unreadable text go to the bottom of
        // the meter.
        QTest::newRow("0") << "0" << -60;
        QTest::newRow("negative") << "-0.5" << -60;
        QTest::newRow("not a number") << "loud" << -60;
        QTest::newRow("empty") << "" << -60;
    }
    void gainReduction()
    {
        QFETCH(QString, gain);
        QFETCH(int, meter);
        QCOMPARE(reductionMeterValue(gain), meter);
        const QJsonObject reply{{"ops", "getBorderProcStatus"}, {"obj", QJsonObject{{"gain", gain}}}};
        QCOMPARE(reductionMeterValue(reply), meter);
    }

    void gainReductionOfOddReplies()
    {
        // A number instead of a text reads the same; a reply without "obj" shows the bottom.
        QCOMPARE(reductionMeterValue(QJsonObject{{"obj", QJsonObject{{"gain", 0.5}}}}), -6);
        QCOMPARE(reductionMeterValue(QJsonObject{{"ops", "getBorderProcStatus"}}), -60);
        // An "obj" that is text instead of an object counts as missing, even if the text looks
        // like a gain.
        QCOMPARE(reductionMeterValue(QJsonObject{{"obj", "0.5"}}), -60);
    }
};

// No application object is created, because nothing here needs an event loop or a window.
QTEST_APPLESS_MAIN(TestDynamicsCurve)
#include "tst_dynamicscurve.moc"
