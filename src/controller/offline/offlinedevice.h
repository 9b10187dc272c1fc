#pragma once

// The records of one offline device. Plain data: the pages change them in place in the GUI
// thread; the project (OfflineData) owns every Device_t of its list.

#include "pvo_lib/DevManager.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <cstdint>

class CDeviceDspData;

// What a device can hold, for the counts and lists read from files: channel counts as the
// library's tables (0 to 4096), and the stored DSP configurations of a device (its 21 program
// slots, a default configuration per sample rate and the live one).
constexpr int kMaxChannelCount = LIB_TABLE_SIZE;
// The streams a device transmits, as the library's table: a transmit channel may go out in
// several streams, so a device's own streams are not bounded by its channels. The export, the
// writer and the reader hold to it alike.
constexpr int kMaxOwnStreams = LIB_TABLE_SIZE;
// The multicast routes of a device: a receive channel may take its source from more than one slot
// of the streams it receives, so these are not bounded by its channels either.
constexpr int kMaxMcastRoutes = LIB_TABLE_SIZE;
constexpr int kMaxDspConfigs = 32;

// The per-channel lists of a device. The four name lists have one entry per channel; the gain and
// mute lists one per analog channel. micGainList and powerList are often empty (archives never
// carry them): read them through micGainAt() and powerAt().
struct ChannelData
{
    QStringList phyRxChNameList; // analog inputs
    QStringList phyTxChNameList; // analog outputs
    QStringList rxChNameList;    // network receive channels
    QStringList txChNameList;    // network transmit channels
    QList<int> rxPhyMuteArray;   // 1 = muted
    QList<int> txPhyMuteArray;
    QList<float> rxPhyGainList; // dB
    QList<float> txPhyGainList;
    QList<int> micGainList; // preamp gain step per analog input
    QList<int> powerList;   // phantom power per analog input, not 0 = on

    // Preamp step and phantom power of analog input i; 0 (off) when the list has no such entry.
    int micGainAt(int i) const { return micGainList.value(i, 0); }
    int powerAt(int i) const { return powerList.value(i, 0); }
};

// One multicast stream transmitted by an offline device.
struct OfflineMcast
{
    QString mcastName;
    QList<int> srcChIdArr; // the transmitting device's channel ids
    uint32_t chNum = 0;
    uint32_t isFixIp = 0; // 0 automatic group address, 1 typed
    uint32_t sampleRate = 48000;
    QString ip; // the group address
    uint16_t port = 0;
    QString srcDevId;

    // The project's notion of the same stream: address, channel count, fixed flag, channels and
    // port; name, rate and sender are not compared.
    bool sameStream(const OfflineMcast &other) const;
};

// One unicast route into an offline device.
struct OfflineUcastRoute
{
    QString srcDevId;
    int srcChId = 0;
    int dstChId = 0;
};

// One multicast route into an offline device.
struct OfflineMcastRoute
{
    QString mcastName;
    QString srcDevId;
    s_sdp sdp{};
    int srcChId = 0;
    int dstChId = 0;
};

// One GPIO entry of an offline device.
struct GpioInfo
{
    int direction = 0;
    int type = 0;
    int enable = 0;
    int triggerType = 0;
    int channelDirection = 0;
    int channelId = 0;
    int programId = 0;
    int inputChId = 0;
    int outputChId = 0;
    int gainStepIndex = 0;
    QString customCmd;
};

// Address and channel counts of one unit of a large-matrix host (host order address).
struct UnitAddress
{
    uint32_t ip = 0;
    uint32_t chNumRx = 0;
    uint32_t chNumTx = 0;
};

// What the catalogue says of the device's model.
struct DevListInfo
{
    QList<int> sampleRateList;   // Hz
    QList<float> packetTimeList; // ms
    int chNumRx = 0;
    int chNumTx = 0;
    int phyChNumRx = 0;
    int phyChNumTx = 0;
    int usbInNum = 0;
    int usbOutNum = 0;
    QString model;
    QString oemModel;
    QString iconUrl;
    QString version;
    QString type; // decimal device type number of the catalogue
};

// The detail part of an offline device, with its settings and the streams it transmits.
struct OfflineDevDetail : ChannelData
{
    OfflineDevDetail() = default;
    ~OfflineDevDetail();
    OfflineDevDetail(const OfflineDevDetail &) = delete;
    OfflineDevDetail &operator=(const OfflineDevDetail &) = delete;

    ChannelData &channelData() { return *this; }
    const ChannelData &channelData() const { return *this; }
    // Deletes the device's own multicast streams.
    void clearMcastList();

    QString devId;
    QString devName;
    QString version;
    QString subVersion;
    QString devModel; // model code shown to the user; stem of devId
    QString model;
    QString oemModel;
    QString customType;
    int canGpio = 0; // number of GPIO entries
    int sampleRate = 48000;
    int sampleByteNum = 3;
    float packetTime = 0.25f; // ms
    int pFrameNum = 12;       // may be 0 after a load: divide through packetsPerSecond()
    int delayMs = 5;
    int sampleBitDepth = 24;
    int ptpDscp = 46;
    int dscp = 34;
    int isFixIp = 0;
    int chNumRx = 0;
    int chNumTx = 0;
    int phyChNumRx = 0;
    int phyChNumTx = 0;
    int usbInNum = 0;
    int usbOutNum = 0;
    int ptpPriority = 128;
    QString ipAndMask; // a.b.c.d/N
    QString gateway;
    QString dns;
    QList<OfflineMcast *> mcastList; // owned
};

// One device of an offline project. Owns its routes, streams and DSP configurations.
struct Device_t : OfflineDevDetail
{
    Device_t() = default;
    ~Device_t();

    // Deletes the routes into the device.
    void clearRoutes();
    // Deletes the DSP configurations.
    void clearDspConfigs();

    QList<OfflineUcastRoute *> ucastRouteList; // owned
    QList<OfflineMcastRoute *> mcastRouteList; // owned
    QList<CDeviceDspData *> dspConfigList;     // owned; "curConfig" (index -1) is the live one
    DevListInfo devListInfo;
    QList<GpioInfo> gpioInfoList;
    QMap<QString, UnitAddress> qhbUnits; // device id -> "QHB32-" unit of a large-matrix host
    QMap<QString, UnitAddress> qhuUnits; // device id -> "QHU24-" unit
    int currentDspId = 0;
    bool dspValid = true;
    // Read from an archive that held a DSP part for the device (absent, the load has none to send).
    bool dspInArchive = false;
    // What of that part the DSP model refused (each configuration left empty), as the reports name
    // it; a load sends none of the device's DSP then.
    QStringList dspRefused;
};

// The type an offline device shows, from the OEM model code the page reads (the catalogue's or the
// detail's): that code, or else the device's model code, since an entry's empty "oemModel" means
// its model (and a copy keeps it empty).
QString offlineDeviceType(const Device_t &dev, const QString &oemModel);

// Packets per second of a stream of that rate and frames per packet (integer division); 0 when
// either is not positive, so a record read without "pFrameNum" never divides by zero.
int packetsPerSecond(int sampleRate, int pFrameNum);
