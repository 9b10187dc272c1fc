// devsim --config devices.json [--log requests.jsonl]
// Prints "devsim ready" once every socket is bound; ends on a signal (the log is written unbuffered).

#include "devsim.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption(
        {QStringLiteral("config"), QStringLiteral("Device records (JSON)."), QStringLiteral("file")});
    parser.addOption(
        {QStringLiteral("log"), QStringLiteral("Request log (JSON lines)."), QStringLiteral("file")});
    parser.process(app);

    QFile file(parser.value(QStringLiteral("config")));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "devsim: cannot read the configuration\n");
        return 2;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (!doc.isObject()) {
        std::fprintf(stderr, "devsim: bad configuration: %s\n", qPrintable(parseError.errorString()));
        return 2;
    }

    DevSim sim;
    QString error;
    if (!sim.start(doc.object(), parser.value(QStringLiteral("log")), &error)) {
        std::fprintf(stderr, "devsim: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("devsim ready\n");
    std::fflush(stdout);
    return app.exec();
}
