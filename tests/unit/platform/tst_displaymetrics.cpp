/*
 * Checks how a screen description becomes pixel size, DPI and scale factors, and whether requested
 * font families resolve to installed ones. The parser is tested on text alone, then through the
 * TL_SCREEN variable that primaryScreen reads. The font test depends on the substitutes being
 * installed before a font is resolved.
 */
#include "platform/displaymetrics.h"
#include "platform/fontsubstitutes.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QtTest>

class TestDisplayMetrics : public QObject
{
    Q_OBJECT

private slots:
    void override_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<double>("dpi");
        // Without an "@" part the DPI defaults to 96.
        QTest::newRow("size only") << "1920x1080" << true << 1920 << 1080 << 96.0;
        QTest::newRow("150 %") << "3840x2160@144" << true << 3840 << 2160 << 144.0;
        QTest::newRow("blanks") << " 1366x768@96 " << true << 1366 << 768 << 96.0;
        // The zeros in the rejected rows are fillers; override() compares the fields only when
        // parsing should succeed.
        QTest::newRow("no height") << "1920x" << false << 0 << 0 << 0.0;
        QTest::newRow("words") << "big" << false << 0 << 0 << 0.0;
        QTest::newRow("tiny dpi") << "1920x1080@1" << false << 0 << 0 << 0.0;
    }

    void override()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        ScreenMetrics s;
        QCOMPARE(DisplayMetrics::parseOverride(text, &s), ok);
        if (ok) {
            QTEST(s.pixelWidth, "w");
            QTEST(s.pixelHeight, "h");
            QTEST(s.logicalDpi, "dpi");
        }
    }

    // The environment stands in for the screen; 144 DPI is 150 % display scaling.
    void screenFromEnvironment()
    {
        qputenv("TL_SCREEN", "3840x2160@144");
        const ScreenMetrics s = DisplayMetrics::primaryScreen();
        // Cleared before the first comparison, because a failing QCOMPARE returns at once and
        // would leave the variable set for later tests.
        qunsetenv("TL_SCREEN");
        // 3840 pixels * 96 / 144 = 2560 logical pixels. The factors below follow: 3840 / 1280 =
        // 3.0, 2560 / 1280 = 2.0 and 2560 / 1920 = 1.333.
        QCOMPARE(s.logicalWidth(), 2560.0);
        const ScaleFactors f = DisplayMetrics::scaleFactors(s);
        QCOMPARE(f.adjScale, 3.0);
        QCOMPARE(f.adjFontScale, 2.0);
        QCOMPARE(f.newAdjFontScale, 1.333);
        // Without the override the real (offscreen) screen is measured.
        const ScreenMetrics real = DisplayMetrics::primaryScreen();
        QVERIFY(real.pixelWidth > 0 && real.logicalDpi > 0);
    }

    void fontsMapToInstalledFamilies_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("installed");
        QTest::newRow("微软雅黑") << QString::fromUtf8("微软雅黑") << "Noto Sans CJK";
        QTest::newRow("Microsoft YaHei") << "Microsoft YaHei"
                                         << "Noto Sans CJK";
        QTest::newRow("黑体") << QString::fromUtf8("黑体") << "Noto Sans CJK";
        QTest::newRow("Arial") << "Arial"
                               << "Liberation Sans";
    }

    void fontsMapToInstalledFamilies()
    {
        QFETCH(QString, family);
        QFETCH(QString, installed);
        installFontSubstitutes();
        const QString resolved = QFontInfo(QFont(family, 10)).family();
        // Only the start is compared, since an installed family can carry a regional suffix, as in
        // "Noto Sans CJK SC".
        QVERIFY2(resolved.startsWith(installed), qPrintable(resolved));
    }
};

QTEST_MAIN(TestDisplayMetrics)
#include "tst_displaymetrics.moc"
