/*
 * Finds a remembered device again in the offline project, or gives null. The project pointer, the
 * current project and the id are all checked before the list is searched.
 */
#include "offline/offlinedeviceref.h"

#include "offline/offlinedata.h"

OfflineDeviceRef::OfflineDeviceRef(OfflineData *project, Device_t *record, const QString &devId)
    : m_project(project)
    , m_record(record)
    , m_devId(devId)
{
}

Device_t *OfflineDeviceRef::resolve() const
{
    OfflineData *project = m_project.data();
    // The QPointer turns null once its project is deleted, and an empty id matches nothing.
    if (!project || g_offlineData.load() != project || m_devId.isEmpty())
        return nullptr;
    const QList<Device_t *> &devices = *project->deviceList();
    if (!m_record) {
        for (Device_t *dev : devices) {
            if (dev->devId == m_devId)
                return dev;
        }
        return nullptr;
    }
    // Compared as an address first: a deleted record is never read.
    return devices.contains(m_record) && m_record->devId == m_devId ? m_record : nullptr;
}
