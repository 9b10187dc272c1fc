/*
 * Parses the diagram's strip button names and gain texts, builds channel name requests and matches
 * device replies to the block request waiting for them. Every function is free and stateless, so
 * the caller keeps whatever is pending, such as the BlockKey of a pasted block. Colon-separated
 * names carry the address of a control, and the parsers accept exactly three parts.
 */
#include "dsp/diagram/core/diagramlive.h"

#include "dsp/diagram/core/diagramrequests.h"

#include <QStringList>

namespace DiagramLive {

bool requestsLocked(int storedLockCode)
{
    return storedLockCode == 1 || storedLockCode == 3;
}

// The fields are filled only once all three parts have passed, so a rejected name returns kind
// None with wireIndex -1. "muteBt:AEC:17" gives Mute, side "AEC", wireIndex 17 and inOrOut 0,
// because everything but "Out" counts as the input side.
FixButton parseFixButton(const QString &objectName)
{
    FixButton b;
    const QStringList parts = objectName.split(QLatin1Char(':'));
    if (parts.size() != 3)
        return b;
    bool ok = false;
    const int index = parts.at(2).toInt(&ok);
    const QString &side = parts.at(1);
    if (!ok || index < 0 ||
        (side != QLatin1String("In") && side != QLatin1String("Out") && side != QLatin1String("AutoMixer") &&
         side != QLatin1String("AEC")))
        return b;
    if (parts.at(0) == QLatin1String("muteBt"))
        b.kind = FixButton::Mute;
    else if (parts.at(0) == QLatin1String("inverseBt"))
        b.kind = FixButton::Inverse;
    else if (parts.at(0) == QLatin1String("gainBt"))
        b.kind = FixButton::Gain;
    else
        return b;
    b.side = side;
    b.wireIndex = index;
    b.inOrOut = side == QLatin1String("Out") ? 1 : 0;
    return b;
}

bool parseGainText(const QString &text, double *gainDb, bool *negativeZero)
{
    // Without a "dB" in the text, section() returns the whole text, so a bare "-6.5" parses too.
    const QString number = text.section(QStringLiteral("dB"), 0, 0).trimmed();
    *negativeZero = number.contains(QLatin1String("-0.0"));
    if (*negativeZero) {
        *gainDb = 0.0;
        return true;
    }
    bool ok = false;
    const double v = number.toDouble(&ok);
    if (!ok)
        return false;
    *gainDb = v;
    return true;
}

QString gainBoxTarget(int inOrOut, int wireIndex)
{
    return QStringLiteral("gainBox:%1:%2").arg(inOrOut).arg(wireIndex);
}

// Inverse of gainBoxTarget. Both outputs may be written even when the result is false, so use them
// only after true.
bool parseGainBoxTarget(const QString &target, int *inOrOut, int *wireIndex)
{
    const QStringList parts = target.split(QLatin1Char(':'));
    if (parts.size() != 3 || parts.at(0) != QLatin1String("gainBox"))
        return false;
    bool ok1 = false;
    bool ok2 = false;
    *inOrOut = parts.at(1).toInt(&ok1);
    *wireIndex = parts.at(2).toInt(&ok2);
    return ok1 && ok2 && *wireIndex >= 0;
}

QString nameRequest(const QString &fieldName, const QString &text, int analogIn, int analogOut)
{
    const QStringList parts = fieldName.split(QLatin1Char(':'));
    if (parts.size() != 3 || parts.at(2) != QLatin1String("name"))
        return QString();
    bool ok = false;
    const int i = parts.at(1).toInt(&ok);
    if (!ok || i < 0)
        return QString();
    // With analogIn 8, "input:3:name" renames physical channel 3 and "input:10:name" renames
    // network channel 2.
    if (parts.at(0) == QLatin1String("input"))
        return i < analogIn ? DiagramRequests::makeSetPhyChNameRxRequest(i, text)
                            : DiagramRequests::makeSetChNameRxRequest(i - analogIn, text);
    if (parts.at(0) == QLatin1String("output"))
        return i < analogOut ? DiagramRequests::makeSetPhyChNameTxRequest(i, text)
                             : DiagramRequests::makeSetChNameTxRequest(i - analogOut, text);
    return QString();
}

// The device echoes the indices as strings; a missing or non-numeric one counts as No, so the
// request keeps waiting. Once the address matches, any result other than "succ" is Fail.
Match matchBlockReply(const QJsonObject &reply, const char *ops, const BlockKey &key)
{
    if (reply.value(QLatin1String("ops")).toString() != QLatin1String(ops))
        return Match::No;
    bool ok1 = false;
    bool ok2 = false;
    bool ok3 = false;
    const int node = reply.value(QLatin1String("nodeId")).toString().toInt(&ok1);
    const int port = reply.value(QLatin1String("portIndex")).toString().toInt(&ok2);
    const int proc = reply.value(QLatin1String("procIndex")).toString().toInt(&ok3);
    if (!ok1 || !ok2 || !ok3 || node != key.nodeId || port != key.portIndex || proc != key.procIndex)
        return Match::No;
    return reply.value(QLatin1String("result")).toString() == QLatin1String("succ") ? Match::Succ
                                                                                    : Match::Fail;
}

} // namespace DiagramLive
