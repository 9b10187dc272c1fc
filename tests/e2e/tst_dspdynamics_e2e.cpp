// The compressor, expander and limiter editors against a simulated device: opening sends nothing,
// one threshold step sends the block's whole parameter set, and the gain reduction meters follow
// the linear gain the device reports.
//
// Screenshots under Xvfb: TL_SCREENSHOT=<png stem> with QT_QPA_PLATFORM=xcb runs screenshotEditors
// (each editor with its curve in its frame over the diagram), which otherwise skips.

#include "app/appglobals.h"
#include "app/settingskeys.h"
#include "bedfixture.h"
#include "core/deviceregistry.h"
#include "devicewindow/devicewindow.h"
#include "devicewindow/devicewindowform.h"
#include "devicewindow/devwin.h"
#include "dsp/diagram/dspdiagramform.h"
#include "dsp/editors/cdragwidget.h"
#include "dsp/editors/dspcompressform.h"
#include "dsp/editors/dspexpandform.h"
#include "dsp/editors/dsplimitform.h"
#include "dsp/model/ccompressitem.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/model/cexpanditem.h"
#include "dsp/model/cinputchannel.h"
#include "dsp/model/climititem.h"
#include "dsp/window/devdspdialog.h"
#include "dsp/window/devdspdialogform.h"
#include "dspwindowbed.h"
#include "mainwindow.h"
#include "shell/managerbt.h"
#include "waitlimits.h"

#include <QDoubleSpinBox>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QtTest>

namespace {

// Serves as both the devId and the name of the simulated device, and as the key for every
// registry, window and request lookup in these tests, so all of them have to agree on it.
const QString kDev = QStringLiteral("DYN-0101");

// Four inputs, each: compressor, expander, limiter; input 1's expander threshold sits at -50 dB
// with 1.2:1 so its picture shows a knee of its own. Blocks start switched on.
QJsonObject dynamicsConfig()
{
    // The configuration is built with the application's own model and serialised by it, so the
    // simulator serves JSON in the form the model writes. toJson() wraps the part needed here,
    // which is why only its "config" member is returned.
    CDeviceDspData d;
    d.deviceInfo()->chNumIn = 4;
    d.deviceInfo()->chNumOut = 2;
    d.buildDefaultChannels();
    for (int i = 0; i < 4; ++i) {
        // Each input gets its own three objects. The array index is also the position in the
        // channel: 0 compressor, 1 expander, 2 limiter. The tests address blocks by these numbers,
        // so reordering the array breaks them.
        CBaseItem *blocks[] = {new CCompressItem, new CExpandItem, new CLimitItem};
        for (int b = 0; b < 3; ++b) {
            blocks[b]->setBypass(false);
            d.getInputChannels().at(i)->insertItem(blocks[b], b);
        }
    }
    // Position 1 is the expander; its first float is the threshold in dB and the second the ratio.
    // Only screenshotEditors opens input 1, so the other tests do not see these values.
    d.getInputChannels().at(1)->getItem(1)->setParamFloat1(-50.0f);
    d.getInputChannels().at(1)->getItem(1)->setParamFloat2(1.2f);
    return QJsonDocument::fromJson(d.toJson().toUtf8()).object().value(QLatin1String("config")).toObject();
}

QJsonObject device(const QString &ip, const QJsonObject &extra = QJsonObject())
{
    QJsonObject o{
        {"devId", kDev},        {"ip", ip},          {"name", kDev},       {"model", "kvr208"},
        {"firmware", "3.1.10"}, {"announce", true},  {"announceMs", 1000}, {"chNumRx", "2"},
        {"chNumTx", "0"},       {"phyChNumRx", "2"}, {"phyChNumTx", "2"},  {"dspConfig", dynamicsConfig()},
        {"dspLiveGain", "0.9"}};
    // insert() replaces a key that is already there, so extra can override a default as well as
    // add to it: {"dspLiveGain", "0.5"} takes the place of the "0.9" above.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        o.insert(it.key(), it.value());
    return o;
}

// True once the registry holds the details of the simulated device and not just its entry: the
// firmware string from device() and both receive name lists at the length of 2 announced there.
// Change those values and this condition together, or every wait on it times out.
bool ready()
{
    const s_dev_detail d = getDevDetail(kDev);
    return d.version == QLatin1String("3.1.10") && d.phyRxChNameList.size() == 2 &&
           d.rxChNameList.size() == 2;
}

} // namespace

class TestDspDynamicsE2e : public QObject
{
    Q_OBJECT

private:
    DevsimRun m_sim;
    MainWindow *m_window = nullptr;
    QString m_ip;

    // The page counts as loaded only when the model has all four inputs and the first input shows
    // its three block buttons. Opening an editor earlier would find no button to double click.
    DspDiagramForm *diagram()
    {
        return DspWindowBed::openDiagram(m_window, kDev, [](DspDiagramForm *page) {
            return page->dspData()->getInputChannels().size() == 4 && !page->inputBlockBts.isEmpty() &&
                   page->inputBlockBts.at(0).size() == 3;
        });
    }

    // Opens the editor of input ch, block b with a double click and returns it.
    template<class Editor> Editor *open(DspDiagramForm *page, int ch, int b)
    {
        return DspWindowBed::openBlockEditor<Editor>(page, ch, b);
    }

    void closeWindow() { QVERIFY(DspWindowBed::closeDevWindow(m_window, kDev)); }

    // Simulator settings are fixed when it starts, so another gain or level needs a new run. The
    // device window is closed first, so page and editor pointers taken before this call must not
    // be used afterwards; callers fetch diagram() again.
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

private slots:
    // Skipping here skips all the tests of the class, since none can run without a device address
    // from the bed.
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

    void thresholdStepSendsTheWholeSet()
    {
        DspDiagramForm *page = diagram();
        QVERIFY(page);
        auto *form = open<DspCompressForm>(page, 0, 0);
        QVERIFY(form);
        const QString flag = QStringLiteral("bf_in_ch_0_0");
        // An unwanted request would need time to reach the device, so the check for an empty list
        // comes after a pause and not straight after opening.
        QTest::qWait(300);
        QVERIFY(received("setBorderProc", flag).isEmpty()); // opening sends nothing
        form->thresholdSlider()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QVERIFY(DevsimRun::waitFor([this, &flag] { return !received("setBorderProc", flag).isEmpty(); },
                                   WaitLimits::kGenerousMs));
        // The wait above ends at the first request. This pause lets a second one arrive, so that
        // the count of 1 below really rules out duplicates.
        QTest::qWait(300);
        const QList<QJsonObject> sent = received("setBorderProc", flag);
        QCOMPARE(sent.size(), 1);
        // Only the threshold moved, yet attack, knee, ratio and release go along with their
        // current values. All values travel as strings.
        QCOMPARE(sent.first().value(QLatin1String("obj")).toObject(), QJsonObject({{"attackMs", "50"},
                                                                                   {"kneeDb", "0"},
                                                                                   {"ratio", "2"},
                                                                                   {"releaseMs", "100"},
                                                                                   {"trigDb", "-19.9"}}));
        // Point 1 of the curve sits at the threshold. The expected value passes through float
        // because -19.9f widened to double is about -19.8999996, which a comparison with the
        // double -19.9 would reject.
        QCOMPARE(form->curve().at(1).x(), double(-19.9f));
    }

    // The device reports a linear gain and the editors show it in whole dB, 20 * log10(gain): 0.9
    // gives -0.92, shown as -1, and 0.5 gives -6.02, shown as -6.
    void reductionMetersFollowTheDeviceGain()
    {
        DspDiagramForm *page = diagram();
        QVERIFY(page);
        auto *compressor = open<DspCompressForm>(page, 2, 0);
        QVERIFY(compressor);
        QVERIFY(DevsimRun::waitFor(
            [compressor] { return compressor->reductionText()->text() == QLatin1String("-1"); },
            WaitLimits::kGenerousMs));
        QCOMPARE(compressor->reductionMeter()->value(), -1);

        restart(QJsonObject{{"dspLiveGain", "0.5"}});
        page = diagram();
        QVERIFY(page);
        auto *limiter = open<DspLimitForm>(page, 2, 2);
        auto *expander = open<DspExpandForm>(page, 3, 1);
        QVERIFY(limiter && expander);
        // Both editors are open at once on different inputs, and the wait ends only when the two
        // texts agree with the new gain in the same check.
        QVERIFY(DevsimRun::waitFor(
            [limiter, expander] {
                return limiter->reductionText()->text() == QLatin1String("-6") &&
                       expander->reductionText()->text() == QLatin1String("-6");
            },
            WaitLimits::kGenerousMs));
        QCOMPARE(limiter->reductionMeter()->value(), -6);
        // Following the meter must not count as an edit, so the limiter's parameters were not
        // sent.
        QVERIFY(received("setBorderProc", QStringLiteral("bf_in_ch_2_2")).isEmpty());
    }

    void screenshotEditors()
    {
        const QString stem = qEnvironmentVariable("TL_SCREENSHOT");
        if (stem.isEmpty() || QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("screenshots only with TL_SCREENSHOT under Xvfb");
        restart(QJsonObject{{"dspLevel", "-12.5"}, {"dspLiveGain", "0.5"}});
        // The window is closed before each language change and opened again after it, so its texts
        // are built in the new language. English comes last and stays set.
        for (const bool chinese : {true, false}) {
            closeWindow();
            DspWindowBed::setLanguage(m_window, chinese);
            DspDiagramForm *page = diagram();
            QVERIFY(page);
            // Input 1 is used for the pictures because its expander has the threshold and ratio
            // set apart in dynamicsConfig().
            QVERIFY(DspWindowBed::grabBlockEditors(page, 1, {{0, "compress"}, {1, "expand"}, {2, "limit"}}, stem,
                                                   chinese));
        }
        closeWindow();
    }
};

// The test class is declared in a .cpp file, so its meta-object code has to be pulled in by the
// .moc include that follows.
QTEST_MAIN(TestDspDynamicsE2e)
#include "tst_dspdynamics_e2e.moc"
