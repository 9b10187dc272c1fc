// The top menu's language switch and page buttons: the translators from the program folder, the
// "Langue" setting, Qt's own dialogs in the chosen language, the refusal in offline mode, and the
// page commands.

#include "app/appglobals.h"
#include "app/settingskeys.h"
#include "core/appmode.h"
#include "shell/topmenuform.h"

#include "modalcatcher.h"
#include "qtowntexts.h"
#include "showntexts.h"
#include "stylereach.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

namespace {

// What a user reads on a dialog of Qt's own: its labels, buttons and the tool buttons' tips.
QStringList dialogTexts(QDialog *dialog)
{
    QStringList texts;
    for (QLabel *l : dialog->findChildren<QLabel *>()) {
        if (!l->text().trimmed().isEmpty())
            texts << l->text();
    }
    for (QAbstractButton *b : dialog->findChildren<QAbstractButton *>()) {
        if (!b->text().trimmed().isEmpty())
            texts << b->text();
        else if (qobject_cast<QToolButton *>(b) && !b->toolTip().isEmpty())
            texts << b->toolTip();
    }
    return texts;
}

// The texts of a file dialog, an input box and a message box, each shown (so that Qt has given
// them their texts) and closed again.
QStringList qtDialogTexts()
{
    QStringList texts;
    QFileDialog files(nullptr, QStringLiteral("-"), QDir::tempPath(), QStringLiteral("*.odt"));
    files.setOption(QFileDialog::DontUseNativeDialog);
    files.setAcceptMode(QFileDialog::AcceptSave);
    files.show();
    texts << dialogTexts(&files);
    files.close();
    QInputDialog input;
    input.setLabelText(QStringLiteral("-"));
    input.show();
    texts << dialogTexts(&input);
    input.close();
    QMessageBox box(QMessageBox::Information, QStringLiteral("-"), QStringLiteral("-"),
                    QMessageBox::Ok | QMessageBox::Cancel);
    box.show();
    texts << dialogTexts(&box);
    box.close();
    return texts;
}

} // namespace

class TestTopMenuForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The translations lie beside the test, as beside the program.
        QVERIFY(QFile::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/qt_en.qm")));
        QVERIFY(QFile::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/qt_cn.qm")));
    }

    void languageSwitchesBackAndForth()
    {
        g_workMode = 0;
        TopMenuForm menu;
        QSignalSpy changed(&menu, &TopMenuForm::sendChangeLanguage);
        QPushButton *route = menu.pageButton(10);

        menu.on_english_bt_clicked();
        QCoreApplication::processEvents();
        QCOMPARE(route->text(), QStringLiteral("  Routing"));
        QCOMPARE(menu.menuButtons().at(0)->text(), QStringLiteral("Refresh"));
        QCOMPARE(g_isChinese, false);
        QCOMPARE(SettingsKeys::readChinese(), false);

        // The language button toggles; the translator installed last wins.
        menu.languageButton()->click();
        QCoreApplication::processEvents();
        QCOMPARE(route->text(), QStringLiteral("  设备路由"));
        QCOMPARE(menu.menuButtons().at(0)->text(), QStringLiteral("刷新"));
        QCOMPARE(g_isChinese, true);
        QCOMPARE(SettingsKeys::readChinese(), true);

        menu.languageButton()->click();
        QCoreApplication::processEvents();
        QCOMPARE(route->text(), QStringLiteral("  Routing"));
        menu.languageButton()->click();
        QCoreApplication::processEvents();
        QCOMPARE(route->text(), QStringLiteral("  设备路由"));
        QCOMPARE(SettingsKeys::readChinese(), true);

        QCOMPARE(changed.size(), 4);
        QCOMPARE(changed.last().first().toBool(), true);
    }

    // Qt's own dialogs speak the chosen language, and switch with it: a file dialog's labels,
    // buttons and tips, an input box's and a message box's OK and Cancel.
    void qtDialogsFollowTheLanguage()
    {
        g_workMode = 0;
        TopMenuForm menu;
        menu.on_chinese_bt_clicked();
        QStringList texts = qtDialogTexts();
        QVERIFY(texts.size() > 8);
        QStringList english;
        for (const QString &t : texts) {
            if (ShownTexts::isUntranslatedLatin(t, [](const QString &) { return false; }))
                english << t;
        }
        QVERIFY2(english.isEmpty(), qPrintable(english.join(QLatin1Char('|'))));
        QVERIFY2(texts.contains(QStringLiteral("查找范围：")), qPrintable(texts.join(QLatin1Char('|'))));
        QVERIFY2(texts.contains(QStringLiteral("确定")) && texts.contains(QStringLiteral("取消")),
                 qPrintable(texts.join(QLatin1Char('|'))));

        menu.languageButton()->click();
        texts = qtDialogTexts();
        for (const QString &t : texts)
            QVERIFY2(!ShownTexts::hasChinese(t), qPrintable(t));
        QVERIFY(texts.contains(QStringLiteral("Look in:")));

        // A dialog already open follows the switch.
        menu.languageButton()->click();
        QInputDialog open;
        open.show();
        QDialogButtonBox *buttons = open.findChild<QDialogButtonBox *>();
        QVERIFY(buttons);
        QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
        menu.languageButton()->click();
        QCoreApplication::processEvents();
        QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancel"));
    }

    // Qt's Chinese texts are found beside the program when the build copied them there, else
    // where Qt keeps them.
    void qtTextsFound()
    {
        QCOMPARE(QtOwnTexts::folders().first(), QCoreApplication::applicationDirPath());
        bool found = false;
        for (const QString &folder : QtOwnTexts::folders())
            found = found || QFile::exists(folder + QLatin1Char('/') + QtOwnTexts::chineseFileName());
        QVERIFY(found);
        QtOwnTexts texts;
        QVERIFY(texts.apply(true));
        QVERIFY(texts.installed());
        QVERIFY(texts.apply(false));
        QVERIFY(!texts.installed());
    }

    void languageStaysInOfflineMode()
    {
        TopMenuForm menu;
        menu.on_chinese_bt_clicked();
        QSignalSpy changed(&menu, &TopMenuForm::sendChangeLanguage);
        QSignalSpy toast(&menu, &TopMenuForm::signal_showDialog);
        g_workMode = 3;
        menu.languageButton()->click();
        g_workMode = 0;
        QCOMPARE(changed.size(), 0);
        QCOMPARE(toast.size(), 1);
        QCOMPARE(toast.first().at(1).toBool(), false);
        QCOMPARE(g_isChinese, true);
        QCOMPARE(SettingsKeys::readChinese(), true);
    }

    void pageButtonsSendTheirCommands()
    {
        TopMenuForm menu;
        QSignalSpy clicks(&menu, &TopMenuForm::btnClickSignal);
        for (int index : {20, 30, 40, 10})
            menu.pageButton(index)->click();
        QCOMPARE(clicks.size(), 4);
        QCOMPARE(clicks.at(0).first().toInt(), 20);
        QCOMPARE(clicks.at(1).first().toInt(), 30);
        QCOMPARE(clicks.at(2).first().toInt(), 40);
        QCOMPARE(clicks.at(3).first().toInt(), 10);
        // The highlighted style on the last page button only.
        QVERIFY(menu.pageButton(10)->styleSheet().contains(QLatin1String("#FF5E39FE")));
        QVERIFY(!menu.pageButton(40)->styleSheet().contains(QLatin1String("#FF5E39FE")));
        // Checked as highlighted: the page shown, also after a second click on its button.
        QTest::mouseClick(menu.pageButton(20), Qt::LeftButton);
        QTest::mouseClick(menu.pageButton(20), Qt::LeftButton);
        for (int index : {10, 20, 30, 40})
            QCOMPARE(menu.pageButton(index)->isChecked(), index == 20);
        clicks.clear();

        // Menu entries: refresh 2, adapter chooser 0, upgrade tool 3; the maintenance entry is hidden.
        clicks.clear();
        for (int entry : {0, 1, 2})
            menu.menuButtons().at(entry)->click();
        QCOMPARE(clicks.size(), 3);
        QCOMPARE(clicks.at(0).first().toInt(), 2);
        QCOMPARE(clicks.at(1).first().toInt(), 0);
        QCOMPARE(clicks.at(2).first().toInt(), 3);
    }

    // The project file dialogs open over a menu column whose style sheet paints every button
    // white: none of it reaches them, so their Open and Cancel keep Qt's own look.
    void projectDialogsKeepTheirOwnLook_data()
    {
        QTest::addColumn<int>("workMode");
        QTest::addColumn<QString>("opener");
        QTest::newRow("load entry") << 0 << QStringLiteral("load");
        QTest::newRow("offline import") << 3 << QStringLiteral("import_bt");
    }

    void projectDialogsKeepTheirOwnLook()
    {
        QFETCH(int, workMode);
        QFETCH(QString, opener);
        g_workMode = workMode;
        QWidget column;
        column.setObjectName(QStringLiteral("menu_widget"));
        column.setStyleSheet(QStringLiteral("QWidget{background-color:rgb(33, 34, 39);border:none;}"
                                            "QPushButton{background-color:white;}"));
        auto *menu = new TopMenuForm(&column);
        menu->updateWorkMode();
        column.resize(menu->size());
        column.show();
        QVERIFY(QTest::qWaitForWindowExposed(&column));

        ModalCatcher catcher;
        bool seen = false;
        QStringList reached;
        QStringList sheetButtons;
        catcher.onFileDialog = [&](QFileDialog *dialog) {
            seen = true;
            reached = StyleReach::inheritedSheets(dialog);
            for (QPushButton *b : dialog->findChildren<QPushButton *>()) {
                if (StyleReach::drawnBySheet(b))
                    sheetButtons << b->text();
            }
            dialog->reject();
        };
        QPushButton *button = nullptr;
        if (opener == QLatin1String("load")) {
            menu->dropMenu()->popup(column.mapToGlobal(QPoint()));
            QVERIFY(QTest::qWaitForWindowExposed(menu->dropMenu()));
            button = menu->menuButtons().at(4);
        } else {
            button = menu->findChild<QPushButton *>(opener);
        }
        QVERIFY(button && button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(seen, WaitLimits::generousMs());
        g_workMode = 0;
        QVERIFY2(reached.isEmpty(), qPrintable(reached.join(QLatin1Char('\n'))));
        QVERIFY2(sheetButtons.isEmpty(), qPrintable(sheetButtons.join(QLatin1Char('|'))));
    }
};

QTEST_MAIN(TestTopMenuForm)
#include "tst_topmenuform.moc"
