// The custom editor against a simulated device with "fir", "rtc" and "automix" at 48 kHz: blocks
// and nodes are added and saved in one framed "setConfig" with "config" last; the device's "succ"
// brings "getVersion" and a reload with the new chains; a refused save shows its message, the
// rows return to the device's configuration and the editor reopens with every edit.
//
// Screenshot under Xvfb: TL_SCREENSHOT=<png stem> with QT_QPA_PLATFORM=xcb runs screenshotAddMenu
// (the custom editor with its add menu and EQ submenu open), which otherwise skips.

#include "app/appglobals.h"
#include "app/settingskeys.h"
#include "bedfixture.h"
#include "core/deviceregistry.h"
#include "pvo_lib/DevManager.h"
#include "devicewindow/devicewindow.h"
#include "devicewindow/devicewindowform.h"
#include "devicewindow/devwin.h"
#include "dialoganswerer.h"
#include "dsp/diagram/dspdiagramform.h"
#include "dsp/diagram/formautomixer.h"
#include "dsp/diagram/formdspdiagramstrip.h"
#include "dsp/model/aecnodedata.h"
#include "dsp/model/automixnodedata.h"
#include "dsp/model/cbaseitem.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/model/cinputchannel.h"
#include "dsp/model/cnoisegateitme.h"
#include "dsp/model/coutputchannel.h"
#include "dsp/model/dspglobals.h"
#include "dsp/model/matrixnodedata.h"
#include "dsp/window/devdspdialog.h"
#include "dsp/window/devdspdialogform.h"
#include "dspwindowbed.h"
#include "mainwindow.h"
#include "shell/managerbt.h"
#include "shell/mysnackbar.h"
#include "waitlimits.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

namespace {

// The same string is the device's id and its name, and the log filter and the window lookups in
// the test class go by it.
const QString kDev = QStringLiteral("DIY-0101");

// Four inputs and four outputs without blocks; with fullInput3, input 3 holds the longest chain
// the configuration reader takes (1000 noise gates).
QJsonObject plainConfig(bool fullInput3 = false)
{
    // The configuration is built with the application's own model and written by its own
    // serializer, so the simulator is handed text in the format the application writes. The
    // channel counts are set first because buildDefaultChannels takes no arguments.
    CDeviceDspData d;
    d.deviceInfo()->chNumIn = 4;
    d.deviceInfo()->chNumOut = 4;
    d.buildDefaultChannels();
    // The loop index is also the insert position, so each gate goes to the end of the chain. Index
    // 3 is the fourth input, the one the buttons call "In:3".
    if (fullInput3)
        for (int i = 0; i < 1000; ++i)
            d.getInputChannels().at(3)->insertItem(new CNoisegateItme, i);
    // The text has an outer object around "config"; just the inner object is wanted, since
    // device() puts it under "dspConfig".
    return QJsonDocument::fromJson(d.toJson().toUtf8()).object().value(QLatin1String("config")).toObject();
}

// plainConfig with one automixer and the echo-cancellation node. Output 1 takes the automixer
// on at -48 dB and has the echo-cancellation column off at +3 dB; output 2 the reverse.
QJsonObject nodeConfig()
{
    CDeviceDspData d;
    d.deviceInfo()->chNumIn = 4;
    d.deviceInfo()->chNumOut = 4;
    d.buildDefaultChannels();
    auto *mix = new AutomixNodeData;
    mix->initMaskList(4);
    d.automixNodes()->append(mix);
    // The node count is kept apart from the node list, so it has to be set to match each append,
    // here and for the echo-cancellation node below.
    d.setAutoMixerChNum(1);
    auto *aec = new AecNodeData;
    aec->initArrays(4);
    d.aecNodes()->append(aec);
    d.setAecChNum(1);
    MatrixNodeData::Rows &rows = d.getMatrix()->rows();
    // Each row is an output and each cell a source. Four inputs take columns 0 to 3, the automixer
    // column 4 and the echo-cancellation node column 5, which makes six cells.
    for (QVector<MatrixCell> &row : rows)
        row.resize(6);
    rows[0][4].setOn(true);
    rows[0][4].setGainDb(-48);
    // The cell is given a gain but never switched on. An "off" crosspoint with a gain other than
    // the default shows whether both values move together when columns are added or deleted.
    rows[0][5].setGainDb(3);
    rows[1][5].setOn(true);
    rows[1][5].setGainDb(-48);
    rows[1][4].setGainDb(3);
    g_archiveTransfer = true; // the crosspoint gains go into the text
    const QString text = d.toJson();
    // The flag is global and the main window runs in this same process, so leaving it set would
    // also change the text that later toJson calls produce.
    g_archiveTransfer = false;
    // Text that doesn't parse would give an empty object here, which restart() takes as "no
    // configuration given" and answers with the plain one.
    return QJsonDocument::fromJson(text.toUtf8()).object().value(QLatin1String("config")).toObject();
}

// Three inputs (two analog, one network), four outputs and an automixer over the three inputs:
// three of the six automixer channels are left, too few for the smallest automixer (four).
QJsonObject fullAutomixConfig()
{
    CDeviceDspData d;
    d.deviceInfo()->chNumIn = 3;
    d.deviceInfo()->chNumOut = 4;
    d.buildDefaultChannels();
    auto *mix = new AutomixNodeData;
    mix->initMaskList(3);
    d.automixNodes()->append(mix);
    d.setAutoMixerChNum(1);
    // Three input columns and one automixer column make four cells per output.
    for (QVector<MatrixCell> &row : d.getMatrix()->rows())
        row.resize(4);
    return QJsonDocument::fromJson(d.toJson().toUtf8()).object().value(QLatin1String("config")).toObject();
}

// The two analog and two network channels on each side add up to the four inputs and four outputs
// of plainConfig, so a case that changes one has to change the other. The commands named in "fail"
// are the ones the simulator refuses.
QJsonObject device(const QString &ip, const QJsonArray &fail = QJsonArray(), bool fullInput3 = false)
{
    return QJsonObject{{"devId", kDev},
                       {"ip", ip},
                       {"name", kDev},
                       {"model", "kvr208"},
                       {"firmware", "3.1.10"},
                       {"announce", true},
                       {"announceMs", 1000},
                       {"chNumRx", "2"},
                       {"chNumTx", "2"},
                       {"phyChNumRx", "2"},
                       {"phyChNumTx", "2"},
                       {"dspFuncList", "rtc,automix,fir"},
                       {"dspCustomStr", "canDiy"},
                       {"dspConfig", plainConfig(fullInput3)},
                       {"fail", fail}};
}

// Its version answered, and its record has the channels it announces (two unless a case says).
bool ready()
{
    // Both the window-side details and the library's record are checked, because a version alone
    // doesn't show that the channels have arrived. The name lists must be as long as the announced
    // counts, and lib is tested for null before its counts are read.
    const s_dev_detail d = getDevDetail(kDev);
    const s_lib_dev *lib = userCallLib_getDevById(kDev.toUtf8().constData());
    return d.version == QLatin1String("3.1.10") && lib && lib->chNumRx > 0 &&
           d.phyRxChNameList.size() == lib->phyChNumRx && d.rxChNameList.size() == lib->chNumRx;
}

// Gives the text of the page's snack bar, or an empty string when there is none, so a comparison
// with a message fails instead of crashing. It looks at the text and not at whether the bar is
// still visible.
QString toast(DspDiagramForm *page)
{
    MySnackbar *bar = page->findChild<MySnackbar *>();
    return bar ? bar->button()->text() : QString();
}

// Looks the message up in the diagram's own translation context, so the comparisons hold in
// whichever language the window runs. Without a translation Qt returns the source text itself.
QString diagramText(const char *text)
{
    return QCoreApplication::translate("DspDiagramForm", text);
}

// Counts the block buttons of one channel row that are not hidden. isVisibleTo(page) asks about
// the button relative to the page, so the count doesn't depend on the window itself being on
// screen.
int shownBlocks(DspDiagramForm *page, bool isInput, int row)
{
    int n = 0;
    for (QPushButton *b : (isInput ? page->inputBlockBts : page->outputBlockBts).at(row))
        n += b->isVisibleTo(page) ? 1 : 0;
    return n;
}

// Picks the channel count in the automixer dialog and presses OK.
class AutomixAnswerer : public QObject
{
public:
    // A modal dialog runs its own event loop inside the click that opens it, so the test can't act
    // until it closes. The timer keeps firing in that inner loop and answers from there; the
    // object must therefore exist before the click.
    explicit AutomixAnswerer(const QString &count)
        : m_count(count)
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto *dialog = qobject_cast<FormAutoMixer *>(QApplication::activeModalWidget());
            // Ticks before the dialog is up, or while some other modal window is active, do
            // nothing and the next tick tries again.
            if (!dialog || !dialog->isVisible())
                return;
            // Cleared first, so the list holds one reading of the combo box even if more than one
            // tick finds the dialog open.
            offered.clear();
            for (int i = 0; i < dialog->channel_comb->count(); ++i)
                offered << dialog->channel_comb->itemText(i);
            dialog->channel_comb->setCurrentText(m_count);
            dialog->ok_bt->click();
        });
        m_timer.start(20);
    }

    // Stays empty when no automixer dialog ever appeared; noAutomixerRoomIsSaid relies on that.
    QStringList offered;

private:
    QString m_count;
    QTimer m_timer;
};

} // namespace

// One simulator and one main window serve all the cases, which run in the order declared. The
// first uses the device started in initTestCase; the later editing cases call restart() to get a
// device with a known configuration and a new window.
class TestDspCustomE2e : public QObject
{
    Q_OBJECT

private:
    DevsimRun m_sim;
    MainWindow *m_window = nullptr;
    QString m_ip;

    // Opens the device window, presses its DSP button and returns the diagram page once it can be
    // used, or null as soon as a step fails, so callers check the result before touching the page.
    DspDiagramForm *diagram()
    {
        m_window->slot_showDevWindow(kDev);
        DevWin *win = m_window->devWindow(kDev);
        if (!win)
            return nullptr;
        DeviceWindow *dw = win->deviceWindow();
        if (!DevsimRun::waitFor([dw] { return dw->form().dsp_bt->isVisible(); }, WaitLimits::kGenerousMs))
            return nullptr;
        dw->form().dsp_bt->click();
        DevDspDialog *w = dw->dspWindow();
        if (!w)
            return nullptr;
        DspDiagramForm *page = w->form().pg_diagram;
        if (!DevsimRun::waitFor(
                [page] {
                    // The page exists before its data does. Waiting for the model, the rows and
                    // the custom button keeps a case from clicking on a half-loaded diagram. The
                    // count of four ties this helper to configurations with four inputs.
                    return page->dspData() && page->dspData()->getInputChannels().size() == 4 &&
                           !page->inputForms.isEmpty() && page->diy_bt->isVisibleTo(page);
                },
                WaitLimits::kGenerousMs))
            return nullptr;
        return page;
    }

    // Closing isn't taken as immediate: the wait lasts until the main window no longer knows the
    // device window, so that the next diagram() gets a new one. The helpers return void because
    // the QTest check macros leave by a plain return.
    void closeWindow()
    {
        if (DevWin *w = m_window->devWindow(kDev))
            w->close();
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->devWindow(kDev), WaitLimits::generousMs());
    }

    // Starts the simulator again with another device. The window goes first, so no page from the
    // previous case stays open over the change.
    void restart(const QJsonArray &fail, bool fullInput3 = false, const QJsonObject &config = QJsonObject(),
                 const QJsonObject &extra = QJsonObject())
    {
        closeWindow();
        m_sim.stop();
        QString error;
        QJsonObject dev = device(m_ip, fail, fullInput3);
        if (!config.isEmpty())
            dev.insert(QStringLiteral("dspConfig"), config);
        // Applied last, so a key given here replaces the one from device(), as "chNumRx" does in
        // noAutomixerRoomIsSaid.
        for (auto it = extra.begin(); it != extra.end(); ++it)
            dev.insert(it.key(), it.value());
        QVERIFY2(m_sim.start({dev}, &error), qPrintable(error));
        QVERIFY(DevsimRun::waitFor(ready, WaitLimits::kGenerousMs));
    }

    // Returns the simulator's log entries for one direction whose text contains the needle, in log
    // order. The framed "setConfig" is found under "tcp-in", while "getVersion" is looked for
    // under "in".
    QList<QJsonObject> logged(const char *dir, const QString &needle)
    {
        QList<QJsonObject> hits;
        for (const QJsonObject &e : m_sim.entries(QLatin1String(dir), kDev))
            if (e.value(QLatin1String("text")).toString().contains(needle))
                hits << e;
        return hits;
    }

    // Opens the add menu at a "+" and presses an entry (of the menu or of a submenu).
    static bool add(DspDiagramForm *page, const QString &plus, const QString &entry)
    {
        // The name of a "+" gives side, row and position: "addButton:In:2:1" is the third input,
        // after its first block. A hidden "+" counts as absent.
        auto *button = page->findChild<QPushButton *>(plus);
        auto *menu = page->findChild<QWidget *>(QStringLiteral("addWidget"));
        if (!button || !menu || !button->isVisibleTo(page))
            return false;
        button->click();
        if (!menu->isVisible())
            return false;
        auto *item = page->findChild<QPushButton *>(entry);
        if (!item)
            return false;
        // click() works on a button that isn't showing, so a submenu entry such as "eq_8" can be
        // pressed without opening its submenu. A true result means the entry was pressed, not that
        // a block was added: a refused addition also returns true and is seen in the toast and the
        // block count.
        item->click();
        return true;
    }

private slots:
    void initTestCase()
    {
        // A skip in initTestCase skips every case in the class, so none of them has to check for
        // the bed itself.
        if (!DevsimRun::inBed())
            QSKIP("needs the network test bed (tests/bed/netbed.sh)");
        m_ip = DevsimRun::deviceAddresses().value(0);
        QString error;
        QVERIFY2(DspWindowBed::startMainWindow(m_sim, {device(m_ip)}, &m_window, ready, &error),
                 qPrintable(error));
    }

    void cleanupTestCase() { DspWindowBed::stopMainWindow(m_sim, &m_window); }

    void saveReachesTheDevice()
    {
        DspDiagramForm *page = diagram();
        QVERIFY(page);
        page->diy_bt->click();
        auto *cpu = page->findChild<QPushButton *>(QStringLiteral("diy_cpu"));
        QVERIFY(cpu->isVisibleTo(page));
        // Nothing has been added yet, so the load has to start from zero for the sum further down
        // to hold.
        QCOMPARE(cpu->text(), QStringLiteral("CPU:0%"));
        QVERIFY(add(page, QStringLiteral("addButton:In:0:0"), QStringLiteral("eq_8")));
        QVERIFY(add(page, QStringLiteral("addButton:In:1:0"), QStringLiteral("bt_2")));
        QVERIFY(add(page, QStringLiteral("addButton:Out:0:0"), QStringLiteral("fir_511")));
        QCOMPARE(shownBlocks(page, true, 0), 1);
        QCOMPARE(shownBlocks(page, false, 0), 1);
        // A second EQ on the same channel is refused.
        QVERIFY(add(page, QStringLiteral("addButton:In:0:1"), QStringLiteral("eq_4")));
        QCOMPARE(toast(page), diagramText("只允许添加一个EQ"));
        QCOMPARE(shownBlocks(page, true, 0), 1);

        QVERIFY(page->addAec_bt->isVisibleTo(page) && page->addAuto_bt->isVisibleTo(page));
        page->addAec_bt->click();
        {
            // The block limits the answerer to this one dialog. The click returns after the dialog
            // has closed, so the offered counts can be compared right away.
            AutomixAnswerer answer(QStringLiteral("4"));
            page->addAuto_bt->click();
            QCOMPARE(answer.offered, (QStringList{"4", "8"}));
        }
        // 1.5 + 1.84 + 0.22 + 16 + 10 + 30 = 59.56 units of 170.
        QCOMPARE(cpu->text(), QStringLiteral("CPU:35%"));
        // The new node rows are shown (paged to the end where the page has room for fewer rows).
        const auto shownRow = [page](const QString &name) {
            // A row is recognised by the object name of either of two buttons, as the two kinds of
            // node don't carry it on the same one. isVisible is used here because a row paged out
            // of view must not count.
            for (FormDspDiagramInput *row : page->inputForms)
                if (row->isVisible() &&
                    (row->ctrl_bt->objectName() == name || row->agc_bt->objectName() == name))
                    return true;
            return false;
        };
        // The echo-cancellation node was added first but is expected as number 1, behind the
        // automixer's 0. That is also the order of their matrix columns.
        QVERIFY(shownRow(QStringLiteral("AutoMixer:0")));
        QVERIFY(shownRow(QStringLiteral("AEC:1")));

        DialogAnswerer answers; // confirms the save
        page->findChild<QPushButton *>(QStringLiteral("save_bt"))->click();
        QVERIFY(DevsimRun::waitFor(
            [this] { return !logged("tcp-in", QStringLiteral("\"setConfig\"")).isEmpty(); },
            WaitLimits::kGenerousMs));
        const QList<QJsonObject> frames = logged("tcp-in", QStringLiteral("\"setConfig\""));
        // The whole configuration has to travel in a single message, not one per block or node.
        QCOMPARE(frames.size(), 1);
        const QString text = frames.first().value(QLatin1String("text")).toString();
        // The order is checked in the raw text because QJsonObject sorts its keys, and parsing
        // would lose it. The closing "}}" below ends "config" and then the message, so nothing
        // follows "config".
        QVERIFY(text.indexOf(QLatin1String("\"config\":")) > text.indexOf(QLatin1String("\"uiTag\"")));
        QVERIFY(text.endsWith(QLatin1String("}}")));
        QVERIFY(
            DevsimRun::waitFor([this] { return !logged("in", QStringLiteral("\"getVersion\"")).isEmpty(); },
                               WaitLimits::kGenerousMs));
        // The reload shows the device's new chains.
        QVERIFY(DevsimRun::waitFor(
            [page] {
                // The pointer is fetched on each poll and may be null, since the reload can
                // replace the model while the wait is running.
                CDeviceDspData *d = page->dspData();
                return d && d->aecNodes()->size() == 1 && d->automixNodes()->size() == 1 &&
                       d->getInputChannels().at(0)->itemCount() == 1;
            },
            WaitLimits::kGenerousMs));
        CDeviceDspData *d = page->dspData();
        // What was picked has to come back as parameters: "eq_8" as 8, "bt_2" as 2 x 48000 = 96000
        // at 48 kHz, "fir_511" as 512, and the automixer with the four channels chosen in the
        // dialog.
        QCOMPARE(d->getInputChannels().at(0)->getItem(0)->paramInt1(), 8);
        QCOMPARE(d->getInputChannels().at(1)->getItem(0)->paramInt2(), 96000);
        QCOMPARE(d->getOutputChannels().at(0)->getItem(0)->paramInt5(), 512);
        QCOMPARE(d->automixNodes()->first()->getMaskList().size(), 4);
        // A successful save drops the working copy and closes the editor: the CPU label goes and
        // the custom button returns.
        QVERIFY(!page->hasWorkingCopy());
        QCOMPARE(shownBlocks(page, true, 0), 1);
        QVERIFY(!cpu->isVisibleTo(page));
        QVERIFY(page->diy_bt->isVisibleTo(page));
    }

    void refusedSaveKeepsTheEdits()
    {
        // Makes the simulator refuse "setConfig" and leaves the other commands working.
        restart({"setConfig"});
        DspDiagramForm *page = diagram();
        QVERIFY(page);
        page->diy_bt->click();
        QVERIFY(add(page, QStringLiteral("addButton:In:2:0"), QStringLiteral("compress_bt")));
        QVERIFY(add(page, QStringLiteral("addButton:In:2:1"), QStringLiteral("lpf_bt")));
        page->addAec_bt->click();
        QCOMPARE(shownBlocks(page, true, 2), 2);
        DialogAnswerer answers;
        page->findChild<QPushButton *>(QStringLiteral("save_bt"))->click();
        QVERIFY(DevsimRun::waitFor([page] { return toast(page) == diagramText("保存配置失败"); },
                                   WaitLimits::kGenerousMs));
        // The rows show what the device kept.
        QCOMPARE(shownBlocks(page, true, 2), 0);
        // Row 4 is the first after the four inputs, where the added node was shown. It may be gone
        // or merely hidden, and both are accepted.
        QVERIFY(page->inputForms.size() < 5 || !page->inputForms.at(4)->isVisible());
        QVERIFY(page->hasWorkingCopy());
        // Reopening continues with every edit.
        page->diy_bt->click();
        QCOMPARE(shownBlocks(page, true, 2), 2);
        QVERIFY(page->inputForms.at(4)->isVisible());
        QVERIFY(page->inputForms.at(4)->name_le->text().startsWith(diagramText("AEC")));
        // The rows show two blocks while dspData() still has none: edits live in the working copy,
        // and dspData() stays the device's configuration until a save succeeds.
        QCOMPARE(page->dspData()->getInputChannels().at(2)->itemCount(), 0);
        // Revoking brings the device's configuration back.
        answers.answers << true;
        page->revoke_bt->click();
        QTRY_VERIFY_WITH_TIMEOUT(!page->hasWorkingCopy(), WaitLimits::generousMs());
        QCOMPARE(shownBlocks(page, true, 2), 0);
    }

    // A forced addition to a full chain is refused and the chain stays as it was: the save goes
    // through and the device's configuration reads back.
    void fullChainRefusesForcedAdd()
    {
        restart({}, true);
        DspDiagramForm *page = diagram();
        QVERIFY(page);
        // Makes sure the reader took all 1000 gates; with a shorter chain the refusal below would
        // prove nothing.
        QCOMPARE(page->dspData()->getInputChannels().at(3)->itemCount(), 1000);
        page->diy_bt->click();
        auto *force = page->findChild<QRadioButton *>(QStringLiteral("diy_rb_forceadd"));
        QVERIFY(force && force->isVisibleTo(page));
        force->setChecked(true);
        QVERIFY(add(page, QStringLiteral("addButton:In:3:0"), QStringLiteral("lpf_bt")));
        QCOMPARE(toast(page), diagramText("每个通道最多1000个模块"));
        // An ordinary addition on another input gives the save a change that can be recognised
        // after the reload.
        QVERIFY(add(page, QStringLiteral("addButton:In:2:0"), QStringLiteral("lpf_bt")));

        DialogAnswerer answers; // confirms the save
        page->findChild<QPushButton *>(QStringLiteral("save_bt"))->click();
        QVERIFY(DevsimRun::waitFor([page] { return toast(page) == diagramText("保存配置成功"); },
                                   WaitLimits::kGenerousMs));
        QVERIFY(DevsimRun::waitFor(
            [page] {
                CDeviceDspData *d = page->dspData();
                return !page->hasWorkingCopy() && d && d->getInputChannels().size() == 4 &&
                       d->getInputChannels().at(2)->itemCount() == 1;
            },
            WaitLimits::kGenerousMs));
        // Still 1000, so the refused block neither joined the chain nor pushed a gate out.
        QCOMPARE(page->dspData()->getInputChannels().at(3)->itemCount(), 1000);
    }

    // Deleting or adding an automixer leaves every other column's crosspoints where they were:
    // the echo-cancellation column keeps its own on/off and gain in what the device is sent and
    // in what the reload shows. The table gives the edit and the expected (on, gain code) of the
    // node columns of outputs 1 and 2 in the saved text.
    void nodeEditsKeepTheirRouting_data()
    {
        QTest::addColumn<bool>("deleteAutomixer");
        QTest::addColumn<QStringList>("output1");
        QTest::addColumn<QStringList>("output2");
        // +3 dB is code 12, -48 dB code 240.
        QTest::newRow("delete the automixer") << true << QStringList{"off 12"} << QStringList{"on 240"};
        // The new automixer goes in behind the existing one, in column 5, and moves the
        // echo-cancellation column from 5 to 6. Its own crosspoints start off with code 0.
        // Deleting instead moves that column from 5 to 4.
        QTest::newRow("add an automixer")
            << false << QStringList{"on 240", "off 0", "off 12"} << QStringList{"off 12", "off 0", "on 240"};
    }

    void nodeEditsKeepTheirRouting()
    {
        QFETCH(bool, deleteAutomixer);
        QFETCH(QStringList, output1);
        QFETCH(QStringList, output2);
        restart({}, false, nodeConfig());
        DspDiagramForm *page = diagram();
        QVERIFY(page);
        // diagram() waits for the inputs and not for nodes, so the automixer is awaited separately
        // before editing.
        QVERIFY(DevsimRun::waitFor([page] { return page->dspData()->automixNodes()->size() == 1; },
                                   WaitLimits::kGenerousMs));
        QTest::mouseClick(page->diy_bt, Qt::LeftButton);
        QVERIFY(page->hasWorkingCopy());
        if (deleteAutomixer) {
            QLabel *strip = nullptr;
            for (QLabel *l : page->findChildren<QLabel *>())
                if (l->objectName().startsWith(QLatin1String("AutoMixer:0:")) && l->isVisible())
                    strip = l;
            QVERIFY(strip);
            // The context menu event is sent straight to the label. sendEvent returns after it has
            // been handled, so the delete entry can be checked at once.
            QContextMenuEvent menu(QContextMenuEvent::Mouse, strip->rect().center(),
                                   strip->mapToGlobal(strip->rect().center()));
            QApplication::sendEvent(strip, &menu);
            auto *del = page->findChild<QPushButton *>(QStringLiteral("del_channel_bt"));
            QVERIFY(del && del->isVisible());
            QTest::mouseClick(del, Qt::LeftButton);
        } else {
            AutomixAnswerer answer(QStringLiteral("4"));
            QTest::mouseClick(page->addAuto_bt, Qt::LeftButton);
        }
        DialogAnswerer answers; // confirms the save
        QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("save_bt")), Qt::LeftButton);
        QVERIFY(DevsimRun::waitFor(
            [this] { return !logged("tcp-in", QStringLiteral("\"setConfig\"")).isEmpty(); },
            WaitLimits::kGenerousMs));
        const QString text =
            logged("tcp-in", QStringLiteral("\"setConfig\"")).first().value(QLatin1String("text")).toString();
        const QJsonArray nodes = QJsonDocument::fromJson(text.toUtf8())
                                     .object()
                                     .value(QLatin1String("config"))
                                     .toObject()
                                     .value(QLatin1String("nodeArr"))
                                     .toArray();
        // In "nodeArr" the matrix is the entry of type "1", compared as a string; its "portArr"
        // has one object per output, hence the check for four.
        QJsonArray rows;
        for (const QJsonValue &n : nodes)
            if (n.toObject().value(QLatin1String("type")).toString() == QLatin1String("1"))
                rows = n.toObject().value(QLatin1String("obj")).toObject().value(QLatin1String("portArr")).toArray();
        QCOMPARE(rows.size(), 4);
        // Turns one output's node columns into words. Columns 0 to 3 are the inputs and are
        // skipped; a mute of "0" means on, anything else off. A muted cell with gain "12" becomes
        // "off 12".
        const auto nodeColumns = [](const QJsonObject &row) {
            QStringList out;
            const QJsonArray mutes = row.value(QLatin1String("muteArr")).toArray();
            const QJsonArray gains = row.value(QLatin1String("gainArr")).toArray();
            for (int j = 4; j < mutes.size(); ++j)
                out << (mutes.at(j).toString() == QLatin1String("0") ? QStringLiteral("on ")
                                                                      : QStringLiteral("off ")) +
                           gains.at(j).toString();
            return out;
        };
        QCOMPARE(nodeColumns(rows.at(0).toObject()), output1);
        QCOMPARE(nodeColumns(rows.at(1).toObject()), output2);
        // The reload shows the echo-cancellation column as it was.
        QVERIFY(DevsimRun::waitFor([page] { return !page->hasWorkingCopy(); }, WaitLimits::kGenerousMs));
        QVERIFY(DevsimRun::waitFor(
            [page, deleteAutomixer] {
                return page->dspData()->automixNodes()->size() == (deleteAutomixer ? 0 : 2);
            },
            WaitLimits::kGenerousMs));
        const MatrixNodeData::Rows &shown = page->dspData()->getMatrix()->rows();
        // The echo-cancellation column follows the inputs and automixers: 4 + 0 = 4 after the
        // deletion, 4 + 2 = 6 after the addition.
        const int aec = deleteAutomixer ? 4 : 6;
        QVERIFY(!shown.at(0).at(aec).isOn());
        QCOMPARE(shown.at(0).at(aec).getGainDb(), 3.0f);
        QVERIFY(shown.at(1).at(aec).isOn());
        QCOMPARE(shown.at(1).at(aec).getGainDb(), -48.0f);
    }

    // No automixer count left to offer: the diagram says so, and no dialog opens; the dialog's
    // title is in the language chosen.
    void noAutomixerRoomIsSaid()
    {
        // One network channel instead of two, so that 2 + 1 matches the three inputs of the
        // configuration.
        restart({}, false, fullAutomixConfig(), QJsonObject{{"chNumRx", "1"}});
        DspDiagramForm *page = nullptr;
        // The window is opened step by step here because diagram() waits for four inputs and this
        // device has three.
        m_window->slot_showDevWindow(kDev);
        DevWin *win = m_window->devWindow(kDev);
        QVERIFY(win);
        QVERIFY(DevsimRun::waitFor([win] { return win->deviceWindow()->form().dsp_bt->isVisible(); },
                                   WaitLimits::kGenerousMs));
        win->deviceWindow()->form().dsp_bt->click();
        QVERIFY(win->deviceWindow()->dspWindow());
        page = win->deviceWindow()->dspWindow()->form().pg_diagram;
        QVERIFY(DevsimRun::waitFor(
            [page] { return page->dspData() && page->dspData()->automixNodes()->size() == 1; },
            WaitLimits::kGenerousMs));
        QTest::mouseClick(page->diy_bt, Qt::LeftButton);
        QVERIFY(page->hasWorkingCopy());
        // Present although no dialog is expected: if one did open, it would be recorded and closed
        // instead of blocking the test in its modal loop.
        AutomixAnswerer answer(QStringLiteral("4"));
        QTest::mouseClick(page->addAuto_bt, Qt::LeftButton);
        QVERIFY(answer.offered.isEmpty());
        QCOMPARE(toast(page), diagramText("AutoMixer通道数已达上限"));
        QCOMPARE(page->dspData()->automixNodes()->size(), 1);

        // The dialog object is a child of the page even though it was never shown, so its title
        // can be read after each language change.
        auto *dialog = page->findChild<FormAutoMixer *>();
        QVERIFY(dialog);
        DspWindowBed::setLanguage(m_window, true);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("自动混音"));
        DspWindowBed::setLanguage(m_window, false);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("AutoMixer"));
    }

    void screenshotAddMenu()
    {
        const QString stem = qEnvironmentVariable("TL_SCREENSHOT");
        if (stem.isEmpty() || QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("screenshots only with TL_SCREENSHOT under Xvfb");
        for (const bool chinese : {true, false}) {
            closeWindow();
            DspWindowBed::setLanguage(m_window, chinese);
            DspDiagramForm *page = diagram();
            QVERIFY(page);
            // The custom button is pressed only if the save button is hidden, that is, if the
            // editor isn't already open.
            if (!page->findChild<QPushButton *>(QStringLiteral("save_bt"))->isVisible())
                page->diy_bt->click();
            auto *plus = page->findChild<QPushButton *>(QStringLiteral("addButton:In:1:0"));
            QVERIFY(plus);
            plus->click();
            auto *eq = page->findChild<QPushButton *>(QStringLiteral("eq_bt"));
            // The submenu opens when the pointer enters its entry; the event stands for that, as
            // no real pointer moves here.
            QEvent enter(QEvent::Enter);
            QApplication::sendEvent(eq, &enter);
            // Leaves time for the menus to be painted, since the picture is taken from the screen.
            QTest::qWait(800);
            QVERIFY(grabScreen(stem + QStringLiteral("-custom") + DspWindowBed::languageTag(chinese) +
                               QStringLiteral(".png")));
        }
        closeWindow();
    }
};

// The class is declared in this source file, so its moc output has to be included at the end.
QTEST_MAIN(TestDspCustomE2e)
#include "tst_dspcustom_e2e.moc"
