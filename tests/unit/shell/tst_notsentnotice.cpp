// A change given up before it left is told by its device's record (name and the address it holds
// now), once per device, page and kind in one turn of the event loop.

#include "app/appglobals.h"
#include "core/deviceregistry.h"
#include "shell/informationdialog.h"
#include "shell/notsentnotice.h"
#include "waitlimits.h"

#include <QHostAddress>
#include <QtTest>
#include <QtWidgets>

namespace {

s_dev_detail record(const QString &devId, const QString &name, const char *ip)
{
    s_dev_detail d;
    d.devId = devId;
    d.name = name;
    d.ip = QHostAddress(QLatin1String(ip)).toIPv4Address();
    return d;
}

QStringList shownTexts()
{
    QStringList texts;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<InformationDialog *>(w);
        if (box && box->isVisible())
            texts << box->label()->text();
    }
    return texts;
}

} // namespace

class TestNotSentNotice : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        g_deviceRegistry->clear();
        // The two swapped addresses: the record says where each is now.
        g_deviceRegistry->insertDevDetail(record(QStringLiteral("A"), QStringLiteral("Amp"), "192.0.2.11"));
        g_deviceRegistry->insertDevDetail(record(QStringLiteral("B"), QStringLiteral("Bass"), "192.0.2.10"));
    }

    void cleanup()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (qobject_cast<InformationDialog *>(w))
                delete w;
        }
        g_deviceRegistry->clear();
    }

    void namesTheDeviceByItsRecord_data()
    {
        QTest::addColumn<bool>("gone");
        QTest::addColumn<QString>("kind");
        QTest::newRow("moved, went or in question") << true << QStringLiteral("连接已断开");
        QTest::newRow("network busy") << false << QStringLiteral("网络繁忙");
    }

    void namesTheDeviceByItsRecord()
    {
        QFETCH(bool, gone);
        QFETCH(QString, kind);
        QWidget window;
        auto *page = new QWidget(&window);
        window.show();
        NotSentNotice notice(&window);
        for (int n = 0; n < 3; ++n)
            notice.addDevice(QStringLiteral("A"), page, gone);
        QTRY_VERIFY_WITH_TIMEOUT(!shownTexts().isEmpty(), WaitLimits::generousMs());
        QCoreApplication::processEvents();
        const QStringList texts = shownTexts();
        QCOMPARE(texts.size(), 1);
        QVERIFY2(texts.first().contains(kind), qPrintable(texts.first()));
        QVERIFY2(texts.first().contains(QStringLiteral("Amp (192.0.2.11)")), qPrintable(texts.first()));
        QVERIFY2(!texts.first().contains(QStringLiteral("Bass")), qPrintable(texts.first()));
    }

    // The page closed before the notice was shown: it is shown all the same.
    void pageGoneStillTells()
    {
        QWidget window;
        window.show();
        NotSentNotice notice(&window);
        auto *page = new QWidget(&window);
        notice.addDevice(QStringLiteral("B"), page, true);
        delete page;
        QTRY_VERIFY_WITH_TIMEOUT(!shownTexts().isEmpty(), WaitLimits::generousMs());
        QVERIFY(shownTexts().first().contains(QStringLiteral("Bass (192.0.2.10)")));
    }
};

QTEST_MAIN(TestNotSentNotice)
#include "tst_notsentnotice.moc"
