#pragma once

#include <QJsonArray>
#include <QString>

#include <cstdint>

// Route tables handed to the device-manager library as a device's poll replies would bring
// them, for a device already announced.
namespace RoutingFixture {

// The rtp channel feeding each receive channel: (channel, rtp channel) pairs; the rest none.
void feedRxChannels(const QString &fromIp, int channels, const QList<QPair<int, int>> &map);
// Rtp channels: (id, source device id (empty: a multicast stream), source channel).
struct RtpChannel
{
    int id;
    QString srcDevId;
    int srcChId;
};
void feedRtpChannels(const QString &fromIp, int channels, const QList<RtpChannel> &rtp);
// Multicast receive streams: group address and the rtp channel of each of its 8 positions.
struct McastRx
{
    QString group;
    QList<int> rtpChIds;
};
void feedMcastRx(const QString &fromIp, const QList<McastRx> &streams);

// A registry stream of that group with n channels ("out1".."outn").
void addStream(const QString &name, const QString &group, int channels);

} // namespace RoutingFixture
