#pragma once

#include <QByteArray>
#include <QString>

// Writes a dump file when the process dies of SIGSEGV, SIGBUS, SIGILL, SIGFPE or SIGABRT, then lets
// the signal end the process. The file is "<build tag>_<yyMMddhhmmss>.dmp" in the dump folder and holds
// the signal, the faulting address and a backtrace.
//
// Everything that needs memory or locks (folder, name prefix, local time offset, alternate stack) is
// prepared by install(); the handler itself only uses async-signal-safe calls.
class CrashDump
{
public:
    // "TambrelLink3" in the user's documents folder.
    static QString defaultFolder();

    // Creates the folder (with missing parents) and installs the handler on an alternate stack of the
    // calling thread. Returns false when the folder cannot be created; the handler is installed anyway
    // and then only ends the process.
    static bool install(const QString &folder, const QByteArray &buildTag);

    // Gives the calling thread its own alternate stack, so a stack overflow in it still writes a dump.
    // Threads that may recurse deeply (workers, the receive thread) call it once when they start.
    static void prepareThread();

    // The file name the handler uses for a crash at utcSeconds, with the local offset east of UTC.
    static QString fileName(const QByteArray &buildTag, qint64 utcSeconds, long utcOffsetSeconds);
};
