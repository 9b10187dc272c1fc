// bedsend FROM TO PORT COUNT PER_SECOND TEXT
// Sends TEXT COUNT times from address FROM to TO:PORT, PER_SECOND datagrams a second. The end-to-end
// tests run it in the devices' namespace to send what a device never asked to send.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QThread>
#include <QUdpSocket>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 7) {
        std::fprintf(stderr, "usage: bedsend FROM TO PORT COUNT PER_SECOND TEXT\n");
        return 2;
    }
    const QHostAddress from(args.at(1));
    const QHostAddress to(args.at(2));
    bool portOk = false;
    bool countOk = false;
    bool rateOk = false;
    const uint port = args.at(3).toUInt(&portOk);
    const int count = args.at(4).toInt(&countOk);
    const int perSecond = args.at(5).toInt(&rateOk);
    if (from.isNull() || to.isNull() || !portOk || port == 0 || port > 65535 || !countOk || count < 0 ||
        !rateOk || perSecond <= 0) {
        std::fprintf(stderr, "bedsend: bad arguments\n");
        return 2;
    }
    QUdpSocket socket;
    if (!socket.bind(from, 0)) {
        std::fprintf(stderr, "bedsend: cannot bind %s\n", qPrintable(from.toString()));
        return 1;
    }
    const QByteArray text = args.at(6).toUtf8();
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < count; ++i) {
        // Paced against the clock, so a slow moment does not slow the whole run.
        const qint64 due = qint64(i) * 1000 / perSecond;
        if (due > clock.elapsed())
            QThread::msleep(ulong(due - clock.elapsed()));
        if (socket.writeDatagram(text, to, quint16(port)) != text.size()) {
            std::fprintf(stderr, "bedsend: send failed: %s\n", qPrintable(socket.errorString()));
            return 1;
        }
    }
    return 0;
}
