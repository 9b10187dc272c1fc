#pragma once

#include <QPointer>
#include <QString>

#include "offline/offlinetypes.h"

class OfflineData;

// One device of the offline project as a question or a step that waits named it. It is found
// again only while the same project still lists that record under that id: never a device of a
// project loaded meanwhile, nor another record that came to carry the id.
class OfflineDeviceRef
{
public:
    OfflineDeviceRef() = default;
    // record may be null: then the project's device of that id stands for it.
    OfflineDeviceRef(OfflineData *project, Device_t *record, const QString &devId);

    // The device, or null when it is gone.
    Device_t *resolve() const;
    QString devId() const { return m_devId; }

private:
    QPointer<OfflineData> m_project;
    Device_t *m_record = nullptr;
    QString m_devId;
};
