#pragma once

// The program page's work on an offline device: its list of stored configurations, in which the
// entry named "curConfig" is the live configuration, entries with an empty name are default
// configurations and the others are programs. Nothing here takes g_devListMutex: the page changes
// the record in the GUI thread, as every offline page does.

#include <QJsonObject>
#include <QString>
#include <QStringList>

class CDeviceDspData;
class ProgramSlotTable;
struct Device_t;

class OfflinePrograms
{
public:
    // The live configuration ("curConfig"), or null.
    static CDeviceDspData *current(const Device_t *dev);
    // The first configuration stored under that name at the record's sample rate, or null.
    static CDeviceDspData *findProgram(const Device_t *dev, const QString &storedName);
    // The stored names in list order, without default configurations and "curConfig".
    static QStringList storedNames(const Device_t *dev);

    enum class Result {
        Done,
        Failed,    // the operation's failure toast ("保存失败", "加载失败", "导出失败")
        Unchanged, // nothing to do and nothing to show
        NoCurrent  // no live configuration: logged only
    };

    // Stores a copy of the live configuration in slot (1 to 20) under the user's name; over a named
    // row it replaces that row's program.
    static Result save(Device_t *dev, const ProgramSlotTable &table, int slot, const QString &userName);
    // Copies program slot (0: the default configuration at the record's rate, else the first
    // default, else the record's first configuration) into the live one and makes it the current
    // program number. Empty and old-version rows are refused by the page before.
    static Result load(Device_t *dev, const ProgramSlotTable &table, int slot);
    // Deletes the first program numbered slot (1 to 20).
    static Result remove(Device_t *dev, int slot);

    struct Export
    {
        enum Outcome {
            Ok,
            NotFound,     // "导出失败"
            WrongVersion, // "Wrong Version!"
            ConvertFailed // "Convert Failed!"
        };
        Outcome outcome = NotFound;
        QJsonObject program; // the ".dt" object: "config", "id", "name"
    };
    // The one-program file of slot; an old-version row's program is converted first.
    static Export exportProgram(const Device_t *dev, const ProgramSlotTable &table, int slot);

    enum class ImportResult {
        Done,            // "导入成功"
        NoDefaultImport, // program 0 takes no import offline
        ChannelMismatch, // "导入失败,通道不匹配"
        Failed           // "导入失败": the configuration could not be read; nothing changed
    };
    // Stores a program file's configuration (current format) in slot under the file's name,
    // replacing the row's program. live is the page's current configuration, against which the
    // channels are checked.
    static ImportResult importProgram(Device_t *dev, const CDeviceDspData *live,
                                      const ProgramSlotTable &table, int slot, const QString &fileName,
                                      const QJsonObject &config);
};
