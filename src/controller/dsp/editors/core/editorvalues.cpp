/*
 * Maps stored values of four editors to list levels, fader positions and units, and back. The
 * delay conversions all rest on delayMsPerSample, which replaces an unusable sample rate before
 * dividing. The fader functions do not limit their result to the fader's range; only the meter
 * value is bounded.
 */
#include "dsp/editors/core/editorvalues.h"

#include "dsp/editors/core/blockeditorrules.h"
#include "truncint.h"

#include <QJsonValue>
#include <QVariant>
#include <QtGlobal>

#include <cmath>
#include <limits>

namespace {

constexpr double kSoundMetresPerSecond = 340.0;
constexpr double kMetresPerFoot = 0.3048;

} // namespace

namespace EditorValues {

int fbeFreqShiftOfLevel(int level)
{
    if (level == 0)
        return 3;
    if (level == 1)
        return 5;
    return 7;
}

int fbeLevelOfFreqShift(int freqShift)
{
    if (freqShift < 5)
        return 0;
    if (freqShift < 7)
        return 1;
    return 2;
}

int delaySampleRate(int sampleRate)
{
    return sampleRate > 0 ? sampleRate : 48000;
}

double delayMsPerSample(int sampleRate)
{
    return 1000.0 / delaySampleRate(sampleRate);
}

double delaySamplesToMs(double samples, int sampleRate)
{
    return samples * delayMsPerSample(sampleRate);
}

double delaySamplesToMetres(double samples, int sampleRate)
{
    // At 48000 Hz, 480 samples last 10 ms, which is 3.4 m; delayMetresToSamples undoes the same
    // steps in reverse order.
    return samples * delayMsPerSample(sampleRate) / 1000.0 * kSoundMetresPerSecond;
}

double delaySamplesToFeet(double samples, int sampleRate)
{
    return delaySamplesToMetres(samples, sampleRate) / kMetresPerFoot;
}

int delayMsToSamples(double ms, int sampleRate)
{
    return truncToInt(ms / delayMsPerSample(sampleRate));
}

int delayMetresToSamples(double metres, int sampleRate)
{
    return truncToInt(metres / kSoundMetresPerSecond * 1000.0 / delayMsPerSample(sampleRate));
}

int delayFeetToSamples(double feet, int sampleRate)
{
    return truncToInt(feet * kMetresPerFoot / kSoundMetresPerSecond * 1000.0 / delayMsPerSample(sampleRate));
}

int gateFaderPosition(double db)
{
    // 0 dB gives 420 + 580 = 1000.
    return truncToInt((db + 42.0) * 10.0 + 580.0);
}

double gateFaderDb(int position)
{
    return (position - 580) / 10.0 - 42.0;
}

bool gateIsOpen(const QJsonObject &reply)
{
    // Devices send it as a text; a number reads the same.
    const QJsonValue v = reply.value(QLatin1String("obj")).toObject().value(QLatin1String("isOpen"));
    // The variant reads both "1" and 1 as 1. A missing field or a text that is no number becomes
    // 0, so the gate shows closed.
    return v.toVariant().toInt() == 1;
}

int genLevelPosition(double db)
{
    return truncToInt((db + 60.0) * 10.0);
}

int genLevelPositionF(float db)
{
    // Single precision can change the cut result: -12.3f gives 477 here, while the same value
    // widened to double gives 476.999998 and is cut to 476.
    const float v = (db + 60.0f) * 10.0f;
    return truncToInt(double(v));
}

double genLevelDb(int position)
{
    return position / 10.0 - 60.0;
}

int genFreqPosition(double freq)
{
    return truncToInt(freq);
}

int genMeterValue(const QString &levelText)
{
    return qBound(-60, BlockEditorRules::levelMeterValue(levelText), 0);
}

} // namespace EditorValues
