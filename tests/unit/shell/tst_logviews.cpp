// The capped log views on screen: the device window's clock event log and the main window's debug
// log view show exactly the newest 100000 characters, draw what arrives within a frame as one
// step, do nothing while out of sight, and leave a reader who scrolled up where they were.

#include "app/appglobals.h"
#include "core/appmode.h"
#include "core/coreevents.h"
#include "mainwindow.h"
#include "overview/clock.h"
#include "shell/cappedlogview.h"
#include "waitlimits.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QtTest>

namespace {

const QString kIp = QStringLiteral("192.0.2.10");

QString eventMessage(int n)
{
    const QJsonObject o{{"devId", "D1"},
                        {"event", "masterOffset"},
                        {"offset", QString::number(n)},
                        {"state", "3"},
                        {"ops", "clockEvent"},
                        {"remoteIp", kIp}};
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

QString eventLine(int n)
{
    return QStringLiteral("{\"devId\":\"D1\",\"event\":\"masterOffset\",\"offset\":\"%1\",\"state\":\"3\"}").arg(n);
}

// Feeds events first..first+count-1 to the page and to the expected text.
void feed(Clock &clock, QString &all, int first, int count)
{
    for (int n = first; n < first + count; ++n) {
        clock.handleMessage(eventMessage(n));
        all += (all.isEmpty() ? QString() : QStringLiteral("\n")) + eventLine(n);
    }
}

QString topLine(QPlainTextEdit *view)
{
    return view->cursorForPosition(QPoint(0, 0)).block().text();
}

} // namespace

class TestLogViews : public QObject
{
    Q_OBJECT

private slots:
    void clockLogShowsTheNewestCharacters()
    {
        Clock clock;
        clock.resize(600, 400);
        clock.setDevIp(kIp);
        clock.show();
        QVERIFY(QTest::qWaitForWindowExposed(&clock, WaitLimits::generousMs()));
        QString all;
        int n = 0;
        for (int round = 0; round < 3; ++round) {
            feed(clock, all, n, 1600); // past the cap each round
            n += 1600;
            QTRY_COMPARE_WITH_TIMEOUT(clock.view()->toPlainText(), all.right(Clock::MaxLogLength),
                                      WaitLimits::generousMs());
            QCOMPARE(clock.view()->toPlainText().size(), Clock::MaxLogLength);
            // Standing at the end, the view follows it.
            QCOMPARE(clock.view()->textCursor().position(), Clock::MaxLogLength);
            QCOMPARE(clock.view()->verticalScrollBar()->value(), clock.view()->verticalScrollBar()->maximum());
        }
        QCOMPARE(clock.log()->log().text(), clock.view()->toPlainText());
        // Another device's address empties the log.
        clock.setDevIp(QStringLiteral("192.0.2.11"));
        QVERIFY(clock.view()->toPlainText().isEmpty());
        QCOMPARE(clock.log()->log().length(), 0);
    }

    // Events that come within a frame are drawn as one step, after the handler has returned.
    void eventsOfAFrameAreOneStep()
    {
        Clock clock;
        clock.setDevIp(kIp);
        clock.show();
        QVERIFY(QTest::qWaitForWindowExposed(&clock, WaitLimits::generousMs()));
        QString all;
        QSignalSpy changes(clock.view()->document(), &QTextDocument::contentsChange);
        feed(clock, all, 0, 50);
        QCOMPARE(changes.count(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(clock.view()->toPlainText(), all, WaitLimits::generousMs());
        QCOMPARE(changes.count(), 1);
    }

    // A page out of sight leaves its document alone; shown, it holds the newest characters at once.
    void hiddenPageDoesNoDocumentWork()
    {
        QStackedWidget stack;
        stack.resize(600, 400);
        auto *other = new QWidget;
        auto *clock = new Clock;
        stack.addWidget(other);
        stack.addWidget(clock);
        clock->setDevIp(kIp);
        stack.show();
        QVERIFY(QTest::qWaitForWindowExposed(&stack, WaitLimits::generousMs()));
        QSignalSpy changes(clock->view()->document(), &QTextDocument::contentsChange);
        QString all;
        feed(*clock, all, 0, 2500);
        QTest::qWait(3 * CappedLogView::FrameMs);
        QCOMPARE(changes.count(), 0);
        stack.setCurrentWidget(clock);
        QCOMPARE(clock->view()->toPlainText(), all.right(Clock::MaxLogLength));
        QVERIFY(changes.count() <= 2); // one replacement of the whole text
        // Hidden again with the view holding text: what comes is drawn when it is back.
        stack.setCurrentWidget(other);
        changes.clear();
        feed(*clock, all, 2500, 20);
        QTest::qWait(3 * CappedLogView::FrameMs);
        QCOMPARE(changes.count(), 0);
        stack.setCurrentWidget(clock);
        QCOMPARE(clock->view()->toPlainText(), all.right(Clock::MaxLogLength));
    }

    // Scrolled up, the lines in sight stay in sight while the oldest ones go; back at the end, the
    // view follows it again.
    void scrolledUpStaysPut()
    {
        Clock clock;
        clock.resize(600, 300);
        clock.setDevIp(kIp);
        clock.show();
        QVERIFY(QTest::qWaitForWindowExposed(&clock, WaitLimits::generousMs()));
        QString all;
        feed(clock, all, 0, 1600);
        QTRY_COMPARE_WITH_TIMEOUT(clock.view()->toPlainText(), all.right(Clock::MaxLogLength),
                                  WaitLimits::generousMs());
        QScrollBar *bar = clock.view()->verticalScrollBar();
        bar->setValue(bar->maximum() / 2);
        const QString top = topLine(clock.view());
        QVERIFY(top.startsWith(QLatin1String("{\"devId\"")));
        feed(clock, all, 1600, 100);
        QTRY_COMPARE_WITH_TIMEOUT(clock.view()->toPlainText(), all.right(Clock::MaxLogLength),
                                  WaitLimits::generousMs());
        QCOMPARE(topLine(clock.view()), top);
        QVERIFY(bar->value() < bar->maximum());
        bar->setValue(bar->maximum());
        feed(clock, all, 1700, 100);
        QTRY_COMPARE_WITH_TIMEOUT(clock.view()->toPlainText(), all.right(Clock::MaxLogLength),
                                  WaitLimits::generousMs());
        QCOMPARE(bar->value(), bar->maximum());
        QVERIFY(topLine(clock.view()).contains(QLatin1String("\"offset\":\"17")));
    }

    // The view is editable: typed text is part of the log and leaves from the front like the rest.
    void typedTextIsPartOfTheLog()
    {
        Clock clock;
        clock.setDevIp(kIp);
        clock.show();
        QVERIFY(QTest::qWaitForWindowExposed(&clock, WaitLimits::generousMs()));
        QString all;
        feed(clock, all, 0, 3);
        QTRY_COMPARE_WITH_TIMEOUT(clock.view()->toPlainText(), all, WaitLimits::generousMs());
        clock.view()->moveCursor(QTextCursor::End);
        QTest::keyClicks(clock.view(), QStringLiteral("typed"));
        all += QStringLiteral("typed");
        feed(clock, all, 3, 1500);
        QTRY_COMPARE_WITH_TIMEOUT(clock.view()->toPlainText(), all.right(Clock::MaxLogLength),
                                  WaitLimits::generousMs());
        QCOMPARE(clock.log()->log().text(), clock.view()->toPlainText());
    }

    // The main window's debug log view (Ctrl+0) keeps the newest 100000 characters of the SAP
    // texts, as written.
    void debugLogViewKeepsTheNewestLines()
    {
        g_workMode = 0;
        MainWindow window;
        for (QTimer *timer : window.findChildren<QTimer *>()) {
            if ((timer->isSingleShot() && timer->interval() == 300) || timer->interval() == 5000)
                timer->stop();
        }
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, WaitLimits::generousMs()));
        QTest::keyClick(&window, Qt::Key_0, Qt::ControlModifier);
        QVERIFY(window.debugLogView());
        QString all;
        for (int i = 0; i < 300; ++i) {
            QString text = QStringLiteral("%1 v=0 o=- %2 IN IP4 192.0.2.10 s=stream %2 application/sdp ")
                               .arg(i % 7 == 0 ? QStringLiteral("<b>") : QString())
                               .arg(i);
            text += QString(1000 - text.size(), QLatin1Char('a' + i % 26));
            emit coreEvents()->signal_sapText(text);
            all += (all.isEmpty() ? QString() : QStringLiteral("\n")) + text;
        }
        QTRY_COMPARE_WITH_TIMEOUT(window.debugLogView()->toPlainText(), all.right(CappedLog::DefaultCap),
                                  WaitLimits::generousMs());
        QTest::keyClick(&window, Qt::Key_0, Qt::ControlModifier);
        QVERIFY(!window.debugLogView());
    }
};

QTEST_MAIN(TestLogViews)
#include "tst_logviews.moc"
