// A user's change that cannot leave for its device: told once for the whole change, on the page,
// and the page's controls restored; what leaves goes to the device's address of the moment; the
// page's own reads are never told.

#include "app/appglobals.h"
#include "core/deviceaddress.h"
#include "core/deviceregistry.h"
#include "core/userchange.h"
#include "dispatchfixture.h"

#include <QtTest>

namespace {

// The one device these tests act on; OTHER in the announcements is a second id that competes for
// its address.
const QString kId = QStringLiteral("UC1");

// Puts the record straight into the global registry, without an announcement. Each test calls it
// after building its DispatchFixture.
void addRecord(const char *ip)
{
    s_dev_detail d;
    d.devId = kId;
    d.ip = ipOf(ip);
    d.model = QStringLiteral("kvr208");
    d.devModel = d.model;
    g_deviceRegistry->insertDevDetail(d);
}

} // namespace

class TstUserChange : public QObject
{
    Q_OBJECT

private slots:
    // sentCount covers the two sends of one change, so a row expects both to leave or neither. An
    // empty notice stands for nothing told.
    void toldOnceAndRestored_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<int>("sentCount");
        QTest::addColumn<QString>("notice");
        QTest::newRow("at its address") << "own" << false << 2 << QString();
        QTest::newRow("address taken") << "taken" << false << 0 << QStringLiteral("Not connected, not sent");
        QTest::newRow("address taken, chinese")
            << "taken" << true << 0 << QStringLiteral("连接已断开，未发送");
        QTest::newRow("left the registry")
            << "gone" << false << 0 << QStringLiteral("Not connected, not sent");
    }
    void toldOnceAndRestored()
    {
        QFETCH(QString, where);
        QFETCH(bool, chinese);
        QFETCH(int, sentCount);
        QFETCH(QString, notice);
        DispatchFixture net;
        g_isChinese = chinese;
        addRecord("192.0.2.40");
        // Another id now claims the address in kId's record, so a datagram sent there would reach
        // the wrong device.
        if (where == QLatin1String("taken"))
            DispatchFixture::announce(QStringLiteral("OTHER"), QStringLiteral("192.0.2.40"));
        if (where == QLatin1String("gone"))
            g_deviceRegistry->removeDevDetail(kId);
        // Declared outside the block below because the callbacks hold references to them and the
        // notice comes only when the change is destroyed at the block's end.
        QStringList told;
        int restored = 0;
        bool sent[2] = {false, false};
        {
            UserChange change({[&told](const QString &t) { told << t; }, [&restored] { ++restored; }});
            // One payload is a QString and the other a QByteArray, so both forms are covered. In
            // the refused rows these are two refusals that must still give a single notice.
            sent[0] = change.send(DeviceTarget{kId}, 8999, QStringLiteral("{\"ops\":\"setMute\"}"));
            sent[1] = change.send(DeviceTarget{kId}, 8999, QByteArray("{\"ops\":\"setGainDb\"}"));
            QVERIFY(told.isEmpty()); // told as the change ends
            // The refusal can be read while the change is still open, before anything is told.
            QCOMPARE(change.refused(), sentCount == 0);
        }
        QCOMPARE(int(sent[0]) + int(sent[1]), sentCount);
        QCOMPARE(net.sent().size(), sentCount);
        for (const SentDatagram &d : net.sent()) {
            QCOMPARE(d.ip, ipOf("192.0.2.40"));
            QCOMPARE(d.port, quint16(8999));
        }
        // Comparing the whole list also catches a repeated notice: two refused sends must leave
        // one entry, not two.
        QCOMPARE(told, notice.isEmpty() ? QStringList() : QStringList{notice});
        QCOMPARE(restored, sentCount == 0 ? 1 : 0);
        // The flag is global and refuseIfGone expects the English text, so the Chinese row must
        // not leave it set.
        g_isChinese = false;
    }

    // A change that leaves another way asks first; the asking sends nothing.
    void refuseIfGone()
    {
        DispatchFixture net;
        addRecord("192.0.2.41");
        QStringList told;
        {
            UserChange change({[&told](const QString &t) { told << t; }, {}});
            QVERIFY(!change.refuseIfGone(DeviceTarget{kId}));
        }
        QVERIFY(told.isEmpty());
        DispatchFixture::announce(QStringLiteral("OTHER"), QStringLiteral("192.0.2.41"));
        {
            // The restore callback is empty here, so a refused change must also end properly
            // without one.
            UserChange change({[&told](const QString &t) { told << t; }, {}});
            QVERIFY(change.refuseIfGone(DeviceTarget{kId}));
            // Asking again within the same change refuses again but adds no second notice.
            QVERIFY(change.refuseIfGone(DeviceTarget{kId}));
        }
        QCOMPARE(told, QStringList{QStringLiteral("Not connected, not sent")});
        QVERIFY(net.sent().isEmpty());
    }

    // The page's own reads: sent while the device holds its address, never told when not.
    void readsAreNotTold()
    {
        DispatchFixture net;
        addRecord("192.0.2.42");
        bool logged = false;
        QVERIFY(PageReads::send(DeviceTarget{kId}, 8999, QStringLiteral("{\"ops\":\"getMute\"}"), &logged,
                                "test"));
        DispatchFixture::announce(QStringLiteral("OTHER"), QStringLiteral("192.0.2.42"));
        QVERIFY(!PageReads::send(DeviceTarget{kId}, 8999, QStringLiteral("{\"ops\":\"getMute\"}"), &logged,
                                 "test"));
        QVERIFY(logged);
        // Only the first read left; the refused one added no datagram.
        QCOMPARE(net.sent().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TstUserChange)
#include "tst_userchange.moc"
