#pragma once

#include "provisioning.h"

#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QTimer>

// Runs the maker's console tool once per step, in order, driven by the process's own signals: a
// step passes when what the tool printed holds "succ", and the first one that does not ends the
// run. A tool still running at its time limit is ended and judged by what it printed so far. After
// the last step an optional pause lets the device take what it got. Nothing here waits: stop()
// (or deleting the run) ends the tool by its own handle, and nothing more is started or reported.
class ProvisioningRun : public QObject
{
    Q_OBJECT

public:
    struct Limits
    {
        int startMs = 3000; // the tool has to start within this
        int runMs = 9000;   // then it may run this long
        int pauseMs = 0;    // after the last step passed
    };

    explicit ProvisioningRun(QObject *parent = nullptr);
    ~ProvisioningRun() override;

    // Starts the steps with an absolute program path; a step with no arguments fails without
    // starting the tool (signal_finished may then come before this returns). False while a run
    // is under way.
    bool start(const QString &program, const QList<Provisioning::Step> &steps, const Limits &limits);
    // Ends the run without a report.
    void stop();
    bool isRunning() const { return m_running; }

signals:
    // The run's end: every step passed, or failText of the step that failed.
    void signal_finished(bool ok, const QString &failText);

private:
    void nextStep();
    void toolFinished();
    void toolError(QProcess::ProcessError error);
    void limitReached();
    void endStep(bool ok);
    void finish(bool ok, QString failText);
    void releaseTool();

    QString m_program;
    QList<Provisioning::Step> m_steps;
    Limits m_limits;
    int m_next = 0;
    bool m_running = false;
    QProcess *m_tool = nullptr;
    QTimer m_limit;
    QTimer m_pause;
};
