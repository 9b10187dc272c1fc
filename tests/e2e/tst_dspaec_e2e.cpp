// The ducker, channel echo-cancellation and echo-cancellation node editors against a simulated
// device: a ducker opened by a double click sends one "setBorderProc" per step of a fader drag and
// shows the device's gain reduction, un-bypassing is refused while the device reports a load of
// 91, a far-end check box of the node editor sends the whole node with its node id, and a block
// editor whose device has left the registry keeps the block's stored reference.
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
#include "dsp/diagram/dspdiagramform.h"
#include "dsp/editors/cdragwidget.h"
#include "dsp/editors/dspaecform.h"
#include "dsp/editors/dspchaecform.h"
#include "dsp/editors/dspduckerform.h"
#include "dsp/model/aecnodedata.h"
#include "dsp/model/cchaecitem.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/model/cduckeritem.h"
#include "dsp/model/cinputchannel.h"
#include "dsp/window/devdspdialog.h"
#include "dsp/window/devdspdialogform.h"
#include "dspwindowbed.h"
#include "mainwindow.h"
#include "shell/managerbt.h"
#include "shell/mysnackbar.h"
#include "waitlimits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QtTest>

namespace {

// Drives DSP block and node editors against one simulated device and judges them by the requests
// found in the simulator's log, the widgets and the page's data model. aecConfig builds the
// configuration, device wraps it into a simulator record, and initTestCase starts the main window
// on it. The test slots share m_sim and m_window and run in declaration order; the tests that need
// another device record go through restart. The log outlives a single test, so received filters it
// by request name and block flag, and the tests work on different flags.
const QString kDev = QStringLiteral("AEC-0101");

// Four inputs: 0 channel echo cancellation (far end: output 1), 1 a ducker, 2 a bypassed ducker;
// one echo-cancellation node.
QJsonObject aecConfig()
{
    CDeviceDspData d;
    // The counts are set before buildDefaultChannels, which takes no arguments; the at(0) to at(2)
    // calls below need the input channels to exist.
    d.deviceInfo()->chNumIn = 4;
    d.deviceInfo()->chNumOut = 2;
    d.buildDefaultChannels();
    auto *aec = new CChAecItem;
    // These two values must survive the round trip: chAecKeepsItsReferenceWhenTheDeviceIsGone
    // expects them back as farCh "1" and farFromOut "1".
    aec->setParamInt5(1);
    aec->setFarInput(false);
    d.getInputChannels().at(0)->insertItem(aec, 0);
    d.getInputChannels().at(1)->insertItem(new CDuckerItem, 0);
    // This item starts bypassed so that unbypassRefusedAtLoad91 has something to switch on; the
    // ducker on input 1 keeps its default state for the fader drag.
    auto *bypassed = new CDuckerItem;
    bypassed->setBypass(true);
    d.getInputChannels().at(2)->insertItem(bypassed, 0);
    auto *node = new AecNodeData;
    // The array length matches chNumIn. Setting near entry 0 is why nodeFarEndBoxSendsTheNode
    // expects nearArr to be 1, 0, 0, 0.
    node->initArrays(4);
    node->setNearAt(0, 1);
    d.aecNodes()->append(node);
    // Keeps the stored node count equal to the number of nodes appended above.
    d.setAecChNum(1);
    // The model serialises to a string, so it is parsed again to take out its "config" member.
    // Were that member absent, the simulator would get an empty object and dspWindow would wait in
    // vain for four inputs.
    return QJsonDocument::fromJson(d.toJson().toUtf8()).object().value(QLatin1String("config")).toObject();
}

QJsonObject device(const QString &ip, const QJsonObject &extra = QJsonObject())
{
    QJsonObject o{
        {"devId", kDev},        {"ip", ip},          {"name", kDev},       {"model", "kvr208"},
        {"firmware", "3.1.10"}, {"announce", true},  {"announceMs", 1000}, {"chNumRx", "2"},
        {"chNumTx", "0"},       {"phyChNumRx", "2"}, {"phyChNumTx", "2"},  {"dspConfig", aecConfig()},
        {"dspLiveGain", "0.5"}};
    // Keys in extra replace a default of the same name or are added. {"dspCpuUsage": ["91","91"]}
    // therefore changes the load and leaves dspConfig as it is.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        o.insert(it.key(), it.value());
    return o;
}

// Tells when the registry holds what device announces: the firmware version and two names in both
// receive lists. The values must follow device, or the start-up wait runs out.
bool ready()
{
    const s_dev_detail d = getDevDetail(kDev);
    return d.version == QLatin1String("3.1.10") && d.phyRxChNameList.size() == 2 &&
           d.rxChNameList.size() == 2;
}

QString toast(DspDiagramForm *page)
{
    // An empty result means the page has no snackbar, which a comparison with an expected text
    // reports as a plain mismatch.
    MySnackbar *bar = page->findChild<MySnackbar *>();
    return bar ? bar->button()->text() : QString();
}

} // namespace

class TestDspAecE2e : public QObject
{
    Q_OBJECT

private:
    // m_sim and m_window are started together in initTestCase. m_ip is kept so that restart can
    // bring the device back at the same address.
    DevsimRun m_sim;
    MainWindow *m_window = nullptr;
    QString m_ip;

    DevDspDialog *dspWindow()
    {
        // Waits for the model and for the block buttons drawn from it. The size check on
        // inputBlockBts stands before at(2), since the list may still be shorter while the diagram
        // is being built.
        return DspWindowBed::openDspWindow(m_window, kDev, [](DspDiagramForm *page) {
            return page->dspData()->getInputChannels().size() == 4 &&
                   page->dspData()->aecNodes()->size() == 1 && page->inputBlockBts.size() > 2 &&
                   page->inputBlockBts.at(2).size() == 1;
        });
    }

    // Returns null when the window did not open, so callers check the page before using it.
    DspDiagramForm *diagram()
    {
        DevDspDialog *w = dspWindow();
        return w ? w->form().pg_diagram : nullptr;
    }

    // Opens the editor of input ch, block b with a double click and returns it.
    template<class Editor> Editor *open(DspDiagramForm *page, int ch, int b)
    {
        return DspWindowBed::openBlockEditor<Editor>(page, ch, b, QString(), true);
    }

    // QVERIFY leaves the function with a plain return on failure, so helpers that use it have to
    // return void.
    void closeWindow() { QVERIFY(DspWindowBed::closeDevWindow(m_window, kDev)); }

    void restart(const QJsonObject &extra)
    {
        // The window is closed before its device stops, and the wait for ready comes last so that
        // the caller can open a new window straight away.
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

    static QString translated(const char *context, const char *text)
    {
        // Looks the text up under the context of the class that shows it, so the expected value
        // follows the current language.
        return QCoreApplication::translate(context, text);
    }

    // The node editor as the diagram wires it: requests and replies through the page.
    DspAecForm *openNodeEditor(DevDspDialog *w, int funcIndex)
    {
        DspDiagramForm *page = w->form().pg_diagram;
        // Node index 0 is fixed because aecConfig has one node. funcIndex picks the editor's
        // function: screenshotEditors uses 0 for "aecnode" and 1 for "agcnode".
        auto *editor = new DspAecForm(nullptr, page->dspData(), kDev, 0, funcIndex);
        // The editor is built here without the diagram's help, so the load known to the window has
        // to be handed over.
        editor->setCpuUsage(w->cpuUsage());
        connect(page, &DspDiagramForm::signal_recvMsg, editor, &DspAecForm::handleMessage);
        // The page's signal_sendMsg is overloaded, so the QString form has to be named for the
        // connection to compile.
        connect(editor, &DspAecForm::signal_sendMsg, page,
                QOverload<QString>::of(&DspDiagramForm::signal_sendMsg));
        connect(editor, &DspAecForm::signal_sendTcpMsg, page, &DspDiagramForm::signal_sendTcpMsg);
        connect(editor, &DspAecForm::signal_showTips, page, &DspDiagramForm::slot_showTips);
        // The frame goes on the page's grandparent if there is one, otherwise on the page itself.
        // The parent is tested first, as the second call goes through it.
        QWidget *host = page->parentWidget() && page->parentWidget()->parentWidget()
                            ? page->parentWidget()->parentWidget()
                            : page;
        auto *frame =
            new CDragWidget(host, editor, QPoint(40, 120), translated("DspDiagramForm", "AEC_") + "1");
        // Lets a test close the frame by emitting the page's signal_closeall.
        connect(page, &DspDiagramForm::signal_closeall, frame, &CDragWidget::slot_closeall);
        frame->show();
        frame->raise();
        return editor;
    }

private slots:
    void initTestCase()
    {
        // A skip here also skips the test slots that follow, so none of them has to check for the
        // test bed.
        if (!DevsimRun::inBed())
            QSKIP("needs the network test bed (tests/bed/netbed.sh)");
        // value(0) yields an empty string for an empty list, where at(0) would assert.
        m_ip = DevsimRun::deviceAddresses().value(0);
        QString error;
        QVERIFY2(DspWindowBed::startMainWindow(m_sim, {device(m_ip)}, &m_window, ready, &error),
                 qPrintable(error));
    }

    void cleanupTestCase() { DspWindowBed::stopMainWindow(m_sim, &m_window); }

    // Compares the fader steps with the logged requests, then checks the value that comes back
    // from the device on the meter.
    void duckerDragSendsEveryStepAndShowsTheReduction()
    {
        DspDiagramForm *page = diagram();
        QVERIFY(page);
        auto *ducker = open<DspDuckerForm>(page, 1, 0);
        QVERIFY(ducker);
        QCOMPARE(ducker->trigSlider()->value(), 200);
        // A drag: the fader reports every step while held.
        QSlider *fader = ducker->duckSlider();
        // QSlider emits sliderMoved only while the slider is held down, so setting the positions
        // alone would not act like a drag.
        fader->setSliderDown(true);
        for (int v = 201; v <= 203; ++v)
            fader->setSliderPosition(v);
        fader->setSliderDown(false);
        const QString flag = QStringLiteral("bf_in_ch_1_0");
        // Positions 201, 202 and 203 must give exactly three requests: a merged step would leave
        // fewer, and an extra one on release would make four.
        QVERIFY(DevsimRun::waitFor([&] { return received("setBorderProc", flag).size() == 3; },
                                   WaitLimits::kGenerousMs));
        const QList<QJsonObject> sent = received("setBorderProc", flag);
        // The last request carries the last position: 203 arrives as -39.7, which fits 203 / 10 -
        // 60.
        QCOMPARE(sent.last().value(QLatin1String("obj")).toObject().value(QLatin1String("duckDb")).toString(),
                 QStringLiteral("-39.7"));
        // Input blocks are sent with node id "0" and the zero-based channel as port, here 1 as in
        // the flag.
        QCOMPARE(sent.last().value(QLatin1String("nodeId")).toString(), QStringLiteral("0"));
        QCOMPARE(sent.last().value(QLatin1String("portIndex")).toString(), QStringLiteral("1"));
        // The device's status gain of 0.5 shows -6 on the reduction meter.
        QVERIFY(DevsimRun::waitFor([ducker] { return ducker->reduceMeter()->value() == -6; },
                                   WaitLimits::kGenerousMs));
        // 20 * log10(0.5) is about -6.02, shown as the whole number -6 on both the meter and its
        // label.
        QCOMPARE(ducker->reduceLabel()->text(), QStringLiteral("-6"));
        QVERIFY(!received("getBorderProcStatus", flag).isEmpty());
    }

    void nodeFarEndBoxSendsTheNode()
    {
        DevDspDialog *w = dspWindow();
        QVERIFY(w);
        DspAecForm *editor = openNodeEditor(w, 0);
        // The first argument selects the near row when true and the far row when false; the second
        // is the zero-based input.
        QCheckBox *box = editor->checkBox(false, 2);
        QVERIFY(box);
        QVERIFY(editor->checkBox(true, 0)->isChecked());
        box->click();
        const QString flag = QStringLiteral("aec_index_0_0");
        QVERIFY(DevsimRun::waitFor([&] { return !received("setNodeData", flag).isEmpty(); },
                                   WaitLimits::kGenerousMs));
        const QJsonObject r = received("setNodeData", flag).first();
        // The node at index 0 of the list goes out with id "1".
        QCOMPARE(r.value(QLatin1String("nodeId")).toString(), QStringLiteral("1"));
        const QJsonObject obj = r.value(QLatin1String("obj")).toObject();
        // Both arrays hold one string per input and are sent whole, so the near entry from
        // aecConfig travels along although only the far end changed.
        QCOMPARE(obj.value(QLatin1String("farArr")).toArray(), QJsonArray({"0", "0", "1", "0"}));
        QCOMPARE(obj.value(QLatin1String("nearArr")).toArray(), QJsonArray({"1", "0", "0", "0"}));
        // The click must change the page's model as well as the device, as the editor works on
        // that shared data.
        QCOMPARE(w->dspData()->aecNodes()->at(0)->farAt(2), 1);
        // The device answered "succ": no failure tip.
        QTest::qWait(300);
        QVERIFY(toast(w->form().pg_diagram) != translated("DspAecForm", "设置失败"));
        emit w->form().pg_diagram->signal_closeall();
    }

    void chAecKeepsItsReferenceWhenTheDeviceIsGone()
    {
        DspDiagramForm *page = diagram();
        QVERIFY(page);
        auto *editor = open<DspChAecForm>(page, 0, 0);
        QVERIFY(editor);
        // The expected index is 6: 4 for the inputs, 1 more, and the stored reference value of 1.
        QCOMPARE(editor->refList()->currentIndex(), 4 + 1 + 1); // output 1
        // The record leaves the registry while the editor is open and comes back before sending.
        const s_dev_detail record = getDevDetail(kDev);
        // The record was copied above, so removing it from the registry does not lose it.
        QVERIFY(g_deviceRegistry->removeDevDetail(kDev));
        // Refreshing without a record shrinks the list to one entry, so its current index can no
        // longer stand for output 1.
        editor->updateUI();
        g_deviceRegistry->insertDevDetail(record);
        // Putting the record back does not refill the list. The request below is thus sent while
        // the list still lacks the reference.
        QCOMPARE(editor->refList()->count(), 1);
        // QComboBox signals only a real change of index, so this triggers a request because the
        // list stood elsewhere before.
        editor->agcList()->setCurrentIndex(1);
        const QString flag = QStringLiteral("bf_in_ch_0_0");
        QVERIFY(DevsimRun::waitFor([&] { return !received("setBorderProc", flag).isEmpty(); },
                                   WaitLimits::kGenerousMs));
        // Taking the first request matters: had the refresh itself sent the block, that earlier
        // request would be examined here.
        const QJsonObject obj =
            received("setBorderProc", flag).first().value(QLatin1String("obj")).toObject();
        QCOMPARE(obj.value(QLatin1String("hasAgc")).toString(), QStringLiteral("1"));
        // With the list empty of outputs, these values can only match if they come from the stored
        // block and not from the selection.
        QCOMPARE(obj.value(QLatin1String("farCh")).toString(), QStringLiteral("1"));
        QCOMPARE(obj.value(QLatin1String("farFromOut")).toString(), QStringLiteral("1"));
    }

    void unbypassRefusedAtLoad91()
    {
        // Adds the load to the default record, so input 2 still has its bypassed ducker. This
        // device stays in place until another restart.
        restart(QJsonObject{{"dspCpuUsage", QJsonArray{"91", "91"}}});
        DspDiagramForm *page = diagram();
        QVERIFY(page);
        auto *ducker = open<DspDuckerForm>(page, 2, 0);
        QVERIFY(ducker);
        // The editor must know the load before the click, since the refusal depends on it.
        QVERIFY(
            DevsimRun::waitFor([ducker] { return ducker->loadAverage() == 91; }, WaitLimits::kGenerousMs));
        QVERIFY(ducker->bypassButton()->isChecked());
        // The click unchecks the button, and the refusal has to check it again; the model must
        // still say bypassed too.
        ducker->bypassButton()->click();
        QVERIFY(ducker->bypassButton()->isChecked());
        QVERIFY(page->dspData()->getInputChannels().at(2)->getItem(0)->isBypass());
        // The text is looked up under DspBlockBaseForm, not DspDuckerForm, because translations
        // are filed by context.
        QCOMPARE(toast(page), translated("DspBlockBaseForm", "Cpu is up limit, please reduce functions"));
        // A missing request can't be waited for, so a wrongly sent one gets 300 ms to reach the
        // log.
        QTest::qWait(300);
        QVERIFY(received("setBorderProcBypass", QStringLiteral("bf_in_ch_2_0")).isEmpty());
    }

    void screenshotEditors()
    {
        const QString stem = qEnvironmentVariable("TL_SCREENSHOT");
        if (stem.isEmpty() || QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("screenshots only with TL_SCREENSHOT under Xvfb");
        restart(QJsonObject{{"dspLevel", "-12.5"}});
        for (const bool chinese : {true, false}) {
            // Closing first makes dspWindow open a new window after the language change.
            closeWindow();
            DspWindowBed::setLanguage(m_window, chinese);
            const QString png = DspWindowBed::languageTag(chinese) + QStringLiteral(".png");
            DevDspDialog *w = dspWindow();
            QVERIFY(w);
            DspDiagramForm *page = w->form().pg_diagram;
            const struct
            {
                int ch;
                const char *name;
            } shots[] = {{0, "chaec"}, {1, "ducker"}};
            for (const auto &s : shots) {
                // Earlier frames have to be gone before the clicks, or the search for a
                // CDragWidget below would find an old one at once.
                emit page->signal_closeall();
                QTest::qWait(200);
                QPushButton *button = page->inputBlockBts.at(s.ch).at(0);
                // Two clicks in direct succession stand for the double click that opens a block's
                // editor.
                button->click();
                button->click();
                QTRY_VERIFY_WITH_TIMEOUT(!page->window()->findChildren<CDragWidget *>().isEmpty(),
                                         WaitLimits::generousMs());
                QTest::qWait(900);
                QVERIFY(grabScreen(stem + QLatin1Char('-') + QLatin1String(s.name) + png));
            }
            const struct
            {
                int func;
                const char *name;
            } nodes[] = {{0, "aecnode"}, {1, "agcnode"}};
            for (const auto &n : nodes) {
                emit page->signal_closeall();
                QTest::qWait(200);
                // Node editors are built directly, so there is no opening to wait for, only the
                // pause before the picture.
                openNodeEditor(w, n.func);
                QTest::qWait(900);
                QVERIFY(grabScreen(stem + QLatin1Char('-') + QLatin1String(n.name) + png));
            }
        }
        closeWindow();
    }
};

QTEST_MAIN(TestDspAecE2e)
#include "tst_dspaec_e2e.moc"
