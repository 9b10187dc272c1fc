/*
 * Turns the device library's stream tables into text and lists, and handles the JSON requests and
 * replies about routes. StreamDevHeader::load() copies a device's table sizes; the batch functions
 * of StreamTables work out from these which rows to fill next, while its text and list functions
 * read the entries from the device record itself. PendingDeletes follows each destination address
 * from add() until it is answered, withdrawn or expired. StreamRoute checks the dialog's fields
 * and builds a request from them, and StreamReply takes a reply apart.
 */
#include "streamtables.h"

#include "pvo_lib/DevManager.h"

#include <QJsonDocument>

#include <algorithm>
#include <cstring>

namespace {

// The most significant byte is printed first, so the address is taken as a number, not as bytes in
// memory order.
QString dottedIp(uint32_t ip)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(ip >> 24)
        .arg((ip >> 16) & 0xff)
        .arg((ip >> 8) & 0xff)
        .arg(ip & 0xff);
}

QString sdpParagraph(const s_sdp &s)
{
    return QStringList{QStringLiteral("srcIp:") + dottedIp(s.srcIp),
                       QStringLiteral("dstIp:") + dottedIp(s.dstIp),
                       QStringLiteral("dstPort:") + QString::number(s.dstPort),
                       QStringLiteral("chNum:") + QString::number(s.chNum),
                       QStringLiteral("sampleByteNum:") + QString::number(s.sampleByteNum),
                       QStringLiteral("rtpTsOffset:") + QString::number(s.rtpTsOffset)}
               .join(QStringLiteral("\n\n")) +
           QLatin1Char('\n');
}

// Reads LIB_STREAM_CH ids, so the array must hold at least that many. Entries of -1 are printed
// too, unlike in channelText().
QString idsParagraph(const char *caption, const int ids[])
{
    QString text = QLatin1String(caption);
    for (int k = 0; k < LIB_STREAM_CH; ++k)
        text += QString::number(ids[k]) + QLatin1Char(' ');
    return text + QLatin1Char('\n');
}

// A missing key and a value that is not a JSON string both give an empty text: the number 5 reads
// as empty, the string "5" as 5.
QString str(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).toString();
}

// A channel id: a decimal number, not negative.
bool isChannelId(const QString &text, int *value)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok, 10);
    // Written only on success, so the caller's initial value survives a refusal. " 07 " gives 7;
    // "-1" and "x" are refused.
    if (ok && v >= 0)
        *value = v;
    return ok && v >= 0;
}

} // namespace

bool StreamDevHeader::load(const QString &id)
{
    const QByteArray key = id.toUtf8();
    const s_lib_dev *d = key.isEmpty() ? nullptr : userCallLib_getDevById(key.constData());
    // A freed slot may hold another device by now.
    if (!d || StreamTables::fieldText(d->devId, sizeof d->devId) != id)
        return false;
    // Nothing is assigned before this point, so a failed load leaves the earlier id and counts as
    // they were.
    devId = id;
    // The counts become row limits, so they are held within 0 to LIB_TABLE_SIZE: -3 becomes 0.
    const auto bounded = [](int v) { return std::max(0, std::min(LIB_TABLE_SIZE, v)); };
    chNumRx = bounded(d->chNumRx);
    chNumTx = bounded(d->chNumTx);
    ucastNumRx = bounded(d->ucastNumRx);
    ucastNumTx = bounded(d->ucastNumTx);
    mcastNumRx = bounded(d->mcastNumRx);
    mcastNumTx = bounded(d->mcastNumTx);
    sampleRate = d->sampleRate;
    return true;
}

namespace StreamTables {

int count(const StreamDevHeader &h, StreamTable t)
{
    // The receive channel map and the RTP channel table both have one entry per receive channel,
    // hence the shared count.
    switch (t) {
    case TblRxCh:
    case TblRtpCh:
        return h.chNumRx;
    case TblUcastRx:
        return h.ucastNumRx;
    case TblMcastRx:
        return h.mcastNumRx;
    case TblUcastTx:
        return h.ucastNumTx;
    case TblMcastTx:
        return h.mcastNumTx;
    case TblCount:
        break;
    }
    return 0;
}

QString namePart(StreamTable t)
{
    // Indexed by the enumerator's value, so the order must follow StreamTable. tableOfName()
    // searches these same strings, so changing a spelling also changes which names it finds.
    static const char *const names[] = {"rxIdArr",    "rtpChArr",   "ucastArrRx",
                                        "umastArrRx", "ucastArrTx", "mcastArrTx"};
    return t < TblCount ? QLatin1String(names[t]) : QString();
}

QString header(StreamTable t)
{
    static const char *const names[] = {"rxChArr(rtpChId)",         "rtpChArr(srcDevId,srcChId)",
                                        "ucastArrRx(active,srcIp)", "mcastArrRx(active,srcIp)",
                                        "ucastArrTx(dstIp)",        "mcastArrTx(dstIp,name)"};
    return t < TblCount ? QLatin1String(names[t]) : QString();
}

StreamTable tableOfName(const QString &part)
{
    for (int t = 0; t < TblCount; ++t) {
        if (namePart(StreamTable(t)) == part)
            return StreamTable(t);
    }
    // TblCount stands for "not found"; count() answers 0 for it, and namePart() and header() an
    // empty string.
    return TblCount;
}

int firstFillCount(int count)
{
    // kFirstFillLast is a row index, so one is added to make it a number of rows.
    return std::max(0, std::min(count, kFirstFillLast + 1));
}

int loadedRowsAfterFirstFill(const StreamDevHeader &h, int loadedRows)
{
    // The longest table decides. If it has more than 30 rows the caller's value stands; otherwise
    // the result is chNumRx, so 8 receive channels and 20 multicast transmit streams give 8.
    const int m = std::max({h.chNumRx, h.mcastNumTx, h.ucastNumTx, h.mcastNumRx, h.ucastNumRx});
    return m > 30 ? loadedRows : h.chNumRx;
}

Batches nextBatches(const StreamDevHeader &h, int loadedRows)
{
    Batches b;
    // A last row below the first marks a table with nothing to load, so a loop from first to last
    // does not run.
    b.ranges.fill(qMakePair(0, -1), TblCount);
    const int n = loadedRows;
    int largest = 0;
    for (int t = 0; t < TblCount; ++t) {
        const int c = count(h, StreamTable(t));
        // loadedRows runs one ahead of the row index: the next row to load is n - 1. A table of c
        // rows is therefore finished once n - 1 reaches c, and a value below 1 loads nothing.
        if (n - 1 >= c || n < 1)
            continue;
        // At most 50 rows a batch: n = 31 gives rows 30 to 79 in a table of 100, but 30 to 39 in a
        // table of 40.
        const int last = std::min(n + 48, c - 1);
        b.ranges[t] = qMakePair(n - 1, last);
        // How far this table moves the count on. With n = 31 and c = 40 it is 10; if no table
        // needs more, loadedRows becomes 41 and the next call finds 40 >= 40, so the table is
        // finished. When every table is finished, largest stays 0 and loadedRows does not change.
        const int k = n + 49 <= c ? kBatch : c - n + 1;
        largest = std::max(largest, k);
    }
    b.loadedRows = n + largest;
    return b;
}

QString fieldText(const char *field, int size)
{
    // The field may fill its array without a terminating zero, so the search is limited to size
    // and a full field is taken whole.
    const void *end = std::memchr(field, 0, size_t(size));
    const int n = end ? int(static_cast<const char *>(end) - field) : size;
    return QString::fromUtf8(field, n);
}

// dev must be a present device and i an index below count() for this table, because the entries
// are dereferenced directly.
QString buttonText(const s_lib_dev *dev, StreamTable t, int i)
{
    const QString id = QString::number(i);
    switch (t) {
    case TblRxCh:
        return id + QLatin1Char('(') + QString::number(libRxChMapAt(dev, i)) + QLatin1Char(')');
    case TblRtpCh: {
        const s_lib_rtp_ch *ch = libRtpChAt(dev, i);
        return id + QLatin1Char('(') + fieldText(ch->srcDevId, sizeof ch->srcDevId) + QStringLiteral(", ") +
               QString::number(ch->srcChId) + QLatin1Char(')');
    }
    case TblUcastRx:
    case TblMcastRx: {
        const s_lib_rx_stream *s = libRxStreamAt(dev, t == TblMcastRx, i);
        return id + QLatin1Char('(') + QString::number(s->active ? 1 : 0) + QStringLiteral(", ") +
               dottedIp(s->sdp.srcIp) + QLatin1Char(')');
    }
    case TblUcastTx:
        return id + QLatin1Char('(') + dottedIp(libTxStreamAt(dev, false, i)->sdp.dstIp) + QLatin1Char(')');
    case TblMcastTx: {
        const s_lib_tx_stream *s = libTxStreamAt(dev, true, i);
        return id + QLatin1Char('(') + dottedIp(s->sdp.dstIp) + QStringLiteral(", ") +
               fieldText(s->name, sizeof s->name) + QLatin1Char(')');
    }
    case TblCount:
        break;
    }
    return QString();
}

QList<McastRow> mcastTxRows(const s_lib_dev *dev, int count)
{
    QList<McastRow> rows;
    for (int i = 0; dev && i < count; ++i) {
        const s_lib_tx_stream *s = libTxStreamAt(dev, true, i);
        // Slots without a name are left out, so a row's place in the result can be lower than its
        // table index.
        if (s->name[0] == 0)
            continue;
        McastRow row;
        row.name = fieldText(s->name, sizeof s->name);
        row.group = s->sdp.dstIp;
        row.ipPort = dottedIp(s->sdp.dstIp) + QLatin1Char('/') + QString::number(s->sdp.dstPort);
        row.channels = channelText(s->srcChIdArr, LIB_STREAM_CH);
        rows << row;
    }
    return rows;
}

bool McastTxEntry::sameStream(const McastTxEntry &o) const
{
    // Spaces around the names don't matter, but the order of the channels does: 0, 1 is not the
    // same stream as 1, 0.
    return name.trimmed() == o.name.trimmed() && group == o.group && port == o.port &&
           channels == o.channels && srcIp == o.srcIp && sampleByteNum == o.sampleByteNum &&
           rtpTsOffset == o.rtpTsOffset;
}

QList<McastTxEntry> mcastTxEntries(const s_lib_dev *dev, int count)
{
    QList<McastTxEntry> out;
    for (int i = 0; dev && i < count; ++i) {
        const s_lib_tx_stream *s = libTxStreamAt(dev, true, i);
        if (s->name[0] == 0)
            continue;
        McastTxEntry e;
        e.name = fieldText(s->name, sizeof s->name);
        e.group = s->sdp.dstIp;
        e.port = s->sdp.dstPort;
        for (int k = 0; k < LIB_STREAM_CH; ++k) {
            // Since -1 is skipped here, a -1 in channels can only be the mark added below. It
            // keeps sameStream() from matching such an entry with one whose count agrees.
            if (s->srcChIdArr[k] != -1)
                e.channels << s->srcChIdArr[k];
        }
        // A channel count that disagrees with the ids listed is no stream a request of ours made.
        if (s->sdp.chNum != e.channels.size())
            e.channels << -1;
        e.srcIp = s->sdp.srcIp;
        e.sampleByteNum = s->sdp.sampleByteNum;
        e.rtpTsOffset = s->sdp.rtpTsOffset;
        out << e;
    }
    return out;
}

QString channelText(const int ids[], int n)
{
    QList<int> list;
    for (int k = 0; k < n; ++k)
        list << ids[k];
    return channelText(list);
}

QString channelText(const QList<int> &ids)
{
    QStringList parts;
    for (int id : ids) {
        // Ids count from 0 and the text from 1: ids 0, -1, 3 give "out1,out4".
        if (id != -1)
            parts << QStringLiteral("out%1").arg(id + 1);
    }
    return parts.join(QLatin1Char(','));
}

QStringList rxStreamInfoText(const s_lib_rx_stream &s)
{
    return {sdpParagraph(s.sdp), idsParagraph("rtpChIdArr:", s.rtpChIdArr),
            s.active ? QStringLiteral("active:true") : QStringLiteral("active:false")};
}

QStringList txStreamInfoText(const s_lib_tx_stream &s)
{
    return {sdpParagraph(s.sdp), idsParagraph("srcChIdArr:", s.srcChIdArr),
            QStringLiteral("name:") + fieldText(s.name, sizeof s.name)};
}

} // namespace StreamTables

void PendingDeletes::add(const QString &dstIp, int row, qint64 sentMs)
{
    // The first entry after the list ran empty starts a new round. The finished rows of the last
    // round are kept until then, so they can still be used after Done.
    if (m_pending.isEmpty())
        m_done.clear();
    m_pending.append({dstIp, row, sentMs});
}

QStringList PendingDeletes::ips() const
{
    QStringList out;
    for (const Entry &e : m_pending)
        out << e.dstIp;
    return out;
}

// One answer settles one entry, the earliest with that address; an address added twice needs two
// answers. A failure also ends the wait, but its row is not noted in m_done. Done means that
// nothing is pending any more, not that every delete succeeded.
PendingDeletes::Outcome PendingDeletes::answer(const QString &dstIp, bool succ)
{
    for (int i = 0; i < m_pending.size(); ++i) {
        if (m_pending.at(i).dstIp != dstIp)
            continue;
        if (succ)
            m_done.append(m_pending.at(i).row);
        m_pending.removeAt(i);
        return m_pending.isEmpty() ? Done : Waiting;
    }
    return NotPending;
}

// Drops the entry as answer() does but notes no row, and it too can end the round with Done.
PendingDeletes::Outcome PendingDeletes::withdraw(const QString &dstIp)
{
    for (int i = 0; i < m_pending.size(); ++i) {
        if (m_pending.at(i).dstIp == dstIp) {
            m_pending.removeAt(i);
            return m_pending.isEmpty() ? Done : Waiting;
        }
    }
    return NotPending;
}

PendingDeletes::Outcome PendingDeletes::expire(qint64 nowMs, int *dropped, QStringList *droppedIps)
{
    int n = 0;
    // The index advances only when an entry stays, because removeAt() moves the next entry into
    // the freed place.
    for (int i = 0; i < m_pending.size();) {
        if (nowMs - m_pending.at(i).sentMs >= m_limitMs) {
            if (droppedIps)
                droppedIps->append(m_pending.at(i).dstIp);
            m_pending.removeAt(i);
            ++n;
        } else {
            ++i;
        }
    }
    // Set to 0 when nothing expired, whereas droppedIps is only appended to and keeps what the
    // caller had in it.
    if (dropped)
        *dropped = n;
    if (n == 0)
        return NotPending;
    return m_pending.isEmpty() ? Done : Waiting;
}

qint64 PendingDeletes::msUntilExpiry(qint64 nowMs) const
{
    qint64 left = -1;
    for (const Entry &e : m_pending) {
        // With a limit of 5000, an entry sent at 1000 has 2000 left at 4000. An overdue entry
        // counts as 0, which leaves -1 free to mean that nothing is pending. At 0 left, expire()
        // already drops the entry, as its limit is inclusive.
        const qint64 ms = std::max<qint64>(0, e.sentMs + m_limitMs - nowMs);
        left = left < 0 ? ms : std::min(left, ms);
    }
    return left;
}

void PendingDeletes::clear()
{
    m_pending.clear();
    m_done.clear();
}

namespace StreamRoute {

QString checkInput(const RouteDialogFields &f)
{
    const QList<QPair<const char *, QString>> fields =
        f.unicast ? QList<QPair<const char *, QString>>{{"ucast_devId", f.srcDevId},
                                                        {"ucast_srcChId", f.ucastSrcChId},
                                                        {"ucast_dstChId", f.ucastDstChId}}
                  : QList<QPair<const char *, QString>>{
                        {"mcast_dstIp", f.dstIp},         {"mcast_dstPort", f.dstPort},
                        {"mcast_chNum", f.chNum},         {"mcast_sample", f.sampleByteNum},
                        {"mcast_rtp", f.rtpTsOffset},     {"mcast_srcChId", f.mcastSrcChId},
                        {"mcast_dstChId", f.mcastDstChId}};
    // Reports the first blank field in list order. Only blanks are refused here; whether unicast
    // channel ids are numbers is tested in request().
    for (const auto &field : fields) {
        if (field.second.trimmed().isEmpty())
            return QLatin1String(field.first) + QStringLiteral(" cannot be empty");
    }
    return QString();
}

// An empty result means failure. The error text is written only then, so error must point to a
// string; on success it is left alone.
QString request(const RouteDialogFields &f, QString *error)
{
    QJsonObject o;
    if (f.unicast) {
        int src = 0;
        int dst = 0;
        // A channel id that is not a number would route or clear channel 0.
        if (!isChannelId(f.ucastSrcChId, &src) || !isChannelId(f.ucastDstChId, &dst)) {
            *error = QStringLiteral("srcChId and dstChId must be channel numbers (0 or more)");
            return QString();
        }
        // The ids are printed again from the parsed numbers, so " 07" goes out as "7".
        o = {{QStringLiteral("dstChId"), QString::number(dst)},
             {QStringLiteral("ops"), QStringLiteral("setUcastRx")},
             {QStringLiteral("srcChId"), QString::number(src)},
             {QStringLiteral("srcDevId"), f.srcDevId.trimmed()}};
    } else {
        // The multicast values are sent as trimmed text, without a number check.
        const QJsonObject sdp{{QStringLiteral("srcIp"), QStringLiteral("255.255.255.255")},
                              {QStringLiteral("dstIp"), f.dstIp.trimmed()},
                              {QStringLiteral("dstPort"), f.dstPort.trimmed()},
                              {QStringLiteral("rtpTsOffset"), f.rtpTsOffset.trimmed()},
                              {QStringLiteral("chNum"), f.chNum.trimmed()},
                              {QStringLiteral("sampleByteNum"), f.sampleByteNum.trimmed()}};
        o = {{QStringLiteral("dstChId"), f.mcastDstChId.trimmed()},
             {QStringLiteral("ops"), QStringLiteral("setMcastRx")},
             {QStringLiteral("sdp"), sdp},
             {QStringLiteral("srcChId"), f.mcastSrcChId.trimmed()}};
    }
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

QString waitKind(const QString &ops, const QString &dstChId)
{
    bool ok = false;
    const qlonglong id = dstChId.trimmed().toLongLong(&ok, 10);
    // Different spellings of one channel give one key: " 07" and "7" both end in "/7". Text that
    // is not a number is kept, trimmed.
    return ops + QLatin1Char('/') + (ok ? QString::number(id) : dstChId.trimmed());
}

} // namespace StreamRoute

bool StreamReply::parse(const QString &text, StreamReply *out)
{
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    // Text that is not a JSON object leaves *out untouched.
    if (!doc.isObject())
        return false;
    const QJsonObject o = doc.object();
    out->ops = str(o, "ops");
    // Needs exactly "succ", so a reply without a result counts as failed.
    out->succ = str(o, "result") == QLatin1String("succ");
    out->reason = str(o, "reason");
    out->dstIp = str(o, "dstIp");
    out->dstChId = str(o, "dstChId");
    out->devId = str(o, "devId");
    return true;
}
