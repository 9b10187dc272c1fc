// The key rules every window of the controller follows, as a user's hands meet them:
// - a button clicked in a dialog never becomes what Return or keypad Enter in a field presses,
//   however the button came into the dialog: built in it, or built in a form of its own (laid out,
//   so already polished) that is put into the dialog afterwards, as the DSP editors are;
// - a click on a place that takes no focus (a label, an empty part of the window) takes the focus
//   from the button clicked before, so a Space after it presses nothing unseen; in an open panel
//   the focus stays in the panel.

#include "shell/dialogkeys.h"
#include "waitlimits.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// A form of its own with two toggles (as an editor's strip has), laid out before it has a parent.
QWidget *stripAlone()
{
    auto *strip = new QWidget;
    auto *layout = new QVBoxLayout(strip);
    for (const char *name : {"bypass", "mute"}) {
        auto *b = new QPushButton(QLatin1String(name), strip);
        b->setObjectName(QLatin1String(name));
        b->setCheckable(true);
        layout->addWidget(b);
    }
    strip->adjustSize(); // polishes the buttons while no dialog holds them
    return strip;
}

} // namespace

class TestDialogKeys : public QObject
{
    Q_OBJECT

private slots:
    void enterInAFieldPressesNoButtonClickedBefore_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("key");
        for (const char *how :
             {"built in the dialog", "strip put into the dialog", "strip put into a frame in the dialog",
              "frame with its strip put into the dialog", "strip put in while the dialog is shown"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, Return").arg(QLatin1String(how))))
                << QString::fromLatin1(how) << int(Qt::Key_Return);
            QTest::newRow(qPrintable(QStringLiteral("%1, keypad Enter").arg(QLatin1String(how))))
                << QString::fromLatin1(how) << int(Qt::Key_Enter);
        }
    }
    void enterInAFieldPressesNoButtonClickedBefore()
    {
        QFETCH(QString, how);
        QFETCH(int, key);
        QDialog dialog;
        dialog.resize(400, 300);
        auto *field = new QLineEdit(&dialog);
        field->setGeometry(10, 10, 150, 26);
        QWidget *strip = nullptr;
        if (how == QLatin1String("built in the dialog")) {
            strip = new QWidget(&dialog);
            auto *layout = new QVBoxLayout(strip);
            for (const char *name : {"bypass", "mute"}) {
                auto *b = new QPushButton(QLatin1String(name), strip);
                b->setObjectName(QLatin1String(name));
                b->setCheckable(true);
                layout->addWidget(b);
            }
        } else if (how == QLatin1String("strip put into the dialog")) {
            strip = stripAlone();
            strip->setParent(&dialog);
        } else if (how == QLatin1String("strip put into a frame in the dialog")) {
            auto *frame = new QWidget(&dialog);
            frame->setGeometry(0, 50, 300, 200);
            strip = stripAlone();
            strip->setParent(frame);
        } else if (how == QLatin1String("frame with its strip put into the dialog")) {
            auto *frame = new QWidget;
            strip = stripAlone();
            strip->setParent(frame);
            frame->setGeometry(0, 50, 300, 200);
            frame->setParent(&dialog);
        }
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog, WaitLimits::generousMs()));
        if (how == QLatin1String("strip put in while the dialog is shown")) {
            strip = stripAlone();
            strip->setParent(&dialog);
        }
        strip->move(10, 60);
        strip->show();
        auto *bypass = strip->findChild<QPushButton *>(QStringLiteral("bypass"));
        auto *mute = strip->findChild<QPushButton *>(QStringLiteral("mute"));
        QTest::mouseClick(bypass, Qt::LeftButton);
        QTest::mouseClick(mute, Qt::LeftButton);
        QVERIFY(bypass->isChecked() && mute->isChecked());
        QSignalSpy bypassed(bypass, &QPushButton::clicked);
        QSignalSpy muted(mute, &QPushButton::clicked);
        QSignalSpy ended(field, &QLineEdit::returnPressed);

        QTest::mouseClick(field, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(field));
        QTest::keyClicks(field, QStringLiteral("12"));
        QTest::keyClick(field, Qt::Key(key));
        QTest::keyClick(field, Qt::Key(key));
        QCOMPARE(ended.size(), 2);
        QCOMPARE(bypassed.size(), 0);
        QCOMPARE(muted.size(), 0);
        QVERIFY(bypass->isChecked() && mute->isChecked());
        QVERIFY(!bypass->isDefault() && !mute->isDefault());
        QVERIFY(dialog.isVisible());
    }

    void spaceAfterAClickElsewherePressesNothing_data()
    {
        QTest::addColumn<bool>("inDialog");
        QTest::addColumn<QString>("where");
        QTest::newRow("dialog, on a label") << true << "label";
        QTest::newRow("dialog, on its empty part") << true << "empty";
        QTest::newRow("window, on a label") << false << "label";
        QTest::newRow("window, on a frame") << false << "frame";
    }
    void spaceAfterAClickElsewherePressesNothing()
    {
        QFETCH(bool, inDialog);
        QFETCH(QString, where);
        QScopedPointer<QWidget> window(inDialog ? new QDialog : new QWidget);
        window->resize(400, 300);
        auto *mute = new QPushButton(QStringLiteral("Mute"), window.data());
        mute->setCheckable(true);
        mute->setGeometry(10, 10, 80, 26);
        auto *label = new QLabel(QStringLiteral("Gain of the local reference"), window.data());
        label->setGeometry(10, 60, 200, 26);
        auto *frame = new QWidget(window.data());
        frame->setGeometry(10, 120, 200, 100);
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.data(), WaitLimits::generousMs()));
        QTest::mouseClick(mute, Qt::LeftButton);
        QVERIFY(mute->isChecked());
        QSignalSpy clicked(mute, &QPushButton::clicked);

        if (where == QLatin1String("label"))
            QTest::mouseClick(label, Qt::LeftButton);
        else if (where == QLatin1String("frame"))
            QTest::mouseClick(frame, Qt::LeftButton);
        else
            QTest::mouseClick(window.data(), Qt::LeftButton, Qt::NoModifier, QPoint(350, 250));
        QVERIFY(QApplication::focusWidget() != mute);
        QWidget *to = QApplication::focusWidget() ? QApplication::focusWidget() : window.data();
        QTest::keyClick(to, Qt::Key_Space);
        QCOMPARE(clicked.size(), 0);
        QVERIFY(mute->isChecked());

        // A click on the button itself leaves the focus there: Space presses it, as it shows.
        QTest::mouseClick(mute, Qt::LeftButton);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(clicked.size(), 2);
        QVERIFY(mute->isChecked());
    }

    // A panel keeps the focus: a click on its title takes it from its button to the panel itself.
    void spaceAfterAClickOnAPanelsTitleStaysInThePanel()
    {
        QWidget window;
        window.resize(500, 400);
        auto *panel = new QWidget(&window, Qt::FramelessWindowHint);
        panel->setGeometry(50, 50, 300, 200);
        auto *title = new QLabel(QStringLiteral("Export"), panel);
        title->setGeometry(0, 0, 300, 30);
        auto *ok = new QPushButton(QStringLiteral("OK"), panel);
        ok->setGeometry(10, 150, 80, 26);
        DialogKeys::holdWindow(panel);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window, WaitLimits::generousMs()));
        ok->setFocus(Qt::TabFocusReason);
        QSignalSpy clicked(ok, &QPushButton::clicked);

        QTest::mouseClick(title, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), panel);
        QTest::keyClick(panel, Qt::Key_Space);
        QCOMPARE(clicked.size(), 0);
    }
};

QTEST_MAIN(TestDialogKeys)
#include "tst_dialogkeys.moc"
