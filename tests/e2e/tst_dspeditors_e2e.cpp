// The block editors of the feedback eliminator, delay, noise gate and signal generator against a
// simulated device: a chosen strength goes out as the block's whole parameter set and reaches the
// linked channel on "succ", a refused one puts the list back (and resends the level of a default
// block), switching a block on at a load of 91 sends nothing, the noise gate's status follows the
// device and a read-only lock stops every change while the status polls go on.
//
// Screenshots under Xvfb: TL_SCREENSHOT=<png stem> with QT_QPA_PLATFORM=xcb runs screenshotEditors
// (each editor in its frame over the diagram), which otherwise skips.

#include "app/appglobals.h"
#include "app/settingskeys.h"
#include "bedfixture.h"
#include "core/deviceregistry.h"
#include "devicewindow/devicewindow.h"
#include "devicewindow/devicewindowform.h"
#include "devicewindow/devwin.h"
#include "devicewindow/translucentlock.h"
#include "dsp/diagram/dspdiagramform.h"
#include "dsp/editors/cdragwidget.h"
#include "dsp/editors/dspdelayblockform.h"
#include "dsp/editors/dspfbeform.h"
#include "dsp/editors/dspnoisegateform.h"
#include "dsp/editors/dspsignalgenform.h"
#include "dsp/model/cdelayitem.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/model/cfbeitem.h"
#include "dsp/model/cinputchannel.h"
#include "dsp/model/cnoisegateitme.h"
#include "dsp/model/csignalgen.h"
#include "dsp/window/devdspdialog.h"
#include "dsp/window/devdspdialogform.h"
#include "dspwindowbed.h"
#include "mainwindow.h"
#include "shell/managerbt.h"
#include "shell/mysnackbar.h"
#include "showntexts.h"
#include "waitlimits.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

namespace {

// Names the simulated device in the registry, the window lookups and the request log alike; it is
// also passed to the language test as a name that may stay in Latin letters.
const QString kDev = QStringLiteral("EDIT-0101");

// Four inputs, each: noise gate, delay, feedback eliminator, signal generator. Inputs 0 and 1
// are linked (one link group per position); 2 and 3 stand alone.
QJsonObject editorsConfig()
{
    CDeviceDspData d;
    d.deviceInfo()->chNumIn = 4;
    d.deviceInfo()->chNumOut = 2;
    d.buildDefaultChannels();
    for (int i = 0; i < 4; ++i) {
        // The array index becomes the block's position: 0 noise gate, 1 delay, 2 feedback
        // eliminator, 3 signal generator. The same number ends each block flag, so bf_in_ch_2_1 is
        // the delay of input 2.
        CBaseItem *blocks[] = {new CNoisegateItme, new CDelayItem, new CFbeItem, new CSignalGen};
        for (int b = 0; b < 4; ++b) {
            // Blocks at the same position on inputs 0 and 1 get the same group id, and different
            // positions get different ones. The two feedback eliminators at position 2 both get
            // 103, so they follow each other but not the delays, which have 102.
            if (i < 2)
                blocks[b]->setGroupId(101 + b);
            d.getInputChannels().at(i)->insertItem(blocks[b], b);
        }
    }
    return QJsonDocument::fromJson(d.toJson().toUtf8()).object().value(QLatin1String("config")).toObject();
}

QJsonObject device(const QString &ip, const QJsonObject &extra = QJsonObject())
{
    QJsonObject o{{"devId", kDev},
                  {"ip", ip},
                  {"name", kDev},
                  {"model", "kvr208"},
                  {"firmware", "3.1.10"},
                  {"announce", true},
                  {"announceMs", 1000},
                  {"chNumRx", "2"},
                  {"chNumTx", "0"},
                  {"phyChNumRx", "2"},
                  {"phyChNumTx", "2"},
                  {"dspConfig", editorsConfig()},
                  {"dspGateOpen", QJsonArray{"1", "1", "1", "0"}}};
    // Keys in extra replace defaults of the same name and add the rest. "fail" and "dspCpuUsage"
    // are not among the defaults, so a device started without them neither refuses requests by
    // that list nor reports that load.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        o.insert(it.key(), it.value());
    return o;
}

// Waits for details and not just for presence: the firmware string and the two-entry name lists
// have to match what device() announces, so both places change together.
bool ready()
{
    const s_dev_detail d = getDevDetail(kDev);
    return d.version == QLatin1String("3.1.10") && d.phyRxChNameList.size() == 2 &&
           d.rxChNameList.size() == 2;
}

// Gives an empty string while the page has no snackbar, so a wait that compares the text simply
// keeps polling until the message appears.
QString toast(DspDiagramForm *page)
{
    MySnackbar *bar = page->findChild<MySnackbar *>();
    return bar ? bar->button()->text() : QString();
}

// Reads the block from the page's own model, which lets a test compare what is stored with what
// the editor's widgets show. It does no range check and relies on diagram() having waited for four
// inputs with their blocks.
CBaseItem *item(DspDiagramForm *page, int ch, int block)
{
    return page->dspData()->getInputChannels().at(ch)->getItem(block);
}

} // namespace

class TestDspEditorsE2e : public QObject
{
    Q_OBJECT

private:
    DevsimRun m_sim;
    MainWindow *m_window = nullptr;
    QString m_ip;

    // Besides the four inputs in the model, the first input must show four block buttons, because
    // the editors are opened through those buttons.
    DspDiagramForm *diagram()
    {
        return DspWindowBed::openDiagram(m_window, kDev, [](DspDiagramForm *page) {
            return page->dspData()->getInputChannels().size() == 4 && !page->inputBlockBts.isEmpty() &&
                   page->inputBlockBts.at(0).size() == 4;
        });
    }

    // Opens the editor of input ch, block b with a double click and returns it.
    template<class Editor> Editor *open(DspDiagramForm *page, int ch, int b)
    {
        return DspWindowBed::openBlockEditor<Editor>(page, ch, b);
    }

    void closeWindow() { QVERIFY(DspWindowBed::closeDevWindow(m_window, kDev)); }

    // The window goes first, then the simulator, and the new one must be ready before this
    // returns. Pages and editors from before are gone by then, so callers ask diagram() for a new
    // page. The settings in extra stay in force for the tests that follow, until the next restart.
    void restart(const QJsonObject &extra)
    {
        closeWindow();
        m_sim.stop();
        QString error;
        QVERIFY2(m_sim.start({device(m_ip, extra)}, &error), qPrintable(error));
        QVERIFY(DevsimRun::waitFor(ready, WaitLimits::kGenerousMs));
    }

    // Requests of one "ops" and blockFlag the device received, in order.
    QList<QJsonObject> received(const char *ops, const QString &flag)
    {
        return DspWindowBed::receivedRequests(m_sim, kDev, ops, flag);
    }

    // Expected texts go through the same translation as the shown ones, so the checks hold in
    // either language. The context must be the name of the form class and the text its exact
    // source string; otherwise translate() returns the text unchanged.
    static QString translated(const char *context, const char *text)
    {
        return QCoreApplication::translate(context, text);
    }

private slots:
    void initTestCase()
    {
        if (!DevsimRun::inBed())
            QSKIP("needs the network test bed (tests/bed/netbed.sh)");
        m_ip = DevsimRun::deviceAddresses().value(0);
        QString error;
        QVERIFY2(DspWindowBed::startMainWindow(m_sim, {device(m_ip)}, &m_window, ready, &error),
                 qPrintable(error));
    }

    void cleanupTestCase() { DspWindowBed::stopMainWindow(m_sim, &m_window); }

    // The list does not mirror the stored number: the default freqShift of 1 is shown at index 0,
    // and choosing index 1 stands for 5. The new value enters the model only after the device has
    // answered, for this block and the linked one on input 1.
    void fbeLevelSendsAndSyncsTheLinkedChannel()
    {
        DspDiagramForm *page = diagram();
        QVERIFY(page);
        auto *fbe = open<DspFbeForm>(page, 0, 2);
        QVERIFY(fbe);
        QCOMPARE(fbe->levelList()->currentIndex(), 0); // default freqShift 1
        fbe->levelList()->setCurrentIndex(1);
        QCOMPARE(item(page, 0, 2)->paramInt1(), 1); // not before the device confirms
        // The wait is on the linked input 1, the last place the change reaches; once it holds 5,
        // input 0 must hold it too.
        QVERIFY(DevsimRun::waitFor([page] { return item(page, 1, 2)->paramInt1() == 5; },
                                   WaitLimits::kGenerousMs));
        QCOMPARE(item(page, 0, 2)->paramInt1(), 5);
        const QList<QJsonObject> sent = received("setBorderProc", QStringLiteral("bf_in_ch_0_2"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().value(QLatin1String("obj")).toObject(), QJsonObject({{"freqShift", "5"}}));
        // The request names its block twice: nodeId is the input and procIndex the position, both
        // as strings, matching the 0 and the 2 in the flag.
        QCOMPARE(sent.first().value(QLatin1String("nodeId")).toString(), QStringLiteral("0"));
        QCOMPARE(sent.first().value(QLatin1String("procIndex")).toString(), QStringLiteral("2"));
    }

    // Entering a distance sets the whole number of samples, and the other boxes follow. 430
    // samples at 48 per millisecond are 8.958 ms, shown as 8.96, and 10 feet are 3.048 m, shown as
    // 3.05.
    void delayFeetGoOutAsSamples()
    {
        DspDiagramForm *page = diagram();
        QVERIFY(page);
        auto *delay = open<DspDelayBlockForm>(page, 2, 1);
        QVERIFY(delay);
        delay->feetBox()->setValue(10.0);
        // Checked right after the input and before any wait: unlike the feedback eliminator's
        // level, a delay is stored at once and does not wait for the device's answer.
        QCOMPARE(item(page, 2, 1)->paramInt1(), 430);
        QCOMPARE(delay->samplesBox()->value(), 430);
        QCOMPARE(delay->msBox()->text(), QStringLiteral("8.96"));
        QCOMPARE(delay->metresBox()->text(), QStringLiteral("3.05"));
        QCOMPARE(delay->feetBox()->text(), QStringLiteral("10.00"));
        QVERIFY(DevsimRun::waitFor(
            [this] { return !received("setBorderProc", QStringLiteral("bf_in_ch_2_1")).isEmpty(); },
            WaitLimits::kGenerousMs));
        // maxNum goes along although only the delay changed, since the block's whole set is sent.
        QCOMPARE(received("setBorderProc", QStringLiteral("bf_in_ch_2_1"))
                     .first()
                     .value(QLatin1String("obj"))
                     .toObject(),
                 QJsonObject({{"delayNum", "430"}, {"maxNum", "48000"}}));
    }

    // The order of the two waits matters: the label has to show the open state first and then
    // change to closed while the editor stays open, without any action by the user.
    void gateStatusFollowsTheDevice()
    {
        DspDiagramForm *page = diagram();
        QVERIFY(page);
        auto *gate = open<DspNoisegateForm>(page, 3, 0);
        QVERIFY(gate);
        QVERIFY(DevsimRun::waitFor(
            [gate] { return gate->statusLabel()->text() == translated("DspNoisegateForm", "已开启"); },
            WaitLimits::kGenerousMs));
        QVERIFY(DevsimRun::waitFor(
            [gate] { return gate->statusLabel()->text() == translated("DspNoisegateForm", "已关闭"); },
            WaitLimits::kGenerousMs));
    }

    void readOnlyLockSendsNothing()
    {
        DspDiagramForm *page = diagram();
        QVERIFY(page);
        // This editor is opened before the lock is set and stays open, so that its status polls
        // can be counted further down.
        QVERIFY(open<DspNoisegateForm>(page, 3, 0));
        // The lock is set directly in the local registry; the simulated device is not told, so
        // whatever stops the changes below happens in the application.
        updateDevDetail(kDev, [](s_dev_detail &d) { d.dspLock = 1; });
        auto *gen = open<DspSignalGenForm>(page, 3, 3);
        QVERIFY(gen);
        // Covered from the start although read-only shows no overlay of its own at opening.
        auto *frame = qobject_cast<CDragWidget *>(gen->parentWidget());
        QVERIFY(frame);
        QVERIFY(!frame->translucentOverlay()->isHidden());
        // Taken before the attempted changes, as the starting point for proving that polling goes
        // on under the lock.
        const int polls = received("getBorderProcStatus", QStringLiteral("bf_in_ch_3_0")).size();
        // These calls reach the widgets directly, so the overlay over the frame does not stop
        // them. The form itself has to refuse each change and put the widget back, which the next
        // checks confirm for both model and display: level -20, type 0, bypass still checked.
        gen->levelBox()->setValue(-10.0);
        gen->typeList()->setCurrentIndex(2);
        gen->bypassButton()->click();
        QCOMPARE(item(page, 3, 3)->paramFloat2(), -20.0f);
        QCOMPARE(item(page, 3, 3)->paramInt1(), 0);
        QCOMPARE(gen->levelBox()->value(), -20.0);
        QCOMPARE(gen->typeList()->currentIndex(), 0);
        QVERIFY(gen->bypassButton()->isChecked());
        // The open noise gate editor keeps polling its status meanwhile.
        QVERIFY(DevsimRun::waitFor(
            [this, polls] {
                // At least three further polls must arrive. They also show that requests still
                // reach the device, so the two empty lists checked next mean that nothing was sent
                // and not that the connection was down.
                return received("getBorderProcStatus", QStringLiteral("bf_in_ch_3_0")).size() > polls + 2;
            },
            WaitLimits::kGenerousMs));
        QVERIFY(received("setBorderProc", QStringLiteral("bf_in_ch_3_3")).isEmpty());
        // Bypass travels under an operation of its own, so an empty setBorderProc list alone would
        // not cover the button click.
        QVERIFY(received("setBorderProcBypass", QStringLiteral("bf_in_ch_3_3")).isEmpty());
        // The registry entry outlives this test, so the lock has to be lifted for the ones that
        // follow.
        updateDevDetail(kDev, [](s_dev_detail &d) { d.dspLock = 0; });
    }

    // Every setBorderProc is refused from here on. The load of 91 plays no part in this test, but
    // enablingAtLoad91SendsNothing runs next without a restart and depends on it, so the order of
    // the two must be kept.
    void refusedLevelRestoresTheList()
    {
        restart(QJsonObject{{"fail", QJsonArray{"setBorderProc"}}, {"dspCpuUsage", QJsonArray{"91", "91"}}});
        DspDiagramForm *page = diagram();
        QVERIFY(page);
        auto *fbe = open<DspFbeForm>(page, 2, 2);
        QVERIFY(fbe);
        fbe->levelList()->setCurrentIndex(1);
        const QString flag = QStringLiteral("bf_in_ch_2_2");
        QVERIFY(DevsimRun::waitFor([this, &flag] { return received("setBorderProc", flag).size() >= 2; },
                                   WaitLimits::kGenerousMs));
        QVERIFY(DevsimRun::waitFor([page] { return toast(page) == translated("DspFbeForm", "Set Failed!"); },
                                   WaitLimits::kGenerousMs));
        // Time for a third request to show up. The resend is refused as well, and that second
        // refusal must not start another round.
        QTest::qWait(300);
        const QList<QJsonObject> sent = received("setBorderProc", flag);
        QCOMPARE(sent.size(), 2); // 5, refused; the list goes back to "1级" and resends 3, refused
        QCOMPARE(sent.at(0).value(QLatin1String("obj")).toObject(), QJsonObject({{"freqShift", "5"}}));
        QCOMPARE(sent.at(1).value(QLatin1String("obj")).toObject(), QJsonObject({{"freqShift", "3"}}));
        QCOMPARE(fbe->levelList()->currentIndex(), 0);
        // The model keeps its default of 1 through both refusals, even though the list, back at
        // index 0, sent 3.
        QCOMPARE(item(page, 2, 2)->paramInt1(), 1);
    }

    void enablingAtLoad91SendsNothing()
    {
        DspDiagramForm *page = diagram();
        QVERIFY(page);
        auto *delay = open<DspDelayBlockForm>(page, 3, 1);
        QVERIFY(delay);
        // The load reaches the form some time after opening. Clicking sooner would test the button
        // against an older value.
        QVERIFY(DevsimRun::waitFor([delay] { return delay->loadAverage() == 91; }, WaitLimits::kGenerousMs));
        QVERIFY(delay->bypassButton()->isChecked());
        // A checked button means the block is bypassed, so this click tries to switch it on. The
        // form must check the button again, leave the model bypassed and show the message, all
        // before click() returns.
        delay->bypassButton()->click();
        QVERIFY(delay->bypassButton()->isChecked());
        QVERIFY(item(page, 3, 1)->isBypass());
        QCOMPARE(toast(page), translated("DspBlockBaseForm", "Cpu is up limit, please reduce functions"));
        // Leaves time for a stray bypass request to arrive before the list is checked.
        QTest::qWait(300);
        QVERIFY(received("setBorderProcBypass", QStringLiteral("bf_in_ch_3_1")).isEmpty());
    }

    // In Chinese each editor shows Chinese texts; only units and kept terms stay as they are.
    void editorsShowNoEnglishInChinese()
    {
        // The window is closed before the language changes so that the page and its editors are
        // built anew with Chinese texts.
        closeWindow();
        DspWindowBed::setLanguage(m_window, true);
        DspDiagramForm *page = diagram();
        QVERIFY(page);
        QStringList left;
        for (int b = 0; b < 4; ++b) {
            // Closes the editor of the previous round, so its texts are not collected a second
            // time for the next block.
            emit page->signal_closeall();
            QVERIFY(DspWindowBed::openBlockEditor<QWidget>(page, 0, b, QString(), true));
            QTest::qWait(300);
            // Findings from all four editors are gathered before anything fails, so one run lists
            // every leftover text. The device id and the model are passed in as names allowed to
            // stay.
            left += ShownTexts::latinTexts(ShownTexts::simulatorNames({kDev, QStringLiteral("kvr208")}));
        }
        emit page->signal_closeall();
        closeWindow();
        // English is put back before the final check, because a failing QVERIFY2 leaves the
        // function and later tests would otherwise run in Chinese.
        DspWindowBed::setLanguage(m_window, false);
        for (const QString &t : left)
            qWarning().noquote() << t;
        QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char('\n'))));
    }

    void screenshotEditors()
    {
        const QString stem = qEnvironmentVariable("TL_SCREENSHOT");
        if (stem.isEmpty() || QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("screenshots only with TL_SCREENSHOT under Xvfb");
        // The new start also ends the refusals and the load of 91 that refusedLevelRestoresTheList
        // had set.
        restart(QJsonObject{{"dspLevel", "-12.5"}});
        // Chinese comes first so that English is the language left behind.
        for (const bool chinese : {true, false}) {
            closeWindow();
            DspWindowBed::setLanguage(m_window, chinese);
            DspDiagramForm *page = diagram();
            QVERIFY(page);
            QVERIFY(DspWindowBed::grabBlockEditors(
                page, 0, {{0, "noisegate"}, {1, "delay"}, {2, "fbe"}, {3, "signalgen"}}, stem, chinese));
        }
        closeWindow();
    }
};

QTEST_MAIN(TestDspEditorsE2e)
#include "tst_dspeditors_e2e.moc"
