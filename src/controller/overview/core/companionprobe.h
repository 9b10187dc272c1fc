#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// The text discovery that finds the second unit of the models that serve their analog side from
// a second address. Such a unit answers under the host name "e" + its device's id.
namespace CompanionProbe {

// The 18-byte question, broadcast to UDP port 9999.
QByteArray question();
// Whether the model has a second unit to look for.
bool hasCompanion(const QString &announcedModel);

struct Answer
{
    QString devId; // empty: not an answer for a device with a second unit
    uint32_t ip = 0;
};

// Reads one datagram of the probe. The address taken is the sender's, and only when the answer
// names it on one of its "ip=" lines, so no host can point a device's traffic at a third
// address. Datagrams of 1500 bytes or more are not answers.
Answer parseAnswer(const QByteArray &datagram, uint32_t senderIp);

} // namespace CompanionProbe
