#pragma once

// Steps the export end-to-end tests share: devices ready to be read, the export window over the
// devices online, and reading back the file it wrote.

#include "core/deviceregistry.h"
#include "offline/offlinedata.h"
#include "offline/selectparametersform.h"
#include "pvo_lib/DevManager.h"

#include <QFile>
#include <QString>

namespace ExportSteps {

// devId answered its version and four channels each way, and the device layer holds it.
inline bool fourChannelsReady(const QString &devId)
{
    const s_dev_detail d = getDevDetail(devId);
    return d.version == QLatin1String("3.1.10") && d.rxChNameList.size() == 4 && d.txChNameList.size() == 4 &&
           userCallLib_getDevById(devId.toUtf8().constData()) != nullptr;
}

// The export window as the main window opens it for the devices online, every device listed.
inline SelectParametersForm *openOnlineExport(QWidget *main)
{
    auto *form = new SelectParametersForm(main);
    form->showMode(main, 1);
    OfflineData::destroyInstance();
    form->clearSelection();
    form->setCheckAllDevices(true);
    form->refreshOnlineDevList();
    return form;
}

// The file's text; empty when it cannot be read.
inline QString readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace ExportSteps
