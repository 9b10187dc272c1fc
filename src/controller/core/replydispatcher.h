#pragma once

#include <cstdint>

// Device replies on the receive thread's unicast socket: each is tied to its device by the
// sender's address, updates the device's cached record, is renamed back to the pages' names
// and handed to the windows (signal_recv_message). Drives the paging of channel-name lists.
class ReplyDispatcher
{
public:
    // data holds length bytes (the text ends at the first NUL); senderIp in host order.
    static void handleUdpUnicast(const char *data, int length, uint32_t senderIp, uint16_t senderPort);
    // From the receive thread's tick: the channel-name pages whose answer was lost, asked again.
    static void resendLostNamePages(int64_t nowMs);
};
