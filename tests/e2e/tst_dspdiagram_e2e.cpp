// The diagram page against simulated devices in the network test bed: a 40-input configuration
// with two automixers and an echo-cancellation node, more inputs than the device has names for
// (USB rows), the reversed output chain, paging by the jump box and the wheel, and the DSP lock
// of the device's record shown as overlays.
//
// Screenshots under Xvfb: TL_SCREENSHOT=<png stem> with QT_QPA_PLATFORM=xcb runs
// screenshotDiagram (small configuration with one chain longer than the page, large configuration,
// Chinese and English), which otherwise skips.

#include "app/appglobals.h"
#include "app/settingskeys.h"
#include "bedfixture.h"
#include "core/deviceregistry.h"
#include "devicewindow/devicewindow.h"
#include "devicewindow/devicewindowform.h"
#include "devicewindow/devwin.h"
#include "devicewindow/translucentlock.h"
#include "devicewindow/transparentlock.h"
#include "dsp/diagram/dspdiagramform.h"
#include "dsp/diagram/formdspdiagramstrip.h"
#include "dsp/model/aecnodedata.h"
#include "dsp/model/automixnodedata.h"
#include "dsp/model/cdelayitem.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/model/ceqblockitem.h"
#include "dsp/model/cfbeitem.h"
#include "dsp/model/chlpfitem.h"
#include "dsp/model/cinputchannel.h"
#include "dsp/model/coutputchannel.h"
#include "dsp/window/devdspdialog.h"
#include "dsp/window/devdspdialogform.h"
#include "dspwindowbed.h"
#include "mainwindow.h"
#include "shell/appstartup.h"
#include "shell/managerbt.h"
#include "shell/myverticalscrollbar.h"
#include "shell/topmenuform.h"
#include "waitlimits.h"

#include <QJsonDocument>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QtTest>

#include <functional>

namespace {

const QString kLarge = QStringLiteral("DIA-0101");
const QString kSmall = QStringLiteral("DIA-0202");
const QString kSixteen = QStringLiteral("DIA-0303");

// A stored configuration: inputs and outputs, automixer and echo-cancellation nodes, and a chain
// on input 0 (EQ, delay) and output 0 (high-pass, FBE, delay); more changes it further.
QJsonObject configOf(int inputs, int outputs, int automixers, int aecs,
                     const std::function<void(CDeviceDspData &)> &more = {})
{
    CDeviceDspData d;
    d.deviceInfo()->chNumIn = inputs;
    d.deviceInfo()->chNumOut = outputs;
    d.buildDefaultChannels();
    d.getInputChannels().at(0)->insertItem(new CEqBlockItem(10), 0);
    d.getInputChannels().at(0)->insertItem(new CDelayItem, 1);
    d.getInputChannels().at(0)->setGroupId(2);
    auto *hpf = new CHlpfItem;
    hpf->setParamByte1(true);
    d.getOutputChannels().at(0)->insertItem(hpf, 0);
    d.getOutputChannels().at(0)->insertItem(new CFbeItem, 1);
    d.getOutputChannels().at(0)->insertItem(new CDelayItem, 2);
    for (int i = 0; i < automixers; ++i)
        d.automixNodes()->append(new AutomixNodeData);
    d.setAutoMixerChNum(automixers);
    for (int i = 0; i < aecs; ++i)
        d.aecNodes()->append(new AecNodeData);
    d.setAecChNum(aecs);
    if (more)
        more(d);
    return QJsonDocument::fromJson(d.toJson().toUtf8()).object().value(QLatin1String("config")).toObject();
}

QJsonObject device(const QString &id, const QString &ip, int usbIn, const QJsonObject &config)
{
    return QJsonObject{{"devId", id},          {"ip", ip},          {"name", id},         {"model", "kvr208"},
                       {"firmware", "3.1.10"}, {"announce", true},  {"announceMs", 1000}, {"chNumRx", "8"},
                       {"chNumTx", "8"},       {"phyChNumRx", "2"}, {"phyChNumTx", "2"},  {"dspUsbIn", usbIn},
                       {"dspConfig", config}};
}

// Input 1 holds a chain longer than the page, input 2 a short one, beside rows without blocks.
void addLongChain(CDeviceDspData &d)
{
    CInputChannel *longRow = d.getInputChannels().at(1);
    for (int i = 0; i < 14; ++i) {
        if (i % 3 == 0)
            longRow->insertItem(new CEqBlockItem(10), i);
        else if (i % 3 == 1)
            longRow->insertItem(new CFbeItem, i);
        else
            longRow->insertItem(new CDelayItem, i);
    }
    CInputChannel *shortRow = d.getInputChannels().at(2);
    shortRow->insertItem(new CHlpfItem, 0);
    shortRow->insertItem(new CFbeItem, 1);
    shortRow->insertItem(new CEqBlockItem(5), 2);
}

bool ready(const QString &devId)
{
    const s_dev_detail d = getDevDetail(devId);
    return d.version == QLatin1String("3.1.10") && d.rxChNameList.size() == 8 && d.txChNameList.size() == 8 &&
           d.phyRxChNameList.size() == 2 && d.phyTxChNameList.size() == 2;
}

} // namespace

class TestDspDiagramE2e : public QObject
{
    Q_OBJECT

private:
    DevsimRun m_sim;
    QJsonArray m_devices;
    MainWindow *m_window = nullptr;

    DevDspDialog *openDsp(const QString &devId, QPointer<DevWin> *win)
    {
        m_window->slot_showDevWindow(devId);
        *win = m_window->devWindow(devId);
        if (!*win)
            return nullptr;
        DeviceWindow *dw = (*win)->deviceWindow();
        if (!dw->form().dsp_bt->isVisible())
            return nullptr;
        dw->form().dsp_bt->click();
        return dw->dspWindow();
    }

    void closeWindow(const QString &devId)
    {
        if (DevWin *w = m_window->devWindow(devId))
            w->close();
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->devWindow(devId), WaitLimits::generousMs());
    }

    // The diagram of a device once its configuration of inputCount inputs is drawn.
    DspDiagramForm *diagramOf(const QString &devId, int inputCount, QPointer<DevWin> *win)
    {
        DevDspDialog *w = openDsp(devId, win);
        if (!w)
            return nullptr;
        DspDiagramForm *page = w->form().pg_diagram;
        if (!DevsimRun::waitFor(
                [&] {
                    return page->dspData() && page->dspData()->getInputChannels().size() == inputCount &&
                           !page->inputForms.isEmpty();
                },
                WaitLimits::kGenerousMs))
            return nullptr;
        return page;
    }

    void restartWithLock(const QString &lockWord)
    {
        m_sim.stop();
        QJsonObject d = m_devices.at(0).toObject();
        d.insert(QStringLiteral("dspLock"), lockWord);
        QJsonArray devices = m_devices;
        devices[0] = d;
        QString error;
        QVERIFY2(m_sim.start(devices, &error), qPrintable(error));
    }

private slots:
    void initTestCase()
    {
        if (!DevsimRun::inBed())
            QSKIP("needs the network test bed (tests/bed/netbed.sh)");
        const QStringList ips = DevsimRun::deviceAddresses();
        QVERIFY(ips.size() >= 3);
        // 2 analog + 8 network names; 30 USB inputs make 40.
        QJsonObject sixteen = device(kSixteen, ips.at(2), 6, configOf(16, 16, 0, 0));
        sixteen.insert(QStringLiteral("dspUsbOut"), 6);
        m_devices = {device(kLarge, ips.at(0), 30, configOf(40, 10, 2, 1)),
                     device(kSmall, ips.at(1), 0, configOf(10, 10, 0, 0, addLongChain)), sixteen};
        QString error;
        QVERIFY2(m_sim.start(m_devices, &error), qPrintable(error));
        SettingsKeys::writeLanguage(false);
        // Pictures at the size and fonts the program gives itself on the screen (TL_SCREEN).
        DspWindowBed::scaleForScreenshots();
        m_window = new MainWindow;
        m_window->show();
        QVERIFY(DevsimRun::waitFor([] { return ready(kLarge) && ready(kSmall) && ready(kSixteen); },
                                   WaitLimits::kGenerousMs));
    }

    void cleanupTestCase()
    {
        delete m_window;
        m_window = nullptr;
        m_sim.stop();
    }

    void rowsOfALargeConfiguration()
    {
        QPointer<DevWin> win;
        DspDiagramForm *page = diagramOf(kLarge, 40, &win);
        QVERIFY(page);
        QCOMPARE(page->inputForms.size(), 14);
        QVERIFY(page->verticalScrollBar->isVisible());
        // 14 rows a page where they fit (the offscreen screen has room for fewer).
        QCOMPARE(page->verticalScrollBar->maximum(), 40 + 2 + 1 - qMin(14, page->rowsThatFit()));
        QCOMPARE(page->jump_le->placeholderText(), QStringLiteral("1-40"));

        // Row 0: analog input with EQ then delay, group 3 label, lamp by channel.
        FormDspDiagramInput *row0 = page->inputForms.at(0);
        QCOMPARE(row0->num_label->objectName(), QStringLiteral("input:0"));
        QCOMPARE(row0->name_le->objectName(), QStringLiteral("input:0:name"));
        QCOMPARE(row0->name_le->text(), getDevDetail(kLarge).phyRxChNameList.at(0));
        QCOMPARE(row0->group_label->text(), QStringLiteral("G3"));
        QCOMPARE(page->inputBlockBts.at(0).size(), 2);
        QCOMPARE(page->inputBlockBts.at(0).at(0)->objectName(), QStringLiteral("EQ:In:0:0"));
        QCOMPARE(page->inputBlockBts.at(0).at(0)->text(), QStringLiteral("EQ(10band)"));
        QCOMPARE(page->inputBlockBts.at(0).at(1)->objectName(), QStringLiteral("DELAY:In:0:1"));
        // Every block button sits in its row, none loose on the page.
        for (const QList<QPushButton *> &row : page->inputBlockBts + page->outputBlockBts)
            for (QPushButton *b : row)
                QVERIFY(qobject_cast<DiagramStripBase *>(b->parentWidget()->parentWidget()));
        // Output 0: the chain runs right to left, the button next to the strip shows the last block.
        QCOMPARE(page->outputBlockBts.at(0).at(0)->objectName(), QStringLiteral("DELAY:Out:0:2"));
        QCOMPARE(page->outputBlockBts.at(0).at(1)->objectName(), QStringLiteral("FBE:Out:0:1"));
        QCOMPARE(page->outputBlockBts.at(0).at(2)->objectName(), QStringLiteral("HPF:Out:0:0"));
        QVERIFY(page->findChild<QPushButton *>(QStringLiteral("input:signal:3")));

        // Jump to 30: both columns move, announced inputs first.
        QSignalSpy spy(page, &DspDiagramForm::signal_changeIdStart);
        page->jump_le->setText(QStringLiteral("30"));
        QTest::keyClick(page->jump_le, Qt::Key_Return);
        QCOMPARE(spy.size(), 2);
        QCOMPARE(spy.at(0), (QList<QVariant>{29, 0}));
        QCOMPARE(spy.at(1), (QList<QVariant>{29, 1}));
        QVERIFY(page->jump_le->text().isEmpty());
        // Row 0 now shows input 30, a USB input (10 inputs have names): "USB-In-20".
        QCOMPARE(row0->name_le->text(), QStringLiteral("USB-In-20"));
        QCOMPARE(row0->name_le->objectName(), QStringLiteral("USB:19"));
        QVERIFY(row0->name_le->isReadOnly());
        QCOMPARE(row0->num_label->text(), QStringLiteral("30"));
        // The last rows are the automixers and the AEC node.
        FormDspDiagramInput *mix = page->inputForms.at(40 - 29);
        QCOMPARE(mix->name_le->objectName(), QStringLiteral("AutoMixer:0:11"));
        QCOMPARE(mix->ctrl_bt->objectName(), QStringLiteral("AutoMixer:0"));
        QCOMPARE(page->inputForms.at(12)->ctrl_bt->objectName(), QStringLiteral("AutoMixer:1"));
        FormDspDiagramInput *aec = page->inputForms.at(13);
        QCOMPARE(aec->name_le->objectName(), QStringLiteral("AEC:Name:0:13"));
        QCOMPARE(aec->agc_bt->objectName(), QStringLiteral("AEC:1"));
        QCOMPARE(aec->ans_bt->objectName(), QStringLiteral("AEC:2"));
        QCOMPARE(page->findChild<QWidget *>(QStringLiteral("muteBt:AEC:42")), aec->mute_bt);
        // Outputs past the 10 there are hidden.
        QVERIFY(page->outputForms.at(0)->isHidden());

        // A new configuration keeps the window and starts the microphone read on the serial bridge;
        // firmware 3.1.10 is newer than 3.1.4, so the ducker can be added.
        QSignalSpy toPort(page, QOverload<QString, int>::of(&DspDiagramForm::signal_sendMsg));
        page->refreshUI(page->dspData());
        QCOMPARE(toPort.size(), 1);
        QCOMPARE(toPort.first(), (QList<QVariant>{QStringLiteral("IEr1\r\n"), 7999}));
        QCOMPARE(page->idStart(), 29);
        QCOMPARE(row0->num_label->text(), QStringLiteral("30"));
        QVERIFY(!page->ducker_bt->isHidden());

        // Out of range: a toast, nothing moves.
        spy.clear();
        page->jump_le->setText(QStringLiteral("41"));
        QTest::keyClick(page->jump_le, Qt::Key_Return);
        QCOMPARE(spy.size(), 0);
        QCOMPARE(page->idStart(), 29);

        // One channel per wheel notch; at the end the wheel is not taken.
        page->verticalScrollBar->setValue(page->verticalScrollBar->maximum());
        QWheelEvent down(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(page->label, &down);
        QCOMPARE(page->idStart(), page->verticalScrollBar->maximum());
        QWheelEvent up(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, 120), Qt::NoButton,
                       Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(page->label, &up);
        QCOMPARE(page->idStart(), page->verticalScrollBar->maximum() - 1);
        closeWindow(kLarge);
    }

    void lockOverlays_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("translucent");
        QTest::addColumn<bool>("transparent");
        QTest::newRow("read-only") << "0x3" << 1 << true << false;
        QTest::newRow("editors only") << "0x1" << 2 << false << false;
        QTest::newRow("hidden") << "0x10001" << 3 << false << true;
    }

    void lockOverlays()
    {
        QFETCH(QString, word);
        QFETCH(int, stored);
        restartWithLock(word);
        QPointer<DevWin> win;
        DspDiagramForm *page = diagramOf(kLarge, 40, &win);
        QVERIFY(page);
        QSignalSpy unlock(page, &DspDiagramForm::signal_unLock);
        // The window asks the device for its DSP lock; the reply reaches the page.
        const QString request =
            QStringLiteral("{\"devId\":\"%1\",\"ops\":\"getLock\",\"uiTag\":\"dspUiTag\"}").arg(kLarge);
        win->deviceWindow()->dspWindow()->sendUdpRequest(request);
        QVERIFY(DevsimRun::waitFor([&] { return !unlock.isEmpty(); }, WaitLimits::kGenerousMs));
        QCOMPARE(getDevDetail(kLarge).dspLock, stored);
        QCOMPARE(unlock.last().at(0).toBool(), true);
        QTEST(page->translucentLock->isVisible(), "translucent");
        QTEST(page->transparentLock->isVisible(), "transparent");
        closeWindow(kLarge);
    }

    // A 16 x 16 device at the program's scaling for the screen it runs on (TL_SCREEN, as CTest runs
    // it again under Xvfb at 1366x768 and 1920x1080): paged to the end, channel 16 of both columns
    // lies wholly inside the diagram area.
    void lastChannelReachable()
    {
        const double saved[] = {adjScale, adjFontScale, newAdjScale, newAdjFontScale};
        AppStartup::applyScreenScale();
        const auto restore = qScopeGuard([&] {
            adjScale = saved[0];
            adjFontScale = saved[1];
            newAdjScale = saved[2];
            newAdjFontScale = saved[3];
        });
        QPointer<DevWin> win;
        DspDiagramForm *page = diagramOf(kSixteen, 16, &win);
        QVERIFY(page);
        QVERIFY(DevsimRun::waitFor([&] { return page->isVisible() && page->scrollArea->height() > 0; },
                                   WaitLimits::kGenerousMs));
        QCOMPARE(page->dspData()->getOutputChannels().size(), 16);
        QVERIFY(page->verticalScrollBar->isVisible());
        page->jump_le->setText(QStringLiteral("16"));
        QTest::keyClick(page->jump_le, Qt::Key_Return);
        QCOMPARE(page->idStart(), page->verticalScrollBar->maximum());
        // A full page of 14 rows at 1920 x 1080.
        if (qEnvironmentVariable("TL_SCREEN") == QLatin1String("1920x1080"))
            QCOMPARE(page->verticalScrollBar->maximum(), 16 - 14);
        const QRect area = page->scrollArea->rect();
        // The strip's number, name and buttons, up and down (sideways the horizontal bar reaches
        // what is wider than the page).
        const auto shownWhole = [&](DiagramStripBase *row) {
            for (QWidget *w : {static_cast<QWidget *>(row->num_label), static_cast<QWidget *>(row->name_le),
                               static_cast<QWidget *>(row->mute_bt), static_cast<QWidget *>(row->gain_bt)}) {
                const QRect r(w->mapTo(page->scrollArea, QPoint(0, 0)), w->size());
                if (!w->isVisible() || r.top() < area.top() || r.bottom() > area.bottom())
                    return false;
            }
            return true;
        };
        DiagramStripBase *in16 = nullptr;
        for (FormDspDiagramInput *row : page->inputForms)
            if (row->num_label->text() == QLatin1String("16") && row->isVisible())
                in16 = row;
        DiagramStripBase *out16 = nullptr;
        for (FormDspDiagramOutput *row : page->outputForms)
            if (row->num_label->text() == QLatin1String("16") && row->isVisible())
                out16 = row;
        QVERIFY(in16);
        QVERIFY(out16);
        QVERIFY2(shownWhole(in16), qPrintable(QStringLiteral("input 16 at %1, area height %2")
                                                  .arg(in16->mapTo(page->scrollArea, QPoint(0, 0)).y())
                                                  .arg(area.height())));
        QVERIFY(shownWhole(out16));
        closeWindow(kSixteen);
    }

    void screenshotDiagram()
    {
        const QString shot = qEnvironmentVariable("TL_SCREENSHOT");
        if (shot.isEmpty())
            QSKIP("set TL_SCREENSHOT=<png stem> and run under Xvfb with QT_QPA_PLATFORM=xcb");
        restartWithLock(QStringLiteral("0x0"));
        updateDevDetail(kLarge, [](s_dev_detail &d) { d.dspLock = 0; });
        CanSwitchLanguage = true;
        const auto grab = grabScreen;
        for (const bool chinese : {true, false}) {
            if (chinese)
                m_window->topMenuForm()->on_chinese_bt_clicked();
            else
                m_window->topMenuForm()->on_english_bt_clicked();
            for (const QString &id : {kSmall, kLarge}) {
                QPointer<DevWin> win;
                DspDiagramForm *page = diagramOf(id, id == kSmall ? 10 : 40, &win);
                QVERIFY(page);
                QTest::qWait(800);
                const QString size = id == kSmall ? QStringLiteral("-small") : QStringLiteral("-large");
                QVERIFY(
                    grab(shot + size + (chinese ? QStringLiteral("-chs.png") : QStringLiteral("-en.png"))));
                closeWindow(id);
            }
        }
    }
};

QTEST_MAIN(TestDspDiagramE2e)
#include "tst_dspdiagram_e2e.moc"
