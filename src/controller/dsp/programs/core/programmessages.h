#pragma once

// Requests of the device's stored DSP programs. Each builder returns one compact JSON object whose
// values are texts, keys in ascending order, "uiTag" "dspUiTag"; the requests that carry a whole
// configuration put "config" last. UDP: name list, default file, saveToFile, loadFromFile,
// loadFromFactory, deleteFile. TCP link: getConfig, getConfigByName, saveConfigToFile,
// setFactoryConfig.

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// The compact text of head with "config" (the compact object text configJson) added as its last
// key, although "config" sorts before most keys.
QByteArray spliceConfigLast(const QByteArray &headJson, const QByteArray &configJson);
QString spliceConfigLast(const QJsonObject &head, const QJsonObject &config);

QString makeGetConfigNameArrMsg();
QString makeGetDefaultFileMsg();
QString makeGetConfigMsg();
QString makeLoadFromFactoryMsg();
// convert: the program is fetched to be converted from the old format.
QString makeGetConfigByNameConvertMsg(const QString &name, bool convert);
QString makeGetConfigByNameTaggedMsg(const QString &name, const QString &subTag);
QString makeSaveConfigToFileMsg(const QString &name, const QJsonObject &config);
QString makeSaveConfigToFileTaggedMsg(const QString &name, const QJsonObject &config, const QString &subTag);
// Stores the live configuration under name; oldName is the slot's previous stored name (or name).
QString makeSaveToFileMsg(const QString &oldName, const QString &name);
QString makeLoadFromFileMsg(const QString &name);
// isUser: asked for by the user, not a follow-up deletion of the page's own.
QString makeDeleteFileMsg(const QString &name, bool isUser);
// The device's new default configuration; sampleRate in Hz.
QString makeSetFactoryConfigMsg(const QJsonObject &config, int sampleRate);

// The subTag values of the runs over all programs.
extern const QString kExportAllTag; // "exportAll"
extern const QString kImportAllTag; // "importAll"
