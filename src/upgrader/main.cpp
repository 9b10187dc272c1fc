#include "upgraderwindow.h"

#include <QApplication>
#include <QNetworkProxyFactory>

int main(int argc, char *argv[])
{
    QNetworkProxyFactory::setUseSystemConfiguration(false);
    QApplication app(argc, argv);
    UpgraderWindow window;
    window.show();
    return app.exec();
}
