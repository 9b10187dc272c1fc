#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <cstdint>

// Fixed address settings of a device, as "getIp" reports them.
struct s_fixed_ip
{
    QString ip;
    QString gw;
    QString dns;
};

// The window-side record of one online device. A plain value: copies and moves act member by
// member. Addresses are IPv4 in host order.
struct s_dev_detail
{
    QString devId;
    QString name;
    uint32_t ip = 0;
    int port = 0;
    // Whether its address is in question or in dispute (DeviceAccounts::State, as the windows
    // were last told), and the other address it is heard at meanwhile.
    int addressState = 0;
    uint32_t heardAlsoAt = 0;
    QStringList txChNameList;
    QStringList rxChNameList;
    QStringList phyTxChNameList;
    QStringList phyRxChNameList;
    QList<int> rxPhyMuteArray;
    QList<int> txPhyMuteArray;
    QList<float> rxPhyGainList;
    QList<float> txPhyGainList;
    QList<int> micGainList;
    QList<int> powerList;
    int sampleRate = 0;
    int sampleByteNum = 0;
    QString version;
    QString subVersion;
    QString model;
    QString devModel;
    QString customOemType;
    QString oemCode;
    QString macAddr;
    QStringList sampleRateArr;
    QStringList packetTimeDivArr;
    int ptpPriority = -1;
    int ptpDomain = -1;
    int ptpDscp = -1;
    int dscp = -1;
    QString temperature;
    int isFixedIp = 0;
    s_fixed_ip fixedIp;
    int routeLock = 0;
    int devLock = 0;
    int dspLock = 0;
    bool hasPassword = false;
    QStringList customStrList;
};
using DevDetail_t = s_dev_detail;

// The registry's copy of one SAP-announced multicast stream.
struct s_mcast_stream
{
    QString name;
    uint32_t srcIp = 0;
    uint32_t dstIp = 0; // the multicast group
    int port = 0;
    int chNum = 0;
    int sampleRate = 0;
    QString sdp;
    QStringList chLabels;
};

// Address and channel counts of one unit of a large-matrix host.
struct s_unit_info
{
    uint32_t ip = 0;
    int chNumRx = 0;
    int chNumTx = 0;
};

// One usable local IPv4 address and the human-readable name of its interface.
struct s_local_adapter
{
    QString ip;
    QString name;
};

Q_DECLARE_METATYPE(s_dev_detail)
