#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Provisioning a bench device through the maker's console tool: the argument lists of the tool
// and the checks that run before it is started. Host names, suffixes and file names come from the
// network, the operator or a folder listing, so each is checked and the tool only ever receives
// an argument list.
namespace Provisioning {

// The device type codes offered to the operator, in list order.
QStringList typeCodes();

extern const char kI2sDeviceFile[];   // "/config/_i2s_oem.cfg"
extern const char kDspDeviceFile48[]; // "/usr/local/bin/dsp/defaultConfig.json-48000"
extern const char kDspDeviceFile96[]; // "/usr/local/bin/dsp/defaultConfig.json-96000"

QStringList enableControlArguments(const QString &hostName, const QString &address); // 1p
QStringList setTypeArguments(const QString &address, const QString &type);           // 7p
QStringList setDeviceIdArguments(const QString &address, const QString &prefix,
                                 const QString &suffix); // 6p
QStringList uploadArguments(const QString &localFile, const QString &deviceFile,
                            const QString &address);  // 2p
QStringList restartArguments(const QString &address); // 5p

// The device id suffix from a MAC text: its last six hexadecimal digits; empty when the text is
// not a six-byte MAC.
QString suffixFromMac(const QString &mac);
// Where a local DSP configuration goes on the device: the 96 kHz file when the local path holds
// "96000", otherwise the 48 kHz one.
QString dspDeviceFile(const QString &localFile);
// A name taken from a folder listing: not empty, no path separator, not "." or "..", and one of
// the names the listing holds.
bool isListedFileName(const QString &name, const QStringList &listing);

// Everything the operator chose for one provisioning run.
struct Request
{
    QString hostName;     // from the bench discovery
    QString address;      // dotted quad of that device
    bool inCache = false; // the controller knows the device (its MAC address)
    QString mac;          // MAC text of the controller's record
    QString type;         // device type code
    QString prefix;       // device id prefix
    bool fixedSuffix = false;
    QString suffix; // typed suffix, used when fixedSuffix
    bool uploadI2s = false;
    QString i2sFile; // plain name in the I2S folder
    QStringList i2sListing;
    bool uploadDsp = false;
    QString dspFile; // plain name in the DSP folder
    QStringList dspListing;
};

// One run of the tool, or a step that fails without running it (empty arguments).
struct Step
{
    QString failText; // shown when this step fails
    QStringList arguments;
};

struct Plan
{
    QString failText;  // set when a check refuses the whole run; no step runs then
    QList<Step> steps; // run in order; the first failing step ends the run
};

// Checks the request and lists the steps. i2sFolder and dspFolder are the local folders'
// paths (the program folder's "config" and "dspCfg").
Plan plan(const Request &request, const QString &i2sFolder, const QString &dspFolder);

} // namespace Provisioning
