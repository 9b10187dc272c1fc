#include "appstartup.h"

#include "app/appglobals.h"
#include "platform/crashdump.h"
#include "platform/displaymetrics.h"
#include "platform/fontsubstitutes.h"

#include <QDebug>
#include <QMetaType>
#include <QNetworkProxy>

#include <cstdio>

namespace AppStartup {

void beforeApplication()
{
    DisplayMetrics::disableQtScaling();
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
}

ScaleFactors applyScreenScale()
{
    const ScreenMetrics screen = DisplayMetrics::primaryScreen();
    const ScaleFactors f = DisplayMetrics::scaleFactors(screen);
    adjScale = f.adjScale;
    adjFontScale = f.adjFontScale;
    newAdjScale = f.newAdjScale;
    newAdjFontScale = f.newAdjFontScale;
    double cx = screen.logicalWidth();
    const double cy = screen.logicalHeight();
    if (cx * 9 > cy * 16)
        cx = cy * 16 / 9;
    qDebug() << "======= cx:" << cx << ", cy:" << cy << ", adjScale:" << adjScale;
    return f;
}

void installProcessHandlers()
{
    CrashDump::install(CrashDump::defaultFolder(), QByteArray(kBuildTag));
    installFontSubstitutes();
    qDebug();
    std::setbuf(stdout, nullptr);
    std::printf("=== printf can work \n");
    QMetaType::registerNormalizedTypedef("uint32_t", QMetaType::UInt);
}

} // namespace AppStartup
