#pragma once

#include "offline/offlinedevice.h"

#include <QJsonObject>

// The "gpioInfo" object of a GPIO line: the ten integers as decimal text, the gain step
// under "gainStepIndex", and "customCmd". Archives, the maintenance page and the archive
// loading job all write it through here so the key names cannot drift apart.
QJsonObject gpioInfoToJson(const GpioInfo &g);
