/*
 * Checks the matrix logic without widgets: the request texts, the number and window rules, the
 * handling of replies and the batch runner. Replies are fed in as JSON objects; handling one
 * writes the bound MatrixNodeData and returns what to redraw, what to ask next and what to tell
 * the user. The runner tests close a loop: the runner sends requests, FakeDevice queues them to
 * the test's thread and changes the matrix there, and the runner takes new snapshots of that
 * matrix to see what is left. Confirmations therefore arrive only while the test lets its event
 * loop run.
 */
#include "dsp/mixer/core/matrixbatch.h"
#include "dsp/mixer/core/matrixmessages.h"
#include "dsp/mixer/core/matrixreplies.h"
#include "dsp/mixer/core/matrixrules.h"
#include "dsp/model/gaincode.h"
#include "dsp/model/matrixnodedata.h"
#include "waitlimits.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>

#include <memory>

namespace {

// Text that is not valid JSON gives an empty object without an error, so a broken literal shows up
// as a failed check further on.
QJsonObject obj(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// Builds arrays of JSON strings, because the replies here carry their numbers as text.
QJsonArray texts(const QStringList &list)
{
    QJsonArray a;
    for (const QString &s : list)
        a.append(s);
    return a;
}

// v is the first input shown and h the first output. The name counts are fixed at 4 and 2;
// changeReplies depends on the 4, where the second received level is expected at lamp 5, that is 4
// + 1.
MatrixReplies::Context ctxOf(int nIn, int nOut, int v = 0, int h = 0)
{
    MatrixReplies::Context ctx;
    ctx.window.nIn = nIn;
    ctx.window.nOut = nOut;
    ctx.window.v = v;
    ctx.window.h = h;
    ctx.analogInNames = 4;
    ctx.analogOutNames = 2;
    return ctx;
}

// A device on the far side of the runner: applies confirmed requests to the matrix in the test's
// thread, dropping every n-th one, or none when stopped.
class FakeDevice : public QObject
{
    Q_OBJECT
public:
    // Not owned. A test that frees its matrix early must set this to null first, since deliveries
    // already queued still reach apply().
    MatrixNodeData *matrix = nullptr;
    int dropEvery = 0; // 0: answer all
    bool stopped = false;
    // Counts deliveries in the test's thread, dropped ones included, so it trails sent until the
    // event loop has caught up.
    int seen = 0;
    std::atomic_int sent{0}; // counted on the sending thread, before the queued delivery
    MatrixBatchRunner *listener = nullptr; // told of each confirmation, as the page tells it

    // The returned function holds a plain pointer to this object, so the device must outlive the
    // runner. The tests declare the device first, which destroys it last.
    MatrixBatchRunner::Sender sender()
    {
        return [this](const QByteArray &bytes) {
            ++sent;
            // Passing this as the context runs apply() in the thread the device lives in, and Qt
            // discards the call if the device is gone by then. The bytes are captured by value
            // because the caller's buffer may not last until delivery.
            QMetaObject::invokeMethod(
                this, [this, bytes]() { apply(bytes); }, Qt::QueuedConnection);
        };
    }

    void apply(const QByteArray &bytes)
    {
        ++seen;
        // The count goes up before this test, so with dropEvery at 10 the requests 10, 20, 30 and
        // so on are lost. It carries on across passes, so a repeated request is not bound to be
        // lost again.
        if (stopped || !matrix || (dropEvery > 0 && seen % dropEvery == 0))
            return;
        // Reached only for requests that are answered, so a dropped request looks like silence to
        // the runner.
        if (listener)
            listener->noteReply();
        const QJsonObject req = QJsonDocument::fromJson(bytes).object();
        const int o = req.value(QLatin1String("outIndex")).toString().toInt();
        const QString ops = req.value(QLatin1String("ops")).toString();
        // Handled before the input index is read, because a mode request concerns a whole output
        // and carries no "inIndex".
        if (ops == QLatin1String("setMatrixMode")) {
            matrix->setModeAt(o, req.value(QLatin1String("mode")).toString() == QLatin1String("1"));
            return;
        }
        const int i = req.value(QLatin1String("inIndex")).toString().toInt();
        // The sense is inverted: mute "0" switches the crosspoint on. Gains arrive as codes and
        // are stored in dB, for example code 4 as 1 dB and code 52 as -1 dB.
        if (ops == QLatin1String("setMatrixMute"))
            matrix->rows()[o][i].setOn(req.value(QLatin1String("mute")).toString() == QLatin1String("0"));
        else if (ops == QLatin1String("setMatrixGain"))
            matrix->rows()[o][i].setGainDb(gainCodeToDb(req.value(QLatin1String("val")).toString().toInt()));
    }
};

} // namespace

class TstMatrixCore : public QObject
{
    Q_OBJECT

private slots:
    void builders_data();
    void builders();
    void spinCodes_data();
    void spinCodes();
    void levels_data();
    void levels();
    void window();
    void readChain();
    void getMatrixApplies();
    void badRepliesDropped();
    void extremeNumbersDropped_data();
    void extremeNumbersDropped();
    void staleWindowedReply();
    void changeReplies();
    void passes();
    void runnerConverges();
    void runnerEndsWhenRepliesStop();
    void runnerConfigurationDeleted();
    void shareReplacesUnshare();
    void unshareWaitsForSharesInFlight();
    void runnerSilentDevice_data();
    void runnerSilentDevice();
    void runnerStopsWhenTheDeviceLeaves();
    void runnerSendsNothingToADeviceWithNoAddress();
};

// The whole text is compared, so a missing, extra or renamed key fails. The expected keys are in
// alphabetical order because QJsonObject keeps them sorted.
void TstMatrixCore::builders_data()
{
    QTest::addColumn<QString>("msg");
    QTest::addColumn<QString>("expected");
    QTest::newRow("get") << makeGetMatrixMsg(3) << R"({"ops":"getMatrix","outIndex":"3","uiTag":"dspUiTag"})";
    QTest::newRow("getBatch")
        << makeGetMatrixBatchMsg(5, 24)
        << R"({"idStart":"24","ops":"getMatrixBatch","outIndex":"5","uiTag":"dspUiTag"})";
    // The output comes first and the input second, and the third argument is the gain code, not a
    // value in dB.
    QTest::newRow("gain")
        << makeSetMatrixGainMsg(1, 2, 62, false)
        << R"({"inIndex":"2","isBatch":"0","ops":"setMatrixGain","outIndex":"1","uiTag":"dspUiTag","val":"62"})";
    QTest::newRow("mute batch")
        << makeSetMatrixMuteMsg(0, 7, true, true)
        << R"({"inIndex":"7","isBatch":"1","mute":"1","ops":"setMatrixMute","outIndex":"0","uiTag":"dspUiTag"})";
    QTest::newRow("mode") << makeSetMatrixModeMsg(9, false)
                          << R"({"mode":"0","ops":"setMatrixMode","outIndex":"9","uiTag":"dspUiTag"})";
    // value() gives an empty string when the list is too short, so a missing message fails the
    // comparison instead of reading past the end.
    QTest::newRow("meter") << makeMatrixMeterMsgs().value(3)
                           << R"({"idStart":"0","ops":"getAllVolumeDbTx","uiTag":"dspUiTag"})";
}

void TstMatrixCore::builders()
{
    QFETCH(QString, msg);
    QFETCH(QString, expected);
    QCOMPARE(msg, expected);
}

// The expected codes follow from rounding to half a dB and then counting quarter dB steps, with
// cuts placed after the top boost code 48. So -3.3 becomes -3.5, which is 14 steps, and 48 + 14 =
// 62; -3.2 becomes -3.0 and gives 48 + 12 = 60. A tie goes away from zero: -0.25 becomes -0.5,
// code 50.
void TstMatrixCore::spinCodes_data()
{
    QTest::addColumn<double>("db");
    QTest::addColumn<int>("code");
    QTest::newRow("-3.3") << -3.3 << 62;
    QTest::newRow("-3.2") << -3.2 << 60;
    QTest::newRow("-47.9") << -47.9 << 240;
    QTest::newRow("+12") << 12.0 << 48;
    QTest::newRow("0") << 0.0 << 0;
    QTest::newRow("-0.25 half away") << -0.25 << 50;
}

void TstMatrixCore::spinCodes()
{
    QFETCH(double, db);
    QFETCH(int, code);
    QCOMPARE(MatrixRules::spinCode(db), code);
}

// The rows pin both ends of the range: -60 itself is no signal while -59.9 is, and 12 still counts
// while 12.1 does not. Text that is not a number counts as no signal.
void TstMatrixCore::levels_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("signal");
    QTest::newRow("-60") << "-60" << false;
    QTest::newRow("-inf") << "-inf" << false;
    QTest::newRow("junk") << "x" << false;
    QTest::newRow("-59.9") << "-59.9" << true;
    QTest::newRow("12") << "12" << true;
    QTest::newRow("12.1") << "12.1" << false;
}

void TstMatrixCore::levels()
{
    QFETCH(QString, text);
    QFETCH(bool, signal);
    QCOMPARE(MatrixRules::levelHasSignal(text), signal);
}

void TstMatrixCore::window()
{
    MatrixRules::Window w;
    w.nIn = 12;
    w.nOut = 23;
    // 12 inputs by 23 outputs just fit, so neither direction scrolls. One input more leaves
    // exactly one scroll step, hence verMax() of 1.
    QVERIFY(!w.verShown());
    QVERIFY(!w.horShown());
    w.nIn = 13;
    QCOMPARE(w.verMax(), 1);
    w.nOut = 30;
    w.h = 5;
    int r = -1;
    int c = -1;
    // With h = 5 the 23 columns show outputs 5 to 27. Output 5 lands in column 0, while 4 and 28
    // are the nearest ones outside on either side.
    QVERIFY(w.cellOf(0, 5, &r, &c));
    QCOMPARE(c, 0);
    QVERIFY(!w.cellOf(0, 4, &r, &c));
    QVERIFY(!w.cellOf(0, 28, &r, &c));
    // The last cell of the window, row 11 and column 22, survives the round trip through its name.
    // Row 12 is the first one refused, as are names that belong to other widgets.
    QVERIFY(MatrixRules::parseCellName(MatrixRules::buttonName(11, 22), &r, &c));
    QCOMPARE(r, 11);
    QCOMPARE(c, 22);
    QVERIFY(!MatrixRules::parseCellName(QStringLiteral("bt:inIndex:12:outIndex:0"), &r, &c));
    QVERIFY(!MatrixRules::parseCellName(QStringLiteral("output:signal:3"), &r, &c));
    QCOMPARE(MatrixRules::gainText(-3.25f), QStringLiteral("-3.25"));
    QCOMPARE(MatrixRules::gainText(0.0f), QStringLiteral("0"));
}

void TstMatrixCore::readChain()
{
    // 30 outputs from h = 0: asks 0..23, applies 0..22, the reply for 23 is dropped.
    MatrixNodeData m(4, 30);
    MatrixReplies replies;
    replies.setMatrix(&m);
    const MatrixReplies::Context ctx = ctxOf(4, 30);
    QStringList asked;
    int applied = 0;
    QString next = makeGetMatrixMsg(0);
    while (!next.isEmpty()) {
        asked << next;
        // The request serves as its own reply: operation and output index are kept, and the result
        // and arrays are added. Each pass of the loop then answers exactly what the handler last
        // asked for.
        QJsonObject reply = obj(next);
        reply.insert(QStringLiteral("result"), QStringLiteral("succ"));
        reply.insert(QStringLiteral("muteArr"), texts({"0", "0", "0", "0"}));
        reply.insert(QStringLiteral("gainArr"), texts({"0", "0", "0", "0"}));
        const MatrixReplies::Result res = replies.handle(reply, ctx);
        // A reply that was applied names cells to redraw, so an empty list marks one that was
        // dropped. That is how 24 requests come to 23 applied.
        if (!res.redraw.isEmpty())
            ++applied;
        next = res.next;
    }
    QCOMPARE(asked.size(), 24);
    QCOMPARE(applied, 23);
    // Output 22 is the last of the 23 visible columns. Output 23 was asked for and answered, yet
    // its row must stay untouched.
    QVERIFY(m.rows()[22][0].isOn());
    QVERIFY(!m.rows()[23][0].isOn());

    // 20 outputs: the chain stops after output 19 and applies it.
    MatrixNodeData small(2, 20);
    // The same handler is bound to another matrix, so from here on replies must write to small and
    // no longer to m.
    replies.setMatrix(&small);
    QJsonObject last = obj(makeGetMatrixMsg(19));
    last.insert(QStringLiteral("result"), QStringLiteral("succ"));
    last.insert(QStringLiteral("muteArr"), texts({"0", "0"}));
    last.insert(QStringLiteral("gainArr"), texts({"4", "4"}));
    const MatrixReplies::Result res = replies.handle(last, ctxOf(2, 20));
    QVERIFY(res.next.isEmpty());
    // Gain code 4 is four quarter dB steps, so 1.0 shows that the last reply was written although
    // no further request follows it.
    QCOMPARE(small.rows()[19][1].getGainDb(), 1.0f);
}

void TstMatrixCore::getMatrixApplies()
{
    MatrixNodeData m(2, 2);
    MatrixReplies replies;
    replies.setMatrix(&m);
    // The reply is for output 1, so its two entries fill inputs 0 and 1 of that row: mute "0" with
    // code 4 gives on at 1 dB, and mute "1" with code 52 gives off at -1 dB.
    QJsonObject reply{{"ops", "getMatrix"}, {"result", "succ"}, {"outIndex", "1"}, {"mode", "1"}};
    reply.insert(QStringLiteral("muteArr"), texts({"0", "1"}));
    reply.insert(QStringLiteral("gainArr"), texts({"4", "52"}));
    const MatrixReplies::Result res = replies.handle(reply, ctxOf(2, 2));
    QVERIFY(m.rows()[1][0].isOn());
    QCOMPARE(m.rows()[1][0].getGainDb(), 1.0f);
    QVERIFY(!m.rows()[1][1].isOn());
    QCOMPARE(m.rows()[1][1].getGainDb(), -1.0f);
    QCOMPARE(res.checkOutput, 1);
    QVERIFY(res.checkValue);
    QVERIFY(!m.modeAt(1)); // the box shows it, the stored flag stays
    QCOMPARE(res.redraw.size(), 2);
}

void TstMatrixCore::badRepliesDropped()
{
    // Rows shorter than the counts, arrays of different lengths, indexes outside: no crash, no write.
    MatrixNodeData m(2, 2);
    MatrixReplies replies;
    replies.setMatrix(&m);
    const MatrixReplies::Context ctx = ctxOf(8, 4); // configuration counts above the node's size
    // Output 3 is within the 4 outputs of the context but beyond the 2 of the matrix, so the
    // context's counts alone are not enough to accept it.
    QJsonObject reply{{"ops", "getMatrix"}, {"result", "succ"}, {"outIndex", "3"}};
    reply.insert(QStringLiteral("muteArr"), texts({"0", "0", "0"}));
    reply.insert(QStringLiteral("gainArr"), texts({"4"}));
    replies.handle(reply, ctx);
    // The same uneven arrays now go to an output that exists. Only entry 0 has both a mute and a
    // gain, so only input 0 is written.
    reply.insert(QStringLiteral("outIndex"), QStringLiteral("0"));
    replies.handle(reply, ctx);
    QVERIFY(m.rows()[0][0].isOn());
    QVERIFY(!m.rows()[0][1].isOn()); // "gainArr" ends after one entry
    // "x" is the subtle one: toInt() turns it into 0, a valid index. Without a check of the
    // conversion, the gain reply would write output 1, input 0 and the mode reply output 0, which
    // the checks after the loop would catch.
    for (const char *bad : {"-1", "99", "x"}) {
        QJsonObject r{
            {"ops", "setMatrixMute"}, {"result", "succ"}, {"outIndex", bad}, {"inIndex", "0"}, {"mute", "0"}};
        replies.handle(r, ctx);
        QJsonObject g{
            {"ops", "setMatrixGain"}, {"result", "succ"}, {"outIndex", "1"}, {"inIndex", bad}, {"val", "4"}};
        replies.handle(g, ctx);
        QJsonObject md{{"ops", "setMatrixMode"}, {"result", "succ"}, {"outIndex", bad}, {"mode", "1"}};
        replies.handle(md, ctx);
    }
    QVERIFY(!m.rows()[1][0].isOn());
    QCOMPARE(m.rows()[1][0].getGainDb(), 0.0f);
    QVERIFY(!m.modeAt(0) && !m.modeAt(1));
    // No matrix bound: nothing handled.
    MatrixReplies none;
    // With no matrix bound the reply is reported as not handled, unlike a reply that is recognized
    // but dropped for its values.
    QVERIFY(!none.handle(reply, ctx).handled);
}

// Indexes and starts no int holds, or that an int holds only at its ends: nothing written,
// nothing redrawn, no overflow on the way.
void TstMatrixCore::extremeNumbersDropped_data()
{
    QTest::addColumn<QJsonObject>("reply");
    // The matrix under test is 4 by 4, so "4" is the first index past the end. Strings and JSON
    // numbers are mixed because either can turn up in a reply, and 2147483648.0 lies one above the
    // largest int.
    const QJsonValue values[] = {"-2147483648", "2147483647", "-1", "4",   "9999999999",
                                 "-9999999999", "1e30",       1e30, -1e30, 2147483648.0};
    // Each case holds a reply that is valid except for one absent key, and the loops below fill
    // that key with each bad value in turn.
    struct Case
    {
        const char *name;
        QJsonObject reply;
        const char *key;
    };
    // These contents would leave a trace if written: mute "0" switches a cell on and code 4 sets 1
    // dB, both different from a new matrix.
    const QJsonArray on = texts({"0", "0", "0", "0"});
    const QJsonArray gain = texts({"4", "4", "4", "4"});
    const Case cases[] = {
        {"getMatrix outIndex",
         {{"ops", "getMatrix"}, {"result", "succ"}, {"muteArr", on}, {"gainArr", gain}},
         "outIndex"},
        {"getMatrixBatch outIndex",
         {{"ops", "getMatrixBatch"},
          {"result", "succ"},
          {"idStart", "0"},
          {"muteArr", on},
          {"gainArr", gain}},
         "outIndex"},
        {"getMatrixBatch idStart",
         {{"ops", "getMatrixBatch"},
          {"result", "succ"},
          {"outIndex", "1"},
          {"muteArr", on},
          {"gainArr", gain}},
         "idStart"},
        {"setMatrixGain outIndex",
         {{"ops", "setMatrixGain"}, {"result", "succ"}, {"inIndex", "1"}, {"val", "4"}},
         "outIndex"},
        {"setMatrixGain inIndex",
         {{"ops", "setMatrixGain"}, {"result", "succ"}, {"outIndex", "1"}, {"val", "4"}},
         "inIndex"},
        {"setMatrixMute outIndex",
         {{"ops", "setMatrixMute"}, {"result", "succ"}, {"inIndex", "1"}, {"mute", "0"}},
         "outIndex"},
        {"setMatrixMute inIndex",
         {{"ops", "setMatrixMute"}, {"result", "succ"}, {"outIndex", "1"}, {"mute", "0"}},
         "inIndex"},
        {"setMatrixMode outIndex", {{"ops", "setMatrixMode"}, {"result", "succ"}, {"mode", "1"}}, "outIndex"},
    };
    for (const Case &c : cases) {
        for (const QJsonValue &v : values) {
            // A start that is not a number at all falls back to the window by design.
            bool readable = false;
            // toString() gives an empty string for a JSON number, so numeric values count as
            // unreadable here, as do strings too large for an int. That leaves 4 of the 10 values
            // for idStart, and 7 x 10 + 4 = 74 rows in all.
            v.toString().toInt(&readable);
            if (QByteArray(c.key) == "idStart" && !readable)
                continue;
            QJsonObject r = c.reply;
            r.insert(QLatin1String(c.key), v);
            // The "(n)" marks values sent as JSON numbers, which keeps them apart from strings of
            // the same value in the test's output.
            const QString text = v.isString() ? v.toString() : QString::number(v.toDouble(), 'g', 12) + "(n)";
            QTest::addRow("%s %s", c.name, qPrintable(text)) << r;
        }
    }
}

void TstMatrixCore::extremeNumbersDropped()
{
    QFETCH(QJsonObject, reply);
    MatrixNodeData m(4, 4);
    MatrixReplies replies;
    replies.setMatrix(&m);
    const MatrixReplies::Result out = replies.handle(reply, ctxOf(4, 4));
    // The message is recognized and therefore handled, even though its value is refused.
    QVERIFY(out.handled);
    QVERIFY(out.redraw.isEmpty());
    // Every cell is checked, not just the one addressed, because a wrapped or clamped index would
    // write somewhere else.
    for (int o = 0; o < 4; ++o) {
        QVERIFY(!m.modeAt(o));
        for (int i = 0; i < 4; ++i) {
            QVERIFY(!m.rows()[o][i].isOn());
            QCOMPARE(m.rows()[o][i].getGainDb(), 0.0f);
        }
    }
}

void TstMatrixCore::staleWindowedReply()
{
    // Asked for inputs 24..35, then the page scrolled to v = 0: the entries land at 24.
    MatrixNodeData m(40, 2);
    MatrixReplies replies;
    replies.setMatrix(&m);
    QJsonObject reply{{"ops", "getMatrixBatch"}, {"result", "succ"}, {"outIndex", "0"}, {"idStart", "24"}};
    QStringList mutes;
    QStringList gains;
    for (int i = 0; i < 12; ++i) {
        mutes << "0";
        gains << "8";
    }
    reply.insert(QStringLiteral("muteArr"), texts(mutes));
    reply.insert(QStringLiteral("gainArr"), texts(gains));
    const MatrixReplies::Result res = replies.handle(reply, ctxOf(40, 2, 0, 0));
    QVERIFY(!m.rows()[0][0].isOn());
    QVERIFY(m.rows()[0][24].isOn());
    QVERIFY(m.rows()[0][35].isOn());
    // Twelve entries from 24 end at input 35, so 36 shows that nothing ran past the end of the
    // arrays.
    QVERIFY(!m.rows()[0][36].isOn());
    QVERIFY(res.redraw.isEmpty()); // not visible at v = 0
    // The next request starts at 0, the window's present position, and not at the 24 of the late
    // reply. The chain thus moves to output 1 with the inputs now on screen.
    QCOMPARE(res.next, makeGetMatrixBatchMsg(1, 0));
}

void TstMatrixCore::changeReplies()
{
    MatrixNodeData m(2, 8);
    MatrixReplies replies;
    replies.setMatrix(&m);
    const MatrixReplies::Context ctx = ctxOf(2, 8);
    QJsonObject mute{{"ops", "setMatrixMute"}, {"result", "succ"}, {"outIndex", "1"},
                     {"inIndex", "1"},         {"mute", "0"},      {"isBatch", "1"}};
    MatrixReplies::Result res = replies.handle(mute, ctx);
    QVERIFY(m.rows()[1][1].isOn());
    QVERIFY(res.redraw.isEmpty()); // batch echo: no per-reply redraw
    // "2" is neither on nor off, so the reply must leave the crosspoint as it was, which is on.
    mute.insert(QStringLiteral("mute"), QStringLiteral("2"));
    replies.handle(mute, ctx);
    QVERIFY(m.rows()[1][1].isOn());
    // A refused mode change names the check box of its output, so that the page can put back a box
    // the user has already switched.
    QJsonObject fail{{"ops", "setMatrixMode"}, {"result", "fail"}, {"outIndex", "7"}};
    res = replies.handle(fail, ctx);
    QCOMPARE(res.undoCheckName, QStringLiteral("checkBox:7"));
    QCOMPARE(res.tip, MatrixReplies::Tip::Failure);
    QJsonObject mode{{"ops", "setMatrixMode"}, {"result", "succ"}, {"outIndex", "7"}, {"mode", "1"}};
    res = replies.handle(mode, ctx);
    QVERIFY(m.modeAt(7));
    QCOMPARE(res.tip, MatrixReplies::Tip::Success);
    QJsonObject lv{{"ops", "getAllVolumeDbRx"}, {"result", "succ"}};
    // One level lies below the signal range and one inside it. Their lamps follow the 4 analog
    // input names, so the second level belongs to lamp 5.
    lv.insert(QStringLiteral("arr"), texts({"-70", "0"}));
    res = replies.handle(lv, ctx);
    QCOMPARE(res.lamps.size(), 2);
    QCOMPARE(res.lamps.at(1).index, 5);
    QVERIFY(res.lamps.at(1).signal);
    QVERIFY(!res.lamps.at(0).signal);
}

void TstMatrixCore::passes()
{
    MatrixNodeData m(3, 2);
    using MatrixBatch::Kind;
    // In a new 3 by 2 matrix all crosspoints are off, so clearing has nothing to send and is
    // complete at once. total counts the 6 crosspoints, not the requests.
    MatrixBatch::Pass p = MatrixBatch::makePass(Kind::Clear, MatrixBatch::snapshotOf(m));
    QVERIFY(p.complete());
    QVERIFY(p.requests.isEmpty());
    QCOMPARE(p.total, 6);
    m.rows()[1][2].setOn(true);
    m.rows()[0][1].setGainDb(0.25f);
    // Each kind looks at its own property only. Clear asks for the one crosspoint that is on and
    // ignores the changed gain, while Reset asks for the one gain that is not 0 and ignores the
    // switch.
    p = MatrixBatch::makePass(Kind::Clear, MatrixBatch::snapshotOf(m));
    QCOMPARE(p.requests, QStringList{makeSetMatrixMuteMsg(1, 2, true, true)});
    p = MatrixBatch::makePass(Kind::Reset, MatrixBatch::snapshotOf(m));
    QCOMPARE(p.requests, QStringList{makeSetMatrixGainMsg(0, 1, 0, true)});
    // With both outputs in shared mode Share finds nothing left to do, and Unshare needs one
    // request per output rather than one per crosspoint.
    m.setModeAt(0, true);
    m.setModeAt(1, true);
    QVERIFY(MatrixBatch::makePass(Kind::Share, MatrixBatch::snapshotOf(m)).requests.isEmpty());
    QCOMPARE(MatrixBatch::makePass(Kind::Unshare, MatrixBatch::snapshotOf(m)).requests.size(), 2);
}

void TstMatrixCore::runnerConverges()
{
    auto m = std::make_unique<MatrixNodeData>(30, 30);
    for (auto &row : m->rows())
        for (MatrixCell &c : row)
            c.setOn(true);
    FakeDevice dev;
    dev.matrix = m.get();
    // When all replies of a pass are in before the next one starts, 900 requests lose 90, the 90
    // repeated lose 9, and the last 9 are deliveries 991 to 999, none of them a multiple of 10.
    // Three passes are then enough.
    dev.dropEvery = 10;
    MatrixNodeData *node = m.get();
    // The runner is not given the matrix itself but asks this function for a copy whenever it
    // needs the present state. Returning false means there is no configuration to read any more.
    MatrixBatchRunner runner(dev.sender(), [node](MatrixBatch::Snapshot *s) {
        *s = MatrixBatch::snapshotOf(*node);
        return true;
    });
    runner.setPacingMicros(0);
    runner.setSettleMs(20);
    QSignalSpy done(&runner, &MatrixBatchRunner::signal_finished);
    runner.start(MatrixBatch::Kind::Clear);
    QVERIFY(done.wait(WaitLimits::generousMs()));
    QCOMPARE(done.at(0).at(1).toBool(), true);
    // Looks at the matrix itself, so a runner that reported success with crosspoints still on
    // would fail here.
    QVERIFY(MatrixBatch::makePass(MatrixBatch::Kind::Clear, MatrixBatch::snapshotOf(*node)).complete());
}

// Only one gain differs from 0 and its request is never confirmed, so no pass brings the matrix
// closer to the goal. The limit on such idle passes has to end the operation as failed, or it
// would repeat for good.
void TstMatrixCore::runnerEndsWhenRepliesStop()
{
    MatrixNodeData m(10, 10);
    m.rows()[3][3].setGainDb(2.0f);
    FakeDevice dev;
    dev.matrix = &m;
    dev.stopped = true;
    MatrixBatchRunner runner(dev.sender(), [&m](MatrixBatch::Snapshot *s) {
        *s = MatrixBatch::snapshotOf(m);
        return true;
    });
    runner.setSettleMs(10);
    runner.setMaxIdlePasses(3);
    QSignalSpy done(&runner, &MatrixBatchRunner::signal_finished);
    QSignalSpy sent(&runner, &MatrixBatchRunner::signal_passSent);
    runner.start(MatrixBatch::Kind::Reset);
    QVERIFY(done.wait(WaitLimits::generousMs()));
    QCOMPARE(done.at(0).at(1).toBool(), false);
    QCOMPARE(sent.size(), 3); // the first pass and two retries
    QVERIFY(!runner.isRunning());
}

void TstMatrixCore::runnerConfigurationDeleted()
{
    // The configuration goes away in the middle of a clear pass: the owner stops the runner
    // first; a snapshot asked for after that reports the loss and ends the operation.
    auto m = std::make_unique<MatrixNodeData>(64, 64);
    for (auto &row : m->rows())
        for (MatrixCell &c : row)
            c.setOn(true);
    MatrixNodeData *node = m.get();
    FakeDevice dev;
    dev.matrix = node;
    // The snapshot function shares this holder instead of copying the matrix pointer, so setting
    // the held pointer to null is enough to tell the runner that the configuration is gone.
    std::shared_ptr<MatrixNodeData *> holder = std::make_shared<MatrixNodeData *>(node);
    auto runner = std::make_unique<MatrixBatchRunner>(dev.sender(), [holder](MatrixBatch::Snapshot *s) {
        if (!*holder)
            return false;
        *s = MatrixBatch::snapshotOf(**holder);
        return true;
    });
    // 64 x 64 is 4096 requests, at least 0.2 s at 50 us each. The stop below therefore comes while
    // the pass is still being sent.
    runner->setPacingMicros(50);
    runner->setSettleMs(5);
    QSignalSpy sent(runner.get(), &MatrixBatchRunner::signal_passSent);
    runner->start(MatrixBatch::Kind::Clear);
    QTRY_VERIFY_WITH_TIMEOUT(dev.sent.load() > 0, WaitLimits::generousMs()); // stopped mid-pass
    // The order matters: the runner stops first, then both pointers to the matrix are cleared, and
    // only then is it freed. Otherwise a queued delivery or a late snapshot could reach freed
    // memory.
    runner->stop();
    dev.matrix = nullptr;
    *holder = nullptr;
    m.reset();
    QTest::qWait(50); // queued replies and settle timers find nothing to touch
    QVERIFY(!runner->isRunning());

    // Without stop: the next snapshot reports the loss.
    auto m2 = std::make_unique<MatrixNodeData>(4, 4);
    m2->rows()[0][0].setOn(true);
    *holder = m2.get();
    QSignalSpy done(runner.get(), &MatrixBatchRunner::signal_finished);
    runner->start(MatrixBatch::Kind::Clear);
    *holder = nullptr;
    // No event loop has run since start(), so nothing queued for this thread can have happened
    // yet. The matrix is gone before the pass can be followed up, and the operation must finish as
    // failed instead of reading it.
    m2.reset();
    QVERIFY(done.wait(WaitLimits::generousMs()));
    QCOMPARE(done.at(0).at(1).toBool(), false);
    runner.reset(); // destructor with nothing running
}

void TstMatrixCore::shareReplacesUnshare()
{
    MatrixNodeData m(2, 16);
    // Sharing every second output leaves 8 of the 16 to change in either direction, so both Share
    // and Unshare have real work.
    for (int o = 0; o < 16; o += 2)
        m.setModeAt(o, true);
    m.rows()[0][0].setOn(true);
    FakeDevice dev;
    dev.matrix = &m;
    MatrixBatchRunner runner(dev.sender(), [&m](MatrixBatch::Snapshot *s) {
        *s = MatrixBatch::snapshotOf(m);
        return true;
    });
    runner.setSettleMs(10);
    QSignalSpy done(&runner, &MatrixBatchRunner::signal_finished);
    runner.start(MatrixBatch::Kind::Share);
    runner.start(MatrixBatch::Kind::Unshare); // replaces the running share
    QCOMPARE(runner.runningKind(), MatrixBatch::Kind::Unshare);
    QCOMPARE(runner.queued(), 0);
    // Clear is a different matter from the modes, so it waits its turn instead of replacing the
    // running Unshare. Asking for it twice still leaves a single entry in the queue.
    runner.start(MatrixBatch::Kind::Clear); // queues
    runner.start(MatrixBatch::Kind::Clear);
    QCOMPARE(runner.queued(), 1);
    // Exactly two operations finish, Unshare and then Clear. The Share that was replaced reports
    // nothing.
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 2, WaitLimits::generousMs());
    QCOMPARE(done.at(0).at(0).value<MatrixBatch::Kind>(), MatrixBatch::Kind::Unshare);
    QCOMPARE(done.at(1).at(0).value<MatrixBatch::Kind>(), MatrixBatch::Kind::Clear);
    for (int o = 0; o < 16; ++o)
        QVERIFY(!m.modeAt(o));
}

void TstMatrixCore::unshareWaitsForSharesInFlight()
{
    // Nothing shared yet: the share pass has gone out but no confirmation is in when the
    // unshare replaces it. The unshare must still undo what those confirmations bring.
    MatrixNodeData m(2, 16);
    FakeDevice dev;
    dev.matrix = &m;
    MatrixBatchRunner runner(dev.sender(), [&m](MatrixBatch::Snapshot *s) {
        *s = MatrixBatch::snapshotOf(m);
        return true;
    });
    runner.setPacingMicros(0);
    runner.setSettleMs(20);
    QSignalSpy done(&runner, &MatrixBatchRunner::signal_finished);
    runner.start(MatrixBatch::Kind::Share);
    // The pool sends all 16; without an event loop here their confirmations wait in the queue.
    QDeadlineTimer sending(WaitLimits::generousMs());
    // Sleeping does not process events, so the requests go out on the other thread while their
    // deliveries pile up unseen. This is what makes 16 sent and 0 seen certain at the same moment.
    while (dev.sent.load() < 16 && !sending.hasExpired())
        QThread::msleep(1);
    QCOMPARE(dev.sent.load(), 16);
    QCOMPARE(dev.seen, 0);
    // At this point the matrix still shows every output as not shared, so a pass built from the
    // snapshot alone would be empty and the late shares would stay.
    runner.start(MatrixBatch::Kind::Unshare);
    QVERIFY(done.wait(WaitLimits::generousMs()));
    QCOMPARE(done.at(0).at(0).value<MatrixBatch::Kind>(), MatrixBatch::Kind::Unshare);
    QVERIFY(done.at(0).at(1).toBool());
    // 16 shares and 16 unshares make 32 deliveries, so each output must have been sent its own
    // undo although none looked shared at the start.
    QTRY_COMPARE_WITH_TIMEOUT(dev.seen, 32, WaitLimits::generousMs());
    QCOMPARE(dev.sent.load(), 32);
    for (int o = 0; o < 16; ++o)
        QVERIFY2(!m.modeAt(o), qPrintable(QString::number(o)));
}

void TstMatrixCore::runnerSilentDevice_data()
{
    QTest::addColumn<bool>("answering");
    QTest::newRow("silent") << false;
    QTest::newRow("answering") << true;
}

// A pass of 40 000 requests takes at least 10 s at the 250 us pacing: a silent device ends the
// clear as failed soon after the 300 ms silence limit, well inside the first pass. A device that
// keeps confirming through a pass of 3600 (0.9 s) is never cut short.
void TstMatrixCore::runnerSilentDevice()
{
    QFETCH(bool, answering);
    // The side of the square matrix: 200 x 200 gives the 40 000 requests of the silent case, 60 x
    // 60 the 3600 of the answering one.
    const int size = answering ? 60 : 200;
    MatrixNodeData m(size, size);
    for (auto &row : m.rows())
        for (MatrixCell &c : row)
            c.setOn(true);
    FakeDevice dev;
    dev.matrix = &m;
    dev.stopped = !answering;
    MatrixBatchRunner runner(dev.sender(), [&m](MatrixBatch::Snapshot *s) {
        *s = MatrixBatch::snapshotOf(m);
        return true;
    });
    // Passes each confirmation on to the runner, so the answering case can show that a steady flow
    // of them holds off the silence limit.
    dev.listener = &runner;
    runner.setSettleMs(10);
    runner.setSilenceMs(300);
    QSignalSpy done(&runner, &MatrixBatchRunner::signal_finished);
    QSignalSpy sent(&runner, &MatrixBatchRunner::signal_passSent);
    runner.start(MatrixBatch::Kind::Clear);
    QVERIFY(done.wait(WaitLimits::generousMs()));
    QCOMPARE(done.at(0).at(1).toBool(), answering);
    // One pass in both cases: the silent device is given up during the first, and the answering
    // one needs no second.
    QCOMPARE(sent.size(), 1);
    if (answering) {
        QVERIFY(MatrixBatch::countPass(MatrixBatch::Kind::Clear, MatrixBatch::snapshotOf(m)).complete());
    } else {
        // Fewer requests sent than there are crosspoints shows that the pass was cut short and not
        // merely judged after it had run to its end.
        QVERIFY(dev.sent < size * size);
        QVERIFY(!runner.isRunning());
        // Deliveries queued before the end may still land; nothing more is sent.
        const int sent = dev.sent;
        QTest::qWait(100);
        QCOMPARE(int(dev.sent), sent);
    }
}

// The device leaves its address in the middle of a pass (its send refuses from then on): the
// request refused is the last one tried, and the operation ends as failed at once, not after
// passes of requests that cannot go anywhere.
void TstMatrixCore::runnerStopsWhenTheDeviceLeaves()
{
    MatrixNodeData m(10, 10);
    for (auto &row : m.rows())
        for (MatrixCell &c : row)
            c.setOn(true);
    FakeDevice dev;
    dev.matrix = &m;
    MatrixBatchRunner runner(dev.sender(), [&m](MatrixBatch::Snapshot *s) {
        *s = MatrixBatch::snapshotOf(m);
        return true;
    });
    dev.listener = &runner;
    const MatrixBatchRunner::Sender deliver = dev.sender();
    std::atomic<int> tried{0};
    // Takes the place of the sender given to the constructor. The first five requests are passed
    // on, and returning false from the sixth on tells the runner that the device cannot be
    // reached.
    runner.setSender([&](const QByteArray &bytes) {
        if (++tried > 5)
            return false;
        deliver(bytes);
        return true;
    });
    runner.setPacingMicros(0);
    runner.setSettleMs(10);
    QSignalSpy done(&runner, &MatrixBatchRunner::signal_finished);
    QSignalSpy sent(&runner, &MatrixBatchRunner::signal_passSent);
    runner.start(MatrixBatch::Kind::Clear);
    QVERIFY(done.wait(WaitLimits::generousMs()));
    QCOMPARE(done.at(0).at(1).toBool(), false);
    QCOMPARE(sent.size(), 1);
    // Five delivered and one refused make six. A seventh would mean that the runner went on after
    // the refusal.
    QCOMPARE(tried.load(), 6);
    QCOMPARE(dev.sent.load(), 5);
    QVERIFY(!runner.isRunning());
}

// Sent by the device's id: one the registry does not hold gets nothing, and the operation fails.
void TstMatrixCore::runnerSendsNothingToADeviceWithNoAddress()
{
    MatrixNodeData m(4, 4);
    m.rows()[1][1].setOn(true);
    // It has no matrix because nothing should reach it; only its count of sent requests matters.
    FakeDevice dev;
    MatrixBatchRunner runner(dev.sender(), [&m](MatrixBatch::Snapshot *s) {
        *s = MatrixBatch::snapshotOf(m);
        return true;
    });
    // From here on requests are addressed by device id, and the sender given to the constructor
    // must not serve as a fallback. The count of 0 at the end proves that.
    runner.sendTo({QStringLiteral("NOWHERE-0001"), DeviceBoard::Own}, 9992);
    runner.setSettleMs(10);
    QSignalSpy done(&runner, &MatrixBatchRunner::signal_finished);
    QSignalSpy sent(&runner, &MatrixBatchRunner::signal_passSent);
    runner.start(MatrixBatch::Kind::Clear);
    QVERIFY(done.wait(WaitLimits::generousMs()));
    QCOMPARE(done.at(0).at(1).toBool(), false);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(dev.sent.load(), 0);
}

// This main creates a QCoreApplication, which is enough for the queued calls and timers used here
// and needs no display. A test that created a widget would not work under it.
QTEST_GUILESS_MAIN(TstMatrixCore)
#include "tst_matrixcore.moc"
