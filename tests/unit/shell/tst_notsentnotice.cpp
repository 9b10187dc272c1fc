// The box that tells the user which devices a change of theirs was not sent to: one box, whatever
// the turns of the event loop the devices were reported in.

#include "app/appglobals.h"
#include "shell/informationdialog.h"
#include "shell/notsentnotice.h"
#include "waitlimits.h"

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

} // namespace

class TestNotSentNotice : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        adjScale = adjFontScale = 1.0;
        g_isChinese = true;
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
        boxes().first()->close();
        QTRY_VERIFY_WITH_TIMEOUT(boxes().isEmpty(), WaitLimits::generousMs());
    }
};

QTEST_MAIN(TestNotSentNotice)
#include "tst_notsentnotice.moc"
