/*
 * Checks how the configuration text is turned into a window title, feature switches and the
 * information text with its link. Most tests hand the text straight to the static functions of
 * AppConfig, and only the missing file goes through a path. The title comes from the first line
 * whatever its key is called, while the switches are looked up by key among the lines of the whole
 * text. The switch test on globals changes process-wide flags, so it sets them itself before it
 * starts.
 */
#include "app/appconfig.h"
#include "app/appglobals.h"

#include <QtTest>

class TestAppConfig : public QObject
{
    Q_OBJECT

private slots:
    void title_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("title");
        QTest::newRow("plain") << QByteArray("title=TambrelLink3\nCanShow=1\n") << "TambrelLink3";
        // The first = ends the key and everything after it is the title, so "t=a=b" gives "a=b".
        QTest::newRow("value keeps its =") << QByteArray("t=a=b\n") << "a=b";
        QTest::newRow("lone =") << QByteArray("=\nx=1") << "";
        // Unlike the switches below, the title keeps its blanks. Only the line end is cut off, CR
        // included.
        QTest::newRow("blanks kept") << QByteArray("title=  My Title \n") << "  My Title ";
        QTest::newRow("CR LF") << QByteArray("title=Link\r\nCanShow=1\r\n") << "Link";
        QTest::newRow("UTF-8") << QByteArray("标题=音频控制\n") << QString::fromUtf8("音频控制");
        // Only the first line is looked at, so the title in the second line is not found.
        QTest::newRow("no = on first line") << QByteArray("TambrelLink3\ntitle=x\n") << "";
        QTest::newRow("empty file") << QByteArray() << "";
        QTest::newRow("no line end") << QByteArray("k=v") << "v";
    }

    void title()
    {
        QFETCH(QByteArray, content);
        // QTEST compares with the "title" column of the current data row.
        QTEST(AppConfig::titleFromText(content), "title");
    }

    void missingFileGivesNoTitle()
    {
        QVERIFY(AppConfig::readTitle(QStringLiteral("/nonexistent/appConfig.txt")).isEmpty());
    }

    // One switch, CanShow, read from a file text; -1 means the key is absent (switch unchanged).
    void switches_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("state");
        QTest::newRow("1") << "title=x\nCanShow=1\n" << 1;
        QTest::newRow("blanks around") << "title=x\n  CanShow  =  1  \n" << 1;
        QTest::newRow("yes") << "CanShow=yes" << 1;
        // Of the values tried here only 0 switches off; an empty value counts as on.
        QTest::newRow("empty value") << "CanShow=" << 1;
        QTest::newRow("0") << "CanShow=0" << 0;
        QTest::newRow("0 with blanks") << "CanShow = 0 \r" << 0;
        // A line must hold exactly one = to be a key line, so this one is passed over and the
        // switch keeps its state.
        QTest::newRow("two = is no key line") << "CanShow=0=1" << -1;
        QTest::newRow("missing") << "title=x\nCanJump=1" << -1;
        // The map has one value per key, and the later line replaces the earlier one.
        QTest::newRow("later line wins") << "CanShow=1\nCanShow=0" << 0;
        QTest::newRow("title line counts") << "CanShow=1\ntitle" << 1;
    }

    void switches()
    {
        QFETCH(QString, text);
        QFETCH(int, state);
        const QMap<QString, QString> keys = AppConfig::keyLines(text);
        // Both starting values are tried, because a missing key must leave true as well as false
        // alone. One start value could not tell "unchanged" from "set to it".
        for (const bool before : {false, true}) {
            bool flag = before;
            AppConfig::applySwitch(keys, "CanShow", flag);
            QCOMPARE(flag, state < 0 ? before : state == 1);
        }
    }

    void globalSwitchesKeepMissingKeys()
    {
        // The flags are global, so they are switched off here to make the change to on visible.
        CanShowVolume = false;
        CanCtrl8 = false;
        // The 2 shows that a value other than 1 switches on as well.
        AppConfig::applyGlobalSwitches(AppConfig::keyLines(QStringLiteral("CanShowVolume=1\nCanCtrl8=2")));
        QVERIFY(CanShowVolume && CanCtrl8);
        // Reading a file without the lines again never switches a feature off.
        AppConfig::applyGlobalSwitches(AppConfig::keyLines(QStringLiteral("title=x")));
        QVERIFY(CanShowVolume && CanCtrl8);
        AppConfig::applyGlobalSwitches(AppConfig::keyLines(QStringLiteral("CanCtrl8=0")));
        QVERIFY(CanShowVolume && !CanCtrl8);
    }

    void infoText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QString>("expected"); // null: no text
        // The # marks cut the text into parts: the English text lies between the first and second
        // mark, the Chinese one between the second and third.
        const QString three = QStringLiteral("title=x\n#About us\nline#关于我们#\nCanShow=1");
        QTest::newRow("three marks, English") << three << false << "About us\nline";
        QTest::newRow("three marks, Chinese") << three << true << QString::fromUtf8("关于我们");
        QTest::newRow("two marks, English") << "a#text#b" << false << "text";
        // QString() is null, unlike an empty string, and stands for "infoText() returns false".
        // With two marks there is no third to end the Chinese part.
        QTest::newRow("two marks, Chinese") << "a#text#b" << true << QString();
        QTest::newRow("one mark, English") << "a#text" << false << QString();
        QTest::newRow("one mark, Chinese") << "a#text" << true << QString();
        QTest::newRow("none") << "title=x" << false << QString();
    }

    void infoText()
    {
        QFETCH(QString, text);
        QFETCH(bool, chinese);
        QFETCH(QString, expected);
        QString out;
        // The output is compared only when a text is expected; otherwise the return value is all
        // that counts.
        QCOMPARE(AppConfig::infoText(text, chinese, &out), !expected.isNull());
        if (!expected.isNull())
            QCOMPARE(out, expected);
    }

    void link()
    {
        QString link;
        // The link ends at the blank, which stays in the HTML after the closing tag, and line ends
        // become <br>.
        const QString html = AppConfig::linkedInfoHtml(
            QStringLiteral("Tambrel\nInterLinkage: https://example.invalid/x \nend"), false, &link);
        QCOMPARE(link, QStringLiteral("https://example.invalid/x"));
        QCOMPARE(html,
                 QStringLiteral("Tambrel<br>InterLinkage: <a style='color: rgb(0, 170, 255);' "
                                "href=\"https://example.invalid/x\">https://example.invalid/x</a> <br>end"));
        // A later text without the prefix keeps the link.
        AppConfig::linkedInfoHtml(QStringLiteral("no link here"), false, &link);
        QCOMPARE(link, QStringLiteral("https://example.invalid/x"));
        // The Chinese prefix in Chinese mode.
        QString cn;
        // Here the link runs to the end of the text, with no blank or line end after it.
        AppConfig::linkedInfoHtml(QString::fromUtf8("链接: http://a.invalid"), true, &cn);
        QCOMPARE(cn, QStringLiteral("http://a.invalid"));
        QCOMPARE(AppConfig::plainInfoText(QStringLiteral("a<br>b")), QStringLiteral("a\nb"));
    }
};

QTEST_GUILESS_MAIN(TestAppConfig)
#include "tst_appconfig.moc"
