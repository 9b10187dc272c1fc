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

// Whether the file holds saved work a save would replace: a project with devices, or a file that
// cannot be read (its content is unknown). Not: no file, an empty one, a project without devices,
// or what save() moves aside anyway (a link, a pipe, a folder).
bool holdsWork(const QString &path);

// Whether nothing is saved at path: no file, an empty one, or a project without devices. Anything
// else there (a link, a file that cannot be read) may be the user's and is asked about.
bool nothingSaved(const QString &path);

// Where the project of an offline session came from, and so what its saves may do to the file.
// A project that is not the file's (the user started afresh, or an import replaced the project)
// is not written while it has no devices; its first write keeps the file's project beside it
// ("config-20261214-130501.dt") before replacing it. Once written, the file is the project's.
class Session
{
public:
    // The project was read from the file (or the file was new, or kept aside as no project).
    void startedFromFile()
    {
        m_projectsFile = true;
        m_keptAside.clear();
    }
    // The project is not the file's.
    void startedAfresh()
    {
        m_projectsFile = false;
        m_keptAside.clear();
    }
    bool projectsFile() const { return m_projectsFile; }

    // Whether the autosave writes this project now: not when there is none, nor for a project
    // that is not the file's and still has no devices.
    bool wanted(const OfflineData *project) const;

    struct Result
    {
        bool written = false;
        // Nothing written: a project that is not the file's and has no devices.
        bool skipped = false;
        QString error;
        // Where the file's earlier project was kept, when this save did so.
        QString keptAside;
    };
    // Saves as save() does, with the rules above (a leave with "save" too).
    Result save(OfflineData *project, const QString &path);

private:
    bool m_projectsFile = true;
    // The file's last project, once kept: a failed write does not keep it twice.
    QString m_keptAside;
};

} // namespace AutosaveFile
