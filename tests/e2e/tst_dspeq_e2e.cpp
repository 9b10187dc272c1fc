// The EQ and crossover editor against a simulated device, at newAdjScale 1: a band handle
// dragged to x 518 sends "setBorderEq" with "freq0" "630.8" and the device keeps it; the "H"
// handle dragged right one pixel at a time never passes "L"; a refused band shows "Set Failed!".
//
// Screenshots under Xvfb: TL_SCREENSHOT=<png stem> with QT_QPA_PLATFORM=xcb runs screenshotEditor
// (the editor with a few bands over the diagram, and its phase graph), which otherwise skips.

#include "app/appglobals.h"
#include "app/settingskeys.h"
#include "bedfixture.h"
#include "core/deviceregistry.h"
#include "devicewindow/devicewindow.h"
#include "devicewindow/devicewindowform.h"
#include "devicewindow/devwin.h"
#include "dsp/diagram/dspdiagramform.h"
#include "dsp/editors/cdragwidget.h"
#include "dsp/editors/dspeqhlpblockform.h"
#include "dsp/editors/mbtn.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/model/ceqblockitem.h"
#include "dsp/model/ceqitem.h"
#include "dsp/model/chlpfitem.h"
#include "dsp/model/cinputchannel.h"
#include "dsp/window/devdspdialog.h"
#include "dsp/window/devdspdialogform.h"
#include "dspwindowbed.h"
#include "mainwindow.h"
#include "platform/fontsubstitutes.h"
#include "shell/appstartup.h"
#include "shell/managerbt.h"
#include "shell/mysnackbar.h"
#include "waitlimits.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMouseEvent>
#include <QPushButton>
#include <QtTest>

namespace {

// Drives the real main window over the network bed: a test opens the device's diagram, opens an EQ
// editor from one of its blocks, sends mouse events to the handles and then compares two ends, the
// requests the simulator logged and the model behind the page. One simulator and one main window
// serve all tests, and Qt Test runs the slots in the order they are declared, so an edit made by
// one test can still be there for the next. restart() breaks that chain: it closes the device
// window and starts the simulator again with a newly built configuration.
const QString kDev = QStringLiteral("EQED-0101");

// Input 0: high-pass 80 Hz (0), EQ of 8 bands with a few gains (1), low-pass 1000 Hz (2).
// Input 1: EQ of 4 bands alone.
QJsonObject eqConfig()
{
    // Built with the program's own model classes and written by toJson(), so the simulator hands
    // out the same format that the model writes, with no second copy of it kept here.
    CDeviceDspData d;
    d.deviceInfo()->chNumIn = 2;
    d.deviceInfo()->chNumOut = 2;
    d.buildDefaultChannels();
    auto *hpf = new CHlpfItem;
    // The low-pass below leaves this flag at its default; the drag test expects "isHpf" "1" in the
    // request for this block.
    hpf->setParamByte1(true);
    hpf->setParamFloat4(80.0f);
    hpf->setParamInt2(4);
    hpf->setParamInt3(2);
    hpf->setBypass(false);
    auto *eq = new CEqBlockItem(8);
    eq->setBypass(false);
    // Band 2 has no gain, and bandDragSendsItsFrequency moves it sideways. Band 3, at 4.5 dB, also
    // gets the smaller Q value of 0.4; screenshotEditor presses its handle.
    const float gains[] = {3.0f, -6.0f, 0.0f, 4.5f, -2.0f, 0.0f, 6.0f, -9.0f};
    for (int i = 0; i < 8; ++i) {
        eq->getEqItem(i)->setParamFloat2(gains[i]);
        eq->getEqItem(i)->setQBwS(i == 3 ? 0.4f : 1.0f);
    }
    eq->getEqItem(0)->setParamInt1(1);
    eq->getEqItem(7)->setParamInt1(2);
    eq->getEqItem(5)->setParamInt1(7);
    auto *lpf = new CHlpfItem;
    lpf->setParamFloat4(1000.0f);
    lpf->setParamInt2(2);
    lpf->setBypass(false);
    // These positions are part of what the tests check: the high-pass at 0 is "bf_in_ch_0_0" and
    // band 2 of the EQ at 1 is "bf_in_ch_0_1:2". Another order here changes the flags and the
    // editor ids.
    d.getInputChannels().at(0)->insertItem(hpf, 0);
    d.getInputChannels().at(0)->insertItem(eq, 1);
    d.getInputChannels().at(0)->insertItem(lpf, 2);
    d.getInputChannels().at(1)->insertItem(new CEqBlockItem(4), 0);
    // toJson() gives text with the configuration under "config"; the simulator wants that inner
    // object alone. Without the key the result would be an empty object, not an error.
    return QJsonDocument::fromJson(d.toJson().toUtf8()).object().value(QLatin1String("config")).toObject();
}

QJsonObject device(const QString &ip, const QJsonObject &extra = QJsonObject())
{
    QJsonObject o{
        {"devId", kDev},        {"ip", ip},          {"name", kDev},       {"model", "kvr208"},
        {"firmware", "3.1.10"}, {"announce", true},  {"announceMs", 1000}, {"chNumRx", "0"},
        {"chNumTx", "0"},       {"phyChNumRx", "2"}, {"phyChNumTx", "2"},  {"dspConfig", eqConfig()}};
    // insert() replaces a value whose key exists, so extra can override a default as well as add a
    // key, such as "fail" with the list of operations to refuse.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        o.insert(it.key(), it.value());
    return o;
}

// True once the registry knows both the firmware version and two physical input names, which match
// "firmware" and "phyChNumRx" in device(). Change them together, or the waits run into their
// limit.
bool ready()
{
    const s_dev_detail d = getDevDetail(kDev);
    return d.version == QLatin1String("3.1.10") && d.phyRxChNameList.size() == 2;
}

// The point is relative to the widget, as in a real event, and the global position is derived from
// where the widget is now. sendEvent() delivers at once, so the new handle position can be read on
// the next line. On a release the set of held buttons is empty, because the button is already up
// by then.
void mouse(QWidget *w, QEvent::Type type, QPoint at)
{
    QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton),
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

} // namespace

class TestDspEqE2e : public QObject
{
    Q_OBJECT

private:
    // Both conditions count: with another platform plugin the variable alone has no effect, and
    // the tests keep their fixed scale.
    static bool screenshots()
    {
        return !qEnvironmentVariableIsEmpty("TL_SCREENSHOT") &&
               QGuiApplication::platformName() == QLatin1String("xcb");
    }

    DevsimRun m_sim;
    MainWindow *m_window = nullptr;
    // Kept so that restart() brings the device back at the same address.
    QString m_ip;

    DspDiagramForm *diagram()
    {
        // The page exists before its contents do, so this waits for the two inputs and for the
        // three block buttons of input 0. The isEmpty() test has to come before at(0), which needs
        // an element.
        return DspWindowBed::openDiagram(m_window, kDev, [](DspDiagramForm *page) {
            return page->dspData()->getInputChannels().size() == 2 && !page->inputBlockBts.isEmpty() &&
                   page->inputBlockBts.at(0).size() == 3;
        });
    }

    // The id fits the layout of eqConfig(): channel, block, then the positions of the high-pass
    // and the low-pass, with -1 for none. The EQ of input 0 is "0_1_0_2_1", between blocks 0 and
    // 2; the lone one of input 1 is "1_0_-1_-1_1".
    DspEqHlpBlockForm *openEq(DspDiagramForm *page, int ch, int block, const QString &id)
    {
        return DspWindowBed::openBlockEditor<DspEqHlpBlockForm>(page, ch, block, id, true);
    }

    QList<QJsonObject> received(const char *ops) { return DspWindowBed::receivedRequests(m_sim, kDev, ops); }

    // QVERIFY leaves the function with a plain return, so helpers that use it have to return void.
    // A failure here marks the test as failed, but the caller goes on with its next line.
    void closeWindow() { QVERIFY(DspWindowBed::closeDevWindow(m_window, kDev)); }

    void restart(const QJsonObject &extra)
    {
        // The window goes first, so that the next diagram() opens a new one against the restarted
        // device. device() calls eqConfig() again, which gives the device its original bands back.
        closeWindow();
        m_sim.stop();
        QString error;
        QVERIFY2(m_sim.start({device(m_ip, extra)}, &error), qPrintable(error));
        QVERIFY(DevsimRun::waitFor(ready, WaitLimits::kGenerousMs));
    }

private slots:
    void initTestCase()
    {
        // A skip in initTestCase skips all the tests of the class.
        if (!DevsimRun::inBed())
            QSKIP("needs the network test bed (tests/bed/netbed.sh)");
        m_ip = DevsimRun::deviceAddresses().value(0);
        QString error;
        QVERIFY2(m_sim.start({device(m_ip)}, &error), qPrintable(error));
        SettingsKeys::writeLanguage(false);
        // The scale and the fonts have to be in place before the widgets are created.
        if (screenshots()) {
            // Sized and scaled for the screen as the program does (TL_SCREEN).
            installFontSubstitutes();
            AppStartup::applyScreenScale();
        }
        m_window = new MainWindow;
        m_window->show();
        QVERIFY(DevsimRun::waitFor(ready, WaitLimits::kGenerousMs));
    }

    void cleanupTestCase()
    {
        // Deleting a null pointer does nothing, so this also holds if initTestCase ended before it
        // made the window. The window goes while its device is still running.
        delete m_window;
        m_window = nullptr;
        m_sim.stop();
    }

    void init()
    {
        // Runs before each test. The pixel numbers, such as x 518 for 630.8 Hz, hold at scale 1;
        // screenshots keep the scale computed for the screen.
        if (screenshots())
            return;
        newAdjScale = 1.0;
        newAdjFontScale = 1.0;
    }

    void bandDragSendsItsFrequency()
    {
        DspDiagramForm *page = diagram();
        QVERIFY(page);
        DspEqHlpBlockForm *eq = openEq(page, 0, 1, QStringLiteral("0_1_0_2_1"));
        QVERIFY(eq);
        Mbtn *band = eq->getBandHandles().at(2);
        mouse(band, QEvent::MouseButtonPress, QPoint(4, 4));
        // The pointer holds the handle 4 pixels from its left edge, so the local x is 4 plus the
        // distance to go. With the handle at 300 that is 4 + 518 - 300 = 222, a move of 218
        // pixels. The release is again at 4, since local coordinates have moved along with the
        // handle.
        mouse(band, QEvent::MouseMove, QPoint(4 + 518 - band->x(), 4));
        mouse(band, QEvent::MouseButtonRelease, QPoint(4, 4));
        QCOMPARE(band->x(), 518);
        QVERIFY(DevsimRun::waitFor([this] { return !received("setBorderEq").isEmpty(); },
                                   WaitLimits::kGenerousMs));
        const QJsonObject r = received("setBorderEq").last();
        // The flag names the channel, the block and, after the colon, the band; "eqIndex" repeats
        // the band. Numbers travel as text.
        QCOMPARE(r.value(QLatin1String("blockFlag")).toString(), QStringLiteral("bf_in_ch_0_1:2"));
        QCOMPARE(r.value(QLatin1String("eqIndex")).toString(), QStringLiteral("2"));
        QCOMPARE(r.value(QLatin1String("obj")).toObject().value(QLatin1String("freq0")).toString(),
                 QStringLiteral("630.8"));
        // Confirmed by the device: the link sync leaves the value in the configuration.
        QTest::qWait(300);
        auto *item = static_cast<CEqBlockItem *>(page->dspData()->getInputChannels().at(0)->getItem(1));
        // QCOMPARE compares floats with a tolerance, so the way through decimal text does no harm.
        QCOMPARE(item->getEqItem(2)->paramFloat3(), 630.8f);
    }

    void highPassHandleNeverPassesLowPass()
    {
        DspDiagramForm *page = diagram();
        QVERIFY(page);
        DspEqHlpBlockForm *eq = openEq(page, 0, 1, QStringLiteral("0_1_0_2_1"));
        QVERIFY(eq);
        Mbtn *h = eq->getHpfHandle();
        Mbtn *l = eq->getLpfHandle();
        QVERIFY(h && l);
        // All three are read before the press: l must not be pushed along, and h must stay on its
        // line.
        const int lx = l->x();
        const int y = h->y();
        const int x0 = h->x();
        mouse(h, QEvent::MouseButtonPress, QPoint(4, 4));
        // The pointer goes one pixel right per event; the handle follows it while it may.
        for (int step = 1; step <= 700; ++step) {
            // The wanted place is x0 + step, turned into the handle's own coordinates. While the
            // handle follows, it is one pixel behind and the local x is 5. Once it is held at L,
            // the distance grows: with x0 200, step 160 and the handle stopped at 350, the local x
            // is 4 + 360 - 350 = 14.
            mouse(h, QEvent::MouseMove, QPoint(4 + x0 + step - h->x(), 4));
            QVERIFY2(h->x() <= l->x(),
                     qPrintable(QStringLiteral("H at %1, L at %2").arg(h->x()).arg(l->x())));
            QCOMPARE(h->y(), y);
        }
        mouse(h, QEvent::MouseButtonRelease, QPoint(4, 4));
        QCOMPARE(l->x(), lx);
        // The handles may meet on one pixel, so 700 steps have to be enough to reach L. The
        // frequency sent must still be below the low-pass at 1000 Hz, which the last check
        // requires.
        QCOMPARE(h->x(), lx);
        QVERIFY(DevsimRun::waitFor(
            [this] {
                const QList<QJsonObject> r = received("setBorderProc");
                return !r.isEmpty() &&
                       r.last().value(QLatin1String("blockFlag")).toString() == QLatin1String("bf_in_ch_0_0");
            },
            WaitLimits::kGenerousMs));
        const QJsonObject obj = received("setBorderProc").last().value(QLatin1String("obj")).toObject();
        QCOMPARE(obj.value(QLatin1String("isHpf")).toString(), QStringLiteral("1"));
        QVERIFY(obj.value(QLatin1String("freq0")).toString().toDouble() < 1000.0);
    }

    void refusedBandShowsSetFailed()
    {
        restart(QJsonObject{{"fail", QJsonArray{"setBorderEq"}}});
        DspDiagramForm *page = diagram();
        QVERIFY(page);
        DspEqHlpBlockForm *eq = openEq(page, 1, 0, QStringLiteral("1_0_-1_-1_1"));
        QVERIFY(eq);
        // Input 1 has no filter blocks beside its EQ, so the editor has no "H" or "L" handle and
        // returns null for both.
        QVERIFY(!eq->getHpfHandle() && !eq->getLpfHandle());
        QCOMPARE(eq->getBandHandles().size(), 4);
        Mbtn *band = eq->getBandHandles().at(0);
        mouse(band, QEvent::MouseButtonPress, QPoint(4, 4));
        // Straight up by 20 pixels, with x unchanged: this changes the gain, and the check at the
        // end needs it above 1 dB.
        mouse(band, QEvent::MouseMove, QPoint(4, 4 - 20));
        mouse(band, QEvent::MouseButtonRelease, QPoint(4, 4));
        QVERIFY(DevsimRun::waitFor(
            [page] {
                MySnackbar *bar = page->findChild<MySnackbar *>();
                return bar && bar->button()->text() ==
                                  QCoreApplication::translate("DspEqHlpBlockForm", "Set Failed!");
            },
            WaitLimits::kGenerousMs));
        // Nothing is put back.
        auto *item = static_cast<CEqBlockItem *>(page->dspData()->getInputChannels().at(1)->getItem(0));
        QVERIFY(item->getEqItem(0)->paramFloat2() > 1.0f);
        // The tests that follow need a device that accepts "setBorderEq" again.
        restart(QJsonObject());
    }

    void screenshotEditor()
    {
        const QString stem = qEnvironmentVariable("TL_SCREENSHOT");
        if (!screenshots())
            QSKIP("screenshots only with TL_SCREENSHOT under Xvfb");
        QDir().mkpath(QFileInfo(stem).absolutePath());
        // English comes last, so the language setting ends as initTestCase wrote it.
        for (const bool chinese : {true, false}) {
            closeWindow();
            DspWindowBed::setLanguage(m_window, chinese);
            const QString png = DspWindowBed::languageTag(chinese) + QStringLiteral(".png");
            DspDiagramForm *page = diagram();
            QVERIFY(page);
            // Closes editors still open over the diagram, so that the picture shows just the one
            // opened below.
            emit page->signal_closeall();
            QTest::qWait(200);
            DspEqHlpBlockForm *eq = openEq(page, 0, 1, QStringLiteral("0_1_0_2_1"));
            QVERIFY(eq);
            Mbtn *band = eq->getBandHandles().at(3);
            mouse(band, QEvent::MouseButtonPress, QPoint(4, 4));
            mouse(band, QEvent::MouseButtonRelease, QPoint(4, 4));
            // Leaves the event loop time to finish drawing before the screen is grabbed. The
            // language tag brings its own dash, so the stem "a" gives "a-eq-en.png" and
            // "a-eq-phase-en.png".
            QTest::qWait(900);
            QVERIFY(grabScreen(stem + QStringLiteral("-eq") + png));
            eq->findChild<QPushButton *>(QStringLiteral("pb_show_phaseGraph"))->click();
            QTest::qWait(600);
            QVERIFY(grabScreen(stem + QStringLiteral("-eq-phase") + png));
        }
        closeWindow();
    }
};

QTEST_MAIN(TestDspEqE2e)
#include "tst_dspeq_e2e.moc"
