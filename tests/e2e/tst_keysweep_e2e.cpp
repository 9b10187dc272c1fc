// The keys over every window a user opens, against a simulated DSP device in the network test bed:
// each block editor and node editor of the DSP diagram (the automixer's strips among them), the
// microphone dialog (its hidden settings uncovered), the DSP window's pages, each page of the device
// window (its DSP diagram and the maintenance page among them) and the main window's four pages. In
// each, every button a user may try (none that restarts, resets or upgrades the device, closes the
// window or opens another) is clicked once, then each field gets a value typed and ended with
// Return, keypad Enter and Return again, and after a click on a place that takes no focus, Space.
// The device may get the field's own change and nothing else: no parameter set back to a value it
// held (a toggle pressed again, a typed value overwritten), no change at all after the Space, no
// button pressed by a key, no box opened. Panels a click opens are answered No or cancelled.

#include "app/appglobals.h"
#include "app/settingskeys.h"
#include "bedfixture.h"
#include "core/deviceregistry.h"
#include "devicewindow/devicewindow.h"
#include "devicewindow/devicewindowform.h"
#include "devicewindow/devwin.h"
#include "dsp/diagram/dspdiagramform.h"
#include "dsp/diagram/miccontroldialog.h"
#include "dsp/editors/cdragwidget.h"
#include "dsp/model/aecnodedata.h"
#include "dsp/model/automixmask.h"
#include "dsp/model/automixnodedata.h"
#include "dsp/model/cchaecitem.h"
#include "dsp/model/ccompressitem.h"
#include "dsp/model/cdelayitem.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/model/cduckeritem.h"
#include "dsp/model/ceqblockitem.h"
#include "dsp/model/cexpanditem.h"
#include "dsp/model/cfbeitem.h"
#include "dsp/model/cfiritem.h"
#include "dsp/model/chlpfitem.h"
#include "dsp/model/cinputchannel.h"
#include "dsp/model/climititem.h"
#include "dsp/model/cnoisegateitme.h"
#include "dsp/model/csignalgen.h"
#include "dsp/window/devdspdialog.h"
#include "dsp/window/devdspdialogform.h"
#include "keysweep.h"
#include "mainwindow.h"
#include "shell/appstartup.h"
#include "shell/managerbt.h"
#include "shell/topmenuform.h"
#include "waitlimits.h"
#include "widgetwalk.h"

#include <QButtonGroup>
#include <QCompleter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPushButton>
#include <QtTest>

namespace {

const QString kDev = QStringLiteral("SWP-0101");

// Eight inputs (four analog, four network): 0 noise gate, delay, feedback eliminator, signal
// generator; 1 high-pass, EQ, low-pass; 2 compressor, expander, limiter; 3 FIR; 4 channel echo
// cancellation and ducker. An automixer on inputs 1 and 2, an echo cancellation node.
QJsonObject sweepConfig()
{
    CDeviceDspData d;
    d.deviceInfo()->chNumIn = 8;
    d.deviceInfo()->chNumOut = 2;
    d.buildDefaultChannels();
    const auto put = [&d](int ch, std::initializer_list<CBaseItem *> blocks) {
        int b = 0;
        for (CBaseItem *item : blocks)
            d.getInputChannels().at(ch)->insertItem(item, b++);
    };
    auto *hpf = new CHlpfItem;
    hpf->setParamByte1(true);
    hpf->setParamFloat4(80.0f);
    hpf->setBypass(false);
    auto *eq = new CEqBlockItem(4);
    eq->setBypass(false);
    auto *lpf = new CHlpfItem;
    lpf->setParamFloat4(1000.0f);
    lpf->setBypass(false);
    put(0, {new CNoisegateItme, new CDelayItem, new CFbeItem, new CSignalGen});
    put(1, {hpf, eq, lpf});
    put(2, {new CCompressItem, new CExpandItem, new CLimitItem});
    put(3, {new CFirItem});
    put(4, {new CChAecItem, new CDuckerItem});
    auto *mix = new AutomixNodeData;
    mix->setMaskList(
        {automixDefaultMask(0), automixDefaultMask(1), kAutomixEmptySlotMask, kAutomixEmptySlotMask});
    d.automixNodes()->append(mix);
    d.setAutoMixerChNum(1);
    auto *aec = new AecNodeData;
    aec->initArrays(8);
    aec->setNearAt(0, 1);
    d.aecNodes()->append(aec);
    d.setAecChNum(1);
    return QJsonDocument::fromJson(d.toJson().toUtf8()).object().value(QLatin1String("config")).toObject();
}

QJsonObject micRecord()
{
    return QJsonObject{{"IEr1", 2},  {"IFr1", 1},  {"INr1", 5}, {"IAr1", 0},  {"ITr3", 1},
                       {"IGr1", 20}, {"IGr2", -3}, {"IGr3", 4}, {"IGr4", 0},  {"IMr1", 0},
                       {"IMr2", 1},  {"IMr3", 0},  {"IMr4", 0}, {"OVr1", -6}, {"OVr2", 6},
                       {"OVr3", 0},  {"OMr1", 0},  {"OMr2", 1}, {"OMr3", 0}};
}

bool ready()
{
    const s_dev_detail d = getDevDetail(kDev);
    return d.version == QLatin1String("3.1.10") && d.phyRxChNameList.size() == 4 &&
           d.rxChNameList.size() == 4;
}

} // namespace

class TestKeySweepE2e : public QObject
{
    Q_OBJECT

private:
    DevsimRun m_sim;
    MainWindow *m_window = nullptr;

    KeySweep::Walk m_walk{m_sim, kDev};

    bool quiet() { return m_walk.quiet(); }
    int logged() const { return m_walk.logged(); }
    bool settled() { return m_walk.settled(); }

    DeviceWindow *deviceWindow()
    {
        m_window->slot_showDevWindow(kDev);
        DevWin *w = m_window->devWindow(kDev);
        if (!w)
            return nullptr;
        w->raise();
        w->activateWindow();
        if (!QTest::qWaitForWindowActive(w))
            return nullptr;
        return w->deviceWindow();
    }

    DevDspDialog *dspWindow()
    {
        DeviceWindow *dw = deviceWindow();
        if (!dw ||
            !DevsimRun::waitFor([&] { return dw->form().dsp_bt->isVisible(); }, WaitLimits::kGenerousMs))
            return nullptr;
        QTest::mouseClick(dw->form().dsp_bt, Qt::LeftButton);
        DevDspDialog *dsp = dw->dspWindow();
        if (!dsp || !DevsimRun::waitFor([&] { return !dsp->form().lab_cpuusage->text().isEmpty(); },
                                        WaitLimits::kGenerousMs))
            return nullptr;
        dsp->raise();
        dsp->activateWindow();
        if (!QTest::qWaitForWindowActive(dsp))
            return nullptr;
        return dsp;
    }

    DspDiagramForm *diagram()
    {
        DevDspDialog *dsp = dspWindow();
        if (!dsp)
            return nullptr;
        QTest::mouseClick(dsp->form().pb_diagram, Qt::LeftButton);
        DspDiagramForm *page = dsp->form().pg_diagram;
        if (!DevsimRun::waitFor(
                [&] {
                    return page->dspData() && page->inputBlockBts.size() > 4 &&
                           page->inputBlockBts.at(4).size() >= 2;
                },
                WaitLimits::kGenerousMs))
            return nullptr;
        return page;
    }

    // The editor of the diagram's button, opened by a double press as a user does; its frame.
    CDragWidget *openEditor(DspDiagramForm *page, QPushButton *button)
    {
        emit page->signal_closeall();
        const QList<CDragWidget *> before = page->findChildren<CDragWidget *>();
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::mouseClick(button, Qt::LeftButton);
        CDragWidget *frame = nullptr;
        DevsimRun::waitFor(
            [&] {
                for (CDragWidget *f : page->findChildren<CDragWidget *>())
                    if (f->isVisible() && !before.contains(f))
                        frame = f;
                return frame != nullptr;
            },
            WaitLimits::kGenerousMs);
        return frame;
    }

private slots:
    void initTestCase()
    {
        if (!DevsimRun::inBed())
            QSKIP("needs the network test bed (tests/bed/netbed.sh)");
        const QJsonObject dev{{"devId", kDev},        {"ip", DevsimRun::deviceAddresses().value(0)},
                              {"name", kDev},         {"model", "kvr208"},
                              {"firmware", "3.1.10"}, {"announce", true},
                              {"announceMs", 1000},   {"chNumRx", "4"},
                              {"chNumTx", "0"},       {"phyChNumRx", "4"},
                              {"phyChNumTx", "2"},    {"dspConfig", sweepConfig()},
                              {"mic", micRecord()}};
        QString error;
        QVERIFY2(m_sim.start({dev}, &error), qPrintable(error));
        SettingsKeys::writeLanguage(false);
        // Sized for the screen as the program sizes itself: each editor fits the window.
        AppStartup::applyScreenScale();
        m_window = new MainWindow;
        m_window->show();
        QVERIFY(DevsimRun::waitFor(ready, WaitLimits::kGenerousMs));
    }

    void cleanupTestCase()
    {
        delete m_window;
        m_window = nullptr;
        m_sim.stop();
    }

    // Each editor the diagram opens: the block at (input, block), or the node named.
    void editorTakesNoKeyBeyondItsField_data()
    {
        QTest::addColumn<int>("ch");
        QTest::addColumn<int>("block");
        QTest::addColumn<QString>("node");
        QTest::addColumn<QString>("first"); // a button clicked before the others, when named
        QTest::newRow("noise gate") << 0 << 0 << QString() << QString();
        QTest::newRow("delay") << 0 << 1 << QString() << QString();
        QTest::newRow("feedback eliminator") << 0 << 2 << QString() << QString();
        QTest::newRow("signal generator") << 0 << 3 << QString() << QString();
        QTest::newRow("EQ and crossover") << 1 << 1 << QString() << QString();
        QTest::newRow("EQ and crossover, all gains at 0 first") << 1 << 1 << QString() << "pb_gainallset0";
        QTest::newRow("compressor") << 2 << 0 << QString() << QString();
        QTest::newRow("expander") << 2 << 1 << QString() << QString();
        QTest::newRow("limiter") << 2 << 2 << QString() << QString();
        QTest::newRow("FIR") << 3 << 0 << QString() << QString();
        QTest::newRow("channel echo cancellation") << 4 << 0 << QString() << QString();
        QTest::newRow("ducker") << 4 << 1 << QString() << QString();
        QTest::newRow("automixer") << -1 << -1 << "AutoMixer:0" << QString();
        QTest::newRow("automixer, pre-mute first") << -1 << -1 << "AutoMixer:0"
                                                   << "pb_preMute";
        QTest::newRow("echo cancellation node") << -1 << -1 << "AEC:0" << QString();
        QTest::newRow("gain control node") << -1 << -1 << "AEC:1" << QString();
        QTest::newRow("noise suppression node") << -1 << -1 << "AEC:2" << QString();
    }
    void editorTakesNoKeyBeyondItsField()
    {
        QFETCH(int, ch);
        QFETCH(int, block);
        QFETCH(QString, node);
        QFETCH(QString, first);
        DspDiagramForm *page = diagram();
        QVERIFY(page);
        QPushButton *button =
            node.isEmpty() ? page->inputBlockBts.at(ch).at(block) : page->findChild<QPushButton *>(node);
        QVERIFY(button && button->isVisible());
        KeySweep::Closer closer;
        CDragWidget *frame = openEditor(page, button);
        QVERIFY(frame);
        const auto closeAll = qScopeGuard([page] { emit page->signal_closeall(); });
        if (!first.isEmpty()) {
            QPushButton *b = nullptr;
            for (QPushButton *p : frame->findChildren<QPushButton *>(first))
                if (!b && p->isVisible())
                    b = p;
            QVERIFY(b);
            QTest::mouseClick(b, Qt::LeftButton);
        }
        QVERIFY(quiet());
        const QStringList problems = m_walk.sweep(page->window(), frame, closer);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    // The microphone dialog: each mute button and choice, then a click on a label and Space.
    void micDialogTakesNoSpaceAfterAClickElsewhere()
    {
        DspDiagramForm *page = diagram();
        QVERIFY(page);
        QVERIFY(DevsimRun::waitFor([page] { return page->pb_mic->isVisible(); }, WaitLimits::kGenerousMs));
        MicControlDialog *dialog = page->micControlDialog();
        KeySweep::Closer closer;
        closer.keep << dialog;
        QStringList problems;
        int spaceFrom = -1;
        bool ran = false;
        QTimer::singleShot(0, dialog, [&] {
            QVERIFY(QTest::qWaitForWindowActive(dialog));
            // The hidden settings too, uncovered as the installer does.
            QTest::keyClick(dialog, Qt::Key_F10, Qt::ControlModifier);
            QVERIFY(!dialog->hide_cover->isVisible());
            problems = m_walk.sweep(dialog, dialog, closer);
            QVERIFY(quiet());
            // The last mute button clicked, then a label: Space sends nothing.
            QTest::mouseClick(dialog->pb_liveinmute, Qt::LeftButton);
            QVERIFY(quiet());
            spaceFrom = logged();
            QTest::mouseClick(dialog->findChild<QLabel *>(QStringLiteral("lab_liveingain")), Qt::LeftButton);
            KeySweep::press(Qt::Key_Space);
            QVERIFY(settled());
            ran = true;
            dialog->reject();
        });
        QTest::mouseClick(page->pb_mic, Qt::LeftButton);
        QVERIFY(ran);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        const QStringList sent =
            KeySweep::changes(m_sim.entries(QStringLiteral("in"), kDev), spaceFrom, logged());
        QVERIFY2(sent.isEmpty(), qPrintable(sent.join(QLatin1Char('\n'))));
    }

    // The DSP window's pages and the device window's.
    void pageTakesNoKeyBeyondItsField_data()
    {
        QTest::addColumn<QString>("where");
        for (const char *p : {"dsp:mixer", "dsp:matrix", "dsp:program"})
            QTest::newRow(p) << QString::fromLatin1(p);
        for (int i = 0; i < 8; ++i)
            QTest::newRow(qPrintable(QStringLiteral("devwin:%1").arg(i)))
                << QStringLiteral("devwin:%1").arg(i);
        for (int i : {10, 20, 30, 40})
            QTest::newRow(qPrintable(QStringLiteral("main:%1").arg(i))) << QStringLiteral("main:%1").arg(i);
    }
    void pageTakesNoKeyBeyondItsField()
    {
        QFETCH(QString, where);
        const QString page = where.section(QLatin1Char(':'), 1);
        KeySweep::Closer closer;
        QWidget *window = nullptr;
        QWidget *root = nullptr;
        QList<QAbstractButton *> tabs; // the page switches: each page is a row of its own
        if (where.startsWith(QLatin1String("main"))) {
            // The device windows closed, the main window in front on the page.
            if (DevWin *w = m_window->devWindow(kDev))
                w->close();
            QVERIFY(
                DevsimRun::waitFor([this] { return !m_window->devWindow(kDev); }, WaitLimits::kGenerousMs));
            m_window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(m_window));
            QTest::mouseClick(m_window->topMenuForm()->pageButton(page.toInt()), Qt::LeftButton);
            // The menu's own buttons (pages, language, tools, offline mode) are rows or windows of
            // their own.
            for (QAbstractButton *b : m_window->topMenuForm()->findChildren<QAbstractButton *>())
                tabs << b;
            window = m_window;
            root = m_window;
        } else if (where.startsWith(QLatin1String("dsp"))) {
            DevDspDialog *dsp = dspWindow();
            QVERIFY(dsp);
            DevDspDialogForm &f = dsp->form();
            QAbstractButton *tab = page == QLatin1String("mixer")    ? f.pb_channelvoice
                                   : page == QLatin1String("matrix") ? f.pb_matrix
                                                                     : f.pb_program;
            QTest::mouseClick(tab, Qt::LeftButton);
            tabs = {f.pb_diagram, f.pb_channelvoice, f.pb_matrix, f.pb_program};
            window = dsp;
            root = dsp;
        } else {
            DeviceWindow *dw = deviceWindow();
            QVERIFY(dw);
            QAbstractButton *tab = dw->pageButtons()->button(page.toInt());
            if (!tab)
                QSKIP("no such page");
            if (tab->isVisible())
                QTest::mouseClick(tab, Qt::LeftButton);
            else
                tab->click(); // the hidden maintenance page, reached by its shortcut
            tabs = dw->pageButtons()->buttons();
            window = dw->window();
            root = dw;
        }
        QVERIFY(quiet());
        const QStringList problems = m_walk.sweep(window, root, closer, tabs);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestKeySweepE2e)
#include "tst_keysweep_e2e.moc"
