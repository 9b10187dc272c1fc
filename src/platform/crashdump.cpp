/*
 * Turns a fatal signal into a small text dump and then lets that signal end the process. install()
 * does the work the handler must not do: it fixes the path prefix, the local time offset and the
 * alternate stack in globals, then registers crashHandler(). On a crash, writeDump() only reads
 * those globals, formats into stack buffers and writes with plain system calls. fileName() shares
 * formatStamp() with the handler, so both produce the same name for the same second. Other threads
 * need prepareThread(), because an alternate stack belongs to a single thread.
 */
#include "crashdump.h"

#include <QDir>
#include <QStandardPaths>

#include <atomic>
#include <csignal>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

// Prepared by install(), read by the handler.
char g_pathPrefix[4096]; // "<folder>/<tag>_"
// Stays false until g_pathPrefix holds a complete, terminated prefix; writeDump() writes nothing
// while it is false.
bool g_folderReady = false;
long g_utcOffset = 0;
// Set by the first crash and not cleared again, so one process writes at most one dump.
std::atomic_flag g_inHandler = ATOMIC_FLAG_INIT;
alignas(16) char g_altStack[64 * 1024];

// Civil date from days since 1970-01-01 (proleptic Gregorian); plain arithmetic, safe in a handler.
void civilFromDays(long long z, int &y, int &m, int &d)
{
    // Counts days from 0000-03-01, so that a leap day falls at the end of its year. Day 0 gives z
    // 719468, era 4, doe 135080, yoe 369, doy 306 and mp 10, which is 1 January; the last line
    // then moves 1969 on to 1970.
    z += 719468;
    // Division truncates toward zero, so negative days are shifted first to round down; doe then
    // stays within 0 to 146096.
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long yy = (long long)yoe + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(yy + (m <= 2 ? 1 : 0));
}

// Writes "yyMMddhhmmss" (12 characters, no terminator) for a local time in seconds since the epoch.
void formatStamp(long long local, char *out)
{
    long long days = local / 86400;
    long long secs = local % 86400;
    // The remainder is negative before 1970: -1 becomes second 86399 of day -1, stamped
    // 691231235959.
    if (secs < 0) {
        secs += 86400;
        --days;
    }
    int y = 0, m = 0, d = 0;
    civilFromDays(days, y, m, d);
    const int parts[6] = {y % 100, m, d, int(secs / 3600), int(secs / 60 % 60), int(secs % 60)};
    for (int i = 0; i < 6; ++i) {
        out[2 * i] = char('0' + parts[i] / 10);
        out[2 * i + 1] = char('0' + parts[i] % 10);
    }
}

size_t appendText(char *buf, size_t pos, size_t cap, const char *text)
{
    // One byte is kept for the terminator, so text that does not fit is cut short. The returned
    // position is that of the terminator, where the next append continues.
    while (*text && pos + 1 < cap)
        buf[pos++] = *text++;
    buf[pos] = '\0';
    return pos;
}

size_t appendNumber(char *buf, size_t pos, size_t cap, unsigned long long value, unsigned base)
{
    char digits[32];
    int n = 0;
    // Digits come out lowest first and are copied back in reverse: 26 in base 16 yields 'a', '1'
    // and is written "1a". The do loop makes zero print as "0".
    do {
        const unsigned digit = unsigned(value % base);
        digits[n++] = char(digit < 10 ? '0' + digit : 'a' + digit - 10);
        value /= base;
    } while (value && n < 32);
    while (n > 0 && pos + 1 < cap)
        buf[pos++] = digits[--n];
    buf[pos] = '\0';
    return pos;
}

const char *signalName(int sig)
{
    switch (sig) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGILL:
        return "SIGILL";
    case SIGFPE:
        return "SIGFPE";
    case SIGABRT:
        return "SIGABRT";
    default:
        return "signal";
    }
}

void writeAll(int fd, const char *data, size_t len)
{
    // A write may take only part of the data, so the rest is retried; an error gives up, as the
    // handler has nowhere to report it.
    while (len > 0) {
        const ssize_t n = ::write(fd, data, len);
        if (n <= 0)
            return;
        data += n;
        len -= size_t(n);
    }
}

void writeDump(int sig, const siginfo_t *info)
{
    if (!g_folderReady)
        return;
    char path[sizeof g_pathPrefix + 32];
    size_t pos = appendText(path, 0, sizeof path, g_pathPrefix);
    // 17 is the 12-character stamp, the 4 characters of ".dmp" and the terminator.
    if (pos + 17 >= sizeof path)
        return;
    formatStamp((long long)::time(nullptr) + g_utcOffset, path + pos);
    pos += 12;
    appendText(path, pos, sizeof path, ".dmp");

    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    char text[256];
    size_t n = appendText(text, 0, sizeof text, "TambrelLink3 crash\nsignal: ");
    n = appendNumber(text, n, sizeof text, (unsigned long long)sig, 10);
    n = appendText(text, n, sizeof text, " (");
    n = appendText(text, n, sizeof text, signalName(sig));
    n = appendText(text, n, sizeof text, ")\ncode: ");
    // The code goes through unsigned, so a negative one prints as its 32-bit value: -6 appears as
    // 4294967290.
    n = appendNumber(text, n, sizeof text, (unsigned long long)(info ? unsigned(info->si_code) : 0u), 10);
    n = appendText(text, n, sizeof text, "\naddress: 0x");
    n = appendNumber(text, n, sizeof text, info ? (unsigned long long)(uintptr_t)info->si_addr : 0ull, 16);
    n = appendText(text, n, sizeof text, "\npid: ");
    n = appendNumber(text, n, sizeof text, (unsigned long long)::getpid(), 10);
    n = appendText(text, n, sizeof text, "\nbacktrace:\n");
    writeAll(fd, text, n);

    // A fixed array and backtrace_symbols_fd() avoid the heap, which may be corrupt or locked at
    // the time of the crash. Deeper stacks are cut at 64 frames.
    void *frames[64];
    const int count = ::backtrace(frames, 64);
    ::backtrace_symbols_fd(frames, count, fd);
    ::close(fd);
}

void crashHandler(int sig, siginfo_t *info, void *)
{
    // The first crashing thread writes the dump; any other only ends with its signal.
    if (!g_inHandler.test_and_set())
        writeDump(sig, info);
    // SA_RESETHAND put the default action back; the signal stays blocked until we return, then ends us.
    ::raise(sig);
}

} // namespace

QString CrashDump::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
           QStringLiteral("/TambrelLink3");
}

bool CrashDump::install(const QString &folder, const QByteArray &buildTag)
{
    // Cleared first, so a repeated call that fails does not leave dumps going to the earlier
    // folder.
    g_folderReady = false;
    const QByteArray prefix = QFile::encodeName(QDir::cleanPath(folder)) + '/' + buildTag + '_';
    // The size must be strictly smaller than the buffer because the copy includes the terminator.
    // A prefix that is too long also makes install() return false.
    if (QDir().mkpath(folder) && size_t(prefix.size()) < sizeof g_pathPrefix) {
        std::memcpy(g_pathPrefix, prefix.constData(), size_t(prefix.size()) + 1);
        g_folderReady = true;
    }

    const time_t now = ::time(nullptr);
    // localtime_r() may take locks, so the offset is read here and the handler only adds it to
    // time().
    struct tm local;
    g_utcOffset = ::localtime_r(&now, &local) ? local.tm_gmtoff : 0;

    // backtrace() loads its unwinder on first use; do that here, not in the handler.
    void *warm[1];
    ::backtrace(warm, 1);

    stack_t stack{};
    stack.ss_sp = g_altStack;
    stack.ss_size = sizeof g_altStack;
    ::sigaltstack(&stack, nullptr);

    struct sigaction action
    {
    };
    action.sa_sigaction = crashHandler;
    // SA_ONSTACK lets the handler run when the normal stack is exhausted. SA_RESETHAND restores
    // the default action on entry, without which raise() would enter the handler again.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int sig : kSignals)
        ::sigaction(sig, &action, nullptr);
    return g_folderReady;
}

namespace {

// Owns one thread's alternate stack; switches it off before freeing it when the thread ends.
struct ThreadAltStack
{
    char *memory = nullptr;
    ~ThreadAltStack()
    {
        if (!memory)
            return;
        // The kernel must stop using this memory before it is freed, or a late signal would run on
        // a released block.
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        ::sigaltstack(&off, nullptr);
        delete[] memory;
    }
};

} // namespace

void CrashDump::prepareThread()
{
    thread_local ThreadAltStack altStack;
    // Repeated calls in one thread keep the first stack.
    if (altStack.memory)
        return;
    constexpr size_t size = 64 * 1024;
    altStack.memory = new char[size];
    stack_t stack{};
    stack.ss_sp = altStack.memory;
    stack.ss_size = size;
    ::sigaltstack(&stack, nullptr);
}

QString CrashDump::fileName(const QByteArray &buildTag, qint64 utcSeconds, long utcOffsetSeconds)
{
    char stamp[12];
    // The stamp has no terminator, hence the explicit length 12 below. Second 0 with offset 3600
    // gives 700101010000.
    formatStamp((long long)utcSeconds + utcOffsetSeconds, stamp);
    return QString::fromLatin1(buildTag) + QLatin1Char('_') + QString::fromLatin1(stamp, 12) +
           QStringLiteral(".dmp");
}
