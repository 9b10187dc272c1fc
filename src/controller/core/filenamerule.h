#pragma once

#include <QString>
#include <QStringList>

// How the file dialogs treat the names they are given. A name typed without an extension gets the
// one of the filter chosen, so that the open dialogs, which show that filter first, list the file.
namespace FileNameRule {

// The patterns of one filter entry: "*.dt", "Programs (*.dt *.dtl)" and "*.dl;*.sn" alike.
QStringList patterns(const QString &filterEntry);
// The first entry of a filter text: "*.odt" of "*.odt;;*.*".
QString firstEntry(const QString &filters);
// The extension the first pattern gives a bare name: "odt" of "*.odt", "tar.gz" of "*.tar.gz";
// empty for "*.*", "*" and patterns that name no extension.
QString extensionOf(const QString &filterEntry);
// fileName (no folder) matches one of the entry's patterns, letter case aside.
bool matches(const QString &fileName, const QString &filterEntry);
// fileName (no folder) ends in an extension one of the filters names ("*.*" and "*" name none):
// "site.v2" has none under "*.odt;;*.*", whatever its dot looks like.
bool hasOfferedExtension(const QString &fileName, const QString &filters);
// The path a save dialog writes for path under filterEntry, the dialog offering filters (empty:
// only filterEntry): unchanged when the name already ends in an extension offered or the entry
// gives none; otherwise the entry's extension is added (trailing dots of the name dropped).
// A folder's dots do not count.
QString withExtension(const QString &path, const QString &filterEntry, const QString &filters = QString());
// Where a dialog with these filters starts for a remembered path: the path itself when it is a
// folder or a name the first entry lists, else its folder, so that a name of another kind is not
// offered as this dialog's answer. Empty gives ".".
QString startPath(const QString &remembered, const QString &filters);

} // namespace FileNameRule
