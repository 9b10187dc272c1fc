#pragma once

#include <QList>
#include <QString>

// The factory bench's level checks, request texts and calibration sweep, without widgets or
// sockets: the dialog sends the texts and feeds the replies back here.
namespace ChannelTest {

constexpr double kGoodLow = -20.5; // a present signal lies strictly between these
constexpr double kGoodHigh = -19.5;
constexpr double kRoutedLeast = -25.0; // least level of the routed channel, only-channel check
constexpr int kSweepFirst = 180;       // calibration delays tried, in samples
constexpr int kSweepLast = 219;
constexpr int kCancelReadings = 3;
constexpr quint16 kLevelPort = 9995; // levels, routes, route clearing
constexpr quint16 kDelayPort = 8999;

enum class LevelKind { NetIn, AnalogIn, NetOut, AnalogOut };

// Channels of the device under test by test type: 2, 4, 8, 16, 32; any other type gives 2.
int channelCount(int testType);
// Channel (0-based) of the second calibration sweep: 8 for 16 channels, 16 for 32, -1 when the
// type needs one sweep only.
int secondSweepChannel(int testType);

// {"idStart":"0","ops":"getAll..."} for the four level lists.
QString levelRequest(LevelKind kind);
// The source's delay block: node "0", port "4", block "0", delay d of at most 4800 samples.
QString delayRequest(int delay);

// "arr" of a reply as numbers, entry i is channel i + 1. Not JSON, an "ERR:" text or no "arr"
// gives an empty list; an element that is no number reads as 0.
QList<double> parseLevelArray(const QString &reply);
// Entry ch exists and lies strictly inside the good range.
bool inGoodRange(const QList<double> &levels, int ch);
// Entry ch at least threshold and every other entry at most quietLevel; an empty list passes.
// A channel the list does not hold fails.
bool onlyChannelHasSignal(int ch, const QList<double> &levels, double threshold, double quietLevel);

// Which stored delay to send before channel ch of an n-channel test: 1 for the first delay
// (before channel 0), 2 for the second (before channel n / 2 when that is 8 or more), 0 none.
int delayBeforeChannel(int ch, int n);

// A reply that reached the dialog through the main window: a "reboot" reply of a named device
// (its id in devId) counts, and only "succ" is a success.
enum class RebootReply { NotOurs, Succeeded, Failed };
RebootReply rebootReply(const QString &message, QString *devId);

// The calibration sweep: the delay with the lowest cancelled level; ties keep the smaller
// delay; a reading without entry 0 is skipped.
class Sweep
{
public:
    void add(int delay, const QList<double> &analogOutLevels);
    int best() const { return m_best; }
    double lowest() const { return m_lowest; }

private:
    int m_best = kSweepFirst;
    double m_lowest = 0.0;
};

} // namespace ChannelTest
