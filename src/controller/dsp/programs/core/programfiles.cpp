/*
 * Reads, checks, converts and writes program files and program lists, all of them JSON. The two
 * readers share readWhole, which limits the size, and the two writers share writeAtomically. The
 * version inside a configuration decides its format, and convertOldProgram brings an old one to
 * the current format by passing it through a fresh configuration object. The readers only classify
 * what they find: conversion and the comparison with the device's channels are separate calls for
 * the caller to make.
 */
#include "dsp/programs/core/programfiles.h"

#include "regularfile.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/programs/core/programnames.h"
#include "dsp/programs/core/programslog.h"
#include "dsp/programs/core/programslottable.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

namespace {

QByteArray compactBytes(const QJsonDocument &doc)
{
    return doc.toJson(QJsonDocument::Compact);
}

enum class ReadResult { Ok, CannotOpen, NotAFile, TooLarge };

// The contents of bytes count only after Ok: a file found too large after the read has already
// filled it.
ReadResult readWhole(const QString &path, QByteArray *bytes)
{
    QFile file(path);
    switch (RegularFile::openForReading(file)) {
    case RegularFile::Open::Ok:
        break;
    case RegularFile::Open::NotRegular:
        qCWarning(lcDspPrograms) << "Program file refused: not a regular file:" << path;
        return ReadResult::NotAFile;
    case RegularFile::Open::Failed:
        return ReadResult::CannotOpen;
    }
    // The size is only a first test, as the file may grow before the read. Asking for one byte
    // over the limit tells a file of exactly the limit, which passes, from a longer one.
    if (file.size() > kMaxProgramFileBytes)
        return ReadResult::TooLarge;
    *bytes = file.read(kMaxProgramFileBytes + 1);
    if (bytes->size() > kMaxProgramFileBytes)
        return ReadResult::TooLarge;
    return ReadResult::Ok;
}

bool writeAtomically(const QString &path, const QByteArray &bytes, QString *errorText)
{
    // Returns false in each case, so a failing step can log, fill errorText and leave in one
    // statement.
    const auto fail = [&](const QString &reason) {
        qCWarning(lcDspPrograms) << "Program file not written:" << path << reason;
        if (errorText)
            *errorText = reason;
        return false;
    };
    // QSaveFile writes to a temporary file and replaces the target only in commit, so an early
    // return leaves an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    if (file.write(bytes) != bytes.size())
        return fail(file.errorString());
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

} // namespace

int programConfigVersion(const QJsonObject &config)
{
    bool ok = false;
    // Only a JSON string counts; a version stored as a number reads as empty text and gives 0.
    // Base 0 follows the C prefixes: "3" is 3, "0x10" is 16 and "010" is 8.
    const int v = config.value(QLatin1String("version")).toString().toInt(&ok, 0);
    return ok ? v : 0;
}

ProgramFormat programFormatOf(int configVersion)
{
    // A missing or unreadable version arrives as 0 and ends here; 1 to 3 are old, and 4 and up are
    // current.
    if (configVersion <= 0)
        return ProgramFormat::NotProgram;
    return configVersion < 4 ? ProgramFormat::Old : ProgramFormat::Current;
}

bool convertOldProgram(const QJsonObject &oldConfig, QJsonObject *converted)
{
    // The model does the conversion: it reads the old text, and the JSON it writes back supplies
    // the new configuration. The output parameter is written only on success.
    CDeviceDspData fresh;
    if (!fresh.fromProgramJson(QString::fromUtf8(compactBytes(QJsonDocument(oldConfig)))))
        return false;
    const QJsonDocument doc = QJsonDocument::fromJson(fresh.toJson().toUtf8());
    const QJsonValue config = doc.object().value(QLatin1String("config"));
    if (!config.isObject())
        return false;
    *converted = config.toObject();
    return true;
}

ProgramFile readProgramFile(const QString &path)
{
    ProgramFile file;
    QByteArray bytes;
    switch (readWhole(path, &bytes)) {
    case ReadResult::CannotOpen:
        file.outcome = ProgramFile::CannotOpen;
        return file;
    case ReadResult::NotAFile:
        file.outcome = ProgramFile::NotAFile;
        return file;
    // Reported to the caller as NotJson; only the log tells the real reason.
    case ReadResult::TooLarge:
        qCWarning(lcDspPrograms) << "Program file refused: larger than" << kMaxProgramFileBytes
                                 << "bytes:" << path;
        file.outcome = ProgramFile::NotJson;
        return file;
    case ReadResult::Ok:
        break;
    }
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        file.outcome = ProgramFile::NotJson;
        return file;
    }
    // Valid JSON whose top level is not an object gives an empty object here, hence version 0 and
    // NotProgram.
    const QJsonObject top = doc.object();
    file.name = top.value(QLatin1String("name")).toString();
    file.config = top.value(QLatin1String("config")).toObject();
    file.version = programConfigVersion(file.config);
    file.format = programFormatOf(file.version);
    file.outcome = file.format == ProgramFormat::NotProgram ? ProgramFile::NotProgram : ProgramFile::Ok;
    return file;
}

ProgramListFile readProgramListFile(const QString &path)
{
    ProgramListFile list;
    QByteArray bytes;
    switch (readWhole(path, &bytes)) {
    case ReadResult::CannotOpen:
        list.outcome = ProgramListFile::CannotOpen;
        return list;
    case ReadResult::NotAFile:
        list.outcome = ProgramListFile::NotAFile;
        return list;
    case ReadResult::TooLarge:
        qCWarning(lcDspPrograms) << "Program list refused: larger than" << kMaxProgramFileBytes
                                 << "bytes:" << path;
        list.outcome = ProgramListFile::NotJson;
        return list;
    case ReadResult::Ok:
        break;
    }
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        list.outcome = ProgramListFile::NotJson;
        return list;
    }
    // A top level that is not an array gives an empty one and so counts as NoPrograms.
    const QJsonArray elements = doc.array();
    if (elements.isEmpty()) {
        list.outcome = ProgramListFile::NoPrograms;
        return list;
    }
    for (const QJsonValue &element : elements) {
        // An element is a JSON text held in a string, so it is parsed a second time. One that is
        // not a string or does not parse yields no configuration object and is refused below.
        const QJsonObject reply = QJsonDocument::fromJson(element.toString().toUtf8()).object();
        const QString name = reply.value(QLatin1String("name")).toString();
        const QJsonValue config = reply.value(QLatin1String("config"));
        if (!isAcceptedListFileName(name) || !config.isObject()) {
            list.refusedNames.append(name);
            continue;
        }
        list.entries.append(ProgramListEntry{name, config.toObject()});
    }
    // One refused entry rejects the whole list. The loop has still run to the end, so the caller
    // gets the names of all refused entries.
    if (!list.refusedNames.isEmpty()) {
        list.entries.clear();
        list.outcome = ProgramListFile::RefusedNames;
        return list;
    }
    list.outcome = ProgramListFile::Ok;
    return list;
}

QString exportedProgramName(const QString &storedName, bool oldVersion)
{
    // Cuts the first three characters: "05_Hall" becomes "Hall". Shorter names stay whole, as do
    // those of old-version rows.
    return storedName.size() > 3 && !oldVersion ? storedName.mid(3) : storedName;
}

QJsonObject programFileObject(const QString &name, const QJsonObject &config)
{
    return {{QStringLiteral("config"), config}, {QStringLiteral("name"), name}};
}

SingleExport singleExportFromReply(const QJsonObject &reply, const ProgramSlotTable &table, int selectedRow)
{
    SingleExport result;
    const QJsonValue config = reply.value(QLatin1String("config"));
    // Without "succ" and a configuration object the result goes back as constructed.
    if (reply.value(QLatin1String("result")).toString() != QLatin1String("succ") || !config.isObject())
        return result;
    const QString storedName = reply.value(QLatin1String("name")).toString();
    QString name = exportedProgramName(storedName, table.isOldVersion(selectedRow));
    QJsonObject program = config.toObject();
    // Both the reply's mark and the row's state must call for conversion; otherwise the
    // configuration is exported as received.
    if (reply.value(QLatin1String("convert")).toString() == QLatin1String("1") &&
        table.isOldVersion(selectedRow)) {
        // A configuration already at version 4 or later must not go through the old-format reader.
        if (programConfigVersion(program) >= 4) {
            result.outcome = SingleExport::WrongVersion;
            return result;
        }
        QJsonObject converted;
        if (!convertOldProgram(program, &converted)) {
            result.outcome = SingleExport::ConvertFailed;
            return result;
        }
        program = converted;
        name = storedName;
    }
    result.outcome = SingleExport::Ok;
    result.program = programFileObject(name, program);
    return result;
}

bool writeProgramFile(const QString &path, const QJsonObject &program, QString *errorText)
{
    return writeAtomically(path, compactBytes(QJsonDocument(program)), errorText);
}

bool writeProgramListFile(const QString &path, const QStringList &replyTexts, QString *errorText)
{
    // The replies go in as JSON strings, not as nested objects; readProgramListFile counts on that
    // when it parses the elements again.
    return writeAtomically(path, compactBytes(QJsonDocument(QJsonArray::fromStringList(replyTexts))),
                           errorText);
}

bool programFitsDevice(const CDeviceDspData &live, const QString &name, const QJsonObject &config)
{
    const QJsonArray nodes = config.value(QLatin1String("nodeArr")).toArray();
    // Without nodes there is nothing to compare: the configuration check takes it, as before.
    if (nodes.isEmpty())
        return live.checkConfigJson(QString::fromUtf8(compactBytes(QJsonDocument(programFileObject(name, config)))));
    qint64 inputs = 0;
    qint64 outputs = 0;
    // Position decides the direction: the first node's commArr entries are inputs, those of later
    // nodes outputs, and nodes of a type other than "0" are skipped. Three type "0" nodes with 8,
    // 4 and 4 entries give 8 inputs and 8 outputs.
    for (int p = 0; p < nodes.size(); ++p) {
        const QJsonObject node = nodes.at(p).toObject();
        if (node.value(QLatin1String("type")).toString() != QLatin1String("0"))
            continue;
        (p == 0 ? inputs : outputs) += node.value(QLatin1String("commArr")).toArray().size();
    }
    const DspDeviceInfo *info = live.deviceInfo();
    // The counts must be equal: a program with fewer channels than the device is refused too.
    if (inputs != info->chNumIn || outputs != info->chNumOut) {
        qCWarning(lcDspPrograms) << "Program" << name << "refused: its channels are" << inputs << "inputs and"
                                 << outputs << "outputs, the device has" << info->chNumIn << "and"
                                 << info->chNumOut;
        return false;
    }
    const QString text = QString::fromUtf8(compactBytes(QJsonDocument(programFileObject(name, config))));
    // Matching counts are not enough; the configuration check has the last word.
    return live.checkConfigJson(text);
}

QStringList programsNotFitting(const CDeviceDspData &live, const QList<ProgramListEntry> &entries)
{
    QStringList names;
    for (const ProgramListEntry &e : entries) {
        // Conversion works on a copy, so the caller's entries keep their old format.
        QJsonObject config = e.config;
        if (programFormatOf(programConfigVersion(config)) == ProgramFormat::Old) {
            QJsonObject converted;
            // An entry that cannot be converted is skipped, so its absence from the result does
            // not mean that it fits.
            if (!convertOldProgram(config, &converted))
                continue;
            config = converted;
        }
        if (!programFitsDevice(live, e.name, config))
            names << e.name;
    }
    return names;
}
