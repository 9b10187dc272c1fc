#pragma once

#include "pvo_lib/DevManager.h"
#include "routing/core/routegridtypes.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>

// The checks that guard a route change made on the routing grid online. They run over copies
// of the registry's and the library's records, taken when the crosspoint is pressed, so that
// nothing is read from shared tables while a question waits for the user.
namespace RouteChecks {

// Firmware from which a device takes multicast on any port.
constexpr char kAnyPortFirmware[] = "3.1.4.6";

// One dialog on the way to a change.
struct Prompt
{
    enum Kind {
        Information, // a message; the change stops
        Question,    // the change goes on only when the user confirms
    };
    Kind kind = Information;
    QString text;

    bool operator==(const Prompt &o) const { return kind == o.kind && text == o.text; }
};

// What a press comes to: the dialogs in order, then the request for the receiving device.
// An information is always the last prompt and leaves no request; an empty plan stops silently.
struct Plan
{
    QList<Prompt> prompts;
    QString request;
    QString rxDevId;
};

// A registry device as the checks read it.
struct DeviceCopy
{
    bool known = false;
    QString devId;
    QString name;
    uint32_t ip = 0;
    int sampleRate = 0;
    QString version;
    QString model;
    QStringList txChNames;
};

// One unicast transmit stream slot of the library.
struct UcastTxSlot
{
    uint32_t dstIp = 0;
    int chNum = 0;
    int srcChIds[LIB_STREAM_CH] = {-1, -1, -1, -1, -1, -1, -1, -1};
};

// The transmitter's slots, as many as it announces; present false: the library has no record.
struct TransmitterCopy
{
    bool present = false;
    QVector<UcastTxSlot> ucastTx;
};

// What feeds the receive channel now; srcDevId empty with routed set: a multicast stream.
struct ExistingRoute
{
    bool routed = false;
    QString srcDevId;
    int srcChId = -1;
};

// The receiver's library record: present false when the library has none.
struct ReceiverCopy
{
    bool present = false;
    int delayUs = 0;
    int sampleRate = 0;
    ExistingRoute existing;
};

// An announced multicast stream; present false when the library does not hold it.
struct StreamCopy
{
    bool present = false;
    s_sdp sdp{};
    int sampleRate = 0;
    int pFrameNum = 0;
};

// A press on a crosspoint whose row is a device (unicast).
struct UnicastClick
{
    DeviceCopy tx;
    DeviceCopy rx;
    TransmitterCopy txLib;
    ReceiverCopy rxLib;
    DeviceCopy existingSource; // the registry's record of the existing route's source device
    int txChannel = 0;         // header channels, 1-based
    int rxChannel = 0;
    int state = 0;
};

// A press on a crosspoint whose row is an announced stream (multicast).
struct MulticastClick
{
    StreamCopy stream;
    DeviceCopy rx;
    ReceiverCopy rxLib;
    DeviceCopy existingSource;
    int txChannel = 0;
    int rxChannel = 0;
    int state = 0;
};

Plan planUnicast(const UnicastClick &click);
Plan planMulticast(const MulticastClick &click);

// A free slot (destination 0), or one already sending to rxIp whose first chNum positions hold
// srcCh or leave a position empty.
bool hasUsableSlot(const TransmitterCopy &tx, uint32_t rxIp, int srcCh);
// Whether a stream of pFrameNum frames fits the receiver's network delay; integer divisions.
bool packetTimeFits(int pFrameNum, int delayUs, int sampleRate);
// Older firmware receives multicast on port 5004 only.
bool firmwareTakesPort(const QString &version, int port);

// Copies of the registry and the library for a press; no pointer into either is kept.
UnicastClick copyUnicast(const RouteHeader &row, const RouteHeader &column, int state);
MulticastClick copyMulticast(const RouteHeader &row, const RouteHeader &column, int state);

} // namespace RouteChecks
