// Requests that name their device and board: the address is looked up as each leaves, and
// nothing goes to a board whose address is in question or another device's.

#include "core/deviceaddress.h"
#include "core/deviceeventhandler.h"
#include "core/deviceregistry.h"
#include "core/devicesend.h"
#include "core/udprequestsync.h"
#include "dispatchfixture.h"

#include <QtTest>

namespace {

// Runs every lookup case against the same small registry, which init() sets up with two devices,
// two units and one companion address. Each data row may add one announcement that casts doubt on
// an address, and then addressOf() and send() must agree: one datagram to the expected address, or
// address 0, a false result and no datagram. The last test checks the blocking exchange in the
// same kind of doubt.
const QString kDevice = QStringLiteral("D1");
// Shares its "00AB" ending with the two units announced in init(), whose addresses the unit rows
// expect for this matrix. D1 has no such units, hence the empty result in "no units".
const QString kMatrix = QStringLiteral("q128c32d-00AB");

} // namespace

class TestDeviceSend : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Qt Test runs init() and cleanup() around each data row, so every row starts with a new
        // fixture and these addresses.
        m_fixture = new DispatchFixture;
        DispatchFixture::addDevice(kDevice, QStringLiteral("192.0.2.10"));
        DispatchFixture::addDevice(kMatrix, QStringLiteral("192.0.2.12"));
        DispatchFixture::announce(QStringLiteral("QHB32-00AB"), QStringLiteral("192.0.2.21"));
        DispatchFixture::announce(QStringLiteral("QHU24-00AB"), QStringLiteral("192.0.2.22"));
        DeviceEventHandler::refreshUnitAddresses();
        // Held until init() returns, so a later call that takes the registry lock belongs above
        // this line.
        QWriteLocker locker(&g_deviceRegistry->lock);
        g_deviceRegistry->companionIpMap.insert(kDevice, ipOf("192.0.2.30"));
    }

    void cleanup()
    {
        delete m_fixture;
        m_fixture = nullptr;
    }

    void addressAsItLeaves_data()
    {
        QTest::addColumn<QString>("devId");
        // Carried as int and cast back to DeviceBoard in the test, which spares registering the
        // enum as a metatype.
        QTest::addColumn<int>("board");
        // "" nothing; "id@ip" that device announces from ip (a second address of the same id
        // puts it in question).
        QTest::addColumn<QString>("heard");
        QTest::addColumn<QString>("to"); // "" nothing is sent
        const int own = int(DeviceBoard::Own);
        const int companion = int(DeviceBoard::Companion);
        const int host = int(DeviceBoard::HostUnit);
        const int ext = int(DeviceBoard::ExtUnit);
        QTest::newRow("device") << kDevice << own << "" << "192.0.2.10";
        QTest::newRow("device in question") << kDevice << own << "D1@192.0.2.11" << "";
        QTest::newRow("device's address taken") << kDevice << own << "E2@192.0.2.10" << "";
        QTest::newRow("unknown device") << "Z9" << own << "" << "";
        QTest::newRow("companion") << kDevice << companion << "" << "192.0.2.30";
        QTest::newRow("companion's address is a device's") << kDevice << companion << "E2@192.0.2.30" << "";
        QTest::newRow("companion, device in question") << kDevice << companion << "D1@192.0.2.11" << "";
        QTest::newRow("companion, device's address taken") << kDevice << companion << "E2@192.0.2.10" << "";
        QTest::newRow("no companion") << kMatrix << companion << "" << "";
        QTest::newRow("host unit") << kMatrix << host << "" << "192.0.2.21";
        QTest::newRow("extension unit") << kMatrix << ext << "" << "192.0.2.22";
        QTest::newRow("host unit's address taken") << kMatrix << host << "E2@192.0.2.21" << "";
        QTest::newRow("host unit in question") << kMatrix << host << "QHB32-00AB@192.0.2.23" << "";
        QTest::newRow("unit, its matrix in question") << kMatrix << ext << "q128c32d-00AB@192.0.2.13" << "";
        QTest::newRow("no units") << kDevice << host << "" << "";
    }

    void addressAsItLeaves()
    {
        QFETCH(QString, devId);
        QFETCH(int, board);
        QFETCH(QString, heard);
        QFETCH(QString, to);
        if (!heard.isEmpty())
            DispatchFixture::announce(heard.section(QLatin1Char('@'), 0, 0), heard.section(QLatin1Char('@'), 1));
        const DeviceTarget target{devId, DeviceBoard(board)};
        // 0 stands for no address, so expected also serves as the yes or no for send() and the
        // datagram count.
        const uint32_t expected = to.isEmpty() ? 0 : ipOf(to.toLatin1().constData());
        QCOMPARE(DeviceSend::addressOf(target), expected);

        // Cleared after the announcement, so that only what send() emits is counted.
        m_fixture->clearSent();
        QCOMPARE(DeviceSend::send(target, 8999, QByteArray(R"({"ops":"setMute","val":"1"})")), expected != 0);
        const QList<SentDatagram> sent = m_fixture->sent();
        QCOMPARE(sent.size(), expected ? 1 : 0);
        if (expected) {
            QCOMPARE(sent.first().ip, expected);
            QCOMPARE(sent.first().port, uint16_t(8999));
        }
        // Nothing of the send's device is left for the next datagram on this thread.
        QVERIFY(!DeviceSend::sending());
    }

    // A blocking exchange with a board that has no address now sends nothing.
    void exchangeWithoutAddress()
    {
        // E2 claims D1's address, the same doubt as in the row "device's address taken".
        DispatchFixture::announce(QStringLiteral("E2"), QStringLiteral("192.0.2.10"));
        QCOMPARE(DeviceSend::exchange(DeviceTarget{kDevice, DeviceBoard::Own}, 9999, QStringLiteral("get")),
                 QString::fromLatin1(UdpRequestSync::kSendFail));
    }

private:
    DispatchFixture *m_fixture = nullptr;
};

QTEST_GUILESS_MAIN(TestDeviceSend)
#include "tst_devicesend.moc"
