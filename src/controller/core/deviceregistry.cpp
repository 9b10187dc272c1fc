/*
 * Keeps the device and stream lists sorted by name and answers lookups by id or address with
 * copies, so a caller never holds a reference into the shared lists. Inserting, removing and
 * clearing devices rebuild an id-to-position index under the same exclusive lock, and id lookups
 * try that index before scanning. Address lookups scan their list or map. indexOfDevId() and
 * reindex() take no lock and rely on their caller's, while the name-list setters work only on the
 * record they are given.
 */
#include "deviceregistry.h"

#include <QJsonObject>

// Initialised with this file's statics, so a static initialiser in another source file must not
// use it: the order between files is unspecified.
DeviceRegistry *const g_deviceRegistry = new DeviceRegistry;

namespace {

// With names "A" and "C", "B" goes to 1, and a second "C" also goes to 1, ahead of its equal. A
// name greater than all others goes to the end.
template<typename T> int namePosition(const QList<T> &list, const QString &name)
{
    for (int i = 0; i < list.size(); ++i) {
        if (!(list.at(i).name < name))
            return i;
    }
    return list.size();
}

// A decimal text as int; anything else (a JSON number included) reads as 0.
int textToInt(const QJsonValue &v)
{
    bool ok = false;
    const int n = v.toString().toInt(&ok);
    return ok ? n : 0;
}

void setNamesFromArr(const QJsonArray &arr, QStringList &list)
{
    // An element without a name sets its entry to an empty text.
    for (const QJsonValue &element : arr) {
        const QJsonObject o = element.toObject();
        setListEntry(list, textToInt(o.value(QLatin1String("id"))),
                     o.value(QLatin1String("name")).toString());
    }
}

} // namespace

void DeviceRegistry::insertDevDetail(const s_dev_detail &detail)
{
    QWriteLocker locker(&lock);
    devDetailList.insert(namePosition(devDetailList, detail.name), detail);
    // Positions after the new record have all shifted by one, so the index is rebuilt before the
    // lock is released.
    reindex();
}

bool DeviceRegistry::removeDevDetail(const QString &devId)
{
    QWriteLocker locker(&lock);
    const int i = indexOfDevId(devId);
    if (i < 0)
        return false;
    devDetailList.removeAt(i);
    // When two records share the id, the second one becomes the first here, and the companion
    // address below is kept for it.
    reindex();
    // Its board's address ends with the device: another device may answer from there next.
    if (indexOfDevId(devId) < 0)
        companionIpMap.remove(devId);
    return true;
}

void DeviceRegistry::reindex()
{
    m_firstIndex.clear();
    m_firstIndex.reserve(devDetailList.size());
    // Walks backwards so that the lowest position is written last and wins: ids A, B, A store A at
    // 2, B at 1, then A at 0.
    for (int i = devDetailList.size() - 1; i >= 0; --i)
        m_firstIndex.insert(devDetailList.at(i).devId, i);
    m_indexedSize = devDetailList.size();
}

int DeviceRegistry::indexOfDevId(const QString &devId) const
{
    if (m_indexedSize == devDetailList.size()) {
        // A hit counts only if the record there still has the id, since a record can change
        // without the list's size changing. An unknown id falls through to the full scan as well.
        const int i = m_firstIndex.value(devId, -1);
        if (i >= 0 && i < devDetailList.size() && devDetailList.at(i).devId == devId)
            return i;
    }
    // Not indexed (or the list changed behind the index): the records in order.
    for (int i = 0; i < devDetailList.size(); ++i) {
        if (devDetailList.at(i).devId == devId)
            return i;
    }
    return -1;
}

void DeviceRegistry::insertMcastStream(const s_mcast_stream &stream)
{
    QWriteLocker locker(&lock);
    mcastStreamList.insert(namePosition(mcastStreamList, stream.name), stream);
}

bool DeviceRegistry::removeMcastStream(uint32_t dstIp)
{
    QWriteLocker locker(&lock);
    for (int i = 0; i < mcastStreamList.size(); ++i) {
        if (mcastStreamList.at(i).dstIp == dstIp) {
            mcastStreamList.removeAt(i);
            return true;
        }
    }
    return false;
}

QList<s_dev_detail> DeviceRegistry::devDetailListCopy() const
{
    QReadLocker locker(&lock);
    // The list is implicitly shared: the copy is cheap, and a later change to the registry
    // detaches instead of altering it.
    return devDetailList;
}

QString DeviceRegistry::devIdOfCompanion(uint32_t ip) const
{
    QReadLocker locker(&lock);
    // The map is walked in id order, so if two devices list the same address the smaller id is
    // returned.
    for (auto it = companionIpMap.cbegin(); it != companionIpMap.cend(); ++it) {
        if (it.value() == ip)
            return it.key();
    }
    return QString();
}

// Everything goes under one lock, so no reader sees the lists half emptied; curIp keeps its value.
void DeviceRegistry::clear()
{
    QWriteLocker locker(&lock);
    localAdapterList.clear();
    devDetailList.clear();
    reindex();
    mcastStreamList.clear();
    qhbUnitMap.clear();
    qhuUnitMap.clear();
    companionIpMap.clear();
}

s_dev_detail getDevDetail(const QString &devId, const char *caller, int line)
{
    Q_UNUSED(caller)
    Q_UNUSED(line)
    if (devId.isEmpty())
        return s_dev_detail();
    // The returned copy is made before the locker is released.
    QReadLocker locker(&g_deviceRegistry->lock);
    const int i = g_deviceRegistry->indexOfDevId(devId);
    return i < 0 ? s_dev_detail() : g_deviceRegistry->devDetailList.at(i);
}

bool updateDevDetail(const QString &devId, std::function<void(s_dev_detail &)> update)
{
    QWriteLocker locker(&g_deviceRegistry->lock);
    const int i = g_deviceRegistry->indexOfDevId(devId);
    if (i < 0)
        return false;
    // The record is edited where it stands: a name changed by update does not move it in the list.
    update(g_deviceRegistry->devDetailList[i]);
    return true;
}

s_dev_detail getDevDetailByIp(uint32_t ip)
{
    QReadLocker locker(&g_deviceRegistry->lock);
    // qAsConst matters under the shared lock: iterating the non-const list could detach it, which
    // is a write while other readers run.
    for (const s_dev_detail &d : qAsConst(g_deviceRegistry->devDetailList)) {
        if (d.ip == ip)
            return d;
    }
    return s_dev_detail();
}

s_mcast_stream getMcastStream(uint32_t dstIp)
{
    QReadLocker locker(&g_deviceRegistry->lock);
    for (const s_mcast_stream &s : qAsConst(g_deviceRegistry->mcastStreamList)) {
        if (s.dstIp == dstIp)
            return s;
    }
    return s_mcast_stream();
}

bool setListEntry(QStringList &list, int index, const QString &value)
{
    if (index < 0 || index >= list.size())
        return false;
    list[index] = value;
    return true;
}

// Takes no lock, so it can run inside the update passed to updateDevDetail(), which already holds
// it.
void setTxChNamesFromArr(const QJsonArray &arr, s_dev_detail &detail)
{
    setNamesFromArr(arr, detail.txChNameList);
}

void setRxChNamesFromArr(const QJsonArray &arr, s_dev_detail &detail)
{
    setNamesFromArr(arr, detail.rxChNameList);
}

void setPhyTxChNamesFromArr(const QJsonArray &arr, s_dev_detail &detail)
{
    setNamesFromArr(arr, detail.phyTxChNameList);
}

void setPhyRxChNamesFromArr(const QJsonArray &arr, s_dev_detail &detail)
{
    setNamesFromArr(arr, detail.phyRxChNameList);
}
