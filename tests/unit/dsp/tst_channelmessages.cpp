/*
 * Compares the request texts built for channel gain, mute and phase inversion, and for reading
 * them back, with the exact JSON the devices get. The calls run while the rows are built, so
 * texts() only compares two finished strings. Each comparison is character for character, key
 * order included.
 */
#include "dsp/model/channelmessages.h"

#include <QtTest>

class TestChannelMessages : public QObject
{
    Q_OBJECT

private slots:
    // Keys in ascending order, as the devices expect: "ops" sorts before "outArr".
    void texts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("gain input")
            << makeSetGainDbMsg(0, 3, -6.5)
            << R"({"inArr":[{"index":"3","val":"-6.5"}],"ops":"setGainDb","uiTag":"dspUiTag"})";
        // Numbers are cut to six significant digits: 12.3456789 goes out as 12.3457.
        QTest::newRow("gain rounded")
            << makeSetGainDbMsg(0, 0, 12.3456789)
            << R"({"inArr":[{"index":"0","val":"12.3457"}],"ops":"setGainDb","uiTag":"dspUiTag"})";
        QTest::newRow("gain whole")
            << makeSetGainDbMsg(1, 2, -60)
            << R"({"ops":"setGainDb","outArr":[{"index":"2","val":"-60"}],"uiTag":"dspUiTag"})";
        QTest::newRow("gain zero")
            << makeSetGainDbMsg(0, 1, 0.0)
            << R"({"inArr":[{"index":"1","val":"0"}],"ops":"setGainDb","uiTag":"dspUiTag"})";
        // Side 0 writes "inArr" and side 1 "outArr". With 2 neither array is written, yet the
        // request still comes out, without index or value.
        QTest::newRow("gain no side")
            << makeSetGainDbMsg(2, 1, 3) << R"({"ops":"setGainDb","uiTag":"dspUiTag"})";
        QTest::newRow("mute output")
            << makeSetMuteMsg(1, 0, 1)
            << R"({"ops":"setMute","outArr":[{"index":"0","val":"1"}],"uiTag":"dspUiTag"})";
        // No range check in the builder: index -1 and value 5 arrive as given, so limits are up to
        // the caller.
        QTest::newRow("mute passes values")
            << makeSetMuteMsg(0, -1, 5)
            << R"({"inArr":[{"index":"-1","val":"5"}],"ops":"setMute","uiTag":"dspUiTag"})";
        QTest::newRow("inverse")
            << makeSetInverseMsg(0, 7, 0)
            << R"({"inArr":[{"index":"7","val":"0"}],"ops":"setInverse","uiTag":"dspUiTag"})";
        QTest::newRow("plain gain") << makeGetGainDbMsg() << R"({"ops":"getGainDb","uiTag":"dspUiTag"})";
        // A start of 0 is still written out, not dropped as a default.
        QTest::newRow("windowed zero")
            << makeGetGainDbBatchInMsg(0) << R"({"idStart":"0","ops":"getGainDbBatchIn","uiTag":"dspUiTag"})";
        QTest::newRow("windowed out") << makeGetInverseBatchOutMsg(16)
                                      << R"({"idStart":"16","ops":"getInverseBatchOut","uiTag":"dspUiTag"})";
    }

    void texts()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }
};

QTEST_GUILESS_MAIN(TestChannelMessages)
#include "tst_channelmessages.moc"
