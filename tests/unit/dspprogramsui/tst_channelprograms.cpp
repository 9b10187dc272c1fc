// The channel program picker and manager of the DSP diagram.

#include "dialoganswerer.h"
#include "dsp/programs/channelprogramform.h"
#include "dsp/programs/manageprogramform.h"
#include "inputanswerer.h"
#include "shell/mysnackbar.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The names count from 1, so list index i holds p(i+1); names(0) gives an empty list.
QStringList names(int n)
{
    QStringList list;
    for (int i = 1; i <= n; ++i)
        list << QStringLiteral("p%1").arg(i);
    return list;
}

} // namespace

// Each test builds its own form and lists, so no state passes from one test to the next. The forms
// are driven through button clicks and row selection, and the results are read back from labels,
// signals, messages and the bound lists.
class TestChannelPrograms : public QObject
{
    Q_OBJECT

private slots:
    void pickerShowsNames_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("none") << 0;
        QTest::newRow("three") << 3;
        // With 25 names the label must still say 25, although only 20 buttons exist and none of
        // them is hidden.
        QTest::newRow("more than the buttons") << 25;
    }

    void pickerShowsNames()
    {
        QFETCH(int, count);
        ChannelProgramForm picker;
        // Before any list is set the label has no number and ends in a full-width colon; the text
        // with a count uses an ASCII colon.
        QCOMPARE(picker.totalLabel()->text(), QStringLiteral("程式数量："));
        picker.setPrograms(names(count), true);
        QCOMPARE(picker.totalLabel()->text(), QStringLiteral("程式数量:%1").arg(count));
        QCOMPARE(picker.programButtons().size(), 20);
        for (int i = 0; i < 20; ++i) {
            QPushButton *b = picker.programButtons().at(i);
            QCOMPARE(b->objectName(), QStringLiteral("pb_%1").arg(i));
            // The picker is never shown, so isVisible() would be false for every button;
            // isHidden() tells which ones were hidden explicitly.
            QCOMPARE(b->isHidden(), i >= count);
            if (i < count)
                QCOMPARE(b->text(), QStringLiteral("p%1").arg(i + 1));
        }
    }

    void pickerReportsTheChoice()
    {
        ChannelProgramForm picker;
        picker.setPrograms(names(9), false);
        // The spy records only what is emitted after it is constructed, so it has to exist before
        // the click.
        QSignalSpy chosen(&picker, &ChannelProgramForm::signal_choose_program);
        picker.programButtons().at(7)->click();
        QCOMPARE(chosen.size(), 1);
        // The reported index is zero-based: button 7 carries p8. The last argument matches the
        // false given to setPrograms().
        QCOMPARE(chosen.first().at(0).toInt(), 7);
        QCOMPARE(chosen.first().at(1).toString(), QStringLiteral("p8"));
        QCOMPARE(chosen.first().at(2).toBool(), false);
    }

    // Add, rename and delete on the bound list; refused names reopen the box.
    void managerEditsTheBoundList()
    {
        QStringList inputs{QStringLiteral("mic")};
        QStringList outputs;
        ManageProgramForm manager;
        manager.setNameLists(&inputs, &outputs);
        manager.refreshList(true);
        InputAnswerer input;
        DialogAnswerer answers;
        // The text is read anew at each call, so every check sees the message of the latest click.
        const auto toast = [&] { return manager.snackbar()->button()->text(); };

        // The name with a space and the one of 41 characters are refused and the third is taken,
        // so a single click opens three boxes.
        input.texts = QStringList{QStringLiteral("with space"), QString(41, QLatin1Char('a')),
                                  QStringLiteral("mic_eq-1")};
        manager.findChild<QPushButton *>(QStringLiteral("pb_add"))->click();
        QCOMPARE(input.presets.size(), 3);
        QCOMPARE(inputs, QStringList({QStringLiteral("mic"), QStringLiteral("mic_eq-1")}));
        QCOMPARE(toast(), QStringLiteral("增加成功"));
        // Row 0 is the header, so a list index i is shown in row i + 1: the new name at index 1 is
        // in row 2.
        QVERIFY(manager.rowShown(2));
        QCOMPARE(manager.rowName(2), QStringLiteral("mic_eq-1"));

        // A refused name, then cancel: nothing changes.
        input.texts = QStringList{QStringLiteral("a b")};
        manager.findChild<QPushButton *>(QStringLiteral("pb_add"))->click();
        QCOMPARE(toast(), QStringLiteral("只能包含数字、字符或下划线"));
        QCOMPARE(inputs.size(), 2);

        // Nothing selected, or the header.
        for (int row : {-1, 0}) {
            manager.listWidget()->setCurrentRow(row);
            manager.findChild<QPushButton *>(QStringLiteral("pb_edit"))->click();
            QCOMPARE(toast(), QStringLiteral("请选择修改的程式"));
            manager.findChild<QPushButton *>(QStringLiteral("pb_delete"))->click();
            QCOMPARE(toast(), QStringLiteral("请选择要删除的程式序号"));
        }

        manager.listWidget()->setCurrentRow(1);
        input.texts = QStringList{QStringLiteral("vocal")};
        manager.findChild<QPushButton *>(QStringLiteral("pb_edit"))->click();
        // The rename box opens with the selected program's current name.
        QCOMPARE(input.presets.last(), QStringLiteral("mic"));
        QCOMPARE(inputs.first(), QStringLiteral("vocal"));
        QCOMPARE(toast(), QStringLiteral("修改成功"));

        manager.listWidget()->setCurrentRow(2);
        manager.findChild<QPushButton *>(QStringLiteral("pb_delete"))->click();
        QCOMPARE(answers.questions.last(), QStringLiteral("是否删除程式 mic_eq-1"));
        QCOMPARE(inputs, QStringList{QStringLiteral("vocal")});
        QVERIFY(!manager.rowShown(2));
        // Deleting also clears the selection, so no row stays current after it.
        QCOMPARE(manager.currentRow(), -1);
        QCOMPARE(toast(), QStringLiteral("删除成功"));
        // refreshList(true) put the manager on the first bound list; the second must stay
        // untouched by all these edits.
        QVERIFY(outputs.isEmpty());
    }

    void managerGrowsAndShrinks()
    {
        QStringList inputs = names(25);
        QStringList outputs = names(2);
        ManageProgramForm manager;
        manager.setNameLists(&inputs, &outputs);
        manager.refreshList(true);
        for (int r = 1; r <= 25; ++r) {
            QVERIFY(manager.rowShown(r));
            QCOMPARE(manager.rowName(r), QStringLiteral("p%1").arg(r));
        }
        // Switching to the list of two names must hide the rows left from the 25 before, from row
        // 3 to the last.
        manager.refreshList(false);
        QVERIFY(manager.rowShown(2));
        QVERIFY(!manager.rowShown(3));
        QVERIFY(!manager.rowShown(25));
    }
};

QTEST_MAIN(TestChannelPrograms)
#include "tst_channelprograms.moc"
