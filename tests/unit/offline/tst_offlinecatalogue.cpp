// The readers of the offline device catalogue, over the small test catalogue and a few folders
// made on the spot.

#include "offline/offlinecatalogue.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kCatalogue = QStringLiteral(TL_TEST_DATA_DIR "/offline/catalogue");

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
}

QString configName(const QString &programText)
{
    return QJsonDocument::fromJson(programText.toUtf8()).object().value("name").toString(QStringLiteral("-"));
}

} // namespace

class TestOfflineCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void wholeCatalogue()
    {
        const QList<CatalogueType> types = OfflineCatalogue(kCatalogue).loadCatalogue();
        QCOMPARE(types.size(), 3);
        for (int i = 0; i < types.size(); ++i)
            QCOMPARE(types.at(i).type, i);
        QCOMPARE(types.at(0).displayName(true), QStringLiteral("接口"));
        QCOMPARE(types.at(1).displayName(false), QStringLiteral("Hosts"));
        QCOMPARE(types.at(0).iconPath, kCatalogue + QStringLiteral("/icon/接口"));
        QVERIFY(QFile::exists(types.at(0).iconPath));
        // A type whose folder and icon name lead out of the catalogue keeps its number only.
        QVERIFY(types.at(2).iconPath.isEmpty());
        QVERIFY(types.at(2).models.isEmpty());

        // In model-list order; the unlisted, missing and escaping folders give no model.
        const QList<CatalogueModel> &iface = types.at(0).models;
        QCOMPARE(iface.size(), 2);
        QCOMPARE(iface.at(0).devModel, QStringLiteral("DB2"));
        QCOMPARE(iface.at(1).devModel, QStringLiteral("PL2"));
        QCOMPARE(types.at(1).models.size(), 1);

        const CatalogueModel &db = iface.at(0);
        // File-name order without regard to case; "config-notes.txt" is no program.
        QCOMPARE(db.dspTexts.size(), 3);
        QCOMPARE(configName(db.dspTexts.at(0)), QStringLiteral("2_Speech"));
        QCOMPARE(configName(db.dspTexts.at(1)), QStringLiteral("-")); // the bare 96 kHz default
        QVERIFY(db.picturePath.endsWith(QLatin1String("/iface/dspbox/dspbox.png")));
        QCOMPARE(db.brand(true), QStringLiteral("样例"));
        QCOMPARE(db.describe(false), QStringLiteral("2 in 2 out with DSP"));
        QCOMPARE(iface.at(1).describe(false), QString());
        QCOMPARE(OfflineCatalogue::searchText(types.at(0), db, false),
                 QStringLiteral("Interfaces:DB2:Sample"));
        QCOMPARE(OfflineCatalogue::searchText(types.at(0), db, true), QStringLiteral("接口:DB2:样例"));

        const QJsonObject handOn =
            QJsonDocument::fromJson(types.at(1).models.first().handOnText.toUtf8()).object();
        QCOMPARE(handOn.value("type").toString(), QStringLiteral("1"));
        QCOMPARE(handOn.value("model").toString(), QStringLiteral("q128c0d"));
    }

    void folderContents()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString root = dir.path();
        // Program files by name order without case; the picture: the last png (a png is never a
        // program); other files and folders ignored.
        QVERIFY(writeFile(root + "/Config-B", R"({"name":"B"})"));
        QVERIFY(writeFile(root + "/config-x", R"({"name":"x"})"));
        QVERIFY(writeFile(root + "/Config-a", R"({"name":"a"})"));
        QVERIFY(writeFile(root + "/b.png", "png"));
        QVERIFY(writeFile(root + "/a.png", "png"));
        QVERIFY(writeFile(root + "/Config-c.png", "png"));
        QVERIFY(QDir(root).mkdir("Config-dir"));
        CatalogueModel model;
        QVERIFY(OfflineCatalogue::loadModelFolder(OfflineCatalogue::listFolder(root), 4, &model));
        QCOMPARE(model.dspTexts.size(), 2);
        QCOMPARE(configName(model.dspTexts.at(0)), QStringLiteral("a"));
        QCOMPARE(configName(model.dspTexts.at(1)), QStringLiteral("B"));
        QVERIFY(model.picturePath.endsWith(QLatin1String("/Config-c.png")));
        // No "config.dt": a model with empty texts whose hand-on holds only the type.
        QVERIFY(model.entryText.isEmpty() && model.devModel.isEmpty());
        QCOMPARE(model.handOnText, QStringLiteral(R"({"type":"4"})"));

        QVERIFY(!OfflineCatalogue::loadModelFolder({}, 0, &model));
        QVERIFY(OfflineCatalogue::listFolder(root + "/none").isEmpty());
        QCOMPARE(OfflineCatalogue::readTextFile(root + "/none"), QString());

        // A catalogue entry: numbers belong in texts.
        const CatalogueModel m = OfflineCatalogue::modelFromEntry(
            QStringLiteral(R"({"devModel":"X1","enBrand":"B","chNumRx":8,"chNumTx":"8"})"), {}, {}, 0);
        const QJsonObject handOn = QJsonDocument::fromJson(m.handOnText.toUtf8()).object();
        QCOMPARE(handOn.value("chNumRx").toInt(), 8); // handed on as it stands
        QCOMPARE(handOn.value("type").toString(), QStringLiteral("0"));
        QCOMPARE(m.brand(false), QStringLiteral("B"));
    }

    void typeListStates()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        bool empty = true;
        QVERIFY(OfflineCatalogue(dir.path()).readTypeList(&empty).isEmpty());
        QVERIFY(!empty);
        QVERIFY(writeFile(dir.path() + "/typeList.dt", ""));
        QVERIFY(OfflineCatalogue(dir.path()).readTypeList(&empty).isEmpty());
        QVERIFY(empty);
        QVERIFY(writeFile(dir.path() + "/typeList.dt", R"({"chTypeName":"a"})"));
        QVERIFY(OfflineCatalogue(dir.path()).readTypeList(&empty).isEmpty());
        QVERIFY(!empty);
        // A model list that is not JSON leaves its type without models.
        QVERIFY(writeFile(dir.path() + "/typeList.dt", R"([{"dir":"t"},{"dir":"u"}])"));
        QVERIFY(QDir(dir.path()).mkdir("t"));
        QVERIFY(writeFile(dir.path() + "/t/devList.dt", "[{"));
        const QList<CatalogueType> types = OfflineCatalogue(dir.path()).loadCatalogue(1);
        QCOMPARE(types.size(), 2);
        QVERIFY(types.at(0).models.isEmpty() && types.at(1).models.isEmpty());
    }

    void childPaths_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("inside");
        QTest::newRow("plain") << "iface" << true;
        QTest::newRow("nested") << "a/b" << true;
        QTest::newRow("back inside") << "a/../b" << true;
        QTest::newRow("absolute form") << "/etc" << true; // joined, it stays below the base
        QTest::newRow("empty") << "" << false;
        QTest::newRow("dot") << "." << false;
        QTest::newRow("parent") << ".." << false;
        QTest::newRow("out and in again") << "../catalogue/iface" << true;
        QTest::newRow("sibling prefix") << "../catalogue2" << false;
        QTest::newRow("deep escape") << "a/../../x" << false;
    }

    void childPaths()
    {
        QFETCH(QString, name);
        QTEST(!OfflineCatalogue::childPath(kCatalogue, name).isEmpty(), "inside");
    }
};

QTEST_GUILESS_MAIN(TestOfflineCatalogue)
#include "tst_offlinecatalogue.moc"
