#include "provisioningrun.h"

#include <QDebug>

ProvisioningRun::ProvisioningRun(QObject *parent)
    : QObject(parent)
{
    m_limit.setSingleShot(true);
    m_pause.setSingleShot(true);
    // A coarse timer may end up to 5 % early; the device needs its whole pause.
    m_pause.setTimerType(Qt::PreciseTimer);
    connect(&m_limit, &QTimer::timeout, this, &ProvisioningRun::limitReached);
    connect(&m_pause, &QTimer::timeout, this, [this] { finish(true, QString()); });
}

ProvisioningRun::~ProvisioningRun()
{
    stop();
}

bool ProvisioningRun::start(const QString &program, const QList<Provisioning::Step> &steps,
                            const Limits &limits)
{
    if (m_running)
        return false;
    m_program = program;
    m_steps = steps;
    m_limits = limits;
    m_next = 0;
    m_running = true;
    nextStep();
    return true;
}

void ProvisioningRun::stop()
{
    m_limit.stop();
    m_pause.stop();
    releaseTool();
    m_running = false;
    m_steps.clear();
}

void ProvisioningRun::nextStep()
{
    if (m_next >= m_steps.size()) {
        if (m_limits.pauseMs > 0)
            m_pause.start(m_limits.pauseMs);
        else
            finish(true, QString());
        return;
    }
    const Provisioning::Step &step = m_steps.at(m_next);
    // A step whose texts failed their checks never starts the tool.
    if (step.arguments.isEmpty()) {
        finish(false, step.failText);
        return;
    }
    qDebug().noquote() << "run" << m_program << step.arguments.join(QLatin1Char(' '));
    m_tool = new QProcess(this);
    m_tool->setProcessChannelMode(QProcess::SeparateChannels);
    connect(m_tool, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &ProvisioningRun::toolFinished);
    connect(m_tool, &QProcess::errorOccurred, this, &ProvisioningRun::toolError);
    connect(m_tool, &QProcess::started, this, [this] { m_limit.start(m_limits.runMs); });
    m_limit.start(m_limits.startMs);
    // Started by absolute path with an argument list: no text from the network reaches a shell.
    m_tool->start(m_program, step.arguments, QIODevice::ReadWrite);
}

void ProvisioningRun::toolFinished()
{
    const QByteArray output = m_tool->readAllStandardOutput();
    qDebug().noquote() << "tool output:" << QString::fromLocal8Bit(output.left(512)).trimmed();
    endStep(output.contains("succ"));
}

void ProvisioningRun::toolError(QProcess::ProcessError error)
{
    // A tool that ran and crashed still ends with finished; one that never started does not.
    if (error != QProcess::FailedToStart)
        return;
    qWarning().noquote() << "the tool did not start:" << m_tool->errorString();
    endStep(false);
}

void ProvisioningRun::limitReached()
{
    if (!m_tool)
        return;
    if (m_tool->state() == QProcess::Starting) {
        qWarning().noquote() << "the tool did not start in time:" << m_program;
        endStep(false);
        return;
    }
    const QByteArray output = m_tool->readAllStandardOutput();
    qDebug().noquote() << "tool output at its time limit:"
                       << QString::fromLocal8Bit(output.left(512)).trimmed();
    endStep(output.contains("succ"));
}

void ProvisioningRun::endStep(bool ok)
{
    m_limit.stop();
    releaseTool();
    if (!ok) {
        finish(false, m_steps.value(m_next).failText);
        return;
    }
    ++m_next;
    nextStep();
}

void ProvisioningRun::finish(bool ok, QString failText)
{
    // failText may be a step's own, which goes with the list.
    m_running = false;
    m_steps.clear();
    emit signal_finished(ok, failText);
}

void ProvisioningRun::releaseTool()
{
    QProcess *tool = m_tool;
    m_tool = nullptr;
    if (!tool)
        return;
    tool->disconnect(this);
    if (tool->state() == QProcess::NotRunning) {
        // Possibly inside one of its own signals: deleted once that has returned.
        tool->deleteLater();
        return;
    }
    // Ended by its own handle. The object stays until the child has gone, so that nothing waits
    // for it here and it is not left unreaped.
    tool->setParent(nullptr);
    connect(tool, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), tool, &QObject::deleteLater);
    connect(tool, &QProcess::errorOccurred, tool, [tool] {
        if (tool->state() == QProcess::NotRunning)
            tool->deleteLater();
    });
    tool->kill();
}
