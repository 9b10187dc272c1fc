/*
 * Finds the primary screen's pixel size and DPI and passes them on to the scale factor arithmetic.
 * A valid TL_SCREEN wins over what Qt reports, and the ScreenMetrics defaults fill whatever
 * neither supplies. disableQtScaling() has to run first, before the application object reads the
 * attribute and the environment.
 */
#include "displaymetrics.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QScreen>

Q_LOGGING_CATEGORY(lcDisplay, "tl.display")

double ScreenMetrics::logicalWidth() const
{
    // Whole units, as the desktop reports its scaled size.
    return qRound(pixelWidth * 96.0 / logicalDpi);
}

double ScreenMetrics::logicalHeight() const
{
    // 2160 pixels at 144 DPI give 1440 units.
    return qRound(pixelHeight * 96.0 / logicalDpi);
}

void DisplayMetrics::disableQtScaling()
{
    QCoreApplication::setAttribute(Qt::AA_DisableHighDpiScaling);
    qunsetenv("QT_SCALE_FACTOR");
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
    qunsetenv("QT_AUTO_SCREEN_SCALE_FACTOR");
    qunsetenv("QT_ENABLE_HIGHDPI_SCALING");
}

bool DisplayMetrics::parseOverride(const QString &text, ScreenMetrics *out)
{
    // "2560x1440@144" sets all three values; without the "@" part the DPI is 96.
    static const QRegularExpression form(
        QStringLiteral("^\\s*(\\d{2,5})x(\\d{2,5})(?:@(\\d{2,4}(?:\\.\\d+)?))?\\s*$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return false;
    ScreenMetrics s;
    s.pixelWidth = m.captured(1).toInt();
    s.pixelHeight = m.captured(2).toInt();
    s.logicalDpi = m.captured(3).isEmpty() ? 96.0 : m.captured(3).toDouble();
    // The pattern still admits "00x1080" or a DPI of 10, which are refused here. *out is written
    // only on success, so the caller's defaults survive a refusal.
    if (s.pixelWidth <= 0 || s.pixelHeight <= 0 || s.logicalDpi < 24.0)
        return false;
    *out = s;
    return true;
}

ScreenMetrics DisplayMetrics::primaryScreen()
{
    ScreenMetrics s;
    const QString forced = qEnvironmentVariable("TL_SCREEN");
    if (!forced.isEmpty()) {
        if (parseOverride(forced, &s))
            return s;
        qCWarning(lcDisplay) << "TL_SCREEN not of the form <width>x<height>[@<dpi>]:" << forced;
    }
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a screen the defaults stand: 1920 x 1080 at 96 DPI.
    if (!screen)
        return s;
    // QScreen reports device-independent pixels; the ratio turns them into device pixels.
    const QSize size = screen->size() * screen->devicePixelRatio();
    if (size.width() > 0 && size.height() > 0) {
        s.pixelWidth = size.width();
        s.pixelHeight = size.height();
    }
    if (screen->logicalDotsPerInch() > 0)
        s.logicalDpi = screen->logicalDotsPerInch();
    return s;
}

ScaleFactors DisplayMetrics::scaleFactors(const ScreenMetrics &screen)
{
    return computeScaleFactors(screen.pixelWidth, screen.pixelHeight, screen.logicalWidth(),
                               screen.logicalHeight());
}

UpgraderScaleFactors DisplayMetrics::upgraderScaleFactors(const ScreenMetrics &screen)
{
    return computeUpgraderScaleFactors(screen.pixelWidth, screen.pixelHeight, screen.logicalWidth(),
                                       screen.logicalHeight());
}
