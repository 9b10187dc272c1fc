// Files the user picks that are no regular files: a named pipe would hold the GUI thread in
// open() for good, a device never ends. Every reader of a picked file (one program, all programs,
// FIR coefficients, a project archive) refuses them unopened with its own "not a valid file"
// outcome, and still reads a regular file reached through a symbolic link.

#include "dsp/programs/core/programfiles.h"
#include "dsp/response/fircoefreader.h"
#include "offline/offlinedata.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What each reader gives for a path, by the name of its outcome.
QString outcomeOf(const QString &reader, const QString &path)
{
    if (reader == QLatin1String("program")) {
        switch (readProgramFile(path).outcome) {
        case ProgramFile::Ok: return QStringLiteral("Ok");
        case ProgramFile::CannotOpen: return QStringLiteral("CannotOpen");
        case ProgramFile::NotAFile: return QStringLiteral("NotAFile");
        case ProgramFile::NotJson: return QStringLiteral("NotJson");
        case ProgramFile::NotProgram: return QStringLiteral("NotProgram");
        }
    } else if (reader == QLatin1String("all programs")) {
        switch (readProgramListFile(path).outcome) {
        case ProgramListFile::Ok: return QStringLiteral("Ok");
        case ProgramListFile::CannotOpen: return QStringLiteral("CannotOpen");
        case ProgramListFile::NotAFile: return QStringLiteral("NotAFile");
        case ProgramListFile::NotJson: return QStringLiteral("NotJson");
        case ProgramListFile::NoPrograms: return QStringLiteral("NoPrograms");
        case ProgramListFile::RefusedNames: return QStringLiteral("RefusedNames");
        }
    } else if (reader == QLatin1String("FIR coefficients")) {
        QString text;
        switch (FirCoefReader::readCoefFile(path, &text)) {
        case FirCoefReader::FileRead::Ok: return QStringLiteral("Ok");
        case FirCoefReader::FileRead::OpenFailed: return QStringLiteral("OpenFailed");
        case FirCoefReader::FileRead::TooLarge: return QStringLiteral("TooLarge");
        }
    } else if (reader == QLatin1String("project archive")) {
        QString text;
        switch (OfflineData::readArchiveFile(path, &text)) {
        case OfflineData::FileRead::Ok: return QStringLiteral("Ok");
        case OfflineData::FileRead::CannotOpen: return QStringLiteral("CannotOpen");
        case OfflineData::FileRead::TooLarge: return QStringLiteral("TooLarge");
        }
    }
    return QStringLiteral("?");
}

// A file each reader takes.
QByteArray goodContent(const QString &reader)
{
    if (reader == QLatin1String("program"))
        return R"({"config":{"version":"4"},"name":"hall"})";
    if (reader == QLatin1String("all programs")) {
        const QByteArray reply = R"({"config":{"version":"4"},"name":"01_hall"})";
        return QJsonDocument(QJsonArray{QString::fromUtf8(reply)}).toJson(QJsonDocument::Compact);
    }
    if (reader == QLatin1String("FIR coefficients"))
        return "0.1\n-0.2\n0.3\n";
    return R"({"devArray":[],"guiVersion":""})";
}

bool makeLink(const QString &target, const QString &link)
{
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0;
}

} // namespace

class TestHostileFiles : public QObject
{
    Q_OBJECT

private slots:
    void pickedFiles_data()
    {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected");
        struct Reader
        {
            const char *name;
            const char *notAFile;   // the reader's "not a valid file" outcome
            const char *cannotOpen; // a name that leads nowhere
        };
        const Reader readers[] = {
            {"program", "NotAFile", "CannotOpen"},
            {"all programs", "NotAFile", "CannotOpen"},
            {"FIR coefficients", "OpenFailed", "OpenFailed"},
            {"project archive", "CannotOpen", "CannotOpen"},
        };
        for (const Reader &r : readers) {
            for (const char *kind : {"pipe", "link to a pipe", "device", "link to a device", "folder"})
                QTest::addRow("%s: %s", r.name, kind) << r.name << kind << r.notAFile;
            QTest::addRow("%s: dangling link", r.name) << r.name << "dangling link" << r.cannotOpen;
            QTest::addRow("%s: link to a file", r.name) << r.name << "link to a file" << "Ok";
        }
    }

    void pickedFiles()
    {
        QFETCH(QString, reader);
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString pipe = dir.filePath(QStringLiteral("pipe.dt"));
        const QString picked = dir.filePath(QStringLiteral("picked.dt"));
        QString path = picked;
        if (kind == QLatin1String("pipe")) {
            QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
            path = pipe;
        } else if (kind == QLatin1String("link to a pipe")) {
            QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
            QVERIFY(makeLink(pipe, picked));
        } else if (kind == QLatin1String("device")) {
            path = QStringLiteral("/dev/zero");
            if (!QFileInfo::exists(path))
                QSKIP("no /dev/zero");
        } else if (kind == QLatin1String("link to a device")) {
            if (!QFileInfo::exists(QStringLiteral("/dev/null")))
                QSKIP("no /dev/null");
            QVERIFY(makeLink(QStringLiteral("/dev/null"), picked));
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("picked.dt")));
        } else if (kind == QLatin1String("dangling link")) {
            QVERIFY(makeLink(dir.filePath(QStringLiteral("gone.dt")), picked));
        } else {
            const QString real = dir.filePath(QStringLiteral("real.dt"));
            QFile file(real);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.write(goodContent(reader)) > 0);
            file.close();
            QVERIFY(makeLink(real, picked));
        }

        // In a thread of its own, so that a reader that blocks fails the test instead of hanging it.
        std::future<QString> reading =
            std::async(std::launch::async, [reader, path] { return outcomeOf(reader, path); });
        if (reading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            // A writer that comes and goes lets the blocked open() return (at the end of the pipe).
            const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
            reading.wait();
            QFAIL("the reader blocked on the file");
        }
        QCOMPARE(reading.get(), expected);
    }
};

QTEST_GUILESS_MAIN(TestHostileFiles)
#include "tst_hostilefiles.moc"
