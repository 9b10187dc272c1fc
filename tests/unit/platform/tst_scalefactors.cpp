/*
 * Pins the scale factors to worked numbers for common screens, passing sizes in directly so that
 * no display is needed. Physical sizes drive the plain factors and logical sizes the font factors,
 * so the two differ only under display scaling. The upgrade tool's variant and the rounding helper
 * are checked separately.
 */
#include "platform/scalefactors.h"

#include <QtTest>

class TestScaleFactors : public QObject
{
    Q_OBJECT

private slots:
    void factors_data()
    {
        QTest::addColumn<int>("physW");
        QTest::addColumn<int>("physH");
        QTest::addColumn<double>("logW");
        QTest::addColumn<double>("logH");
        QTest::addColumn<double>("adj");
        QTest::addColumn<double>("adjFont");
        QTest::addColumn<double>("newAdj");
        QTest::addColumn<double>("newAdjFont");
        QTest::newRow("1920x1080 100%") << 1920 << 1080 << 1920.0 << 1080.0 << 1.5 << 1.5 << 1.0 << 1.0;
        // At 150 % the logical width is 1280: the font factors are 1280 / 1280 = 1.0 and 1280 /
        // 1920 = 0.667, while the physical ones stay at 1.5 and 1.0.
        QTest::newRow("1920x1080 150%") << 1920 << 1080 << 1280.0 << 720.0 << 1.5 << 1.0 << 1.0 << 0.667;
        // Wider than 16:9, so the height decides: 1080 * 16 / 9 = 1920, and 1920 / 1280 = 1.5
        // rather than 2.0.
        QTest::newRow("2560x1080 fitted") << 2560 << 1080 << 2560.0 << 1080.0 << 1.5 << 1.5 << 1.0 << 1.0;
        QTest::newRow("1366x768 just wider")
            << 1366 << 768 << 1366.0 << 768.0 << 1.067 << 1.067 << 0.711 << 0.711;
        QTest::newRow("3840x2160 150%") << 3840 << 2160 << 2560.0 << 1440.0 << 3.0 << 2.0 << 2.0 << 1.333;
        QTest::newRow("1280x1024") << 1280 << 1024 << 1280.0 << 1024.0 << 1.0 << 1.0 << 0.667 << 0.667;
        QTest::newRow("1920x1080 125%") << 1920 << 1080 << 1536.0 << 864.0 << 1.5 << 1.2 << 1.0 << 0.8;
    }

    void factors()
    {
        QFETCH(int, physW);
        QFETCH(int, physH);
        QFETCH(double, logW);
        QFETCH(double, logH);
        const ScaleFactors f = computeScaleFactors(physW, physH, logW, logH);
        QTEST(f.adjScale, "adj");
        QTEST(f.adjFontScale, "adjFont");
        QTEST(f.newAdjScale, "newAdj");
        QTEST(f.newAdjFontScale, "newAdjFont");
    }

    // The upgrade tool: 1560 pixels, fitted the same way, not rounded.
    void upgrader()
    {
        const UpgraderScaleFactors a = computeUpgraderScaleFactors(1920, 1080, 1280, 720);
        // About 1.230769; rounding to three places would give 1.231 and miss the tolerance.
        QVERIFY(qAbs(a.adjScale - 1920.0 / 1560) < 1e-6);
        QVERIFY(qAbs(a.adjFontScale - 1920.0 / 1560 / 1.5) < 1e-6);
        const UpgraderScaleFactors wide = computeUpgraderScaleFactors(2560, 1080, 2560, 1080);
        QVERIFY(qAbs(wide.adjScale - 1920.0 / 1560) < 1e-6);
    }

    void rounding()
    {
        QCOMPARE(round3(2.0 / 3), 0.667);
        QCOMPARE(round3(1.0004), 1.0);
        QCOMPARE(round3(1.25), 1.25);
    }
};

QTEST_GUILESS_MAIN(TestScaleFactors)
#include "tst_scalefactors.moc"
