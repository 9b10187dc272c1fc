// Value mappings of the feedback eliminator, delay, noise gate and signal generator editors,
// from the worked values their controls must show.

#include "dsp/editors/core/editorvalues.h"

#include <QJsonDocument>
#include <QtTest>

using namespace EditorValues;

// The mappings are plain functions and are tested without a widget. Faders and sample counts
// truncate while the meter rounds; the rows pick values for which the two would differ.
class TestEditorValues : public QObject
{
    Q_OBJECT

private slots:
    void fbeLevels_data()
    {
        QTest::addColumn<int>("freqShift");
        QTest::addColumn<int>("level");
        QTest::newRow("default 1") << 1 << 0;
        // The levels split at 5 and 7: anything below 5, negatives included, is level 0, 5 and 6
        // are level 1, and 7 upwards is level 2.
        QTest::newRow("4") << 4 << 0;
        QTest::newRow("5") << 5 << 1;
        QTest::newRow("6") << 6 << 1;
        QTest::newRow("7") << 7 << 2;
        QTest::newRow("99") << 99 << 2;
        QTest::newRow("negative") << -3 << 0;
    }
    void fbeLevels()
    {
        QFETCH(int, freqShift);
        QFETCH(int, level);
        // The opposite round trip does not hold: a shift of 1 shows as level 0, and level 0 sends
        // 3.
        QCOMPARE(fbeLevelOfFreqShift(freqShift), level);
        // Every level maps back onto itself.
        QCOMPARE(fbeLevelOfFreqShift(fbeFreqShiftOfLevel(level)), level);
    }
    void fbeSentValues()
    {
        QCOMPARE(fbeFreqShiftOfLevel(0), 3);
        QCOMPARE(fbeFreqShiftOfLevel(1), 5);
        QCOMPARE(fbeFreqShiftOfLevel(2), 7);
        // -1 is the index of a combo box with nothing selected; it gives the same 7 as level 2.
        QCOMPARE(fbeFreqShiftOfLevel(-1), 7);
    }

    // A typed value, the sample count it truncates to, and what the other fields then show.
    void delayTyped_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<double>("typed");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("samples");
        QTest::addColumn<double>("ms");
        QTest::addColumn<double>("metres");
        QTest::addColumn<double>("feet");
        QTest::newRow("10 ft") << "ft" << 10.0 << 48000 << 430 << 8.96 << 3.05 << 10.0;
        // 1 m at 340 m/s and 48 kHz is 141.18 samples, truncated to 141. The other units are then
        // computed from 141, hence 2.94 ms and not 2.941.
        QTest::newRow("1 m") << "m" << 1.0 << 48000 << 141 << 2.94 << 1.0 << 3.28;
        QTest::newRow("10.01 ms") << "ms" << 10.01 << 48000 << 480 << 10.01 << 3.40 << 11.15;
        // A rate of zero or below counts as 48000, so these two rows repeat the results of the 48
        // kHz rows and nothing is divided by zero.
        QTest::newRow("rate 0 is 48000") << "ft" << 10.0 << 0 << 430 << 8.96 << 3.05 << 10.0;
        QTest::newRow("negative rate") << "ms" << 10.01 << -1 << 480 << 10.01 << 3.40 << 11.15;
        QTest::newRow("96 kHz") << "ms" << 1.0 << 96000 << 96 << 1.0 << 0.34 << 1.12;
    }
    void delayTyped()
    {
        QFETCH(QString, unit);
        QFETCH(double, typed);
        QFETCH(int, rate);
        QFETCH(int, samples);
        QFETCH(double, ms);
        QFETCH(double, metres);
        QFETCH(double, feet);
        // Units other than "ft" and "m" are taken as milliseconds, so a misspelt unit in a row
        // would not be noticed here.
        const int n = unit == QLatin1String("ft")  ? delayFeetToSamples(typed, rate)
                      : unit == QLatin1String("m") ? delayMetresToSamples(typed, rate)
                                                   : delayMsToSamples(typed, rate);
        QCOMPARE(n, samples);
        // The fields show two decimals; the edited one keeps what was typed.
        auto shown = [](double v) { return std::round(v * 100.0) / 100.0; };
        // The typed unit is left out, because truncation loses part of it: 10.01 ms becomes 480
        // samples, which converts back to 10.00 ms.
        if (unit != QLatin1String("ms"))
            QCOMPARE(shown(delaySamplesToMs(n, rate)), ms);
        if (unit != QLatin1String("m"))
            QCOMPARE(shown(delaySamplesToMetres(n, rate)), metres);
        if (unit != QLatin1String("ft"))
            QCOMPARE(shown(delaySamplesToFeet(n, rate)), feet);
    }
    void delayRanges_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<double>("ms");
        QTest::addColumn<double>("metres");
        QTest::addColumn<double>("feet");
        QTest::newRow("48 kHz") << 48000 << 1000.0 << 340.0 << 1115.49;
        QTest::newRow("96 kHz") << 96000 << 500.0 << 170.0 << 557.74;
        QTest::newRow("rate 0") << 0 << 1000.0 << 340.0 << 1115.49;
    }
    void delayRanges()
    {
        QFETCH(int, rate);
        QFETCH(double, ms);
        QFETCH(double, metres);
        QFETCH(double, feet);
        auto shown = [](double v) { return std::round(v * 100.0) / 100.0; };
        // 48000 here is the number of samples at the end of the range, not the rate. At 96 kHz the
        // same count lasts half as long: 500 ms and 170 m.
        QCOMPARE(shown(delaySamplesToMs(48000, rate)), ms);
        QCOMPARE(shown(delaySamplesToMetres(48000, rate)), metres);
        QCOMPARE(shown(delaySamplesToFeet(48000, rate)), feet);
    }
    void delayHugeInputStaysInRange()
    {
        // The product is far too large for an int, and converting such a double is undefined in
        // C++. The value has to be limited before the cast.
        QVERIFY(delayMsToSamples(1e300, 48000) > 0);
        // NaN fails every ordered comparison, so a plain range check can let it through; it must
        // give 0.
        QCOMPARE(delayMsToSamples(std::nan(""), 48000), 0);
    }

    void gateFader_data()
    {
        QTest::addColumn<double>("db");
        QTest::addColumn<int>("position");
        // The position is (dB + 100) * 10: -90 gives 100, -60.5 gives 395 and -42 gives 580.
        QTest::newRow("new block -90") << -90.0 << 100;
        QTest::newRow("-60.5") << -60.5 << 395;
        QTest::newRow("-92.9 truncates") << -92.9 << 70;
        QTest::newRow("-100") << -100.0 << 0;
        QTest::newRow("-42") << -42.0 << 580;
        // The block stores floats, and the float nearest to -92.9 must lead to the same position
        // as the typed double.
        QTest::newRow("stored float -92.9") << double(-92.9f) << 70;
    }
    void gateFader()
    {
        QFETCH(double, db);
        QFETCH(int, position);
        QCOMPARE(gateFaderPosition(db), position);
    }
    void gateFaderBack()
    {
        QCOMPARE(gateFaderDb(0), -100.0);
        QCOMPARE(gateFaderDb(580), -42.0);
        QCOMPARE(gateFaderDb(395), -60.5);
        // One step is 0.1 dB. The difference of two doubles is rarely exactly 0.1, hence the
        // tolerance.
        QVERIFY(std::abs(gateFaderDb(101) - gateFaderDb(100) - 0.1) < 1e-9);
    }
    void gateStatus_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("open");
        QTest::newRow("1") << R"({"obj":{"isOpen":"1"}})" << true;
        QTest::newRow("0") << R"({"obj":{"isOpen":"0"}})" << false;
        // A JSON number is accepted as well as the text "1".
        QTest::newRow("number 1") << R"({"obj":{"isOpen":1}})" << true;
        QTest::newRow("missing") << R"({"obj":{}})" << false;
        QTest::newRow("no obj") << R"({"result":"succ"})" << false;
        // The test is for 1 itself, not for any non-zero value. A missing field or object also
        // counts as closed.
        QTest::newRow("2") << R"({"obj":{"isOpen":"2"}})" << false;
    }
    void gateStatus()
    {
        QFETCH(QString, reply);
        QFETCH(bool, open);
        QCOMPARE(gateIsOpen(QJsonDocument::fromJson(reply.toUtf8()).object()), open);
    }

    void genLevel_data()
    {
        QTest::addColumn<double>("db");
        QTest::addColumn<int>("position");
        QTest::newRow("new block -20") << -20.0 << 400;
        // 0.3 dB above the bottom is just under 3 steps in floating point, so the position is 2.
        QTest::newRow("-59.7 truncates") << -59.7 << 2;
        QTest::newRow("-60") << -60.0 << 0;
        QTest::newRow("0") << 0.0 << 600;
    }
    void genLevel()
    {
        QFETCH(double, db);
        QFETCH(int, position);
        QCOMPARE(genLevelPosition(db), position);
        // The float variant has to give the same positions, so a level read from the block and one
        // typed in the box put the fader in the same place.
        QCOMPARE(genLevelPositionF(float(db)), position);
    }
    void genLevelBackAndFreq()
    {
        QCOMPARE(genLevelDb(0), -60.0);
        QCOMPARE(genLevelDb(600), 0.0);
        QCOMPARE(genFreqPosition(1000.0), 1000);
        // One position per Hz, with the fraction cut off rather than rounded.
        QCOMPARE(genFreqPosition(999.9), 999);
    }
    void genMeter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("-inf") << "-inf" << -60;
        // Halves go away from zero, so -12.5 shows as -13 while -12.4 shows as -12.
        QTest::newRow("-12.5 away from zero") << "-12.5" << -13;
        QTest::newRow("-12.4") << "-12.4" << -12;
        QTest::newRow("3.2 clamps") << "3.2" << 0;
        // Text that is not a number falls to the bottom of the meter, as "-inf" does.
        QTest::newRow("garbage") << "loud" << -60;
    }
    void genMeter()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        QCOMPARE(genMeterValue(text), value);
    }
};

// None of the functions under test needs an application object, so none is created.
QTEST_APPLESS_MAIN(TestEditorValues)
#include "tst_editorvalues.moc"
