/*
 * Pins the mapping between integer gain codes and decibels in both directions. Codes 0 to 48 climb
 * from 0 to 12 dB in quarter steps, codes 49 to 240 fall from -0.25 to -48 dB, and the values
 * tested outside the range give 0. One test takes the full code range there and back, two tables
 * hold the edges and the non-finite input, and a sweep checks the rounding.
 */
#include "dsp/model/gaincode.h"

#include <QtTest>

#include <cmath>
#include <limits>

class TestGainCode : public QObject
{
    Q_OBJECT

private slots:
    void everyCode()
    {
        for (int code = 0; code <= 240; ++code) {
            const float db = gainCodeToDb(code);
            // Code 40 is 10 dB and code 52 is -(52 - 48) / 4 = -1 dB. Only code 0 means 0 dB, so
            // the way back is unique.
            const float expected = code <= 48 ? code * 0.25f : -(code - 48) * 0.25f;
            QCOMPARE(db, expected);
            QCOMPARE(dbToGainCode(db), code);
        }
    }

    void toDb_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<float>("db");
        QTest::newRow("0") << 0 << 0.0f;
        QTest::newRow("1") << 1 << 0.25f;
        QTest::newRow("48") << 48 << 12.0f;
        QTest::newRow("49") << 49 << -0.25f;
        QTest::newRow("240") << 240 << -48.0f;
        QTest::newRow("241") << 241 << 0.0f;
        QTest::newRow("-1") << -1 << 0.0f;
        QTest::newRow("INT_MIN") << std::numeric_limits<int>::min() << 0.0f;
    }

    void toDb()
    {
        QFETCH(int, code);
        QFETCH(float, db);
        QCOMPARE(gainCodeToDb(code), db);
    }

    void toCode_data()
    {
        QTest::addColumn<float>("db");
        QTest::addColumn<int>("code");
        QTest::newRow("0") << 0.0f << 0;
        QTest::newRow("0.1") << 0.1f << 0;
        QTest::newRow("0.125 rounds away from zero") << 0.125f << 1;
        QTest::newRow("-0.125 rounds away from zero") << -0.125f << 49;
        QTest::newRow("12") << 12.0f << 48;
        QTest::newRow("12.12") << 12.12f << 48;
        // The limit applies after rounding: 12.12 * 4 = 48.48 rounds to step 48 and stays, while
        // 12.125 * 4 = 48.5 rounds to 49 and falls out.
        QTest::newRow("12.125 is past the range") << 12.125f << 0;
        QTest::newRow("-48") << -48.0f << 240;
        QTest::newRow("-47.9") << -47.9f << 240;
        QTest::newRow("-48.125 is past the range") << -48.125f << 0;
        QTest::newRow("100") << 100.0f << 0;
        QTest::newRow("NaN") << std::numeric_limits<float>::quiet_NaN() << 0;
        QTest::newRow("infinity") << std::numeric_limits<float>::infinity() << 0;
        QTest::newRow("-infinity") << -std::numeric_limits<float>::infinity() << 0;
        QTest::newRow("largest float") << std::numeric_limits<float>::max() << 0;
    }

    void toCode()
    {
        QFETCH(float, db);
        QFETCH(int, code);
        QCOMPARE(dbToGainCode(db), code);
    }

    // Any gain in range comes back as the nearest quarter decibel.
    void nearestStep()
    {
        for (int hundredths = -4800; hundredths <= 1200; ++hundredths) {
            const float db = hundredths / 100.0f;
            const double nearest = std::round(double(db) * 4.0) / 4.0;
            // Rounding a small negative gain gives negative zero, which is turned into plain 0
            // here.
            QCOMPARE(double(gainCodeToDb(dbToGainCode(db))), nearest == 0.0 ? 0.0 : nearest);
        }
    }
};

QTEST_GUILESS_MAIN(TestGainCode)
#include "tst_gaincode.moc"
