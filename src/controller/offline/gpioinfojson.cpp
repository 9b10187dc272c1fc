#include "offline/gpioinfojson.h"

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
