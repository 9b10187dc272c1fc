#include "dsp/model/dspjsonvalues.h"

#include <QJsonDocument>

namespace DspJson {

QString floatText(float v)
{
    return QString::number(static_cast<double>(v), 'g', 6);
}

int toInt(const QJsonValue &v)
{
    if (!v.isString())
        return 0;
    bool ok = false;
    const int n = v.toString().toInt(&ok, 10);
    return ok ? n : 0;
}

int toIntAutoBase(const QJsonValue &v)
{
    if (!v.isString())
        return 0;
    bool ok = false;
    const int n = v.toString().toInt(&ok, 0);
    return ok ? n : 0;
}

qint64 toInt64AutoBase(const QJsonValue &v)
{
    if (!v.isString())
        return 0;
    bool ok = false;
    const qint64 n = v.toString().toLongLong(&ok, 0);
    return ok ? n : 0;
}

float toFloat(const QJsonValue &v)
{
    if (!v.isString())
        return 0.0f;
    bool ok = false;
    const float f = v.toString().toFloat(&ok);
    return ok ? f : 0.0f;
}

QString compact(const QJsonObject &obj)
{
    return QString::fromUtf8(QJsonDocument(obj).toJson(QJsonDocument::Compact));
}

} // namespace DspJson
