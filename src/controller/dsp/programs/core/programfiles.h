#pragma once

// Program files on the PC: ".dt" holds one program {"config":{...},"name":...}; ".dtl" holds all
// slot programs of a device as an array of texts, each a getConfigByName reply as the device sent
// it. Configuration versions 1 to 3 are the old program format and are converted before use.

#include "dsp/programs/core/programnames.h"

#include <QJsonObject>

class CDeviceDspData;
#include <QList>
#include <QString>
#include <QStringList>

// Larger files are refused unread: far beyond the largest configuration a device holds.
constexpr qint64 kMaxProgramFileBytes = 64 * 1024 * 1024;

// The configuration's "version" text read with base detection ("0x" hexadecimal, a leading "0"
// octal, else decimal); 0 when it is missing or no number.
int programConfigVersion(const QJsonObject &config);

enum class ProgramFormat { NotProgram, Old, Current };
ProgramFormat programFormatOf(int configVersion);

// An old-format configuration in the current format (version 4), through the DSP model; false
// when the model refuses it.
bool convertOldProgram(const QJsonObject &oldConfig, QJsonObject *converted);

// What a one-program file holds.
struct ProgramFile
{
    enum Outcome {
        Ok,
        CannotOpen, // "打开文件出错"
        NotAFile,   // "不是合法的配置文件": a pipe, device or folder, not opened
        NotJson,    // "文件解析出错" (also a file above kMaxProgramFileBytes)
        NotProgram, // "不是合法的配置文件": version 0 or below
    };
    Outcome outcome = CannotOpen;
    QString name; // "name", empty when missing
    QJsonObject config;
    int version = 0;
    ProgramFormat format = ProgramFormat::NotProgram;

    // Whether the file may be imported into row (0 to 20): a program slot stores it under "NN_" and
    // the file's name, which must then follow the name rule; the system default takes no name.
    // Checked before anything is converted or sent.
    bool acceptedInto(int row) const { return row == 0 || isAcceptedSingleFileName(name); }
};
ProgramFile readProgramFile(const QString &path);

// One element of an all-programs file.
struct ProgramListEntry
{
    QString name; // the stored name, slot prefix included
    QJsonObject config;
};

// What an all-programs file holds. Elements are checked before anything reaches the device: a
// refused name would land in the wrong slot or make a later deletion hit the wrong program.
struct ProgramListFile
{
    enum Outcome {
        Ok,
        CannotOpen,  // "打开文件出错"
        NotAFile,    // "不是合法的配置文件": a pipe, device or folder, not opened
        NotJson,     // "文件解析出错" (also a file above kMaxProgramFileBytes)
        NoPrograms,  // "没有程式数据": an empty array or no array
        RefusedNames // refusedNames lists them; nothing is to be imported
    };
    Outcome outcome = CannotOpen;
    QList<ProgramListEntry> entries;
    QStringList refusedNames; // as the file spells them
};
ProgramListFile readProgramListFile(const QString &path);

// The "name" a one-program file gets: the user's name of a slot program, the whole stored name of
// an old-version one.
QString exportedProgramName(const QString &storedName, bool oldVersion);
// Whether a current-format program may go to a device of live's channel counts: its banks hold
// exactly the device's inputs and outputs and the configuration check takes it. A program of
// another layout would be stored and loaded, and then refused by every window that reads it.
bool programFitsDevice(const CDeviceDspData &live, const QString &name, const QJsonObject &config);
// The stored names of the entries that do not fit a device of live's channel counts (old-format
// ones as they convert; one that does not convert is left to the device, as before).
QStringList programsNotFitting(const CDeviceDspData &live, const QList<ProgramListEntry> &entries);
// {"config": config, "name": name}.
QJsonObject programFileObject(const QString &name, const QJsonObject &config);

class ProgramSlotTable;

// The ".dt" object made from the device's reply to a single export (getConfigByName without the
// "exportAll" tag), for the program of selectedRow. A reply asked with "convert" "1" for an
// old-version row is converted and keeps the whole stored name.
struct SingleExport
{
    enum Outcome {
        Ok,
        Failed,       // "获取配置失败"
        WrongVersion, // "Wrong Version!": already in the current format
        ConvertFailed // "Convert Failed!"
    };
    Outcome outcome = Failed;
    QJsonObject program;
};
SingleExport singleExportFromReply(const QJsonObject &reply, const ProgramSlotTable &table, int selectedRow);

// Write through a temporary file renamed over path: true only when every byte is in place; a
// failure leaves an existing file as it was and sets errorText.
bool writeProgramFile(const QString &path, const QJsonObject &program, QString *errorText = nullptr);
bool writeProgramListFile(const QString &path, const QStringList &replyTexts, QString *errorText = nullptr);
