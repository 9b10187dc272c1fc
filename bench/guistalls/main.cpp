// What holds the GUI thread: the real main window beside simulated devices of several families in
// the network test bed (and, optionally, switched-off devices), through the steps a user takes:
// discovery, opening a device window per device (some with their DSP window), idling with them
// open, switching devices off until the program lets them go, a flood of replies from an
// address with no device, and provisioning in the factory test dialog (opened by its key and
// access code, its own discovery, modify and restart of a device: with the shipped stand-in of the
// maker's tool, which fails at once, then with a tool that passes every step, so that the run goes
// through all of them and the pause after). A watcher samples the GUI thread whenever it has not
// come back to its events for 100 ms (its stack and kernel wait channel); it prints every stall by
// step and what the longest ones were doing.
//
// tests/bed/netbed.sh --devices 24 build/benchbin/bench_guistalls [devices, default 16] [silent
// devices, default 20] [switched off, default 4] [--only STEP,...] (offscreen by default; under a
// display: xvfb-run -a -s "-screen 0 1920x1080x24" ... -platform xcb). --only runs discovery and
// the steps named: silent, windows, switchoff, flood, provisioning.

#include "app/accesscodes.h"
#include "app/appglobals.h"
#include "app/settingskeys.h"
#include "bedfixture.h"
#include "core/deviceregistry.h"
#include "devicewindow/devicewindow.h"
#include "devicewindow/devwin.h"
#include "inputanswerer.h"
#include "mainwindow.h"
#include "routing/cellrouteform.h"
#include "shell/mysnackbar.h"
#include "silentdevices.h"
#include "tools/testsignaldialog.h"

#include "../common/offscreenargs.h"
#include "../common/procmeasure.h"
#include "../common/stallsampler.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <ctime>

namespace {

using bench::runEvents;

const char *const kModels[] = {"kvr232", "pyx2", "kvr1616", "kvr208", "bridgebox_4i4o", "kvr0808",
                               "kvr08d", "kvr208a", "pyxb16d"};
const int kModelCount = int(sizeof(kModels) / sizeof(kModels[0]));

double threadCpuSeconds()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + ts.tv_nsec / 1e9;
}

// Where the dialog starts the maker's tool: beside this program.
QString toolPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/tools/qorvex");
}

// The shipped stand-in of the tool there.
bool installStandIn(QString *error)
{
    const QString path = toolPath();
    QDir().mkpath(QFileInfo(path).path());
    QFile::remove(path);
    if (!QFile::copy(QString::fromUtf8(TL_QORVEX_PATH), path)) {
        *error = QStringLiteral("cannot copy %1 to %2").arg(QString::fromUtf8(TL_QORVEX_PATH), path);
        return false;
    }
    return true;
}

// A tool that passes every step, as the maker's does with a device that takes it.
bool installPassingTool(QString *error)
{
    const QString path = toolPath();
    QFile::remove(path);
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly) || script.write("#!/bin/sh\necho succ\n") < 0) {
        *error = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    script.close();
    return script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// The factory test dialog as a user opens it: Ctrl+Alt+1 on the main window and the access code
// (a code of the bench's own, kept in the settings only while the box is open).
TestSignalDialog *openFactoryDialog(MainWindow *main)
{
    const QString code = QStringLiteral("bench-7391");
    const QString key = QLatin1String(SettingsKeys::AccessGroup) + QLatin1Char('/') +
                        QLatin1String(SettingsKeys::AccessFactoryTestFull);
    QSettings(SettingsKeys::userConfigPath(), QSettings::IniFormat)
        .setValue(key, AccessCodes::makeEntry(code));
    {
        InputAnswerer answerer;
        answerer.texts << code;
        QTest::keyClick(main, Qt::Key_1, Qt::ControlModifier | Qt::AltModifier);
    }
    QSettings(SettingsKeys::userConfigPath(), QSettings::IniFormat).remove(key);
    return main->factoryTestDialog();
}

} // namespace

int main(int argc, char *argv[])
{
    OffscreenArgs args(argc, argv);
    QApplication app(args.argc(), args.argv());
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\n*.warning=false"));
    QStringList numbers = OffscreenArgs::positional(app.arguments());
    // --only STEP,...: discovery and the steps named.
    QStringList only;
    const int onlyAt = int(numbers.indexOf(QStringLiteral("--only")));
    if (onlyAt >= 0) {
        only = numbers.value(onlyAt + 1).split(QLatin1Char(','), Qt::SkipEmptyParts);
        numbers.erase(numbers.begin() + onlyAt, numbers.begin() + qMin(int(numbers.size()), onlyAt + 2));
    }
    const auto runs = [&only](const char *name) {
        return only.isEmpty() || only.contains(QLatin1String(name));
    };
    if (!DevsimRun::inBed()) {
        std::fprintf(stderr, "run it in the network test bed: tests/bed/netbed.sh --devices N %s\n", argv[0]);
        return 2;
    }
    const QStringList ips = DevsimRun::deviceAddresses();
    const int devices = qBound(1, numbers.value(0, QStringLiteral("16")).toInt(), int(ips.size()));
    const int silent = qBound(0, numbers.value(1, QStringLiteral("20")).toInt(), 150);
    const int off = qBound(0, numbers.value(2, QStringLiteral("4")).toInt(), devices);
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());

    QJsonArray records;
    QStringList ids;
    for (int d = 0; d < devices; ++d) {
        const QString id = QStringLiteral("STL-%1").arg(d, 2, 10, QLatin1Char('0'));
        ids << id;
        records.append(QJsonObject{{"devId", id},
                                   {"ip", ips.at(d)},
                                   {"name", QStringLiteral("Stall %1").arg(d)},
                                   {"model", kModels[d % kModelCount]},
                                   {"firmware", "3.1.10"},
                                   {"announce", true},
                                   {"levelsMove", true}});
    }
    DevsimRun sim;
    QString error;
    if (runs("provisioning") && !installStandIn(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    if (!sim.start(records, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    SettingsKeys::writeLanguage(false);
    CanShowVolume = true;
    bench::StallSampler sampler(100);
    QElapsedTimer clock;
    clock.start();
    CellRouteForm *grid = nullptr;
    double cpuAt = threadCpuSeconds();
    int rebuildsAt = 0;
    // Each step's line closes the one before: its GUI thread CPU time and routing grid rebuilds.
    const auto step = [&](const char *name) {
        const double cpu = threadCpuSeconds();
        const int rebuilds = grid ? grid->rebuildCount() : 0;
        if (grid)
            std::printf("          (GUI thread CPU %.2f s, grid rebuilds %d)\n", cpu - cpuAt, rebuilds - rebuildsAt);
        cpuAt = cpu;
        rebuildsAt = rebuilds;
        sampler.setPhase(name);
        std::printf("%6.1f s  %s\n", clock.elapsed() / 1000.0, name);
        std::fflush(stdout);
    };

    step("main window and discovery");
    auto *main = new MainWindow;
    main->show();
    grid = qobject_cast<CellRouteForm *>(main->pageWidget(0));
    DevsimRun::waitFor(
        [&] {
            for (const QString &id : ids) {
                if (getDevDetail(id).version != QLatin1String("3.1.10"))
                    return false;
            }
            return true;
        },
        60000);
    runEvents(3000);

    if (silent > 0 && runs("silent")) {
        step("silent devices announce (the bench's own ip calls)");
        if (!SilentDevices::announce(0, silent, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        step("silent devices registered");
        runEvents(5000);
    }

    if (runs("windows")) {
        step("opening windows");
        for (int d = 0; d < devices; ++d) {
            main->slot_showDevWindow(ids.at(d));
            DevWin *win = main->devWindow(ids.at(d));
            runEvents(300);
            if (!win)
                continue;
            DeviceWindow *dw = win->deviceWindow();
            const int pages[] = {4, 3, 0, 1, 5, 6};
            const int page = pages[d % 6];
            QAbstractButton *b = dw->pageButtons()->button(page);
            if (b && b->isVisible() && b->isEnabled())
                b->click();
            runEvents(page == 3 ? 1500 : 300);
        }
        step("idle with windows open");
        runEvents(20000);
    }

    if (off > 0 && runs("switchoff")) {
        step("switch-off (the bench's devsim commands)");
        for (int d = 0; d < off; ++d) {
            if (!sim.command(QStringLiteral("vanish %1").arg(ids.at(d)), &error))
                std::fprintf(stderr, "vanish: %s\n", qPrintable(error));
        }
        step("switched off, until let go");
        DevsimRun::waitFor(
            [&] {
                for (int d = 0; d < off; ++d) {
                    if (!getDevDetail(ids.at(d)).devId.isEmpty())
                        return false;
                }
                return true;
            },
            180000);
        step("after the switch-off");
        runEvents(10000);
    }

    if (runs("flood")) {
        step("flood from an address with no device (the bench's sender)");
        const QByteArray reply = QByteArrayLiteral(
            "{\"ops\":\"getAllPhyVolumeDbRx\",\"devId\":\"NOBODY\",\"val\":[-20,-20,-20,-20]}");
        const QString ns = qEnvironmentVariable("TL_NS_DEV");
        const QString nobody = QStringLiteral("192.0.2.250");
        if (SilentDevices::run({"-n", ns, "addr", "add", nobody + "/24", "dev", "tl1"}, &error)) {
            DevsimRun::sendFrom(nobody, 9991, reply, 20000, 5000);
            SilentDevices::run({"-n", ns, "addr", "del", nobody + "/24", "dev", "tl1"}, &error);
        }
        step("after the flood");
        runEvents(5000);
    }

    if (runs("provisioning")) {
        // A device that was never switched off.
        const QString target = ids.at(devices - 1);
        step("factory test dialog and its discovery");
        TestSignalDialog *dialog = openFactoryDialog(main);
        if (!dialog) {
            std::fprintf(stderr, "the factory test dialog did not open\n");
            return 1;
        }
        const auto child = [dialog](const char *name) {
            return dialog->findChild<QWidget *>(QLatin1String(name));
        };
        auto *modify = qobject_cast<QPushButton *>(child("pb_tab_mt_modify"));
        auto *restart = qobject_cast<QPushButton *>(child("pb_tab_mt_restart"));
        auto *result = qobject_cast<QLabel *>(child("lab_tab_mt_result"));
        auto *chooser = qobject_cast<QComboBox *>(child("cb_tab_mt_devices"));
        qobject_cast<QPushButton *>(child("pb_tab_modifytype"))->click();
        runEvents(500);
        qobject_cast<QPushButton *>(child("pb_tab_mt_refresh"))->click();
        DevsimRun::waitFor([&] { return !dialog->isDiscovering(); }, 30000);
        std::printf("          found %d devices\n", int(dialog->devIds().size()));
        const int index = int(dialog->devIds().indexOf(target));
        if (index < 0) {
            std::fprintf(stderr, "the dialog's discovery did not find %s\n", qPrintable(target));
            return 1;
        }
        chooser->setCurrentIndex(index);
        runEvents(500);

        // Each click returns at once; the buttons come back with the run's result.
        const auto run = [&](QPushButton *button) {
            button->click();
            DevsimRun::waitFor([&] { return button->isEnabled(); }, 120000);
            std::printf("          result \"%s\", message \"%s\"\n", qPrintable(result->text()),
                        qPrintable(dialog->findChild<MySnackbar *>()->button()->text()));
        };
        step("provisioning: modify until its result");
        run(modify);
        runEvents(1000);
        step("provisioning: restart until its result");
        run(restart);
        runEvents(1000);
        if (!installPassingTool(&error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        step("provisioning, passing tool: modify until its result");
        run(modify);
        runEvents(1000);
        step("provisioning, passing tool: restart until its result");
        run(restart);
        step("after provisioning");
        runEvents(15000);
    }
    step("end");
    sampler.report(4);
    // Opening windows is what a user waits on: its own longest stalls, whatever the others.
    if (runs("windows"))
        sampler.report(3, 24, "opening windows");
    if (runs("provisioning")) {
        sampler.report(3, 24, "provisioning: modify until its result");
        sampler.report(3, 24, "provisioning, passing tool: modify until its result");
        sampler.report(3, 24, "after provisioning");
    }
    sim.stop();
    sim.removeFiles();
    dir.remove();
    std::_Exit(0);
}
