#pragma once

// The two runs over all slot programs. Each sends one request at a time and the next only after
// the reply of the one before; the page sends the texts these classes give and hands them the
// replies. Time is the caller's monotonic clock in ms.

#include "dsp/programs/core/programfiles.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

// Export of all programs: one getConfigByName "exportAll" per slot program, whose whole reply
// texts make the ".dtl" file.
class ProgramExportAll
{
public:
    // A run that has had no reply for this long no longer blocks a new one (a reply was lost).
    static constexpr qint64 kStallMs = 30000;

    enum class Start { Started, NothingToExport, Busy };
    // While a run waits for a reply, another start is refused: their replies would mix and the
    // file would miss programs.
    Start start(const QStringList &slotNames, qint64 nowMs);
    bool isRunning(qint64 nowMs) const;
    // The request to send now; empty when the run waits for nothing.
    QString request() const;

    enum class Step {
        Ignored, // not a reply of this run
        Next,    // send request()
        Done,    // replies() is complete: ask for the file and write it
        Failed   // "获取配置失败"; the run is over
    };
    Step takeReply(const QJsonObject &reply, const QString &replyText, qint64 nowMs);
    const QStringList &replies() const { return m_replies; }

private:
    QStringList m_names;
    QStringList m_replies;
    bool m_running = false;
    qint64 m_lastMs = 0;
};

// Import of all programs of a checked ".dtl" file: per program, the program stored in the same slot
// is deleted first (isUser "0"), then the program is stored with saveConfigToFile "importAll".
class ProgramImportAll
{
public:
    static constexpr qint64 kStallMs = 30000;

    // Replaces any earlier queue; false for no entries.
    bool start(const QList<ProgramListEntry> &entries, qint64 nowMs);
    bool isRunning(qint64 nowMs) const;

    struct Requests
    {
        QString deleteFirst; // UDP, then a pause of 10 ms; empty when the slot is free
        QString save;        // TCP link
    };
    // The requests of the program at the head, against the device's slot names of this moment.
    Requests headRequests(const QStringList &slotNames) const;

    enum class Step {
        Ignored, // not a reply of this run
        Next,    // send headRequests()
        Done,    // "导入成功", then request the name list
        Failed   // "导入失败"; the rest is not sent
    };
    Step takeReply(const QJsonObject &reply, qint64 nowMs);
    int remaining() const { return m_queue.size(); }

private:
    QList<ProgramListEntry> m_queue;
    bool m_running = false;
    qint64 m_lastMs = 0;
};
