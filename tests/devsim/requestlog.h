#pragma once

#include <QFile>
#include <QHostAddress>

// One JSON object per line for every datagram received and sent, read back by the tests:
// {"t":ms since epoch,"dir":"in"|"out","dev":devId or "*","port":local port,
//  "peer":"address:port","text":"..."}
// For "in", "t" is when the kernel received the datagram (to the microsecond).
class RequestLog
{
public:
    bool open(const QString &path);
    // atMs: the time to log (0: now).
    void write(const char *dir, const QString &devId, quint16 port, const QHostAddress &peer,
               quint16 peerPort, const QByteArray &text, double atMs = 0);

private:
    QFile m_file;
};
