#include "platform/childprocessguard.h"
#include "waitlimits.h"

#include <QtTest>

// Stale copies of a helper program are ended only when the record still names the same process.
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

private slots:
    void init() { QFile::remove(stateFile()); }

    // Started through the guard in one run, ended by the next run's start-up.
    void endsRecordedProcess()
    {
        QProcess child;
        ChildProcessGuard first(stateFile());
        QVERIFY(first.start(&child, QStringLiteral("/bin/sleep"), {QStringLiteral("30")}));
        QVERIFY(QFile::exists(stateFile()));
        const qint64 pid = child.processId();

        ChildProcessGuard next(stateFile());
        QVERIFY(next.endStale());
        QVERIFY(child.waitForFinished(WaitLimits::generousMs()));
        QVERIFY(!alive(pid));
        QVERIFY(!QFile::exists(stateFile()));
        // Nothing recorded any more: a second call ends nothing.
        QVERIFY(!next.endStale());
    }

    void leavesOthersAlone_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("start time differs (id reused)") << "start";
        QTest::newRow("other program") << "program";
        QTest::newRow("garbage record") << "garbage";
        QTest::newRow("our own pid") << "self";
    }

    void leavesOthersAlone()
    {
        QFETCH(QString, change);
        QProcess child;
        child.start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
        QVERIFY(child.waitForStarted(WaitLimits::generousMs()));
        const qint64 pid = child.processId();
        const auto id = ChildProcessGuard::identity(pid);
        QVERIFY(id.valid());

        QByteArray record;
        if (change == QLatin1String("start"))
            record = QByteArray::number(pid) + ' ' + QByteArray::number(id.startTime + 1) + '\n' +
                     QFile::encodeName(id.program) + '\n';
        else if (change == QLatin1String("program"))
            record =
                QByteArray::number(pid) + ' ' + QByteArray::number(id.startTime) + "\n/usr/bin/NodeFlasher\n";
        else if (change == QLatin1String("garbage"))
            record = "\x01\x02 not a record";
        else
            record = QByteArray::number(QCoreApplication::applicationPid()) + " 1\n" +
                     QFile::encodeName(QCoreApplication::applicationFilePath()) + '\n';
        writeState(stateFile(), record);

        QVERIFY(!ChildProcessGuard(stateFile()).endStale());
        QVERIFY(alive(pid));
        QVERIFY(!QFile::exists(stateFile()));
        child.kill();
        child.waitForFinished(WaitLimits::generousMs());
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
