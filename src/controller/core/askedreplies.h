#pragma once

#include "core/deviceasks.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

// The answers each address owes us: one per datagram of ours sent to it, by the "ops" and "uiTag"
// its answer carries (devices echo both). The reply dispatcher passes on only a reply that one of them still owes, so a flood of
// replies nobody asked for (readings whose values change with every datagram, answers to changes
// never made) ends here, on the receive thread, before any window parses it. An answer is taken
// however late it comes, as many as were asked (thousands of renames may be under way), and a few
// more besides: devices answer twice at times, and a repeat must not use up the place of a later
// request's answer. This only keeps floods from the windows; what a reply may change is still
// decided by the checks after it. What a device never answers stays owed up to a bound per kind;
// the kinds are bounded per address (one device asking much never pushes out what another still
// owes: its own kinds asked longest ago give way), and so are the addresses (those asked longest
// ago and owing nothing give way first). A view of the devices' accounts (DeviceAsks): written
// from whichever thread sends, read from the receive thread.
class AskedReplies
{
public:
    static constexpr int kMaxOwedPerKind = DeviceAsks::kMaxOwedPerKind;
    static constexpr int kRepeatsPerKind = DeviceAsks::kRepeatsPerKind;
    static constexpr int kMaxKindsPerAddress = DeviceAsks::kMaxKindsPerAddress;
    static constexpr int kMaxAddresses = DeviceAsks::kMaxAddresses;

    // The "ops" and "uiTag" of the answer a datagram to port asks for; empty for the serial bridge.
    using Kind = DeviceAsks::Answer;
    static Kind answerKind(const QByteArray &datagram, uint16_t port);

    // A datagram of ours asking for an answer of kind leaves for ip (noted before it leaves: the
    // answer may come first); the datagram form reads its kind first.
    static void noteSent(const Kind &kind, uint32_t ip);
    static void noteSent(const QByteArray &datagram, uint32_t ip, uint16_t port);
    // It did not leave after all.
    static void unnoteSent(const Kind &kind, uint32_t ip);
    // Whether a reply of replyOps and uiTag from ip answers a datagram of ours; it is then
    // answered. A tagged reply answers only a request of its tag (the two DSP tags count as one);
    // an untagged one (a device that leaves the tag out) answers an untagged request first, else a
    // tagged one. The serial bridge answers in plain text: its replies have no "ops" (empty).
    static bool take(uint32_t ip, const QString &replyOps, const QString &uiTag = QString());
    // The device at ip went: it owes nothing any more (its whole account ends, DeviceAsks).
    static void forgetAddress(uint32_t ip);
    // Every address owes no answer any more (the newest-request waits stay).
    static void clear();
};
