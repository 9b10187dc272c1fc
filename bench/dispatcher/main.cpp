// Registers 1024 devices (library record and registry record each) and feeds the reply
// dispatcher a mix of device replies from random devices, as the receive thread would: each
// reply is tied to its device, updates its record under the registry's lock and is handed to a
// receiver in another thread by queued signal. Prints replies per second, by wall time and by
// the dispatching thread's own CPU time (one core). With "asked", each reply follows the request
// that asks for it, sent through sendUdp (noted in the device's account, as the program sends),
// so every reply passes the checks of what was asked; the time then covers both. The peak
// memory is printed too.
//
// bench_dispatcher [seconds, default 3] [asked]

#include "core/coreevents.h"
#include "core/deviceeventhandler.h"
#include "core/deviceregistry.h"
#include "core/replydispatcher.h"
#include "pvo_lib/DevManager.h"
#include "pvo_lib/libhooks.h"
#include "../common/procmeasure.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QThread>
#include <QVector>

#include <atomic>
#include <cstdio>
#include <ctime>

namespace {

constexpr int kDevices = 1024;

uint32_t deviceIp(int i)
{
    return (10u << 24) | (2u << 16) | uint32_t(i + 1); // numbers only: nothing is sent
}

double threadCpuSeconds()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Counts the forwarded replies in its own thread.
class Receiver : public QObject
{
public:
    std::atomic<long> received{0};
    void take(const QString &) { ++received; }
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
    const bool asked = argc > 2 && qstrcmp(argv[2], "asked") == 0;
    // The dispatcher's debug lines would measure the terminal.
    QLoggingCategory::setFilterRules(QStringLiteral("tl.*.debug=false"));

    setSendUdpHook([](const char *, int length, uint32_t, uint16_t) { return length; });
    setNotifyHook(nullptr);

    for (int i = 0; i < kDevices; ++i) {
        const QJsonObject a{{"ops", "iAmTambrel"},
                            {"devId", QStringLiteral("BENCH-%1").arg(i, 4, 10, QLatin1Char('0'))},
                            {"name", QStringLiteral("Stage box %1").arg(i)},
                            {"ip", QString::fromLatin1(ipToText(deviceIp(i)))},
                            {"port", "9998"},
                            {"chNumRx", "64"},
                            {"chNumTx", "64"},
                            {"phyChNumRx", "8"},
                            {"phyChNumTx", "8"},
                            {"sampleRate", "48000"},
                            {"sampleByteNum", "3"},
                            {"myClkId", "00-1d-c1-ff-fe-00-00-01"},
                            {"gmClkId", "00-1d-c1-ff-fe-00-00-01"},
                            {"model", "kvr208"}};
        const QByteArray text = QJsonDocument(a).toJson(QJsonDocument::Compact);
        userCallLib_handleUdp_mcast(text.constData(), text.size(), deviceIp(i), 9996);
        const QString devId = a.value(QLatin1String("devId")).toString();
        g_deviceRegistry->insertDevDetail(DeviceEventHandler::newRecord(*findDevRecordByDevId(devId)));
    }
    if (g_deviceRegistry->devDetailListCopy().size() != kDevices) {
        std::fprintf(stderr, "bench_dispatcher: devices not registered\n");
        return 1;
    }

    QThread receiverThread;
    Receiver receiver;
    receiver.moveToThread(&receiverThread);
    QObject::connect(coreEvents(), &CoreEvents::signal_recv_message, &receiver, &Receiver::take,
                     Qt::QueuedConnection);
    receiverThread.start();

    // What devices answer most: levels, settings, names, versions.
    const QVector<QByteArray> replies = {
        R"({"ops":"getAllVolumeDbRx","idStart":"0","idNext":"16","result":"succ","arr":["-20.5","-18.0","-60.0","-61.2","-19.9","-20.1","-35.0","-40.0","-20.5","-18.0","-60.0","-61.2","-19.9","-20.1","-35.0","-40.0"]})",
        R"({"ops":"setChNameTx","id":"12","name":"Vocal 12","result":"succ"})",
        R"({"ops":"getVersion","version":"3.1.4-b7","oemCode":"","sampleRateArr":"44100,48000,96000","packetTimeDivArr":"1000,2000,4000","ptpPriority":"128","ptpDomain":"0","ptpDscp":"46","result":"succ"})",
        R"({"ops":"setDevName","name":"Stage left","result":"succ"})",
        R"({"ops":"getAllPhyMuteRx","idStart":"0","idNext":"8","arr":["0","1","0","0","1","0","0","0"],"result":"succ"})",
        R"({"ops":"getDebugInfo","model":"kvr208","temp":"43.2","result":"succ"})",
        R"({"ops":"setSampleRate","result":"succ"})",
        R"({"ops":"getIp","fixedIp":"1","ip":"10.2.0.9/16","gw":"10.2.0.1","dns":"10.2.0.1","result":"succ"})",
    };

    // The request each reply answers.
    const QVector<QByteArray> requests = {
        R"({"ops":"getAllVolumeDbRx","idStart":"0"})",
        R"({"ops":"setChNameTx","id":"12","name":"Vocal 12"})",
        R"({"ops":"getVersion"})",
        R"({"ops":"setDevName","name":"Stage left"})",
        R"({"ops":"getAllPhyMuteRx","idStart":"0"})",
        R"({"ops":"getDebugInfo"})",
        R"({"ops":"setSampleRate","sampleRate":"48000"})",
        R"({"ops":"getIp"})",
    };

    QVector<uint32_t> senders(4096);
    for (uint32_t &ip : senders)
        ip = deviceIp(int(QRandomGenerator::global()->bounded(kDevices)));

    long handled = 0;
    QElapsedTimer wall;
    const double cpuStart = threadCpuSeconds();
    wall.start();
    while (wall.elapsed() < qint64(seconds * 1000)) {
        for (int k = 0; k < 1024; ++k, ++handled) {
            const int which = int(handled % replies.size());
            const uint32_t sender = senders.at(int(handled % senders.size()));
            if (asked)
                sendUdp(requests.at(which).constData(), requests.at(which).size(), sender, 9998);
            const QByteArray &r = replies.at(which);
            ReplyDispatcher::handleUdpUnicast(r.constData(), r.size(), sender, 9998);
        }
    }
    const double wallSeconds = double(wall.nsecsElapsed()) / 1e9;
    const double cpuSeconds = threadCpuSeconds() - cpuStart;

    // Let the receiver take every queued reply before counting it.
    QElapsedTimer drain;
    drain.start();
    while (receiver.received.load() < handled && drain.elapsed() < 30000)
        QThread::msleep(10);
    receiverThread.quit();
    receiverThread.wait();

    std::printf("replies asked for:                %s\n", asked ? "yes" : "no");
    std::printf("devices registered:               %d\n", kDevices);
    std::printf("replies handled:                  %ld (forwarded and received: %ld)\n", handled,
                receiver.received.load());
    std::printf("replies per second (wall):        %.0f\n", double(handled) / wallSeconds);
    std::printf("replies per second (thread CPU):  %.0f\n", double(handled) / cpuSeconds);
    std::printf("microseconds per reply (CPU):     %.2f\n", cpuSeconds * 1e6 / double(handled));
    std::printf("peak memory (kB):                 %ld\n", bench::statusKb("VmHWM:"));
    return 0;
}
