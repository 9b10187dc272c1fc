// The lock words both ways: reading the device's words into the record's codes, writing the words
// the password dialog sends, the DSP word's port and the "setLock" request texts; which answer
// belongs to which lock or password change.

#include "core/deviceports.h"
#include "core/mainrequestbuilders.h"
#include "devicewindow/core/lockchanges.h"
#include "devicewindow/core/lockwords.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using LockWords::DspSource;

// Each slot ending in _data fills a table, and Qt Test runs the slot of the same name without the
// suffix once per row of it. The tables for reading and writing pin each direction on its own, and
// a round trip then ties the two together. The tests of LockChanges build on both, because the
// answers it hands back carry codes read from the words. Rows share no state: each makes its own
// LockChanges, so the openings are counted afresh.
class TestLockWords : public QObject
{
    Q_OBJECT

private slots:
    // Bit 0 gives routeLock. Bit 16 gives devLock 2 and wins over bit 1, which alone gives devLock
    // 1. So 0x10003, with all three set, reads as routeLock 1 and devLock 2.
    void deviceWordIsRead_data()
    {
        QTest::addColumn<QString>("val");
        QTest::addColumn<int>("routeLock");
        QTest::addColumn<int>("devLock");
        QTest::newRow("hex zero") << "0x0" << 0 << 0;
        QTest::newRow("decimal zero") << "0" << 0 << 0;
        QTest::newRow("routes, detail hidden") << "0x10003" << 1 << 2;
        QTest::newRow("detail hidden") << "0x10002" << 0 << 2;
        QTest::newRow("bit 16 alone hides") << "0x10000" << 0 << 2;
        QTest::newRow("decimal 3") << "3" << 1 << 1;
        // 65538 is 65536 + 2, so bits 16 and 1 are set: the same word as 0x10002 above.
        QTest::newRow("decimal 65538") << "65538" << 0 << 2;
        // Bits 4 to 15 are set, but none of bits 0, 1 and 16, so nothing is locked.
        QTest::newRow("other bits ignored") << "0xfff0" << 0 << 0;
        QTest::newRow("not a number") << "locked" << 0 << 0;
        QTest::newRow("empty") << "" << 0 << 0;
        QTest::newRow("beyond 32 bits") << "0x1ffffffff" << 0 << 0;
        // With all 32 bits set, the bits alone would give 1 and 2. The value is above 2147483647,
        // though, and such a word reads as 0 as a whole instead of being cut down or wrapped.
        QTest::newRow("beyond signed 32 bits") << "0xffffffff" << 0 << 0;
        // Only the 0x prefix selects hexadecimal. Read as decimal, "1f" is no number and gives 0,
        // while as hex it would have set bits 0 and 1.
        QTest::newRow("hex without 0x reads decimal") << "1f" << 0 << 0;
    }

    void deviceWordIsRead()
    {
        QFETCH(QString, val);
        QFETCH(int, routeLock);
        QFETCH(int, devLock);
        const LockWords::DevCodes codes = LockWords::readDevWord(val);
        QCOMPARE(codes.routeLock, routeLock);
        QCOMPARE(codes.devLock, devLock);
    }

    // With bit 0 set, bit 16 gives 3, else bit 1 gives 1, else the code is 2. So 0x1f reads as 1
    // and the smaller 0x1 as 2. The two sources differ only when bit 0 is clear.
    void dspWordIsRead_data()
    {
        QTest::addColumn<QString>("val");
        QTest::addColumn<int>("fromGetLock");
        QTest::addColumn<int>("fromSetLock"); // the code before was 2
        QTest::newRow("hex zero") << "0x0" << 0 << 0;
        QTest::newRow("decimal zero") << "0" << 0 << 0;
        QTest::newRow("read-only") << "0x1f" << 1 << 1;
        QTest::newRow("bits 0 and 1") << "0x3" << 1 << 1;
        QTest::newRow("details read-only") << "0x1" << 2 << 2;
        QTest::newRow("hidden") << "0x1001f" << 3 << 3;
        QTest::newRow("bits 0 and 16") << "0x10001" << 3 << 3;
        // The word is not zero but lacks bit 0. A getLock reply then reads as 0, while a setLock
        // reply says nothing new and leaves the code at 2.
        QTest::newRow("bit 0 clear") << "0x1e" << 0 << 2;
        QTest::newRow("bit 1 alone") << "0x2" << 0 << 2;
        // Text that is no number is not treated as a zero word: a setLock reply keeps the code
        // before, where "0x0" would have set it to 0.
        QTest::newRow("not a number") << "x" << 0 << 2;
    }

    void dspWordIsRead()
    {
        QFETCH(QString, val);
        QFETCH(int, fromGetLock);
        QFETCH(int, fromSetLock);
        // The last argument is the code held before the reply. It is 2 here so that a kept code
        // can be told from a plain 0 in the table.
        QCOMPARE(LockWords::readDspWord(val, DspSource::GetLockReply, 2), fromGetLock);
        QCOMPARE(LockWords::readDspWord(val, DspSource::SetLockReply, 2), fromSetLock);
    }

    // The codes do not map to words in numeric order: DSP code 1 is 0x1f, 2 is 0x1 and 3 is
    // 0x1001f. For the device word, routeLock adds bit 0 and devLock 2 sets bit 1 together with
    // bit 16.
    void wordsAreWritten_data()
    {
        QTest::addColumn<int>("routeLock");
        QTest::addColumn<int>("devLock");
        QTest::addColumn<int>("dspLock");
        QTest::addColumn<QString>("devWord");
        QTest::addColumn<QString>("dspWord");
        QTest::newRow("all normal") << 0 << 0 << 0 << "0x0"
                                    << "0x0";
        QTest::newRow("routes, hidden, DSP hidden") << 1 << 2 << 3 << "0x10003"
                                                    << "0x1001f";
        QTest::newRow("routes only, DSP details") << 1 << 0 << 2 << "0x1"
                                                  << "0x1";
        QTest::newRow("detail read-only, DSP read-only") << 0 << 1 << 1 << "0x2"
                                                         << "0x1f";
        QTest::newRow("both read-only") << 1 << 1 << 0 << "0x3"
                                        << "0x0";
        QTest::newRow("detail hidden") << 0 << 2 << 0 << "0x10002"
                                       << "0x0";
        // Codes outside the known ranges write an unlocked word, not an error or an empty text.
        QTest::newRow("unknown codes") << 5 << 7 << 9 << "0x0"
                                       << "0x0";
    }

    void wordsAreWritten()
    {
        QFETCH(int, routeLock);
        QFETCH(int, devLock);
        QFETCH(int, dspLock);
        QFETCH(QString, devWord);
        QFETCH(QString, dspWord);
        QCOMPARE(LockWords::devWord(routeLock, devLock), devWord);
        QCOMPARE(LockWords::dspWord(dspLock), dspWord);
    }

    // Every code the dialog offers comes back unchanged from the word the device stores.
    void everyCodeSurvivesTheWord()
    {
        for (int route = 0; route <= 1; ++route) {
            for (int dev = 0; dev <= 2; ++dev) {
                const LockWords::DevCodes codes = LockWords::readDevWord(LockWords::devWord(route, dev));
                QCOMPARE(codes.routeLock, route);
                QCOMPARE(codes.devLock, dev);
            }
        }
        for (int dsp = 0; dsp <= 3; ++dsp) {
            const QString word = LockWords::dspWord(dsp);
            // The code before is -1, which no word stands for. If a reader fell back to it, the
            // comparison would fail. This matters most for code 0, whose word has bit 0 clear but
            // must still read as 0 from a setLock reply.
            QCOMPARE(LockWords::readDspWord(word, DspSource::GetLockReply, -1), dsp);
            QCOMPARE(LockWords::readDspWord(word, DspSource::SetLockReply, -1), dsp);
        }
    }

    void bitsText_data()
    {
        QTest::addColumn<QString>("val");
        QTest::addColumn<QString>("bits");
        // The text runs from bit 31 down to bit 0, so bit 16 is the sixteenth character and bit 0
        // the last.
        QTest::newRow("hex") << "0x10001"
                             << "00000000000000010000000000000001";
        QTest::newRow("decimal") << "5"
                                 << "00000000000000000000000000000101";
        QTest::newRow("beyond 32 bits reads 0") << "0x1ffffffff" << QString(32, QLatin1Char('0'));
        // A negative decimal is accepted and shown as its 32-bit two's complement, so -1 is all
        // ones.
        QTest::newRow("negative") << "-1" << QString(32, QLatin1Char('1'));
        QTest::newRow("garbage") << "0xzz" << QString(32, QLatin1Char('0'));
    }

    void bitsText()
    {
        QFETCH(QString, val);
        QFETCH(QString, bits);
        QCOMPARE(lockValueToBits(val), bits);
    }

    // The model text decides the port by exact match. Any other model in the table, including
    // none, gets the DSP port.
    void dspWordPort_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<int>("port");
        QTest::newRow("4917") << "4917" << int(DevicePorts::kLock);
        QTest::newRow("kPan") << "kPan" << int(DevicePorts::kLock);
        QTest::newRow("kvr208") << "kvr208" << int(DevicePorts::kDsp);
        QTest::newRow("case matters") << "kpan" << int(DevicePorts::kDsp);
        QTest::newRow("no model yet") << "" << int(DevicePorts::kDsp);
    }

    void dspWordPort()
    {
        QFETCH(QString, model);
        QFETCH(int, port);
        QCOMPARE(int(LockWords::dspSetLockPort(model)), port);
    }

    // Each row sends changes ("dsp:<word>", "dev:<word>", "pw:<new password>", each from the opening
    // after the one before) and hands one reply over: what it is taken as, with the codes it gives
    // ("route,dev" or the DSP code), or "none" for a reply to no change of ours.
    void changesTakeTheirOwnAnswers_data()
    {
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("taken");
        // The number open() returned for the change that was answered, starting at 1, or 0 when
        // the reply belongs to none.
        QTest::addColumn<int>("opening");
        QTest::newRow("device word") << QStringList{"dev:0x3"}
                                     << R"({"ops":"setLock","result":"succ","val":"0x3"})"
                                     << "dev 1,1" << 1;
        // Words are matched by value, not by text: "3" answers a sent "0x3".
        QTest::newRow("the word in decimal")
            << QStringList{"dev:0x3"} << R"({"ops":"setLock","result":"succ","val":"3"})"
            << "dev 1,1" << 1;
        QTest::newRow("without a word: the request's")
            << QStringList{"dev:0x10002"} << R"({"ops":"setLock","result":"succ"})"
            << "dev 0,2" << 1;
        // Only the newest word is waited for. Taking this late success would bring back codes 0,1
        // after 0,2 was asked for.
        QTest::newRow("answer to a replaced word")
            << QStringList{"dev:0x2", "dev:0x10002"} << R"({"ops":"setLock","result":"succ","val":"0x2"})"
            << "none" << 0;
        QTest::newRow("the newest word's answer")
            << QStringList{"dev:0x2", "dev:0x10002"} << R"({"ops":"setLock","result":"succ","val":"0x10002"})"
            << "dev 0,2" << 2;
        // A refusal carries the word the device keeps, not the one sent, so it cannot be matched
        // by word: 0x2 here still refuses the change to 0x10002.
        QTest::newRow("refusal with the word the device keeps")
            << QStringList{"dev:0x2", "dev:0x10002"}
            << R"({"ops":"setLock","result":"fail","reason":"mismatch","val":"0x2"})"
            << "refused mismatch" << 2;
        QTest::newRow("DSP word") << QStringList{"dsp:0x1001f"}
                                  << R"({"ops":"setLock","result":"succ","uiTag":"dspUiTag","val":"0x1001f"})"
                                  << "dsp 3 then 0x10003" << 1;
        // The code stays at the 2 passed to take(), as 0x1e has bit 0 clear without being zero.
        QTest::newRow("DSP word without bit 0 keeps the code")
            << QStringList{"dsp:0x0"}
            << R"({"ops":"setLock","result":"succ","uiTag":"dspUiTag","val":"0x1e"})"
            << "dsp 2 then 0x10003" << 1;
        // The value equals the word sent, but without the uiTag key the reply is about the device
        // word, so the DSP change goes on waiting.
        QTest::newRow("device answer to a DSP word")
            << QStringList{"dsp:0x1f"} << R"({"ops":"setLock","result":"succ","val":"0x1f"})"
            << "none" << 0;
        QTest::newRow("DSP answer to a device word")
            << QStringList{"dev:0x1"} << R"({"ops":"setLock","result":"succ","uiTag":"dspUiTag","val":"0x1"})"
            << "none" << 0;
        QTest::newRow("password")
            << QStringList{"pw:abc"}
            << R"({"ops":"setPassword","result":"succ","isByself":"isByself","old":"","new":"abc"})"
            << "password" << 1;
        // A password reply is matched by its "new" text, so the answer for abc cannot confirm xyz.
        QTest::newRow("answer to a replaced password")
            << QStringList{"pw:abc", "pw:xyz"}
            << R"({"ops":"setPassword","result":"succ","isByself":"isByself","old":"","new":"abc"})"
            << "none" << 0;
        QTest::newRow("the program's probe")
            << QStringList{"pw:"} << R"({"ops":"setPassword","result":"succ","old":"","new":""})"
            << "none" << 0;
        QTest::newRow("nothing sent") << QStringList{} << R"({"ops":"setLock","result":"succ","val":"0x1"})"
                                      << "none" << 0;
    }

    void changesTakeTheirOwnAnswers()
    {
        QFETCH(QStringList, sent);
        QFETCH(QString, reply);
        QFETCH(QString, taken);
        QFETCH(int, opening);
        LockChanges changes;
        for (const QString &s : qAsConst(sent)) {
            const int at = changes.open();
            const QString what = s.section(QLatin1Char(':'), 0, 0);
            // Everything after the first colon is the value, so a password may itself contain
            // colons.
            const QString value = s.section(QLatin1Char(':'), 1);
            // A DSP word is sent along with the password and the device word that is to follow it.
            // Both must come back with the answer.
            if (what == QLatin1String("dsp"))
                changes.sentDspWord(value, QStringLiteral("pw"), QStringLiteral("0x10003"), at);
            else if (what == QLatin1String("dev"))
                changes.sentDevWord(value, at);
            else
                changes.sentPassword(value, at);
        }
        const QJsonObject o = QJsonDocument::fromJson(reply.toUtf8()).object();
        const LockChanges::Answer a = changes.take(o, 2);
        QString got = QStringLiteral("none");
        // Refusals are sorted out before the kinds, because their codes are not what the row
        // checks; the reason is.
        if (a.kind != LockChanges::Kind::None && !a.succ) {
            got = QStringLiteral("refused ") + a.reason;
        } else if (a.kind == LockChanges::Kind::DevWord) {
            got = QStringLiteral("dev %1,%2").arg(a.codes.routeLock).arg(a.codes.devLock);
        } else if (a.kind == LockChanges::Kind::DspWord) {
            QCOMPARE(a.password, QStringLiteral("pw"));
            got = QStringLiteral("dsp %1 then %2").arg(a.dspLock).arg(a.devWord);
        } else if (a.kind == LockChanges::Kind::Password) {
            got = QStringLiteral("password");
        }
        QCOMPARE(got, taken);
        QCOMPARE(a.opening, opening);
        // An answer ends its wait: the same again is no one's.
        if (a.kind != LockChanges::Kind::None)
            QVERIFY(changes.take(o, 2).kind == LockChanges::Kind::None);
    }

    void requestTexts()
    {
        // The quotes inside the password must come out escaped, or the request would not be valid
        // JSON. The whole text is compared, so key order and spacing count too.
        QCOMPARE(makeSetLockRequest(QStringLiteral("pw \"1\""), QStringLiteral("0x10003")),
                 QStringLiteral("{\"ops\":\"setLock\",\"password\":\"pw \\\"1\\\"\",\"val\":\"0x10003\"}"));
        QCOMPARE(makeDspSetLockRequest(QStringLiteral("pw"), QStringLiteral("0x1001f")),
                 QStringLiteral(
                     "{\"ops\":\"setLock\",\"password\":\"pw\",\"uiTag\":\"dspUiTag\",\"val\":\"0x1001f\"}"));
    }
};

// No application object is created, so code that needs an event loop cannot be tested here. The
// moc file is included below because the Q_OBJECT class is declared in a source file.
QTEST_APPLESS_MAIN(TestLockWords)
#include "tst_lockwords.moc"
