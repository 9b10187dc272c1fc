/*
 * Swaps the model filters of a file dialog for a single "*" while the chosen type has "*.*" among
 * its patterns, once at install and again after each pick in the type box.
 */
#include "shell/allfilesfilter.h"

#include "core/filenamerule.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>

namespace AllFilesFilter {

namespace {

void apply(QFileDialog *dialog)
{
    auto *model = dialog->findChild<QFileSystemModel *>();
    if (model && FileNameRule::patterns(dialog->selectedNameFilter()).contains(QLatin1String("*.*")))
        model->setNameFilters({QStringLiteral("*")});
}

} // namespace

void install(QFileDialog *dialog)
{
    apply(dialog);
    // Queued: after the dialog has set the model's filters for the entry chosen.
    if (auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"))) {
        const auto again = [dialog] { apply(dialog); };
        QObject::connect(types, QOverload<int>::of(&QComboBox::currentIndexChanged), dialog, again,
                         Qt::QueuedConnection);
        // activated also comes when the entry already chosen is picked again, where
        // currentIndexChanged stays silent.
        QObject::connect(types, QOverload<int>::of(&QComboBox::activated), dialog, again, Qt::QueuedConnection);
    }
}

} // namespace AllFilesFilter
