#pragma once

#include <QFileInfoList>
#include <QList>
#include <QString>
#include <QStringList>

// One model of the offline device catalogue: a model folder named by its type's "devList.dt".
struct CatalogueModel
{
    QString entryText;    // "config.dt" as read; empty when the folder has none
    QStringList dspTexts; // the "Config-" files, in file-name order without regard to case
    QString picturePath;  // the last png in name order; empty when none
    QString devModel;
    QString chBrand;
    QString enBrand;
    QString chDescribe;
    QString enDescribe;
    // The entry with "type" (the device type number as decimal text) inserted, as JSON text:
    // what OfflineData::createOfflineDevice takes with dspTexts.
    QString handOnText;

    QString brand(bool chinese) const { return chinese ? chBrand : enBrand; }
    QString describe(bool chinese) const { return chinese ? chDescribe : enDescribe; }
};

// One device type of "typeList.dt". Its number is its position in that list.
struct CatalogueType
{
    int type = 0;
    QString chTypeName;
    QString enTypeName;
    QString dir;
    // "icon/" + chTypeName under the catalogue; empty when that name would leave the icon folder.
    // The file may be missing or no image.
    QString iconPath;
    // Filled by OfflineCatalogue::loadCatalogue only.
    QList<CatalogueModel> models;

    QString displayName(bool chinese) const { return chinese ? chTypeName : enTypeName; }
};

// Reads the offline device catalogue, the read-only folder "offlineConfig" beside the program:
// "typeList.dt" lists the types, each type folder's "devList.dt" its model folders, and each
// model folder holds "config.dt", a png picture and the "Config-" DSP programs. No problem is
// reported to the user: what cannot be read is absent (and logged). Folder names that would
// lead out of the catalogue are skipped.
class OfflineCatalogue
{
public:
    // root: the "offlineConfig" folder.
    explicit OfflineCatalogue(const QString &root = defaultRoot());
    // "offlineConfig" in the program's folder.
    static QString defaultRoot();
    QString root() const { return m_root; }

    // The types of "typeList.dt", without their models. fileEmpty (when given) tells a file of
    // zero length apart from a missing or unreadable one.
    QList<CatalogueType> readTypeList(bool *fileEmpty = nullptr) const;
    // The types with their models. With pauseMs above 0 the event loop runs that long after
    // each model and each type.
    QList<CatalogueType> loadCatalogue(int pauseMs = 0) const;
    // The models that typeFolder's "devList.dt" names, in its order, for device type number type.
    QList<CatalogueModel> loadTypeFolder(const QString &typeFolder, int type, int pauseMs = 0) const;
    // Picks entry, picture and DSP programs out of one model folder's entries; false (no model)
    // when the folder is empty.
    static bool loadModelFolder(const QFileInfoList &entries, int type, CatalogueModel *model);
    // The model of an entry text, its programs and picture, for device type number type.
    static CatalogueModel modelFromEntry(const QString &entryText, const QStringList &dspTexts,
                                         const QString &picturePath, int type);
    // What the add dialog's search offers: type display name, ":", devModel, ":", brand.
    static QString searchText(const CatalogueType &type, const CatalogueModel &model, bool chinese);

    // A folder's entries without "." and "..", by name without regard to case; empty (logged)
    // when the folder does not exist.
    static QFileInfoList listFolder(const QString &path);
    // A whole UTF-8 file; empty (logged) when it cannot be opened.
    static QString readTextFile(const QString &path);
    // Whether path lies strictly inside the folder base (after removing "." and "..").
    static bool isInside(const QString &base, const QString &path);
    // base + "/" + name when that stays strictly inside base; empty otherwise.
    static QString childPath(const QString &base, const QString &name);

private:
    QString m_root;
};
