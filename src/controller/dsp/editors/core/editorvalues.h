#pragma once

#include <QJsonObject>
#include <QString>

// Value mappings of the feedback eliminator, delay, noise gate and signal generator editors:
// fader positions, unit conversions and meter readings. Truncation is toward zero throughout.
namespace EditorValues {

// Feedback eliminator: list level 0, 1, 2 sends freqShift 3, 5, 7; a stored value below 5 shows
// level 0, 5 or 6 level 1, 7 and above level 2.
int fbeFreqShiftOfLevel(int level);
int fbeLevelOfFreqShift(int freqShift);

// Delay: a sample rate of 0 or less counts as 48000 Hz.
int delaySampleRate(int sampleRate);
double delayMsPerSample(int sampleRate);
double delaySamplesToMs(double samples, int sampleRate);
double delaySamplesToMetres(double samples, int sampleRate);
double delaySamplesToFeet(double samples, int sampleRate);
int delayMsToSamples(double ms, int sampleRate);
int delayMetresToSamples(double metres, int sampleRate);
int delayFeetToSamples(double feet, int sampleRate);

// Noise gate threshold fader, ten steps per dB: -100 dB is 0, -42 dB is 580.
int gateFaderPosition(double db);
double gateFaderDb(int position);
// A status reply's "obj" "isOpen" read as an int equals 1.
bool gateIsOpen(const QJsonObject &reply);

// Signal generator level fader, ten steps per dB: -60 dB is 0, 0 dB is 600. The float form is
// computed in single precision, as the stored level is.
int genLevelPosition(double db);
int genLevelPositionF(float db);
double genLevelDb(int position);
int genFreqPosition(double freq);
// A level text as the signal generator's meter shows it (-60 ... 0).
int genMeterValue(const QString &levelText);

} // namespace EditorValues
