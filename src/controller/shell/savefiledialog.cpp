#include "savefiledialog.h"

#include "core/filenamerule.h"
#include "shell/messagedialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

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

QString SaveFileDialog::typedPath() const
{
    // The name field, not the list's selection: the dialog may have opened on a file the list
    // still shows selected while another name was typed.
    const auto *edit = findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    if (!edit)
        return QString();
    QString text = edit->text();
    if (text.isEmpty() || text.contains(QLatin1Char('"')))
        return QString();
    if (text.startsWith(QLatin1String("~/")))
        text = QDir::homePath() + text.mid(1);
    return QDir::isAbsolutePath(text) ? QDir::cleanPath(text) : directory().absoluteFilePath(text);
}

void SaveFileDialog::accept()
{
    const QString typed = typedPath();
    // Folders, "..", several names: Qt's own handling (it opens the folder). Should it take a
    // name after all, that name is the answer, not an empty one.
    if (typed.isEmpty() || QFileInfo(typed).isDir()) {
        QFileDialog::accept();
        if (result() == QDialog::Accepted && m_chosen.isEmpty())
            m_chosen = selectedFiles().value(0);
        return;
    }
    const QString path = FileNameRule::withExtension(typed, selectedNameFilter());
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
