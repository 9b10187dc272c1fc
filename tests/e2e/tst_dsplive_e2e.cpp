// Live control from the diagram against a simulated device: a mute turns yellow until the
// device's "succ" makes it red, a rename goes to the control port, linking 2-3 then 3-4 over TCP
// gives the ids 101 and 102 and copies parameters, refused requests leave model and registry as
// they were, and a block opens its editor in a floating frame on a double click.
//
// Screenshot under Xvfb: TL_SCREENSHOT=<png stem> with QT_QPA_PLATFORM=xcb runs screenshotEditor
// (an editor's frame over the diagram), which otherwise skips.

#include "app/appglobals.h"
#include "app/settingskeys.h"
#include "bedfixture.h"
#include "core/deviceregistry.h"
#include "devicewindow/devicewindow.h"
#include "devicewindow/devicewindowform.h"
#include "devicewindow/devwin.h"
#include "dsp/diagram/dspdiagramform.h"
#include "dsp/diagram/formdspdiagramstrip.h"
#include "dsp/editors/cdragwidget.h"
#include "dsp/model/ccompressitem.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/model/cinputchannel.h"
#include "dsp/model/climititem.h"
#include "dsp/window/devdspdialog.h"
#include "dsp/window/devdspdialogform.h"
#include "dspwindowbed.h"
#include "mainwindow.h"
#include "shell/managerbt.h"
#include "shell/mysnackbar.h"
#include "waitlimits.h"

#include <QDoubleSpinBox>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

namespace {

// Works the diagram page the way a user does, by its buttons, fields and block menu, and follows
// each action to its end: the request in the simulator's log, the device's reply and the change in
// the model or the registry. Most checks come in pairs, one directly after the action, when the
// reply cannot have been handled yet, and one after a wait. The device window stays open from one
// test to the next, so links and values carry over until refusalsChangeNothing starts a new
// device. The small functions at the top read the page's state for these checks.
const QString kDev = QStringLiteral("LIVE-0101");

// Ten inputs, each with a compressor (threshold -i dB, so channels differ) and a limiter.
QJsonObject liveConfig()
{
    // The thresholds run from 0 to -9 dB, one value per input, so a copied parameter can be told
    // from an original one. A limiter as second block makes a link cover two blocks, which is why
    // two ids are expected.
    CDeviceDspData d;
    d.deviceInfo()->chNumIn = 10;
    d.deviceInfo()->chNumOut = 4;
    d.buildDefaultChannels();
    for (int i = 0; i < 10; ++i) {
        auto *c = new CCompressItem;
        c->setParamFloat1(-float(i));
        d.getInputChannels().at(i)->insertItem(c, 0);
        d.getInputChannels().at(i)->insertItem(new CLimitItem, 1);
    }
    return QJsonDocument::fromJson(d.toJson().toUtf8()).object().value(QLatin1String("config")).toObject();
}

// The operations in fail are refused; the default, an empty array, refuses none.
QJsonObject device(const QString &ip, const QJsonArray &fail = QJsonArray())
{
    return QJsonObject{
        {"devId", kDev},        {"ip", ip},          {"name", kDev},       {"model", "kvr208"},
        {"firmware", "3.1.10"}, {"announce", true},  {"announceMs", 1000}, {"chNumRx", "8"},
        {"chNumTx", "2"},       {"phyChNumRx", "2"}, {"phyChNumTx", "2"},  {"dspConfig", liveConfig()},
        {"fail", fail}};
}

// Waits for eight network and two physical input names, the counts in device(). These are
// independent of the ten inputs of the DSP configuration, which diagram() waits for.
bool ready()
{
    const s_dev_detail d = getDevDetail(kDev);
    return d.version == QLatin1String("3.1.10") && d.phyRxChNameList.size() == 2 &&
           d.rxChNameList.size() == 8;
}

// Block 0 is the compressor, and its first float is the threshold that liveConfig() sets.
float threshold(DspDiagramForm *page, int ch)
{
    return page->dspData()->getInputChannels().at(ch)->getItem(0)->paramFloat1();
}

// Gives -1 for a block that is in no link, which refusalsChangeNothing relies on.
int linkId(DspDiagramForm *page, int ch, int block)
{
    return page->dspData()->getInputChannels().at(ch)->getItem(block)->getGroupId();
}

// An empty text stands for no snackbar so far, which makes it usable in a wait.
QString toast(DspDiagramForm *page)
{
    MySnackbar *bar = page->findChild<MySnackbar *>();
    return bar ? bar->button()->text() : QString();
}

// The Chinese texts are the source strings, that is, the lookup keys. Translating them here gives
// what the page shows in the current language, so the comparisons do not depend on it.
QString diagramText(const char *text)
{
    return QCoreApplication::translate("DspDiagramForm", text);
}

} // namespace

class TestDspLiveE2e : public QObject
{
    Q_OBJECT

private:
    DevsimRun m_sim;
    MainWindow *m_window = nullptr;
    QString m_ip;

    DspDiagramForm *diagram()
    {
        // Called at the start of each test that uses the page, whether or not the device window is
        // already open.
        m_window->slot_showDevWindow(kDev);
        DevWin *win = m_window->devWindow(kDev);
        if (!win)
            return nullptr;
        DeviceWindow *dw = win->deviceWindow();
        // The button that opens the DSP window is not visible from the start, so the click has to
        // wait for it. On a timeout the null result makes the caller's QVERIFY(page) fail.
        if (!DevsimRun::waitFor([dw] { return dw->form().dsp_bt->isVisible(); }, WaitLimits::kGenerousMs))
            return nullptr;
        dw->form().dsp_bt->click();
        DevDspDialog *w = dw->dspWindow();
        if (!w)
            return nullptr;
        DspDiagramForm *page = w->form().pg_diagram;
        // dspData() is tested first, because the page exists before its configuration. Ten inputs,
        // their forms and two blocks on input 0 then show that liveConfig() has been read and
        // drawn.
        if (!DevsimRun::waitFor(
                [page] {
                    return page->dspData() && page->dspData()->getInputChannels().size() == 10 &&
                           !page->inputForms.isEmpty() && page->inputBlockBts.at(0).size() == 2;
                },
                WaitLimits::kGenerousMs))
            return nullptr;
        return page;
    }

    void closeWindow()
    {
        // The window may leave the main window's list after close() has returned, so its absence
        // is polled. With no window open, this does nothing and passes at once.
        if (DevWin *w = m_window->devWindow(kDev))
            w->close();
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->devWindow(kDev), WaitLimits::generousMs());
    }

    // Looks for a piece of text in what the device logged for one direction: "in", or "tcp-in" for
    // the TCP link. A port of -1 accepts any port; tests that care which one was used pass a
    // number.
    bool logged(const char *dir, const QString &needle, int port = -1)
    {
        for (const QJsonObject &e : m_sim.entries(QLatin1String(dir), kDev))
            if (e.value(QLatin1String("text")).toString().contains(needle) &&
                (port < 0 || e.value(QLatin1String("port")).toInt() == port))
                return true;
        return false;
    }

    // Copy block `block` of input `from` and paste it onto the same block of input `to` by the
    // block menu.
    void copyPaste(DspDiagramForm *page, int from, int to, int block)
    {
        QWidget *menu = page->findChild<QWidget *>(QStringLiteral("block_menu"));
        QVERIFY(menu);
        // Emitting the signal stands in for a right click on the block. Both blocks use the same
        // menu, which acts on the block it was last asked for, so the order matters: ask for the
        // source, copy, ask for the target, paste.
        emit page->inputBlockBts.at(from).at(block)->customContextMenuRequested(QPoint());
        QVERIFY(menu->isVisible());
        menu->findChild<QPushButton *>(QStringLiteral("copy_block_bt"))->click();
        emit page->inputBlockBts.at(to).at(block)->customContextMenuRequested(QPoint());
        QPushButton *paste = menu->findChild<QPushButton *>(QStringLiteral("pause_block_bt"));
        // Paste has to be enabled by now, as a click on a disabled button does nothing and the
        // caller would wait for its full time.
        QVERIFY(paste->isEnabled());
        paste->click();
    }

private slots:
    void initTestCase()
    {
        if (!DevsimRun::inBed())
            QSKIP("needs the network test bed (tests/bed/netbed.sh)");
        // Kept in a member, since refusalsChangeNothing starts the device a second time at this
        // address.
        m_ip = DevsimRun::deviceAddresses().value(0);
        QString error;
        // Gets the address of m_window so that it can fill it in; ready is what it waits for.
        QVERIFY2(DspWindowBed::startMainWindow(m_sim, {device(m_ip)}, &m_window, ready, &error),
                 qPrintable(error));
    }

    void cleanupTestCase() { DspWindowBed::stopMainWindow(m_sim, &m_window); }

    void muteTurnsYellowThenRed()
    {
        DspDiagramForm *page = diagram();
        QVERIFY(page);
        QPushButton *mute = page->inputForms.at(1)->mute_bt;
        QCOMPARE(mute->objectName(), QStringLiteral("muteBt:In:1"));
        mute->click();
        // Yellow marks a request under way. It and the next check run before the event loop can
        // handle a reply, so they see the state in between.
        QVERIFY(mute->styleSheet().contains(QLatin1String("yellow")));
        QVERIFY(!page->dspData()->getInputChannels().at(1)->isMute()); // not before the reply
        QVERIFY(DevsimRun::waitFor([page] { return page->dspData()->getInputChannels().at(1)->isMute(); },
                                   WaitLimits::kGenerousMs));
        QVERIFY(mute->styleSheet().contains(QLatin1String("211, 20, 27")));
        // The text ends after "setMute" without the closing brace, so keys that follow do not
        // matter. Input 1 is named by "index" "1", and the request has to arrive at port 8999.
        QVERIFY(logged("in", QStringLiteral(R"({"inArr":[{"index":"1","val":"1"}],"ops":"setMute")"), 8999));
    }

    void renameGoesToTheControlPort()
    {
        DspDiagramForm *page = diagram();
        QVERIFY(page);
        QLineEdit *name = page->inputForms.at(0)->name_le;
        QCOMPARE(name->objectName(), QStringLiteral("input:0:name"));
        const QString old = name->text();
        // The slot is called directly, so the test does not depend on the window system giving the
        // field the focus. Gaining it passes the old name, losing it passes the new one, and the
        // second call starts the request.
        page->slot_hasFocus(true, name->objectName(), old);
        name->setText(QStringLiteral("Lead Vox"));
        page->slot_hasFocus(false, name->objectName(), name->text());
        QVERIFY(DevsimRun::waitFor([this] { return logged("in", QStringLiteral("setPhyChNameRx")); },
                                   WaitLimits::kGenerousMs));
        // The mute went to port 8999; a rename must not, since it belongs to the control port.
        QVERIFY(!logged("in", QStringLiteral("setPhyChNameRx"), 8999));
        QVERIFY(DevsimRun::waitFor(
            [] { return getDevDetail(kDev).phyRxChNameList.value(0) == QLatin1String("Lead Vox"); },
            WaitLimits::kGenerousMs));
        // The registry learns the name on the receive thread; the window's answer comes after it.
        QVERIFY(DevsimRun::waitFor([page] { return toast(page) == diagramText("设置成功"); },
                                   WaitLimits::kGenerousMs));
    }

    void linkTwiceOverTcp()
    {
        DspDiagramForm *page = diagram();
        QVERIFY(page);
        // The ids below depend on this: with no link made so far, the first pair gets 101 for
        // block 0 and 102 for block 1. A test that links channels earlier in this class would
        // change them.
        QCOMPARE(page->idStart(), 0);
        // Waiting for block 1 of input 3 covers block 0 as well, whose ids are checked right
        // after. The threshold of input 3 goes from -3 to -2 dB, the value of input 2.
        page->slot_ifLinkSucc(2, 3, 0, true);
        QVERIFY(DevsimRun::waitFor([page] { return linkId(page, 3, 1) == 102; }, WaitLimits::kGenerousMs));
        QCOMPARE(linkId(page, 2, 0), 101);
        QCOMPARE(linkId(page, 3, 0), 101);
        QCOMPARE(threshold(page, 3), threshold(page, 2));
        QVERIFY(logged("tcp-in", QStringLiteral("setBorderProcGroupIdBatch")));
        QCOMPARE(toast(page), diagramText("链接成功"));
        // Input 3 is already in a link, so input 4 joins its groups: the ids stay 101 and 102 and
        // are not counted up. Its threshold goes from -4 to -2 dB, the value that input 3 took
        // from input 2.
        page->slot_ifLinkSucc(3, 4, 0, true);
        QVERIFY(DevsimRun::waitFor([page] { return linkId(page, 4, 1) == 102; }, WaitLimits::kGenerousMs));
        QCOMPARE(linkId(page, 4, 0), 101);
        QCOMPARE(threshold(page, 4), threshold(page, 2));
        QVERIFY(page->inputForms.at(2)->linked());
        QVERIFY(page->inputForms.at(3)->linked());
    }

    void gainBoxSetsTheGain()
    {
        DspDiagramForm *page = diagram();
        QVERIFY(page);
        // The spin box is looked up after the click, which has to make it visible for this input.
        page->inputForms.at(0)->gain_bt->click();
        auto *box = page->findChild<QDoubleSpinBox *>(QStringLiteral("gain_spinBox"));
        QVERIFY(box && box->isVisible());
        box->setValue(-6.5);
        // The gain is a float, hence the comparison with a tolerance. On the network it is the
        // text "-6.5".
        QVERIFY(DevsimRun::waitFor(
            [page] { return qFuzzyCompare(page->dspData()->getInputChannels().at(0)->getGainDb(), -6.5f); },
            WaitLimits::kGenerousMs));
        QVERIFY(logged("in", QStringLiteral(R"({"inArr":[{"index":"0","val":"-6.5"}],"ops":"setGainDb")")));
    }

    void pasteWaitsForTheDevice()
    {
        DspDiagramForm *page = diagram();
        QVERIFY(page);
        // Guards the test itself: with equal thresholds the later comparison would hold without a
        // paste. Here they are -7 and -8 dB.
        QVERIFY(threshold(page, 8) != threshold(page, 7));
        copyPaste(page, 7, 8, 0);
        QVERIFY(threshold(page, 8) != threshold(page, 7)); // not before the device's "succ"
        QVERIFY(DevsimRun::waitFor([page] { return threshold(page, 8) == threshold(page, 7); },
                                   WaitLimits::kGenerousMs));
        QVERIFY(DevsimRun::waitFor(
            [this] {
                return logged(
                    "in", QStringLiteral(R"("blockFlag":"dsp","nodeId":"0","ops":"setBorderProcBypass")"));
            },
            WaitLimits::kGenerousMs));
    }

    void blockOpensOnDoubleClick()
    {
        DspDiagramForm *page = diagram();
        QVERIFY(page);
        // The first two clicks make the double click, and the third comes before the event loop
        // runs again. It must not open a second frame, which the count of one checks.
        QPushButton *block = page->inputBlockBts.at(0).at(0);
        block->click();
        block->click();
        block->click(); // three clicks open one editor
        QTRY_VERIFY_WITH_TIMEOUT(!page->window()->findChildren<CDragWidget *>().isEmpty(),
                                 WaitLimits::generousMs());
        const QList<CDragWidget *> frames = page->window()->findChildren<CDragWidget *>();
        QCOMPARE(frames.size(), 1);
        // The name begins with the channel and the block, both 0 here.
        QCOMPARE(frames.first()->content()->objectName(), QStringLiteral("0_0_1"));
        QVERIFY(frames.first()->titleLabel()->text().endsWith(diagramText("-Compress")));
        QVERIFY(frames.first()->isVisible());
        // A new configuration closes the editors that point into the old one.
        emit page->signal_closeall();
        QTRY_VERIFY_WITH_TIMEOUT(page->window()->findChildren<CDragWidget *>().isEmpty(),
                                 WaitLimits::generousMs());
    }

    void refusalsChangeNothing()
    {
        // The window is closed before its device stops, so diagram() below opens a new one and
        // reads a new configuration: the links and pasted values from the tests before are gone.
        closeWindow();
        m_sim.stop();
        QString error;
        // One refused operation for each part of this test: mute, link, rename and paste.
        QVERIFY2(m_sim.start({device(m_ip, {"setMute", "setBorderProcGroupIdBatch", "setPhyChNameRx",
                                            "setBorderProc"})},
                             &error),
                 qPrintable(error));
        DspDiagramForm *page = diagram();
        QVERIFY(page);
        QPushButton *mute = page->inputForms.at(5)->mute_bt;
        mute->click();
        // Each part waits for a tip with a text of its own, so one left over from the part before
        // cannot end the wait too early.
        QVERIFY(DevsimRun::waitFor([page] { return toast(page) == diagramText("设置静音失败"); },
                                   WaitLimits::kGenerousMs));
        QVERIFY(!page->dspData()->getInputChannels().at(5)->isMute());
        // The refusal also has to take the waiting colour away, or the button would look as if a
        // reply were still due.
        QVERIFY(!mute->styleSheet().contains(QLatin1String("yellow")));

        page->slot_ifLinkSucc(5, 6, 0, true);
        QVERIFY(DevsimRun::waitFor([page] { return toast(page) == diagramText("链接失败"); },
                                   WaitLimits::kGenerousMs));
        // Neither channel may keep an id, or the page would show a link that the device does not
        // have.
        QCOMPARE(linkId(page, 5, 0), -1);
        QCOMPARE(linkId(page, 6, 0), -1);

        // Read before the edit, so that the check does not depend on which name the simulator
        // gives.
        const QString registryName = getDevDetail(kDev).phyRxChNameList.value(1);
        QLineEdit *name = page->inputForms.at(1)->name_le;
        page->slot_hasFocus(true, name->objectName(), name->text());
        name->setText(QStringLiteral("Refused"));
        page->slot_hasFocus(false, name->objectName(), name->text());
        QVERIFY(DevsimRun::waitFor([page] { return toast(page) == diagramText("设置失败，请重新设置"); },
                                   WaitLimits::kGenerousMs));
        QCOMPARE(getDevDetail(kDev).phyRxChNameList.value(1), registryName);

        // Input 9 starts at -9 dB and the copied block has -6 dB, so a paste that went through
        // despite the refusal would show.
        const float before = threshold(page, 9);
        copyPaste(page, 6, 9, 0);
        QVERIFY(DevsimRun::waitFor([page] { return toast(page) == diagramText("粘贴失败"); },
                                   WaitLimits::kGenerousMs));
        QCOMPARE(threshold(page, 9), before);
    }

    void screenshotEditor()
    {
        const QString stem = qEnvironmentVariable("TL_SCREENSHOT");
        if (stem.isEmpty() || QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("screenshots only with TL_SCREENSHOT under Xvfb");
        for (const bool chinese : {true, false}) {
            // The device window is closed before the language changes, so the one opened by
            // diagram() is built in the new language. The device still refuses four operations
            // from the test before, but opening an editor needs none of them.
            closeWindow();
            DspWindowBed::setLanguage(m_window, chinese);
            DspDiagramForm *page = diagram();
            QVERIFY(page);
            QPushButton *block = page->inputBlockBts.at(2).at(0);
            block->click();
            block->click();
            QTRY_VERIFY_WITH_TIMEOUT(!page->window()->findChildren<CDragWidget *>().isEmpty(),
                                     WaitLimits::generousMs());
            // Lets the frame finish drawing. The stem "a" gives "a-editor-chs.png" and
            // "a-editor-en.png", as the tag brings its own dash.
            QTest::qWait(800);
            QVERIFY(grabScreen(stem + QStringLiteral("-editor") + DspWindowBed::languageTag(chinese) +
                               QStringLiteral(".png")));
        }
        closeWindow();
    }
};

QTEST_MAIN(TestDspLiveE2e)
#include "tst_dsplive_e2e.moc"
