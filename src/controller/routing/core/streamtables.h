#pragma once

#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

struct s_lib_dev;
struct s_lib_rx_stream;
struct s_lib_tx_stream;

// The stream page's copy of a device-manager record: only the header fields it shows, so that
// no pointer into the library's tables outlives the event that took it.
struct StreamDevHeader
{
    QString devId;
    int chNumRx = 0;
    int chNumTx = 0;
    int ucastNumRx = 0;
    int ucastNumTx = 0;
    int mcastNumRx = 0;
    int mcastNumTx = 0;
    int sampleRate = 0;

    // Copies the header of the record of devId; false (and the copy unchanged) when the library
    // holds none.
    bool load(const QString &id);
};

// The six route tables of the stream page, in column order.
enum StreamTable { TblRxCh, TblRtpCh, TblUcastRx, TblMcastRx, TblUcastTx, TblMcastTx, TblCount };

namespace StreamTables {

constexpr int kFirstFillLast = 30; // the first fill shows entries 0..30
constexpr int kBatch = 50;

int count(const StreamDevHeader &h, StreamTable t);
// The object name's table part ("rxIdArr", "rtpChArr", "ucastArrRx", "umastArrRx", ...).
QString namePart(StreamTable t);
QString header(StreamTable t);
// Looks the part of an object name up; TblCount when it names no table.
StreamTable tableOfName(const QString &part);

// Entries of the first fill: 0 .. min(count, 31) - 1.
int firstFillCount(int count);
// loadedRows after the first fill.
int loadedRowsAfterFirstFill(const StreamDevHeader &h, int loadedRows);

// One batch per table (first, last inclusive; first > last: none) and the new load counter.
struct Batches
{
    QVector<QPair<int, int>> ranges; // indexed by StreamTable
    int loadedRows = 0;
};
Batches nextBatches(const StreamDevHeader &h, int loadedRows);

// Button texts, read from a fresh record through the bounded table reads.
QString buttonText(const s_lib_dev *dev, StreamTable t, int i);
// "out1,out2,out6" of the ids that are not -1.
QString channelText(const int ids[], int n);
QString channelText(const QList<int> &ids);

// The three paragraphs of the details dialog.
QStringList rxStreamInfoText(const s_lib_rx_stream &s);
QStringList txStreamInfoText(const s_lib_tx_stream &s);

// A fixed-size text field of the library up to its first zero byte.
QString fieldText(const char *field, int size);

// One row of the multicast tab's stream list.
struct McastRow
{
    QString name;
    QString ipPort; // dotted group, "/", port
    QString channels;
    quint32 group = 0;

    bool operator==(const McastRow &o) const
    {
        return name == o.name && ipPort == o.ipPort && channels == o.channels;
    }
    bool operator!=(const McastRow &o) const { return !(*this == o); }
};
// The rows of the first count entries of a device's multicast transmit table (named ones only).
QList<McastRow> mcastTxRows(const s_lib_dev *dev, int count);

// A multicast transmit stream in every field a "setMcastTx" sets, as the request sets them or the
// device's table lists them.
struct McastTxEntry
{
    QString name;
    quint32 group = 0;
    quint16 port = 0;
    QList<int> channels; // source channel ids, in order
    quint32 srcIp = 0;
    int sampleByteNum = 0;
    quint32 rtpTsOffset = 0;

    // Names are compared without the blanks around them, which a device may drop.
    bool sameStream(const McastTxEntry &o) const;
};
// The named entries of the first count entries of a device's multicast transmit table.
QList<McastTxEntry> mcastTxEntries(const s_lib_dev *dev, int count);

} // namespace StreamTables

// How long the stream page waits for the answer to a "setMcastTx" or "clrMcastTx". A device
// answers within milliseconds; a lost request or reply must not keep the page waiting for good.
constexpr qint64 kStreamReplyLimitMs = 5000;

// The "clrMcastTx" requests of one deletion that await their reply, with the stream-list row of
// each. The rows go only once every request has answered or timed out; a refused or unanswered
// one keeps its row.
class PendingDeletes
{
public:
    void add(const QString &dstIp, int row, qint64 sentMs);
    bool isEmpty() const { return m_pending.isEmpty(); }
    QStringList ips() const;

    enum Outcome { NotPending, Waiting, Done };
    // A reply for dstIp. Done when it was the last one; rows() then holds the rows to remove.
    Outcome answer(const QString &dstIp, bool succ);
    // The request for dstIp was not sent after all: it ends unanswered, its row stays. NotPending
    // when none waits for dstIp, else Done or Waiting as for a reply.
    Outcome withdraw(const QString &dstIp);
    // Drops the requests that waited the limit or longer by nowMs, as refused; *dropped counts
    // them and *droppedIps names them. NotPending when none was dropped, else Done or Waiting as
    // for a reply.
    Outcome expire(qint64 nowMs, int *dropped = nullptr, QStringList *droppedIps = nullptr);
    // Milliseconds until the oldest request times out (0 when it has); -1 when none waits.
    qint64 msUntilExpiry(qint64 nowMs) const;
    QList<int> rows() const { return m_done; }
    void clear();
    void setLimitMs(qint64 ms) { m_limitMs = ms; }

private:
    struct Entry
    {
        QString dstIp;
        int row = -1;
        qint64 sentMs = 0;
    };
    QList<Entry> m_pending;
    QList<int> m_done;
    qint64 m_limitMs = kStreamReplyLimitMs;
};

// The route dialog's fields and request.
struct RouteDialogFields
{
    bool unicast = true;
    QString srcDevId, ucastSrcChId, ucastDstChId;
    QString dstIp, dstPort, chNum, sampleByteNum, rtpTsOffset, mcastSrcChId, mcastDstChId;
};

namespace StreamRoute {
// "" when the fields of the chosen kind are filled, else "<object name> cannot be empty".
QString checkInput(const RouteDialogFields &f);
// The request for port 9995, or an error message in *error (unicast channel ids that are not
// decimal numbers).
QString request(const RouteDialogFields &f, QString *error);
// The kind of a route request or its answer: the "ops" and the receive channel it is about, so
// that an answer counts only for a request about its own channel ("7", " 7" and "07" are one).
QString waitKind(const QString &ops, const QString &dstChId);
} // namespace StreamRoute

// One reply the stream page acts on.
struct StreamReply
{
    QString ops;
    bool succ = false;
    QString reason;
    QString dstIp;
    QString dstChId;
    QString devId;

    // False for text that is not a JSON object.
    static bool parse(const QString &text, StreamReply *out);
};
