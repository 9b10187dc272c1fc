// Switched-off devices: the real main window (offscreen) beside two live simulated devices in the
// network test bed, first alone, then with N devices registered that announced once from
// addresses no host answers ARP for any more (what is sent there waits in the kernel's neighbour
// queue, charged to the socket's send buffer). For each stage it prints
//   - the live device's level polls a second with its channel page open,
//   - the user's mutes on that page that reached the device, of those made,
//   - the GUI thread's longest stall during DSP program actions (save, load, save, delete on the
//     program page of the other live device, each waited for until its answer is shown), and
//     what the GUI thread was waiting in at its longest stall (its kernel wait channel),
//   - the unicast socket's sends over the stage (the second from the end of the bulk stage
//     below): sent, reads held back for silent devices, tries the system refused for a full
//     buffer, datagrams sent later from the backlog, reads given up, changes not sent (the user
//     was told), refused for good.
//
// Then the bulk stage, twice, as the user's first changes to the live devices in half a minute (the
// controller knows how fast they answer only from their reads): 20 changes to each switched-off
// device as fast as they are made, then 44 changes on the two live devices (mutes on the channel
// page of one, mutes through the windows' request door for the other, 50 ms apart); it prints the
// live changes that arrived, those lost and how many of them no box names (told to nobody), the
// devices the user was told a change was not sent to (live ones among them) and the boxes open. Then
// the stage above again with the switched-off devices.
//
// The live devices answer as a network does: their reads at once, their table reads after 50 ms to
// [answer ms] (drawn for each, so answers leave out of order), their changes after [answer ms] on
// average (from a fifth to twice that, drawn for each: a later answer may overtake an earlier one),
// and each change's answer twice. Default 0: everything at once.
//
// tests/bed/netbed.sh build/benchbin/bench_silentdevices [silent devices, default 20] [rounds of
// program actions, default 3] [answer ms, default 0]

#include "app/appglobals.h"
#include "app/settingskeys.h"
#include "bedfixture.h"
#include "core/deviceregistry.h"
#include "core/coreevents.h"
#include "core/destinationpacing.h"
#include "core/mythread.h"
#include "core/requestdispatcher.h"
#include "devicewindow/devicewindow.h"
#include "devicewindow/devicewindowform.h"
#include "devicewindow/devwin.h"
#include "dialoganswerer.h"
#include "dsp/programs/dspprogramform.h"
#include "dsp/programs/programitemform.h"
#include "dsp/window/devdspdialog.h"
#include "dsp/window/devdspdialogform.h"
#include "shell/informationdialog.h"
#include "shell/managerbt.h"
#include "inputanswerer.h"
#include "mainwindow.h"
#include "silentdevices.h"
#include "volume/channelvoice.h"
#include "volume/formchannelvoice.h"

#include "../common/offscreenargs.h"
#include "../common/procmeasure.h"
#include "../common/stallwatch.h"

#include <QApplication>
#include <QButtonGroup>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <random>
#include <thread>

namespace {

const QString kVol = QStringLiteral("VOL-0A01");
const QString kPrg = QStringLiteral("PRG-0B01");
const char *const kLevelPolls[] = {"getAllPhyVolumeDbRx", "getAllPhyVolumeDbTx", "getAllVolumeDbRx",
                                   "getAllVolumeDbTx"};
constexpr int kWaitMs = 30000;

// Watches the GUI thread from outside: while it has not come back to its events for 50 ms, its
// kernel wait channel is sampled; the one seen most in the longest stall is kept.
class WaitSampler
{
public:
    explicit WaitSampler(pid_t guiTid) : m_path("/proc/self/task/" + std::to_string(guiTid) + "/wchan")
    {
        m_thread = std::thread([this] { run(); });
    }
    ~WaitSampler()
    {
        m_stop = true;
        m_thread.join();
    }
    // Called on the GUI thread by a 5 ms timer.
    void beat() { m_beatNs = clockNs(); }
    void reset()
    {
        std::lock_guard<std::mutex> l(m_lock);
        m_longestNs = 0;
        m_longestWait.clear();
    }
    std::string longestWait()
    {
        std::lock_guard<std::mutex> l(m_lock);
        return m_longestWait.empty() ? std::string("-") : m_longestWait;
    }

private:
    static int64_t clockNs()
    {
        timespec ts;
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
    }
    void run()
    {
        std::map<std::string, int> seen;
        int64_t stallStart = 0;
        while (!m_stop) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            const int64_t beat = m_beatNs;
            const int64_t now = clockNs();
            if (beat == 0 || now - beat < 50000000) {
                if (stallStart != 0)
                    closeStall(seen, now - stallStart);
                stallStart = 0;
                continue;
            }
            if (stallStart == 0) {
                stallStart = beat;
                seen.clear();
            }
            std::ifstream f(m_path);
            std::string wchan;
            std::getline(f, wchan);
            ++seen[wchan.empty() || wchan == "0" ? std::string("running") : wchan];
        }
    }
    void closeStall(std::map<std::string, int> &seen, int64_t lengthNs)
    {
        std::lock_guard<std::mutex> l(m_lock);
        if (lengthNs <= m_longestNs)
            return;
        m_longestNs = lengthNs;
        int most = 0;
        for (const auto &s : seen) {
            if (s.second > most) {
                most = s.second;
                m_longestWait = s.first;
            }
        }
    }

    std::string m_path;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int64_t> m_beatNs{0};
    std::mutex m_lock;
    int64_t m_longestNs = 0;
    std::string m_longestWait;
};

struct Stage
{
    double pollsPerSecond = 0;
    int mutesMade = 0;
    int mutesArrived = 0;
    int actions = 0;
    int actionsAnswered = 0;
    double stallMs = 0;
    std::string stallWait;
    MyThread::SendCounters sends;
};

class Bench
{
public:
    DevsimRun sim;
    MainWindow *main = nullptr;
    channelVoice *voice = nullptr;
    DspProgramForm *programs = nullptr;

    int count(const QString &devId, const char *ops) const
    {
        return sim.entries(QStringLiteral("in"), devId, QLatin1String(ops)).size();
    }

    int levelPolls() const
    {
        int n = 0;
        for (const char *ops : kLevelPolls)
            n += count(kVol, ops);
        return n;
    }

    bool open()
    {
        main->slot_showDevWindow(kVol);
        DevWin *vol = main->devWindow(kVol);
        if (!vol)
            return false;
        DeviceWindow *dw = vol->deviceWindow();
        dw->pageButtons()->button(4)->click();
        voice = dw->voicePage();

        main->slot_showDevWindow(kPrg);
        DevWin *prg = main->devWindow(kPrg);
        if (!prg)
            return false;
        DeviceWindow *pw = prg->deviceWindow();
        if (!DevsimRun::waitFor([pw] { return pw->form().dsp_bt->isVisible(); }, kWaitMs))
            return false;
        pw->form().dsp_bt->click();
        DevDspDialog *dsp = pw->dspWindow();
        if (!dsp)
            return false;
        dsp->form().pb_program->click();
        programs = dsp->form().pg_program;
        return DevsimRun::waitFor([this] { return programs->row(1)->getName() == QLatin1String("speech"); },
                                  kWaitMs) &&
               DevsimRun::waitFor([this] { return levelPolls() > 8; }, kWaitMs);
    }

    void click(const char *name)
    {
        programs->findChild<QPushButton *>(QLatin1String(name))->click();
    }

    // One action: what it sends, and what shows that its answer was taken.
    bool act(const char *button, int slot, const QString &typed, const char *ops,
             const std::function<bool()> &shown, InputAnswerer &input)
    {
        const int before = count(kPrg, ops);
        programs->checkIndex(slot);
        if (!typed.isEmpty())
            input.texts = QStringList{typed};
        click(button);
        return DevsimRun::waitFor([&] { return count(kPrg, ops) > before && shown(); }, kWaitMs);
    }

    // The sends are counted from before (taken before the silent devices came).
    Stage measure(int rounds, WaitSampler &sampler, const MyThread::SendCounters &before)
    {
        Stage s;

        const int polls0 = levelPolls();
        bench::runEvents(8000);
        s.pollsPerSecond = (levelPolls() - polls0) / 8.0;

        FormChannelVoice *strip = voice->strip(false, 1);
        const int mutes0 = count(kVol, "setPhyMuteRx");
        for (int i = 0; i < 10; ++i) {
            strip->muteButton()->click();
            ++s.mutesMade;
            bench::runEvents(300);
        }
        bench::runEvents(3000);
        s.mutesArrived = count(kVol, "setPhyMuteRx") - mutes0;

        InputAnswerer input;
        DialogAnswerer answers;
        StallWatch stall;
        sampler.reset();
        stall.start();
        for (int r = 0; r < rounds; ++r) {
            const QString hall = QStringLiteral("hall%1").arg(r);
            s.actions += 4;
            s.actionsAnswered +=
                act("pb_save", 3, hall, "saveToFile", [&] { return programs->row(3)->getName() == hall; }, input);
            s.actionsAnswered += act("pb_load", 3, QString(), "loadFromFile",
                                     [&] { return programs->currentLabel()->text() == QStringLiteral("3 ") + hall; },
                                     input);
            s.actionsAnswered +=
                act("pb_save", 5, QStringLiteral("tmp"), "saveToFile",
                    [&] { return programs->row(5)->getName() == QLatin1String("tmp"); }, input);
            s.actionsAnswered += act("pb_delete", 5, QString(), "deleteFile",
                                     [&] { return programs->row(5)->getName().isEmpty(); }, input);
        }
        s.stallMs = double(stall.longest()) / 1e6;
        bench::runEvents(100);
        s.stallWait = sampler.longestWait();

        const MyThread::SendCounters after = g_myThread->sendCounters();
        s.sends.sent = after.sent - before.sent;
        s.sends.heldReads = after.heldReads - before.heldReads;
        s.sends.refusedBySystem = after.refusedBySystem - before.refusedBySystem;
        s.sends.resent = after.resent - before.resent;
        s.sends.readsDropped = after.readsDropped - before.readsDropped;
        s.sends.changesNotSent = after.changesNotSent - before.changesNotSent;
        s.sends.ownNotSent = after.ownNotSent - before.ownNotSent;
        s.sends.failed = after.failed - before.failed;
        return s;
    }
};

QString muteRequest(const QString &devId, int id, int val)
{
    const QJsonObject o{{"ops", "setPhyMute"}, {"devId", devId},           {"id", QString::number(id)},
                        {"val", QString::number(val)}, {"inOrOut", "0"}};
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// 20 changes to each silent device, then 44 on the live ones; prints what arrived, and of the live
// changes lost, how many the user was told of.
void bulk(Bench &b, int silent, int round)
{
    QSet<QString> told; // device ids, or addresses for changes that named none
    const QMetaObject::Connection byIp = QObject::connect(
        coreEvents(), &CoreEvents::signal_changeNotSent,
        [&told](uint32_t ip) { told.insert(QHostAddress(ip).toString()); });
    const QMetaObject::Connection byId =
        QObject::connect(coreEvents(), &CoreEvents::signal_deviceChangeNotSent,
                         [&told](const QString &devId, QPointer<QObject>, bool) { told.insert(devId); });
    for (int k = 0; k < 20; ++k) {
        for (int n = 0; n < silent; ++n)
            RequestDispatcher::dispatch(muteRequest(SilentDevices::devId(n), k % 2, (k / 2) % 2));
    }
    const int vol0 = b.count(kVol, "setPhyMuteRx");
    const int prg0 = b.count(kPrg, "setPhyMuteRx");
    FormChannelVoice *strip = b.voice->strip(false, 1);
    for (int i = 0; i < 22; ++i) {
        strip->muteButton()->click();
        bench::runEvents(50);
        RequestDispatcher::dispatch(muteRequest(kPrg, 1, i % 2));
        bench::runEvents(50);
    }
    bench::runEvents(3000);
    const int volArrived = b.count(kVol, "setPhyMuteRx") - vol0;
    const int prgArrived = b.count(kPrg, "setPhyMuteRx") - prg0;
    QObject::disconnect(byIp);
    QObject::disconnect(byId);
    int boxes = 0;
    QStringList texts;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<InformationDialog *>(w);
        if (box && box->isVisible()) {
            ++boxes;
            texts << box->label()->text();
            box->close();
        }
    }
    const auto toldOf = [&told](const QString &devId) {
        return told.contains(devId) || told.contains(QHostAddress(getDevDetail(devId).ip).toString());
    };
    // What the user reads: a box that names the device.
    const auto namedFor = [&texts](const QString &devId) {
        const s_dev_detail d = getDevDetail(devId);
        const QString label = QStringLiteral("%1 (%2)").arg(d.name, QHostAddress(d.ip).toString());
        return std::any_of(texts.begin(), texts.end(), [&](const QString &t) { return t.contains(label); });
    };
    const int lost = 44 - volArrived - prgArrived;
    const int lostUntold = (volArrived < 22 && !namedFor(kVol) ? 22 - volArrived : 0) +
                           (prgArrived < 22 && !namedFor(kPrg) ? 22 - prgArrived : 0);
    std::printf("bulk round %d: %d changes to %d silent devices, then live changes %2d of 44 arrived "
                "(lost %d, of them named in no box %d) | devices told not sent: %d (live among them: %d), "
                "boxes open: %d\n",
                round, 20 * silent, silent, volArrived + prgArrived, lost, lostUntold, int(told.size()),
                int(toldOf(kVol)) + int(toldOf(kPrg)), boxes);
    std::fflush(stdout);
}

void print(const char *name, const Stage &s)
{
    std::printf("%-22s level polls %5.1f/s | mutes %2d of %2d arrived | program actions %2d of %2d answered, "
                "GUI longest stall %7.1f ms (waiting in %s)\n",
                name, s.pollsPerSecond, s.mutesArrived, s.mutesMade, s.actionsAnswered, s.actions, s.stallMs,
                s.stallWait.c_str());
    std::printf("%-22s sends: %llu sent, %llu reads held back, %llu refused by the system (%llu sent later), "
                "%llu reads given up, %llu changes not sent, %llu own requests not sent, %llu refused for good\n",
                "", (unsigned long long)s.sends.sent, (unsigned long long)s.sends.heldReads,
                (unsigned long long)s.sends.refusedBySystem, (unsigned long long)s.sends.resent,
                (unsigned long long)s.sends.readsDropped, (unsigned long long)s.sends.changesNotSent,
                (unsigned long long)s.sends.ownNotSent, (unsigned long long)s.sends.failed);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    OffscreenArgs args(argc, argv);
    QApplication app(args.argc(), args.argv());
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\n*.warning=false"));
    const QStringList numbers = OffscreenArgs::positional(app.arguments());
    const int silent = qBound(0, numbers.value(0, QStringLiteral("20")).toInt(), 150);
    const int rounds = qBound(1, numbers.value(1, QStringLiteral("3")).toInt(), 50);
    const int answerMs = qBound(0, numbers.value(2, QStringLiteral("0")).toInt(), 3000);
    // The changes' answers, each drawn between a fifth of answerMs and twice it.
    QJsonObject delays;
    QJsonObject tableDelays;
    if (answerMs > 0) {
        std::mt19937 random(5);
        std::uniform_int_distribution<int> draw(answerMs / 5, 2 * answerMs);
        QJsonArray each;
        for (int n = 0; n < 400; ++n)
            each.append(draw(random));
        delays.insert(QStringLiteral("setPhyMuteRx"), each);
        tableDelays.insert(QStringLiteral("getAllMcastTx"), QJsonArray{qMin(50, answerMs), answerMs});
        tableDelays.insert(QStringLiteral("getAllUcastRx"), QJsonArray{qMin(50, answerMs), answerMs});
    }
    if (!DevsimRun::inBed()) {
        std::fprintf(stderr, "run it in the network test bed: tests/bed/netbed.sh %s\n", argv[0]);
        return 2;
    }
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());

    const QStringList ips = DevsimRun::deviceAddresses();
    QJsonObject vol{{"devId", kVol},     {"ip", ips.at(0)},      {"name", "VolA"},
                          {"model", "pyx4"},   {"firmware", "3.1.10"}, {"phyChNumRx", 8},
                          {"phyChNumTx", 4},   {"chNumRx", 8},         {"chNumTx", 8},
                          {"ucastNumRx", 2},   {"levelsMove", true},   {"announce", true},
                          {"announceMs", 1000}};
    const QJsonObject config{{"customStr", "speech"}, {"sampleRate", "48000"}, {"version", "4"}};
    QJsonObject prg{{"devId", kPrg},
                          {"ip", ips.at(1)},
                          {"name", "PrgB"},
                          {"model", "kvr208"},
                          {"firmware", "3.1.10"},
                          {"announce", true},
                          {"announceMs", 1000},
                          {"chNumRx", "8"},
                          {"chNumTx", "8"},
                          {"phyChNumRx", "2"},
                          {"phyChNumTx", "2"},
                          {"dspPrograms", QJsonArray{QJsonObject{{"name", "01_speech"}, {"config", config}},
                                                     QJsonObject{{"name", "07_band"}, {"config", config}}}}};
    if (answerMs > 0) {
        for (QJsonObject *r : {&vol, &prg}) {
            r->insert(QStringLiteral("answerDelayMs"), delays);
            r->insert(QStringLiteral("answerTwice"), QJsonArray{"setPhyMuteRx"});
            r->insert(QStringLiteral("tableReadDelayMs"), tableDelays);
        }
    }
    Bench b;
    QString error;
    if (!b.sim.start({vol, prg}, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    SettingsKeys::writeLanguage(false);
    CanShowVolume = true;
    b.main = new MainWindow;
    b.main->show();
    if (!DevsimRun::waitFor(
            [] {
                return getDevDetail(kVol).version == QLatin1String("3.1.10") &&
                       getDevDetail(kPrg).version == QLatin1String("3.1.10");
            },
            kWaitMs) ||
        !b.open()) {
        std::fprintf(stderr, "the live devices' windows did not come up\n");
        return 1;
    }

    WaitSampler sampler(pid_t(syscall(SYS_gettid)));
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&sampler] { sampler.beat(); });
    beat.start(5);

    print("no silent devices", b.measure(rounds, sampler, g_myThread->sendCounters()));
    // What the controller learnt of the live devices' changes' answers is forgotten: the bulk
    // stage's are their first changes in a while.
    bench::runEvents(int(DestinationPacing::kAnswerMemoryMs) + 2000);
    if (!SilentDevices::announce(0, silent, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    DevsimRun::waitFor(
        [silent] {
            for (int n = 0; n < silent; ++n) {
                if (getDevDetail(SilentDevices::devId(n)).devId.isEmpty())
                    return false;
            }
            return true;
        },
        kWaitMs);
    bench::runEvents(3000);
    const MyThread::SendCounters beforeBulk = g_myThread->sendCounters();
    for (int round = 1; round <= 2; ++round)
        bulk(b, silent, round);
    const MyThread::SendCounters afterBulk = g_myThread->sendCounters();
    std::printf("%-22s sends: %llu sent, %llu refused by the system (%llu sent later), %llu changes not sent\n",
                "bulk", (unsigned long long)(afterBulk.sent - beforeBulk.sent),
                (unsigned long long)(afterBulk.refusedBySystem - beforeBulk.refusedBySystem),
                (unsigned long long)(afterBulk.resent - beforeBulk.resent),
                (unsigned long long)(afterBulk.changesNotSent - beforeBulk.changesNotSent));
    bench::runEvents(3000);
    const QByteArray name = QByteArray::number(silent) + " silent devices";
    print(name.constData(), b.measure(rounds, sampler, afterBulk));
    beat.stop();
    delete b.main;
    b.sim.stop();
    return 0;
}
