#pragma once

// The export of online devices into a project file: a job on the thread pool that reads what the
// records do not hold from each device and writes the file, and the run that starts it and
// watches it with a watchdog.

#include "app/jobcancel.h"
#include "core/devdetail.h"
#include "core/devicesend.h"
#include "offline/offlinedata.h"

#include <QFutureWatcher>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

class QTimer;

// What the job needs of one selected device, taken in the GUI thread before it starts. Its
// address is not among it: each request looks it up as it leaves.
struct ExportDeviceSource
{
    QString devId;
    s_dev_detail detail; // the registry's cached record
    QString name;        // announced name
    quint16 port = 0;    // control port
    int dscp = 0;
    int phyChNumRx = 0;
    int phyChNumTx = 0;
};

// The device side of the job: blocking exchanges, called from the job's thread only. A request
// names its device; the address is looked up as it leaves, and an answer counts only while the
// device still holds the address it came from.
class ExportTransport
{
public:
    virtual ~ExportTransport();
    // Where the device is now (0: nowhere a request may go); for the log's lines.
    virtual uint32_t addressOf(const DeviceTarget &to) = 0;
    // One UDP request and its reply text, or an "ERR:" text.
    virtual QString udp(const QString &request, const DeviceTarget &to, quint16 port) = 0;
    // Opens the DSP link (TCP port 8999) to where the device is now; false when it has no
    // address or takes no connection.
    virtual bool openDsp(const DeviceTarget &to) = 0;
    // One request on the open link; its reply or an error text (also once the device has left
    // the address the link goes to: nothing more is sent on it).
    virtual QString dsp(const QString &request) = 0;
    virtual void closeDsp() = 0;
    // The job's stop: a wait for an answer may end early once it is set.
    virtual void setCancel(JobCancel::Ptr cancel) { Q_UNUSED(cancel) }
};

// Real sockets: a fresh UDP socket per request, one TCP connection per device.
std::unique_ptr<ExportTransport> makeSocketExportTransport();

struct ExportResult
{
    int devices = 0; // selected
    int failed = 0;  // devices with a failure line
    int written = 0; // devices in the file
    bool fileWritten = false;
    bool stopped = false; // by the watchdog: nothing written
    QString fileError;
};
Q_DECLARE_METATYPE(ExportResult)

class OnlineExportJob : public QObject
{
    Q_OBJECT

public:
    // project: the records built for the online devices; it must live until run() returns.
    OnlineExportJob(OfflineData *project, QList<ExportDeviceSource> sources, const SelectedParams &params,
                    QString filePath, std::unique_ptr<ExportTransport> transport);
    ~OnlineExportJob() override;

    // The whole job, in the calling (pool) thread.
    ExportResult run();
    // Any thread: the job ends at its next step (a pause ends at once), writes nothing and
    // reports nothing more.
    void stop() { m_stop->cancel(); }
    bool isStopped() const { return m_stop->isCancelled(); }
    // Advances whenever the job gets on; the watchdog reads it.
    int progress() const { return m_progress; }
    // Set once the file stage holds a large-matrix device (the watchdog waits longer then).
    bool slowWrite() const { return m_slowWrite; }
    // Pauses between pages and between devices (ms); tests shorten them.
    void setPauses(int pageMs, int deviceMs);

signals:
    void signal_appendDetailLog(QString text, bool ok);
    void signal_upDateLoadingText(QString text);
    // One step of the loading overlay's bar.
    void signal_upDateProgressBar(int value);

private:
    struct DeviceRun;

    void advance() { ++m_progress; }
    void line(DeviceRun &run, const QString &text, bool ok);
    // " ip = " and the device's address now, for a failure line.
    QString where(const DeviceRun &run) const;
    // Sleeps ms in small slices; false when stopped meanwhile.
    bool pause(int ms);
    // Each returns false when the device ends here (no completion).
    bool readAddress(DeviceRun &run);
    bool readPtp(DeviceRun &run);
    bool readLevels(DeviceRun &run, bool mutes);
    bool readMicInfo(DeviceRun &run);
    // The channel names as the device holds them now (no announcement carries them).
    bool readChannelNames(DeviceRun &run);
    void readDsp(DeviceRun &run);
    bool readDspSteps(DeviceRun &run);
    // One stored program into the device's list (an old-version one converted); false with the
    // reason when it cannot be taken.
    bool readProgram(DeviceRun &run, const QString &storedName, const QJsonObject &versionReply, QString *why);
    void writeFile(const QStringList &done, ExportResult *result);

    OfflineData *m_project;
    QList<ExportDeviceSource> m_sources;
    SelectedParams m_params;
    QString m_filePath;
    std::unique_ptr<ExportTransport> m_transport;
    const JobCancel::Ptr m_stop = JobCancel::make();
    std::atomic<int> m_progress{0};
    std::atomic<bool> m_slowWrite{false};
    int m_pageMs = 20;
    int m_deviceMs = 50;
};

// Ticks without progress that fail the export (500 ms each).
class ExportWatchdog
{
public:
    static constexpr int kMaxIdle = 15;
    static constexpr int kMaxIdleSlowWrite = 50;

    // True on the tick that fails the export.
    bool tick(int progress, bool slowWrite);
    void reset();

private:
    int m_last = -1;
    int m_idle = 0;
};

// One export at a time: the job on the global pool, the watchdog in the calling (GUI) thread.
// After a watchdog failure the job is told to stop; discard runs only once the job has returned,
// then finished() reports.
class OnlineExportRun : public QObject
{
    Q_OBJECT

public:
    explicit OnlineExportRun(QObject *parent = nullptr);
    ~OnlineExportRun() override;

    void setTickMs(int ms) { m_tickMs = ms; }
    void setPauses(int pageMs, int deviceMs);
    bool isRunning() const { return m_job != nullptr; }
    // Whether the job of the current run has returned.
    bool jobReturned() const { return m_returned; }
    // False (nothing started) while a run is going. The run keeps project, the records the job
    // fills, until the job has returned. discard: drops the offline project after a failure.
    bool start(std::unique_ptr<OfflineData> project, QList<ExportDeviceSource> sources,
               const SelectedParams &params, const QString &filePath,
               std::unique_ptr<ExportTransport> transport, std::function<void()> discard);
    // Stops a running job and waits for it; nothing more is reported.
    void cancel();

signals:
    void signal_appendDetailLog(QString text, bool ok);
    void signal_upDateLoadingText(QString text);
    void signal_upDateProgressBar(int value);
    // The watchdog gave up (the job is still winding down).
    void signal_watchdogFailed();
    void signal_finished(ExportResult result);

private:
    void onTick();
    void onJobReturned();

    QTimer *m_timer = nullptr;
    OnlineExportJob *m_job = nullptr;
    std::unique_ptr<OfflineData> m_project;
    QFutureWatcher<ExportResult> m_watcher;
    ExportWatchdog m_watchdog;
    std::function<void()> m_discard;
    bool m_failed = false;
    bool m_returned = false;
    int m_tickMs = 500;
    int m_pageMs = 20;
    int m_deviceMs = 50;
};
