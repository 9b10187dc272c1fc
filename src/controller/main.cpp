#include "mainwindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QNetworkProxyFactory>
#include <QSettings>
#include <QTranslator>

namespace {

// The window title is the text after the first "=" of the first line of "appConfig.txt".
QString readTitle(const QString &programDir)
{
    QFile file(programDir + QStringLiteral("/appConfig.txt"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QStringLiteral("TambrelLink3");
    const QString first = QString::fromUtf8(file.readLine()).remove(QLatin1Char('\n'));
    const int eq = first.indexOf(QLatin1Char('='));
    return eq >= 0 ? first.mid(eq + 1) : QStringLiteral("TambrelLink3");
}

} // namespace

int main(int argc, char *argv[])
{
    QNetworkProxyFactory::setUseSystemConfiguration(false);
    QApplication app(argc, argv);
    const QString programDir = QCoreApplication::applicationDirPath();

    QTranslator translator;
    const QSettings user(programDir + QStringLiteral("/UserConfig.ini"), QSettings::IniFormat);
    const bool chinese = user.value(QStringLiteral("Langue")).toString() == QLatin1String("chs");
    if (translator.load(programDir + (chinese ? QStringLiteral("/qt_cn.qm") : QStringLiteral("/qt_en.qm"))))
        app.installTranslator(&translator);

    MainWindow window;
    window.setWindowTitle(readTitle(programDir));
    window.show();
    return app.exec();
}
