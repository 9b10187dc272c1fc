#include "dsp/response/freqscale.h"
#include "dsp/response/transferresponse.h"

#include <QtTest>

#include <cmath>

class TestFreqScale : public QObject
{
    Q_OBJECT

private slots:
    void scalePoints_data();
    void scalePoints();
    void roundTripEveryPosition();
    void evaluatorTruncatesAndGuards();
};

void TestFreqScale::scalePoints_data()
{
    QTest::addColumn<int>("pos");
    QTest::addColumn<double>("freq");
    QTest::newRow("bottom") << 0 << 20.0;
    QTest::newRow("fine") << 7 << 20.7;
    QTest::newRow("100 Hz") << 800 << 100.0;
    QTest::newRow("500 Hz") << 1200 << 500.0;
    QTest::newRow("2 kHz") << 1950 << 2000.0;
    QTest::newRow("10 kHz") << 2750 << 10000.0;
    QTest::newRow("top") << 2850 << 20000.0;
}

void TestFreqScale::scalePoints()
{
    QFETCH(int, pos);
    QFETCH(double, freq);
    QCOMPARE(sliderToFreq(pos), freq);
    QCOMPARE(freqToSlider(freq), pos);
}

void TestFreqScale::roundTripEveryPosition()
{
    // Each position's frequency maps back to the same position, also through a float.
    for (int p = FreqScale::kMinPos; p <= FreqScale::kMaxPos; ++p) {
        QCOMPARE(freqToSlider(sliderToFreq(p)), p);
        QCOMPARE(freqToSlider(static_cast<float>(sliderToFreq(p))), p);
    }
    // Between two positions the lower one is taken.
    QCOMPARE(freqToSlider(630.8), 1265);
}

void TestFreqScale::evaluatorTruncatesAndGuards()
{
    const double one[] = {1.0};
    const double delay[] = {0.0, 1.0};
    // A pure one-sample delay has unit magnitude; its phase follows the truncated frequency.
    const auto h = TransferResponse::evaluate(delay, 2, one, 1, 1000.07);
    QVERIFY(std::abs(std::abs(h) - 1.0) < 1e-12);
    QVERIFY(std::abs(std::arg(h) + 2 * M_PI * 1000.0 / 48000.0) < 1e-12);
    // A zero denominator or a rate of 0 never divides by zero.
    const double zero[] = {0.0};
    QVERIFY(std::isnan(TransferResponse::evaluate(one, 1, zero, 1, 100.0).real()));
    QCOMPARE(TransferResponse::omegaAt(100.0, 0.0), 0.0);
}

QTEST_GUILESS_MAIN(TestFreqScale)
#include "tst_freqscale.moc"
