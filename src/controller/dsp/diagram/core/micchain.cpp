/*
 * Reads a microphone's settings over a serial line, one value per command. Each answer passed to
 * takeAnswer is stored in MicInfo and yields the next command, so the answer itself is the only
 * record of progress. The order is IE, IF, IN, IA, IT, then IG and IM for channels 1 to 4, then OV
 * and OM for channels 1 to 3.
 */
#include "dsp/diagram/core/micchain.h"

#include "dsp/model/micinfo.h"

#include <QDebug>

#include <array>

namespace MicChain {

namespace {

const QString kLineEnd = QStringLiteral("\r\n");

// Channels count from 1 and the array from 0; a channel outside the array is ignored.
template<std::size_t N> void store(std::array<int, N> &values, int channel, int value)
{
    if (channel >= 1 && channel <= int(N))
        values[std::size_t(channel - 1)] = value;
}

} // namespace

QString readCommand(const char *code, int channel)
{
    return QLatin1String(code) + QLatin1Char('r') + QString::number(channel) + kLineEnd;
}

// Channel and value follow each other without a separator: "IG", 2, -5 gives "IGs2-5". The channel
// must therefore be a single digit.
QString setCommand(const char *code, int channel, int value)
{
    return QLatin1String(code) + QLatin1Char('s') + QString::number(channel) + QString::number(value) +
           kLineEnd;
}

QString storeCommand()
{
    return QStringLiteral("SSs1") + kLineEnd;
}

// The device confirms by echoing the command.
bool confirmsStore(const QString &answer)
{
    return answer.contains(QLatin1String("SSs1"));
}

Step takeAnswer(MicInfo *info, const QString &answer)
{
    Step step;
    qDebug() << "mic msg " << answer;
    // Code, "r" and channel digit take four characters, so a shorter answer has no value.
    if (!info || answer.size() < 5)
        return step;
    // "IGr2-5" has its channel at position 3 and its value from position 4 on.
    const QChar digit = answer.at(3);
    const int channel = digit.isDigit() ? digit.digitValue() : 0;
    bool ok = false;
    int value = answer.mid(4).toInt(&ok);
    // An unreadable value is stored as 0 and the chain goes on.
    if (!ok)
        value = 0;
    qDebug() << "chId=" << channel << ", lev=" << value;

    step.handled = true;
    if (answer.contains(QLatin1String("IEr1"))) {
        info->aecLev = value;
        step.next = readCommand("IF", 1);
    } else if (answer.contains(QLatin1String("IFr1"))) {
        info->afcLev = value;
        step.next = readCommand("IN", 1);
    } else if (answer.contains(QLatin1String("INr1"))) {
        info->ancLev = value;
        step.next = readCommand("IA", 1);
    } else if (answer.contains(QLatin1String("IAr1"))) {
        info->agcLev = value;
        // This setting is read on channel 3, so its answer is matched as "ITr3".
        step.next = readCommand("IT", 3);
    } else if (answer.contains(QLatin1String("ITr3"))) {
        info->earphoneSrc = value;
        step.next = readCommand("IG", 1);
    } else if (answer.contains(QLatin1String("IGr"))) {
        store(info->inChGain, channel, value);
        step.next = channel >= 4 ? readCommand("IM", 1) : readCommand("IG", channel + 1);
    } else if (answer.contains(QLatin1String("IMr"))) {
        store(info->inChMute, channel, value);
        step.next = channel >= 4 ? readCommand("OV", 1) : readCommand("IM", channel + 1);
    } else if (answer.contains(QLatin1String("OVr"))) {
        store(info->outChGain, channel, value);
        step.next = channel >= 3 ? readCommand("OM", 1) : readCommand("OV", channel + 1);
    } else if (answer.contains(QLatin1String("OMr"))) {
        store(info->outChMute, channel, value);
        if (channel >= 3) {
            // Set only after the last answer, when the whole chain has run.
            info->valid = true;
            step.complete = true;
        } else {
            step.next = readCommand("OM", channel + 1);
        }
    } else {
        // Not an answer of this chain: MicInfo stays unchanged and no command follows.
        step.handled = false;
    }
    return step;
}

} // namespace MicChain
