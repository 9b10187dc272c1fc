// The provisioning page's tool runs: steps in order driven by the tool's own signals, the time
// limit, the pause after the last step, and stopping or deleting a run while a tool or the pause
// is under way. A shell script stands in for the maker's tool; what it does is named by its first
// argument, and it logs its process id and arguments.

#include "tools/core/provisioningrun.h"
#include "waitlimits.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Long enough for a shell to start and print, short enough that a hung tool is not waited for long.
constexpr int kRunLimitMs = 1500;

QList<Provisioning::Step> stepsOf(const QStringList &kinds)
{
    QList<Provisioning::Step> steps;
    for (int i = 0; i < kinds.size(); ++i) {
        const QString failText(QChar(QLatin1Char('A').unicode() + i));
        steps.append({failText, kinds.at(i).isEmpty() ? QStringList()
                                                      : QStringList{kinds.at(i), QStringLiteral("x y")}});
    }
    return steps;
}

bool processGone(qint64 pid)
{
    return !QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid));
}

} // namespace

class TestProvisioningRun : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_tool;
    QString m_log;

    // The runs so far: process id and arguments.
    QList<QPair<qint64, QString>> runs() const
    {
        QList<QPair<qint64, QString>> out;
        QFile f(m_log);
        if (!f.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray &line : f.readAll().split('\n')) {
            const int space = line.indexOf(' ');
            if (space > 0)
                out.append({line.left(space).toLongLong(), QString::fromUtf8(line.mid(space + 1))});
        }
        return out;
    }

    ProvisioningRun::Limits limits(int pauseMs = 0) const
    {
        ProvisioningRun::Limits l;
        l.runMs = kRunLimitMs;
        l.pauseMs = pauseMs;
        return l;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_tool = m_dir.filePath(QStringLiteral("tool"));
        m_log = m_dir.filePath(QStringLiteral("runs.log"));
        QFile script(m_tool);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\n"
                     "echo \"$$ $*\" >>\"" +
                     m_log.toLocal8Bit() +
                     "\"\n"
                     "case \"$1\" in\n"
                     "ok) echo succ ;;\n"
                     "hang) exec sleep 60 ;;\n"
                     "hangok) echo succ; exec sleep 60 ;;\n"
                     "esac\n");
        script.close();
        QVERIFY(
            script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    }

    void init() { QFile::remove(m_log); }

    void outcome_data()
    {
        QTest::addColumn<QStringList>("kinds"); // per step; empty: arguments that failed their checks
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("failText");
        QTest::addColumn<int>("runCount");
        QTest::newRow("every step passes") << QStringList{"ok", "ok", "ok"} << true << QString() << 3;
        QTest::newRow("a silent tool fails its step, the rest never runs")
            << QStringList{"ok", "no", "ok"} << false << QStringLiteral("B") << 2;
        QTest::newRow("empty arguments fail without the tool")
            << QStringList{"ok", "", "ok"} << false << QStringLiteral("B") << 1;
        QTest::newRow("a hung tool is ended at its limit and fails")
            << QStringList{"hang", "ok"} << false << QStringLiteral("A") << 1;
        QTest::newRow("a hung tool that printed succ passes at its limit")
            << QStringList{"hangok", "ok"} << true << QString() << 2;
    }

    void outcome()
    {
        QFETCH(QStringList, kinds);
        QFETCH(bool, ok);
        QFETCH(QString, failText);
        QFETCH(int, runCount);
        ProvisioningRun run;
        QSignalSpy finished(&run, &ProvisioningRun::signal_finished);
        QVERIFY(run.start(m_tool, stepsOf(kinds), limits()));
        // One run at a time.
        QVERIFY(!run.start(m_tool, stepsOf(kinds), limits()));
        QVERIFY(finished.count() == 1 || finished.wait(WaitLimits::generousMs()));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toBool(), ok);
        QCOMPARE(finished.at(0).at(1).toString(), failText);
        QVERIFY(!run.isRunning());
        const auto logged = runs();
        QCOMPARE(logged.size(), runCount);
        for (int i = 0; i < logged.size(); ++i) {
            // Each argument reaches the tool whole, in order.
            QCOMPARE(logged.at(i).second, kinds.at(i) + QStringLiteral(" x y"));
            QTRY_VERIFY_WITH_TIMEOUT(processGone(logged.at(i).first), WaitLimits::generousMs());
        }
    }

    void missingToolFailsItsStep()
    {
        ProvisioningRun run;
        QSignalSpy finished(&run, &ProvisioningRun::signal_finished);
        QVERIFY(run.start(m_dir.filePath(QStringLiteral("absent")), stepsOf({"ok", "ok"}), limits()));
        QVERIFY(finished.count() == 1 || finished.wait(WaitLimits::generousMs()));
        QCOMPARE(finished.at(0).at(0).toBool(), false);
        QCOMPARE(finished.at(0).at(1).toString(), QStringLiteral("A"));
    }

    void pauseComesAfterTheLastStep()
    {
        constexpr int kPauseMs = 400;
        ProvisioningRun run;
        QSignalSpy finished(&run, &ProvisioningRun::signal_finished);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(run.start(m_tool, stepsOf({"ok"}), limits(kPauseMs)));
        QVERIFY(finished.wait(WaitLimits::generousMs()));
        QVERIFY(clock.elapsed() >= kPauseMs);
        QCOMPARE(runs().size(), 1);
        QCOMPARE(finished.at(0).at(0).toBool(), true);
    }

    void stoppingEndsTheRun_data()
    {
        QTest::addColumn<bool>("inPause"); // else while the first tool runs
        QTest::addColumn<bool>("deleted"); // else stop()
        QTest::newRow("tool running, stopped") << false << false;
        QTest::newRow("tool running, deleted") << false << true;
        QTest::newRow("pause, stopped") << true << false;
        QTest::newRow("pause, deleted") << true << true;
    }

    // Nothing is reported and no later step starts; the running tool is ended by its own handle.
    void stoppingEndsTheRun()
    {
        QFETCH(bool, inPause);
        QFETCH(bool, deleted);
        QPointer<ProvisioningRun> run = new ProvisioningRun;
        const auto cleanup = qScopeGuard([&] { delete run; });
        bool reported = false;
        connect(run, &ProvisioningRun::signal_finished, this, [&reported] { reported = true; });
        const QStringList kinds = inPause ? QStringList{"ok"} : QStringList{"hang", "ok"};
        QVERIFY(run->start(m_tool, stepsOf(kinds), limits(kRunLimitMs)));
        QTRY_COMPARE_WITH_TIMEOUT(runs().size(), 1, WaitLimits::generousMs());
        const qint64 pid = runs().at(0).first;
        if (inPause)
            QTRY_VERIFY_WITH_TIMEOUT(processGone(pid), WaitLimits::generousMs());
        if (deleted)
            delete run;
        else
            run->stop();
        QVERIFY(!run || !run->isRunning());
        QTRY_VERIFY_WITH_TIMEOUT(processGone(pid), WaitLimits::generousMs());
        // Past the limit of the hung tool and past the pause: nothing more.
        QTest::qWait(kRunLimitMs + 500);
        QVERIFY(!reported);
        QCOMPARE(runs().size(), 1);
    }
};

QTEST_MAIN(TestProvisioningRun)
#include "tst_provisioningrun.moc"
