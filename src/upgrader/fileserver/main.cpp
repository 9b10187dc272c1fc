// gohttpserver --root=FILE --port=N [--path=/P] [--stall-ms=MS]
// Prints "gohttpserver ready on port N" once it listens; exits non-zero with a message when it
// cannot. With --path it serves the file at /P only (a run's own address, so that a device sent
// there by an earlier run gets 404, not this file). Then prints
// "transfer start|progress|end|dropped <peer address> <body bytes>" for each download, the bytes
// being those the client has taken: progress at most once a second while they grow, end once it
// has the whole file, dropped when the connection ended before. A client that takes nothing for
// MS milliseconds (default 30000) is dropped. Ends with the program that started it.

#include "fileserver.h"
#include "httpconnection.h"

#include <QCoreApplication>

#include <cstdio>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

int main(int argc, char *argv[])
{
#ifdef Q_OS_LINUX
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
#endif
    QCoreApplication app(argc, argv);
    QString root;
    QByteArray servedPath;
    int port = -1;
    int stallMs = HttpConnection::kDefaultStallMs;
    const QStringList args = QCoreApplication::arguments().mid(1);
    for (const QString &arg : args) {
        if (arg.startsWith(QLatin1String("--root=")))
            root = arg.mid(7);
        else if (arg.startsWith(QLatin1String("--port=")))
            port = arg.mid(7).toInt();
        else if (arg.startsWith(QLatin1String("--path=")))
            servedPath = arg.mid(7).toUtf8();
        else if (arg.startsWith(QLatin1String("--stall-ms=")))
            stallMs = arg.mid(11).toInt();
        else {
            std::fprintf(stderr, "gohttpserver: unknown argument %s\n", qPrintable(arg));
            return 2;
        }
    }
    const bool pathOk = !servedPath.contains('?') &&
                        (servedPath.isEmpty() || (servedPath.startsWith('/') && servedPath.size() > 1));
    if (root.isEmpty() || port < 1 || port > 65535 || stallMs < 100 || stallMs > 3600000 || !pathOk) {
        std::fprintf(stderr,
                     "usage: gohttpserver --root=FILE --port=N [--path=/P] [--stall-ms=100..3600000]\n");
        return 2;
    }
    FileServer server;
    server.setStallLimit(stallMs);
    QString error;
    if (!server.start(root, static_cast<quint16>(port), &error, servedPath)) {
        std::fprintf(stderr, "gohttpserver: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("gohttpserver ready on port %d\n", port);
    std::fflush(stdout);
    return app.exec();
}
