#pragma once

#include <QFile>
#include <QString>

// Files a user named (picked files, the autosave, the firmware the upgrade tool serves) are read
// only when they are regular files; a symbolic link to one counts. Opening a named pipe waits for a writer for good, in the GUI thread, and a
// device may never end.
namespace RegularFile {

enum class Open {
    Ok,
    NotRegular, // a pipe, device, socket or folder: not opened
    Failed,     // missing or unreadable
};

// Opens file (its name set) for reading, with extra flags such as QIODevice::Text. On a refusal
// errorText says why.
Open openForReading(QFile &file, QIODevice::OpenMode extra = QIODevice::NotOpen,
                    QString *errorText = nullptr);

} // namespace RegularFile
