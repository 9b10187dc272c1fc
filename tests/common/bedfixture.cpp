/*
 * Runs the devsim program inside the network namespace named by TL_NS_DEV and lets a test steer
 * and observe it. start() writes a JSON configuration and waits for the ready line; commands then
 * go to the program's standard input, and their answers come back on its standard output. What it
 * logged is read from a file, continuing where the last read stopped, and indexed for lookups.
 * Waits made through waitFor() keep Qt events flowing, so code in the test's own process goes on
 * working meanwhile.
 */
#include "bedfixture.h"

#include "waitlimits.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QHostAddress>
#include <QThread>
#include <QUdpSocket>

DevsimRun::DevsimRun() = default;

DevsimRun::~DevsimRun()
{
    stop();
}

bool DevsimRun::inBed()
{
    return !qEnvironmentVariableIsEmpty("TL_NS_DEV");
}

QStringList DevsimRun::deviceAddresses()
{
    return qEnvironmentVariable("TL_BED_DEV_IPS").split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

bool DevsimRun::start(const QJsonArray &devices, QString *error, const QJsonObject &extra)
{
    QJsonObject config = extra;
    // Inserted after the copy, so a "devices" key in extra is replaced by the argument.
    config.insert(QStringLiteral("devices"), devices);
    const QString configPath = m_dir.filePath(QStringLiteral("devsim.json"));
    QFile file(configPath);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write %1").arg(configPath);
        return false;
    }
    file.write(QJsonDocument(config).toJson());
    file.close();
    // The size check in readLog() would miss a new log that has already grown past the old read
    // position, so the position is reset here as well.
    forgetLog();

    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral("/usr/sbin/ip"),
                    {QStringLiteral("netns"), QStringLiteral("exec"), qEnvironmentVariable("TL_NS_DEV"),
                     QStringLiteral(TL_DEVSIM_PATH), QStringLiteral("--config"), configPath,
                     QStringLiteral("--log"), m_dir.filePath(QStringLiteral("devsim.log"))});
    // The wait also ends when the process exits; with no line to read, the prefix test then fails
    // and the start counts as failed.
    const bool ready =
        waitFor([this] { return m_process.canReadLine() || m_process.state() == QProcess::NotRunning; },
                WaitLimits::kGenerousMs) &&
        m_process.readLine().startsWith("devsim ready");
    if (!ready) {
        *error = QStringLiteral("devsim did not get ready");
        stop();
    }
    // Set only after the failure path, so a first start that fails is not taken by stop() for a
    // crash.
    m_running = ready;
    return ready;
}

bool DevsimRun::command(const QString &line, QString *error)
{
    if (!m_running) {
        *error = QStringLiteral("devsim is not running");
        return false;
    }
    m_process.write(line.toUtf8() + '\n');
    return awaitAnswer(line, error);
}

bool DevsimRun::commandHoldingEvents(const QString &line, const std::function<bool()> &settled, QString *error)
{
    if (!m_running) {
        *error = QStringLiteral("devsim is not running");
        return false;
    }
    m_process.write(line.toUtf8() + '\n');
    // Written now, not once the event loop runs again.
    m_process.waitForBytesWritten(WaitLimits::generousMs());
    QDeadlineTimer deadline(WaitLimits::generousMs());
    // Sleeps without processing events, so whatever the command causes stays queued in this
    // process until settled() holds and awaitAnswer() turns the event loop again.
    while (!settled()) {
        if (deadline.hasExpired()) {
            QString ignored;
            // The answer is still consumed on failure, so it does not stay in the pipe for a later
            // command.
            awaitAnswer(line, &ignored);
            *error = QStringLiteral("%1: what was awaited did not come").arg(line);
            return false;
        }
        QThread::msleep(1);
    }
    return awaitAnswer(line, error);
}

bool DevsimRun::awaitAnswer(const QString &line, QString *error)
{
    const QByteArray done = "devsim done " + line.toUtf8();
    const QByteArray failed = "devsim failed " + line.toUtf8();
    QByteArray answer;
    waitFor(
        [&] {
            while (m_process.canReadLine()) {
                const QByteArray read = m_process.readLine().trimmed();
                // A prefix match lets a failure carry its reason after the command. Success needs
                // the exact line, checked below; other output is discarded.
                if (read.startsWith(done) || read.startsWith(failed)) {
                    answer = read;
                    return true;
                }
            }
            // Without this a simulator that died would hold the caller for the whole timeout.
            return m_process.state() == QProcess::NotRunning;
        },
        WaitLimits::kGenerousMs);
    if (answer == done)
        return true;
    *error = answer.isEmpty() ? QStringLiteral("devsim did not answer") : QString::fromUtf8(answer);
    return false;
}

void DevsimRun::stop()
{
    const bool wasRunning = m_running;
    // Cleared before the state check, so a second stop(), such as the destructor's, finds nothing
    // to report.
    m_running = false;
    if (m_process.state() == QProcess::NotRunning) {
        // It only ends on our signal: anything else is a crash or a sanitizer's stop (its report
        // is on the test's output), which must not pass for a green test.
        if (wasRunning)
            qFatal("devsim ended by itself (exit code %d)", m_process.exitCode());
        return;
    }
    m_process.terminate();
    if (!m_process.waitForFinished(WaitLimits::generousMs())) {
        m_process.kill();
        m_process.waitForFinished(WaitLimits::generousMs());
    }
}

namespace {

// The separator keeps neighbouring fields apart, so "ab" with "c" and "a" with "bc" give different
// keys. An empty devId or ops means that field is not filtered.
QString logKey(const QString &dir, const QString &devId, const QString &ops)
{
    return dir + QLatin1Char('\x1f') + devId + QLatin1Char('\x1f') + ops;
}

} // namespace

void DevsimRun::forgetLog() const
{
    m_logRead = 0;
    m_log.clear();
    m_logBy.clear();
}

void DevsimRun::readLog() const
{
    QFile file(m_dir.filePath(QStringLiteral("devsim.log")));
    if (!file.open(QIODevice::ReadOnly))
        return;
    if (file.size() < m_logRead)
        forgetLog(); // a new devsim began a new log
    if (!file.seek(m_logRead))
        return;
    const QByteArray fresh = file.readAll();
    // A line devsim is still writing waits for the next call.
    const int end = fresh.lastIndexOf('\n') + 1;
    // Only whole lines count as read: with 50 fresh bytes and the last newline at index 39, end is
    // 40 and the remaining 10 bytes are read again next time. Without a newline end is 0 and
    // nothing moves.
    m_logRead += end;
    int from = 0;
    while (from < end) {
        const int nl = fresh.indexOf('\n', from);
        const QJsonDocument doc = QJsonDocument::fromJson(fresh.mid(from, nl - from));
        from = nl + 1;
        if (!doc.isObject())
            continue;
        const QJsonObject o = doc.object();
        const QString dir = o.value(QLatin1String("dir")).toString();
        const QString dev = o.value(QLatin1String("dev")).toString();
        // The "text" field is itself JSON kept as a string, so it is parsed separately; text that
        // is no JSON object gives an empty ops.
        const QString ops = QJsonDocument::fromJson(o.value(QLatin1String("text")).toString().toUtf8())
                                .object()
                                .value(QLatin1String("ops"))
                                .toString();
        m_log.append(o);
        // An entry with both a device and an ops lands in four lists: by direction, by direction
        // and ops, by direction and device, and by all three. entries() can thus answer each
        // combination with one lookup.
        m_logBy[logKey(dir, QString(), QString())].append(o);
        if (!ops.isEmpty())
            m_logBy[logKey(dir, QString(), ops)].append(o);
        if (dev.isEmpty())
            continue; // listed once, under no device
        m_logBy[logKey(dir, dev, QString())].append(o);
        if (!ops.isEmpty())
            m_logBy[logKey(dir, dev, ops)].append(o);
    }
}

QList<QJsonObject> DevsimRun::log() const
{
    readLog();
    return m_log;
}

QList<QJsonObject> DevsimRun::entries(const QString &dir, const QString &devId, const QString &ops) const
{
    readLog();
    return m_logBy.value(logKey(dir, devId, ops));
}

QList<QJsonObject> DevsimRun::requests(const QString &devId, const QString &ops) const
{
    QList<QJsonObject> out;
    for (const QJsonObject &e : entries(QStringLiteral("in"), devId, ops))
        out << QJsonDocument::fromJson(e.value(QLatin1String("text")).toString().toUtf8()).object();
    return out;
}

bool DevsimRun::otherControllerSends(const QString &devId, const QString &deviceIp, const QJsonObject &request,
                                     quint16 port) const
{
    QUdpSocket socket;
    const QHostAddress from(qEnvironmentVariable("TL_BED_CTRL_IP"));
    const QByteArray text = QJsonDocument(request).toJson(QJsonDocument::Compact);
    const QString ops = request.value(QLatin1String("ops")).toString();
    // Counted before sending, so an equal request from earlier is not mistaken for this one's
    // arrival.
    const int before = requests(devId, ops).size();
    // Port 0 lets the system pick a free source port; only the address has to be the controller's.
    return socket.bind(from, 0) && socket.writeDatagram(text, QHostAddress(deviceIp), port) == text.size() &&
           waitFor([&] { return requests(devId, ops).size() > before; }, WaitLimits::kGenerousMs);
}

bool DevsimRun::bedAddress(const QString &cidr, bool add)
{
    QProcess ip;
    ip.start(QStringLiteral("/usr/sbin/ip"),
             {QStringLiteral("netns"), QStringLiteral("exec"), qEnvironmentVariable("TL_NS_DEV"),
              QStringLiteral("/usr/sbin/ip"), QStringLiteral("addr"),
              add ? QStringLiteral("add") : QStringLiteral("del"), cidr, QStringLiteral("dev"),
              QStringLiteral("tl1")});
    // A nonzero exit of ip, for example when adding an address the interface already has, gives
    // false.
    return ip.waitForFinished(WaitLimits::generousMs()) && ip.exitStatus() == QProcess::NormalExit &&
           ip.exitCode() == 0;
}

bool DevsimRun::sendFrom(const QString &fromIp, quint16 port, const QByteArray &text, int count,
                         int perSecond)
{
    QProcess sender;
    sender.setProcessChannelMode(QProcess::ForwardedChannels);
    sender.start(QStringLiteral("/usr/sbin/ip"),
                 {QStringLiteral("netns"), QStringLiteral("exec"), qEnvironmentVariable("TL_NS_DEV"),
                  QStringLiteral(TL_BEDSEND_PATH), fromIp, qEnvironmentVariable("TL_BED_CTRL_IP"),
                  QString::number(port), QString::number(count), QString::number(perSecond),
                  QString::fromUtf8(text)});
    // Adds the planned sending time to the usual limit: 200 datagrams at 50 per second add 4000
    // ms. qMax keeps a rate of 0 from dividing by zero.
    const int budgetMs = WaitLimits::kGenerousMs + count * 1000 / qMax(1, perSecond);
    if (!waitFor([&sender] { return sender.state() == QProcess::NotRunning; }, budgetMs)) {
        sender.kill();
        sender.waitForFinished(WaitLimits::generousMs());
        return false;
    }
    return sender.exitStatus() == QProcess::NormalExit && sender.exitCode() == 0;
}

int DevsimRun::timeScale()
{
    return WaitLimits::timeScale();
}

bool DevsimRun::waitFor(const std::function<bool()> &pred, int timeoutMs)
{
    // Scaling happens here, so callers pass plain limits such as kGenerousMs, not already scaled
    // ones.
    QDeadlineTimer deadline(scaledMs(timeoutMs));
    // The predicate is tested before the deadline, so a condition that already holds succeeds even
    // with a timeout of 0.
    while (!pred()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

bool grabScreen(const QString &file)
{
    QProcess import;
    import.start(QStringLiteral("/usr/bin/import"),
                 {QStringLiteral("-window"), QStringLiteral("root"), file});
    // A program that could not be started also gives false, because waitForFinished() then fails.
    return import.waitForFinished(WaitLimits::generousMs()) && import.exitCode() == 0;
}
