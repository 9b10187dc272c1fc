#pragma once

#include "core/devdetail.h"
#include "core/devicesend.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QString>

#include <cstdint>

struct DspDeviceInfo;

// Request texts of the DSP window (compact JSON, sorted keys, every value a string).
namespace DspRequests {
QString getVersion();
QString getCustomStr();
QString getVolumeDb();
QString getVolumeDbBatchIn(int idStart);
QString getVolumeDbBatchOut(int idStart);
QString getCpuUsage();
QString getConfig();
// A request for the TCP link with "devId" spliced in as its first key:
// {"ops":"getConfig"} with devId D becomes {"devId":"D", "ops":"getConfig"}. An empty object
// gives {"devId":"D"}; a text that is not an object gives an empty text (nothing is sent).
QString withDevId(const QString &devId, const QString &message);
// The "getConfig" reply of the models whose configuration the window builds itself: every
// crosspoint off at 0 dB, 16 plain groups.
QString localConfigReply(int sampleRate, int inNum, int outNum);
} // namespace DspRequests

// Which models the window treats apart.
namespace DspModels {
// No TCP link; the configuration is built locally and only the matrix page shows.
bool usesLocalConfig(const QString &model);
// Polled with the batch level requests for the visible meter window.
bool usesBatchMeters(const QString &model);
// Reached at the registry's second address of the device instead of the record's.
bool usesSecondAddress(const QString &devModel);
// Where the device's DSP service answers at this moment, looked up as a request leaves: the
// device's own address or its companion board's; 0 while the device is gone or the board unknown.
uint32_t currentAddress(const QString &devId, const QString &devModel);
// The board a request to the device's DSP service names: the device or its companion board.
DeviceTarget target(const QString &devId, const QString &devModel);
} // namespace DspModels

// What a reply of the DSP service means to the window.
namespace DspReplies {
// The filter of the window's reply routing: a DSP tag ("dspUiTag"/"superMatrixUiTag") or a
// serial-bridge answer, for this device.
bool isForWindow(const QJsonObject &reply, const QString &devId);
// Copies a "getVersion" reply into info.
void applyVersion(const QJsonObject &reply, DspDeviceInfo *info);
// The device's channel counts agree with what its DSP reported (USB channels aside).
bool countsMatch(const s_dev_detail &record, const DspDeviceInfo &info, int usbIn, int usbOut);
// Number of entries of the reply's config.nodeArr.
int nodeCount(const QJsonObject &reply);
// The configuration of a "getConfig" reply has the channels the device reported: its input bank
// (the first node) chNumIn channels, its output banks (the later ones) chNumOut together.
bool banksMatch(const QJsonObject &reply, const DspDeviceInfo &info);
// Whether the reply's configuration has an input bank first and an output bank after it: only
// then can its channels be told apart from the device's (anything else is damaged).
bool hasBanks(const QJsonObject &reply);
} // namespace DspReplies

// While the device runs a configuration of another channel layout than the one shown (or one the
// window could not read), a control would act on another channel or setting than it names: only
// reads go.
namespace DspLayoutHold {
// Whether a request (its "ops"; empty for a text that is not a JSON request, such as a serial
// bridge command) may leave while the layout differs: reads only.
bool allowed(const QString &ops);
// What a page tells when it does not send a change for that reason.
QString notSentMessage();
} // namespace DspLayoutHold

// When the device was last heard, on a monotonic clock (a wall clock would never report a device
// silent since before midnight).
class DspSilenceClock
{
public:
    static constexpr qint64 kSilentMs = 30000;

    DspSilenceClock();
    void markSeen() { markSeenAt(nowMs()); }
    // Silent: heard at least once and not for more than kSilentMs.
    bool isSilent() const { return isSilentAt(nowMs()); }
    bool heard() const { return m_lastSeenMs >= 0; }

    // The same against a given time of nowMs()'s clock (for tests).
    void markSeenAt(qint64 ms) { m_lastSeenMs = ms; }
    bool isSilentAt(qint64 ms) const { return m_lastSeenMs >= 0 && ms - m_lastSeenMs > kSilentMs; }
    qint64 nowMs() const { return m_clock.elapsed(); }

private:
    QElapsedTimer m_clock;
    qint64 m_lastSeenMs = -1;
};
