// The offline project's autosave file: what reading it at the start of offline mode gives for a
// missing, empty, valid and broken file (a broken one is kept aside, never handed on to be
// overwritten), and a save that finds its folder gone.

#include "offline/autosavefile.h"
#include "offline/offlinedata.h"
#include "offline/offlinedevice.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <cstring>
#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef Q_OS_LINUX
#include <sched.h>
#include <sys/mount.h>
#endif

namespace {

const QByteArray kProject = R"({"devArray":[],"guiVersion":"1"})";

// An archive of five devices, as an earlier session saved it.
QByteArray fiveDevices()
{
    QByteArray devices;
    for (int i = 1; i <= 5; ++i) {
        if (i > 1)
            devices += ',';
        devices += R"({"devDetail":{"devId":"KVR208-)" + QByteArray::number(i) + R"(","devModel":"KVR208"},"devRoute":{}})";
    }
    return R"({"devArray":[)" + devices + R"(],"guiVersion":""})";
}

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

// A tmpfs of 64 KiB on dir, in a mount namespace of this process only (so nothing outlives it).
bool mountSmallDisk(const QString &dir, QString *why)
{
#ifdef Q_OS_LINUX
    const QByteArray path = QFile::encodeName(dir);
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", path.constData(), "tmpfs", 0, "size=64k") != 0) {
        *why = QString::fromLocal8Bit(strerror(errno));
        return false;
    }
    return true;
#else
    Q_UNUSED(dir);
    *why = QStringLiteral("Linux only");
    return false;
#endif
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

    // Something other than a file under the name (a FIFO would block the reader for good) is kept
    // aside like a broken file.
    void notAFileIsKeptAside_data()
    {
        QTest::addColumn<bool>("fifo");
        QTest::newRow("folder") << false;
        QTest::newRow("FIFO") << true;
    }

    void notAFileIsKeptAside()
    {
        QFETCH(bool, fifo);
        QTemporaryDir home;
        const QString path = home.filePath(QStringLiteral("config.dt"));
        if (fifo)
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else
            QVERIFY(QDir(home.path()).mkdir(QStringLiteral("config.dt")));

        std::future<AutosaveFile::ReadResult> reading =
            std::async(std::launch::async, [path] { return AutosaveFile::read(path); });
        if (reading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            // Let the blocked open go, so that the test ends.
            const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
            reading.wait();
            QFAIL("reading the autosave file blocked");
        }
        const AutosaveFile::ReadResult r = reading.get();
        QCOMPARE(int(r.outcome), int(AutosaveFile::ReadResult::KeptAside));
        QVERIFY(!r.tooLarge);
        QVERIFY(!QFileInfo::exists(path));
        const QFileInfo aside(r.asidePath);
        QCOMPARE(aside.absolutePath(), QFileInfo(path).absolutePath());
        QVERIFY(aside.exists());
        QCOMPARE(aside.isDir(), !fifo);
        QVERIFY(!aside.isFile());
    }

    // A symbolic link named config.dt is set aside like anything else that is no regular file: read
    // through it, and the saves would write wherever it points (a dangling one would have them
    // make that file, outside the documents folder). Then the saves write a regular file.
    void linkIsKeptAsideAndNeverWrittenThrough_data()
    {
        QTest::addColumn<bool>("dangling");
        QTest::addColumn<bool>("atSave"); // the link appears only after the read
        QTest::newRow("dangling link") << true << false;
        QTest::newRow("link to a project") << false << false;
        QTest::newRow("dangling link made before a save") << true << true;
        QTest::newRow("link to a project made before a save") << false << true;
    }

    void linkIsKeptAsideAndNeverWrittenThrough()
    {
        QFETCH(bool, dangling);
        QFETCH(bool, atSave);
        QTemporaryDir home;
        QTemporaryDir elsewhere;
        const QString folder = home.filePath(QStringLiteral("TambrelLink3"));
        QVERIFY(QDir(home.path()).mkpath(QStringLiteral("TambrelLink3")));
        const QString path = folder + QStringLiteral("/config.dt");
        const QString target = elsewhere.filePath(QStringLiteral("outside.dt"));
        if (!dangling)
            QVERIFY(writeFile(target, kProject));
        const auto link = [&] {
            return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()) == 0;
        };

        if (!atSave) {
            QVERIFY(link());
            const AutosaveFile::ReadResult r = AutosaveFile::read(path);
            QCOMPARE(int(r.outcome), int(AutosaveFile::ReadResult::KeptAside));
            QVERIFY(r.text.isEmpty());
            // The link itself was moved, beside where it was.
            QVERIFY(QFileInfo(r.asidePath).isSymLink());
            QCOMPARE(QFileInfo(r.asidePath).absolutePath(), QFileInfo(path).absolutePath());
            QVERIFY(!QFileInfo(path).exists() && !QFileInfo(path).isSymLink());
        } else {
            QCOMPARE(int(AutosaveFile::read(path).outcome), int(AutosaveFile::ReadResult::Created));
            QVERIFY(QFile::remove(path));
            QVERIFY(link());
        }
        QCOMPARE(QFileInfo::exists(target), !dangling);

        OfflineData project;
        QString error;
        QVERIFY2(AutosaveFile::save(&project, path, &error), qPrintable(error));
        const QFileInfo saved(path);
        QVERIFY(!saved.isSymLink());
        QVERIFY(saved.isFile());
        QVERIFY(OfflineData::checkFile(QString::fromUtf8(readFile(path))));
        // Nothing was made or changed where the link pointed.
        QCOMPARE(QFileInfo::exists(target), !dangling);
        if (!dangling)
            QCOMPARE(readFile(target), kProject);
        QCOMPARE(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(),
                 dangling ? 0 : 1);
        // The link is kept aside, not lost.
        int links = 0;
        for (const QFileInfo &entry : QDir(folder).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
            links += entry.isSymLink() ? 1 : 0;
        QCOMPARE(links, 1);
    }

    // A full disk: the old file stays whole, no temporary is left, and the reason is named.
    void fullDiskNamesTheReason()
    {
        QTemporaryDir home;
        QString why;
        if (!mountSmallDisk(home.path(), &why))
            QSKIP(qPrintable(QStringLiteral("no small disk to fill: ") + why));
        const auto unmount =
            qScopeGuard([&home] { ::umount2(QFile::encodeName(home.path()).constData(), MNT_DETACH); });
        const QString path = home.filePath(QStringLiteral("config.dt"));
        QString error;
        QVERIFY2(OfflineData::writeArchiveFile(path, QString::fromUtf8(kProject), &error), qPrintable(error));

        const QString large =
            QStringLiteral(R"({"devArray":[],"guiVersion":"%1"})").arg(QString(256 * 1024, QLatin1Char('x')));
        QVERIFY(!OfflineData::writeArchiveFile(path, large, &error));
        QCOMPARE(error, QCoreApplication::translate("OfflineData", "磁盘空间不足"));
        QCOMPARE(readFile(path), kProject);
        QCOMPARE(QDir(home.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("config.dt")});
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

    // A project that is not the file's (started afresh, or replaced by an import) leaves the
    // saved project alone while it is empty; its first write keeps that project beside the file.
    void sessionKeepsTheSavedProject_data()
    {
        QTest::addColumn<QByteArray>("saved");
        QTest::addColumn<bool>("keptBeside");
        QTest::newRow("five devices") << fiveDevices() << true;
        QTest::newRow("not a project") << QByteArray("{\"devArray\":[1") << true;
        QTest::newRow("project without devices") << kProject << false;
        QTest::newRow("empty file") << QByteArray() << false;
    }

    void sessionKeepsTheSavedProject()
    {
        QFETCH(QByteArray, saved);
        QFETCH(bool, keptBeside);
        QTemporaryDir home;
        const QString path = home.filePath(QStringLiteral("config.dt"));
        QVERIFY(writeFile(path, saved));
        AutosaveFile::Session session;
        session.startedAfresh();
        OfflineData project;
        QVERIFY(!session.wanted(&project));
        QVERIFY(!session.wanted(nullptr));
        // Even an explicit save writes nothing for the empty project.
        const AutosaveFile::Session::Result empty = session.save(&project, path);
        QVERIFY(empty.skipped);
        QVERIFY(!empty.written);
        QCOMPARE(readFile(path), saved);
        QCOMPARE(QDir(home.path()).entryList(QDir::Files), QStringList{QStringLiteral("config.dt")});

        auto *dev = new Device_t;
        dev->devId = QStringLiteral("NEW-1");
        project.insertDevice(dev, 0);
        QVERIFY(session.wanted(&project));
        const AutosaveFile::Session::Result first = session.save(&project, path);
        QVERIFY2(first.written, qPrintable(first.error));
        QCOMPARE(OfflineData::listArchiveDevices(QString::fromUtf8(readFile(path))).value(0).devId,
                 QStringLiteral("NEW-1"));
        const QStringList beside =
            QDir(home.path()).entryList({QStringLiteral("config-*.dt")}, QDir::Files);
        QCOMPARE(beside.size(), keptBeside ? 1 : 0);
        QCOMPARE(first.keptAside.isEmpty(), !keptBeside);
        if (keptBeside) {
            QCOMPARE(first.keptAside, QDir(home.path()).filePath(beside.first()));
            QCOMPARE(readFile(first.keptAside), saved);
        }
        // From now on the file is the project's: later saves replace it, keep nothing more, and
        // an empty project is written too (the user deleted the devices).
        QVERIFY(session.projectsFile());
        project.removeDevice(dev);
        QVERIFY(session.wanted(&project));
        const AutosaveFile::Session::Result second = session.save(&project, path);
        QVERIFY(second.written);
        QVERIFY(second.keptAside.isEmpty());
        QCOMPARE(OfflineData::listArchiveDevices(QString::fromUtf8(readFile(path))).size(), 0);
        QCOMPARE(QDir(home.path()).entryList({QStringLiteral("config-*.dt")}, QDir::Files).size(),
                 keptBeside ? 1 : 0);
    }

    // The project read from the file writes over it as before, empty or not.
    void sessionFromTheFileWritesOverIt()
    {
        QTemporaryDir home;
        const QString path = home.filePath(QStringLiteral("config.dt"));
        QVERIFY(writeFile(path, fiveDevices()));
        AutosaveFile::Session session;
        session.startedFromFile();
        OfflineData project;
        QVERIFY(session.wanted(&project));
        QVERIFY(session.save(&project, path).written);
        QCOMPARE(OfflineData::listArchiveDevices(QString::fromUtf8(readFile(path))).size(), 0);
        QCOMPARE(QDir(home.path()).entryList(QDir::Files), QStringList{QStringLiteral("config.dt")});
    }
};

QTEST_GUILESS_MAIN(TestAutosaveFile)
#include "tst_autosavefile.moc"
