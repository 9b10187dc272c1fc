#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The 21 rows of the program page: row 0 is the system default, rows 1 to 20 the device's slots.
// Slot names fill their own row; every other stored name is an old-version program and takes the
// first free row. A name whose slot number is 0 or above 20 never indexes a row.
class ProgramSlotTable
{
public:
    static constexpr int kRowCount = 21;

    struct Row
    {
        QString name; // as shown: the user's name, or an old-version program's whole stored name
        bool oldVersion = false;
    };

    ProgramSlotTable();

    // Rebuilds rows 1 to 20 from the device's stored names, in the device's order; of two names
    // for one slot the later keeps it. Old-version names left over when the rows run out are
    // not shown (hiddenNames()).
    void assign(const QStringList &storedNames);

    static bool isRow(int n) { return n >= 0 && n < kRowCount; }
    // Empty for an empty row, row 0 and numbers outside the rows.
    QString rowName(int n) const;
    bool isOldVersion(int n) const;
    // Row 0 is never empty; numbers outside the rows are.
    bool isEmptyRow(int n) const;
    // The name the device stores the row's program under; empty for row 0 and empty rows.
    QString storedName(int n) const;

    // Slot names placed in their row, in the device's order: the programs of an export of all.
    const QStringList &slotNames() const { return m_slotNames; }
    // Old-version names shown in a row, in row order.
    QStringList oldVersionNames() const;
    const QStringList &hiddenNames() const { return m_hidden; }

    // The current-program label for the device's default-file name: systemDefaultText (the
    // translated "0 系统默认") for an empty name, "N " and row N's name for a slot name of slot N
    // from 1 to 20, else empty.
    QString defaultFileLabel(const QString &defaultFileName, const QString &systemDefaultText) const;
    // The label of an offline record's current program number; null for -1 (leave it as it is),
    // systemDefaultText when the number has no named row.
    QString offlineLabel(int currentNumber, const QString &systemDefaultText) const;

private:
    QList<Row> m_rows;
    QStringList m_slotNames;
    QStringList m_hidden;
};

// The names of a save into slot (1 to 20) under the user's name: name is the new stored name;
// oldName the stored name of the program the row showed (an old-version program's own name), or
// name for an empty row. They differ for a rename, and the device's oldName is then deleted.
struct SlotSaveNames
{
    QString name;
    QString oldName;
};
SlotSaveNames slotSaveNames(const ProgramSlotTable &table, int slot, const QString &userName);

// The request after a program was stored under storedName by an import into its slot: deleting
// (isUser "0") replaced, the different program the slot held when the user agreed to the import
// (empty for an empty slot), else the name list.
QString afterSlotImportRequest(const QString &replaced, const QString &storedName);

// True when the label's trimmed text starts with the decimal number n before its first " ":
// the program in use, which cannot be deleted.
bool labelShowsProgram(const QString &label, int n);

// Which lock overlay the program page shows for the device's DSP lock code.
enum class ProgramLockOverlay { None, Translucent, Transparent };
ProgramLockOverlay programLockOverlay(int dspLockCode);
