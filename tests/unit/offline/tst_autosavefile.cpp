// The offline project's autosave file: what reading it at the start of offline mode gives for a
// missing, empty, valid and broken file (a broken one is kept aside, never handed on to be
// overwritten), and a save that finds its folder gone.

#include "offline/autosavefile.h"
#include "offline/offlinedata.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QByteArray kProject = R"({"devArray":[],"guiVersion":"1"})";

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestAutosaveFile : public QObject
{
    Q_OBJECT

private slots:
    void read_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("text");

        QTest::newRow("missing: made empty")
            << false << QByteArray() << int(AutosaveFile::ReadResult::Created) << QString();
        QTest::newRow("empty: a new project")
            << true << QByteArray() << int(AutosaveFile::ReadResult::Loaded) << QString();
        QTest::newRow("blank lines: a new project")
            << true << QByteArray("\n \r\n") << int(AutosaveFile::ReadResult::Loaded) << QString();
        QTest::newRow("project") << true << kProject << int(AutosaveFile::ReadResult::Loaded)
                                 << QString::fromUtf8(kProject);
        QTest::newRow("cut off") << true << kProject.left(20) << int(AutosaveFile::ReadResult::KeptAside)
                                 << QString();
        QTest::newRow("other JSON") << true << QByteArray(R"({"devices":[]})")
                                    << int(AutosaveFile::ReadResult::KeptAside) << QString();
        QTest::newRow("device without route") << true << QByteArray(R"({"devArray":[{"devDetail":{}}]})")
                                              << int(AutosaveFile::ReadResult::KeptAside) << QString();
    }

    void read()
    {
        QFETCH(bool, exists);
        QFETCH(QByteArray, content);
        QFETCH(int, outcome);
        QFETCH(QString, text);
        QTemporaryDir home;
        // The folder itself may be missing (nothing made it yet).
        const QString path = home.filePath(QStringLiteral("TambrelLink3/config.dt"));
        if (exists) {
            QVERIFY(QDir(home.path()).mkpath(QStringLiteral("TambrelLink3")));
            QVERIFY(writeFile(path, content));
        }

        const AutosaveFile::ReadResult r = AutosaveFile::read(path);
        QCOMPARE(int(r.outcome), outcome);
        QCOMPARE(r.text, text);
        if (r.outcome == AutosaveFile::ReadResult::KeptAside) {
            // Moved, whole, to a name of its own in the same folder; the next save cannot touch it.
            QVERIFY(!QFile::exists(path));
            QCOMPARE(QFileInfo(r.asidePath).absolutePath(), QFileInfo(path).absolutePath());
            QVERIFY(QFileInfo(r.asidePath).fileName().startsWith(QLatin1String("config-")));
            QVERIFY(r.asidePath.endsWith(QLatin1String(".dt")));
            QCOMPARE(readFile(r.asidePath), content);
        } else {
            QVERIFY(QFile::exists(path));
            QCOMPARE(readFile(path), content);
        }
    }

    void brokenFilesKeptAsideTwiceInOneSecondBothStay()
    {
        QTemporaryDir home;
        const QString path = home.filePath(QStringLiteral("config.dt"));
        QVERIFY(writeFile(path, "first"));
        const AutosaveFile::ReadResult one = AutosaveFile::read(path);
        QVERIFY(writeFile(path, "second"));
        const AutosaveFile::ReadResult two = AutosaveFile::read(path);
        QCOMPARE(int(one.outcome), int(AutosaveFile::ReadResult::KeptAside));
        QCOMPARE(int(two.outcome), int(AutosaveFile::ReadResult::KeptAside));
        QVERIFY(one.asidePath != two.asidePath);
        QCOMPARE(readFile(one.asidePath), QByteArray("first"));
        QCOMPARE(readFile(two.asidePath), QByteArray("second"));
    }

    // Above the archive limit the file is not read, and kept aside whole for the user.
    void tooLargeIsKeptAsideUnread()
    {
        QTemporaryDir home;
        const QString path = home.filePath(QStringLiteral("config.dt"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.resize(OfflineData::kMaxArchiveFileBytes + 1)); // sparse
        }
        const AutosaveFile::ReadResult r = AutosaveFile::read(path);
        QCOMPARE(int(r.outcome), int(AutosaveFile::ReadResult::KeptAside));
        QVERIFY(r.tooLarge);
        QVERIFY(r.text.isEmpty());
        QVERIFY(!QFile::exists(path));
        QCOMPARE(QFileInfo(r.asidePath).size(), OfflineData::kMaxArchiveFileBytes + 1);

        QVERIFY(writeFile(path, "broken"));
        QVERIFY(!AutosaveFile::read(path).tooLarge);
    }

    void noFolderPossibleLeavesNothingLoaded()
    {
        QTemporaryDir home;
        // A file where the folder should be.
        QVERIFY(writeFile(home.filePath(QStringLiteral("TambrelLink3")), "x"));
        const AutosaveFile::ReadResult r =
            AutosaveFile::read(home.filePath(QStringLiteral("TambrelLink3/config.dt")));
        QCOMPARE(int(r.outcome), int(AutosaveFile::ReadResult::Unavailable));
        QVERIFY(!r.error.isEmpty());
        QVERIFY(r.text.isEmpty());
    }

    void saveMakesTheFolderAgain()
    {
        QTemporaryDir home;
        const QString folder = home.filePath(QStringLiteral("TambrelLink3"));
        const QString path = folder + QStringLiteral("/config.dt");
        OfflineData project;
        QString error;
        QVERIFY(!QDir(folder).exists());
        QVERIFY2(AutosaveFile::save(&project, path, &error), qPrintable(error));
        QVERIFY(OfflineData::checkFile(QString::fromUtf8(readFile(path))));
        // The folder removed while the program runs.
        QVERIFY(QDir(folder).removeRecursively());
        QVERIFY2(AutosaveFile::save(&project, path, &error), qPrintable(error));
        QVERIFY(OfflineData::checkFile(QString::fromUtf8(readFile(path))));
        // Nothing else is left in the folder (no temporary file).
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("config.dt")});
    }
};

QTEST_GUILESS_MAIN(TestAutosaveFile)
#include "tst_autosavefile.moc"
