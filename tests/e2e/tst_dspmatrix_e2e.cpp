// The DSP matrix page against simulated devices with a 30 x 30 matrix in the network test bed:
// the re-read chain fills the 12 x 23 window, a gain typed into the spin box goes out as its
// code, clear-all converges while the device drops a tenth of its replies, share then unshare
// settles, closing the window during a clear pass, and a clear pass that ends on its bounded
// retries once the devices are gone (last, it stops devsim).
//
// Screenshots under Xvfb: TL_SCREENSHOT=<png stem> with QT_QPA_PLATFORM=xcb runs
// screenshotMatrix (Chinese and English, scrolled and hovered), which otherwise skips.

#include "app/appglobals.h"
#include "app/settingskeys.h"
#include "bedfixture.h"
#include "core/deviceregistry.h"
#include "devicewindow/devicewindow.h"
#include "devicewindow/devicewindowform.h"
#include "devicewindow/devwin.h"
#include "dsp/mixer/core/matrixbatch.h"
#include "dsp/mixer/dspmatrixform.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/model/dspglobals.h"
#include "dsp/model/gaincode.h"
#include "dsp/model/matrixnodedata.h"
#include "dsp/window/devdspdialog.h"
#include "dsp/window/devdspdialogform.h"
#include "mainwindow.h"
#include "platform/fontsubstitutes.h"
#include "shell/appstartup.h"
#include "shell/managerbt.h"
#include "shell/mysnackbar.h"
#include "shell/topmenuform.h"
#include "waitlimits.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

namespace {

const QString kPlain = QStringLiteral("MTX-0101");   // answers every request
const QString kLossy = QStringLiteral("MTX-0202");   // drops a tenth of the matrix replies
const QString kClosing = QStringLiteral("MTX-0303"); // its window closes during a clear
constexpr int kSize = 30;

// The pattern the devices start with: [o][i] routed on even i + o, gain code (7i + o) % 241.
bool patternOn(int i, int o)
{
    return (i + o) % 2 == 0;
}
int patternCode(int i, int o)
{
    return (7 * i + o) % 241;
}

QJsonObject configOf(bool pattern)
{
    const MatrixGainScope gains; // the stored configuration keeps "gainArr"
    CDeviceDspData d;
    d.deviceInfo()->chNumIn = kSize;
    d.deviceInfo()->chNumOut = kSize;
    d.buildDefaultChannels();
    MatrixNodeData::Rows &rows = d.getMatrix()->rows();
    for (int o = 0; o < rows.size(); ++o) {
        for (int i = 0; i < rows[o].size(); ++i) {
            rows[o][i].setOn(pattern ? patternOn(i, o) : true);
            rows[o][i].setGainDb(pattern ? gainCodeToDb(patternCode(i, o)) : 1.0f);
        }
    }
    return QJsonDocument::fromJson(d.toJson().toUtf8()).object().value(QLatin1String("config")).toObject();
}

// 2 analog + 8 network + 20 USB channels on each side: 30 x 30.
QJsonObject device(const QString &id, const QString &ip, const QJsonObject &extra)
{
    QJsonObject d{{"devId", id},          {"ip", ip},          {"name", id},         {"model", "kvr208"},
                  {"firmware", "3.1.10"}, {"announce", true},  {"announceMs", 1000}, {"chNumRx", "8"},
                  {"chNumTx", "8"},       {"phyChNumRx", "2"}, {"phyChNumTx", "2"},  {"dspUsbIn", 20},
                  {"dspUsbOut", 20}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        d.insert(it.key(), it.value());
    return d;
}

bool ready(const QString &devId)
{
    const s_dev_detail d = getDevDetail(devId);
    return d.version == QLatin1String("3.1.10") && d.rxChNameList.size() == 8 &&
           d.phyRxChNameList.size() == 2 && d.txChNameList.size() == 8 && d.phyTxChNameList.size() == 2;
}

QString tx(const char *source)
{
    return QCoreApplication::translate("DspMatrixForm", source);
}

bool allOff(const MatrixNodeData *m)
{
    for (const auto &row : m->rows())
        for (const MatrixCell &c : row)
            if (c.isOn())
                return false;
    return true;
}

} // namespace

class TestDspMatrixE2e : public QObject
{
    Q_OBJECT

private:
    DevsimRun m_sim;
    MainWindow *m_window = nullptr;

    QList<QJsonObject> requests(const QString &devId, const QString &ops) const
    {
        return m_sim.requests(devId, ops);
    }

    // The matrix page of a device's DSP window, shown, once its 30 x 30 configuration is bound.
    DspMatrixForm *openMatrix(const QString &devId)
    {
        m_window->slot_showDevWindow(devId);
        DevWin *win = m_window->devWindow(devId);
        if (!win)
            return nullptr;
        DeviceWindow *dw = win->deviceWindow();
        if (!dw->form().dsp_bt->isVisible())
            return nullptr;
        dw->form().dsp_bt->click();
        DevDspDialog *w = dw->dspWindow();
        if (!w)
            return nullptr;
        DspMatrixForm *page = w->form().pg_matrix;
        if (!DevsimRun::waitFor(
                [&] {
                    return page->dspData() && page->dspData()->getMatrix() &&
                           page->dspData()->getMatrix()->rows().size() == kSize;
                },
                WaitLimits::kGenerousMs))
            return nullptr;
        w->form().pb_matrix->click();
        return page;
    }

    void closeWindow(const QString &devId)
    {
        if (DevWin *w = m_window->devWindow(devId))
            w->close();
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->devWindow(devId), WaitLimits::generousMs());
    }

    static void reRead(DspMatrixForm *page)
    {
        // The 5 s re-read, now. The timer stays stopped: its own tick could start a second chain
        // in the middle of this one (slow machines), and the chains' requests would interleave.
        page->refreshTimer()->stop();
        QMetaObject::invokeMethod(page->refreshTimer(), "timeout");
    }

private slots:
    void initTestCase()
    {
        if (!DevsimRun::inBed())
            QSKIP("needs the network test bed (tests/bed/netbed.sh)");
        if (!qEnvironmentVariableIsEmpty("TL_SCREEN"))
            AppStartup::applyScreenScale();
        installFontSubstitutes();
        const QStringList ips = DevsimRun::deviceAddresses();
        QVERIFY(ips.size() >= 3);
        const QJsonArray devices{
            device(kPlain, ips.at(0), QJsonObject{{"dspConfig", configOf(true)}}),
            device(kLossy, ips.at(1), QJsonObject{{"dspConfig", configOf(false)}, {"matrixDropPercent", 10}}),
            device(kClosing, ips.at(2), QJsonObject{{"dspConfig", configOf(false)}})};
        QString error;
        QVERIFY2(m_sim.start(devices, &error), qPrintable(error));
        SettingsKeys::writeLanguage(false);
        m_window = new MainWindow;
        m_window->show();
        QVERIFY(DevsimRun::waitFor([] { return ready(kPlain) && ready(kLossy) && ready(kClosing); },
                                   WaitLimits::kGenerousMs));
    }

    void cleanupTestCase()
    {
        delete m_window;
        m_window = nullptr;
        m_sim.stop();
    }

    // The model is wiped locally; one re-read asks for outputs 0..23, applies 0..22 and the
    // window shows the device's routes and gains again. Output 23 keeps the local state.
    void readChainFillsWindow()
    {
        DspMatrixForm *page = openMatrix(kPlain);
        QVERIFY(page);
        QCOMPARE(page->verScrollBar()->maximum(), kSize - 12);
        QCOMPARE(page->horScrollBar()->maximum(), kSize - 23);
        MatrixNodeData *m = page->dspData()->getMatrix();
        QVERIFY(m->rows()[0][0].isOn()); // the configuration came with the pattern
        // A timed chain already under way ends first, so that only the test's own is counted.
        page->refreshTimer()->stop();
        for (int n = -1, tries = 0; tries < 20; ++tries) {
            const int now = requests(kPlain, QStringLiteral("getMatrix")).size();
            if (now == n)
                break;
            n = now;
            QTest::qWait(500);
        }
        for (auto &row : m->rows()) {
            for (MatrixCell &c : row) {
                c.setOn(false);
                c.setGainDb(-48.0f);
            }
        }
        page->refresh();
        QVERIFY(page->crossEdit(0, 0)->text() == QLatin1String("-48"));
        const int before = requests(kPlain, QStringLiteral("getMatrix")).size();
        reRead(page);
        const auto windowFilled = [&] {
            for (int r = 0; r < 12; ++r) {
                for (int c = 0; c < 23; ++c) {
                    const bool on =
                        page->crossButton(r, c)->styleSheet().contains(QLatin1String("0, 98, 255"));
                    const QString gain = page->crossEdit(r, c)->text();
                    if (on != patternOn(r, c) || gain.toDouble() != double(gainCodeToDb(patternCode(r, c))))
                        return false;
                }
            }
            return true;
        };
        QVERIFY(DevsimRun::waitFor(windowFilled, WaitLimits::kGenerousMs));
        QTest::qWait(300);
        // The chain after the wipe.
        const QList<QJsonObject> asked = requests(kPlain, QStringLiteral("getMatrix")).mid(before, 24);
        QCOMPARE(asked.size(), 24);
        for (int k = 0; k < asked.size(); ++k) {
            QCOMPARE(asked.at(k).value(QLatin1String("outIndex")).toString(), QString::number(k));
            QCOMPARE(asked.at(k).value(QLatin1String("uiTag")).toString(), QStringLiteral("dspUiTag"));
        }
        // Every input of the outputs read, also those below the window; output 23 was not applied.
        QCOMPARE(m->rows()[22][29].isOn(), patternOn(29, 22));
        QCOMPARE(m->rows()[22][29].getGainDb(), gainCodeToDb(patternCode(29, 22)));
        QVERIFY(!m->rows()[23][1].isOn());
        QCOMPARE(m->rows()[23][1].getGainDb(), -48.0f);
        closeWindow(kPlain);
    }

    // A typed -3.3 dB goes out as code 62 (-3.5 dB); the field shows it once the device confirms.
    void spinValueSendsCode()
    {
        DspMatrixForm *page = openMatrix(kPlain);
        QVERIFY(page);
        page->verScrollBar()->setValue(4);
        page->horScrollBar()->setValue(2);
        page->selectEdit(1, 3); // input 5, output 5
        QVERIFY(page->gainSpinBox()->isVisible());
        const int before = requests(kPlain, QStringLiteral("setMatrixGain")).size();
        page->gainSpinBox()->setValue(-3.3);
        QVERIFY(DevsimRun::waitFor(
            [&] { return page->dspData()->getMatrix()->rows()[5][5].getGainDb() == -3.5f; },
            WaitLimits::kGenerousMs));
        const QList<QJsonObject> sent = requests(kPlain, QStringLiteral("setMatrixGain")).mid(before);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().value(QLatin1String("val")).toString(), QStringLiteral("62"));
        QCOMPARE(sent.first().value(QLatin1String("outIndex")).toString(), QStringLiteral("5"));
        QCOMPARE(sent.first().value(QLatin1String("inIndex")).toString(), QStringLiteral("5"));
        QCOMPARE(sent.first().value(QLatin1String("isBatch")).toString(), QStringLiteral("0"));
        QCOMPARE(page->crossEdit(1, 3)->text(), QStringLiteral("-3.5"));
        closeWindow(kPlain);
    }

    // Share pressed twice at once: the unshare replaces the share, ends, and leaves every output
    // unshared on the device and in the model.
    void shareThenUnshareSettles()
    {
        DspMatrixForm *page = openMatrix(kPlain);
        QVERIFY(page);
        MatrixBatchRunner *runner = page->batchRunner();
        QSignalSpy finished(runner, &MatrixBatchRunner::signal_finished);
        const QString shareText = page->gainShareButton()->text();
        page->gainShareButton()->click();
        QCOMPARE(page->gainShareButton()->text(), tx("取消增益共享"));
        QTest::qWait(2);
        page->gainShareButton()->click();
        QCOMPARE(page->gainShareButton()->text(), shareText);
        QVERIFY(DevsimRun::waitFor([&] { return !runner->isRunning() && runner->queued() == 0; },
                                   WaitLimits::kGenerousMs));
        QVERIFY(!finished.isEmpty());
        const QList<QVariant> last = finished.last();
        QCOMPARE(last.at(0).value<MatrixBatch::Kind>(), MatrixBatch::Kind::Unshare);
        QVERIFY(last.at(1).toBool());
        for (bool mode : page->dspData()->getMatrix()->getModeList())
            QVERIFY(!mode);
        // What the device was last told for each output is "0".
        QHash<QString, QString> lastMode;
        for (const QJsonObject &r : requests(kPlain, QStringLiteral("setMatrixMode")))
            lastMode.insert(r.value(QLatin1String("outIndex")).toString(),
                            r.value(QLatin1String("mode")).toString());
        for (const QString &mode : qAsConst(lastMode))
            QCOMPARE(mode, QStringLiteral("0"));
        // A later share runs alone and completes.
        page->gainShareButton()->click();
        QVERIFY(DevsimRun::waitFor([&] { return !runner->isRunning(); }, WaitLimits::kGenerousMs));
        for (bool mode : page->dspData()->getMatrix()->getModeList())
            QVERIFY(mode);
        QVERIFY(page->findChild<QCheckBox *>(QStringLiteral("checkBox:3"))->isChecked());
        closeWindow(kPlain);
    }

    // Every crosspoint routed, a tenth of the replies lost: the passes repeat what is missing
    // until the whole matrix is off, then the window is redrawn.
    void clearConvergesWithDrops()
    {
        DspMatrixForm *page = openMatrix(kLossy);
        QVERIFY(page);
        MatrixNodeData *m = page->dspData()->getMatrix();
        QVERIFY(m->rows()[29][29].isOn());
        MatrixBatchRunner *runner = page->batchRunner();
        QSignalSpy finished(runner, &MatrixBatchRunner::signal_finished);
        QSignalSpy passes(runner, &MatrixBatchRunner::signal_passSent);
        page->clearButton()->click();
        QVERIFY(DevsimRun::waitFor([&] { return !finished.isEmpty(); }, 30000));
        QCOMPARE(finished.first().at(0).value<MatrixBatch::Kind>(), MatrixBatch::Kind::Clear);
        QVERIFY(finished.first().at(1).toBool());
        QVERIFY(allOff(m));
        QVERIFY(passes.size() >= 2); // the dropped replies were asked for again
        QCOMPARE(passes.first().at(1).toInt(), kSize * kSize);
        QVERIFY(!page->crossButton(11, 22)->styleSheet().contains(QLatin1String("0, 98, 255")));
        // Every request was a batch mute.
        const QList<QJsonObject> sent = requests(kLossy, QStringLiteral("setMatrixMute"));
        QVERIFY(sent.size() >= kSize * kSize);
        for (const QJsonObject &r : sent) {
            QCOMPARE(r.value(QLatin1String("mute")).toString(), QStringLiteral("1"));
            QCOMPARE(r.value(QLatin1String("isBatch")).toString(), QStringLiteral("1"));
        }
        closeWindow(kLossy);
    }

    // The device window closes while the clear pass sends: nothing crashes and the sending stops.
    void closeDuringClearPass()
    {
        DspMatrixForm *page = openMatrix(kClosing);
        QVERIFY(page);
        QSignalSpy passes(page->batchRunner(), &MatrixBatchRunner::signal_passSent);
        const int before = requests(kClosing, QStringLiteral("setMatrixMute")).size();
        page->clearButton()->click();
        QCOMPARE(passes.size(), 1);
        // Closed once the pass has reached the device.
        QVERIFY(DevsimRun::waitFor(
            [&] { return requests(kClosing, QStringLiteral("setMatrixMute")).size() > before; },
            WaitLimits::kGenerousMs));
        QVERIFY(page->batchRunner()->isRunning());
        closeWindow(kClosing);
        QTest::qWait(300);
        const int after = requests(kClosing, QStringLiteral("setMatrixMute")).size();
        QVERIFY(after > before);
        QVERIFY(after <= before + kSize * kSize); // no second pass
        QTest::qWait(1000);
        QCOMPARE(requests(kClosing, QStringLiteral("setMatrixMute")).size(), after);
        QVERIFY(m_window->isVisible());
    }

    void screenshotMatrix()
    {
        const QString shot = qEnvironmentVariable("TL_SCREENSHOT");
        if (shot.isEmpty())
            QSKIP("set TL_SCREENSHOT=<png stem> and run under Xvfb with QT_QPA_PLATFORM=xcb");
        CanSwitchLanguage = true;
        for (const bool chinese : {true, false}) {
            if (chinese)
                m_window->topMenuForm()->on_chinese_bt_clicked();
            else
                m_window->topMenuForm()->on_english_bt_clicked();
            DspMatrixForm *page = openMatrix(kPlain);
            QVERIFY(page);
            const QString lang = chinese ? QStringLiteral("-chs.png") : QStringLiteral("-en.png");
            QTest::qWait(800);
            QVERIFY(grabScreen(shot + lang));
            // Scrolled to the far corner, a crosspoint hovered and its gain field in edit.
            page->verScrollBar()->setValue(page->verScrollBar()->maximum());
            page->horScrollBar()->setValue(page->horScrollBar()->maximum());
            QPushButton *bt = page->crossButton(3, 5);
            QEvent enter(QEvent::Enter);
            QCoreApplication::sendEvent(bt, &enter);
            page->selectEdit(6, 9);
            QTest::qWait(500);
            QVERIFY(grabScreen(shot + QStringLiteral("-scrolled") + lang));
            closeWindow(kPlain);
        }
    }

    // Last: devsim goes away under a running clear; the passes stop after their bounded retries
    // and the page says the change failed.
    void clearEndsWhenDevsimStops()
    {
        DspMatrixForm *page = openMatrix(kPlain);
        QVERIFY(page);
        MatrixNodeData *m = page->dspData()->getMatrix();
        QVERIFY(!allOff(m));
        MatrixBatchRunner *runner = page->batchRunner();
        QSignalSpy finished(runner, &MatrixBatchRunner::signal_finished);
        QSignalSpy passes(runner, &MatrixBatchRunner::signal_passSent);
        page->clearButton()->click();
        QCOMPARE(passes.size(), 1);
        m_sim.stop();
        QVERIFY(DevsimRun::waitFor([&] { return !finished.isEmpty(); }, 30000));
        QVERIFY(!finished.first().at(1).toBool());
        QVERIFY(!runner->isRunning());
        QVERIFY(!allOff(m));
        MySnackbar *tip = page->findChild<MySnackbar *>();
        QVERIFY(tip);
        QCOMPARE(tip->button()->text(), tx("只完成了一部分：设备没有确认全部更改"));
        const int count = passes.size();
        QTest::qWait(1000);
        QCOMPARE(passes.size(), count);
        closeWindow(kPlain);
    }
};

QTEST_MAIN(TestDspMatrixE2e)
#include "tst_dspmatrix_e2e.moc"
