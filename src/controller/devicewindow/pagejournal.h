#pragma once

#include <QString>
#include <QStringList>

// The placeholder pages of later work note here which texts reached them ("page|text"), so the
// order in which the device window hands a reply on can be seen. Keeps the last 256 notes.
void notePageMessage(const char *page, const QString &text);
QStringList pageJournal();
void clearPageJournal();
