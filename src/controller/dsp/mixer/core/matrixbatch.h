#pragma once

#include "core/devicesend.h"
#include "dsp/model/matrixnodedata.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>

// The whole-matrix operations of the matrix page: clear all routes, reset all gains, share and
// unshare every output's gain. Each pass compares a snapshot of the crosspoints with the wanted
// state and requests what is not there yet; passes repeat until the device has confirmed all.
// A snapshot shares the matrix's data (implicit sharing), so taking one costs nothing however
// large the matrix; the GUI thread's later changes detach from it row by row.
namespace MatrixBatch {

enum class Kind { Clear, Reset, Share, Unshare };

struct Snapshot
{
    MatrixNodeData::Rows rows;
    QVector<bool> modes;
};

Snapshot snapshotOf(const MatrixNodeData &matrix);

struct Count
{
    int done = 0;  // items already in the wanted state
    int total = 0; // items the pass looks at
    bool complete() const { return done == total; }
};

// How far the snapshot is from the wanted state (no texts are made).
Count countPass(Kind kind, const Snapshot &snap);

// Builds the request of every item not in the wanted state, one at a time, just before handing
// it to send: outputs in order, inputs in order within an output. A false from send stops the
// pass. Returns the number of requests handed over.
int sendPass(Kind kind, const Snapshot &snap, const std::function<bool(const QString &)> &send);

struct Pass
{
    QStringList requests;
    int done = 0;
    int total = 0;
    bool complete() const { return done == total; }
};

// The whole pass as a list; for small matrices and tests only (a 2048 x 2048 clear would hold
// four million texts).
Pass makePass(Kind kind, const Snapshot &snap);

} // namespace MatrixBatch

Q_DECLARE_METATYPE(MatrixBatch::Kind)

// Runs the passes. The sending runs on the global thread pool over a snapshot taken in the
// runner's thread, so the pool never touches the configuration; the runner takes a fresh snapshot
// after each pass has settled. The operation ends as failed (only partly done) when
// - maxIdlePasses passes in a row bring no progress (replies stopped or refused), or
// - a pass has been sending for silenceMs without a single confirmation (noteReply) since it
//   started or since the last one: a silent device ends a batch within about silenceMs plus a
//   watchdog tick (3.25 s by default) instead of after several passes of millions of requests.
// stop() ends everything before the configuration goes.
class MatrixBatchRunner : public QObject
{
    Q_OBJECT

public:
    using Sender = std::function<void(const QByteArray &)>;
    // Fills the snapshot; false when the configuration or the device has gone.
    using SnapshotFn = std::function<bool(MatrixBatch::Snapshot *)>;

    // A send that may refuse (from the pool's thread): false when nothing went, which stops the
    // pass and ends the operation as failed.
    using RefusingSender = std::function<bool(const QByteArray &)>;

    MatrixBatchRunner(Sender sender, SnapshotFn snapshot, QObject *parent = nullptr);
    ~MatrixBatchRunner() override;

    // The passes from the next one on go through send instead of the constructor's sender.
    void setSender(RefusingSender send);
    // The passes name the board, never an address: each request is addressed as it leaves, and
    // a board that went, moved away or is in question gets nothing more.
    void sendTo(const DeviceTarget &target, quint16 port);

    // A share replaces a running or queued unshare and the other way round; other operations
    // queue behind the running one (an operation already queued is not queued twice).
    void start(MatrixBatch::Kind kind);
    // Ends the running operation and drops the queue; returns once the pool task has ended.
    void stop();

    bool isRunning() const { return m_running; }
    MatrixBatch::Kind runningKind() const { return m_kind; }
    int queued() const { return m_queue.size(); }

    void setPacingMicros(int us) { m_pacingUs = us; }
    void setSettleMs(int ms) { m_settleMs = ms; }
    void setMaxIdlePasses(int n) { m_maxIdle = n; }
    void setSilenceMs(int ms) { m_silenceMs = ms; }

    // A confirmation of a matrix change arrived (whatever its result): the device is listening.
    void noteReply();

signals:
    // ok false: replies stopped coming or the configuration went away; restNotSent: what was
    // left is not sent (the device went, moved or is in question, or the configuration went).
    void signal_finished(MatrixBatch::Kind kind, bool ok, bool restNotSent);
    void signal_passSent(MatrixBatch::Kind kind, int requests);

private:
    void runNext(bool settleFirst = false);
    void settleThenPass();
    void nextPass();
    void onPassSent();
    void finish(bool ok, bool restNotSent = false);
    void abortTask();
    void checkSilence();

    RefusingSender m_sender;
    SnapshotFn m_snapshot;
    QList<MatrixBatch::Kind> m_queue;
    MatrixBatch::Kind m_kind = MatrixBatch::Kind::Clear;
    bool m_running = false;
    int m_bestDone = -1;
    int m_idle = 0;
    int m_generation = 0;
    int m_pacingUs = 250;
    int m_settleMs = 300;
    int m_maxIdle = 5;
    int m_silenceMs = 3000;
    QElapsedTimer m_sinceHeard; // restarted at each pass start and each confirmation
    QTimer *m_watchdog = nullptr;
    std::shared_ptr<std::atomic_bool> m_abort;
    std::shared_ptr<std::atomic_bool> m_refused; // the pass's send refused a request
    QFutureWatcher<void> *m_watcher = nullptr;
};
