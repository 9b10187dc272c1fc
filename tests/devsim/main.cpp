// devsim --config devices.json [--log requests.jsonl]
// Prints "devsim ready" once every socket is bound; ends on a signal (the log is written unbuffered).
// Reads commands from its standard input, one a line (DevSim::command), and answers each with
// "devsim done <command>" or "devsim failed <command>: <reason>".

#include "devsim.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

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

    QSocketNotifier commands(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&commands, &QSocketNotifier::activated, &sim, [&] {
        char buffer[512];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            commands.setEnabled(false); // no more commands (end of input)
            return;
        }
        pending.append(buffer, int(n));
        int end = 0;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(end).trimmed();
            pending.remove(0, end + 1);
            if (line.isEmpty())
                continue;
            QString why;
            if (sim.command(line, &why))
                std::printf("devsim done %s\n", line.constData());
            else
                std::printf("devsim failed %s: %s\n", line.constData(), qPrintable(why));
            std::fflush(stdout);
        }
    });
    return app.exec();
}
