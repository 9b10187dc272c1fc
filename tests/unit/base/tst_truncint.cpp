// The guarded double-to-integer conversions every reader of device, file and user numbers uses.
#include "truncint.h"

#include <QtTest>

#include <limits>

namespace {

constexpr int kIntMax = std::numeric_limits<int>::max();
constexpr int kIntMin = std::numeric_limits<int>::min();
constexpr qint64 kI64Max = std::numeric_limits<qint64>::max();
constexpr qint64 kI64Min = std::numeric_limits<qint64>::min();

} // namespace

// Pins three rules: a fraction is cut toward zero or rounded, a value out of range becomes the
// nearest end of the target type, and NaN becomes 0. A plain cast of such a value would be
// undefined behaviour in C++.
class TestTruncInt : public QObject
{
    Q_OBJECT

private slots:
    // Texts as readers get them, read with QString::toDouble as they read them.
    void fromText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("asInt");
        QTest::addColumn<qint64>("asInt64");
        QTest::addColumn<int>("rounded");
        QTest::newRow("plain") << "3903.9" << 3903 << qint64(3903) << 3904;
        // Cutting gives -2, while rounding takes the half away from zero and gives -3.
        QTest::newRow("negative cut toward zero") << "-2.5" << -2 << qint64(-2) << -3;
        QTest::newRow("negative zero") << "-0" << 0 << qint64(0) << 0;
        QTest::newRow("NaN") << "NaN" << 0 << qint64(0) << 0;
        QTest::newRow("nan lower case") << "nan" << 0 << qint64(0) << 0;
        QTest::newRow("inf") << "inf" << kIntMax << kI64Max << kIntMax;
        QTest::newRow("-inf") << "-inf" << kIntMin << kI64Min << kIntMin;
        QTest::newRow("1e999") << "1e999" << kIntMax << kI64Max << kIntMax;
        QTest::newRow("-1e999") << "-1e999" << kIntMin << kI64Min << kIntMin;
        QTest::newRow("int max") << "2147483647" << kIntMax << qint64(kIntMax) << kIntMax;
        // 2147483648 is one past the int range, so both int results stop at the maximum while the
        // 64-bit result keeps the value.
        QTest::newRow("just past int") << "2147483648" << kIntMax << qint64(2147483648LL) << kIntMax;
        QTest::newRow("just below int") << "-2147483649" << kIntMin << qint64(-2147483649LL) << kIntMin;
        // Rounding would reach 2147483648, so the limit has to hold for the rounded value too.
        QTest::newRow("int max rounded up") << "2147483647.5" << kIntMax << qint64(kIntMax) << kIntMax;
        QTest::newRow("9.2e18 fits 64 bits")
            << "9.2e18" << kIntMax << qint64(9200000000000000000LL) << kIntMax;
        QTest::newRow("-9.2e18 fits 64 bits")
            << "-9.2e18" << kIntMin << qint64(-9200000000000000000LL) << kIntMin;
        QTest::newRow("9.3e18") << "9.3e18" << kIntMax << kI64Max << kIntMax;
        QTest::newRow("-9.3e18") << "-9.3e18" << kIntMin << kI64Min << kIntMin;
        // 2^63 - 1 as a double is 2^63, one past the end.
        QTest::newRow("int64 max in text") << "9223372036854775807" << kIntMax << kI64Max << kIntMax;
        QTest::newRow("int64 min in text") << "-9223372036854775808" << kIntMin << kI64Min << kIntMin;
        QTest::newRow("forty digits") << QString(40, QLatin1Char('9')) << kIntMax << kI64Max << kIntMax;
        QTest::newRow("empty") << "" << 0 << qint64(0) << 0;
        QTest::newRow("not a number") << "12ab" << 0 << qint64(0) << 0;
    }

    void fromText()
    {
        QFETCH(QString, text);
        QFETCH(int, asInt);
        QFETCH(qint64, asInt64);
        QFETCH(int, rounded);
        const double v = text.toDouble();
        QCOMPARE(truncToInt(v), asInt);
        // The cast gives both sides of QCOMPARE the same type, which the macro requires.
        QCOMPARE(qint64(truncToInt64(v)), asInt64);
        QCOMPARE(roundToInt(v), rounded);
    }

    // The last doubles inside and the first outside each range.
    void edges()
    {
        // Doubles just below 2^63 are 1024 apart, so the largest one is 9223372036854775808 -
        // 1024.
        QCOMPARE(truncToInt64(9223372036854774784.0), 9223372036854774784LL); // largest below 2^63
        QCOMPARE(truncToInt64(-9223372036854775808.0), kI64Min);
        QCOMPARE(truncToInt64(std::nextafter(-9223372036854775808.0, -1e300)), kI64Min);
        // Below the minimum as a double, yet cutting the fraction gives exactly -2147483648.
        QCOMPARE(truncToInt(-2147483648.9), kIntMin);
        QCOMPARE(truncToInt(std::nextafter(2147483648.0, 0.0)), kIntMax);
        QCOMPARE(truncTo<quint16>(-1.0), quint16(0));
        // The same limits hold for a narrow unsigned type: 65536 becomes 65535, and -1 in the line
        // above becomes 0 instead of wrapping round.
        QCOMPARE(truncTo<quint16>(65536.0), quint16(65535));
    }
};

QTEST_GUILESS_MAIN(TestTruncInt)
#include "tst_truncint.moc"
