#pragma once

// Steps the export end-to-end tests share: the export window over the devices online, and
// reading back the file it wrote.

#include "offline/offlinedata.h"
#include "offline/selectparametersform.h"

#include <QFile>
#include <QString>

namespace ExportSteps {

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
