/*
 * Converts a GPIO line's settings to and from their JSON object. Both directions must use the same
 * keys, since a key that differs reads back as 0 or as empty text without any error.
 */
#include "offline/gpioinfojson.h"

#include "truncint.h"

QJsonObject gpioInfoToJson(const GpioInfo &g)
{
    const auto dec = [](int v) { return QString::number(v); };
    QJsonObject e;
    e.insert(QStringLiteral("type"), dec(g.type));
    e.insert(QStringLiteral("enable"), dec(g.enable));
    e.insert(QStringLiteral("channelId"), dec(g.channelId));
    e.insert(QStringLiteral("direction"), dec(g.direction));
    e.insert(QStringLiteral("inputChId"), dec(g.inputChId));
    e.insert(QStringLiteral("programId"), dec(g.programId));
    e.insert(QStringLiteral("outputChId"), dec(g.outputChId));
    e.insert(QStringLiteral("triggerType"), dec(g.triggerType));
    e.insert(QStringLiteral("gainStepIndex"), dec(g.gainStepIndex));
    e.insert(QStringLiteral("channelDirection"), dec(g.channelDirection));
    e.insert(QStringLiteral("customCmd"), g.customCmd);
    return e;
}

GpioInfo gpioInfoFromJson(const QJsonObject &o)
{
    // Accepts a JSON number or text: 3, "3" and " 3.7 " all give 3. A missing key yields an
    // undefined value, whose text is empty and converts to 0. Going through double lets truncToInt
    // handle fractions and values beyond int in one place.
    const auto num = [&o](const char *key) {
        const QJsonValue v = o.value(QLatin1String(key));
        const double d = v.isDouble() ? v.toDouble() : v.toString().trimmed().toDouble();
        return truncToInt(d);
    };
    GpioInfo g;
    g.direction = num("direction");
    g.type = num("type");
    g.enable = num("enable");
    g.triggerType = num("triggerType");
    g.channelDirection = num("channelDirection");
    g.channelId = num("channelId");
    g.programId = num("programId");
    g.inputChId = num("inputChId");
    g.outputChId = num("outputChId");
    g.gainStepIndex = num("gainStepIndex");
    g.customCmd = o.value(QLatin1String("customCmd")).toString();
    return g;
}
