// The main window's questions as the user meets them: every way of closing the window asks
// "Quit software?" and only OK ends the program; the offline buttons show the mode the program is
// in once their question has been answered or escaped; the top menu works from the keyboard.

#include "app/appglobals.h"
#include "core/appmode.h"
#include "mainwindow.h"
#include "offline/offlinetips.h"
#include "shell/rebootdialog.h"
#include "shell/topmenuform.h"
#include "waitlimits.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QWidgetAction>
#include <QWindow>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Answers each question box of the program (RebootDialog, OfflineTips) the way a test row says:
// "ok", "cancel" (its button) or "escape" (the key), and records its text.
class QuestionAnswerer : public QObject
{
public:
    explicit QuestionAnswerer(const QString &answer)
        : m_answer(answer)
    {
        connect(&m_timer, &QTimer::timeout, this, &QuestionAnswerer::poll);
        m_timer.start(20);
    }

    QStringList asked;

private:
    void poll()
    {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || !w->isVisible())
            return;
        QLabel *label = nullptr;
        if (auto *question = qobject_cast<RebootDialog *>(w))
            label = question->label();
        else if (auto *tips = qobject_cast<OfflineTips *>(w))
            label = tips->label();
        if (!label)
            return;
        asked << label->text();
        if (m_answer == QLatin1String("escape")) {
            QTest::keyClick(w, Qt::Key_Escape);
            return;
        }
        const QString name =
            m_answer == QLatin1String("ok") ? QStringLiteral("ok_bt") : QStringLiteral("cancel_bt");
        QPushButton *b = w->findChild<QPushButton *>(name);
        if (!b)
            b = w->findChild<QPushButton *>(QStringLiteral("close_bt"));
        if (b)
            QTest::mouseClick(b, Qt::LeftButton);
    }

    QString m_answer;
    QTimer m_timer;
};

// The program's quit request, if any, is taken back for what follows (a later loop would
// otherwise end at once).
void takeBackQuit()
{
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

} // namespace

class TestMainQuestions : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        g_workMode = 0;
        g_isChinese = false;
    }

    // A row that failed may have left a quit request behind.
    void cleanup() { takeBackQuit(); }

    // Each way of closing, answered OK or cancelled: the question comes once, and the program ends
    // only on OK.
    void everyCloseAsksFirst_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("quits");
        for (const char *how : {"close button", "window system", "close from outside"}) {
            QTest::addRow("%s, cancel", how) << QString::fromLatin1(how) << QStringLiteral("cancel") << false;
            QTest::addRow("%s, escape", how) << QString::fromLatin1(how) << QStringLiteral("escape") << false;
            QTest::addRow("%s, ok", how) << QString::fromLatin1(how) << QStringLiteral("ok") << true;
        }
    }

    void everyCloseAsksFirst()
    {
        QFETCH(QString, how);
        QFETCH(QString, answer);
        QFETCH(bool, quits);
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, WaitLimits::generousMs()));
        auto answerer = std::make_unique<QuestionAnswerer>(answer);
        const std::function<void()> close = [&] {
            if (how == QLatin1String("close button")) {
                QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("close_bt")),
                                  Qt::LeftButton);
            } else if (how == QLatin1String("window system")) {
                // As the window manager's close (Alt+F4, the task bar) reaches the window.
                QCloseEvent event;
                QCoreApplication::sendEvent(window.windowHandle(), &event);
            } else {
                window.close();
            }
        };
        QEventLoop loop;
        QTimer::singleShot(0, &loop, close);
        // Answered and nothing more shown: the program goes on.
        QTimer settled;
        connect(&settled, &QTimer::timeout, &loop, [&] {
            if (!answerer->asked.isEmpty() && !QApplication::activeModalWidget())
                loop.exit(7);
        });
        settled.start(50);
        QTimer::singleShot(WaitLimits::generousMs(), &loop, [&] { loop.exit(9); });
        const int code = loop.exec();
        QCOMPARE(answerer->asked, QStringList{QStringLiteral("Quit software?")});
        QCOMPARE(code, quits ? 0 : 7);
        answerer.reset();
        QCOMPARE(window.isVisible(), !quits);
        if (!quits) {
            // A second close asks again.
            QuestionAnswerer again(QStringLiteral("cancel"));
            window.close();
            QTRY_COMPARE_WITH_TIMEOUT(again.asked.size(), 1, WaitLimits::generousMs());
            QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), WaitLimits::generousMs());
            QVERIFY(window.isVisible());
        }
    }

    // The offline buttons after their question is cancelled or escaped: still online (or still
    // offline), and the button that was pressed shows that mode, not the click.
    void offlineButtonsShowTheModeAfterTheirQuestion_data()
    {
        QTest::addColumn<bool>("offline"); // the mode before the click
        QTest::addColumn<QString>("answer");
        QTest::newRow("enter, escape") << false << QStringLiteral("escape");
        QTest::newRow("enter, cancel") << false << QStringLiteral("cancel");
        QTest::newRow("leave, escape") << true << QStringLiteral("escape");
        QTest::newRow("leave, closed") << true << QStringLiteral("cancel");
    }

    void offlineButtonsShowTheModeAfterTheirQuestion()
    {
        QFETCH(bool, offline);
        QFETCH(QString, answer);
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, WaitLimits::generousMs()));
        TopMenuForm *menu = window.topMenuForm();
        // Offline as far as the menu goes: its buttons and device list as in that mode.
        g_workMode = offline ? 3 : 0;
        menu->updateWorkMode();
        auto *button = menu->findChild<QPushButton *>(offline ? QStringLiteral("pbOffline")
                                                              : QStringLiteral("pbEnterOffline"));
        QVERIFY(button && button->isVisible());
        QVERIFY(button->isCheckable());
        QVERIFY(!button->isChecked());
        QuestionAnswerer answerer(answer);
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(answerer.asked.size(), 1, WaitLimits::generousMs());
        QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), WaitLimits::generousMs());
        QCOMPARE(g_workMode == 3, offline);
        QVERIFY(button->isVisible());
        QVERIFY(!button->isChecked());
        g_workMode = 0;
    }

    // The drop-down menu from the keyboard: Down moves a highlight the user sees, Return runs the
    // highlighted entry once and closes the menu; the hidden entry is passed over.
    void topMenuByKeys_data()
    {
        QTest::addColumn<QString>("moves"); // D: Down, U: Up
        QTest::addColumn<int>("entry");     // the button of the entry reached
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("key");
        QTest::newRow("refresh") << "D" << 0 << 2 << int(Qt::Key_Return);
        QTest::newRow("adapter") << "DD" << 1 << 0 << int(Qt::Key_Return);
        QTest::newRow("upgrade tool") << "DDD" << 2 << 3 << int(Qt::Key_Return);
        QTest::newRow("back up past the hidden entry") << "DDDDDUUU" << 1 << 0 << int(Qt::Key_Enter);
    }

    void topMenuByKeys()
    {
        QFETCH(QString, moves);
        QFETCH(int, entry);
        QFETCH(int, command);
        QFETCH(int, key);
        TopMenuForm menu;
        menu.show();
        QVERIFY(QTest::qWaitForWindowExposed(&menu, WaitLimits::generousMs()));
        QSignalSpy commands(&menu, &TopMenuForm::btnClickSignal);
        auto *pbMenu = menu.findChild<QPushButton *>(QStringLiteral("pbMenu"));
        QVERIFY(pbMenu);
        const QString highlight =
            QStringLiteral("background-color: #FF5E39FE;color: #FFF5F5FF;}QPushButton:hover");
        QStringList marked;
        bool closedByReturn = false;
        bool done = false;
        QTimer keys;
        connect(&keys, &QTimer::timeout, &menu, [&] {
            auto *popup = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (done || popup != menu.dropMenu() || !popup->isVisible())
                return;
            done = true;
            for (const QChar move : moves)
                QTest::keyClick(popup, move == QLatin1Char('D') ? Qt::Key_Down : Qt::Key_Up);
            for (int i = 0; i < menu.menuButtons().size(); ++i) {
                if (menu.menuButtons().at(i)->styleSheet().startsWith(QStringLiteral("QPushButton{") +
                                                                      highlight))
                    marked << QString::number(i);
            }
            QTest::keyClick(popup, Qt::Key(key));
            closedByReturn = !popup->isVisible();
            if (!closedByReturn)
                popup->close();
        });
        keys.start(20);
        QTest::mouseClick(pbMenu, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(done, WaitLimits::generousMs());
        QCOMPARE(marked, QStringList{QString::number(entry)});
        QVERIFY(closedByReturn);
        QCOMPARE(commands.size(), 1);
        QCOMPARE(commands.first().first().toInt(), command);
        // Closed, no entry is marked any more.
        for (QPushButton *b : menu.menuButtons())
            QVERIFY(!b->styleSheet().startsWith(QStringLiteral("QPushButton{") + highlight));
    }
};

QTEST_MAIN(TestMainQuestions)
#include "tst_mainquestions.moc"
