/*
 * Steps through an export or an import of many programs, one request and one reply at a time. The
 * caller starts a run, sends the request it is given and passes replies to takeReply(), whose
 * result says whether to ask for the next request. Export finds its position from the number of
 * replies collected, import from the head of a shrinking queue. Replies that do not match the
 * operation, the tag and the awaited name leave the run untouched.
 */
#include "dsp/programs/core/programtransfers.h"

#include "dsp/programs/core/programmessages.h"
#include "dsp/programs/core/programnames.h"

namespace {

QString text(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).toString();
}

bool isSucc(const QJsonObject &reply)
{
    return text(reply, "result") == QLatin1String("succ");
}

// A reply of the program asked for; a failure may come without the name.
bool answers(const QJsonObject &reply, const QString &name)
{
    // A success without a name cannot be tied to a program, so only a failure is accepted that
    // way.
    const QJsonValue replyName = reply.value(QLatin1String("name"));
    if (replyName.isUndefined())
        return !isSucc(reply);
    return replyName.toString() == name;
}

} // namespace

ProgramExportAll::Start ProgramExportAll::start(const QStringList &slotNames, qint64 nowMs)
{
    if (isRunning(nowMs))
        return Start::Busy;
    m_replies.clear();
    m_names = slotNames;
    if (m_names.isEmpty()) {
        m_running = false;
        return Start::NothingToExport;
    }
    m_running = true;
    m_lastMs = nowMs;
    return Start::Started;
}

bool ProgramExportAll::isRunning(qint64 nowMs) const
{
    // A stall ends the blocking, not the run: after 30000 ms a new start is allowed, but until
    // then takeReply() still accepts the late reply and the run goes on.
    return m_running && nowMs - m_lastMs < kStallMs;
}

QString ProgramExportAll::request() const
{
    // The count of replies is the index of the next program: with 2 replies, m_names.at(2) is
    // asked for. Calling again before a reply gives the same request.
    if (!m_running || m_replies.size() >= m_names.size())
        return QString();
    return makeGetConfigByNameTaggedMsg(m_names.at(m_replies.size()), kExportAllTag);
}

ProgramExportAll::Step ProgramExportAll::takeReply(const QJsonObject &reply, const QString &replyText,
                                                   qint64 nowMs)
{
    if (!m_running || text(reply, "ops") != QLatin1String("getConfigByName") ||
        text(reply, "subTag") != kExportAllTag)
        return Step::Ignored;
    // A late reply of an earlier run names another program.
    if (m_replies.size() >= m_names.size() || !answers(reply, m_names.at(m_replies.size())))
        return Step::Ignored;
    // Each accepted reply restarts the stall time, so the limit applies to one reply and not to
    // the whole run.
    m_lastMs = nowMs;
    if (!isSucc(reply)) {
        m_running = false;
        return Step::Failed;
    }
    m_replies.append(replyText);
    if (m_replies.size() < m_names.size())
        return Step::Next;
    m_running = false;
    return Step::Done;
}

bool ProgramImportAll::start(const QList<ProgramListEntry> &entries, qint64 nowMs)
{
    // A new import replaces the queue; replies of the old one name other programs.
    if (entries.isEmpty())
        return false;
    m_queue = entries;
    m_running = true;
    m_lastMs = nowMs;
    return true;
}

bool ProgramImportAll::isRunning(qint64 nowMs) const
{
    return m_running && nowMs - m_lastMs < kStallMs;
}

// Leaves the queue as it is; takeReply() alone advances it. slotNames should be current, since the
// program to delete is looked up there.
ProgramImportAll::Requests ProgramImportAll::headRequests(const QStringList &slotNames) const
{
    Requests r;
    if (!m_running || m_queue.isEmpty())
        return r;
    const ProgramListEntry &head = m_queue.first();
    // This may be the very name about to be stored, so the deletion has to go out before the save.
    const QString previous = sameSlotName(slotNames, head.name);
    if (!previous.isEmpty())
        r.deleteFirst = makeDeleteFileMsg(previous, false);
    r.save = makeSaveConfigToFileTaggedMsg(head.name, head.config, kImportAllTag);
    return r;
}

ProgramImportAll::Step ProgramImportAll::takeReply(const QJsonObject &reply, qint64 nowMs)
{
    if (!m_running || m_queue.isEmpty() || text(reply, "ops") != QLatin1String("saveConfigToFile") ||
        text(reply, "subTag") != kImportAllTag || !answers(reply, m_queue.first().name))
        return Step::Ignored;
    m_lastMs = nowMs;
    if (!isSucc(reply)) {
        m_running = false;
        return Step::Failed;
    }
    // An entry leaves the queue only once its save succeeded; after a failure it stays at the head
    // and remaining() still counts it.
    m_queue.removeFirst();
    if (!m_queue.isEmpty())
        return Step::Next;
    m_running = false;
    return Step::Done;
}
