// The device window's pages as a user opens the window and switches to them (offscreen, against a
// device in the library and registry): opening the window and the events after it polish at most
// one page the user has not asked for at a time, and each page shows whole, with what came for it
// before, on its first switch.

#include "app/appglobals.h"
#include "core/appmode.h"
#include "core/deviceregistry.h"
#include "devicewindow/devicewindow.h"
#include "devicewindow/devwin.h"
#include "dispatchfixture.h"
#include "overview/clock.h"
#include "overview/newdelaycounter.h"
#include "routing/stream.h"
#include "tools/devtest.h"
#include "voicestrips.h"
#include "waitlimits.h"

#include <QButtonGroup>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSet>
#include <QStackedWidget>
#include <QtTest>

namespace {

const QString kId = QStringLiteral("SB-0202");
const QString kIp = QStringLiteral("192.0.2.10");

enum PageId { StreamPage = 1, VoicePage = 4, DelayPage = 5, ClockPage = 6, TestPage = 7 };

QWidget *pageOf(DeviceWindow *dw, int id)
{
    switch (id) {
    case StreamPage:
        return dw->streamPage();
    case VoicePage:
        return dw->voicePage();
    case DelayPage:
        return dw->delayPage();
    case ClockPage:
        return dw->clockPage();
    case TestPage:
        return dw->devtestPage();
    }
    return nullptr;
}

// Notes which of the pages were polished as a whole since the last take().
class PagePolishes : public QObject
{
public:
    explicit PagePolishes(const QList<QWidget *> &pages)
    {
        for (QWidget *page : pages)
            page->installEventFilter(this);
    }

    QSet<QWidget *> take()
    {
        QSet<QWidget *> seen;
        seen.swap(m_seen);
        return seen;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A page's own polish goes on through every widget of it that is not polished yet.
        if (event->type() == QEvent::Polish)
            m_seen.insert(static_cast<QWidget *>(watched));
        return QObject::eventFilter(watched, event);
    }

private:
    QSet<QWidget *> m_seen;
};

QString pageNames(const QSet<QWidget *> &pages)
{
    QStringList names;
    for (QWidget *p : pages)
        names << QString::fromLatin1(p->metaObject()->className());
    names.sort();
    return names.join(QLatin1Char(' '));
}

} // namespace

class TestDeviceWindowPages : public QObject
{
    Q_OBJECT

private:
    DispatchFixture *m_fixture = nullptr;

    // As the main window opens one: shown, then bound to its device, in one event.
    static void open(DevWin &win)
    {
        win.showNormal();
        win.setDevInfo(kId);
    }

private slots:
    void init()
    {
        g_workMode = 0;
        g_isChinese = false;
        CanShowVolume = true;
        m_fixture = new DispatchFixture;
        DispatchFixture::addDevice(kId, kIp, {{"model", "kvr232"}, {"chNumRx", "8"}, {"chNumTx", "8"}});
        updateDevDetail(kId, [](s_dev_detail &d) {
            d.model = QStringLiteral("kvr232");
            d.version = QStringLiteral("3.1.10");
        });
    }

    void cleanup()
    {
        delete m_fixture;
        m_fixture = nullptr;
    }

    // Opening a window must not polish every page behind the settings page in one go: that is
    // what held the program longest when many windows opened.
    void noEventPolishesMoreThanOneUnaskedPage()
    {
        DevWin win;
        DeviceWindow *dw = win.deviceWindow();
        const QList<QWidget *> pages = {dw->streamPage(), dw->voicePage(), dw->delayPage(), dw->clockPage(),
                                        dw->devtestPage()};
        PagePolishes polishes(pages);
        open(win);
        QSet<QWidget *> seen = polishes.take();
        QVERIFY2(seen.size() <= 1, qPrintable(QStringLiteral("opening polished ") + pageNames(seen)));
        QVERIFY(QTest::qWaitForWindowExposed(&win, WaitLimits::generousMs()));
        seen = polishes.take();
        QVERIFY2(seen.size() <= 1, qPrintable(QStringLiteral("showing polished ") + pageNames(seen)));

        QDeadlineTimer deadline(WaitLimits::generousMs());
        while (!dw->voicePage()->stripsBuilt() && !deadline.hasExpired()) {
            QCoreApplication::processEvents();
            seen = polishes.take();
            QVERIFY2(seen.size() <= 1, qPrintable(QStringLiteral("one step polished ") + pageNames(seen)));
        }
        QVERIFY(dw->voicePage()->stripsBuilt());
    }

    void pageShowsWholeOnItsFirstSwitch_data()
    {
        QTest::addColumn<int>("page");
        QTest::newRow("stream") << int(StreamPage);
        QTest::newRow("volume") << int(VoicePage);
        QTest::newRow("delay") << int(DelayPage);
        QTest::newRow("clock") << int(ClockPage);
        QTest::newRow("maintenance") << int(TestPage);
    }

    // Whatever the page got before the user first looks at it shows once it is there.
    void pageShowsWholeOnItsFirstSwitch()
    {
        QFETCH(int, page);
        DevWin win;
        open(win);
        QVERIFY(QTest::qWaitForWindowExposed(&win, WaitLimits::generousMs()));
        DeviceWindow *dw = win.deviceWindow();
        QVERIFY(waitForStrips(*dw->voicePage()));
        const QString event = QStringLiteral(R"({"ops":"clockEvent","remoteIp":"%1","state":"locked"})").arg(kIp);
        dw->recvBackData(event);
        dw->voicePage()->stopLevelPolling();
        dw->voicePage()->handleMessage(QStringLiteral(
            R"({"ops":"getAllPhyLevel","inOrOut":"0","result":"succ","idStart":"0","arr":["-7","-9"]})"));

        dw->pageButtons()->button(page)->click();
        QWidget *shown = pageOf(dw, page);
        QCOMPARE(dw->form().stackedWidget->currentIndex(), page);
        QVERIFY(shown->isVisible());
        QVERIFY(dw->form().stackedWidget->currentWidget()->isAncestorOf(shown));
        // Laid out over its place and every widget in sight styled before it is drawn.
        QTRY_COMPARE_WITH_TIMEOUT(shown->width(), shown->parentWidget()->width(), WaitLimits::generousMs());
        QVERIFY(shown->height() > 0);
        for (QWidget *w : shown->findChildren<QWidget *>()) {
            if (w->isVisible())
                QVERIFY2(w->testAttribute(Qt::WA_WState_Polished), qPrintable(w->objectName()));
        }

        switch (page) {
        case VoicePage: {
            FormChannelVoice *first = dw->voicePage()->strip(false, 0);
            QVERIFY(first && first->isVisible());
            QTRY_COMPARE_WITH_TIMEOUT(first->levelLabel()->text(), QStringLiteral("-7.0"), WaitLimits::generousMs());
            break;
        }
        case ClockPage:
            QTRY_VERIFY_WITH_TIMEOUT(dw->clockPage()->view()->toPlainText().contains(QLatin1String("locked")),
                                     WaitLimits::generousMs());
            break;
        case TestPage:
        {
            auto *version = dw->devtestPage()->findChild<QLabel *>(QStringLiteral("lab_version"));
            QVERIFY(version);
            QVERIFY2(version->text().contains(QLatin1String("3.1.10")), qPrintable(version->text()));
        }
            break;
        default:
            break;
        }
    }
};

QTEST_MAIN(TestDeviceWindowPages)
#include "tst_devicewindowpages.moc"
