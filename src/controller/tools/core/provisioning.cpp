/*
 * Turns the operator's choices into an ordered list of console tool runs, without starting any
 * itself. plan() first makes the checks that refuse a whole request, then lists the steps: enable
 * control, set the type, set the id, and the chosen uploads. A step whose texts fail their check
 * keeps empty arguments, which ProvisioningRun reports as that step's failure when it gets there,
 * so the steps before it have already run by then. The argument builders check nothing themselves;
 * the checks are made in plan().
 */
#include "provisioning.h"

#include "devicewindow/core/devtyperules.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace Provisioning {

// The extern declarations in the header give these constants external linkage; a const at
// namespace scope would otherwise be visible in this file only.
const char kI2sDeviceFile[] = "/config/_i2s_oem.cfg";
const char kDspDeviceFile48[] = "/usr/local/bin/dsp/defaultConfig.json-48000";
const char kDspDeviceFile96[] = "/usr/local/bin/dsp/defaultConfig.json-96000";

namespace {

QStringList toolArguments(const char *verb, const QStringList &rest)
{
    // Every command line starts with the verb followed by the same two fixed arguments, so the
    // restart list is "5p", "2", "@" and the address.
    return QStringList{QString::fromLatin1(verb), QStringLiteral("2"), QStringLiteral("@")} + rest;
}

bool isPrefix(const QString &prefix)
{
    // Whole text only, and no leading '-' that the tool would take for an option.
    static const QRegularExpression re(QRegularExpression::anchoredPattern(QStringLiteral("[0-9A-Za-z_-]+")));
    // A dash is fine after the first character: "room-1" passes, "-room" does not. Empty text
    // fails too, as the pattern needs at least one character.
    return !prefix.startsWith(QLatin1Char('-')) && re.match(prefix).hasMatch();
}

QString tr(const char *text)
{
    // The literal itself is the lookup key in the "Provisioning" context, so editing one loses its
    // translation, and a text without a translation is shown as written.
    return QCoreApplication::translate("Provisioning", text);
}

} // namespace

QStringList typeCodes()
{
    // plan() accepts only types found here, by exact and case-sensitive match, so a new type must
    // be added before it can be set.
    return {QStringLiteral("pyx2"),     QStringLiteral("pyx2d"),          QStringLiteral("pyx4"),
            QStringLiteral("pyx4d"),    QStringLiteral("pyxule"),         QStringLiteral("pyxu8d"),
            QStringLiteral("pyxu16"),   QStringLiteral("pyxu16d"),        QStringLiteral("pyxu32"),
            QStringLiteral("pyxb8"),    QStringLiteral("pyxb8d"),         QStringLiteral("pyxb16"),
            QStringLiteral("pyxb16d"),  QStringLiteral("pyxb32"),         QStringLiteral("kvr208"),
            QStringLiteral("kvr208a"),  QStringLiteral("bridgebox_4i4o"), QStringLiteral("kvr232"),
            QStringLiteral("wbt2d"),    QStringLiteral("wbt24"),          QStringLiteral("q128c0d"),
            QStringLiteral("q128c0dz"), QStringLiteral("q256c0d"),        QStringLiteral("q512c0d"),
            QStringLiteral("q1536c0d"), QStringLiteral("kvr0808"),        QStringLiteral("kvr1616p")};
}

QStringList enableControlArguments(const QString &hostName, const QString &address)
{
    return toolArguments("1p", {hostName, address});
}

QStringList setTypeArguments(const QString &address, const QString &type)
{
    return toolArguments("7p", {address, type});
}

QStringList setDeviceIdArguments(const QString &address, const QString &prefix, const QString &suffix)
{
    return toolArguments("6p", {address, prefix, suffix});
}

QStringList uploadArguments(const QString &localFile, const QString &deviceFile, const QString &address)
{
    // The address comes last here, after both paths and a fixed "0", whereas the type and id
    // commands take it first.
    return toolArguments("2p", {localFile, deviceFile, QStringLiteral("0"), address});
}

QStringList restartArguments(const QString &address)
{
    return toolArguments("5p", {address});
}

QString suffixFromMac(const QString &mac)
{
    return DevTypeRules::idFromMac(mac);
}

QString dspDeviceFile(const QString &localFile)
{
    // Looks at the whole text it is given. plan() passes the bare file name, so a folder name
    // holding "96000" has no influence.
    return QString::fromLatin1(localFile.contains(QLatin1String("96000")) ? kDspDeviceFile96
                                                                          : kDspDeviceFile48);
}

bool isListedFileName(const QString &name, const QStringList &listing)
{
    // plan() appends the name to a folder path, so separators and ".." are refused even when the
    // listing holds them; they could lead out of that folder.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return false;
    return listing.contains(name);
}

Plan plan(const Request &request, const QString &i2sFolder, const QString &dspFolder)
{
    Plan result;
    // Trimmed once, so that the name checked against the listing is the very one that later goes
    // into the path.
    const QString i2sName = request.i2sFile.trimmed();
    const QString dspName = request.dspFile.trimmed();
    const QString typedSuffix = request.suffix.trimmed();

    // Checks before anything runs; the I2S check's text replaces the cache check's.
    if (!request.inCache)
        result.failText = tr("设备信息未刷新，请重新点击");
    if (request.uploadI2s && !isListedFileName(i2sName, request.i2sListing))
        result.failText = tr("I2S配置文件不存在，请拷贝配置文件到对应目录");
    // From here on the first failure keeps its text, since each check runs only while failText is
    // empty.
    if (result.failText.isEmpty() && request.uploadDsp && !isListedFileName(dspName, request.dspListing))
        result.failText = tr("DSP配置文件不存在，请拷贝配置文件到对应目录");
    // Only an empty typed suffix refuses the whole run; a malformed one fails the id step further
    // down.
    if (result.failText.isEmpty() && request.fixedSuffix && typedSuffix.isEmpty())
        result.failText = tr("设备ID后缀不能为空");
    // The step list is still empty at this point, so a refused plan has nothing to run.
    if (!result.failText.isEmpty())
        return result;

    // Texts that reach the tool: host name and address from the network, type and prefix from
    // the operator. A text outside its character set fails its step without running the tool.
    const bool addressOk = DevTypeRules::isDottedQuad(request.address);
    const QString type = request.type.trimmed();
    const QString prefix = request.prefix.trimmed();

    // Each step starts with its failure text and no arguments; the arguments are filled in only
    // when all its checks hold.
    Step enable{tr("开启控制失败"), {}};
    if (addressOk && DevTypeRules::isValidDevId(request.hostName))
        enable.arguments = enableControlArguments(request.hostName, request.address);
    // Appended even without arguments. Leaving it out would let the run go on to the next step as
    // if this one had passed.
    result.steps.append(enable);

    Step setType{tr("修改类型失败"), {}};
    if (addressOk && typeCodes().contains(type))
        setType.arguments = setTypeArguments(request.address, type);
    result.steps.append(setType);

    Step setId{tr("修改名称失败"), {}};
    // The MAC address matters only without a fixed suffix, while the checks below apply to both
    // sources. Prefix and suffix share 63 characters: with a six-digit suffix a prefix of 57 fits
    // and one of 58 fails the step.
    const QString suffix = request.fixedSuffix ? typedSuffix : suffixFromMac(request.mac);
    // An all-zero suffix means an unset MAC address; such ids are never written.
    if (addressOk && isPrefix(prefix) && DevTypeRules::isValidDevId(suffix) &&
        suffix != QLatin1String("000000") && prefix.size() + suffix.size() <= 63)
        setId.arguments = setDeviceIdArguments(request.address, prefix, suffix);
    result.steps.append(setId);

    // Uploads come last, so a failed type or id step ends the run before a file is sent. The file
    // name was checked above, which leaves only the address to test.
    if (request.uploadI2s) {
        Step upload{tr("修改I2S配置失败"), {}};
        if (addressOk)
            upload.arguments = uploadArguments(i2sFolder + QLatin1Char('/') + i2sName,
                                               QString::fromLatin1(kI2sDeviceFile), request.address);
        result.steps.append(upload);
    }
    if (request.uploadDsp) {
        Step upload{tr("修改DSP配置失败"), {}};
        const QString local = dspFolder + QLatin1Char('/') + dspName;
        if (addressOk)
            upload.arguments = uploadArguments(local, dspDeviceFile(dspName), request.address);
        result.steps.append(upload);
    }
    // A plan that was not refused holds three steps plus one for each chosen upload, five at most.
    // A restart is not among them.
    return result;
}

} // namespace Provisioning
