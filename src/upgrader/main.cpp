// NodeFlasher [1|0]: the firmware upgrade tool. "1" or no argument: Chinese texts, else English.

#include "mainwindow.h"
#include "upgraderglobals.h"
#include "upgraderscale.h"

#include "platform/displaymetrics.h"
#include "platform/fontsubstitutes.h"
#include "qtowntexts.h"

#include <QApplication>
#include <QNetworkProxyFactory>

int main(int argc, char *argv[])
{
    DisplayMetrics::disableQtScaling();
    QNetworkProxyFactory::setUseSystemConfiguration(false);
    QApplication app(argc, argv);
    // The forms name Windows fonts; the same stand-ins as the controller's.
    installFontSubstitutes();
    initUpgraderScale();
    QtOwnTexts qtOwnTexts;
    applyLanguage(qtOwnTexts, QCoreApplication::arguments());

    auto *window = new MainWindow;
    window->setWindowTitle(windowTitleText());
    window->show();
    const int code = app.exec();
    delete window;
    return code;
}
