/*
 * Drives the program's message, confirm and question boxes as a user would, with real key and
 * mouse events, and checks their answers, layout and lifetime. Blocking boxes are handled by an
 * action queued before the call that opens them: the box's own event loop runs it, it presses
 * something, and the call then returns the answer to compare. Boxes opened after a reply do not
 * block, so those tests look them up among the top-level widgets and wait for callbacks or
 * destruction. Button and label object names such as "ok_bt" and "title_lab" are the contract
 * between these tests and the dialogs. Font scales and language are globals, put back to one state
 * before each test.
 */
#include "app/appglobals.h"
#include "dsp/diagram/customeditsquestion.h"
#include "offline/offlinetips.h"
#include "shell/informationdialog.h"
#include "shell/messagedialogs.h"
#include "shell/modalscope.h"
#include "shell/rebootdialog.h"
#include "waitlimits.h"

#include <QtTest>
#include <QtWidgets>

// Functions ending in _data fill the rows for the test of the same name without the suffix; Qt
// Test runs that test once per row, and QFETCH reads a column by the variable's name and type, so
// both must match addColumn.
class TestMessageDialogs : public QObject
{
    Q_OBJECT

    // The shown boxes of a kind with this text.
    template<typename Box> static QList<Box *> shown(const QString &text)
    {
        // Scans top-level widgets, so a box is found without knowing who opened it. The visibility
        // test leaves out boxes that are closed but still waiting to be deleted, which is what
        // lets replyBoxesDoNotStack count only what the user sees.
        QList<Box *> boxes;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<Box *>(w);
            if (box && box->isVisible() && box->label()->text() == text)
                boxes << box;
        }
        return boxes;
    }

    // Runs action on the modal dialog as soon as it is up.
    static void whenModal(std::function<void(QWidget *)> action)
    {
        // Must be called before the blocking call: the zero timer fires once an event loop runs,
        // and the first one to run is the dialog's own. The action has to close the dialog, or the
        // call under test does not return. Actions may capture the test's locals by reference
        // because that call keeps the frame alive meanwhile.
        QTimer::singleShot(0, [action] {
            QWidget *dialog = QApplication::activeModalWidget();
            QVERIFY(dialog);
            action(dialog);
        });
    }

private slots:
    // Runs before each test and each data row, so a test that changes the scale or language, even
    // one that stops at a failed check, does not affect the next. Chinese is the starting
    // language, which is why the Yes/No tests expect Chinese button texts.
    void init()
    {
        adjScale = adjFontScale = 1.0;
        g_isChinese = true;
    }

    // Three ways accept and three refuse. Return counts as OK even with the focus on cancel, so
    // the keyboard default does not follow the focus in this box, unlike the Yes/No question
    // below.
    void confirm_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("answer");
        QTest::newRow("OK") << "ok" << true;
        QTest::newRow("Return with the focus on cancel") << "return-on-cancel" << true;
        QTest::newRow("Enter on the dialog") << "enter" << true;
        QTest::newRow("cancel") << "cancel" << false;
        QTest::newRow("close button") << "close" << false;
        QTest::newRow("Escape") << "escape" << false;
    }

    // The checks inside the action run while showConfirmDialog is still blocked; its return value
    // and the box's destruction can be checked only after it comes back.
    void confirm()
    {
        QFETCH(QString, how);
        QFETCH(bool, answer);
        QWidget caller;
        // A QPointer turns null by itself when its widget is destroyed, so it can be tested after
        // the call without touching a deleted dialog.
        QPointer<QWidget> seen;
        whenModal([how, &seen](QWidget *dialog) {
            seen = dialog;
            QVERIFY(!dialog->parentWidget()); // the caller is not its parent
            auto *ok = dialog->findChild<QPushButton *>(QStringLiteral("ok_bt"));
            auto *cancel = dialog->findChild<QPushButton *>(QStringLiteral("cancel_bt"));
            auto *close = dialog->findChild<QPushButton *>(QStringLiteral("close_bt"));
            QVERIFY(ok && cancel && close);
            QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("label"))->text(), QStringLiteral("Reboot?"));
            if (how == QLatin1String("ok")) {
                QTest::mouseClick(ok, Qt::LeftButton);
            } else if (how == QLatin1String("return-on-cancel")) {
                // Puts the focus on the refusing button first, so the row proves that Return still
                // accepts from there.
                cancel->setFocus();
                QTest::keyClick(cancel, Qt::Key_Return);
            } else if (how == QLatin1String("enter")) {
                QTest::keyClick(dialog, Qt::Key_Enter);
            } else if (how == QLatin1String("cancel")) {
                QTest::mouseClick(cancel, Qt::LeftButton);
            } else if (how == QLatin1String("close")) {
                QTest::mouseClick(close, Qt::LeftButton);
            } else {
                QTest::keyClick(dialog, Qt::Key_Escape);
            }
        });
        QCOMPARE(showConfirmDialog(&caller, QStringLiteral("Reboot?")), answer);
        QVERIFY(seen.isNull()); // destroyed when it closed
    }

    // The one button answers Enter and Return as a click does, and Space on it, and Escape.
    void informationClosesFromTheKeyboard_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
        QTest::newRow("Space") << int(Qt::Key_Space);
        QTest::newRow("Escape") << int(Qt::Key_Escape);
    }
    void informationClosesFromTheKeyboard()
    {
        QFETCH(int, key);
        bool closedByKey = false;
        // The action waits for the window to be active, since the application has a focus widget
        // only in an active window. Without that wait the key could go to the dialog itself
        // instead of its button.
        whenModal([key, &closedByKey](QWidget *dialog) {
            QVERIFY(QTest::qWaitForWindowActive(dialog));
            QWidget *to = QApplication::focusWidget() ? QApplication::focusWidget() : dialog;
            QTest::keyClick(to, Qt::Key(key));
            // Read straight after the key, before the fallback click. If the key did nothing, the
            // click still closes the box, so showInformation returns and the failure shows up as
            // closedByKey being false rather than as a hang.
            closedByKey = !dialog->isVisible();
            if (dialog->isVisible())
                QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("ok_bt")), Qt::LeftButton);
        });
        showInformation(nullptr, QStringLiteral("Tips"));
        QVERIFY(closedByKey);
    }

    // A Yes/No question: no default, so Enter answers nothing; Tab reaches both buttons and Space
    // presses the one reached; Escape and the close button are no.
    void yesNo_data()
    {
        // "Tab, Space" answers yes and "Tab, Tab, Space" no, which fixes the tab order: the first
        // Tab lands on Yes, the second on No.
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("answer");
        QTest::newRow("Yes") << "yes" << true;
        QTest::newRow("No") << "no" << false;
        QTest::newRow("Tab, Space") << "tab-space" << true;
        QTest::newRow("Tab, Tab, Space") << "tab-tab-space" << false;
        QTest::newRow("Escape") << "escape" << false;
        QTest::newRow("close button") << "close" << false;
    }
    void yesNo()
    {
        QFETCH(QString, how);
        QFETCH(bool, answer);
        QWidget caller;
        bool enterIgnored = false;
        QString title;
        QStringList buttons;
        // The action first proves that Enter and Return do nothing, then answers the way the row
        // says. Texts are copied into locals here and compared after askYesNo returns, so the
        // comparisons do not need the dialog any more.
        whenModal([&](QWidget *dialog) {
            QVERIFY(QTest::qWaitForWindowActive(dialog));
            auto *yes = dialog->findChild<QPushButton *>(QStringLiteral("ok_bt"));
            auto *no = dialog->findChild<QPushButton *>(QStringLiteral("cancel_bt"));
            QVERIFY(yes && no);
            buttons << yes->text() << no->text();
            title = dialog->findChild<QLabel *>(QStringLiteral("title_lab"))->text();
            // Enter and Return at once, as after the click that asked: nothing.
            QWidget *to = QApplication::focusWidget() ? QApplication::focusWidget() : dialog;
            // Neither answer may hold the focus at the start; otherwise the keys sent next would
            // test a focused button instead of the untouched box.
            QVERIFY2(to != yes && to != no, qPrintable(to->objectName()));
            QTest::keyClick(to, Qt::Key_Return);
            QTest::keyClick(to, Qt::Key_Enter);
            enterIgnored = dialog->isVisible();
            // If Enter did close the box there is nothing left to press; enterIgnored stays false
            // and the check after the call reports it.
            if (!dialog->isVisible())
                return;
            if (how == QLatin1String("yes")) {
                QTest::mouseClick(yes, Qt::LeftButton);
            } else if (how == QLatin1String("no")) {
                QTest::mouseClick(no, Qt::LeftButton);
            } else if (how.startsWith(QLatin1String("tab"))) {
                // The number of Tabs is the number of times "tab" occurs in the row's text:
                // "tab-space" gives 1 and ends on Yes, "tab-tab-space" gives 2 and ends on No. A
                // new row must keep to that spelling.
                const int tabs = how.count(QLatin1String("tab"));
                for (int i = 0; i < tabs; ++i)
                    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog, Qt::Key_Tab);
                // Confirms where the Tabs led before Space is pressed, so a wrong tab order fails
                // here by widget and not only as a wrong answer.
                QCOMPARE(QApplication::focusWidget(), tabs == 1 ? yes : no);
                // Enter on the button Tab reached presses nothing either.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                QVERIFY(dialog->isVisible());
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
            } else if (how == QLatin1String("close")) {
                QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("close_bt")), Qt::LeftButton);
            } else {
                QTest::keyClick(dialog, Qt::Key_Escape);
            }
        });
        QCOMPARE(askYesNo(&caller, QStringLiteral("确认"), QStringLiteral("加载系统默认程式")), answer);
        QVERIFY(enterIgnored);
        QCOMPARE(title, QStringLiteral("确认"));
        QCOMPARE(buttons, (QStringList{QStringLiteral("是"), QStringLiteral("否")}));
    }

    // The question about unsaved custom edits, whatever closes: the program's own Yes/No. It opens
    // with the focus on neither answer, so a stray Space (or Enter) after the click that asked
    // decides nothing; Escape is No, Tab then Space picks an answer.
    void unsavedEditsQuestion_data()
    {
        QTest::addColumn<int>("closing");
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("answer");
        using C = CustomEditsQuestion::Closing;
        // The enum value travels through the table as an int and is cast back in the test. Three
        // kinds of closing with three ways to answer give nine rows.
        const QList<QPair<const char *, C>> kinds{
            {"window", C::Window}, {"program", C::Program}, {"offline mode", C::OfflineMode}};
        for (const auto &k : kinds) {
            QTest::addRow("%s, Escape", k.first) << int(k.second) << "escape" << false;
            QTest::addRow("%s, Tab, Space", k.first) << int(k.second) << "tab-space" << true;
            QTest::addRow("%s, No", k.first) << int(k.second) << "no" << false;
        }
    }
    void unsavedEditsQuestion()
    {
        QFETCH(int, closing);
        QFETCH(QString, how);
        QFETCH(bool, answer);
        const auto what = CustomEditsQuestion::Closing(closing);
        QWidget caller;
        // These start as failing values, so if the action ends early the checks after askDiscard
        // still fail.
        bool keysIgnored = false;
        bool ours = false;
        QString text;
        QStringList buttons;
        whenModal([&](QWidget *dialog) {
            QVERIFY(QTest::qWaitForWindowActive(dialog));
            // Tells the program's own box from another kind of dialog. The static_cast to
            // RebootDialog further down relies on it, which is why the action returns first when
            // it is false.
            ours = qobject_cast<RebootDialog *>(dialog) != nullptr;
            QWidget *to = QApplication::focusWidget() ? QApplication::focusWidget() : dialog;
            // Space is included here because it presses whichever button has the focus; the box
            // staying open shows that no answer had it. All three keys go to the widget that was
            // focused at the start.
            for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter})
                QTest::keyClick(to, key);
            keysIgnored = dialog->isVisible();
            if (!keysIgnored || !ours)
                return;
            auto *yes = dialog->findChild<QPushButton *>(QStringLiteral("ok_bt"));
            auto *no = dialog->findChild<QPushButton *>(QStringLiteral("cancel_bt"));
            buttons << yes->text() << no->text();
            text = static_cast<RebootDialog *>(dialog)->label()->text();
            if (how == QLatin1String("escape")) {
                QTest::keyClick(dialog, Qt::Key_Escape);
            } else if (how == QLatin1String("no")) {
                QTest::mouseClick(no, Qt::LeftButton);
            } else {
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog, Qt::Key_Tab);
                // One Tab from the neutral start must reach Yes, so the Space that follows is
                // known to press Yes and not merely the focused widget.
                QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(yes));
                QTest::keyClick(yes, Qt::Key_Space);
            }
        });
        // True means the user agreed to discard the edits. The expected text comes from
        // questionText for the same kind, so the wording can change without touching this test.
        const bool said = CustomEditsQuestion::askDiscard(&caller, what);
        QVERIFY(keysIgnored);
        QVERIFY(ours);
        QCOMPARE(said, answer);
        QCOMPARE(text, CustomEditsQuestion::questionText(what));
        QCOMPARE(buttons, (QStringList{QStringLiteral("是"), QStringLiteral("否")}));
    }

    void information()
    {
        // Inside this function the local string hides the class's shown() helper. It is filled
        // while the box is open and compared after the box has been answered.
        QString shown;
        whenModal([&shown](QWidget *dialog) {
            shown = dialog->findChild<QLabel *>(QStringLiteral("label"))->text();
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("ok_bt")), Qt::LeftButton);
        });
        showInformation(nullptr, QStringLiteral("设置成功"));
        QCOMPARE(shown, QStringLiteral("设置成功"));
    }

    // English texts get one font step more; Chinese ones keep the scaled size.
    void englishFontStep()
    {
        // Set before the dialogs are built, because the English one already has the scaled size
        // before it is given a text. The extra step comes with setText: 11 becomes 12 in English,
        // while the Chinese box stays at 11 after its own setText.
        adjFontScale = 1.25;
        g_isChinese = false;
        InformationDialog english;
        QCOMPARE(english.label()->font().pointSize(), 11); // 9 x 1.25, truncated
        english.setText(QStringLiteral("Saved"));
        QCOMPARE(english.label()->font().pointSize(), 12);
        QVERIFY(english.label()->wordWrap());
        g_isChinese = true;
        RebootDialog chinese;
        chinese.setText(QStringLiteral("确定退出软件？"));
        QCOMPARE(chinese.label()->font().pointSize(), 11);
    }

    // A text wraps inside the label at its width. One that fits leaves label and dialog as
    // designed; a longer one (the busy box's list of devices) makes the message area as tall as
    // its lines, the buttons below it and inside the dialog, whatever the language.
    void textFitsItsArea_data()
    {
        QTest::addColumn<bool>("question");
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("grows");
        const QString shortText = QStringLiteral("Saved");
        const QString longText = QStringLiteral("The device restarts to apply the new sample rate; streams that "
                                                "use it stop until it is back. Change it and restart now?");
        QStringList names;
        for (int i = 1; i <= 8; ++i)
            names << QStringLiteral("Stage box %1 (192.0.2.%2)").arg(i).arg(100 + i);
        names << QStringLiteral("…");
        const QString busyEn = QStringLiteral("Network busy, the settings were not sent to %1").arg(names.join(", "));
        const QString busyCn = QStringLiteral("网络繁忙，设置未发送到 %1").arg(names.join(", "));
        QTest::newRow("message, short") << false << false << shortText << false;
        QTest::newRow("question, short") << true << true << QStringLiteral("确定退出软件？") << false;
        QTest::newRow("message, long") << false << false << longText << true;
        QTest::newRow("question, long") << true << false << longText << false;
        QTest::newRow("question, longer") << true << false << busyEn << true;
        QTest::newRow("busy box, english") << false << false << busyEn << true;
        QTest::newRow("busy box, chinese") << false << true << busyCn << true;
    }

    void textFitsItsArea()
    {
        QFETCH(bool, question);
        QFETCH(bool, chinese);
        QFETCH(QString, text);
        QFETCH(bool, grows);
        // Must be set before the dialogs are constructed and given their text, since the language
        // affects the font size and with it the number of lines.
        g_isChinese = chinese;
        RebootDialog reboot;
        InformationDialog information;
        QDialog *dialog = question ? static_cast<QDialog *>(&reboot) : &information;
        QLabel *label = question ? reboot.label() : information.label();
        // The designed sizes, taken before setText can enlarge anything; the later checks compare
        // against them.
        const QSize dialogSize = dialog->size();
        const QSize labelSize = label->size();
        if (question)
            reboot.setText(text);
        else
            information.setText(text);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog, WaitLimits::generousMs()));

        QVERIFY(label->wordWrap());
        // Every wrapped line shown whole: the area is as tall as the text needs at its width.
        QVERIFY2(label->height() >= label->heightForWidth(label->width()),
                 qPrintable(QStringLiteral("needs %1, shows %2").arg(label->heightForWidth(label->width())).arg(label->height())));
        // Growth is in height only. A wider label or dialog would also make the text fit, but it
        // would break the design.
        QCOMPARE(label->width(), labelSize.width());
        QCOMPARE(dialog->width(), dialogSize.width());
        if (grows) {
            // A row that should grow must really need more than two lines at this width; otherwise
            // the row would no longer test growth. The label may grow within the dialog, but here
            // the dialog itself must be taller as well.
            QVERIFY(label->heightForWidth(label->width()) > 2 * label->fontMetrics().height());
            QVERIFY(dialog->height() > dialogSize.height());
        } else {
            QCOMPARE(dialog->size(), dialogSize);
            QCOMPARE(label->size(), labelSize);
        }
        const QWidget *panel = label->parentWidget();
        const QWidget *row = panel->findChild<QWidget *>(QStringLiteral("button_row"));
        QVERIFY(row);
        // QRect::bottom() is top + height - 1, so a label at 0 with height 40 ends at 39 and a row
        // starting at 40 passes. geometry() is in the parent's coordinates and rect() in the
        // widget's own, so the checks below each compare a child with the widget that holds it.
        QVERIFY(row->geometry().top() >= label->geometry().bottom());
        QVERIFY(panel->rect().contains(row->geometry()));
        QVERIFY(dialog->rect().contains(panel->geometry()));
        for (QPushButton *b : dialog->findChildren<QPushButton *>(QRegularExpression(QStringLiteral("^(ok|cancel)_bt$"))))
            QVERIFY(b->isVisibleTo(dialog) && row->rect().contains(b->geometry()));
        g_isChinese = true;
    }

    // A box opened by a reply runs no loop of its own (the call returns with it open), and while a
    // window shows it a repeat of its text is dropped; another text or window gets its own box,
    // and once closed the text shows again.
    void replyBoxesDoNotStack()
    {
        // The page is a child of the window, and the loop alternates between the two as callers.
        // One box after 100 calls shows that repeats are matched by the caller's window, not by
        // the caller itself.
        QWidget window;
        auto *page = new QWidget(&window);
        QWidget otherWindow;
        const QString text = QStringLiteral("setRx fail");
        for (int i = 0; i < 100; ++i)
            showReplyInformation(i % 2 ? page : &window, text);
        QList<InformationDialog *> boxes = shown<InformationDialog>(text);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first()->windowModality(), Qt::ApplicationModal);
        QVERIFY(!boxes.first()->parentWidget());
        // Checked before further boxes open, as a newer modal box would become the active one.
        QCOMPARE(QApplication::activeModalWidget(), boxes.first());

        showReplyInformation(&window, QStringLiteral("设备已加锁"));
        showReplyInformation(&otherWindow, text);
        // One box for each window with this text; the different text on the first window is
        // counted separately.
        QCOMPARE(shown<InformationDialog>(text).size(), 2);
        QCOMPARE(shown<InformationDialog>(QStringLiteral("设备已加锁")).size(), 1);

        // Follows the first box through its close. It is hidden at once but destroyed later, and
        // the next call comes in between.
        QPointer<InformationDialog> first = boxes.first();
        QTest::mouseClick(first->findChild<QPushButton *>(QStringLiteral("ok_bt")), Qt::LeftButton);
        showReplyInformation(page, text); // shown again at once
        // Still two: the other window's box and the new one. The closed box no longer blocks its
        // text even though its object may still exist.
        QCOMPARE(shown<InformationDialog>(text).size(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(
            first.isNull(),
            WaitLimits::generousMs()); // gone with its close, leaving the new box's place alone
        // Repeated after the old box is destroyed. If its destruction cleared the record of the
        // new box, this call would open a third.
        showReplyInformation(page, text);
        QCOMPARE(shown<InformationDialog>(text).size(), 2);

        for (InformationDialog *box :
             shown<InformationDialog>(text) + shown<InformationDialog>(QStringLiteral("设备已加锁")))
            box->close();
        QTRY_VERIFY_WITH_TIMEOUT(shown<InformationDialog>(text).isEmpty(), WaitLimits::generousMs());
    }

    // A question after a reply answers through its callback once closed: OK is true, cancel false;
    // a repeat while it is open is dropped and never answers; a caller gone by then hears nothing.
    void questionAfterReply()
    {
        QWidget window;
        const QString text = QStringLiteral("Reboot now?");
        QList<bool> answers;
        // Each answer is appended, so the list shows both the order of the answers and whether any
        // came twice or from a dropped repeat.
        const auto record = [&answers](bool accepted) { answers << accepted; };
        // The return value says whether a box was opened: true for the first call, false for the
        // repeat while it is open. The dropped repeat's callback must not run, so one click leaves
        // exactly one answer in the list.
        QVERIFY(askAfterReply(&window, text, record));
        QVERIFY(!askAfterReply(&window, text, record));
        QList<RebootDialog *> questions = shown<RebootDialog>(text);
        QCOMPARE(questions.size(), 1);
        QTest::mouseClick(questions.first()->findChild<QPushButton *>(QStringLiteral("ok_bt")),
                          Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(answers, QList<bool>{true}, WaitLimits::generousMs());

        QVERIFY(askAfterReply(&window, text, record)); // closed: asked again at once
        QTest::keyClick(shown<RebootDialog>(text).first(), Qt::Key_Escape);
        QTRY_COMPARE_WITH_TIMEOUT(answers, (QList<bool>{true, false}), WaitLimits::generousMs());

        auto *gone = new QWidget;
        QVERIFY(askAfterReply(gone, text, record));
        // The question outlives its caller and can still be clicked, but its callback must be
        // skipped.
        delete gone;
        QTest::mouseClick(
            shown<RebootDialog>(text).first()->findChild<QPushButton *>(QStringLiteral("ok_bt")),
            Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(shown<RebootDialog>(text).isEmpty(), WaitLimits::generousMs());
        // Leaves time for a late callback to arrive; the count staying at 2 then means that the
        // third question really stayed silent.
        QTest::qWait(50);
        QCOMPARE(answers.size(), 2);
    }

    // A short message ("导出成功") still gives its box room for its title beside the buttons a
    // window manager draws in the title bar; Qt sizes the box for its text.
    void messageBoxHasRoomForItsTitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("chinese") << QStringLiteral("提示") << QStringLiteral("导出成功");
        QTest::newRow("english") << QStringLiteral("Tips") << QStringLiteral("Exported");
    }

    void messageBoxHasRoomForItsTitle()
    {
        QFETCH(QString, title);
        QFETCH(QString, text);
        QWidget owner;
        owner.show();
        // Stays at -1 if no box was ever seen, which fails the width check at the end.
        int width = -1;
        QString shownTitle;
        QTimer poll;
        // A repeating timer rather than one shot: each tick looks again until a message box is
        // visible, and only then is its width read. Clicking OK ends the blocking message() call
        // below, so the timer has to be started before it.
        connect(&poll, &QTimer::timeout, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            width = box->width();
            shownTitle = box->windowTitle();
            box->button(QMessageBox::Ok)->click();
        });
        poll.start(20);
        ModalScope::message(&owner, QMessageBox::Information, title, text);
        QCOMPARE(shownTitle, title);
        // The title in a bold face a size larger, as title bars draw it, and three buttons.
        QFont titleFont = QApplication::font();
        titleFont.setBold(true);
        titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
        // The title's drawn width plus a fixed 120 pixels: a title 40 pixels wide needs a box of
        // at least 160.
        const int needs = QFontMetrics(titleFont).horizontalAdvance(title) + 120;
        QVERIFY2(width >= needs, qPrintable(QStringLiteral("%1 px wide, needs %2").arg(width).arg(needs)));
    }

    // The rounded boxes leave their corners outside the window (a server without a compositor
    // shows them black otherwise) and name themselves in their title bar, short or long text.
    void roundedBoxesHaveClearCornersAndATitle_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        for (const char *kind : {"information", "confirm", "offline"}) {
            // Each kind gets a one-line text and one of 40 characters, a line break and 120 more
            // without a space, so the outline is checked both at the designed size and with a much
            // longer text.
            QTest::newRow(QByteArray(kind).append(" short").constData()) << kind << QStringLiteral("是否保存？");
            QTest::newRow(QByteArray(kind).append(" long").constData())
                << kind << QString(40, QChar(0x4e2d)) + QStringLiteral("\n") + QString(120, QChar(0x6587));
        }
    }

    void roundedBoxesHaveClearCornersAndATitle()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        // setText is called on the concrete type before the pointer is handed over as a QDialog.
        // The text is set before show(), and the outline is read only once the window is exposed,
        // when its size is settled.
        std::unique_ptr<QDialog> box;
        if (kind == QLatin1String("information")) {
            auto *b = new InformationDialog(nullptr);
            b->setText(text);
            box.reset(b);
        } else if (kind == QLatin1String("confirm")) {
            auto *b = new RebootDialog(nullptr);
            b->setText(text);
            box.reset(b);
        } else {
            auto *b = new OfflineTips(nullptr);
            b->setText(text);
            box.reset(b);
        }
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get(), WaitLimits::generousMs()));
        auto *panel = box->findChild<QWidget *>(QStringLiteral("forground"));
        QVERIFY(panel);
        const QRect area = panel->geometry();
        // An empty region would mean that no mask is set, so that is ruled out first. The panel's
        // centre and the points one pixel inside its top and bottom edges must be in the shape, so
        // a mask that cuts away too much fails too.
        const QRegion shape = box->mask();
        QVERIFY(!shape.isEmpty());
        QVERIFY(shape.contains(area.center()));
        QVERIFY(shape.contains(QPoint(area.center().x(), area.top() + 1)));
        QVERIFY(shape.contains(QPoint(area.center().x(), area.bottom() - 1)));
        // QRect's corner points are pixels inside the rectangle, so these are the panel's own
        // outermost pixels, followed by two opposite corners of the whole window. The message
        // names the point that was wrongly left in the shape.
        for (const QPoint corner : {area.topLeft(), area.topRight(), area.bottomLeft(), area.bottomRight(),
                                    QPoint(0, 0), QPoint(box->width() - 1, box->height() - 1)})
            QVERIFY2(!shape.contains(corner), qPrintable(QStringLiteral("%1,%2").arg(corner.x()).arg(corner.y())));
        auto *title = box->findChild<QLabel *>(QStringLiteral("title_lab"));
        QVERIFY(title);
        QVERIFY(!title->text().isEmpty());
    }
};

// Supplies main() with a QApplication, which widgets need, and runs the private slots as tests.
// The moc file is included below because a class with Q_OBJECT defined in a .cpp file needs its
// generated code in the same unit.
QTEST_MAIN(TestMessageDialogs)
#include "tst_messagedialogs.moc"
