#include "platform/childprocessguard.h"
#include "waitlimits.h"

#include <QtTest>

// Stale copies of a helper program are ended only when the record still names the same process and
// the controller that started it is gone; another controller's copy is never ended.
class TestChildProcessGuard : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString stateFile() const { return m_dir.filePath(QStringLiteral("helper.pid")); }

    static void writeState(const QString &path, const QByteArray &text)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

    static bool alive(qint64 pid)
    {
        const auto id = ChildProcessGuard::identity(pid);
        return id.valid() && !id.zombie;
    }

    // A process that stands for a controller, or for the helper it started.
    static void startSleeper(QProcess &p)
    {
        p.start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
        QVERIFY(p.waitForStarted(WaitLimits::generousMs()));
    }

    static void end(QProcess &p)
    {
        p.kill();
        p.waitForFinished(WaitLimits::generousMs());
    }

    // "pid start owner ownerStart program" of a running child and an owner that is gone.
    static QByteArray recordWithGoneOwner(qint64 pid, quint64 startTime, const QString &program)
    {
        QProcess gone;
        gone.start(QStringLiteral("/bin/true"), QStringList());
        gone.waitForFinished(WaitLimits::generousMs());
        return QByteArray::number(pid) + ' ' + QByteArray::number(startTime) + ' ' +
               QByteArray::number(gone.processId()) + " 1 " + QFile::encodeName(program) + '\n';
    }

private slots:
    void init() { QFile::remove(stateFile()); }

    // A second controller's start-up leaves the upgrade tool the first one runs alone: its record
    // stays, for the first controller's own next start.
    void secondControllerLeavesTheFirstOnesCopy()
    {
        QProcess child;
        ChildProcessGuard first(stateFile());
        QVERIFY(first.start(&child, QStringLiteral("/bin/sleep"), {QStringLiteral("30")}));
        QVERIFY(QFile::exists(stateFile()));

        ChildProcessGuard second(stateFile());
        QVERIFY(!second.endStale());
        QVERIFY(alive(child.processId()));
        QVERIFY(QFile::exists(stateFile()));
        end(child);
    }

    // Started by a controller that then went: the next start-up ends it.
    void endsTheCopyOfAControllerThatWent_data()
    {
        QTest::addColumn<bool>("ownerRuns");
        QTest::newRow("controller still runs") << true;
        QTest::newRow("controller gone") << false;
    }
    void endsTheCopyOfAControllerThatWent()
    {
        QFETCH(bool, ownerRuns);
        QProcess owner;
        startSleeper(owner);
        QProcess child;
        startSleeper(child);
        const qint64 pid = child.processId();
        QVERIFY(ChildProcessGuard(stateFile()).record(pid, owner.processId()));
        if (!ownerRuns)
            end(owner);

        ChildProcessGuard next(stateFile());
        QCOMPARE(next.endStale(), !ownerRuns);
        if (ownerRuns) {
            QVERIFY(alive(pid));
            QVERIFY(QFile::exists(stateFile()));
            end(owner);
            // Once its controller is gone, the copy is stale.
            QVERIFY(next.endStale());
        }
        QVERIFY(child.waitForFinished(WaitLimits::generousMs()));
        QVERIFY(!alive(pid));
        QVERIFY(!QFile::exists(stateFile()));
        // Nothing recorded any more: a second call ends nothing.
        QVERIFY(!next.endStale());
    }

    // Two controllers, each with its copy: only the copy of the one that went is ended.
    void recordsOfSeveralControllers()
    {
        QProcess ownerA, ownerB, childA, childB;
        for (QProcess *p : {&ownerA, &ownerB, &childA, &childB})
            startSleeper(*p);
        QVERIFY(ChildProcessGuard(stateFile()).record(childA.processId(), ownerA.processId()));
        QVERIFY(ChildProcessGuard(stateFile()).record(childB.processId(), ownerB.processId()));
        end(ownerA);
        QVERIFY(ChildProcessGuard(stateFile()).endStale());
        QVERIFY(childA.waitForFinished(WaitLimits::generousMs()));
        QVERIFY(alive(childB.processId()));
        end(ownerB);
        QVERIFY(ChildProcessGuard(stateFile()).endStale());
        QVERIFY(childB.waitForFinished(WaitLimits::generousMs()));
        QVERIFY(!QFile::exists(stateFile()));
    }

    void leavesOthersAlone_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("start time differs (id reused)") << "start";
        QTest::newRow("other program") << "program";
        QTest::newRow("garbage record") << "garbage";
        QTest::newRow("our own pid") << "self";
        QTest::newRow("record naming no controller") << "ownerless";
    }

    void leavesOthersAlone()
    {
        QFETCH(QString, change);
        QProcess child;
        startSleeper(child);
        const qint64 pid = child.processId();
        const auto id = ChildProcessGuard::identity(pid);
        QVERIFY(id.valid());

        QByteArray record;
        if (change == QLatin1String("start"))
            record = recordWithGoneOwner(pid, id.startTime + 1, id.program);
        else if (change == QLatin1String("program"))
            record = recordWithGoneOwner(pid, id.startTime, QStringLiteral("/usr/bin/NodeFlasher"));
        else if (change == QLatin1String("garbage"))
            record = "\x01\x02 not a record";
        else if (change == QLatin1String("self"))
            record =
                recordWithGoneOwner(QCoreApplication::applicationPid(),
                                    ChildProcessGuard::identity(QCoreApplication::applicationPid()).startTime,
                                    QCoreApplication::applicationFilePath());
        else
            record = QByteArray::number(pid) + ' ' + QByteArray::number(id.startTime) + '\n' +
                     QFile::encodeName(id.program) + '\n';
        writeState(stateFile(), record);

        QVERIFY(!ChildProcessGuard(stateFile()).endStale());
        QVERIFY(alive(pid));
        QVERIFY(!QFile::exists(stateFile()));
        end(child);
    }

    void refusesRelativeProgram()
    {
        QProcess child;
        QVERIFY(
            !ChildProcessGuard(stateFile()).start(&child, QStringLiteral("sleep"), {QStringLiteral("1")}));
        QCOMPARE(child.state(), QProcess::NotRunning);
    }

    void missingRecord() { QVERIFY(!ChildProcessGuard(stateFile()).endStale()); }
};

QTEST_GUILESS_MAIN(TestChildProcessGuard)
#include "tst_childprocessguard.moc"
