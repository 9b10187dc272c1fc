// Request builders: byte-exact compact JSON, keys in ascending order, every value a text.

#include "core/devrequests.h"
#include "ipaddr.h"

#include <QtTest>

// Each row calls a builder while the table is being filled and stores the finished text, so the
// test slot only compares strings. Comparing text and not parsed JSON makes spacing, key order and
// quoting part of the check.
class TestDevRequests : public QObject
{
    Q_OBJECT

private slots:
    void builders_data()
    {
        QTest::addColumn<QString>("built");
        QTest::addColumn<QString>("expected");

        // The last value is above 2147483647, the signed 32-bit maximum, so a builder that
        // formatted it as signed would print a negative number.
        const s_sdp sdp{ipStringToU32("192.0.2.10"), ipStringToU32("239.69.0.1"), 5004, 2, 3, 3000000000u};
        QTest::newRow("msgClrRxCh") << msgClrRxCh(0) << R"({"dstChId":"0","ops":"clrRxCh"})";
        // A negative channel is passed on as the text "-1", neither rejected nor left out.
        QTest::newRow("msgClrRxCh negative") << msgClrRxCh(-1) << R"({"dstChId":"-1","ops":"clrRxCh"})";
        // A null QString still produces its key, with an empty text as the value.
        QTest::newRow("msgSetUcastRx") << msgSetUcastRx(QString(), 2, 5)
                                       << R"({"dstChId":"5","ops":"setUcastRx","srcChId":"2","srcDevId":""})";
        // Ascending key order holds inside the nested sdp object as well, and its numbers are
        // texts too. The two raw strings join into one without a line break.
        QTest::newRow("msgSetMcastRx")
            << msgSetMcastRx(sdp, 1, 7)
            << R"({"dstChId":"7","ops":"setMcastRx","sdp":{"chNum":"2","dstIp":"239.69.0.1","dstPort":"5004",)"
               R"("rtpTsOffset":"3000000000","sampleByteNum":"3","srcIp":"192.0.2.10"},"srcChId":"1"})";
        QTest::newRow("msgSetMcastTx")
            << msgSetMcastTx(QString::fromUtf8("Bühne 1"),
                             QJsonObject{{"ssrc", "7"}, {"dstIp", "239.69.0.1"}}, QJsonArray{"0", "1"})
            << QString::fromUtf8(
                   R"({"name":"Bühne 1","ops":"setMcastTx","sdp":{"dstIp":"239.69.0.1","ssrc":"7"},)"
                   R"("srcChIdArr":["0","1"]})");
        QTest::newRow("msgSetGain") << msgSetGain("3", "-12.5")
                                    << R"({"id":"3","ops":"setGain","val":"-12.5"})";
        QTest::newRow("msgSetPower") << msgSetPower("0", "1") << R"({"id":"0","ops":"setPower","val":"1"})";
        QTest::newRow("msgSetIp") << msgSetIp("D1", "1", "192.0.2.50", "192.0.2.1", "192.0.2.2")
                                  << R"({"devId":"D1","dns":"192.0.2.2","fixedIp":"1","gw":"192.0.2.1",)"
                                     R"("ip":"192.0.2.50","ops":"setIp"})";
        // A quote inside a value has to be escaped, or it would end the JSON string early. Empty
        // arguments keep their keys.
        QTest::newRow("msgSetIp with quotes")
            << msgSetIp("a\"b", "", "", "", "")
            << "{\"devId\":\"a\\\"b\",\"dns\":\"\",\"fixedIp\":\"\",\"gw\":\"\",\"ip\":\"\","
               "\"ops\":\"setIp\"}";
        QTest::newRow("msgGetAllPhyMuteRx")
            << msgGetAllPhyMuteRx("0") << R"({"idStart":"0","ops":"getAllPhyMuteRx"})";
        QTest::newRow("msgGetAllPhyMuteTx")
            << msgGetAllPhyMuteTx("16") << R"({"idStart":"16","ops":"getAllPhyMuteTx"})";
        QTest::newRow("msgGetAllPhyGainDbRx")
            << msgGetAllPhyGainDbRx("8") << R"({"idStart":"8","ops":"getAllPhyGainDbRx"})";
        // An empty start id is sent as an empty text; the builder puts no default in its place.
        QTest::newRow("msgGetAllPhyGainDbTx")
            << msgGetAllPhyGainDbTx("") << R"({"idStart":"","ops":"getAllPhyGainDbTx"})";
        QTest::newRow("msgGetInfo") << msgGetInfo() << R"({"ops":"getInfo"})";
        QTest::newRow("msgGetIp") << msgGetIp() << R"({"ops":"getIp"})";
        QTest::newRow("msgGetVersion") << msgGetVersion() << R"({"ops":"getVersion"})";
    }

    void builders()
    {
        QFETCH(QString, built);
        QFETCH(QString, expected);
        QCOMPARE(built, expected);
    }
};

QTEST_GUILESS_MAIN(TestDevRequests)
#include "tst_devrequests.moc"
