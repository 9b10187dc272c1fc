// Changes of ours that can move a device (a restart, either IP change) as the device's account
// takes them, from their answers on.

#include "core/deviceaccount.h"
#include "core/deviceports.h"
#include "core/mythread.h"
#include "core/pendingsetip.h"
#include "core/requestdispatcher.h"
#include "dispatchfixture.h"
#include "pvo_lib/DevManager.h"
#include "pvo_lib/libhooks.h"

#include <QJsonDocument>
#include <QtTest>

namespace {

const QString kDev = QStringLiteral("192.0.2.10");

// The answer to a request of ours of its kind, which went out through sendUdp first.
void answer(const QString &reply)
{
    QJsonObject request = QJsonDocument::fromJson(reply.toUtf8()).object();
    request.remove(QStringLiteral("result"));
    const QByteArray bytes = QJsonDocument(request).toJson(QJsonDocument::Compact);
    sendUdp(bytes.constData(), bytes.size(), ipOf("192.0.2.10"), DevicePorts::kSettings);
    DispatchFixture::reply(reply, kDev);
}

} // namespace

class TestMarkedChanges : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_fixture = new DispatchFixture;
        DispatchFixture::addDevice(QStringLiteral("D1"), kDev);
    }

    void cleanup()
    {
        g_holdOffMap.clear();
        delete m_fixture;
    }

    // Each change of ours that can move the device is marked: it keeps announcing past its answer
    // and the hold-off, falls silent, and another address names it meanwhile. After a restart or
    // a fixed address nothing goes there; back at a new address neither can be told, back where
    // it was asked to go it is itself. After a change to automatic addressing that address is
    // the device's new one (it may take its lease without a restart): followed there, and named
    // from yet another address, the two are in dispute and requests stay where it is.
    void changesThatCanMoveAreMarked_data()
    {
        QTest::addColumn<QString>("request"); // empty: the restart
        QTest::addColumn<QString>("backAt");
        QTest::addColumn<bool>("followed"); // the other address is taken for the device's new one
        QTest::addColumn<QString>("sendTo"); // at the end ("" none)
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("otherAt");
        QTest::newRow("restart") << QString() << "192.0.2.61" << false << QString()
                                 << int(DeviceAccounts::State::Unclear) << "192.0.2.60";
        QTest::newRow("automatic addressing")
            << R"({"devId":"D1","ops":"setIp","isFixedIp":"0"})" << "192.0.2.61" << true << "192.0.2.60"
            << int(DeviceAccounts::State::Disputed) << "192.0.2.61";
        QTest::newRow("fixed address")
            << R"({"devId":"D1","dns":"192.0.2.1","gateway":"192.0.2.1","ip":"192.0.2.50","isFixedIp":"1","ops":"setIp"})"
            << "192.0.2.50" << false << "192.0.2.50" << int(DeviceAccounts::State::Disputed) << "192.0.2.60";
    }

    void changesThatCanMoveAreMarked()
    {
        QFETCH(QString, request);
        QFETCH(QString, backAt);
        QFETCH(bool, followed);
        QFETCH(QString, sendTo);
        QFETCH(int, state);
        QFETCH(QString, otherAt);
        const QString other = QStringLiteral("192.0.2.60");
        const auto pass = [](int ms) {
            for (int t = 0; t < ms; t += 20) {
                MyThread::onTick();
                userCallLib_tick(20);
            }
        };
        const auto notToOther = [&](const char *when) {
            if (!followed && DeviceAccounts::sendAddress(QStringLiteral("D1")) == ipOf(qPrintable(other)))
                QFAIL(qPrintable(QStringLiteral("requests go to the other host %1").arg(QLatin1String(when))));
        };
        for (int i = 0; i < 3; ++i) {
            DispatchFixture::announce(QStringLiteral("D1"), kDev);
            pass(1000);
        }
        PendingSetIp::clear();
        if (request.isEmpty()) {
            answer(QStringLiteral(R"({"ops":"reboot","result":"succ"})"));
        } else {
            RequestDispatcher::dispatch(request);
            DispatchFixture::reply(QStringLiteral(R"({"devId":"D1","ops":"setIp","result":"succ"})"), kDev);
        }
        for (int i = 0; i < 4; ++i) {
            pass(1000);
            DispatchFixture::announce(QStringLiteral("D1"), kDev); // on past the 2 s hold-off
        }
        for (int i = 0; i < 4; ++i) {
            pass(1000);
            DispatchFixture::announce(QStringLiteral("D1"), other);
            notToOther("while the device is silent");
        }
        if (followed)
            QCOMPARE(DeviceAccounts::sendAddress(QStringLiteral("D1")), ipOf(qPrintable(other)));
        pass(500);
        DispatchFixture::announce(QStringLiteral("D1"), backAt);
        notToOther("once the device is back");
        pass(500);
        DispatchFixture::announce(QStringLiteral("D1"), other);
        pass(500);
        DispatchFixture::announce(QStringLiteral("D1"), backAt);
        notToOther("once the device is back");
        QCOMPARE(DeviceAccounts::sendAddress(QStringLiteral("D1")), sendTo.isEmpty() ? 0u : ipOf(qPrintable(sendTo)));
        QCOMPARE(int(DeviceAccounts::state(QStringLiteral("D1"))), state);
        QCOMPARE(DeviceAccounts::otherAddress(QStringLiteral("D1")), ipOf(qPrintable(otherAt)));
        PendingSetIp::clear();
    }

private:
    DispatchFixture *m_fixture = nullptr;
};

QTEST_GUILESS_MAIN(TestMarkedChanges)
#include "tst_markedchanges.moc"
