/*
 * Builds the JSON texts that ask a device for its stored programs or change them. Each builder
 * starts from an object holding the operation and a fixed tag, adds its own fields as texts and
 * serializes the result compactly. Where a whole configuration is sent, the small fields are
 * serialized apart and the configuration is joined on behind them as text, because QJsonObject
 * keeps its keys sorted. Nothing is sent from here and no state is kept between calls.
 */
#include "dsp/programs/core/programmessages.h"

#include <QJsonDocument>

const QString kExportAllTag = QStringLiteral("exportAll");
const QString kImportAllTag = QStringLiteral("importAll");

namespace {

QByteArray compactBytes(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QString compact(const QJsonObject &o)
{
    return QString::fromUtf8(compactBytes(o));
}

// Switches travel as the texts "1" and "0", not as JSON true and false.
QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

QJsonObject request(const char *ops)
{
    return {{QStringLiteral("ops"), QString::fromLatin1(ops)},
            {QStringLiteral("uiTag"), QStringLiteral("dspUiTag")}};
}

} // namespace

// Works on text alone: the head's closing brace is cut off, the key and configJson are added, and
// the brace is put back. configJson is copied as it stands, so it must be complete JSON.
// {"ops":"x"} with {} gives {"ops":"x","config":{}}.
QByteArray spliceConfigLast(const QByteArray &headJson, const QByteArray &configJson)
{
    // A head that is no object text counts as the empty object.
    QByteArray out = headJson.size() >= 2 && headJson.startsWith('{') && headJson.endsWith('}')
                         ? headJson.left(headJson.size() - 1)
                         : QByteArray("{");
    // An empty head leaves just "{", where a comma would make the text invalid JSON.
    if (out != "{")
        out += ',';
    out += "\"config\":";
    out += configJson;
    out += '}';
    return out;
}

// head must not hold "config" itself, or the key would appear twice in the text.
QString spliceConfigLast(const QJsonObject &head, const QJsonObject &config)
{
    return QString::fromUtf8(spliceConfigLast(compactBytes(head), compactBytes(config)));
}

QString makeGetConfigNameArrMsg()
{
    return compact(request("getConfigNameArr"));
}

QString makeGetDefaultFileMsg()
{
    return compact(request("getDefaultFile"));
}

QString makeGetConfigMsg()
{
    return compact(request("getConfig"));
}

QString makeLoadFromFactoryMsg()
{
    return compact(request("loadFromFactory"));
}

QString makeGetConfigByNameConvertMsg(const QString &name, bool convert)
{
    QJsonObject o = request("getConfigByName");
    o.insert(QStringLiteral("name"), name);
    o.insert(QStringLiteral("convert"), flag(convert));
    return compact(o);
}

QString makeGetConfigByNameTaggedMsg(const QString &name, const QString &subTag)
{
    QJsonObject o = request("getConfigByName");
    o.insert(QStringLiteral("name"), name);
    o.insert(QStringLiteral("subTag"), subTag);
    return compact(o);
}

QString makeSaveConfigToFileMsg(const QString &name, const QJsonObject &config)
{
    QJsonObject head = request("saveConfigToFile");
    head.insert(QStringLiteral("name"), name);
    return spliceConfigLast(head, config);
}

// The subTag routes the reply: ProgramWaits::kindOf() gives no kind to a message that has one,
// while ProgramImportAll::takeReply() accepts a save's reply only with its own tag.
QString makeSaveConfigToFileTaggedMsg(const QString &name, const QJsonObject &config, const QString &subTag)
{
    QJsonObject head = request("saveConfigToFile");
    head.insert(QStringLiteral("name"), name);
    head.insert(QStringLiteral("subTag"), subTag);
    return spliceConfigLast(head, config);
}

QString makeSaveToFileMsg(const QString &oldName, const QString &name)
{
    QJsonObject o = request("saveToFile");
    o.insert(QStringLiteral("name"), name);
    o.insert(QStringLiteral("oldName"), oldName);
    return compact(o);
}

QString makeLoadFromFileMsg(const QString &name)
{
    QJsonObject o = request("loadFromFile");
    o.insert(QStringLiteral("name"), name);
    return compact(o);
}

QString makeDeleteFileMsg(const QString &name, bool isUser)
{
    QJsonObject o = request("deleteFile");
    o.insert(QStringLiteral("name"), name);
    o.insert(QStringLiteral("isUser"), flag(isUser));
    return compact(o);
}

QString makeSetFactoryConfigMsg(const QJsonObject &config, int sampleRate)
{
    QJsonObject head = request("setFactoryConfig");
    head.insert(QStringLiteral("sampleRate"), QString::number(sampleRate));
    return spliceConfigLast(head, config);
}
