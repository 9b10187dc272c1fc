// The leave-offline prompt: which answer each way of closing it records, its name in both
// languages, the English text one step larger, and dragging by the title bar only.

#include "app/appglobals.h"
#include "offline/offlinetips.h"
#include "waitlimits.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTranslator>
#include <QtTest>

// Each test builds its own dialogs, so no answer or position carries over from one to the next.
// What they share is the application itself: the language flag g_isChinese and the installed
// translators, which have to be put back before the next test builds a dialog.
class TestOfflineTips : public QObject
{
    Q_OBJECT

private slots:
    // The column "how" holds either the object name of a button to click or key names separated by
    // spaces. Accepted and save are separate results: "don't save" still accepts leaving, while
    // closing or Escape gives false for both.
    void answers_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("save");
        QTest::newRow("save") << "save_bt" << true << true;
        QTest::newRow("don't save") << "unSave_bt" << true << false;
        QTest::newRow("close button") << "close_bt" << false << false;
        QTest::newRow("escape") << "escape" << false << false;
        // From the keyboard: Tab reaches save, then don't save; Space presses the one reached.
        // Neither is a default: Enter answers nothing.
        QTest::newRow("Tab, Space") << "tab space" << true << true;
        QTest::newRow("Tab, Tab, Space") << "tab tab space" << true << false;
        QTest::newRow("Tab, Enter, Escape") << "tab enter escape" << false << false;
        QTest::newRow("Enter, Escape") << "enter escape" << false << false;
    }

    void answers()
    {
        QFETCH(QString, how);
        QFETCH(bool, accepted);
        QFETCH(bool, save);
        OfflineTips tips;
        tips.setText(QStringLiteral("是否保存并退出离线模式？"));
        // exec() blocks until the dialog closes, so the answer is queued beforehand and plays
        // inside the dialog's own event loop. With &tips as context, the call is dropped if the
        // dialog is gone.
        QTimer::singleShot(0, &tips, [&] {
            if (how.contains(QLatin1Char(' ')) || how == QLatin1String("escape")) {
                // Keys go to the focus widget, which exists only once the window is active.
                QVERIFY(QTest::qWaitForWindowActive(&tips));
                for (const QString &key : how.split(QLatin1Char(' '))) {
                    // Looked up again for each key because Tab moves the focus; without a focus
                    // widget the dialog itself takes the key.
                    QWidget *to = QApplication::focusWidget() ? QApplication::focusWidget() : &tips;
                    // This shows that the earlier keys answered nothing: in "tab enter escape" the
                    // dialog must still be open when Escape is due.
                    QVERIFY(tips.isVisible());
                    QTest::keyClick(to, key == QLatin1String("tab")     ? Qt::Key_Tab
                                        : key == QLatin1String("space") ? Qt::Key_Space
                                        : key == QLatin1String("enter") ? Qt::Key_Return
                                                                        : Qt::Key_Escape);
                }
            } else {
                tips.findChild<QPushButton *>(how)->click();
            }
            // Left open by keys that did nothing: closed unanswered, so the check below tells.
            if (tips.isVisible())
                tips.reject();
        });
        tips.exec();
        QVERIFY(!tips.isVisible());
        QCOMPARE(tips.isAccepted(), accepted);
        QCOMPARE(tips.isSave(), save);
    }

    // Named for what it asks, in its own title bar and the desktop's, in either language.
    void namedInBothLanguages_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("title");
        QTest::newRow("Chinese") << false << QStringLiteral("退出离线模式");
        QTest::newRow("English") << true << QStringLiteral("Leave offline mode");
    }
    void namedInBothLanguages()
    {
        QFETCH(bool, english);
        QFETCH(QString, title);
        QTranslator translator;
        // Installed before the dialog is built, so that texts translated during construction come
        // out in English. The Chinese row installs nothing and expects the source text.
        if (english) {
            QVERIFY(translator.load(QCoreApplication::applicationDirPath() + QStringLiteral("/qt_en.qm")));
            QCoreApplication::installTranslator(&translator);
        }
        OfflineTips tips;
        QCOMPARE(tips.windowTitle(), title);
        QCOMPARE(tips.findChild<QLabel *>(QStringLiteral("title_lab"))->text(), title);
        QCoreApplication::removeTranslator(&translator);
    }

    void englishTextIsOneStepLarger()
    {
        const bool was = g_isChinese;
        g_isChinese = true;
        OfflineTips chinese;
        // The size before setText() is the reference: Chinese text must leave it alone, English
        // text must add adjFontScale, cut to a whole point size.
        const int base = chinese.label()->font().pointSize();
        chinese.setText(QStringLiteral("是否保存并退出离线模式？"));
        QCOMPARE(chinese.label()->font().pointSize(), base);
        g_isChinese = false;
        OfflineTips english;
        english.setText(QStringLiteral("Save and leave offline mode?"));
        QCOMPARE(english.label()->font().pointSize(), int(base + adjFontScale));
        QVERIFY(english.label()->wordWrap());
        g_isChinese = was;
    }

    void dragsByTheTitleBarOnly()
    {
        OfflineTips tips;
        tips.move(100, 100);
        tips.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tips, WaitLimits::generousMs()));
        const auto drag = [&](QWidget *by) {
            const QPoint start = by->rect().center();
            QTest::mousePress(by, Qt::LeftButton, Qt::NoModifier, start);
            // Built by hand to state the held button: a move event has no button of its own, so
            // NoButton comes first and LeftButton stands in the set of pressed ones.
            QMouseEvent move(QEvent::MouseMove, start + QPoint(40, 30),
                             by->mapToGlobal(start + QPoint(40, 30)), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(by, &move);
            QTest::mouseRelease(by, Qt::LeftButton, Qt::NoModifier, start + QPoint(40, 30));
        };
        // The text goes first and must leave the dialog at (100, 100); the title bar then moves it
        // by (40, 30) to (140, 130).
        drag(tips.label());
        QCOMPARE(tips.pos(), QPoint(100, 100));
        drag(tips.findChild<QWidget *>(QStringLiteral("widget")));
        QCOMPARE(tips.pos(), QPoint(140, 130));
    }
};

// Widgets need a QApplication, which this macro creates when QtWidgets is in use.
QTEST_MAIN(TestOfflineTips)
#include "tst_offlinetips.moc"
