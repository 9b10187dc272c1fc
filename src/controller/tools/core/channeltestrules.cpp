/*
 * Builds the bench's JSON requests, turns level replies into numbers and judges them. A reply goes
 * through parseLevelArray first, and the resulting list then feeds inGoodRange,
 * onlyChannelHasSignal or Sweep::add. An empty list stands for an unreadable reply, and the three
 * treat it differently: the first fails it, the second passes it, the sweep skips it. Only Sweep
 * keeps state between calls.
 */
#include "channeltestrules.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace ChannelTest {

int channelCount(int testType)
{
    switch (testType) {
    case 1:
        return 4;
    case 2:
        return 8;
    case 3:
        return 16;
    case 4:
        return 32;
    default:
        return 2;
    }
}

// The value is half of channelCount for the same type and must stay in step with
// delayBeforeChannel, which switches to the second delay at that channel: type 3 gives 16 channels
// and channel 8.
int secondSweepChannel(int testType)
{
    if (testType == 3)
        return 8;
    if (testType == 4)
        return 16;
    return -1;
}

QString levelRequest(LevelKind kind)
{
    const char *ops = "getAllVolumeDbRx";
    switch (kind) {
    case LevelKind::NetIn:
        ops = "getAllVolumeDbRx";
        break;
    case LevelKind::AnalogIn:
        ops = "getAllPhyVolumeDbRx";
        break;
    case LevelKind::NetOut:
        ops = "getAllVolumeDbTx";
        break;
    case LevelKind::AnalogOut:
        ops = "getAllPhyVolumeDbTx";
        break;
    }
    // QJsonObject writes its keys in sorted order, so "idStart" precedes "ops" in the text
    // whatever the order of the inserts.
    QJsonObject o;
    o.insert(QStringLiteral("ops"), QString::fromLatin1(ops));
    o.insert(QStringLiteral("idStart"), QStringLiteral("0"));
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

QString delayRequest(int delay)
{
    QJsonObject obj;
    obj.insert(QStringLiteral("delayNum"), QString::number(delay));
    obj.insert(QStringLiteral("maxNum"), QStringLiteral("4800"));
    QJsonObject o;
    o.insert(QStringLiteral("ops"), QStringLiteral("setBorderProc"));
    o.insert(QStringLiteral("nodeId"), QStringLiteral("0"));
    o.insert(QStringLiteral("portIndex"), QStringLiteral("4"));
    o.insert(QStringLiteral("procIndex"), QStringLiteral("0"));
    o.insert(QStringLiteral("obj"), obj);
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

QList<double> parseLevelArray(const QString &reply)
{
    QList<double> levels;
    const QJsonDocument doc = QJsonDocument::fromJson(reply.toUtf8());
    if (!doc.isObject())
        return levels;
    const QJsonArray arr = doc.object().value(QStringLiteral("arr")).toArray();
    for (const QJsonValue &v : arr) {
        // Devices send the levels as texts; a number is taken as it is.
        levels.append(v.isDouble() ? v.toDouble() : v.toString().toDouble());
    }
    return levels;
}

bool inGoodRange(const QList<double> &levels, int ch)
{
    if (ch < 0 || ch >= levels.size())
        return false;
    // Both bounds are excluded: -20.5 fails, -20.4 passes.
    const double level = levels.at(ch);
    return level > kGoodLow && level < kGoodHigh;
}

bool onlyChannelHasSignal(int ch, const QList<double> &levels, double threshold, double quietLevel)
{
    // Must come before the bounds check, which would fail every channel of an empty list.
    if (levels.isEmpty())
        return true;
    if (ch < 0 || ch >= levels.size() || levels.at(ch) < threshold)
        return false;
    // A level equal to quietLevel still counts as quiet. With ch 1, threshold -25 and quietLevel
    // -60, the list -70, -20, -60 passes, while -59 in place of the last entry fails.
    for (int i = 0; i < levels.size(); ++i) {
        if (i != ch && levels.at(i) > quietLevel)
            return false;
    }
    return true;
}

int delayBeforeChannel(int ch, int n)
{
    if (ch == 0)
        return 1;
    // With 16 channels this is channel 8, with 32 channel 16; with 8 channels the half is channel
    // 4, so the first delay stays in force.
    if (ch >= 8 && ch == n / 2)
        return 2;
    return 0;
}

RebootReply rebootReply(const QString &message, QString *devId)
{
    // Text that is not JSON gives an empty object and so ends as NotOurs. devId is overwritten in
    // every case and must not be null.
    const QJsonObject o = QJsonDocument::fromJson(message.toUtf8()).object();
    *devId = o.value(QStringLiteral("devId")).toString();
    if (devId->isEmpty() || o.value(QStringLiteral("ops")).toString() != QLatin1String("reboot"))
        return RebootReply::NotOurs;
    return o.value(QStringLiteral("result")).toString() == QLatin1String("succ") ? RebootReply::Succeeded
                                                                                 : RebootReply::Failed;
}

void Sweep::add(int delay, const QList<double> &analogOutLevels)
{
    if (analogOutLevels.isEmpty())
        return;
    // The strict comparison keeps the earlier delay on a tie, which is the smaller one as long as
    // delays are added in ascending order. Readings of 0.0 or above never win, so best() then
    // stays at kSweepFirst.
    if (analogOutLevels.first() < m_lowest) {
        m_lowest = analogOutLevels.first();
        m_best = delay;
    }
}

} // namespace ChannelTest
