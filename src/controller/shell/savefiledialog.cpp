#include "savefiledialog.h"

#include "core/filenamerule.h"
#include "shell/allfilesfilter.h"
#include "shell/messagedialogs.h"

#include <QComboBox>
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
    AllFilesFilter::install(this);
    // Choosing "*.*" makes Qt give the typed name the extension "*" ("proj.odt" turns into
    // "proj.*", which would be written so): the name goes back to what it was.
    auto *edit = findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    auto *types = findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
    if (!edit || !types)
        return;
    connect(edit, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (!hasWildcardSuffix(text))
            m_name = text;
    });
    const auto restore = [this, edit] {
        if (hasWildcardSuffix(edit->text()))
            edit->setText(m_name);
    };
    connect(types, QOverload<int>::of(&QComboBox::currentIndexChanged), this, restore, Qt::QueuedConnection);
    connect(types, QOverload<int>::of(&QComboBox::activated), this, restore, Qt::QueuedConnection);
}

bool SaveFileDialog::hasWildcardSuffix(const QString &name)
{
    const QString suffix = name.mid(name.lastIndexOf(QLatin1Char('.')) + 1);
    return name.contains(QLatin1Char('.')) && (suffix.contains(QLatin1Char('*')) || suffix.contains(QLatin1Char('?')));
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
    const QString path =
        FileNameRule::withExtension(typed, selectedNameFilter(), nameFilters().join(QLatin1String(";;")));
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
