/*
 * Distributes a device's stored names over the rows of the program page and answers from those
 * rows what a row shows, what its program is called on the device and which label the current
 * program gets. assign() replaces the whole distribution, so answers hold until the next name list
 * arrives. The free functions work out the names of a save, the request that follows an import,
 * and how a label or a lock code is read.
 */
#include "dsp/programs/core/programslottable.h"

#include "dsp/programs/core/programmessages.h"
#include "dsp/programs/core/programnames.h"

// The rows exist from the start, so lookups work before the first assign(), which overwrites rows
// and adds none.
ProgramSlotTable::ProgramSlotTable()
{
    for (int n = 0; n < kRowCount; ++n)
        m_rows.append(Row());
}

void ProgramSlotTable::assign(const QStringList &storedNames)
{
    m_slotNames.clear();
    m_hidden.clear();
    // Row 0 is left out: it stays nameless, and isEmptyRow() treats it separately.
    for (int n = 1; n < kRowCount; ++n)
        m_rows[n] = Row();

    QStringList others;
    QStringList slotForm;
    for (const QString &name : storedNames)
        (hasSlotForm(name) ? slotForm : others).append(name);

    // From the last: the later of two names for one slot keeps the slot.
    QList<bool> placed;
    for (int i = 0; i < slotForm.size(); ++i)
        placed.append(false);
    for (int i = slotForm.size() - 1; i >= 0; --i) {
        const QString &name = slotForm.at(i);
        const int n = programSlotNumber(name);
        // isSlotProgramName() must be tested first: it keeps numbers such as 45 from "45_x" away
        // from m_rows. With "05_a" and "05_b", the later "05_b" takes row 5 and "05_a" joins the
        // others under its whole name.
        if (!isSlotProgramName(name) || !m_rows.at(n).name.isEmpty()) {
            others.append(name);
            continue;
        }
        m_rows[n].name = programUserName(name);
        placed[i] = true;
    }
    // The rows were filled from the last name backwards; this forward pass over the flags restores
    // the device's order.
    for (int i = 0; i < slotForm.size(); ++i) {
        if (placed.at(i))
            m_slotNames.append(slotForm.at(i));
    }

    // Runs after all slot names are placed, so an old-version name cannot take a row that a slot
    // name needs.
    for (int n = 1; n < kRowCount && !others.isEmpty(); ++n) {
        if (m_rows.at(n).name.isEmpty())
            m_rows[n] = Row{others.takeFirst(), true};
    }
    m_hidden = others;
}

QString ProgramSlotTable::rowName(int n) const
{
    return isRow(n) ? m_rows.at(n).name : QString();
}

bool ProgramSlotTable::isOldVersion(int n) const
{
    return isRow(n) && m_rows.at(n).oldVersion;
}

bool ProgramSlotTable::isEmptyRow(int n) const
{
    if (n == 0)
        return false;
    return rowName(n).isEmpty();
}

QString ProgramSlotTable::storedName(int n) const
{
    // isEmptyRow() is also true for numbers outside the rows, which keeps the at() below in range.
    if (n == 0 || isEmptyRow(n))
        return QString();
    const Row &row = m_rows.at(n);
    return row.oldVersion ? row.name : programSlotName(n, row.name);
}

QStringList ProgramSlotTable::oldVersionNames() const
{
    QStringList names;
    for (const Row &row : m_rows) {
        if (row.oldVersion)
            names.append(row.name);
    }
    return names;
}

QString ProgramSlotTable::defaultFileLabel(const QString &defaultFileName,
                                           const QString &systemDefaultText) const
{
    if (defaultFileName.isEmpty())
        return systemDefaultText;
    if (!isSlotProgramName(defaultFileName))
        return QString();
    const int n = programSlotNumber(defaultFileName);
    return QString::number(n) + QLatin1Char(' ') + rowName(n);
}

QString ProgramSlotTable::offlineLabel(int currentNumber, const QString &systemDefaultText) const
{
    if (currentNumber == -1)
        return QString();
    if (currentNumber < kFirstProgramSlot || currentNumber > kLastProgramSlot ||
        rowName(currentNumber).isEmpty())
        return systemDefaultText;
    return QString::number(currentNumber) + QLatin1Char(' ') + rowName(currentNumber);
}

// With "hall" in row 5, saving "room" there gives name "05_room" and oldName "05_hall".
SlotSaveNames slotSaveNames(const ProgramSlotTable &table, int slot, const QString &userName)
{
    SlotSaveNames names;
    names.name = programSlotName(slot, userName);
    // An old-version row's program is stored under its own name, not under a slot name.
    names.oldName = table.isEmptyRow(slot) ? names.name : table.storedName(slot);
    return names;
}

QString afterSlotImportRequest(const QString &replaced, const QString &storedName)
{
    // When both names are equal, a deletion would hit the program just stored.
    if (!replaced.isEmpty() && replaced != storedName)
        return makeDeleteFileMsg(replaced, false);
    return makeGetConfigNameArrMsg();
}

bool labelShowsProgram(const QString &label, int n)
{
    const QString text = label.trimmed();
    if (text.isEmpty())
        return false;
    bool ok = false;
    // The whole first word is compared, so "15 hall" does not count as program 5.
    const int shown = text.section(QLatin1Char(' '), 0, 0).toInt(&ok, 10);
    return ok && shown == n;
}

ProgramLockOverlay programLockOverlay(int dspLockCode)
{
    // The device's codes 2 and 3 are the other way round from the overlays'.
    switch (dspLockCode) {
    case 1:
        return ProgramLockOverlay::Translucent;
    case 2:
        return ProgramLockOverlay::None;
    case 3:
        return ProgramLockOverlay::Transparent;
    default:
        return ProgramLockOverlay::None;
    }
}
