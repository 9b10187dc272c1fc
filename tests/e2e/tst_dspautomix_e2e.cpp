// The automixer node editor and the microphone dialog against a simulated device: the editor is
// opened on the DSP window's configuration and wired the way the diagram wires its editors. The
// polls fill the strips, choosing inputs 4 and 21 sends their slot words, the microphone read
// chain runs to its end and shows the button, a gain change after Ctrl+F10 goes out on the serial
// bridge, and a save stores once its box is closed and waits for the processor's "SSs1".
//
// Screenshots under Xvfb: TL_SCREENSHOT=<png stem> with QT_QPA_PLATFORM=xcb runs
// screenshotAutomixAndMic, which otherwise skips.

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
#include "dsp/editors/dspautomixchform.h"
#include "dsp/editors/dspautomixform.h"
#include "dsp/model/automixmask.h"
#include "dsp/model/automixnodedata.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/window/devdspdialog.h"
#include "dsp/window/devdspdialogform.h"
#include "dspwindowbed.h"
#include "mainwindow.h"
#include "modalcatcher.h"
#include "shell/managerbt.h"
#include "shell/topmenuform.h"
#include "showntexts.h"
#include "waitlimits.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QtTest>

namespace {

// Drives the automixer editor and the microphone dialog against a simulated device and checks
// three sides: the widgets, the page's model and the simulator's log. diagram opens the DSP window
// and waits for its configuration, and openEditor then puts an editor on that data with its
// messages routed through the page. JSON requests are read back with received, serial commands
// with uartTexts. The simulator, its log and the main window are shared by the tests, so a test
// that counts requests first notes how many are there. Tests run in declaration order, and restart
// replaces the device for those that follow.
const QString kDev = QStringLiteral("AMIX-0101");

// 8 analog and 16 network inputs; one automixer of four slots on inputs 1 and 2.
QJsonObject automixConfig()
{
    CDeviceDspData d;
    // 24 is the sum of the 8 physical and 16 network receive channels that device announces; the
    // three numbers have to change together.
    d.deviceInfo()->chNumIn = 24;
    d.deviceInfo()->chNumOut = 2;
    d.buildDefaultChannels();
    auto *node = new AutomixNodeData;
    // Masks are made from zero-based input numbers, so 0 and 1 are inputs 1 and 2. The two empty
    // slots give no strip, which is why the tests expect two strips from four slots.
    node->setMaskList(
        {automixDefaultMask(0), automixDefaultMask(1), kAutomixEmptySlotMask, kAutomixEmptySlotMask});
    d.automixNodes()->append(node);
    // Has to agree with the number of nodes appended.
    d.setAutoMixerChNum(1);
    return QJsonDocument::fromJson(d.toJson().toUtf8()).object().value(QLatin1String("config")).toObject();
}

QJsonObject micRecord()
{
    // The keys are the 19 read commands that micChainShowsTheButton expects, so a key added or
    // removed here changes that list as well. Two values are checked in the dialog: IGr1 as "20dB"
    // and IGr2 as "-3dB".
    return QJsonObject{{"IEr1", 2},  {"IFr1", 1},  {"INr1", 5}, {"IAr1", 0},  {"ITr3", 1},
                       {"IGr1", 20}, {"IGr2", -3}, {"IGr3", 4}, {"IGr4", 0},  {"IMr1", 0},
                       {"IMr2", 1},  {"IMr3", 0},  {"IMr4", 0}, {"OVr1", -6}, {"OVr2", 6},
                       {"OVr3", 0},  {"OMr1", 0},  {"OMr2", 1}, {"OMr3", 0}};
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
                  {"chNumRx", "16"},
                  {"chNumTx", "0"},
                  {"phyChNumRx", "8"},
                  {"phyChNumTx", "2"},
                  {"dspConfig", automixConfig()},
                  {"automixLevels", QJsonArray{"-12", "-30"}},
                  {"automixActive", QJsonArray{"2", "0"}},
                  {"mic", micRecord()}};
    // Keys in extra win over the defaults above; {"micSilent": ["SSs1"]} for instance leaves the
    // microphone values and the configuration untouched.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        o.insert(it.key(), it.value());
    return o;
}

// True once the registry has the firmware version, 8 physical names and 16 network names. These
// figures mirror device and must be changed with it.
bool ready()
{
    const s_dev_detail d = getDevDetail(kDev);
    return d.version == QLatin1String("3.1.10") && d.phyRxChNameList.size() == 8 &&
           d.rxChNameList.size() == 16;
}

// Some source texts are Chinese, so the Chinese string is the lookup key even when the window
// shows English.
QString translated(const char *context, const char *text)
{
    return QCoreApplication::translate(context, text);
}

} // namespace

class TestDspAutomixE2e : public QObject
{
    Q_OBJECT

private:
    DevsimRun m_sim;
    MainWindow *m_window = nullptr;
    QString m_ip;

    // Opens the device window, then its DSP window, and returns the diagram page, or null as soon
    // as one stage fails or times out.
    DspDiagramForm *diagram()
    {
        m_window->slot_showDevWindow(kDev);
        DevWin *win = m_window->devWindow(kDev);
        if (!win)
            return nullptr;
        DeviceWindow *dw = win->deviceWindow();
        // The DSP button is not there at once when the window opens, so it is awaited before the
        // click.
        if (!DevsimRun::waitFor([dw] { return dw->form().dsp_bt->isVisible(); }, WaitLimits::kGenerousMs))
            return nullptr;
        dw->form().dsp_bt->click();
        DevDspDialog *w = dw->dspWindow();
        if (!w)
            return nullptr;
        DspDiagramForm *page = w->form().pg_diagram;
        // The data pointer is tested first, as the page may not have its data yet. Waiting for one
        // automixer makes index 0 valid for openEditor.
        if (!DevsimRun::waitFor(
                [page] { return page->dspData() && page->dspData()->automixNodes()->size() == 1; },
                WaitLimits::kGenerousMs))
            return nullptr;
        return page;
    }

    // The editor of automixer 0 in its frame over the DSP window, wired as the diagram wires it.
    DspAutomixForm *openEditor(DspDiagramForm *page)
    {
        // The chain of windows is followed without null checks, so this may be called only after
        // diagram has returned a page.
        DevDspDialog *w = m_window->devWindow(kDev)->deviceWindow()->dspWindow();
        auto *editor = new DspAutomixForm(nullptr, page->dspData(), kDev, 0);
        editor->setCpuUsage(w->cpuUsage());
        // The frame is placed on the page's grandparent when both levels exist, otherwise on the
        // page. Testing the parent first keeps the second call from going through null.
        QWidget *host = page->parentWidget() && page->parentWidget()->parentWidget()
                            ? page->parentWidget()->parentWidget()
                            : page;
        auto *frame = new CDragWidget(host, editor, QPoint(20, 60), QStringLiteral("AutoMixer_1"));
        // Device answers reach the editor through the page and its requests leave the same way.
        // Without these connections the strips would stay unfilled and a save would not be logged.
        connect(page, &DspDiagramForm::signal_recvMsg, editor, &DspAutomixForm::handleMessage);
        connect(editor, &DspAutomixForm::signal_sendMsg, page,
                QOverload<QString>::of(&DspDiagramForm::signal_sendMsg));
        connect(editor, &DspAutomixForm::signal_showTips, page, &DspDiagramForm::slot_showTips);
        // The tests end with signal_closeall, which takes the frame away before the next editor is
        // opened.
        connect(page, &DspDiagramForm::signal_closeall, frame, &CDragWidget::slot_closeall);
        frame->show();
        frame->raise();
        return editor;
    }

    void closeWindow()
    {
        if (DevWin *w = m_window->devWindow(kDev))
            w->close();
        // The main window may still list the device window right after close; waiting for it to go
        // keeps diagram from picking up a window that is closing.
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->devWindow(kDev), WaitLimits::generousMs());
    }

    void restart(const QJsonObject &extra)
    {
        // Window first, then simulator: the old window must not be left talking to a stopped
        // device. The new one may be opened only when ready holds again.
        closeWindow();
        m_sim.stop();
        QString error;
        QVERIFY2(m_sim.start({device(m_ip, extra)}, &error), qPrintable(error));
        QVERIFY(DevsimRun::waitFor(ready, WaitLimits::kGenerousMs));
    }

    QList<QJsonObject> received(const char *ops)
    {
        QList<QJsonObject> out;
        // The log also has serial texts, which are not JSON. They parse to an empty object whose
        // "ops" is an empty string, so they drop out at the comparison.
        for (const QJsonObject &e : m_sim.entries(QStringLiteral("in"), kDev)) {
            const QJsonObject r =
                QJsonDocument::fromJson(e.value(QLatin1String("text")).toString().toUtf8()).object();
            if (r.value(QLatin1String("ops")).toString() == QLatin1String(ops))
                out.append(r);
        }
        return out;
    }

    // Texts the serial bridge received, in order.
    QStringList uartTexts()
    {
        QStringList out;
        // Serial traffic is told apart by its port; an entry without a port reads as 0 and is left
        // out.
        for (const QJsonObject &e : m_sim.entries(QStringLiteral("in"), kDev))
            if (e.value(QLatin1String("port")).toInt() == 7999)
                out << e.value(QLatin1String("text")).toString();
        return out;
    }

private slots:
    void initTestCase()
    {
        // Skipping in this slot skips the tests below as well.
        if (!DevsimRun::inBed())
            QSKIP("needs the network test bed (tests/bed/netbed.sh)");
        // An empty address list gives an empty string here instead of an assertion.
        m_ip = DevsimRun::deviceAddresses().value(0);
        QString error;
        QVERIFY2(DspWindowBed::startMainWindow(m_sim, {device(m_ip)}, &m_window, ready, &error),
                 qPrintable(error));
    }

    void cleanupTestCase() { DspWindowBed::stopMainWindow(m_sim, &m_window); }

    void pollsFillTheStrips()
    {
        DspDiagramForm *page = diagram();
        QVERIFY(page);
        DspAutomixForm *editor = openEditor(page);
        QCOMPARE(editor->strips().size(), 2);
        DspAutomixChForm *first = editor->strips().at(0);
        DspAutomixChForm *second = editor->strips().at(1);
        // The slider counts tenths of a dB from -60: a level of -12 gives 600 - 120 = 480, and -30
        // gives 600 - 300 = 300.
        QVERIFY(DevsimRun::waitFor([first] { return first->sld_volume->value() == 480; },
                                   WaitLimits::kGenerousMs));
        // Checked without a wait of its own, so the second level has to be in place as soon as the
        // first one is.
        QCOMPARE(second->sld_volume->value(), 300);
        // The gate states come by their own poll, which may answer after the levels.
        QVERIFY(DevsimRun::waitFor(
            [first, second] {
                return first->lab_openState->text() == translated("DspAutomixChForm", "已开启") &&
                       second->lab_openState->text() == translated("DspAutomixChForm", "未开启");
            },
            WaitLimits::kGenerousMs));
        // Shows that the gate states were asked for by a request separate from the levels; an
        // active value of "2" reads as open and "0" as closed.
        QVERIFY(!received("getAutomixActive").isEmpty());
        // The editor was opened on index 0, yet its requests carry node id "1".
        QCOMPARE(received("getAutomixVolumeDbPost").first().value(QLatin1String("nodeId")).toString(),
                 QStringLiteral("1"));
        emit page->signal_closeall();
    }

    void choosingInputs4And21SendsTheirWords()
    {
        DspDiagramForm *page = diagram();
        QVERIFY(page);
        DspAutomixForm *editor = openEditor(page);
        // The log may already hold node requests from earlier activity, so the wait below looks
        // for growth and not for a first entry.
        const int before = received("setNodeData").size();
        editor->pb_setchannels->click();
        QVERIFY(editor->wid_setchannels->isVisible());
        for (int i : {0, 1}) { // inputs 1 and 2 leave the node
            // A checked button marks an input that belongs to the node. Checking this first
            // matters because a click toggles: on an unchecked button it would add the input.
            QVERIFY(editor->chButtons.at(i)->isChecked());
            editor->chButtons.at(i)->click();
        }
        for (int i : {3, 20}) {
            // Buttons are indexed from 0 and labelled from 1, so 3 and 20 are inputs 4 and 21.
            QCOMPARE(editor->chButtons.at(i)->text(), QString::number(i + 1));
            editor->chButtons.at(i)->click();
        }
        // Saving sends the whole slot list in one request, which is why the check below reads the
        // last one.
        editor->pb_save->click();
        QVERIFY(DevsimRun::waitFor([this, before] { return received("setNodeData").size() > before; },
                                   WaitLimits::kGenerousMs));
        const QJsonObject sent = received("setNodeData").last();
        QCOMPARE(sent.value(QLatin1String("nodeId")).toString(), QStringLiteral("1"));
        QCOMPARE(sent.value(QLatin1String("blockFlag")).toString(), QStringLiteral("automixer_index_0"));
        // The words fit index * 2097152 + 65546: 3 gives 6357002 and 20 gives 42008586. The last
        // two are the unused slots, sent along so that the array keeps four entries. The extra
        // parentheses keep the macro from splitting the list at its commas.
        QCOMPARE(sent.value(QLatin1String("obj")).toObject().value(QLatin1String("maskArr")).toArray(),
                 (QJsonArray{"6357002", "42008586", "137436921866", "137436921866"}));
        // The strips are rebuilt from the new choice, still two of them, and named after the
        // zero-based input: "ch_3" is input 4.
        QCOMPARE(editor->strips().size(), 2);
        QCOMPARE(editor->strips().at(0)->objectName(), QStringLiteral("ch_3"));
        emit page->signal_closeall();
    }

    void micChainShowsTheButton()
    {
        DspDiagramForm *page = diagram();
        QVERIFY(page);
        // The button appears at the end of the read chain, so the log is complete up to the last
        // read when this wait returns.
        QVERIFY(DevsimRun::waitFor([page] { return page->pb_mic->isVisible(); }, WaitLimits::kGenerousMs));
        const QStringList reads = uartTexts();
        // Also guards the mid call below, whose start would be negative with fewer than 19 texts.
        QVERIFY(reads.size() >= 19);
        const QStringList expected{"IEr1", "IFr1", "INr1", "IAr1", "ITr3", "IGr1", "IGr2",
                                   "IGr3", "IGr4", "IMr1", "IMr2", "IMr3", "IMr4", "OVr1",
                                   "OVr2", "OVr3", "OMr1", "OMr2", "OMr3"};
        QStringList last19;
        // Earlier windows may have left a chain of their own in the log, so just the newest 19
        // texts are compared. Trimming removes the line end that goes out with a command.
        for (const QString &t : reads.mid(reads.size() - 19))
            last19 << t.trimmed();
        QCOMPARE(last19, expected);
        MicControlDialog *dialog = page->micControlDialog();
        // The dialog shows what the chain read: -3 came from IGr2 and 20 from IGr1 in micRecord.
        QCOMPARE(dialog->cb_localrefgain->currentText(), QStringLiteral("-3dB"));
        QCOMPARE(dialog->cb_micgain->currentText(), QStringLiteral("20dB"));
        QVERIFY(dialog->pb_afcoutmute->isChecked());
    }

    void localReferenceGainGoesToTheBridge()
    {
        DspDiagramForm *page = diagram();
        QVERIFY(page);
        QVERIFY(DevsimRun::waitFor([page] { return page->pb_mic->isVisible(); }, WaitLimits::kGenerousMs));
        MicControlDialog *dialog = page->micControlDialog();
        bool coveredBefore = false;
        bool uncovered = false;
        // The click on pb_mic does not return while the dialog runs, so the steps are queued
        // beforehand and fire inside its event loop. Capturing locals by reference works because
        // this function is still waiting in that click.
        QTimer::singleShot(100, dialog, [&] {
            coveredBefore = dialog->hide_cover->isVisible();
            // Ctrl+F10 takes the cover off. The state before and after is stored in flags and
            // checked outside, where a failing QVERIFY ends the test and not just the lambda.
            QTest::keyClick(dialog, Qt::Key_F10, Qt::ControlModifier);
            uncovered = !dialog->hide_cover->isVisible() && dialog->cb_localrefgain->isVisible();
            // findText gives -1 for a missing entry; no "-5dB" would then be selected and the wait
            // for the serial text would fail.
            dialog->cb_localrefgain->setCurrentIndex(
                dialog->cb_localrefgain->findText(QStringLiteral("-5dB")));
            // Has to come last, as it ends the dialog's loop and lets the click return.
            dialog->reject();
        });
        page->pb_mic->click(); // runs the dialog until the timer closes it
        QVERIFY(coveredBefore);
        QVERIFY(uncovered);
        // The gain is written straight after the command, so -5 becomes "IGs2-5" followed by CR
        // and LF.
        QVERIFY(DevsimRun::waitFor([this] { return uartTexts().contains(QStringLiteral("IGs2-5\r\n")); },
                                   WaitLimits::kGenerousMs));
        // Command number 2 belongs to array index 1; the model must follow the change along with
        // the bridge.
        QCOMPARE(page->dspData()->micInfo()->inChGain[1], -5);
    }

    // The "Saved" box comes first; the store goes to the processor once it is closed, and only a
    // store the processor does not confirm is told again.
    void saveStoresOnceTheBoxIsClosed()
    {
        DspDiagramForm *page = diagram();
        QVERIFY(page);
        QVERIFY(DevsimRun::waitFor([page] { return page->pb_mic->isVisible(); }, WaitLimits::kGenerousMs));
        MicControlDialog *dialog = page->micControlDialog();
        // Shown without a loop of its own, so the test can go on clicking and checking while the
        // dialog is up.
        dialog->show();
        // Counts exact texts including the line end, so other serial traffic does not disturb the
        // number.
        const auto stores = [this] { return uartTexts().count(QStringLiteral("SSs1\r\n")); };
        // Gives null when no modal window is active or when it is not a message box; it is asked
        // afresh each time because the box comes and goes.
        const auto openBox = [] { return qobject_cast<QMessageBox *>(QApplication::activeModalWidget()); };
        const int before = stores();
        // Makes a change to be saved; without one the save would send nothing and the wait for a
        // store would run out.
        dialog->cb_ans->setCurrentIndex(3);
        QTest::mouseClick(dialog->pb_save, Qt::LeftButton);
        // The test gets here with the box still open, so opening it must not block the click that
        // caused it.
        QTRY_VERIFY_WITH_TIMEOUT(openBox() && openBox()->isVisible(), WaitLimits::generousMs());
        QCOMPARE(openBox()->text(), translated("MicControlDialog", "保存成功"));
        // The change is still to be stored while the box is open.
        QCOMPARE(stores(), before);
        // Saving begins with the closing of the box, so until then the dialog must not report it.
        QVERIFY(!dialog->isSaving());
        QTest::mouseClick(openBox()->button(QMessageBox::Ok), Qt::LeftButton);
        QVERIFY(DevsimRun::waitFor([&] { return stores() == before + 1; }, WaitLimits::kGenerousMs));
        // Confirmed: nothing more to tell; a save without a change sends nothing.
        QTRY_VERIFY_WITH_TIMEOUT(dialog->pb_save->isEnabled(), WaitLimits::generousMs());
        // A confirmed store is silent; a box here would be the failure message.
        QVERIFY(!openBox());
        QTest::mouseClick(dialog->pb_save, Qt::LeftButton);
        // The box appears even when nothing has changed, so it must be closed before the count is
        // compared.
        QTRY_VERIFY_WITH_TIMEOUT(openBox(), WaitLimits::generousMs());
        QTest::mouseClick(openBox()->button(QMessageBox::Ok), Qt::LeftButton);
        QVERIFY(!dialog->isSaving());
        // Still one store: the second save added none.
        QCOMPARE(stores(), before + 1);
        dialog->hide();

        // A processor that never confirms: the failure is told after the wait.
        restart(QJsonObject{{"micSilent", QJsonArray{"SSs1"}}});
        // restart closed the old window, so the page and the dialog have to be fetched again; the
        // earlier pointers must not be used.
        page = diagram();
        QVERIFY(page);
        QVERIFY(DevsimRun::waitFor([page] { return page->pb_mic->isVisible(); }, WaitLimits::kGenerousMs));
        dialog = page->micControlDialog();
        dialog->show();
        // Has to exist before the save, because it gathers the boxes as they appear, recorded as
        // title, bar and text.
        ModalCatcher catcher;
        // The new device has no pending change, so one is made for the save to store.
        QTest::mouseClick(dialog->pb_liveinmute, Qt::LeftButton);
        QTest::mouseClick(dialog->pb_save, Qt::LeftButton);
        // Two boxes are expected in this order: "Saved" at once, then the failure after the
        // unanswered store has timed out.
        QTRY_COMPARE_WITH_TIMEOUT(catcher.boxes.size(), 2, WaitLimits::generousMs());
        QCOMPARE(catcher.boxes.first(), translated("MicControlDialog", "提示") + QLatin1Char('|') +
                                            translated("MicControlDialog", "保存成功"));
        QCOMPARE(catcher.boxes.last(), translated("MicControlDialog", "提示") + QLatin1Char('|') +
                                           translated("MicControlDialog", "保存失败"));
        dialog->hide();
    }

    // In Chinese the editor and its channel selection show Chinese texts, not English ones.
    void noEnglishInChinese()
    {
        closeWindow();
        DspWindowBed::setLanguage(m_window, true);
        DspDiagramForm *page = diagram();
        QVERIFY(page);
        // Names that come from the simulator are Latin in both languages, so they are listed as
        // allowed.
        const auto given = ShownTexts::simulatorNames({kDev, QStringLiteral("kvr208")});
        DspAutomixForm *editor = openEditor(page);
        // Gives the polls time to fill the strips, so that texts set by an answer are looked at
        // too.
        QTest::qWait(500);
        QStringList left = ShownTexts::latinTexts(given);
        editor->pb_setchannels->click();
        QVERIFY(editor->wid_setchannels->isVisible());
        // Texts are collected in two passes, because the channel selection is visible only after
        // its button is clicked.
        left += ShownTexts::latinTexts(given);
        editor->pb_cancel->click();
        emit page->signal_closeall();
        closeWindow();
        // The language is put back before the result is judged: a failing QVERIFY2 returns at once
        // and would leave Chinese on for the next test.
        DspWindowBed::setLanguage(m_window, false);
        for (const QString &t : left)
            qWarning().noquote() << t;
        QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char('\n'))));
    }

    void screenshotAutomixAndMic()
    {
        const QString stem = qEnvironmentVariable("TL_SCREENSHOT");
        if (stem.isEmpty() || QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("screenshots only with TL_SCREENSHOT under Xvfb");
        CanSwitchLanguage = true;
        for (bool chinese : {true, false}) {
            // The language changes while no device window is open, so diagram builds the new one
            // with the new texts.
            closeWindow();
            if (chinese)
                m_window->topMenuForm()->on_chinese_bt_clicked();
            else
                m_window->topMenuForm()->on_english_bt_clicked();
            const QString lang = chinese ? QStringLiteral("chs") : QStringLiteral("en");
            DspDiagramForm *page = diagram();
            QVERIFY(page);
            QVERIFY(
                DevsimRun::waitFor([page] { return page->pb_mic->isVisible(); }, WaitLimits::kGenerousMs));
            DspAutomixForm *editor = openEditor(page);
            editor->cb_mode->setCurrentIndex(1);
            QTest::qWait(1200);
            QVERIFY(grabScreen(stem + QStringLiteral("-automix-") + lang + QStringLiteral(".png")));
            editor->pb_setchannels->click();
            // Toggles input 6 to give the picture a changed selection; the selection is left
            // through pb_cancel, not pb_save.
            editor->chButtons.at(5)->click();
            QTest::qWait(500);
            QVERIFY(grabScreen(stem + QStringLiteral("-automix-select-") + lang + QStringLiteral(".png")));
            editor->pb_cancel->click();
            emit page->signal_closeall();
            MicControlDialog *dialog = page->micControlDialog();
            // The outcome is kept for a check after the click, since QVERIFY inside the lambda
            // would leave just the lambda.
            bool grabbed = false;
            // As in localReferenceGainGoesToTheBridge, the steps run inside the dialog's loop. The
            // pause after Ctrl+F10 lets the uncovered dialog be painted, and reject must follow
            // the grab or the dialog would be gone from the picture.
            QTimer::singleShot(300, dialog, [&] {
                QTest::keyClick(dialog, Qt::Key_F10, Qt::ControlModifier);
                QTest::qWait(600);
                grabbed = grabScreen(stem + QStringLiteral("-mic-") + lang + QStringLiteral(".png"));
                dialog->reject();
            });
            page->pb_mic->click(); // as a user opens it
            QVERIFY(grabbed);
        }
    }
};

QTEST_MAIN(TestDspAutomixE2e)
#include "tst_dspautomix_e2e.moc"
