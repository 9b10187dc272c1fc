#pragma once

// Internals shared by the parts of the device-manager library.

#include "DevManager.h"
#include "readtiming.h"

#include <QByteArray>
#include <QJsonValue>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcDevManager)

// Slot numbers in use, in the order in which they were taken; fixed capacity, never allocates.
struct LibSlotList
{
    int ids[LIB_MAX_DEV];
    int count;

    void append(int slot) { ids[count++] = slot; }
    void removeAt(int index);
};

// LIB_MAX_DEV and LIB_MAX_MCAST zeroed records, reserved at start-up and kept for the whole run.
extern s_lib_dev *g_libDevTable;
extern s_lib_mcast *g_libMcastTable;
extern LibSlotList g_libDevSlots;   // guarded by g_libMutex
extern LibSlotList g_libMcastSlots; // guarded by g_libMutex
extern int32_t g_libElapsedMs;

// A slot is in use from the moment it is taken until ageing removes it from its list; this, not
// the name, decides whether a slot is free (an empty name is a valid name).
extern bool g_libDevInUse[LIB_MAX_DEV];
extern bool g_libMcastInUse[LIB_MAX_MCAST];
// Compact copies of the lookup keys, so that lookups scan a few kilobytes instead of records
// that lie 1.6 MB apart.
extern std::atomic<uint32_t> g_libDevIpBySlot[LIB_MAX_DEV];
extern uint64_t g_libDevIdHash[LIB_MAX_DEV];
extern uint32_t g_libMcastDstBySlot[LIB_MAX_MCAST];
// Set whenever something may leave a device's tables below their targets (a new record, an
// announcement, a reply, a re-poll); the poller clears it when it finds all complete, so that a tick
// reads only the records that may need a request instead of all of them. Another thread that asks
// for a table again sets it too.
extern std::atomic<uint8_t> g_libDevPollDue[LIB_MAX_DEV];
// When the answers to each table's reads may be taken, per device (LibTable order); reset with
// the record. Only the receive thread uses it.
extern LibReadTiming g_libReadTiming[LIB_MAX_DEV][LibTableCount];
// Tables (bit per LibTable) for which dropped reply data has already been logged, per device.
extern uint16_t g_libDevExcessLogged[LIB_MAX_DEV];

// Parses a JSON object; on failure prints the library's fault line and gives an empty object.
QJsonObject libParseObject(const char *data, int length, const char *label, int line, bool *ok = nullptr);
void libPrintFault(const char *label, int line);
// The length of a datagram's text: its bytes up to the first NUL, at most length.
int libTextLength(const char *data, int length);

// Value helpers: every value on the wire is a JSON string.
// Decimal texts as QString::toInt(base 10) reads them (blanks around, a sign, no overflow).
bool libDecimalText(const char *text, int length, int *result);
int libDecimalText(const char *text, int length);            // not a decimal text: 0
int libDecimal(const QJsonValue &value);                     // not a decimal text: 0
bool libDecimalStrict(const QJsonValue &value, int *result); // false unless a decimal text
// Writes a NUL-terminated text into a field of size bytes, cut at a UTF-8 character boundary
// within the field; nothing is written when the field already holds it.
void libSetText(char *field, int size, const char *text, int length);
void libSetText(char *field, int size, const QJsonValue &value);

uint64_t libHashText(const char *text);

// Resets the entries from the table's valid end up to count (at most LIB_TABLE_SIZE).
void libEnsureEntries(s_lib_dev *dev, int table, int count);
// Sets entries [from, to) of a route table to their empty values.
void libResetEntries(s_lib_dev *dev, int table, int from, int to);

// Sets the fetched counts of tables [from, to) to 0, so that they are read again from id 0.
void libRepoll(s_lib_dev *dev, int from, int to);

void libNotifyDev(const s_lib_dev *dev, const char *ops);
// Drops every device and stream when userCallLib_expireAll() asked for it since the last call;
// first thing of every entry of the receive thread that could keep one.
void libTakeExpiry();
s_lib_dev *libFindDevByIpLocked(uint32_t ip);
