// The top menu's language switch and page buttons: the translators from the program folder, the
// "Langue" setting, the refusal in offline mode, and the page commands.

#include "app/appglobals.h"
#include "app/settingskeys.h"
#include "core/appmode.h"
#include "shell/topmenuform.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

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

        // Menu entries: refresh 2, adapter chooser 0, upgrade tool 3; the maintenance entry is hidden.
        clicks.clear();
        for (int entry : {0, 1, 2})
            menu.menuButtons().at(entry)->click();
        QCOMPARE(clicks.size(), 3);
        QCOMPARE(clicks.at(0).first().toInt(), 2);
        QCOMPARE(clicks.at(1).first().toInt(), 0);
        QCOMPARE(clicks.at(2).first().toInt(), 3);
    }
};

QTEST_MAIN(TestTopMenuForm)
#include "tst_topmenuform.moc"
