// The lock words both ways: reading the device's words into the record's codes, writing the words
// the password dialog sends, the DSP word's port and the "setLock" request texts.

#include "core/deviceports.h"
#include "core/mainrequestbuilders.h"
#include "devicewindow/core/lockwords.h"

#include <QtTest>

using LockWords::DspSource;

class TestLockWords : public QObject
{
    Q_OBJECT

private slots:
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
        QTest::newRow("decimal 65538") << "65538" << 0 << 2;
        QTest::newRow("other bits ignored") << "0xfff0" << 0 << 0;
        QTest::newRow("not a number") << "locked" << 0 << 0;
        QTest::newRow("empty") << "" << 0 << 0;
        QTest::newRow("beyond 32 bits") << "0x1ffffffff" << 0 << 0;
        QTest::newRow("beyond signed 32 bits") << "0xffffffff" << 0 << 0;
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
        QTest::newRow("bit 0 clear") << "0x1e" << 0 << 2;
        QTest::newRow("bit 1 alone") << "0x2" << 0 << 2;
        QTest::newRow("not a number") << "x" << 0 << 2;
    }

    void dspWordIsRead()
    {
        QFETCH(QString, val);
        QFETCH(int, fromGetLock);
        QFETCH(int, fromSetLock);
        QCOMPARE(LockWords::readDspWord(val, DspSource::GetLockReply, 2), fromGetLock);
        QCOMPARE(LockWords::readDspWord(val, DspSource::SetLockReply, 2), fromSetLock);
    }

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
            QCOMPARE(LockWords::readDspWord(word, DspSource::GetLockReply, -1), dsp);
            QCOMPARE(LockWords::readDspWord(word, DspSource::SetLockReply, -1), dsp);
        }
    }

    void bitsText_data()
    {
        QTest::addColumn<QString>("val");
        QTest::addColumn<QString>("bits");
        QTest::newRow("hex") << "0x10001"
                             << "00000000000000010000000000000001";
        QTest::newRow("decimal") << "5"
                                 << "00000000000000000000000000000101";
        QTest::newRow("beyond 32 bits reads 0") << "0x1ffffffff" << QString(32, QLatin1Char('0'));
        QTest::newRow("negative") << "-1" << QString(32, QLatin1Char('1'));
        QTest::newRow("garbage") << "0xzz" << QString(32, QLatin1Char('0'));
    }

    void bitsText()
    {
        QFETCH(QString, val);
        QFETCH(QString, bits);
        QCOMPARE(lockValueToBits(val), bits);
    }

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

    void requestTexts()
    {
        QCOMPARE(makeSetLockRequest(QStringLiteral("pw \"1\""), QStringLiteral("0x10003")),
                 QStringLiteral("{\"ops\":\"setLock\",\"password\":\"pw \\\"1\\\"\",\"val\":\"0x10003\"}"));
        QCOMPARE(makeDspSetLockRequest(QStringLiteral("pw"), QStringLiteral("0x1001f")),
                 QStringLiteral(
                     "{\"ops\":\"setLock\",\"password\":\"pw\",\"uiTag\":\"dspUiTag\",\"val\":\"0x1001f\"}"));
    }
};

QTEST_APPLESS_MAIN(TestLockWords)
#include "tst_lockwords.moc"
