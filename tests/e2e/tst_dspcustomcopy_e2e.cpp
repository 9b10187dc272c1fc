// The custom editor's working copy while the other pages, a block editor left open and program
// loads change the device's configuration: the save sends what the device confirmed meanwhile
// with the user's blocks, also after a refused save; a reload of the same chains keeps the copy,
// one of other chains drops it and says so; closing the window or the program with edits that
// were not saved asks first (Yes/No, Enter decides nothing).

#include "app/appglobals.h"
#include "app/settingskeys.h"
#include "bedfixture.h"
#include "core/deviceregistry.h"
#include "devicewindow/devicewindow.h"
#include "devicewindow/devicewindowform.h"
#include "devicewindow/devwin.h"
#include "dialoganswerer.h"
#include "dsp/diagram/dspdiagramform.h"
#include "dsp/diagram/formdspdiagramstrip.h"
#include "dsp/editors/dspcompressform.h"
#include "dsp/mixer/channel.h"
#include "dsp/mixer/dspinchannelform.h"
#include "dsp/mixer/dspmatrixform.h"
#include "dsp/mixer/formchannel.h"
#include "dsp/model/cbaseitem.h"
#include "dsp/model/ccompressitem.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/model/cinputchannel.h"
#include "dsp/model/cnoisegateitme.h"
#include "dsp/model/coutputchannel.h"
#include "dsp/model/dspglobals.h"
#include "dsp/model/matrixnodedata.h"
#include "dsp/programs/dspprogramform.h"
#include "dsp/programs/programitemform.h"
#include "dsp/window/devdspdialog.h"
#include "dsp/window/devdspdialogform.h"
#include "dspwindowbed.h"
#include "editsquestionanswerer.h"
#include "mainwindow.h"
#include "shell/managerbt.h"
#include "shell/myslider.h"
#include "shell/mysnackbar.h"
#include "shell/rebootdialog.h"
#include "waitlimits.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

namespace {

// Drives the main window against one simulated device and checks what reaches that device when
// custom block edits meet other configuration changes. A test restarts the simulator with the
// configuration it needs, opens the diagram page, edits there through real clicks and then changes
// the same device from the mixer, matrix or program page. The results are read from two sides: the
// model behind the page, and the frames the simulator logged as received. The window and the
// simulator are shared by the tests, so the edit tests begin with restart(), which closes the
// device window before the device is replaced.
const QString kDev = QStringLiteral("DIY-0202");

// Four inputs and four outputs without blocks; with fullInput3, input 3 holds the longest chain
// the configuration reader takes (1000 noise gates).
QJsonObject plainConfig(bool fullInput3 = false)
{
    // The configuration is made by the program's own model and serializer, so it has the form the
    // program reads back. toJson() wraps it in an outer object, and the simulated device takes
    // just the inner "config".
    CDeviceDspData d;
    d.deviceInfo()->chNumIn = 4;
    d.deviceInfo()->chNumOut = 4;
    d.buildDefaultChannels();
    // Position i equals the number of gates already in the chain, so each one is appended at the
    // end.
    if (fullInput3)
        for (int i = 0; i < 1000; ++i)
            d.getInputChannels().at(3)->insertItem(new CNoisegateItme, i);
    return QJsonDocument::fromJson(d.toJson().toUtf8()).object().value(QLatin1String("config")).toObject();
}

// plainConfig with a compressor at -20 dB on input 0.
QJsonObject compressorConfig()
{
    // Apart from the one block on input 0 this equals plainConfig(), and that difference in chains
    // is what makes a loaded program not fit an open working copy.
    CDeviceDspData d;
    d.deviceInfo()->chNumIn = 4;
    d.deviceInfo()->chNumOut = 4;
    d.buildDefaultChannels();
    auto *c = new CCompressItem;
    c->setBypass(false);
    d.getInputChannels().at(0)->insertItem(c, 0);
    return QJsonDocument::fromJson(d.toJson().toUtf8()).object().value(QLatin1String("config")).toObject();
}

// The "config" of a framed "setConfig" the device received.
QJsonObject sentConfig(const QJsonObject &entry)
{
    // The logged entry keeps the frame as a string under "text", so it is parsed a second time.
    // Text that doesn't parse gives an empty object, which the callers treat as no frame.
    return QJsonDocument::fromJson(entry.value(QLatin1String("text")).toString().toUtf8())
        .object()
        .value(QLatin1String("config"))
        .toObject();
}

// Node k of a type ("0" inputs then outputs, "1" the matrix) in a configuration object.
QJsonObject nodeOf(const QJsonObject &config, const char *type, int k = 0)
{
    // k goes down on nodes of the wanted type alone, because && stops before k-- on the others.
    // With type "0" and k = 1 the first "0" node lowers k to 0 and the second one is returned.
    for (const QJsonValue &n : config.value(QLatin1String("nodeArr")).toArray())
        if (n.toObject().value(QLatin1String("type")).toString() == QLatin1String(type) && k-- == 0)
            return n.toObject();
    // An empty object rather than an error: lookups chained on it give empty arrays and undefined
    // values, so the caller's comparison fails without a crash.
    return QJsonObject();
}

// One object per matrix row, each with a "muteArr" of strings, as crosspointsOn() reads them.
QJsonArray matrixRows(const QJsonObject &config)
{
    return nodeOf(config, "1")
        .value(QLatin1String("obj"))
        .toObject()
        .value(QLatin1String("portArr"))
        .toArray();
}

// The crosspoints that are on, as "row:column".
QStringList crosspointsOn(const QJsonArray &rows)
{
    // A crosspoint counts as on when its mute is the string "0". The walk goes row by row, as in
    // the overload for the model, so the two lists can be compared directly without sorting.
    QStringList on;
    for (int r = 0; r < rows.size(); ++r) {
        const QJsonArray mutes = rows.at(r).toObject().value(QLatin1String("muteArr")).toArray();
        for (int c = 0; c < mutes.size(); ++c)
            if (mutes.at(c).toString() == QLatin1String("0"))
                on << QStringLiteral("%1:%2").arg(r).arg(c);
    }
    return on;
}

QStringList crosspointsOn(const CDeviceDspData *d)
{
    // Same "row:column" text and same order as the overload for JSON. This lets a test take the
    // model's list as the expected value for a sent frame.
    QStringList on;
    const MatrixNodeData::Rows &rows = d->getMatrix()->rows();
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows.at(r).size(); ++c)
            if (rows.at(r).at(c).isOn())
                on << QStringLiteral("%1:%2").arg(r).arg(c);
    return on;
}

QJsonObject device(const QString &ip, const QJsonArray &fail = QJsonArray(), bool fullInput3 = false)
{
    // ready() waits for name lists of two entries each and for this firmware string, so the
    // channel counts and the version must be changed in both places. "fail" names the operations
    // the device refuses, for example "setConfig".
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

bool ready()
{
    // The version alone isn't enough: the name lists are checked separately, so a test doesn't
    // open the window on a half-filled record.
    const s_dev_detail d = getDevDetail(kDev);
    return d.version == QLatin1String("3.1.10") && d.phyRxChNameList.size() == 2 &&
           d.rxChNameList.size() == 2;
}

QString toast(DspDiagramForm *page)
{
    // These short wrappers fix the bed's helpers to this page type, which keeps the checks below
    // on one line.
    return DspWindowBed::toastText(page);
}

QString diagramText(const char *text)
{
    return QCoreApplication::translate("DspDiagramForm", text);
}

int shownBlocks(DspDiagramForm *page, bool isInput, int row)
{
    return DspWindowBed::shownBlocks(page, isInput, row);
}

} // namespace

// The tests run in the order of their declaration, but an edit test depends on none before it,
// since restart() gives it a new simulated device at the same address.
class TestDspCustomCopyE2e : public QObject
{
    Q_OBJECT

private:
    DevsimRun m_sim;
    MainWindow *m_window = nullptr;
    QString m_ip;

    DspDiagramForm *diagram()
    {
        // The page counts as open once the four inputs are in the model, the strips are made and
        // the custom edit button is offered. Waiting for less would let a click land before the
        // configuration is drawn. Callers check the result for null.
        return DspWindowBed::openDiagram(m_window, kDev, [](DspDiagramForm *page) {
            return page->dspData()->getInputChannels().size() == 4 && !page->inputForms.isEmpty() &&
                   page->diy_bt->isVisibleTo(page);
        });
    }

    // A failing check in this helper ends the helper alone; the calling function goes on, with the
    // test already marked as failed.
    void closeWindow() { QVERIFY(DspWindowBed::closeDevWindow(m_window, kDev)); }

    void restart(const QJsonArray &fail, bool fullInput3 = false, const QJsonObject &config = QJsonObject(),
                 const QJsonObject &extra = QJsonObject())
    {
        // The window goes first, so no page from the previous test is still open when its device
        // disappears.
        closeWindow();
        m_sim.stop();
        QString error;
        QJsonObject dev = device(m_ip, fail, fullInput3);
        // An empty config means "keep what device() built", so fullInput3 has an effect only when
        // no config is given.
        if (!config.isEmpty())
            dev.insert(QStringLiteral("dspConfig"), config);
        // Inserted last, so an entry in extra replaces one of the same key made above.
        for (auto it = extra.begin(); it != extra.end(); ++it)
            dev.insert(it.key(), it.value());
        QVERIFY2(m_sim.start({dev}, &error), qPrintable(error));
        QVERIFY(DevsimRun::waitFor(ready, WaitLimits::kGenerousMs));
    }

    QList<QJsonObject> logged(const char *dir, const QString &needle)
    {
        // "tcp-in" as dir selects what the device received. The entries come in order of arrival,
        // which is why the last one is taken as the newest.
        return DspWindowBed::loggedWith(m_sim, dir, kDev, needle);
    }

    static bool add(DspDiagramForm *page, const QString &plus, const QString &entry)
    {
        // plus is the object name of an add button, "addButton:In:<input>:<position>", counted
        // from 0; entry is the button of the block type. "addButton:In:2:0" puts a block first on
        // input 3.
        return DspWindowBed::addBlock(page, plus, entry);
    }

    // Looked up at each call instead of being stored, because the DSP window goes away with the
    // device window on every restart.
    DevDspDialog *dspWindow() { return DspWindowBed::shownDspWindow(m_window, kDev); }

    // The input page of the DSP window, its strips made.
    Channel *mixer(DevDspDialog *dsp)
    {
        // The click brings up the input page, and the strips are counted only after it. Fewer than
        // four gives null, so a test stops before it indexes a strip that isn't there.
        QTest::mouseClick(dsp->form().pb_channelvoice, Qt::LeftButton);
        Channel *page = dsp->form().pg_channelvoice;
        return page->inChannel()->strips().size() >= 4 ? page : nullptr;
    }

    // Saves from the diagram page and returns the configuration in the frame that follows.
    // framesBefore is the number of "setConfig" frames already logged: after one refused save it
    // must be 1, as 0 would be satisfied at once by the old frame. An empty object means that no
    // new frame came in time.
    QJsonObject saveAndTakeFrame(DspDiagramForm *page, int framesBefore)
    {
        // The caller may have left the mixer or matrix page in front, and the save button belongs
        // to the diagram page.
        QTest::mouseClick(dspWindow()->form().pb_diagram, Qt::LeftButton);
        // Must exist before the click, since the click is what raises the question it answers.
        DialogAnswerer answers; // confirms the save
        QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("save_bt")), Qt::LeftButton);
        if (!DevsimRun::waitFor(
                [this, framesBefore] {
                    return logged("tcp-in", QStringLiteral("\"setConfig\"")).size() > framesBefore;
                },
                WaitLimits::kGenerousMs))
            return QJsonObject();
        return sentConfig(logged("tcp-in", QStringLiteral("\"setConfig\"")).last());
    }

private slots:
    // With the editor open and a compressor added on input 3, the mixer pages mute input 2,
    // lower input 3 to -6 dB and turn two crosspoints on, each confirmed: the save sends them
    // with the compressor, and the device keeps them.
    void confirmedChangesGoOutWithTheSave()
    {
        // Inputs count from 0 in the code and from 1 in the words above: "input 2" is index 1 and
        // "input 3" is index 2.
        restart({});
        DspDiagramForm *page = diagram();
        QVERIFY(page);
        QTest::mouseClick(page->diy_bt, Qt::LeftButton);
        QVERIFY(add(page, QStringLiteral("addButton:In:2:0"), QStringLiteral("compress_bt")));
        DevDspDialog *dsp = dspWindow();
        Channel *channels = mixer(dsp);
        QVERIFY(channels);
        // The waits below watch this object for the values the device confirmed. A click alone
        // proves nothing, as the save is meant to carry confirmed changes.
        CDeviceDspData *held = page->dspData();
        QTest::mouseClick(channels->inChannel()->strips().at(1)->getMuteBt(), Qt::LeftButton);
        QVERIFY(DevsimRun::waitFor([held] { return held->getInputChannels().at(1)->isMute(); },
                                   WaitLimits::kGenerousMs));
        QLineEdit *field = channels->inChannel()->strips().at(2)->getShowValLe();
        QWidget *win = field->window();
        // Key events need the field to have the focus, and a widget gets that only in the active
        // window, so both states are awaited before typing.
        win->activateWindow();
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() == win, WaitLimits::generousMs());
        QTest::mouseClick(field, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(field->hasFocus(), WaitLimits::generousMs());
        // Selects the old value, so that "-6" replaces it rather than being added to its digits.
        // Return then commits the entry.
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, QStringLiteral("-6"));
        QTest::keyClick(field, Qt::Key_Return);
        // An exact comparison works here because -6 has an exact float form; the threshold of
        // -19.9 in the next test needs a fuzzy one.
        QVERIFY(DevsimRun::waitFor([held] { return held->getInputChannels().at(2)->getGainDb() == -6.0f; },
                                   WaitLimits::kGenerousMs));
        QTest::mouseClick(dsp->form().pb_matrix, Qt::LeftButton);
        DspMatrixForm *matrix = dsp->form().pg_matrix;
        QVERIFY(matrix->crossButton(0, 0) && matrix->crossButton(1, 2));
        // The count is taken relative to the start, so the check doesn't depend on what the
        // default matrix has on. Both clicks must switch a crosspoint on: if one switched off
        // instead, the total would end at onBefore and the wait would run out.
        const int onBefore = crosspointsOn(held).size();
        QTest::mouseClick(matrix->crossButton(0, 0), Qt::LeftButton);
        QTest::mouseClick(matrix->crossButton(1, 2), Qt::LeftButton);
        QVERIFY(DevsimRun::waitFor([held, onBefore] { return crosspointsOn(held).size() == onBefore + 2; },
                                   WaitLimits::kGenerousMs));
        // Taken from the model after both confirmations, so the sent frame and the reloaded page
        // are held against the same list.
        const QStringList wanted = crosspointsOn(held);
        // The editor's rows show the device's mute, and the new block still.
        QTest::mouseClick(dsp->form().pb_diagram, Qt::LeftButton);
        auto *muted = page->findChild<QPushButton *>(QStringLiteral("muteBt:In:1"));
        auto *plain = page->findChild<QPushButton *>(QStringLiteral("muteBt:In:0"));
        QVERIFY(muted && plain);
        // Input 1 serves as the unmuted reference, so the test needs no particular colour or style
        // text. It polls because the row may be restyled after the model has changed.
        QTRY_VERIFY_WITH_TIMEOUT(muted->styleSheet() != plain->styleSheet(), WaitLimits::generousMs());
        QCOMPARE(shownBlocks(page, true, 2), 1);

        const QJsonObject config = saveAndTakeFrame(page, 0);
        QVERIFY(!config.isEmpty());
        const QJsonObject inputs = nodeOf(config, "0");
        // "commArr" has the per-channel values by input index, all written as strings, hence "1"
        // for a mute and "-6" for a gain.
        const QJsonArray comm = inputs.value(QLatin1String("commArr")).toArray();
        QCOMPARE(comm.at(1).toObject().value(QLatin1String("mute")).toString(), QStringLiteral("1"));
        QCOMPARE(comm.at(2).toObject().value(QLatin1String("gainDb")).toString(), QStringLiteral("-6"));
        QCOMPARE(crosspointsOn(matrixRows(config)), wanted);
        // "portArr" has the block chains by input index, each in its "procArr". One entry at index
        // 2 is the new compressor.
        const QJsonArray ports =
            inputs.value(QLatin1String("obj")).toObject().value(QLatin1String("portArr")).toArray();
        QCOMPARE(ports.at(2).toObject().value(QLatin1String("procArr")).toArray().size(), 1);
        // The reload shows the device's values and the new block.
        QVERIFY(DevsimRun::waitFor(
            [page] {
                // Both conditions are needed: the first shows that the editor let go of its copy,
                // the second that the block is now in the configuration the page holds. The data
                // is asked from the page again, not through held, because a reload may put another
                // object there.
                return !page->hasWorkingCopy() && page->dspData()->getInputChannels().at(2)->itemCount() == 1;
            },
            WaitLimits::kGenerousMs));
        QVERIFY(page->dspData()->getInputChannels().at(1)->isMute());
        QCOMPARE(crosspointsOn(page->dspData()), wanted);
    }

    // A block editor opened before the custom editor goes on working: its threshold step, taken
    // by the device, is what the save sends for that block.
    void openBlockEditorKeepsItsChange()
    {
        restart({}, false, compressorConfig());
        DspDiagramForm *page = diagram();
        QVERIFY(page);
        // Opened before the custom editor is entered: the point is that an editor tied to the
        // earlier state still reaches the block that gets saved.
        auto *editor = DspWindowBed::openBlockEditor<DspCompressForm>(page, 0, 0);
        QVERIFY(editor);
        QTest::mouseClick(page->diy_bt, Qt::LeftButton);
        QVERIFY(add(page, QStringLiteral("addButton:In:1:0"), QStringLiteral("lpf_bt")));
        // One key press is one step of 0.1 dB, from -20 to -19.9.
        QTest::keyClick(editor->thresholdSlider(), Qt::Key_Up);
        CDeviceDspData *held = page->dspData();
        QVERIFY(DevsimRun::waitFor(
            [held] {
                // -19.9 has no exact binary form, so equality is tested within float tolerance.
                return qFuzzyCompare(held->getInputChannels().at(0)->getItem(0)->paramFloat1(), -19.9f);
            },
            WaitLimits::kGenerousMs));
        const QJsonObject config = saveAndTakeFrame(page, 0);
        const QJsonArray ports = nodeOf(config, "0")
                                     .value(QLatin1String("obj"))
                                     .toObject()
                                     .value(QLatin1String("portArr"))
                                     .toArray();
        // The block's own parameters sit one level deeper, in its "obj", where the threshold is
        // the string under "trigDb".
        const QJsonObject block =
            ports.at(0).toObject().value(QLatin1String("procArr")).toArray().at(0).toObject();
        QCOMPARE(block.value(QLatin1String("obj")).toObject().value(QLatin1String("trigDb")).toString(),
                 QStringLiteral("-19.9"));
        // The low-pass added in the custom editor must be in the same frame, so neither kind of
        // change pushes out the other.
        QCOMPARE(ports.at(1).toObject().value(QLatin1String("procArr")).toArray().size(), 1);
    }

    // After a refused save, a crosspoint and a mute changed outside the editor are neither shown
    // old by the reopened editor nor reverted by the next save.
    void changesAfterARefusedSaveStay()
    {
        // The device receives "setConfig" but answers with a failure, so the frame is still logged
        // and can be read.
        restart({"setConfig"});
        DspDiagramForm *page = diagram();
        QVERIFY(page);
        QTest::mouseClick(page->diy_bt, Qt::LeftButton);
        QVERIFY(add(page, QStringLiteral("addButton:In:2:0"), QStringLiteral("compress_bt")));
        QVERIFY(!saveAndTakeFrame(page, 0).isEmpty());
        // Waits until the page has dealt with the refusal. Changes made earlier would fall into
        // the running save and test a different case.
        QVERIFY(DevsimRun::waitFor([page] { return toast(page) == diagramText("保存配置失败"); },
                                   WaitLimits::kGenerousMs));
        DevDspDialog *dsp = dspWindow();
        Channel *channels = mixer(dsp);
        QVERIFY(channels);
        CDeviceDspData *held = page->dspData();
        QTest::mouseClick(channels->inChannel()->strips().at(3)->getMuteBt(), Qt::LeftButton);
        QTest::mouseClick(dsp->form().pb_matrix, Qt::LeftButton);
        QVERIFY(dsp->form().pg_matrix->crossButton(2, 1));
        QTest::mouseClick(dsp->form().pg_matrix->crossButton(2, 1), Qt::LeftButton);
        QVERIFY(DevsimRun::waitFor(
            [held] { return held->getInputChannels().at(3)->isMute() && !crosspointsOn(held).isEmpty(); },
            WaitLimits::kGenerousMs));
        // Taken after the mute and the crosspoint have both reached the model, and used as the
        // expected matrix of the second frame.
        const QStringList wanted = crosspointsOn(held);

        QTest::mouseClick(dsp->form().pb_diagram, Qt::LeftButton);
        // Enters the custom editor again after the refusal; the compressor from the first attempt
        // must still be on input 3.
        QTest::mouseClick(page->diy_bt, Qt::LeftButton);
        QCOMPARE(shownBlocks(page, true, 2), 1);
        auto *mute = page->findChild<QPushButton *>(QStringLiteral("mute:In:3"));
        // One frame is already logged from the refused save, so the second is awaited. The checks
        // concern the content of that frame, not how the device answers it.
        const QJsonObject config = saveAndTakeFrame(page, 1);
        QVERIFY(!config.isEmpty());
        const QJsonObject inputs = nodeOf(config, "0");
        QCOMPARE(inputs.value(QLatin1String("commArr"))
                     .toArray()
                     .at(3)
                     .toObject()
                     .value(QLatin1String("mute"))
                     .toString(),
                 QStringLiteral("1"));
        QCOMPARE(crosspointsOn(matrixRows(config)), wanted);
        Q_UNUSED(mute)
    }

    // A program loaded with the editor open: one of the same chains is carried into the working
    // copy, which the editor goes on with (the window says so); one of other chains drops the
    // copy, and the page says the edits are gone.
    void reloadKeepsAFittingCopy()
    {
        // The number before the underscore gives the row and the rest the shown name: "01_same"
        // appears in row 1 as "same". The first program has the chains the device starts with, the
        // second has a compressor on input 0.
        const QJsonArray programs{QJsonObject{{"name", "01_same"}, {"config", plainConfig()}},
                                  QJsonObject{{"name", "02_other"}, {"config", compressorConfig()}}};
        restart({}, false, QJsonObject(), QJsonObject{{"dspPrograms", programs}});
        DspDiagramForm *page = diagram();
        QVERIFY(page);
        QTest::mouseClick(page->diy_bt, Qt::LeftButton);
        QVERIFY(add(page, QStringLiteral("addButton:In:2:0"), QStringLiteral("compress_bt")));
        DevDspDialog *dsp = dspWindow();
        QTest::mouseClick(dsp->form().pb_program, Qt::LeftButton);
        DspProgramForm *programsPage = dsp->form().pg_program;
        // The list is in, and the current program's label after it.
        QVERIFY(DevsimRun::waitFor(
            [programsPage] {
                // row(2) is tested for null first, as the rows don't exist until the list has
                // arrived.
                return programsPage->row(2) && programsPage->row(1)->getName() == QLatin1String("same") &&
                       programsPage->row(2)->getName() == QLatin1String("other") &&
                       !programsPage->currentLabel()->text().isEmpty();
            },
            WaitLimits::kGenerousMs));
        // Loads a program and waits until the configuration is read again. The reads are counted
        // before the click so that a quick one isn't missed. True means that the request reached
        // the device, not that the page has used the reply, so the callers wait for the visible
        // effect as well.
        const auto load = [&](int row) {
            const int reads = logged("tcp-in", QStringLiteral("\"getConfig\"")).size();
            programsPage->checkIndex(row);
            DialogAnswerer answers; // confirms the load
            QTest::mouseClick(programsPage->findChild<QPushButton *>(QStringLiteral("pb_load")),
                              Qt::LeftButton);
            return DevsimRun::waitFor(
                [&] { return logged("tcp-in", QStringLiteral("\"getConfig\"")).size() > reads; },
                WaitLimits::kGenerousMs);
        };
        const QString lostText = diagramText("设备的配置已改变，未保存的自定义修改已丢弃");
        QVERIFY(load(1));
        QPointer<DevWin> win = m_window->devWindow(kDev);
        // Looks through every snackbar of the window, since more than one can exist, and accepts
        // either language so the test doesn't depend on the current setting.
        const auto windowSays = [&win](const QString &chinese, const QString &english) {
            for (MySnackbar *bar : win->findChildren<MySnackbar *>())
                if (bar->button()->text() == chinese || bar->button()->text() == english)
                    return true;
            return false;
        };
        QVERIFY(DevsimRun::waitFor(
            [&] {
                return windowSays(
                    QStringLiteral("设备的配置已重新加载，正在编辑的副本已保留"),
                    QStringLiteral("The device's configuration was reloaded; your working copy is kept"));
            },
            WaitLimits::kGenerousMs));
        QVERIFY(page->hasWorkingCopy());
        // The program page is in front at this moment, so visibility is asked relative to the
        // diagram page; isVisible() would also depend on the pages around it.
        QVERIFY(page->findChild<QPushButton *>(QStringLiteral("save_bt"))->isVisibleTo(page));
        QTest::mouseClick(dsp->form().pb_diagram, Qt::LeftButton);
        QCOMPARE(shownBlocks(page, true, 2), 1);

        QTest::mouseClick(dsp->form().pb_program, Qt::LeftButton);
        QVERIFY(load(2));
        // Input 1 had no block in the plain configuration, so a count of 1 shows that the second
        // program has arrived. Only then can the drop of the copy be judged.
        QVERIFY(
            DevsimRun::waitFor([page] { return page->dspData()->getInputChannels().at(0)->itemCount() == 1; },
                               WaitLimits::kGenerousMs));
        QTRY_VERIFY_WITH_TIMEOUT(!page->hasWorkingCopy(), WaitLimits::generousMs());
        QCOMPARE(toast(page), lostText);
    }

    // Closing the device window with custom edits not saved asks; No keeps the window and the
    // edits, Yes closes it.
    void closingAsksAboutUnsavedEdits()
    {
        restart({});
        DspDiagramForm *page = diagram();
        QVERIFY(page);
        QTest::mouseClick(page->diy_bt, Qt::LeftButton);
        // Entering the editor makes a copy but no edit. The question on closing must depend on the
        // edit, not on the copy being there.
        QVERIFY(!page->hasUnsavedCustomEdits());
        QVERIFY(add(page, QStringLiteral("addButton:In:2:0"), QStringLiteral("compress_bt")));
        QVERIFY(page->hasUnsavedCustomEdits());
        QPointer<DevWin> win = m_window->devWindow(kDev);
        auto *close = win->findChild<QPushButton *>(QStringLiteral("close_bt"));
        QVERIFY(close);
        {
            // The scope ends this answerer before the next one is made, so each question is
            // counted by its own object. false stands for No.
            EditsQuestionAnswerer answer;
            answer.answers << false;
            QTest::mouseClick(close, Qt::LeftButton);
            // Checked without waiting, because the question is asked and answered while the click
            // is still being handled.
            QCOMPARE(answer.texts.size(), 1);
            QCOMPARE(answer.texts.first(),
                     QCoreApplication::translate(
                         "CustomEditsQuestion",
                         "DSP自定义编辑的修改尚未保存，关闭窗口将丢弃这些修改。是否关闭？"));
            // The program's own Yes/No: Enter and Space on its first focus answer nothing.
            QCOMPARE(answer.decidedByKeys, 0);
            QCOMPARE(answer.buttons, QStringList{QCoreApplication::translate("RebootDialog", "是") +
                                                 QLatin1Char('/') +
                                                 QCoreApplication::translate("RebootDialog", "否")});
        }
        // The QPointer turns null if the window is destroyed, and the comparison rules out a new
        // window opened in its place.
        QVERIFY(win && m_window->devWindow(kDev) == win);
        QVERIFY(page->hasWorkingCopy());
        QCOMPARE(shownBlocks(page, true, 2), 1);
        // The program's close asks the same, naming the quit; No keeps everything.
        {
            EditsQuestionAnswerer answer;
            answer.answers << false;
            DialogAnswerer plainQuit; // would keep the program if the plain question came
            plainQuit.answers << false;
            m_window->close(); // as the window manager's close: it asks after returning
            // Unlike the button's click above, this close returns before the question appears, so
            // the count has to be polled.
            QTRY_COMPARE_WITH_TIMEOUT(answer.texts.size(), 1, WaitLimits::generousMs());
            QCOMPARE(answer.texts.first(),
                     QCoreApplication::translate(
                         "CustomEditsQuestion",
                         "DSP自定义编辑的修改尚未保存，退出软件将丢弃这些修改。是否退出？"));
            // The question about the edits stands in for the usual one on quitting; the user isn't
            // asked twice.
            QVERIFY(plainQuit.questions.isEmpty());
        }
        QVERIFY(win && page->hasWorkingCopy());
        {
            EditsQuestionAnswerer answer;
            answer.answers << true;
            QTest::mouseClick(close, Qt::LeftButton);
            QCOMPARE(answer.texts.size(), 1);
        }
        // After Yes the window may go away only once events have been processed, hence the
        // polling.
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->devWindow(kDev), WaitLimits::generousMs());
    }

    // Screenshot under Xvfb (TL_SCREENSHOT=<png stem>, QT_QPA_PLATFORM=xcb): the question over the
    // device window, both languages; otherwise skipped.
    void screenshotQuestion()
    {
        const QString stem = qEnvironmentVariable("TL_SCREENSHOT");
        if (stem.isEmpty() || QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("screenshots only with TL_SCREENSHOT under Xvfb");
        // No restart here: the pictures use the device as it was left, or the one from
        // initTestCase() when this runs alone.
        for (const bool chinese : {true, false}) {
            closeWindow();
            DspWindowBed::setLanguage(m_window, chinese);
            DspDiagramForm *page = diagram();
            QVERIFY(page);
            QTest::mouseClick(page->diy_bt, Qt::LeftButton);
            QVERIFY(add(page, QStringLiteral("addButton:In:2:0"), QStringLiteral("compress_bt")));
            bool grabbed = false;
            int seen = 0;
            QTimer poll;
            // The click on the close button doesn't return while the question is open, so a timer
            // takes the picture from inside the dialog's own event loop.
            connect(&poll, &QTimer::timeout, this, [&] {
                auto *box = qobject_cast<RebootDialog *>(QApplication::activeModalWidget());
                // seen goes up only while the box is visible, as || stops earlier otherwise. 24
                // ticks return here and the 25th goes on: 25 x 20 ms is the half second.
                if (!box || !box->isVisible() || ++seen < 25)
                    return; // half a second to be drawn
                grabbed = grabScreen(stem + QStringLiteral("-question") + DspWindowBed::languageTag(chinese) +
                                     QStringLiteral(".png"));
                // Cancelling closes the question, which lets the blocked click below return.
                QTest::mouseClick(box->findChild<QPushButton *>(QStringLiteral("cancel_bt")), Qt::LeftButton);
            });
            poll.start(20);
            QTest::mouseClick(m_window->devWindow(kDev)->findChild<QPushButton *>(QStringLiteral("close_bt")),
                              Qt::LeftButton);
            poll.stop();
            // Stays false both when no question appeared and when the picture couldn't be taken.
            QVERIFY(grabbed);
        }
        closeWindow();
    }

    void initTestCase()
    {
        // Qt Test runs this before the other slots wherever it is declared, and a skip here skips
        // them all.
        if (!DevsimRun::inBed())
            QSKIP("needs the network test bed (tests/bed/netbed.sh)");
        // One address serves the whole run; restart() puts each new device there.
        m_ip = DevsimRun::deviceAddresses().value(0);
        QString error;
        QVERIFY2(DspWindowBed::startMainWindow(m_sim, {device(m_ip)}, &m_window, ready, &error),
                 qPrintable(error));
    }

    void cleanupTestCase() { DspWindowBed::stopMainWindow(m_sim, &m_window); }
};

QTEST_MAIN(TestDspCustomCopyE2e)
#include "tst_dspcustomcopy_e2e.moc"
