#pragma once

#include "core/devdetail.h"

#include <QHash>
#include <QJsonArray>
#include <QMap>
#include <QReadWriteLock>

#include <functional>

// The program-wide cache of what the windows show about online devices and streams. One
// reader/writer lock (not re-entrant) guards every member: shared for reads, exclusive for
// changes. The device and stream lists change only in the GUI thread (device events); records
// are updated field by field from any thread through updateDevDetail().
class DeviceRegistry
{
public:
    QString curIp;
    QList<s_local_adapter> localAdapterList;
    QList<s_dev_detail> devDetailList;
    QList<s_mcast_stream> mcastStreamList;
    QMap<QString, s_unit_info> qhbUnitMap;
    QMap<QString, s_unit_info> qhuUnitMap;
    QMap<QString, uint32_t> companionIpMap;
    mutable QReadWriteLock lock;

    // Inserts before the first record whose name is not less than the new one's.
    void insertDevDetail(const s_dev_detail &detail);
    // Removes the first record of that id; false when there was none.
    bool removeDevDetail(const QString &devId);
    void insertMcastStream(const s_mcast_stream &stream);
    bool removeMcastStream(uint32_t dstIp);
    QList<s_dev_detail> devDetailListCopy() const;
    // The device id whose companion board has this address, or an empty text.
    QString devIdOfCompanion(uint32_t ip) const;
    void clear();

    // Position of the first record of an id, -1 when none; the lock must be held (shared or
    // exclusive). O(1) while the list is changed only through the members above.
    int indexOfDevId(const QString &devId) const;

private:
    // First position of each id, rebuilt under the exclusive lock after each insertion or removal;
    // not used while its size differs from the list's (a list changed behind the registry's back).
    void reindex();
    QHash<QString, int> m_firstIndex;
    int m_indexedSize = -1;
};

// Created before main and never destroyed.
extern DeviceRegistry *const g_deviceRegistry;

// A copy of the device's record; a default record (empty devId) when no record has that id.
// caller and line name the call site for the reader only.
s_dev_detail getDevDetail(const QString &devId, const char *caller = nullptr, int line = 0);
// Runs update on the device's record under the exclusive lock; false, and nothing run, when no
// record has that id. update must not reach the registry again (the lock is not re-entrant).
bool updateDevDetail(const QString &devId, std::function<void(s_dev_detail &)> update);
// A copy of the first record with that address; a default record when none.
s_dev_detail getDevDetailByIp(uint32_t ip);
// A copy of the first announced stream of that group; an empty record (chNum 0) when none.
s_mcast_stream getMcastStream(uint32_t dstIp);

// Channel-name list updaters: each element {"id": decimal text, "name"} of arr sets that entry
// when the id is inside the list; the list never grows.
void setTxChNamesFromArr(const QJsonArray &arr, s_dev_detail &detail);
void setRxChNamesFromArr(const QJsonArray &arr, s_dev_detail &detail);
void setPhyTxChNamesFromArr(const QJsonArray &arr, s_dev_detail &detail);
void setPhyRxChNamesFromArr(const QJsonArray &arr, s_dev_detail &detail);
// Sets entry index of list when it is inside the list; false otherwise.
bool setListEntry(QStringList &list, int index, const QString &value);
