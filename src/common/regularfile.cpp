/*
 * Opens a named file only once its type is known. On Unix the type is checked by name and again on
 * the open descriptor, which the QFile then takes over; elsewhere QFileInfo decides before a plain
 * open. Each refusal passes through refuse(), which hands back the outcome and stores the reason.
 */
#include "regularfile.h"

#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace RegularFile {

namespace {

Open refuse(Open outcome, const QString &why, QString *errorText)
{
    if (errorText)
        *errorText = why;
    return outcome;
}

} // namespace

Open openForReading(QFile &file, QIODevice::OpenMode extra, QString *errorText)
{
    const QString notRegular = QStringLiteral("not a regular file");
#ifdef Q_OS_UNIX
    const QByteArray native = QFile::encodeName(file.fileName());
    struct stat st {};
    // stat() follows symbolic links, so a link is judged by its target.
    if (::stat(native.constData(), &st) != 0)
        return refuse(Open::Failed, QString::fromLocal8Bit(std::strerror(errno)), errorText);
    if (!S_ISREG(st.st_mode))
        return refuse(Open::NotRegular, notRegular, errorText);
    // Without waiting, and checked again on what was opened: the name may have been given to a
    // pipe since the check.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return refuse(Open::Failed, QString::fromLocal8Bit(std::strerror(errno)), errorText);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return refuse(Open::NotRegular, notRegular, errorText);
    }
    // O_NONBLOCK was needed for the open alone; the other flags are kept as they are.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // With AutoCloseHandle the file owns the descriptor once this succeeds; on failure it is still
    // ours to close.
    if (!file.open(fd, QIODevice::ReadOnly | extra, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return refuse(Open::Failed, file.errorString(), errorText);
    }
    return Open::Ok;
#else
    const QFileInfo info(file.fileName());
    if (info.exists() && !info.isFile())
        return refuse(Open::NotRegular, notRegular, errorText);
    if (!file.open(QIODevice::ReadOnly | extra))
        return refuse(Open::Failed, file.errorString(), errorText);
    return Open::Ok;
#endif
}

} // namespace RegularFile
