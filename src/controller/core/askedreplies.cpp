/*
 * Passes each call on to DeviceAsks and holds no state of its own. A send is noted, then either
 * taken back if it did not leave or settled by take when the reply comes.
 */
#include "askedreplies.h"

// What each address owes is kept in its device's account.

AskedReplies::Kind AskedReplies::answerKind(const QByteArray &datagram, uint16_t port)
{
    return DeviceAsks::answerOf(datagram, port);
}

void AskedReplies::noteSent(const QByteArray &datagram, uint32_t ip, uint16_t port)
{
    // The kind is worked out here; from there on this is the same as the overload below.
    DeviceAsks::noteOwed(ip, answerKind(datagram, port));
}

void AskedReplies::noteSent(const Kind &kind, uint32_t ip)
{
    DeviceAsks::noteOwed(ip, kind);
}

void AskedReplies::unnoteSent(const Kind &kind, uint32_t ip)
{
    DeviceAsks::unnoteOwed(ip, kind);
}

bool AskedReplies::take(uint32_t ip, const QString &replyOps, const QString &uiTag)
{
    return DeviceAsks::takeOwed(ip, replyOps, uiTag);
}

void AskedReplies::forgetAddress(uint32_t ip)
{
    DeviceAsks::forgetAddress(ip);
}

void AskedReplies::clear()
{
    // Owed limits the clearing to the answers; the other waits in the accounts stay.
    DeviceAsks::clear(DeviceAsks::Owed);
}
