#pragma once

#include <QString>

// What the device window offers by firmware version and model. Versions are compared as dotted
// numbers (compareVersions): "3.1.10" is above "3.1.4" and an empty version is below "1.0.0".
class FirmwareGates
{
public:
    enum Notice {
        NoNotice,
        CommunicationFailed, // no version known yet (below "1.0.0")
        FirmwareTooOld,      // below "3.1.0"
    };

    // The notice on the DSP placeholder page; the virtual sound card gets none.
    static Notice notice(const QString &version, const QString &model);
    // Lock, password and device-type buttons need "3.1.4".
    static bool hidesLockButtons(const QString &version);
    // Whether the device gets the DSP window: an on-board DSP model (model list 9) from "3.1.0",
    // a large-matrix host, "kPan" or a "p" model (by devModel) whatever the firmware.
    static bool hasDspWindow(const QString &model, const QString &version, const QString &devModel);

    // DSP channel counts of a device configuration text ("key=value" lines): input
    // "chNum_dspFromNet" and output "chNum_dspToNet"; -1 when missing.
    struct DspChannels
    {
        int in = -1;
        int out = -1;
    };
    static DspChannels dspChannelsFromCfg(const QString &cfg);
    // A configuration without DSP channels takes the DSP page away, except from a "p" model.
    static bool cfgDeniesDsp(const QString &cfg, const QString &devModel);
};
