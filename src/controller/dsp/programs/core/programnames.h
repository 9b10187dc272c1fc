#pragma once

// Names of the programs stored on a device. Program N (1 to 20) is stored as the two digits of N,
// "_" and the user's name ("05_hall"); program 0 is the system default and has no stored name;
// a stored name of another shape is an old-version program.

#include <QString>

constexpr int kFirstProgramSlot = 1;
constexpr int kLastProgramSlot = 20;
constexpr int kMaxProgramNameLength = 40;

// The stored name of slot (1 to 20) and the user's name.
QString programSlotName(int slot, const QString &userName);
// Longer than 3 characters with "_" as the third: the shape of a slot name.
bool hasSlotForm(const QString &storedName);
// The number the first two characters spell in decimal digits; 0 when they are not two digits.
int programSlotNumber(const QString &storedName);
// Everything after the third character.
QString programUserName(const QString &storedName);
// In slot form with a slot number from 1 to 20: the name can index a program row.
bool isSlotProgramName(const QString &storedName);

enum class ProgramNameProblem { None, Empty, TooLong, BadCharacters };
// The rule of the names users give programs: 1 to 40 of 0-9 a-z A-Z "_" "-".
ProgramNameProblem checkProgramName(const QString &name);
inline bool isValidProgramName(const QString &name)
{
    return checkProgramName(name) == ProgramNameProblem::None;
}

// The name of a one-program file as it will be stored after the slot prefix.
bool isAcceptedSingleFileName(const QString &name);
// The name of an element of an all-programs file: "NN_" with NN from 01 to 20 and a valid user name.
bool isAcceptedListFileName(const QString &name);

// The first of slotNames stored in the same slot as storedName (an "NN_" name); empty when none.
QString sameSlotName(const QStringList &slotNames, const QString &storedName);
