/*
 * Appends, copies out and clears page notes in one function-local static list, created on first
 * use; the 257th note pushes out the oldest.
 */
#include "pagejournal.h"

namespace {

QStringList &journal()
{
    static QStringList notes;
    return notes;
}

} // namespace

void notePageMessage(const char *page, const QString &text)
{
    QStringList &notes = journal();
    notes.append(QLatin1String(page) + QLatin1Char('|') + text);
    if (notes.size() > 256)
        notes.removeFirst();
}

QStringList pageJournal()
{
    return journal();
}

void clearPageJournal()
{
    journal().clear();
}
