#pragma once

#include "offline/offlinedevice.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

#include <atomic>

class CDeviceDspData;
class JobCancel;

// Which device parameters an export writes, an import keeps and an archive load sends.
struct SelectedParams
{
    enum Flag {
        DevName,
        ChName,
        ChGain,
        SampleRate,
        SampleDepth,
        NetworkDelay,
        PacketSize,
        PtpPriority,
        PtpDscp,
        StreamDscp,
        Ip,
        Route,
        Dsp,
        MicGain,
        Power,
        FlagCount
    };

    bool devName = true;
    bool chName = true;
    bool chGain = true;
    bool sampleRate = true;
    bool sampleDepth = true;
    bool networkDelay = true;
    bool packetSize = true;
    bool ptpPriority = true;
    bool ptpDscp = true;
    bool streamDscp = true;
    bool ip = true;
    bool route = true;
    bool dsp = true;
    bool micGain = false;
    bool power = false;

    // Flag by number (the order above); a number outside 0..14 reads false and sets nothing.
    bool flag(int index) const;
    void setFlag(int index, bool on);
};

// One device of an archive, for the import dialog's tree.
struct ArchiveDeviceEntry
{
    QString devId;
    QString devModel;
    QString devName;
    int type = 0;
};

// The one offline project: its devices, the multicast streams they transmit, the parameter
// selection, and the per-model counters that number new devices.
//
// g_devListMutex guards the two lists. It is taken by instance() (while creating),
// destroyInstance(), insertDevice(), addMcast(), removeDevice(), removeMcast() and by the
// loaders while they put what they read into the project. Nothing processes events while
// holding it. The writers, the builders and clear() take no lock: they run where no offline
// worker is active.
class OfflineData : public QObject
{
    Q_OBJECT

public:
    // The program uses instance(); a separate object is only for tools and tests.
    explicit OfflineData(QObject *parent = nullptr);
    ~OfflineData() override;

    // The project, created on first use; never null.
    static OfflineData *instance();
    // Deletes the project; the next instance() makes a fresh, empty one.
    static void destroyInstance();

    // The live lists. Code that walks or edits them while a worker may use the project holds
    // g_devListMutex around that work.
    QList<Device_t *> *deviceList() { return &m_devices; }
    int deviceCount() const { return m_devices.size(); }
    QList<OfflineMcast *> *mcastList() { return &m_mcasts; }
    int mcastCount() const { return m_mcasts.size(); }

    // Inserts before index (clamped to 0..deviceCount()); the project takes the device.
    void insertDevice(Device_t *device, int index);
    void addMcast(const OfflineMcast &mcast);
    // Deletes the device when it is listed; otherwise changes nothing.
    void removeDevice(Device_t *device);
    // Deletes a listed device with everything that points at it: its streams leave the project's
    // list, and the other devices lose their unicast routes from it and their multicast routes
    // from it or to one of its stream addresses. False (nothing changes) when it is not listed.
    bool removeDeviceWithRoutes(Device_t *device);
    // Deletes every listed stream that OfflineMcast::sameStream() finds equal.
    void removeMcast(const OfflineMcast &mcast);
    // Deletes every device and stream; the selection and the counters stay.
    void clear();

    QString guiVersion() const { return m_guiVersion; }
    const SelectedParams &selectedParams() const { return m_selectedParams; }
    void setSelectedParams(const SelectedParams &params) { m_selectedParams = params; }
    // True when one of flags 0 to 12 of params is set.
    static bool anyParamSelected(const SelectedParams &params);
    // The last number given to a device of that model (0 when none).
    uint modelCounter(const QString &devModel) const { return m_modelCounters.value(devModel); }

    // Archive text of the whole project, with the selection applied. Empty when the project was
    // deleted while the event loop ran during the save (a valid archive never is).
    QString saveToJson();
    // saveToJson() written to path with writeArchiveFile().
    bool saveToFile(const QString &path, QString *errorText = nullptr);
    // Writes an archive text (UTF-8) through a temporary file that replaces path only once it is
    // complete, so a failed or interrupted write leaves the old file whole. An empty text (a save
    // cut short) is not written. On failure returns false with the reason in errorText.
    static bool writeArchiveFile(const QString &path, const QString &text, QString *errorText = nullptr);
    // Archive text of the listed devices, in project order; reports progress by signal. From a pool
    // job, cancel replaces the event loop of the pauses, and a cancel ends the write with an empty
    // text; the job's owner keeps the project until the job has returned.
    QString exportOnlineDevices(const QStringList &devIds, const JobCancel *cancel = nullptr);
    // The same with the given selection in place of the project's: an export's choice shapes only
    // its own file, never the project's later saves.
    QString exportDevices(const QStringList &devIds, const SelectedParams &params,
                          const JobCancel *cancel = nullptr);
    // Reads an archive file whole as UTF-8 text, refusing one above kMaxArchiveFileBytes before
    // reading it.
    enum class FileRead { Ok, CannotOpen, TooLarge };
    static constexpr qint64 kMaxArchiveFileBytes = 64 * 1024 * 1024;
    static FileRead readArchiveFile(const QString &path, QString *text, QString *errorText = nullptr);
    // Whether the text has the shape of an archive.
    static bool checkFile(const QString &text);
    static QList<ArchiveDeviceEntry> listArchiveDevices(const QString &text);
    // Appends every device of the archive to the project. For each model read, the counter
    // becomes the largest device number read (so new devices never repeat a loaded id). The
    // event loop runs while the devices are read; they join the project together at the end. A
    // device whose id the project or an earlier device of the file has gets a new one.
    void loadDevArray(const QString &text);
    // Appends the archive's devices whose id is listed. With cancel (a pool job reading into a
    // project of its own) the pauses wait on it instead of running the event loop, and a cancel
    // ends the read at once with nothing added.
    void importSelectedDevices(const QString &text, const QStringList &devIds,
                               const JobCancel *cancel = nullptr);
    // Takes every device and stream of other (which is left empty) after this project's own, with
    // its counters (the larger of the two per model) and its load reports. A device of other whose
    // id this project has already gets a new one, named among the renamed devices.
    void adoptFrom(OfflineData &other);
    // The ids of the devices of the last load whose archive held more than a device can (DSP
    // configurations beyond the limit, lists longer than their counts): those parts were left out.
    QStringList cutDevices() const { return m_cutDevices; }
    // The DSP configurations of the last load that the DSP model refused, per device id in file
    // order: each stays in its device, empty, under its name (quoted; unnamed ones by position).
    QList<QPair<QString, QStringList>> emptiedDspConfigs() const { return m_emptiedConfigs; }
    // The devices of the last load whose id an earlier device already had, as (id in the file,
    // new id), in file order.
    QList<QPair<QString, QString>> renamedDevices() const { return m_renamedDevices; }
    // The devices of the last load with texts that are no address where the file holds one, per
    // device id in file order with the keys: those addresses were left empty, such streams out.
    QList<QPair<QString, QStringList>> badAddresses() const { return m_badAddresses; }
    // What the user is told after a load: the renamed and the cut devices and the emptied DSP
    // configurations, one line each; empty when the file was taken whole.
    QString loadNotes() const;

    // Whether devices of that model keep DSP configurations in a project and its archives: model
    // list 9 without the large-matrix hosts.
    static bool modelKeepsDsp(const QString &model);

    // A new device from a catalogue entry (with "type") and the model's "Config-" texts. The
    // caller inserts it.
    Device_t *createOfflineDevice(const QString &entryText, const QStringList &configTexts);
    // A copy of source under the model's next number; the caller inserts it after source. The
    // event loop runs between DSP configurations; null when the project was deleted meanwhile.
    Device_t *copyDevice(const Device_t *source);
    // Gives every device the defaults of the parameters that the selection leaves out.
    void setupChannels();

signals:
    void signal_upDateLoadingText(QString text);
    void signal_upDateProgressBar();

private:
    struct LoadContext;

    QString writeArchive(const QStringList *onlyIds, bool exporting, SelectedParams params,
                         const JobCancel *cancel = nullptr);
    static QJsonObject devDetailToJson(const Device_t &dev, const SelectedParams &p);
    static QJsonObject channelDataToJson(const Device_t &dev, const SelectedParams &p);
    static QJsonArray mcastToJson(const QList<OfflineMcast *> &mcasts);
    static QJsonObject devRouteToJson(const Device_t &dev, const SelectedParams &p);
    static QJsonObject dspToJson(const QList<CDeviceDspData *> &configs, int currentDspId);

    // The readers fill a device that is not yet in the project; the loader adds it at the end.
    void loadDevices(const QString &text, const QStringList *onlyIds, const JobCancel *cancel);
    // Called with g_devListMutex held, before the loaded devices join the project.
    void giveRepeatedIdsNewOnes(const QList<Device_t *> &loaded, LoadContext &ctx);
    static void readDevDetail(const QJsonObject &obj, Device_t *dev, LoadContext &ctx);
    // The catalogue part of a device, as an archive's "devListInfo" and a catalogue entry carry it.
    static void readDevListInfo(const QJsonObject &obj, DevListInfo &info);
    static void readChannelData(const QJsonObject &obj, Device_t *dev);
    static void readMcastList(const QJsonObject &devDetail, Device_t *dev, LoadContext &ctx);
    static void readDevRoute(const QJsonObject &obj, Device_t *dev, LoadContext &ctx);
    // The configurations the DSP model refused (kept empty), by quoted name or position.
    static QStringList readDsp(const QJsonValue &part, Device_t *dev);

    QString nextDeviceId(const QString &devModel);
    // A configuration with the detail's channel counts and device information, nothing else.
    static CDeviceDspData *newDspConfig(const OfflineDevDetail &detail);
    // Index 0 with empty name and default channels, and its "curConfig" twin (index -1).
    static void appendDefaultDspPair(Device_t *dev);

    SelectedParams m_selectedParams;
    QList<Device_t *> m_devices;
    QString m_guiVersion;
    QList<OfflineMcast *> m_mcasts;
    QMap<QString, uint> m_modelCounters;
    QStringList m_cutDevices;
    QList<QPair<QString, QString>> m_renamedDevices;
    QList<QPair<QString, QStringList>> m_emptiedConfigs;
    QList<QPair<QString, QStringList>> m_badAddresses;
};

// The project (null until first use). Read it through OfflineData::instance() where it may not
// exist yet.
extern std::atomic<OfflineData *> g_offlineData;
// Guards the project's device and multicast lists; not recursive.
extern QMutex g_devListMutex;

// The first device of the project with exactly that id, or null. The project must exist; no
// lock is taken.
Device_t *getOfflineDevice(const QString &devId);
