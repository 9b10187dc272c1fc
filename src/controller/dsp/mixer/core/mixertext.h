#pragma once

#include <QString>

// Text, number and lock rules shared by the fader strips and the mixer pages.
namespace MixerText {

constexpr double kMinDb = -60.0;
constexpr double kMaxDb = 12.0;

// A typed gain: the text as a number (text that is no number reads 0), held to -60..12.
double gainFromField(const QString &text);
// The typed gain stepped by delta (Up/Down keys, wheel), held to -60..12.
double stepField(const QString &text, double delta);
// Shortest decimal, at most 6 significant digits (-6.5, 0, 12).
QString shortText(double v);
// A stored gain rounded to one decimal, halves away from zero.
double roundTenth(double gainDb);
// Fader position of a gain in tenths of a dB, truncated toward zero.
int faderPos(double gainDb);
// The group field after filling: one decimal with a trailing ".0" dropped, "0" for zero. Both
// group texts show a gain outside -60..12 as the end of the fader's range.
QString groupFillText(double gainDb);
// The group field after a reply or an edit: one decimal, "0" when that is exactly "0.0".
QString groupValueText(double gainDb);

// One level of a reply: what the meter shows and whether the channel carries signal.
struct Level
{
    double db = kMinDb;
    bool signal = false;
};
// "getVolumeDb" and "getVolumeDbBatchIn": at least -60; signal above -60 up to 12.
Level plainLevel(const QString &text);
// "getVolumeDbBatchOut": truncated to whole dB; signal from -59 up to 12.
Level truncatedLevel(const QString &text);
// The level bar's value: rounded half away from zero (the bar's range clips it).
int levelBarValue(double db);

// DSP lock codes as the mixer pages show them: 0 -> 0, 1 -> 1, 2 -> 3, 3 -> 2, others -> 0.
int mapLock(int rawCode);
// Raw codes 1 (read-only) and 3 (hidden) refuse every change; 2 (details read-only) allows.
bool changeRefused(int rawCode);

// Why a group name is refused; checked in this order.
enum class NameCheck { Ok, Empty, SpecialCharacter, TooLong };
constexpr int kMaxGroupName = 30;
NameCheck checkGroupName(const QString &trimmedName);

// The indicator beside a group name while it is typed.
enum class NameIndicator { Unchanged, Edit, Error };
NameIndicator groupNameIndicator(const QString &text);

// Part n (0-based) of an object name split at ":" as a decimal integer; ok false when missing.
int namePart(const QString &objectName, int part, bool *ok = nullptr);

} // namespace MixerText
