// Time and peak memory of loading small hostile project files and DSP programs, and of the save
// that follows: what a few hundred bytes can make the program do.
// Usage: bench_hostilefiles [case]   cases: counts, aecnodes, program, streams, largefile (default: all)

#include "dsp/model/cdevicedspdata.h"
#include "offline/offlinedata.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>

namespace {

long peakKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

QString archiveOf(const QString &device)
{
    return QStringLiteral(R"({"devArray":[{%1}],"guiVersion":""})").arg(device);
}

// One device of a DSP model claiming 4096 channels of every kind, with one empty configuration.
QString countsArchive()
{
    return archiveOf(QStringLiteral(
        R"("devDetail":{"devId":"K-1","model":"kvr208","chNumRx":"4096","chNumTx":"4096","phyChNumRx":"4096",)"
        R"("phyChNumTx":"4096","usbInNum":"4096","usbOutNum":"4096"},"devRoute":{},"dsp":{"dspArr":[{}]})"));
}

// A configuration of about 390 KB of echo-cancellation nodes on a bank of 4096 inputs.
QString aecArchive()
{
    const QString nodes = QStringLiteral(R"({"type":"2"},)").repeated(30000);
    return archiveOf(QStringLiteral(R"("devDetail":{"devId":"K-1","model":"kvr208","chNumRx":"4096"},)"
                                    R"("devRoute":{},"dsp":{"dspArr":[{"config":{"nodeArr":[%1{}]}}]})")
                         .arg(nodes));
}

// An old-format program whose first node claims 4096 ports, with the same nodes.
QString aecProgram()
{
    const QString nodes = QStringLiteral(R"({"type":"2"},)").repeated(30000);
    return QStringLiteral(
               R"({"nodeArr":[{"type":"0","portNum":"4096"},%1{"type":"1"},{"type":"0","portNum":"2"}]})")
        .arg(nodes);
}

// 100,000 empty own streams.
QString streamsArchive()
{
    const QString many = QStringLiteral("{},").repeated(99999) + QStringLiteral("{}");
    return archiveOf(
        QStringLiteral(R"("devDetail":{"devId":"K-1","chNumTx":"8","mcastList":[%1]},"devRoute":{})")
            .arg(many));
}

void runArchive(const char *name, const QString &archive, bool save)
{
    QElapsedTimer clock;
    clock.start();
    OfflineData project;
    project.loadDevArray(archive);
    const qint64 loadMs = clock.elapsed();
    qint64 saved = 0;
    if (save)
        saved = project.saveToJson().toUtf8().size();
    std::printf("%-9s file %7lld bytes  load %7lld ms  save %7lld ms, %10lld bytes  peak %8ld KB\n", name,
                static_cast<long long>(archive.toUtf8().size()), static_cast<long long>(loadMs),
                static_cast<long long>(clock.elapsed() - loadMs), static_cast<long long>(saved), peakKb());
}

void runProgram(const char *name, const QString &program)
{
    QElapsedTimer clock;
    clock.start();
    CDeviceDspData d;
    const bool read = d.fromProgramJson(program);
    const qint64 readMs = clock.elapsed();
    const qint64 written = read ? d.toJson().toUtf8().size() : 0;
    std::printf("%-9s file %7lld bytes  read %7lld ms (%s)  write %7lld ms, %10lld bytes  peak %8ld KB\n",
                name, static_cast<long long>(program.toUtf8().size()), static_cast<long long>(readMs),
                read ? "taken" : "refused", static_cast<long long>(clock.elapsed() - readMs),
                static_cast<long long>(written), peakKb());
}

// A file with a device name of 100 MB (written in pieces, so the bench itself stays small): the
// refusal before reading, then what reading it whole and loading it costs.
void runLargeFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.odt"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write(R"({"devArray":[{"devDetail":{"devId":"K-1","devName":")");
        const QByteArray piece(1024 * 1024, 'x');
        for (int i = 0; i < 100; ++i)
            file.write(piece);
        file.write(R"("},"devRoute":{}}],"guiVersion":""})");
    }
    const long long size = QFile(path).size();
    QElapsedTimer clock;
    clock.start();
    QString text;
    const bool refused = OfflineData::readArchiveFile(path, &text) == OfflineData::FileRead::TooLarge;
    std::printf("largefile file %lld bytes  %s in %lld ms  peak %8ld KB\n", size,
                refused ? "refused" : "read", static_cast<long long>(clock.elapsed()), peakKb());
    clock.restart();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    text = QString::fromUtf8(file.readAll());
    file.close();
    OfflineData project;
    if (OfflineData::checkFile(text))
        project.loadDevArray(text);
    std::printf("largefile read whole and loaded: %d device(s) in %lld ms  peak %8ld KB\n",
                project.deviceCount(), static_cast<long long>(clock.elapsed()), peakKb());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.warning=false"));
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    std::printf("peak before: %ld KB\n", peakKb());
    if (only.isEmpty() || only == QLatin1String("counts"))
        runArchive("counts", countsArchive(), true);
    if (only.isEmpty() || only == QLatin1String("aecnodes"))
        runArchive("aecnodes", aecArchive(), false);
    if (only.isEmpty() || only == QLatin1String("program"))
        runProgram("program", aecProgram());
    if (only.isEmpty() || only == QLatin1String("streams"))
        runArchive("streams", streamsArchive(), false);
    if (only.isEmpty() || only == QLatin1String("largefile"))
        runLargeFile();
    return 0;
}
