#include "upgraderscale.h"

#include "upgraderglobals.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>

#include <cmath>

UpgraderScale computeUpgraderScale(int desktopWidth, int desktopHeight, int screenWidth, int screenHeight)
{
    int width = desktopWidth;
    if (static_cast<qint64>(screenWidth) * 9 > static_cast<qint64>(screenHeight) * 16)
        width = desktopHeight * 16 / 9;
    UpgraderScale s;
    s.adjScale = width / 1560.0;
    const double scaling = screenWidth > 0 ? static_cast<double>(desktopWidth) / screenWidth : 1.0;
    s.adjFontScale = scaling > 0 ? s.adjScale / scaling : s.adjScale;
    return s;
}

bool parseScreenOverride(const QString &text, int *width, int *height, double *scaling)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{2,5})x(\\d{2,5})(?:@(\\d+(?:\\.\\d+)?))?$"));
    const QRegularExpressionMatch m = re.match(text.trimmed());
    if (!m.hasMatch())
        return false;
    const double s = m.captured(3).isEmpty() ? 1.0 : m.captured(3).toDouble();
    if (s < 0.5 || s > 8.0)
        return false;
    *width = m.captured(1).toInt();
    *height = m.captured(2).toInt();
    *scaling = s;
    return true;
}

void initUpgraderScale()
{
    int width = 1560;
    int height = 878;
    double scaling = 1.0;
    const QString override = qEnvironmentVariable("TL_UPGRADER_SCREEN");
    if (override.isEmpty() || !parseScreenOverride(override, &width, &height, &scaling)) {
        if (!override.isEmpty())
            qCWarning(lcUpgrader) << "TL_UPGRADER_SCREEN is not WxH or WxH@S:" << override;
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            // Pixels of the desktop, and the system's display scaling as the logical DPI shows it.
            const double ratio = screen->devicePixelRatio();
            width = qRound(screen->geometry().width() * ratio);
            height = qRound(screen->geometry().height() * ratio);
            const double dpi = screen->logicalDotsPerInchX();
            scaling = ratio * (dpi > 0 ? dpi / 96.0 : 1.0);
        }
    }
    const int screenWidth = qRound(width / scaling);
    const int screenHeight = qRound(height / scaling);
    const UpgraderScale s = computeUpgraderScale(width, height, screenWidth, screenHeight);
    adjScale = s.adjScale;
    adjFontScale = s.adjFontScale;
    const int loggedWidth = static_cast<qint64>(screenWidth) * 9 > static_cast<qint64>(screenHeight) * 16
                                ? screenHeight * 16 / 9
                                : screenWidth;
    qCDebug(lcUpgrader).nospace() << "======= cx:" << loggedWidth << ", cy:" << screenHeight
                                  << ", adjScale:" << adjScale;
}
