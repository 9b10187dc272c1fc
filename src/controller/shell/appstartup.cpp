#include "appstartup.h"

#include "app/appconfig.h"
#include "app/appglobals.h"
#include "app/settingskeys.h"
#include "mainwindow.h"
#include "platform/crashdump.h"
#include "platform/displaymetrics.h"
#include "platform/fontsubstitutes.h"

#include <QApplication>
#include <QDebug>
#include <QFile>
#include <QIcon>
#include <QMetaType>
#include <QNetworkProxy>

#include <cstdio>

namespace AppStartup {

void beforeApplication()
{
    DisplayMetrics::disableQtScaling();
    // No window of the program draws with OpenGL: its windows need no GL visual, and the GL
    // driver is not loaded for the first window.
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);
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

namespace {

// The title is the text after the first "=" of the first line; the rest of the file is read by the
// title panel.
void readWindowTitle()
{
    QFile file(SettingsKeys::appConfigPath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    const QByteArray content = file.readAll();
    file.close();
    const QString first = QString::fromUtf8(content).section(QLatin1Char('\n'), 0, 0);
    const int eq = first.indexOf(QLatin1Char('='));
    if (eq < 0)
        return;
    g_windowTitle = AppConfig::titleFromText(content);
    qDebug() << "Key: " << first.left(eq) << " Value: " << g_windowTitle;
}

} // namespace

int runController(int &argc, char **argv, const std::function<void(QMainWindow *)> &onShown)
{
    beforeApplication();
    QApplication app(argc, argv);
    // The screen can be read only once the application object exists.
    applyScreenScale();
    installProcessHandlers();
    readWindowTitle();
    {
        MainWindow window;
        window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
        window.setWindowIcon(QIcon(QCoreApplication::applicationDirPath() + QStringLiteral("/icon.ico")));
        window.setWindowTitle(g_windowTitle);
        window.show();
        if (onShown)
            onShown(&window);
        QApplication::exec();
    }
    return 0;
}

} // namespace AppStartup
