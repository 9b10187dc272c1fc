/*
 * Serves as both test suite and crash victim. Started normally it runs the tests; started with
 * --crash-as and a crash name, it installs the dump handler and kills itself. The crash test
 * launches its own executable that way, with a private home folder and time zone, and judges the
 * handler by the exit status and the file left behind. File naming is checked separately
 * in-process, with fixed times and offsets.
 */
#include "platform/crashdump.h"
#include "waitlimits.h"

#include <QtTest>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <thread>

namespace {

const QByteArray kTag = "0918143025";

volatile bool g_stopRecursion = false;

// Deep recursion that the compiler cannot turn into a loop.
int recurse(int depth)
{
    if (g_stopRecursion)
        return 0;
    volatile char frame[512];
    frame[0] = char(depth);
    return recurse(depth + 1) + frame[0];
}

// Run in the child: install the handler in the standard documents folder and die as asked.
[[noreturn]] void crashAs(const char *how)
{
    CrashDump::install(CrashDump::defaultFolder(), kTag);
    if (std::strcmp(how, "segv") == 0) {
        // A real fault on a page we may not touch (not a null store, which UBSan would catch first).
        void *page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        *static_cast<volatile int *>(page) = 1;
    } else if (std::strcmp(how, "overflow") == 0) {
        std::thread worker([] {
            CrashDump::prepareThread();
            recurse(0);
        });
        worker.join();
    } else if (std::strcmp(how, "abort") == 0) {
        std::abort();
    } else if (std::strcmp(how, "fpe") == 0) {
        std::raise(SIGFPE);
    } else if (std::strcmp(how, "bus") == 0) {
        std::raise(SIGBUS);
    } else if (std::strcmp(how, "ill") == 0) {
        __builtin_trap();
    }
    // Reached when the name is unknown or the signal did not kill the process. It is a normal
    // exit, so the parent's CrashExit check fails.
    std::_Exit(3);
}

} // namespace

class TestCrashDump : public QObject
{
    Q_OBJECT

private slots:
    void dumpOnCrash_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("signal");
        QTest::newRow("protected page") << "segv"
                                        << "SIGSEGV";
        QTest::newRow("abort") << "abort"
                               << "SIGABRT";
        QTest::newRow("trap") << "ill"
                              << "SIGILL";
        QTest::newRow("fpe") << "fpe"
                             << "SIGFPE";
        QTest::newRow("bus") << "bus"
                             << "SIGBUS";
    }

    // A child that crashes leaves "<tag>_<yyMMddhhmmss>.dmp" in "TambrelLink3" under its documents
    // folder, stamped in local time, and still dies of its signal.
    void dumpOnCrash()
    {
        QFETCH(QString, how);
        QFETCH(QString, signal);
        QTemporaryDir home;
        QVERIFY(home.isValid());

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Home and configuration both move into the temporary directory, so the real user's folder
        // settings do not apply and the dump count starts from zero.
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/.config"));
        env.remove(QStringLiteral("XDG_DOCUMENTS_DIR"));
        // POSIX zone strings count hours west of UTC, hence the minus sign.
        env.insert(QStringLiteral("TZ"), QStringLiteral("XYZ-8")); // 8 hours east of UTC
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   QStringLiteral("handle_segv=0:handle_sigbus=0:handle_sigill=0:"
                                  "handle_sigfpe=0:handle_abort=0"));
        QProcess child;
        child.setProcessEnvironment(env);
        // Shifted by 8 hours but still labelled UTC, so its digits read like the child's local
        // clock: 01:30 UTC becomes 09:30.
        const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(8 * 3600);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--crash-as"), how});
        QVERIFY(child.waitForFinished(WaitLimits::scaledMs(30000)));
        const QDateTime after = QDateTime::currentDateTimeUtc().addSecs(8 * 3600);
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        const QDir folder(home.path() + QStringLiteral("/Documents/TambrelLink3"));
        const QStringList dumps = folder.entryList(QDir::Files);
        QCOMPARE(dumps.size(), 1);
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("^0918143025_(\\d{12})\\.dmp$")).match(dumps.first());
        QVERIFY2(m.hasMatch(), qPrintable(dumps.first()));
        QDateTime stamp = QDateTime::fromString(m.captured(1), QStringLiteral("yyMMddhhmmss"));
        // Qt reads a two-digit year as 19yy, so "25" gives 1925 and needs 100 years added.
        // Rebuilding the value as UTC makes it comparable with before and after, which carry the
        // same label.
        stamp = QDateTime(stamp.date().addYears(100), stamp.time(), Qt::UTC);
        // The stamp has whole seconds only: a dump made at 09:30:12.800 is stamped 09:30:12,
        // earlier than a before of 09:30:12.700. The extra second absorbs that.
        QVERIFY2(stamp >= before.addSecs(-1) && stamp <= after.addSecs(1),
                 qPrintable(m.captured(1) + QStringLiteral(" not local time")));

        QFile file(folder.filePath(dumps.first()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY2(text.contains(signal.toLatin1()), text.constData());
        QVERIFY(text.contains("backtrace:\n"));
        QVERIFY(text.count('\n') > 6); // some frames follow
    }

    void fileName()
    {
        // 2025-03-14 01:30:12 UTC is 09:30:12 at UTC+8.
        const qint64 utc = QDateTime(QDate(2025, 3, 14), QTime(1, 30, 12), Qt::UTC).toSecsSinceEpoch();
        QCOMPARE(CrashDump::fileName(kTag, utc, 8 * 3600), QStringLiteral("0918143025_250314093012.dmp"));
        // Across a year end, and west of UTC.
        const qint64 newYear = QDateTime(QDate(2030, 1, 1), QTime(2, 0, 0), Qt::UTC).toSecsSinceEpoch();
        // 02:00 on 1 January 2030 less 5 hours is 21:00 on 31 December 2029, so day, month and
        // year must all step back.
        QCOMPARE(CrashDump::fileName(kTag, newYear, -5 * 3600),
                 QStringLiteral("0918143025_291231210000.dmp"));
        const qint64 leap = QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59), Qt::UTC).toSecsSinceEpoch();
        QCOMPARE(CrashDump::fileName(kTag, leap, 0), QStringLiteral("0918143025_240229235959.dmp"));
    }
};

int main(int argc, char **argv)
{
    // Must come before the application object and the test run: the child should only crash, and
    // crashAs does not return.
    if (argc == 3 && std::strcmp(argv[1], "--crash-as") == 0)
        crashAs(argv[2]);
    QCoreApplication app(argc, argv);
    TestCrashDump test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_crashdump.moc"
