#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QVector>

#include <cstdint>

// One device's channel-name page reads, kept in its account (DeviceAsks, under its lock).
//
// Each page is asked for once the page before it is answered, so an answer lost on the way (a full
// receive buffer while every device answers at start-up) would end the list's names for good. The
// newest page read of each list is kept and asked again after 2 s, 4 s and 8 s; only an answer to
// that page of that list ends the wait, so chains of other lists, or a second chain of the same list
// (the start-up queries run again for a re-added device), keep theirs. Still unanswered, the read
// rests, and is asked again once the device is heard (it answers something of ours) at least 30 s
// later: the load that swallowed it has likely passed. After 3 such rounds it ends with a log line.
//
// A page tells the names the device held when the read left. A rename of one of its channels sent
// after that makes the page's name of that channel stale: it is not shown while the rename is
// unanswered or was taken (its answer tells the name); once every such rename was refused it is the
// device's name still. A rename refused after its channel's stale name was passed over has its
// page read again.
class NamePageAccount
{
public:
    static constexpr int kLists = 4;
    static constexpr int kFirstRetryMs = 2000;
    static constexpr int kRetries = 3;
    static constexpr int kRestMs = 30000;
    static constexpr int kRounds = 3;
    // Page reads and renamed channels remembered per list.
    static constexpr int kMaxReadsPerList = 64;
    static constexpr int kMaxChangesPerList = 4096;

    struct Read
    {
        QByteArray text;
        uint32_t ip = 0;
        uint16_t port = 0;
    };

    // The list a page read ("getAllChNameRx"...) or a channel rename ("setChNameRx"...) is of; -1:
    // neither.
    static int listOfRead(const QString &ops);
    static int listOfRename(const QString &ops);

    // A page read of list from idStart left at order seq (the same read sent again keeps its
    // count and time).
    void readSent(int list, const QByteArray &datagram, uint16_t port, int idStart, quint64 seq, int64_t nowMs);
    // A rename of channel of list left at order seq.
    void renameSent(int list, int channel, quint64 seq);
    // The answer to the page of list from idStart came: the channels whose names in it are not to
    // be shown (renamed since the read left).
    QVector<int> pageAnswered(int list, int idStart, const QVector<int> &channels);
    // A rename of channel was answered: whether the channel's page is to be read again.
    bool renameAnswered(int list, int channel, bool succeeded);
    // The device answered something of ours.
    void heard();
    // The device moved here from where other was kept: its page reads still waited for are asked
    // again here, when they are due (what it was asked there is not owed here).
    void takeRetries(const NamePageAccount &other);
    // The reads to send again now (of the device at ip); those given up are logged and forgotten.
    void due(int64_t nowMs, uint32_t ip, QList<Read> &reads);
    // A read is waited for (kept with the account while the account gives way).
    bool waiting() const;
    bool isEmpty() const;

private:
    struct Retry
    {
        QByteArray text;
        uint16_t port = 0;
        int idStart = 0;
        int64_t dueMs = 0;
        int64_t restingSince = 0;
        int tries = 0;  // sent again in this round
        int rounds = 0; // rounds started again after a rest
        bool active = false;
        bool resting = false;
        bool heard = false; // heard while resting
    };
    struct Rename
    {
        quint64 seq = 0;     // the newest rename sent
        int outstanding = 0; // renames unanswered
        bool taken = false;  // one was taken
        bool readAgain = false;
    };
    struct List
    {
        Retry retry;
        QHash<int, quint64> reads; // page reads unanswered, by idStart: when they left
        QHash<int, Rename> renames;
    };
    void prune(List &list);

    List m_lists[kLists];
};
