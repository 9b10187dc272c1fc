#pragma once

#include <QString>

struct MicInfo;

// The microphone processor behind the serial bridge (UDP 7999): plain-text commands, each ended
// by CR LF. A read is a two-letter code, "r" and a channel digit; its answer repeats those four
// characters and appends the value. A set is code, "s", channel digit and the decimal value.
namespace MicChain {

constexpr int kUartPort = 7999;

// Read of code on channel ("IGr2\r\n").
QString readCommand(const char *code, int channel);
// Set of code on channel to value ("IGs2-3\r\n").
QString setCommand(const char *code, int channel, int value);
// Makes the processor store its parameters.
QString storeCommand();
// True when an answer of the bridge confirms a store.
bool confirmsStore(const QString &answer);

// What one answer did to the read chain.
struct Step
{
    bool handled = false;  // it carried a read code
    QString next;          // the next read to send, empty when none
    bool complete = false; // the last read answered: the record is valid
};

// Reads one answer (line ends already removed) into info and names the next read. Channels
// outside the record's range store nothing; the chain goes on all the same.
Step takeAnswer(MicInfo *info, const QString &answer);

// Gain selectors offer value = index - offset.
constexpr int kMicGainOffset = 6;  // -6..52 dB on the microphone input
constexpr int kLineGainOffset = 6; // -6..6 dB elsewhere

} // namespace MicChain
