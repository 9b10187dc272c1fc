/*
 * Builds the compact JSON request texts for channel gain, mute and inverse. The public builders
 * pick an operation name and hand it to one of three helpers: a change to a single channel, a read
 * without a start index, or a read from a start index on. Nothing is kept between calls and
 * nothing is sent here; the caller gets the text.
 */
#include "dsp/model/channelmessages.h"

#include "dsp/model/dspjsonvalues.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

// Index and value both travel as text: side 0, index 3 and val "-6" give an "inArr" holding the
// one element {"index":"3","val":"-6"}.
QString changeMsg(const char *ops, int inOrOut, int index, const QString &val)
{
    QJsonObject req;
    QJsonObject item;
    item.insert(QStringLiteral("index"), DspJson::intText(index));
    item.insert(QStringLiteral("val"), val);
    if (inOrOut == 0)
        req.insert(QStringLiteral("inArr"), QJsonArray{item});
    else if (inOrOut == 1)
        req.insert(QStringLiteral("outArr"), QJsonArray{item});
    req.insert(QStringLiteral("ops"), QLatin1String(ops));
    req.insert(QStringLiteral("uiTag"), QStringLiteral("dspUiTag"));
    return DspJson::compact(req);
}

QString plainRead(const char *ops)
{
    QJsonObject req;
    req.insert(QStringLiteral("ops"), QLatin1String(ops));
    req.insert(QStringLiteral("uiTag"), QStringLiteral("dspUiTag"));
    return DspJson::compact(req);
}

QString windowedRead(const char *ops, int idStart)
{
    QJsonObject req;
    req.insert(QStringLiteral("idStart"), DspJson::intText(idStart));
    req.insert(QStringLiteral("ops"), QLatin1String(ops));
    req.insert(QStringLiteral("uiTag"), QStringLiteral("dspUiTag"));
    return DspJson::compact(req);
}

} // namespace

// -12.3456789 becomes "-12.3457" and -6.0 becomes "-6", since trailing zeros are dropped. A
// magnitude of a million or more, or a non-zero one below 0.0001, comes out in exponent form.
QString gainDbText(double gainDb)
{
    return QString::number(gainDb, 'g', 6);
}

QString makeSetGainDbMsg(int inOrOut, int index, double gainDb)
{
    return changeMsg("setGainDb", inOrOut, index, gainDbText(gainDb));
}

QString makeSetMuteMsg(int inOrOut, int index, int val)
{
    return changeMsg("setMute", inOrOut, index, DspJson::intText(val));
}

QString makeSetInverseMsg(int inOrOut, int index, int val)
{
    return changeMsg("setInverse", inOrOut, index, DspJson::intText(val));
}

QString makeGetGainDbMsg()
{
    return plainRead("getGainDb");
}

QString makeGetMuteMsg()
{
    return plainRead("getMute");
}

QString makeGetInverseMsg()
{
    return plainRead("getInverse");
}

QString makeGetGainDbBatchInMsg(int idStart)
{
    return windowedRead("getGainDbBatchIn", idStart);
}

QString makeGetMuteBatchInMsg(int idStart)
{
    return windowedRead("getMuteBatchIn", idStart);
}

QString makeGetInverseBatchInMsg(int idStart)
{
    return windowedRead("getInverseBatchIn", idStart);
}

QString makeGetGainDbBatchOutMsg(int idStart)
{
    return windowedRead("getGainDbBatchOut", idStart);
}

QString makeGetMuteBatchOutMsg(int idStart)
{
    return windowedRead("getMuteBatchOut", idStart);
}

QString makeGetInverseBatchOutMsg(int idStart)
{
    return windowedRead("getInverseBatchOut", idStart);
}
