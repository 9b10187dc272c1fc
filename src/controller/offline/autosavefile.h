#pragma once

#include <QString>

class OfflineData;

// The offline project's autosave file "config.dt" in the "TambrelLink3" documents folder: read when
// offline mode starts, written on the autosave timer and when offline mode is left with "save".
namespace AutosaveFile {

// "<documents>/TambrelLink3/config.dt".
QString defaultPath();

struct ReadResult
{
    enum Outcome {
        Loaded,      // text holds the file (empty for a file without content: a new project)
        Created,     // there was no file; an empty one was made
        KeptAside,   // the file was no project or unreadable: renamed to asidePath
        Unavailable, // not creatable, or unusable and not movable; nothing is loaded (see error)
    };
    Outcome outcome = Unavailable;
    QString text;
    QString asidePath;
    QString error;
    // KeptAside because the file is larger than an archive may be (it was not read).
    bool tooLarge = false;
};

// Reads the file for loading. A file that is not a project archive (or cannot be read, or is too
// large to read, or is no regular file: a symbolic link, a pipe, a folder) is never
// passed over, since the next save would overwrite it: it is moved aside under a name with the time
// of the move ("config-20261214-130501.dt").
ReadResult read(const QString &path);

// Saves the project to path, making the folder again when it has gone. It is written only as a
// regular file there: a link or anything else under the name is first moved aside as read() does.
// On failure the file keeps its last content and errorText says why.
bool save(OfflineData *project, const QString &path, QString *errorText = nullptr);

} // namespace AutosaveFile
