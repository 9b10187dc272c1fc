#pragma once

#include "offline/offlinedevice.h"

#include <QJsonObject>

// The "gpioInfo" object of a GPIO line: the ten integers as decimal text, the gain step
// under "gainStepIndex", and "customCmd". Archives, the maintenance page and the archive
// loading job all write it through here so the key names cannot drift apart.
QJsonObject gpioInfoToJson(const GpioInfo &g);

// A "gpioInfo" object of a device reply: the integers as decimal text or numbers (the gain step
// under "gainStepIndex", truncated), "customCmd" as text. A missing or malformed field reads 0, a
// number beyond int the nearest int. The values are not checked against their ranges here.
GpioInfo gpioInfoFromJson(const QJsonObject &o);
