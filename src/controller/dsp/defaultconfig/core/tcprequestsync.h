#pragma once

#include <QString>

// One request and its reply on a fresh TCP connection to a device's DSP service, framed as on the
// DSP link. Blocks the calling thread: up to 1000 ms for the connection, up to 1000 ms for each
// wait for data, up to 500 ms for the disconnection. address: IPv4, most significant byte first.
// Returns the reply's payload, cut at its declared length, or one of the error texts (none of them
// JSON): the connection failure, the timeout, or the bad declared length (below 1 or over 16 MB).
QString sendTcpRequestSync(const QString &msg, quint32 address, quint16 port = 8999);
