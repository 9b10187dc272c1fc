/*
 * Decides from version, model and configuration text what the device window offers. hasDspWindow
 * and cfgDeniesDsp answer separately for the DSP page, the second from the channel counts that
 * dspChannelsFromCfg reads. A "p" model passes both, whatever its firmware or counts.
 */
#include "firmwaregates.h"

#include "core/devmodellists.h"
#include "devicewindow/core/pmodel.h"
#include "versionutil.h"

#include <QStringList>

FirmwareGates::Notice FirmwareGates::notice(const QString &version, const QString &model)
{
    // Must precede the version tests, or this model would get a notice for an empty version.
    if (model == QLatin1String("vPcmDock"))
        return NoNotice;
    // The lower limit goes first, since a version below it is below "3.1.0" too.
    if (compareVersions(version, QStringLiteral("1.0.0")) < 0)
        return CommunicationFailed;
    if (compareVersions(version, QStringLiteral("3.1.0")) < 0)
        return FirmwareTooOld;
    return NoNotice;
}

bool FirmwareGates::hidesLockButtons(const QString &version)
{
    return compareVersions(version, QStringLiteral("3.1.4")) < 0;
}

bool FirmwareGates::hasDspWindow(const QString &model, const QString &version, const QString &devModel)
{
    if (DevModelLists::contains(9, model) && compareVersions(version, QStringLiteral("3.1.0")) >= 0)
        return true;
    return DevModelLists::isLargeMatrixCode(model) || model == QLatin1String("kPan") || isPModel(devModel);
}

FirmwareGates::DspChannels FirmwareGates::dspChannelsFromCfg(const QString &cfg)
{
    DspChannels channels;
    const QStringList lines = cfg.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        if (!line.contains(QLatin1Char('=')))
            continue;
        const QString key = line.section(QLatin1Char('='), 0, 0);
        // A value that is not a number reads as 0, and a repeated key keeps its last value.
        const int value = line.section(QLatin1Char('='), 1, 1).toInt();
        if (key == QLatin1String("chNum_dspFromNet"))
            channels.in = value;
        else if (key == QLatin1String("chNum_dspToNet"))
            channels.out = value;
    }
    return channels;
}

bool FirmwareGates::cfgDeniesDsp(const QString &cfg, const QString &devModel)
{
    const DspChannels channels = dspChannelsFromCfg(cfg);
    // Missing (-1) and 0 both mean no channels; in 4 with out missing still keeps the page.
    return channels.in <= 0 && channels.out <= 0 && !isPModel(devModel);
}
