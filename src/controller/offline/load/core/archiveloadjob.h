#pragma once

// The archive load job: pushes the ticked categories of each archived device to the online device
// chosen for it, one request at a time, in two passes (everything but multicast receive routes and
// IP settings first; then those routes, which need the streams of every transmitter, and last the
// IP settings, which may move a device). Everything it needs of the world goes through
// ArchiveLoadEnv, so tests run it against a fake.

#include "core/devicesend.h"
#include "offline/offlinedata.h"
#include "pvo_lib/DevManager.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <random>

// One DSP configuration of an archived device, as the load sends it.
struct LoadProgram
{
    QString name;
    int index = 0;
    QJsonObject config; // the "config" object of the configuration's JSON form
};

// What the load reads of one archived device. Copied from the project in the GUI thread before the
// job starts, so the project may change or go while the job runs.
struct ArchivedDevice
{
    Device_t records; // everything but the DSP configurations
    QList<LoadProgram> programs;
    // The device has DSP to load: its archive held a DSP part, or it holds configurations.
    bool hasDsp = false;
    // What of the DSP part the archive reader refused (Device_t::dspRefused): none of it is sent.
    QStringList refusedDsp;

    // The copy; the DSP configurations are written as g_archiveTransfer says.
    static std::shared_ptr<const ArchivedDevice> copyOf(const Device_t &dev);
};
using ArchivedDevices = QMap<QString, std::shared_ptr<const ArchivedDevice>>;

// The online device as the job sees it (a copy of its library record). Its address is not among
// it: each request looks it up as it leaves.
struct LoadTarget
{
    QString devId;
    QString name;
    quint16 port = 0;
    int sampleRate = 0;
    int pFrameNum = 0;
    QList<int> routedRxChannels;                // receive channels that have a route
    QList<QPair<QString, uint32_t>> ownStreams; // name and group of each own multicast stream
};

class ArchiveLoadEnv
{
public:
    virtual ~ArchiveLoadEnv() = default;

    // The copy of the archived device; null when the project has no such device.
    virtual const ArchivedDevice *archived(const QString &devId) = 0;
    // The online device's record, read afresh; false when the library no longer holds it.
    virtual bool target(const QString &onlineDevId, LoadTarget *out) = 0;
    virtual bool registryKnows(const QString &devId) = 0;
    // The announced stream of that group; false when none.
    virtual bool announcedStream(uint32_t group, s_sdp *out) = 0;
    // Where a board of a device is now; 0 when nothing may go there (for a request's own text, a
    // log line, or the answers a "setIp" may come from).
    virtual uint32_t addressOf(const DeviceTarget &to) = 0;

    // One request and its answer, to where the board is as it leaves. The answer is taken from
    // that address while the board still holds it, or from one of alsoFrom; with namedDevId set,
    // also from any sender whose answer names that device (a "setIp" from an automatic address).
    // Returns the answer, or a text starting with "ERR:" (also when the board has no address).
    virtual QString udp(const QString &text, const DeviceTarget &to, quint16 port, int timeoutMs,
                        const QList<uint32_t> &alsoFrom = {}, const QString &namedDevId = QString()) = 0;
    // One framed request and its answer on TCP port 8999, connected to where the board is; the
    // answer counts only while the board still holds that address. An "ERR:" text on failure.
    virtual QString tcp(const QString &text, const DeviceTarget &to) = 0;
    // A datagram without waiting for an answer; nothing goes while the board has no address.
    virtual void sendOnly(const QString &text, const DeviceTarget &to, quint16 port) = 0;
    // A "setIp" for the device is about to go out (its answer may come from elsewhere).
    virtual void expectSetIp(const QString &devId) = 0;
    // The "setIp" gives the device the fixed address ip: heard there, it has moved.
    virtual void expectMove(const QString &devId, uint32_t ip)
    {
        Q_UNUSED(devId)
        Q_UNUSED(ip)
    }
    // The answer (or failure text) to a "setIp" of the device, as the IP page's answer is taken:
    // a yes marks it as moving, a refusal expects it nowhere.
    virtual void setIpAnswered(const QString &devId, const QString &reply)
    {
        Q_UNUSED(devId)
        Q_UNUSED(reply)
    }
    virtual void wait(int ms) = 0;
    virtual uint32_t randomSeed() = 0;
    // The job's owner wants it to end: nothing more is sent or reported.
    virtual bool cancelled() { return false; }

    // Reports.
    virtual void clearLog() = 0;
    virtual void setMaxProgress(int steps) = 0;
    virtual void progress() = 0;
    virtual void line(const QString &text, bool ok) = 0;
};

struct ArchiveLoadOutcome
{
    bool cancelled = false;
    bool aborted = false;
    QString abortMessage; // the aborting check's text
    QStringList failed;   // "<device name>: <request>" of every failed step (or device not loaded)
    qint64 elapsedMs = 0;
};

class ArchiveLoadJob
{
    Q_DECLARE_TR_FUNCTIONS(ArchiveLoadJob)

public:
    // devMap: archived devId -> online devId (empty values are skipped); both copied here.
    ArchiveLoadJob(ArchiveLoadEnv *env, const QMap<QString, QString> &devMap, const SelectedParams &params);

    ArchiveLoadOutcome run();

    static constexpr quint16 kGpioPort = 9992;
    static constexpr quint16 kSettingsPort = 9994;
    static constexpr quint16 kStreamPort = 9995;
    static constexpr quint16 kGpioUnitPort = 12000;
    static constexpr int kTimeoutMs = 1000;
    static constexpr int kLongTimeoutMs = 3000;
    static constexpr int kStreamWaitMs = 500;
    static constexpr int kPassWaitMs = 1000;
    static constexpr int kEndWaitMs = 500;
    static constexpr int kProgramWaitMs = 20;

    // Progress steps of a run: per chosen device one per ticked category (the sample-rate check
    // has none; routes have two, one per pass) and one for GPIO.
    static int stepCount(const QMap<QString, QString> &devMap, const SelectedParams &params,
                         const std::function<const ArchivedDevice *(const QString &)> &archived);
    // The address part of "a.b.c.d/N" (or "a.b.c.d"); 0 when it is not a dotted IPv4 address.
    static uint32_t addressOf(const QString &ipAndMask);

private:
    // A stream this run created, by its archived address and name.
    struct Created
    {
        s_sdp sdp{};
    };

    bool pass1(const QString &archivedId, const QString &onlineId);
    void pass2(const QString &archivedId, const QString &onlineId);
    bool gpio(const Device_t &dev, const LoadTarget &t);
    void channelNames(const Device_t &dev, const LoadTarget &t);
    void channelGains(const Device_t &dev, const LoadTarget &t);
    void routes(const Device_t &dev, const QString &onlineId);
    bool dsp(const ArchivedDevice &archived, const LoadTarget &t);
    void mcastRoutes(const Device_t &dev, const LoadTarget &t);
    void ipSettings(const Device_t &dev, const QString &onlineId, const LoadTarget &t);

    // Sends over UDP and judges the answer; a failure becomes a red line and an entry of failed.
    bool request(const LoadTarget &t, const QString &text, quint16 port, int timeoutMs,
                 const QList<uint32_t> &alsoFrom = {}, const QString &namedDevId = QString(),
                 QString *replyOut = nullptr);
    bool tcpRequest(const LoadTarget &t, const QString &text);
    // A stored program of the device deleted; one already absent counts as deleted.
    bool deleteProgram(const LoadTarget &t, const QString &name);
    void fail(const LoadTarget &t, const QString &what, const QString &why);
    // A failure's reason as the user reads it: the device's own answer, or a transport's text in
    // the user's language.
    static QString reasonText(const QString &why);
    void report(const LoadTarget &t, const QString &text);
    // A chosen device that cannot be loaded (not in the project, or no longer online); once each.
    void notLoaded(const QString &archivedId, const QString &onlineId, const QString &why);
    void abort(const QString &message);
    QString newGroup();
    static QString streamKey(const QString &address, const QString &name);

    ArchiveLoadEnv *m_env;
    QMap<QString, QString> m_devMap;
    SelectedParams m_params;
    ArchiveLoadOutcome m_out;
    QMap<QString, Created> m_created;
    QList<uint32_t> m_newGroups;
    QStringList m_notLoaded; // online ids already reported by notLoaded()
    std::mt19937 m_random;
    bool m_seeded = false;
};
