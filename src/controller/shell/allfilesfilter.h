#pragma once

class QFileDialog;

// Qt's file dialogs read "*.*" literally: a name without a dot does not match it, so a file saved
// without an extension is listed under no filter at all. While a filter whose patterns include
// "*.*" is chosen, the dialog lists every file.
namespace AllFilesFilter {

void install(QFileDialog *dialog);

} // namespace AllFilesFilter
