// The box that tells the user which devices a change of theirs was not sent to: one box for a
// busy network, whatever the turns of the event loop the devices were reported in; a change given
// up before it left is told by its device's record (name and the address it holds now).

#include "app/appglobals.h"
#include "core/deviceregistry.h"
#include "shell/informationdialog.h"
#include "shell/notsentnotice.h"
#include "waitlimits.h"

#include <QHostAddress>
#include <QtTest>
#include <QtWidgets>

namespace {

constexpr uint32_t kFirst = 0xC000020A; // 192.0.2.10

QList<InformationDialog *> boxes()
{
    QList<InformationDialog *> shown;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<InformationDialog *>(w);
        if (box && box->isVisible())
            shown << box;
    }
    return shown;
}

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
        adjScale = adjFontScale = 1.0;
        g_isChinese = true;
        g_deviceRegistry->clear();
    }

    void cleanup()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (qobject_cast<InformationDialog *>(w))
                delete w;
        }
        g_deviceRegistry->clear();
    }

    // The two swapped addresses: the record says where each is now.
    static void insertSwapped()
    {
        g_deviceRegistry->insertDevDetail(record(QStringLiteral("A"), QStringLiteral("Amp"), "192.0.2.11"));
        g_deviceRegistry->insertDevDetail(record(QStringLiteral("B"), QStringLiteral("Bass"), "192.0.2.10"));
    }

    // Devices reported while the box is open join it, each named once; once it is closed, a new
    // report opens a new box that names only what is new.
    void oneBoxWhileOpen()
    {
        QWidget window;
        window.show();
        NotSentNotice notice(&window);
        notice.add(kFirst);
        notice.add(kFirst + 1);
        QTRY_COMPARE_WITH_TIMEOUT(boxes().size(), 1, WaitLimits::generousMs());
        QPointer<InformationDialog> box = boxes().first();
        QCOMPARE(box->label()->text(), QStringLiteral("网络繁忙，设置未发送到 192.0.2.10, 192.0.2.11"));

        // Later turns of the event loop: the same box names them too.
        for (uint32_t ip : {kFirst + 2, kFirst, kFirst + 3}) {
            notice.add(ip);
            QTest::qWait(0);
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        QTRY_VERIFY_WITH_TIMEOUT(box->label()->text().contains(QLatin1String("192.0.2.13")),
                                 WaitLimits::generousMs());
        QCOMPARE(boxes().size(), 1);
        QCOMPARE(boxes().first(), box.data());
        QCOMPARE(box->label()->text(),
                 QStringLiteral("网络繁忙，设置未发送到 192.0.2.10, 192.0.2.11, 192.0.2.12, 192.0.2.13"));

        box->close();
        QTRY_VERIFY_WITH_TIMEOUT(boxes().isEmpty(), WaitLimits::generousMs());
        notice.add(kFirst + 4);
        QTRY_COMPARE_WITH_TIMEOUT(boxes().size(), 1, WaitLimits::generousMs());
        QCOMPARE(boxes().first()->label()->text(), QStringLiteral("网络繁忙，设置未发送到 192.0.2.14"));
        boxes().first()->close();
        QTRY_VERIFY_WITH_TIMEOUT(boxes().isEmpty(), WaitLimits::generousMs());
    }

    // However many devices, the box names a bounded number and says there are more.
    void manyDevicesBounded()
    {
        NotSentNotice notice;
        for (uint32_t n = 0; n < 3; ++n)
            notice.add(kFirst + n);
        QTRY_COMPARE_WITH_TIMEOUT(boxes().size(), 1, WaitLimits::generousMs());
        for (uint32_t n = 3; n < 200; ++n) {
            notice.add(kFirst + n);
            if (n % 10 == 0)
                QCoreApplication::processEvents();
        }
        QTRY_VERIFY_WITH_TIMEOUT(boxes().first()->label()->text().endsWith(QStringLiteral("…")),
                                 WaitLimits::generousMs());
        QCOMPARE(boxes().size(), 1);
        QVERIFY(boxes().first()->label()->text().size() < 300);
        // Every name shows whole: the message area is as tall as its wrapped lines.
        const QLabel *label = boxes().first()->label();
        QVERIFY2(label->height() >= label->heightForWidth(label->width()),
                 qPrintable(QStringLiteral("needs %1, shows %2").arg(label->heightForWidth(label->width())).arg(label->height())));
        boxes().first()->close();
        QTRY_VERIFY_WITH_TIMEOUT(boxes().isEmpty(), WaitLimits::generousMs());
    }

    // A change the user made on a page, given up beside those of many devices nobody's page
    // changed (the box already full, or in the same report): the page's device is named.
    void pagesDeviceNamedBesideMany_data()
    {
        QTest::addColumn<bool>("boxFull");
        QTest::newRow("the box already full") << true;
        QTest::newRow("in the same report") << false;
    }

    void pagesDeviceNamedBesideMany()
    {
        QFETCH(bool, boxFull);
        insertSwapped();
        QWidget window;
        auto *page = new QWidget(&window);
        window.show();
        NotSentNotice notice(&window);
        for (int n = 0; n < 20; ++n) {
            const QString id = QStringLiteral("OFF-%1").arg(n);
            g_deviceRegistry->insertDevDetail(record(id, id, "192.0.2.100"));
            notice.addDevice(id, nullptr, false);
        }
        if (boxFull) {
            QTRY_VERIFY_WITH_TIMEOUT(!shownTexts().isEmpty() && shownTexts().first().endsWith(QStringLiteral("…")),
                                     WaitLimits::generousMs());
        }
        notice.addDevice(QStringLiteral("A"), page, false);
        notice.addDevice(QStringLiteral("OFF-30"), nullptr, false);
        QTRY_VERIFY_WITH_TIMEOUT(!shownTexts().isEmpty() && shownTexts().first().contains(QStringLiteral("Amp")),
                                 WaitLimits::generousMs());
        const QStringList texts = shownTexts();
        QCOMPARE(texts.size(), 1);
        QVERIFY2(texts.first().contains(QStringLiteral("网络繁忙，设置未发送到 Amp (192.0.2.11), OFF-")),
                 qPrintable(texts.first()));
        QVERIFY2(texts.first().endsWith(QStringLiteral("…")), qPrintable(texts.first()));
        boxes().first()->close();
        QTRY_VERIFY_WITH_TIMEOUT(boxes().isEmpty(), WaitLimits::generousMs());
    }

    // In English the box's text is set once larger; what joins it later does not enlarge it again.
    void englishTextKeepsItsSize()
    {
        g_isChinese = false;
        NotSentNotice notice;
        notice.add(kFirst);
        QTRY_COMPARE_WITH_TIMEOUT(boxes().size(), 1, WaitLimits::generousMs());
        const int points = boxes().first()->label()->font().pointSize();
        for (uint32_t n = 1; n < 6; ++n) {
            notice.add(kFirst + n);
            QTRY_VERIFY_WITH_TIMEOUT(boxes().first()->label()->text().contains(QHostAddress(kFirst + n).toString()),
                                     WaitLimits::generousMs());
        }
        QCOMPARE(boxes().first()->label()->font().pointSize(), points);
        const QLabel *label = boxes().first()->label();
        QVERIFY(label->height() >= label->heightForWidth(label->width()));
        boxes().first()->close();
        QTRY_VERIFY_WITH_TIMEOUT(boxes().isEmpty(), WaitLimits::generousMs());
    }

    void namesTheDeviceByItsRecord_data()
    {
        QTest::addColumn<bool>("gone");
        QTest::addColumn<bool>("moved");
        QTest::addColumn<QString>("kind");
        QTest::newRow("went or in question") << true << false << QStringLiteral("连接已断开");
        QTest::newRow("moved while it waited") << true << true << QStringLiteral("设备地址已改变");
        QTest::newRow("network busy") << false << false << QStringLiteral("网络繁忙");
    }

    void namesTheDeviceByItsRecord()
    {
        QFETCH(bool, gone);
        QFETCH(bool, moved);
        QFETCH(QString, kind);
        insertSwapped();
        QWidget window;
        auto *page = new QWidget(&window);
        window.show();
        NotSentNotice notice(&window);
        for (int n = 0; n < 3; ++n)
            notice.addDevice(QStringLiteral("A"), page, gone, moved);
        QTRY_VERIFY_WITH_TIMEOUT(!shownTexts().isEmpty(), WaitLimits::generousMs());
        QCoreApplication::processEvents();
        const QStringList texts = shownTexts();
        QCOMPARE(texts.size(), 1);
        QVERIFY2(texts.first().contains(kind), qPrintable(texts.first()));
        QVERIFY2(texts.first().contains(QStringLiteral("Amp (192.0.2.11)")), qPrintable(texts.first()));
        QVERIFY2(!texts.first().contains(QStringLiteral("Bass")), qPrintable(texts.first()));
    }

    // Changes of one window lost for both reasons: one box each, every one saying what happened,
    // in English too.
    void eachKindSaysWhatHappened_data()
    {
        QTest::addColumn<bool>("chinese");
        QTest::newRow("Chinese") << true;
        QTest::newRow("English") << false;
    }

    void eachKindSaysWhatHappened()
    {
        QFETCH(bool, chinese);
        QTranslator english;
        if (!chinese) {
            QVERIFY(english.load(QCoreApplication::applicationDirPath() + QStringLiteral("/qt_en.qm")));
            QCoreApplication::installTranslator(&english);
        }
        insertSwapped();
        QWidget window;
        auto *page = new QWidget(&window);
        window.show();
        NotSentNotice notice(&window);
        notice.addDevice(QStringLiteral("A"), page, true, true);
        notice.addDevice(QStringLiteral("B"), page, true, false);
        QTRY_COMPARE_WITH_TIMEOUT(shownTexts().size(), 2, WaitLimits::generousMs());
        QCoreApplication::removeTranslator(&english);
        QStringList texts = shownTexts();
        std::sort(texts.begin(), texts.end(), [](const QString &a, const QString &b) {
            return a.contains(QStringLiteral("Amp")) && !b.contains(QStringLiteral("Amp"));
        });
        QVERIFY2(texts.at(0).contains(QStringLiteral("Amp (192.0.2.11)")), qPrintable(texts.at(0)));
        QVERIFY2(texts.at(1).contains(QStringLiteral("Bass (192.0.2.10)")), qPrintable(texts.at(1)));
        if (chinese) {
            QVERIFY2(texts.at(0).startsWith(QStringLiteral("设备地址已改变")), qPrintable(texts.at(0)));
            QVERIFY2(texts.at(1).startsWith(QStringLiteral("连接已断开")), qPrintable(texts.at(1)));
        } else {
            // Connected when the change was made: it was lost while it waited.
            for (const QString &t : texts)
                QVERIFY2(!t.contains(QStringLiteral("Not connected")) &&
                             !t.contains(QRegularExpression(QStringLiteral("[\\x{4E00}-\\x{9FFF}]"))),
                         qPrintable(t));
            QVERIFY2(texts.at(0).contains(QStringLiteral("address")), qPrintable(texts.at(0)));
            QVERIFY2(texts.at(1).contains(QStringLiteral("connection was lost")), qPrintable(texts.at(1)));
        }
    }

    // The page closed before the notice was shown: it is shown all the same.
    void pageGoneStillTells()
    {
        insertSwapped();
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
