#pragma once

#include <QHash>
#include <QString>

// Requests of one window still waiting for their answer, by "ops", each with a deadline. A reply
// that makes the window act on the device (a restart after a rate change, a deletion after a
// save) is acted on only when take() finds its request here; anyone on the network can send
// "succ". Used from one thread.
class PendingReplies
{
public:
    static constexpr int kDefaultWindowMs = 10000;

    explicit PendingReplies(int windowMs = kDefaultWindowMs);

    // A request was sent: its answer is taken within the window. Sending the same request again
    // waits for one more answer and starts the window afresh.
    void arm(const QString &ops);
    void arm(const QString &ops, qint64 nowMs);
    // Whether an answer to ops is expected now; true ends the wait for one request.
    bool take(const QString &ops);
    bool take(const QString &ops, qint64 nowMs);
    bool isWaiting(const QString &ops, qint64 nowMs) const;
    void clear();

    // Milliseconds of a clock that never goes back.
    static qint64 nowMs();

private:
    struct Wait
    {
        int count = 0;
        qint64 deadline = 0;
    };
    int m_windowMs;
    QHash<QString, Wait> m_waits;
};
