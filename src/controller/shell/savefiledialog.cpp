#include "savefiledialog.h"

#include "core/filenamerule.h"
#include "shell/messagedialogs.h"

#include <QDir>
#include <QFileInfo>

SaveFileDialog::SaveFileDialog(QWidget *parent, const QString &caption, const QString &start,
                               const QString &filters)
    : QFileDialog(parent, caption, start, filters)
{
    // Qt's own dialog, so that the name is checked here before anything is replaced.
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    // The question comes from accept(), about the name with its extension.
    setOption(QFileDialog::DontConfirmOverwrite);
}

void SaveFileDialog::accept()
{
    const QStringList files = selectedFiles();
    // Folders, "..", several names: Qt's own handling (it opens the folder).
    if (files.size() != 1 || QFileInfo(files.first()).isDir()) {
        QFileDialog::accept();
        return;
    }
    const QString path = FileNameRule::withExtension(files.first(), selectedNameFilter());
    const QFileInfo info(path);
    if (info.isDir()) {
        setDirectory(path);
        return;
    }
    if (info.exists() &&
        !showConfirmDialog(this, tr("%1 已存在，是否替换？").arg(QDir::toNativeSeparators(info.fileName()))))
        return;
    m_chosen = path;
    QDialog::accept();
}
