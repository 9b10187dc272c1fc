/*
 * Runs a whole-matrix operation as repeated passes: snapshot, count what is missing, send those
 * requests from a pool thread, wait for the replies to settle, then count again. Progress shows up
 * only through fresh snapshots, so the replies must be written into the configuration between
 * passes. The runner's own state is used in its own thread; the pool task gets copies and two
 * shared atomic flags. A generation number makes the settle timers of ended operations harmless.
 */
#include "dsp/mixer/core/matrixbatch.h"

#include "dsp/mixer/core/matrixmessages.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QThread>
#include <QTimer>
#include <QtConcurrent>

Q_DECLARE_LOGGING_CATEGORY(lcDspMatrix)

namespace MatrixBatch {

Snapshot snapshotOf(const MatrixNodeData &matrix)
{
    return Snapshot{matrix.rows(), matrix.getModeList()};
}

namespace {

// Walks the items of a pass in order; item(o, i, ok) for crosspoints, item(o, -1, ok) for outputs.
template<class F>
void visit(Kind kind, const Snapshot &snap, F item)
{
    // Sharing works on one flag per output, so these passes have as many items as outputs, while
    // the other two look at each crosspoint.
    if (kind == Kind::Share || kind == Kind::Unshare) {
        const bool wanted = kind == Kind::Share;
        for (int o = 0; o < snap.modes.size(); ++o)
            if (!item(o, -1, snap.modes.at(o) == wanted))
                return;
        return;
    }
    for (int o = 0; o < snap.rows.size(); ++o) {
        const QVector<MatrixCell> &row = snap.rows.at(o);
        for (int i = 0; i < row.size(); ++i) {
            const MatrixCell &c = row.at(i);
            // Clear counts a crosspoint as done when it is off, Reset when its gain is exactly 0;
            // neither looks at the other value.
            if (!item(o, i, kind == Kind::Clear ? !c.isOn() : c.getGainDb() == 0.0f))
                return;
        }
    }
}

QString requestOf(Kind kind, int o, int i)
{
    switch (kind) {
    case Kind::Share:
        return makeSetMatrixModeMsg(o, true);
    case Kind::Unshare:
        return makeSetMatrixModeMsg(o, false);
    case Kind::Clear:
        return makeSetMatrixMuteMsg(o, i, true, true);
    case Kind::Reset:
        break;
    }
    // Reset leaves the switch so that this return ends the function on each path.
    return makeSetMatrixGainMsg(o, i, 0, true);
}

} // namespace

Count countPass(Kind kind, const Snapshot &snap)
{
    Count count;
    visit(kind, snap, [&count](int, int, bool ok) {
        ++count.total;
        if (ok)
            ++count.done;
        return true;
    });
    return count;
}

int sendPass(Kind kind, const Snapshot &snap, const std::function<bool(const QString &)> &send)
{
    int sent = 0;
    // Items already in the wanted state are skipped with true, so they neither count nor stop the
    // walk. A refused request is counted too, because the counter rises before the send.
    visit(kind, snap, [&](int o, int i, bool ok) {
        if (ok)
            return true;
        ++sent;
        return send(requestOf(kind, o, i));
    });
    return sent;
}

Pass makePass(Kind kind, const Snapshot &snap)
{
    Pass pass;
    const Count count = countPass(kind, snap);
    pass.done = count.done;
    pass.total = count.total;
    sendPass(kind, snap, [&pass](const QString &request) {
        pass.requests << request;
        return true;
    });
    return pass;
}

} // namespace MatrixBatch

using MatrixBatch::Kind;

namespace {

bool isSharePair(Kind a, Kind b)
{
    return (a == Kind::Share && b == Kind::Unshare) || (a == Kind::Unshare && b == Kind::Share);
}

} // namespace

MatrixBatchRunner::MatrixBatchRunner(Sender sender, SnapshotFn snapshot, QObject *parent)
    : QObject(parent)
    , m_sender([sender = std::move(sender)](const QByteArray &bytes) {
        // A plain sender cannot report a refusal, so a call counts as sent. With an empty function
        // nothing can go out, and false ends the operation.
        if (sender)
            sender(bytes);
        return bool(sender);
    })
    , m_snapshot(std::move(snapshot))
{
    // Needed for the signals to carry the kind through queued connections.
    qRegisterMetaType<MatrixBatch::Kind>();
    m_watchdog = new QTimer(this);
    m_watchdog->setInterval(250);
    connect(m_watchdog, &QTimer::timeout, this, &MatrixBatchRunner::checkSilence);
}

void MatrixBatchRunner::setSender(RefusingSender send)
{
    m_sender = std::move(send);
}

void MatrixBatchRunner::sendTo(const DeviceTarget &target, quint16 port)
{
    setSender([target, port](const QByteArray &bytes) { return DeviceSend::send(target, port, bytes); });
}

// Calls outside a pass do no harm, since each pass restarts the clock when it begins.
void MatrixBatchRunner::noteReply()
{
    m_sinceHeard.restart();
}

void MatrixBatchRunner::checkSilence()
{
    // No watcher means no pass is sending, so the settling time does not count as silence. A limit
    // of 0 or less turns the check off.
    if (!m_watcher || m_silenceMs <= 0 || m_sinceHeard.elapsed() <= m_silenceMs)
        return;
    qCWarning(lcDspMatrix) << "matrix batch ended: no confirmation for" << m_sinceHeard.elapsed() << "ms";
    // The task has to be ended first: finish() neither stops the pool nor clears the watcher, and
    // it may start the next operation.
    abortTask();
    finish(false);
}

MatrixBatchRunner::~MatrixBatchRunner()
{
    stop();
}

void MatrixBatchRunner::start(Kind kind)
{
    if (m_running && isSharePair(m_kind, kind)) {
        abortTask();
        m_running = false;
        m_queue.prepend(kind);
        // Confirmations of what the replaced operation already sent are still on their way:
        // the first snapshot waits for them, or it could find nothing to undo and end at once.
        runNext(true);
        return;
    }
    // The opposite operation takes over the queued place: with Clear running and Share queued, a
    // call for Unshare leaves just Unshare in the queue.
    for (int k = 0; k < m_queue.size(); ++k) {
        if (isSharePair(m_queue.at(k), kind)) {
            m_queue[k] = kind;
            return;
        }
    }
    if (m_running) {
        // A request for the kind already running is dropped, because its passes repeat until the
        // matrix matches anyway.
        if (m_kind != kind && !m_queue.contains(kind))
            m_queue.append(kind);
        return;
    }
    m_queue.prepend(kind);
    runNext();
}

void MatrixBatchRunner::stop()
{
    abortTask();
    m_queue.clear();
    m_running = false;
}

// Shared by stop(), replacement and the silence check; it leaves the queue and the running flag to
// the caller. It blocks the runner's thread until the pool task has seen the flag, so a send that
// takes long holds it up.
void MatrixBatchRunner::abortTask()
{
    ++m_generation; // settle timers of the old operation find a newer generation and do nothing
    m_watchdog->stop();
    if (m_abort)
        m_abort->store(true);
    if (m_watcher) {
        // Disconnecting before the wait keeps onPassSent() from running for an aborted pass and
        // starting a settle timer.
        m_watcher->disconnect(this);
        m_watcher->waitForFinished();
        m_watcher->deleteLater();
        m_watcher = nullptr;
    }
    m_abort.reset();
}

void MatrixBatchRunner::runNext(bool settleFirst)
{
    if (m_queue.isEmpty())
        return;
    m_kind = m_queue.takeFirst();
    m_running = true;
    // Starting at -1 lets the first count pass as progress even when no item is done yet.
    m_bestDone = -1;
    m_idle = 0;
    if (settleFirst)
        settleThenPass();
    else
        nextPass();
}

void MatrixBatchRunner::settleThenPass()
{
    // The timer cannot be taken back, so it remembers its generation; after a stop or a finish the
    // numbers differ and it does nothing.
    const int gen = m_generation;
    QTimer::singleShot(m_settleMs, this, [this, gen]() {
        if (gen == m_generation && m_running)
            nextPass();
    });
}

void MatrixBatchRunner::nextPass()
{
    MatrixBatch::Snapshot snap;
    if (!m_snapshot || !m_snapshot(&snap)) {
        qCWarning(lcDspMatrix) << "matrix batch ended: configuration or device gone";
        finish(false, true);
        return;
    }
    // Counting reads flags only (a few ms at 2048 x 2048); the texts are made by the pool task.
    const MatrixBatch::Count pass = MatrixBatch::countPass(m_kind, snap);
    if (pass.complete()) {
        finish(true);
        return;
    }
    // With a limit of 5 and the count stuck at 40, the first pass sets the best value and four
    // idle ones are still sent; the fifth idle count ends the operation. A single new confirmation
    // resets the counter.
    if (pass.done > m_bestDone) {
        m_bestDone = pass.done;
        m_idle = 0;
    } else if (++m_idle >= m_maxIdle) {
        qCWarning(lcDspMatrix) << "matrix batch ended: no confirmations," << pass.total - pass.done
                               << "items left";
        finish(false);
        return;
    }
    // Each pass gets fresh flags. Shared ownership lets the task keep reading its own pair after
    // the runner has dropped or replaced them.
    m_abort = std::make_shared<std::atomic_bool>(false);
    const std::shared_ptr<std::atomic_bool> abort = m_abort;
    m_refused = std::make_shared<std::atomic_bool>(false);
    const std::shared_ptr<std::atomic_bool> refused = m_refused;
    // Copied so that the task never reads the members, which setters may change while it runs.
    const RefusingSender sender = m_sender;
    const int pacing = m_pacingUs;
    const Kind kind = m_kind;
    m_watcher = new QFutureWatcher<void>(this);
    connect(m_watcher, &QFutureWatcher<void>::finished, this, &MatrixBatchRunner::onPassSent);
    m_watcher->setFuture(QtConcurrent::run([abort, refused, sender, snap, kind, pacing]() {
        QElapsedTimer clock;
        MatrixBatch::sendPass(kind, snap, [&](const QString &req) {
            if (abort->load())
                return false;
            if (!sender(req.toUtf8())) {
                refused->store(true);
                return false;
            }
            clock.start();
            // Spins instead of sleeping and checks the abort flag all along, so abortTask() need
            // not wait out the gap. The default of 250 microseconds allows at most 4000 requests a
            // second.
            while (clock.nsecsElapsed() < qint64(pacing) * 1000) {
                if (abort->load())
                    return false;
            }
            return true;
        });
    }));
    m_sinceHeard.start();
    m_watchdog->start();
    emit signal_passSent(m_kind, pass.total - pass.done);
}

void MatrixBatchRunner::onPassSent()
{
    // Runs in the runner's thread once the task has ended. The watchdog stops here because nothing
    // is being sent while the replies settle.
    m_watchdog->stop();
    if (m_watcher) {
        m_watcher->deleteLater();
        m_watcher = nullptr;
    }
    m_abort.reset();
    // A refusal ends the operation at once, since further passes would only be refused as well
    // until the target is back.
    if (m_refused && m_refused->load()) {
        m_refused.reset();
        qCWarning(lcDspMatrix) << "matrix batch ended: the device has no address now; nothing more sent";
        finish(false, true);
        return;
    }
    settleThenPass();
}

void MatrixBatchRunner::finish(bool ok, bool restNotSent)
{
    const Kind kind = m_kind;
    // Cleared before the signal, so a slot that calls start() finds the runner idle and can begin
    // at once.
    m_running = false;
    ++m_generation;
    emit signal_finished(kind, ok, restNotSent);
    // A slot may already have started an operation; running the queue as well would put a second
    // one on top of it.
    if (!m_running)
        runNext();
}
