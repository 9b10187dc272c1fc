#include "offline/autosavefile.h"

#include "offline/offlinedata.h"
#include "offline/offlinelog.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace AutosaveFile {

namespace {

bool makeFolder(const QString &path, QString *errorText)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (QDir().mkpath(folder))
        return true;
    if (errorText)
        *errorText = QStringLiteral("cannot create folder ") + QDir::toNativeSeparators(folder);
    return false;
}

// "config.dt" becomes "config-20261214-130501.dt" (with "-2", "-3" ... when that is taken).
QString asideName(const QString &path)
{
    const QFileInfo info(path);
    const QString stem = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    const QDir dir = info.absoluteDir();
    QString name = stem + QLatin1Char('-') + stamp + suffix;
    const auto taken = [&dir](const QString &candidate) {
        const QFileInfo info(dir.filePath(candidate));
        return info.exists() || info.isSymLink();
    };
    for (int n = 2; taken(name); ++n)
        name = stem + QLatin1Char('-') + stamp + QLatin1Char('-') + QString::number(n) + suffix;
    return dir.filePath(name);
}

// Moved out of the way under a name of its own (the link itself when it is one), so that nothing
// writes to it or through it.
bool moveAside(const QString &path, QString *aside, QString *errorText)
{
    *aside = asideName(path);
    // Not QFile::rename: where a plain rename fails it falls back to copying, which opens the file.
    if (QDir().rename(path, *aside))
        return true;
    if (errorText)
        *errorText = QStringLiteral("cannot move it to ") + QDir::toNativeSeparators(*aside);
    return false;
}

// A link under the name: a save through it would write wherever it points (a dangling one would
// make that file, outside the documents folder). Anything else not a regular file cannot hold a
// project either.
bool isRegularFileOrMissing(const QFileInfo &info)
{
    return !info.isSymLink() && (!info.exists() || info.isFile());
}

} // namespace

QString defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
           QStringLiteral("/TambrelLink3/config.dt");
}

ReadResult read(const QString &path)
{
    ReadResult result;
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) {
        qDebug() << "Failed to open config.dt. File may not exist. Creating a new one.";
        QFile created(path);
        // NewOnly: never through a link that appeared meanwhile.
        if (!makeFolder(path, &result.error) || !created.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (result.error.isEmpty())
                result.error = created.errorString();
            qCWarning(lcOffline) << "Autosave file not created:" << result.error;
            return result;
        }
        created.close();
        result.outcome = ReadResult::Created;
        return result;
    }

    QString text;
    QString error = QStringLiteral("a symbolic link");
    // A link is not followed, not even to a project: the saves would write through it.
    const OfflineData::FileRead read =
        info.isSymLink() ? OfflineData::FileRead::CannotOpen : OfflineData::readArchiveFile(path, &text, &error);
    switch (read) {
    case OfflineData::FileRead::Ok:
        if (text.trimmed().isEmpty() || OfflineData::checkFile(text)) {
            result.outcome = ReadResult::Loaded;
            result.text = text.trimmed().isEmpty() ? QString() : text;
            return result;
        }
        break;
    case OfflineData::FileRead::TooLarge:
        result.tooLarge = true;
        break;
    case OfflineData::FileRead::CannotOpen:
        qCWarning(lcOffline) << "Autosave file not readable:" << error;
        break;
    }

    // Not a project, or not readable: moved out of the way, so the next save cannot overwrite it.
    QString aside;
    if (!moveAside(path, &aside, &result.error)) {
        qCWarning(lcOffline) << "Autosave file not kept aside:" << path << result.error;
        return result;
    }
    qCWarning(lcOffline) << "Autosave file is no project, kept as" << aside;
    result.outcome = ReadResult::KeptAside;
    result.asidePath = aside;
    return result;
}

bool save(OfflineData *project, const QString &path, QString *errorText)
{
    if (!project) {
        if (errorText)
            *errorText = QStringLiteral("no project");
        return false;
    }
    if (!makeFolder(path, errorText))
        return false;
    // Written only as a regular file of its folder: whatever else holds the name is kept aside.
    if (!isRegularFileOrMissing(QFileInfo(path))) {
        QString aside;
        if (!moveAside(path, &aside, errorText)) {
            qCWarning(lcOffline) << "Autosave not written: the name is no regular file:" << path;
            return false;
        }
        qCWarning(lcOffline) << "Autosave name held no regular file, kept as" << aside;
    }
    return project->saveToFile(path, errorText);
}

bool holdsWork(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile())
        return false;
    QString text;
    if (OfflineData::readArchiveFile(path, &text) != OfflineData::FileRead::Ok)
        return true;
    if (text.trimmed().isEmpty())
        return false;
    return !OfflineData::checkFile(text) || !OfflineData::listArchiveDevices(text).isEmpty();
}

bool nothingSaved(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink())
        return false;
    if (!info.exists())
        return true;
    return info.isFile() && !holdsWork(path);
}

bool Session::wanted(const OfflineData *project) const
{
    return project && (m_projectsFile || project->deviceCount() > 0);
}

Session::Result Session::save(OfflineData *project, const QString &path)
{
    Result result;
    if (!project) {
        result.error = QStringLiteral("no project");
        return result;
    }
    if (!m_projectsFile) {
        if (project->deviceCount() == 0) {
            qCInfo(lcOffline) << "An empty project that is not the file's is not saved over" << path;
            result.skipped = true;
            return result;
        }
        if (m_keptAside.isEmpty() && holdsWork(path)) {
            // A copy: the file itself stays whole until the new one replaces it.
            const QString aside = asideName(path);
            if (!QFile::copy(path, aside)) {
                QFile::remove(aside);
                result.error = QStringLiteral("cannot keep the last project as ") + QDir::toNativeSeparators(aside);
                qCWarning(lcOffline) << "Autosave not written:" << result.error;
                return result;
            }
            qCInfo(lcOffline) << "The file's last project kept as" << aside;
            m_keptAside = aside;
            result.keptAside = aside;
        }
    }
    result.written = AutosaveFile::save(project, path, &result.error);
    if (result.written) {
        m_projectsFile = true;
        m_keptAside.clear();
    }
    return result;
}

} // namespace AutosaveFile
