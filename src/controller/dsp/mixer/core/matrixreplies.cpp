/*
 * Sends each matrix reply to a handler chosen by its operation, writes confirmed values into the
 * matrix, and collects in a result what the page should do next: cells to redraw, a check box to
 * set, a tip, lamps or the next read. Nothing is drawn or sent here. Reads form a chain in which
 * each reply yields the request for the next output in the window. The context passed with each
 * call supplies the channel counts and the visible window, so it must match the current
 * configuration.
 */
#include "dsp/mixer/core/matrixreplies.h"

#include "dsp/mixer/core/matrixmessages.h"
#include "dsp/model/dspjsonvalues.h"
#include "dsp/model/gaincode.h"
#include "dsp/model/matrixnodedata.h"

#include <QJsonArray>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcDspMatrix, "tl.dsp.matrix")

namespace {

// Accepts numbers as well as strings. Ten digits keep int-sized values in plain form, so 12
// becomes "12" and toInt() can read it; other types give an empty text, which fails to parse.
QString textOf(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', 10);
    return QString();
}

// On failure the value is 0 and ok is false, so callers for which 0 is a valid index have to check
// ok.
int intOf(const QJsonValue &v, bool *ok)
{
    return textOf(v).trimmed().toInt(ok);
}

QString result(const QJsonObject &reply)
{
    return reply.value(QLatin1String("result")).toString();
}

} // namespace

// The handlers capture this, so they stay bound to the object that was constructed and would not
// follow a copy.
MatrixReplies::MatrixReplies()
{
    using namespace std::placeholders;
    m_handlers.insert(QStringLiteral("getMatrix"), std::bind(&MatrixReplies::onGetMatrix, this, _1, _2, _3));
    m_handlers.insert(QStringLiteral("getMatrixBatch"),
                      std::bind(&MatrixReplies::onGetMatrixBatch, this, _1, _2, _3));
    m_handlers.insert(QStringLiteral("setMatrixGain"),
                      std::bind(&MatrixReplies::onSetGain, this, _1, _2, _3));
    m_handlers.insert(QStringLiteral("setMatrixMute"),
                      std::bind(&MatrixReplies::onSetMute, this, _1, _2, _3));
    m_handlers.insert(QStringLiteral("setMatrixMode"),
                      std::bind(&MatrixReplies::onSetMode, this, _1, _2, _3));
    m_handlers.insert(QStringLiteral("getAllPhyVolumeDbRx"),
                      [this](const QJsonObject &r, const Context &, Result &out) { onLevels(r, 0, 0, out); });
    // This reply's channels come after the analog ones, so its lamps are shifted by the number of
    // analog names; the Phy reply starts at 0.
    m_handlers.insert(QStringLiteral("getAllVolumeDbRx"),
                      [this](const QJsonObject &r, const Context &c, Result &out) {
                          onLevels(r, 0, c.analogInNames, out);
                      });
    m_handlers.insert(QStringLiteral("getAllPhyVolumeDbTx"),
                      [this](const QJsonObject &r, const Context &, Result &out) { onLevels(r, 1, 0, out); });
    m_handlers.insert(QStringLiteral("getAllVolumeDbTx"),
                      [this](const QJsonObject &r, const Context &c, Result &out) {
                          onLevels(r, 1, c.analogOutNames, out);
                      });
}

MatrixReplies::Result MatrixReplies::handle(const QJsonObject &reply, const Context &ctx)
{
    Result out;
    // Without a matrix even level replies are left unhandled, though they store nothing in it.
    if (!m_matrix)
        return out;
    const auto it = m_handlers.constFind(reply.value(QLatin1String("ops")).toString());
    if (it == m_handlers.constEnd())
        return out;
    // Set before the handler runs, so a reply that is dropped for a bad index still counts as
    // handled.
    out.handled = true;
    it.value()(reply, ctx, out);
    return out;
}

// Checks the channel counts of the context and then the stored sizes, which may differ. The
// non-const access detaches a row still shared with a batch snapshot, so writing through the
// pointer leaves that snapshot unchanged. Use the pointer at once and do not keep it, because a
// later detach or resize can move the cells.
MatrixCell *MatrixReplies::cell(int out, int in, const Context &ctx) const
{
    if (out < 0 || in < 0 || out >= ctx.window.nOut || in >= ctx.window.nIn)
        return nullptr;
    MatrixNodeData::Rows &rows = m_matrix->rows();
    if (out >= rows.size() || in >= rows[out].size())
        return nullptr;
    return &rows[out][in];
}

// Stores a whole row of crosspoints for one output. The arrays run by input index from 0, and
// cells outside the visible window are stored too but not queued for redraw.
void MatrixReplies::onGetMatrix(const QJsonObject &reply, const Context &ctx, Result &out)
{
    if (result(reply) != QLatin1String("succ"))
        return;
    bool ok = false;
    const int k = intOf(reply.value(QLatin1String("outIndex")), &ok);
    if (!ok || k < 0 || k >= ctx.window.nOut) {
        qCWarning(lcDspMatrix) << "getMatrix reply for a missing output dropped:"
                               << textOf(reply.value(QLatin1String("outIndex")));
        return;
    }
    // The last output has no successor, so its reply is stored without asking for more. The next
    // request is set before the arrays are read, so short or empty arrays do not break the chain.
    if (k < ctx.window.nOut - 1) {
        const int next = ctx.window.nextReadOutput(k);
        if (next < 0)
            return; // one past the window: asked only to close the chain
        out.next = makeGetMatrixMsg(next);
    }
    out.checkOutput = k;
    out.checkValue = intOf(reply.value(QLatin1String("mode")), &ok) != 0;
    const QJsonArray mutes = reply.value(QLatin1String("muteArr")).toArray();
    const QJsonArray gains = reply.value(QLatin1String("gainArr")).toArray();
    // Bounded by both arrays, the input count and the stored row.
    for (int i = 0; i < mutes.size() && i < gains.size() && i < ctx.window.nIn; ++i) {
        MatrixCell *c = cell(k, i, ctx);
        if (!c)
            break;
        // The device reports mute while the cell stores on, so 0 means on.
        c->setOn(intOf(mutes.at(i), &ok) == 0);
        c->setGainDb(gainCodeToDb(intOf(gains.at(i), &ok)));
        int r = 0;
        int col = 0;
        // The row and column are not used here; the call just tells whether the crosspoint is
        // visible. Redraw pairs are input first, output second, the reverse of the arguments of
        // cell().
        if (ctx.window.cellOf(i, k, &r, &col))
            out.redraw << qMakePair(i, k);
    }
}

// Like onGetMatrix(), but for a stretch of inputs, and it reports no check box. The next request
// uses the window's current first input, so after a scroll the chain carries on at the new
// position.
void MatrixReplies::onGetMatrixBatch(const QJsonObject &reply, const Context &ctx, Result &out)
{
    if (result(reply) != QLatin1String("succ"))
        return;
    bool ok = false;
    const int k = intOf(reply.value(QLatin1String("outIndex")), &ok);
    if (!ok || k < 0 || k >= ctx.window.nOut) {
        qCWarning(lcDspMatrix) << "getMatrixBatch reply for a missing output dropped:"
                               << textOf(reply.value(QLatin1String("outIndex")));
        return;
    }
    if (k < ctx.window.nOut - 1) {
        const int next = ctx.window.nextReadOutput(k);
        if (next < 0)
            return;
        out.next = makeGetMatrixBatchMsg(next, ctx.window.v);
    }
    // A reply asked for before a scroll lands where it was asked for.
    int start = intOf(reply.value(QLatin1String("idStart")), &ok);
    // A reply without a readable idStart is taken to belong to the current window.
    if (!ok)
        start = ctx.window.v;
    if (start < 0 || start >= ctx.window.nIn) {
        qCWarning(lcDspMatrix) << "getMatrixBatch reply with a bad idStart dropped:" << start;
        return;
    }
    const QJsonArray mutes = reply.value(QLatin1String("muteArr")).toArray();
    const QJsonArray gains = reply.value(QLatin1String("gainArr")).toArray();
    // Element i belongs to input start + i. With start 16 and 20 inputs, at most four elements are
    // used, however long the arrays are.
    for (int i = 0;
         i < MatrixRules::kRows && i < mutes.size() && i < gains.size() && start + i < ctx.window.nIn; ++i) {
        MatrixCell *c = cell(k, start + i, ctx);
        if (!c)
            break;
        c->setOn(intOf(mutes.at(i), &ok) == 0);
        c->setGainDb(gainCodeToDb(intOf(gains.at(i), &ok)));
        int r = 0;
        int col = 0;
        if (ctx.window.cellOf(start + i, k, &r, &col))
            out.redraw << qMakePair(start + i, k);
    }
}

// The gain is stored when the device confirms it, from the echoed code, so the matrix holds what
// was accepted and not what was asked for.
void MatrixReplies::onSetGain(const QJsonObject &reply, const Context &ctx, Result &out)
{
    const QString res = result(reply);
    if (res == QLatin1String("fail")) {
        out.tip = Tip::Failure;
        return;
    }
    // A result that is neither "fail" nor "succ" changes nothing and shows no tip.
    if (res != QLatin1String("succ"))
        return;
    bool okO = false;
    bool okI = false;
    bool okV = false;
    const int o = intOf(reply.value(QLatin1String("outIndex")), &okO);
    const int i = intOf(reply.value(QLatin1String("inIndex")), &okI);
    const int code = intOf(reply.value(QLatin1String("val")), &okV);
    // All three numbers must parse; otherwise an unreadable index would become 0 and change the
    // first crosspoint.
    MatrixCell *c = okO && okI && okV ? cell(o, i, ctx) : nullptr;
    if (!c) {
        qCWarning(lcDspMatrix) << "setMatrixGain reply for a missing crosspoint dropped:" << o << i;
        return;
    }
    c->setGainDb(gainCodeToDb(code));
    // Replies to whole-matrix operations update the cell but ask for no redraw, which spares the
    // page one redraw per crosspoint. The caller has to redraw after such an operation.
    if (textOf(reply.value(QLatin1String("isBatch"))) != QLatin1String("1"))
        out.redraw << qMakePair(i, o);
}

void MatrixReplies::onSetMute(const QJsonObject &reply, const Context &ctx, Result &out)
{
    const QString res = result(reply);
    if (res == QLatin1String("fail")) {
        out.tip = Tip::Failure;
        return;
    }
    if (res != QLatin1String("succ"))
        return;
    bool okO = false;
    bool okI = false;
    bool okM = false;
    const int o = intOf(reply.value(QLatin1String("outIndex")), &okO);
    const int i = intOf(reply.value(QLatin1String("inIndex")), &okI);
    const int mute = intOf(reply.value(QLatin1String("mute")), &okM);
    MatrixCell *c = okO && okI ? cell(o, i, ctx) : nullptr;
    if (!c) {
        qCWarning(lcDspMatrix) << "setMatrixMute reply for a missing crosspoint dropped:" << o << i;
        return;
    }
    // Checked apart from the indexes: a value other than 0 or 1 leaves the cell as it was, without
    // a log line.
    if (!okM || (mute != 0 && mute != 1))
        return;
    c->setOn(mute == 0);
    if (textOf(reply.value(QLatin1String("isBatch"))) != QLatin1String("1"))
        out.redraw << qMakePair(i, o);
}

void MatrixReplies::onSetMode(const QJsonObject &reply, const Context &ctx, Result &out)
{
    const QString res = result(reply);
    const QString outText = textOf(reply.value(QLatin1String("outIndex")));
    if (res == QLatin1String("fail")) {
        // The name is built from the echoed text before any parsing, so index 3 gives
        // "checkBox:3". The page can use it to find the box whose change was refused.
        out.undoCheckName = QStringLiteral("checkBox:") + outText;
        out.tip = Tip::Failure;
        return;
    }
    if (res != QLatin1String("succ"))
        return;
    bool ok = false;
    const int o = outText.trimmed().toInt(&ok);
    // The mode list is checked as well as the output count, since the two sizes can differ and
    // setModeAt() writes by index.
    if (!ok || o < 0 || o >= ctx.window.nOut || o >= m_matrix->getModeList().size()) {
        qCWarning(lcDspMatrix) << "setMatrixMode reply for a missing output dropped:" << outText;
        return;
    }
    bool okM = false;
    const bool mode = intOf(reply.value(QLatin1String("mode")), &okM) != 0;
    // Stored here because the share and unshare passes compare these flags; without it they would
    // never see their requests confirmed.
    m_matrix->setModeAt(o, mode);
    out.checkOutput = o;
    out.checkValue = mode;
    out.tip = Tip::Success;
}

// Turns an array of levels into lamp states without touching the matrix. inOrOut is 0 for inputs
// and 1 for outputs.
void MatrixReplies::onLevels(const QJsonObject &reply, int inOrOut, int offset, Result &out)
{
    if (result(reply) != QLatin1String("succ"))
        return;
    const QJsonArray arr = reply.value(QLatin1String("arr")).toArray();
    // With an offset of 8, element 2 sets lamp 10. The index is not checked against the channel
    // count, so the receiver must ignore lamps it does not have.
    for (int j = 0; j < arr.size(); ++j)
        out.lamps << Lamp{offset + j, inOrOut, MatrixRules::levelHasSignal(textOf(arr.at(j)))};
}
