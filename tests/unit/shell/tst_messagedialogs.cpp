#include "app/appglobals.h"
#include "shell/informationdialog.h"
#include "shell/messagedialogs.h"
#include "shell/rebootdialog.h"

#include <QtTest>
#include <QtWidgets>

class TestMessageDialogs : public QObject
{
    Q_OBJECT

    // Runs action on the modal dialog as soon as it is up.
    static void whenModal(std::function<void(QWidget *)> action)
    {
        QTimer::singleShot(0, [action] {
            QWidget *dialog = QApplication::activeModalWidget();
            QVERIFY(dialog);
            action(dialog);
        });
    }

private slots:
    void init()
    {
        adjScale = adjFontScale = 1.0;
        g_isChinese = true;
    }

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

    void confirm()
    {
        QFETCH(QString, how);
        QFETCH(bool, answer);
        QWidget caller;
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

    void information()
    {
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

    // A long text wraps inside the label; the dialog keeps its size.
    void longTextWraps()
    {
        RebootDialog dialog;
        const QSize before = dialog.size();
        dialog.setText(QString(400, QLatin1Char('x')));
        QCOMPARE(dialog.size(), before);
        QVERIFY(dialog.label()->wordWrap());
    }
};

QTEST_MAIN(TestMessageDialogs)
#include "tst_messagedialogs.moc"
