// The microphone processor's read chain over the serial bridge: the 19 reads in order, answers
// stored by channel, short or foreign answers ignored, and the set and store commands.

#include "dsp/diagram/core/micchain.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/model/micinfo.h"

#include <QtTest>

using namespace MicChain;

// The tests play the processor: takeAnswer gets a text as it would arrive, stores its value in the
// record and returns the next command to send. No serial port or event loop takes part.
class TestMicChain : public QObject
{
    Q_OBJECT

private slots:
    void fullChainInOrder()
    {
        MicInfo info;
        // The processor's values, by read command.
        const QMap<QString, int> device{{"IEr1", 2},  {"IFr1", 1},  {"INr1", 7}, {"IAr1", 1},  {"ITr3", 1},
                                        {"IGr1", 30}, {"IGr2", -3}, {"IGr3", 6}, {"IGr4", -6}, {"IMr1", 0},
                                        {"IMr2", 1},  {"IMr3", 0},  {"IMr4", 1}, {"OVr1", 4},  {"OVr2", -2},
                                        {"OVr3", 0},  {"OMr1", 1},  {"OMr2", 0}, {"OMr3", 1}};
        // The first read is given by hand, since takeAnswer only produces the command that follows
        // an answer.
        QStringList sent{QStringLiteral("IEr1\r\n")};
        Step step;
        // The guard ends the loop if the chain repeats itself. 30 leaves room above the 19 reads,
        // and the check on complete afterwards tells the two endings apart.
        for (int guard = 0; guard < 30 && !step.complete; ++guard) {
            const QString cmd = sent.last().left(4);
            // Without this check an unknown command would be answered with 0, the map's default,
            // and pass unnoticed.
            QVERIFY2(device.contains(cmd), qPrintable(cmd));
            QVERIFY(!info.valid);
            step = takeAnswer(&info, cmd + QString::number(device.value(cmd)));
            QVERIFY(step.handled);
            // The last answer yields no further command, and adding an empty string would spoil
            // the count and sent.last().
            if (!step.next.isEmpty())
                sent << step.next;
        }
        QVERIFY(step.complete);
        QVERIFY(info.valid);
        QCOMPARE(sent.size(), 19);
        for (const QString &s : sent)
            QVERIFY(s.endsWith(QLatin1String("\r\n")));
        // Five single reads precede the gains, hence index 5. Within a group the channels are read
        // in ascending order before the next group starts.
        QCOMPARE(sent.mid(5, 4), (QStringList{"IGr1\r\n", "IGr2\r\n", "IGr3\r\n", "IGr4\r\n"}));
        QCOMPARE(sent.last(), QStringLiteral("OMr3\r\n"));
        QCOMPARE((QList<int>{info.aecLev, info.afcLev, info.ancLev, info.agcLev, info.earphoneSrc}),
                 (QList<int>{2, 1, 7, 1, 1}));
        QCOMPARE(info.inChGain, (std::array<int, 4>{30, -3, 6, -6}));
        QCOMPARE(info.inChMute, (std::array<int, 4>{0, 1, 0, 1}));
        QCOMPARE(info.outChGain, (std::array<int, 3>{4, -2, 0}));
        QCOMPARE(info.outChMute, (std::array<int, 3>{1, 0, 1}));
    }

    // An answer is two letters, r, one channel digit and the value with no separator, so IGr2-3 is
    // channel 2 at -3. A faulty channel or value still counts as handled and yields a next
    // command, so the chain does not stall.
    void singleAnswers_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("handled");
        QTest::addColumn<QString>("next");
        QTest::newRow("local reference gain") << "IGr2-3" << true << "IGr3\r\n";
        QTest::newRow("too short") << "IEr1" << false << "";
        QTest::newRow("store answer") << "SSs1 ok" << false << "";
        QTest::newRow("set answer") << "IGs2-3" << false << "";
        QTest::newRow("channel out of range") << "IGr9-3" << true << "IMr1\r\n";
        QTest::newRow("channel not a digit") << "IGrx5" << true << "IGr1\r\n";
        QTest::newRow("value not a number") << "IEr1abc" << true << "IFr1\r\n";
        QTest::newRow("last output channel") << "OMr31" << true << "";
    }

    void singleAnswers()
    {
        QFETCH(QString, answer);
        QFETCH(bool, handled);
        QFETCH(QString, next);
        MicInfo info;
        // A level other than 0 shows that an unreadable value is stored as 0 and does not leave
        // the old one in place.
        info.aecLev = 5;
        const Step step = takeAnswer(&info, answer);
        QCOMPARE(step.handled, handled);
        QCOMPARE(step.next, next);
        if (answer == QLatin1String("IGr2-3"))
            QCOMPARE(info.inChGain[1], -3);
        if (answer == QLatin1String("IGr9-3") || answer == QLatin1String("IGrx5"))
            QCOMPARE(info.inChGain, (std::array<int, 4>{}));
        if (answer == QLatin1String("IEr1abc"))
            QCOMPARE(info.aecLev, 0);
        // Valid follows from the last answer alone, even when the other reads never took place. It
        // therefore means a full record only if the reads are made in order.
        QCOMPARE(info.valid, answer == QLatin1String("OMr31"));
    }

    void commands()
    {
        QCOMPARE(setCommand("IG", 2, -6), QStringLiteral("IGs2-6\r\n"));
        // Channel and value are joined without a separator: IGs20 is channel 2 at 0, not channel
        // 20. This works only while channels have one digit.
        QCOMPARE(setCommand("IG", 2, 0), QStringLiteral("IGs20\r\n"));
        QCOMPARE(setCommand("IT", 3, 1), QStringLiteral("ITs31\r\n"));
        QCOMPARE(setCommand("IE", 1, 3), QStringLiteral("IEs13\r\n"));
        QCOMPARE(storeCommand(), QStringLiteral("SSs1\r\n"));
        QVERIFY(confirmsStore(QStringLiteral("SSs1 ok")));
        QVERIFY(!confirmsStore(QStringLiteral("IGs2-3")));
    }

    void recordIsNotCopiedWithTheConfiguration()
    {
        CDeviceDspData a;
        QVERIFY(!a.micInfo()->valid);
        QCOMPARE(a.micInfo()->inChGain, (std::array<int, 4>{}));
        // This one answer makes the record of the source valid and sets its third output mute to
        // 1, so a copied record would show in both checks below.
        takeAnswer(a.micInfo(), QStringLiteral("OMr31"));
        CDeviceDspData b;
        a.copyTo(&b);
        QVERIFY(!b.micInfo()->valid);
        QCOMPARE(b.micInfo()->outChMute[2], 0);
    }
};

QTEST_APPLESS_MAIN(TestMicChain)
#include "tst_micchain.moc"
