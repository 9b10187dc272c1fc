/*
 * Builds the matrix requests on a common object that carries the tag and the operation, adding the
 * keys each one needs. Numbers and switches are turned into text before they go in. The object
 * keeps its keys sorted, so the order of the inserts does not affect the text.
 */
#include "dsp/mixer/core/matrixmessages.h"

#include "dsp/model/dspjsonvalues.h"

#include <QJsonObject>

namespace {

QJsonObject base(const char *ops)
{
    QJsonObject req;
    req.insert(QStringLiteral("uiTag"), QStringLiteral("dspUiTag"));
    req.insert(QStringLiteral("ops"), QLatin1String(ops));
    return req;
}

QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

QString makeGetMatrixMsg(int outIndex)
{
    QJsonObject req = base("getMatrix");
    req.insert(QStringLiteral("outIndex"), DspJson::intText(outIndex));
    return DspJson::compact(req);
}

// idStart is the first input wanted, so a reply can cover just a stretch of the inputs of one
// output.
QString makeGetMatrixBatchMsg(int outIndex, int idStart)
{
    QJsonObject req = base("getMatrixBatch");
    req.insert(QStringLiteral("outIndex"), DspJson::intText(outIndex));
    req.insert(QStringLiteral("idStart"), DspJson::intText(idStart));
    return DspJson::compact(req);
}

// val takes the integer gain code, not a dB value; the reply handler converts the echoed code back
// with gainCodeToDb().
QString makeSetMatrixGainMsg(int outIndex, int inIndex, int code, bool isBatch)
{
    QJsonObject req = base("setMatrixGain");
    req.insert(QStringLiteral("outIndex"), DspJson::intText(outIndex));
    req.insert(QStringLiteral("inIndex"), DspJson::intText(inIndex));
    req.insert(QStringLiteral("val"), DspJson::intText(code));
    req.insert(QStringLiteral("isBatch"), flag(isBatch));
    return DspJson::compact(req);
}

// The flag is the reverse of a cell's on state: mute true sends "1" and switches the crosspoint
// off.
QString makeSetMatrixMuteMsg(int outIndex, int inIndex, bool mute, bool isBatch)
{
    QJsonObject req = base("setMatrixMute");
    req.insert(QStringLiteral("outIndex"), DspJson::intText(outIndex));
    req.insert(QStringLiteral("inIndex"), DspJson::intText(inIndex));
    req.insert(QStringLiteral("mute"), flag(mute));
    req.insert(QStringLiteral("isBatch"), flag(isBatch));
    return DspJson::compact(req);
}

QString makeSetMatrixModeMsg(int outIndex, bool mode)
{
    QJsonObject req = base("setMatrixMode");
    req.insert(QStringLiteral("outIndex"), DspJson::intText(outIndex));
    req.insert(QStringLiteral("mode"), flag(mode));
    return DspJson::compact(req);
}

// Two requests for each direction, Rx before Tx, each starting at index 0 so that the replies'
// arrays count from the first channel.
QStringList makeMatrixMeterMsgs()
{
    QStringList out;
    for (const char *ops :
         {"getAllPhyVolumeDbRx", "getAllVolumeDbRx", "getAllPhyVolumeDbTx", "getAllVolumeDbTx"}) {
        QJsonObject req = base(ops);
        req.insert(QStringLiteral("idStart"), QStringLiteral("0"));
        out << DspJson::compact(req);
    }
    return out;
}
