/*
 * Turns the catalogue's folder tree into plain CatalogueType and CatalogueModel values.
 * loadCatalogue() reads the type list and passes each accepted type folder to loadTypeFolder(),
 * which lists the model folders; loadModelFolder() then sorts a folder's files by name and
 * modelFromEntry() parses the entry text. The object keeps only its cleaned root path, so each
 * load reads the disk again. Folder names taken from the JSON files are checked with isInside()
 * before they are listed.
 */
#include "offline/offlinecatalogue.h"

#include "app/delaymsec.h"
#include "offline/offlinejson.h"
#include "offline/offlinelog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

using OfflineJson::textOf;

OfflineCatalogue::OfflineCatalogue(const QString &root)
    : m_root(QDir::cleanPath(root))
{}

QString OfflineCatalogue::defaultRoot()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/offlineConfig");
}

bool OfflineCatalogue::isInside(const QString &base, const QString &path)
{
    // The added slash makes this a test for a folder and not for a text prefix: with base
    // "/c/icon", "/c/icon/a" passes, while "/c/icons/a" and "/c/icon" itself do not.
    return QDir::cleanPath(path).startsWith(QDir::cleanPath(base) + QLatin1Char('/'));
}

QString OfflineCatalogue::childPath(const QString &base, const QString &name)
{
    const QString path = QDir::cleanPath(base + QLatin1Char('/') + name);
    // The check runs on the cleaned path, so "x/../a" is accepted as "a", while ".", ".." and
    // "../b" are refused.
    if (name.isEmpty() || !isInside(base, path))
        return QString();
    return path;
}

QList<CatalogueType> OfflineCatalogue::readTypeList(bool *fileEmpty) const
{
    if (fileEmpty)
        *fileEmpty = false;
    QList<CatalogueType> types;
    QFile file(m_root + QStringLiteral("/typeList.dt"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return types;
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    const QString text = stream.readAll();
    file.close();
    if (text.isEmpty()) {
        if (fileEmpty)
            *fileEmpty = true;
        return types;
    }
    // Text that does not parse, or is no array, gives an empty array here: the caller gets an
    // empty list with fileEmpty still false.
    const QJsonArray list = QJsonDocument::fromJson(text.toUtf8()).array();
    const QString iconFolder = m_root + QStringLiteral("/icon");
    for (int i = 0; i < list.size(); ++i) {
        const QJsonObject o = list.at(i).toObject();
        CatalogueType type;
        // Entries are never skipped, even one that is no object, because dropping one would shift
        // the number of each type after it.
        type.type = i;
        type.chTypeName = textOf(o, "chTypeName");
        type.enTypeName = textOf(o, "enTypeName");
        type.dir = textOf(o, "dir");
        type.iconPath = childPath(iconFolder, type.chTypeName);
        types.append(type);
    }
    return types;
}

QList<CatalogueType> OfflineCatalogue::loadCatalogue(int pauseMs) const
{
    QList<CatalogueType> types = readTypeList();
    // Iterates by reference so that the models land in the returned list.
    for (CatalogueType &type : types) {
        const QString folder = childPath(m_root, type.dir);
        // A type keeps its number even when its folder is refused; it just has no models.
        if (folder.isEmpty())
            qCWarning(lcOffline) << "Type folder refused:" << type.dir;
        else
            type.models = loadTypeFolder(folder, type.type, pauseMs);
        if (pauseMs > 0)
            delayMsec(pauseMs);
    }
    return types;
}

QList<CatalogueModel> OfflineCatalogue::loadTypeFolder(const QString &typeFolder, int type, int pauseMs) const
{
    QList<CatalogueModel> models;
    const QFileInfoList entries = listFolder(typeFolder);
    for (const QFileInfo &entry : entries) {
        // The file is looked for in the listing, so a type folder without it gives no models and
        // no warning.
        if (!entry.isFile() || entry.fileName() != QLatin1String("devList.dt"))
            continue;
        const QString text = readTextFile(entry.absoluteFilePath());
        if (text.isEmpty())
            continue;
        const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
        if (doc.isNull()) {
            qCWarning(lcOffline) << "Failed to parse JSON:" << entry.absoluteFilePath();
            continue;
        }
        const QJsonArray list = doc.array();
        for (const QJsonValue &v : list) {
            const QString dir = textOf(v.toObject(), "dir");
            const QString folder = QDir::cleanPath(typeFolder + QLatin1Char('/') + dir);
            // The limit is the catalogue root, not the type folder: from "root/a", "../b/m" is
            // accepted as "root/b/m", while "../../m" is refused.
            if (dir.isEmpty() || !isInside(m_root, folder)) {
                qCWarning(lcOffline) << "Model folder refused:" << dir;
                continue;
            }
            CatalogueModel model;
            // An empty or absent model folder adds nothing, so the result can be shorter than the
            // list in the file. A folder that has files but no "config.dt" still gives a model,
            // with empty texts.
            if (loadModelFolder(listFolder(folder), type, &model))
                models.append(model);
            if (pauseMs > 0)
                delayMsec(pauseMs);
        }
    }
    return models;
}

bool OfflineCatalogue::loadModelFolder(const QFileInfoList &entries, int type, CatalogueModel *model)
{
    if (entries.isEmpty() || !model)
        return false;
    QString entryText;
    QString picturePath;
    QStringList dspTexts;
    // The order of the entries matters: programs are appended as they come and a later png
    // replaces an earlier one. The tests are case-sensitive and the first match wins, so
    // "Config-1.png" is taken as the picture, not as a program.
    for (const QFileInfo &entry : entries) {
        if (!entry.isFile())
            continue;
        const QString name = entry.fileName();
        if (name == QLatin1String("config.dt"))
            entryText = readTextFile(entry.absoluteFilePath());
        else if (entry.suffix() == QLatin1String("png"))
            picturePath = entry.absolutePath() + QLatin1Char('/') + name;
        else if (name.contains(QLatin1String("Config-")))
            dspTexts.append(readTextFile(entry.absoluteFilePath()));
    }
    *model = modelFromEntry(entryText, dspTexts, picturePath, type);
    return true;
}

CatalogueModel OfflineCatalogue::modelFromEntry(const QString &entryText, const QStringList &dspTexts,
                                                const QString &picturePath, int type)
{
    CatalogueModel model;
    model.entryText = entryText;
    model.dspTexts = dspTexts;
    model.picturePath = picturePath;
    QJsonObject entry = QJsonDocument::fromJson(entryText.toUtf8()).object();
    model.devModel = textOf(entry, "devModel");
    model.chBrand = textOf(entry, "chBrand");
    model.enBrand = textOf(entry, "enBrand");
    model.chDescribe = textOf(entry, "chDescribe");
    model.enDescribe = textOf(entry, "enDescribe");
    // Replaces a "type" the entry already has. The value is a JSON string, so type 3 becomes "3";
    // an entry text that is no object gives just {"type":"3"}.
    entry.insert(QStringLiteral("type"), QString::number(type));
    model.handOnText = QString::fromUtf8(QJsonDocument(entry).toJson(QJsonDocument::Compact));
    return model;
}

QString OfflineCatalogue::searchText(const CatalogueType &type, const CatalogueModel &model, bool chinese)
{
    return type.displayName(chinese) + QLatin1Char(':') + model.devModel + QLatin1Char(':') +
           model.brand(chinese);
}

QFileInfoList OfflineCatalogue::listFolder(const QString &path)
{
    const QDir dir(path);
    if (!dir.exists()) {
        qCWarning(lcOffline) << "Directory does not exist:" << path;
        return QFileInfoList();
    }
    // loadModelFolder() depends on this sorting for the order of the programs and the choice of
    // picture.
    return dir.entryInfoList(QDir::Dirs | QDir::Files | QDir::Drives | QDir::NoDotAndDotDot,
                             QDir::Name | QDir::IgnoreCase);
}

QString OfflineCatalogue::readTextFile(const QString &path)
{
    QFile file(path);
    // Text mode turns "\r\n" into "\n". Callers see the same empty string for a file that cannot
    // be opened and for an empty one; only the log tells them apart.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qCWarning(lcOffline) << "Failed to open file:" << path;
        return QString();
    }
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    return stream.readAll();
}
