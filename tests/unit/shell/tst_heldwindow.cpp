// A plain widget drawn inside its window as a panel (not a dialog) holds that window once it is
// made one: the focus goes into it, Tab stays inside, and keys and clicks meant for the widgets
// behind it reach nothing until it is hidden.

#include "shell/dialogkeys.h"
#include "waitlimits.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QWindow>
#include <QtTest>

// Checks that DialogKeys::holdWindow makes a child widget modal within its own window. One test
// runs twice, with the call made before or after the panel is shown. It builds a field and a
// button behind the panel, tries to reach them by Tab, mouse and keys while the panel is visible,
// then repeats the click and the typing once it is hidden.
class TestHeldWindow : public QObject
{
    Q_OBJECT

private slots:
    void plainPanelHoldsItsWindow_data()
    {
        QTest::addColumn<bool>("madeWhileShown");
        QTest::newRow("made a panel before it is shown") << false;
        QTest::newRow("made a panel while shown") << true;
    }

    void plainPanelHoldsItsWindow()
    {
        QFETCH(bool, madeWhileShown);
        QWidget window;
        window.resize(600, 400);
        auto *behindEdit = new QLineEdit(&window);
        behindEdit->setGeometry(10, 10, 200, 30);
        auto *behindButton = new QPushButton(QStringLiteral("Behind"), &window);
        behindButton->setGeometry(10, 300, 100, 30);
        // The flag is only a hint and does not make the panel a window of its own; the isWindow()
        // check below relies on that.
        auto *panel = new QWidget(&window, Qt::FramelessWindowHint);
        panel->setGeometry(250, 50, 300, 200);
        auto *layout = new QVBoxLayout(panel);
        auto *field = new QLineEdit(panel);
        auto *ok = new QPushButton(QStringLiteral("OK"), panel);
        layout->addWidget(field);
        layout->addWidget(ok);
        // Hidden explicitly, so that window.show() does not bring it up along with the other
        // children.
        panel->hide();
        if (!madeWhileShown)
            DialogKeys::holdWindow(panel);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window, WaitLimits::generousMs()));
        // Focus starts behind the panel, so finding it in the panel's field later proves that it
        // was moved.
        behindEdit->setFocus();
        panel->show();
        if (madeWhileShown)
            DialogKeys::holdWindow(panel);
        QVERIFY(!panel->isWindow());
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget *>(field),
                                  WaitLimits::generousMs());

        // Three Tabs are more than the panel's two controls, so the focus has to wrap round inside
        // it.
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY(panel->isAncestorOf(QApplication::focusWidget()));
        }
        QSignalSpy clicked(behindButton, &QPushButton::clicked);
        // The centre is (59, 314), outside the panel, which starts at x 250; the panel does not
        // simply cover the button.
        const QPoint at = behindButton->geometry().center();
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
        QCOMPARE(clicked.size(), 0);
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, behindEdit->geometry().center());
        // Keys are sent to the field itself, not to whichever widget has the focus, so they must
        // be stopped even when addressed to it.
        QTest::keyClicks(behindEdit, QStringLiteral("typed"));
        QCOMPARE(behindEdit->text(), QString());
        QTRY_VERIFY_WITH_TIMEOUT(panel->isAncestorOf(QApplication::focusWidget()), WaitLimits::generousMs());

        // Hidden, it holds nothing.
        panel->hide();
        // The same point now presses the button, which shows that the earlier zero came from the
        // hold and not from a missed click.
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
        QCOMPARE(clicked.size(), 1);
        QTest::keyClicks(behindEdit, QStringLiteral("typed"));
        QCOMPARE(behindEdit->text(), QStringLiteral("typed"));
    }
};

QTEST_MAIN(TestHeldWindow)
#include "tst_heldwindow.moc"
