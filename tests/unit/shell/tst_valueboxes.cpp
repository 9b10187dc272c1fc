// Value boxes refuse what they cannot hold, with a word at the box: a number out of range, more
// places than shown, a text longer than the field takes. The box is not left holding a cut value
// that Enter would send: Enter sends nothing until the box is edited again, and leaving it puts
// back what it held. The stream DSCP dialog of the maintenance page, typed 64 then Enter, is one.

#include "app/appglobals.h"
#include "core/valueboxrule.h"
#include "devicewindow/formdevtest.h"
#include "shell/valueboxes.h"
#include "waitlimits.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QIntValidator>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>

Q_DECLARE_METATYPE(ValueBoxRule::Outcome)

class TestValueBoxes : public QObject
{
    Q_OBJECT

private slots:
    void rule_data()
    {
        using O = ValueBoxRule::Outcome;
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<O>("outcome");
        QTest::newRow("63 in 0~63") << "63" << 0.0 << 63.0 << 0 << O::Fits;
        QTest::newRow("64 in 0~63") << "64" << 0.0 << 63.0 << 0 << O::OutOfRange;
        QTest::newRow("640 in 0~63") << "640" << 0.0 << 63.0 << 0 << O::OutOfRange;
        QTest::newRow("- in 0~63") << "-" << 0.0 << 63.0 << 0 << O::OutOfRange;
        QTest::newRow("empty") << "" << 0.0 << 63.0 << 0 << O::Partial;
        QTest::newRow("1 on the way to 10 in 5~63") << "1" << 5.0 << 63.0 << 0 << O::Partial;
        QTest::newRow("7 in 10~63: 70 is past it, 7x not") << "7" << 10.0 << 63.0 << 0 << O::Partial;
        QTest::newRow("letter") << "6a" << 0.0 << 63.0 << 0 << O::NotANumber;
        QTest::newRow("point in a whole-number box") << "6." << 0.0 << 63.0 << 0 << O::NotANumber;
        QTest::newRow("-25 in -20~20") << "-25" << -20.0 << 20.0 << 1 << O::OutOfRange;
        QTest::newRow("-19.5 in -20~20") << "-19.5" << -20.0 << 20.0 << 1 << O::Fits;
        QTest::newRow("1.25 with one place") << "1.25" << -20.0 << 20.0 << 1 << O::TooManyDecimals;
        QTest::newRow("0.2 on the way to 0.25 in 0.25~10") << "0.2" << 0.25 << 10.0 << 2 << O::Partial;
        QTest::newRow("0.1 short of 0.25 with two places") << "0.1" << 0.25 << 10.0 << 2 << O::OutOfRange;
        QTest::newRow("256 in 0~255") << "256" << 0.0 << 255.0 << 0 << O::OutOfRange;
        QTest::newRow("many digits") << "99999999999999999999" << 0.0 << 65535.0 << 0 << O::OutOfRange;
    }
    void rule()
    {
        QFETCH(QString, text);
        QFETCH(double, minimum);
        QFETCH(double, maximum);
        QFETCH(int, decimals);
        QFETCH(ValueBoxRule::Outcome, outcome);
        QCOMPARE(ValueBoxRule::check(text, minimum, maximum, decimals), outcome);
    }

    // Typed into a box as the user does (select all, type, Enter): a value the box cannot take
    // leaves it showing what it holds, with a word naming what was typed and the range; Enter
    // ends no edit; leaving the box puts back its value before the edit.
    void typedValueRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("word"); // a part of the word
        QTest::newRow("spin box 0~63, 64") << "spin" << "64" << "10" << "0~63";
        QTest::newRow("decimal box -20~20, 25") << "double" << "25" << "3.0" << "-20.0~20.0";
        QTest::newRow("decimal box, 1.25") << "double" << "1.25" << "3.0" << "1.25";
        QTest::newRow("address field 0~255, 256") << "int field" << "256" << "10" << "0~255";
        QTest::newRow("field of 5 characters, 6 typed") << "short field" << "abcdef" << "xy" << "5";
    }
    void typedValueRefused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, typed);
        QFETCH(QString, before);
        QFETCH(QString, word);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        QWidget *box = nullptr;
        QLineEdit *text = nullptr;
        std::function<QString()> shown;
        QSignalSpy *finished = nullptr;
        if (kind == QLatin1String("spin")) {
            auto *spin = new QSpinBox(&window);
            spin->setRange(0, 63);
            spin->setValue(10);
            spin->setKeyboardTracking(false);
            box = spin;
            shown = [spin] { return spin->text(); };
            finished = new QSignalSpy(spin, QOverload<int>::of(&QSpinBox::valueChanged));
        } else if (kind == QLatin1String("double")) {
            auto *spin = new QDoubleSpinBox(&window);
            spin->setRange(-20, 20);
            spin->setDecimals(1);
            spin->setValue(3);
            spin->setKeyboardTracking(false);
            box = spin;
            shown = [spin] { return spin->text(); };
            finished = new QSignalSpy(spin, QOverload<double>::of(&QDoubleSpinBox::valueChanged));
        } else {
            text = new QLineEdit(before, &window);
            if (kind == QLatin1String("int field"))
                text->setValidator(new QIntValidator(0, 255, text));
            else
                text->setMaxLength(5);
            box = text;
            shown = [text] { return text->text(); };
            finished = new QSignalSpy(text, &QLineEdit::returnPressed);
        }
        auto *other = new QLineEdit(&window);
        layout->addWidget(box);
        layout->addWidget(other);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window, WaitLimits::generousMs()));
        QCOMPARE(shown(), before);
        box->setFocus(Qt::TabFocusReason);
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, typed);
        QVERIFY2(ValueBoxes::refused(box), qPrintable(shown()));
        QVERIFY2(QToolTip::text().contains(word), qPrintable(QToolTip::text()));
        QVERIFY2(QToolTip::text().contains(typed.left(qMin(typed.size(), 3))) || kind == QLatin1String("short field"),
                 qPrintable(QToolTip::text()));
        const QString cut = shown();
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter})
            QTest::keyClick(box, key);
        QCOMPARE(finished->size(), 0); // nothing taken from the cut text
        QCOMPARE(shown(), cut);
        // Leaving the box: what it held before.
        QTest::mouseClick(other, Qt::LeftButton);
        other->setFocus(Qt::MouseFocusReason);
        QCOMPARE(shown(), before);
        QVERIFY(!ValueBoxes::refused(box));
        QCOMPARE(finished->size(), 0);
        delete finished;
    }

    // The maintenance page's stream DSCP dialog: 64 then Enter is refused with the range and
    // the dialog stays open; 63 then Enter is taken.
    void streamDscpDialog()
    {
        FormDevtest dialog;
        dialog.showDscpRow(false);
        dialog.setDscpValue(10);
        QString word;
        bool openAfter64 = false;
        QTimer::singleShot(0, &dialog, [&] {
            QVERIFY(QTest::qWaitForWindowActive(&dialog, WaitLimits::generousMs()));
            QSpinBox *spin = dialog.dscpSpinBox();
            spin->setFocus(Qt::TabFocusReason);
            QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(spin, QStringLiteral("64"));
            QTest::keyClick(spin, Qt::Key_Return);
            openAfter64 = dialog.isVisible() && !dialog.isAccepted();
            word = QToolTip::text();
            // The box shows 6, what it holds: 3 makes 63.
            QTest::keyClicks(spin, QStringLiteral("3"));
            QTest::keyClick(spin, Qt::Key_Return);
            if (dialog.isVisible())
                dialog.reject();
        });
        dialog.exec();
        QVERIFY(openAfter64);
        QVERIFY2(word.contains(QStringLiteral("64")) && word.contains(QStringLiteral("0~63")), qPrintable(word));
        QVERIFY(dialog.isAccepted());
        QCOMPARE(dialog.dscpValue(), 63);
    }
};

QTEST_MAIN(TestValueBoxes)
#include "tst_valueboxes.moc"
