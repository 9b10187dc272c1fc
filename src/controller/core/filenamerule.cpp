/*
 * Takes file dialog filter texts apart and uses them to complete a typed name or to judge a
 * remembered one. patterns() splits a single entry and the other checks build on it: extensionOf()
 * looks at the first pattern, matches() tries them in turn, and hasOfferedExtension() joins both
 * over a whole filter text. withExtension() and startPath() then apply the answers to a path. No
 * state is kept between calls except the compiled expressions.
 */
#include "filenamerule.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace FileNameRule {

QStringList patterns(const QString &filterEntry)
{
    QString inner = filterEntry.trimmed();
    // "Name (patterns)": the patterns are what the brackets hold.
    static const QRegularExpression named(QStringLiteral("^[^()]*\\(([^()]*)\\)$"));
    // The brackets must close the trimmed entry; a bare "*.dl;*.sn" fails this match and is split
    // as it stands.
    const QRegularExpressionMatch m = named.match(inner);
    if (m.hasMatch())
        inner = m.captured(1);
    static const QRegularExpression separators(QStringLiteral("[\\s;]+"));
    return inner.split(separators, Qt::SkipEmptyParts);
}

namespace {

// A filter text's entries are split by ";;", or by lines when it has no ";;".
QString entrySeparator(const QString &filters)
{
    return !filters.contains(QLatin1String(";;")) && filters.contains(QLatin1Char('\n'))
               ? QStringLiteral("\n")
               : QStringLiteral(";;");
}

} // namespace

QString firstEntry(const QString &filters)
{
    return filters.section(entrySeparator(filters), 0, 0).trimmed();
}

QString extensionOf(const QString &filterEntry)
{
    const QStringList all = patterns(filterEntry);
    if (all.isEmpty() || !all.first().startsWith(QLatin1String("*.")))
        return QString();
    // Dropping "*." leaves "tar.gz" of "*.tar.gz", but "*" of "*.*", which the wildcard test below
    // refuses.
    const QString extension = all.first().mid(2);
    static const QRegularExpression wildcard(QStringLiteral("[*?\\[\\]]"));
    if (extension.isEmpty() || extension.contains(wildcard) || extension.endsWith(QLatin1Char('.')))
        return QString();
    return extension;
}

bool matches(const QString &fileName, const QString &filterEntry)
{
    for (const QString &pattern : patterns(filterEntry)) {
        // The converted expression is anchored, so the whole name must fit: "*.dt" does not take
        // "a.dtl".
        const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(pattern),
                                    QRegularExpression::CaseInsensitiveOption);
        if (re.match(fileName).hasMatch())
            return true;
    }
    return false;
}

bool hasOfferedExtension(const QString &fileName, const QString &filters)
{
    for (const QString &entry : filters.split(entrySeparator(filters), Qt::SkipEmptyParts)) {
        for (const QString &pattern : patterns(entry)) {
            // Only patterns that give an extension: "*.*" would take every dotted name.
            if (!extensionOf(pattern).isEmpty() && matches(fileName, pattern))
                return true;
        }
    }
    return false;
}

QString withExtension(const QString &path, const QString &filterEntry, const QString &filters)
{
    // Without a slash this is -1: folder becomes empty and name the whole path.
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const QString folder = path.left(slash + 1);
    QString name = path.mid(slash + 1);
    const QString extension = extensionOf(filterEntry);
    if (name.isEmpty() || extension.isEmpty() || hasOfferedExtension(name, filterEntry) ||
        hasOfferedExtension(name, filters))
        return path;
    // "plan.." under "*.odt" becomes "plan.odt"; a name of dots alone has nothing left and returns
    // the path unchanged.
    while (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    if (name.isEmpty())
        return path;
    return folder + name + QLatin1Char('.') + extension;
}

QString startPath(const QString &remembered, const QString &filters)
{
    if (remembered.isEmpty())
        return QStringLiteral(".");
    const QFileInfo info(remembered);
    if (info.isDir() || info.fileName().isEmpty())
        return remembered;
    const QString entry = firstEntry(filters);
    // An entry without patterns cannot rule the name out, so the path stands.
    if (patterns(entry).isEmpty() || matches(info.fileName(), entry))
        return remembered;
    return info.path();
}

} // namespace FileNameRule
