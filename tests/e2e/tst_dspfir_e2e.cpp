// The FIR editor against a simulated device: its parameter set travels as a framed "setBorderProc"
// on the DSP link (with "devId" in front), custom coefficients from a CR LF file go out with their
// count, a cancelled file chooser puts the old type back and resends it and a refused set shows its
// tip.
//
// Screenshots under Xvfb: TL_SCREENSHOT=<png stem> with QT_QPA_PLATFORM=xcb runs screenshotFirEditor
// (<stem>-{chs,en}.png the low-pass, <stem>-{chs,en}-custom.png the custom type), else it skips.

#include "app/appglobals.h"
#include "app/settingskeys.h"
#include "bedfixture.h"
#include "core/deviceregistry.h"
#include "devicewindow/devicewindow.h"
#include "devicewindow/devicewindowform.h"
#include "devicewindow/devwin.h"
#include "dsp/diagram/dspdiagramform.h"
#include "dsp/editors/cdragwidget.h"
#include "dsp/editors/dspfirform.h"
#include "dsp/model/cdelayitem.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/model/cfiritem.h"
#include "dsp/model/cinputchannel.h"
#include "dsp/window/devdspdialog.h"
#include "dsp/window/devdspdialogform.h"
#include "dspwindowbed.h"
#include "mainwindow.h"
#include "modalcatcher.h"
#include "platform/fontsubstitutes.h"
#include "shell/appstartup.h"
#include "shell/managerbt.h"
#include "shell/mysnackbar.h"
#include "shell/topmenuform.h"
#include "waitlimits.h"

#include <QComboBox>
#include <QJsonDocument>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Operates the FIR editor through its combo boxes and checks what leaves for the device and what
// stays in the model. A change in a combo box starts the whole path: editor, model, request on the
// DSP link, simulator log, reply. linkFrames() reads that log by block flag, and each test that
// counts frames works on a block of its own, because the log also holds the frames of earlier
// tests. The simulator and the main window are shared; restart() replaces the device when a test
// needs it to refuse a request or to accept them again.
const QString kDev = QStringLiteral("FIR-0101");

// Input 0: two delays and a low-pass FIR at 1000 Hz with 255 taps; input 1: a low-pass FIR
// without coefficients; input 2: a high-pass FIR at 300 Hz.
QJsonObject firConfig()
{
    // Input 3, with a default FIR, belongs to refusedSetKeepsTheValue. Each link test has its own
    // input, so no test finds a block that another has changed.
    CDeviceDspData d;
    d.deviceInfo()->chNumIn = 4;
    d.deviceInfo()->chNumOut = 2;
    d.buildDefaultChannels();
    // The two delays push the FIR to position 2, so that its flag "bf_in_ch_0_2" and "procIndex"
    // "2" differ from those of a block at the start of a channel.
    d.getInputChannels().at(0)->insertItem(new CDelayItem, 0);
    d.getInputChannels().at(0)->insertItem(new CDelayItem, 1);
    auto *a = new CFirItem;
    // Set here as the second frequency, this value is expected on the link as "freq0" "1000", with
    // "freq1" at "20001". The model's pair and the frame's pair are therefore not the same for a
    // low-pass.
    a->setFreq1(1000);
    // Must differ from the 127 taps of entry 0 in "cb_taps": a combo box signals a change just
    // when the index really changes, and the low-pass test picks entry 0.
    a->setParamInt4(255);
    a->setBypass(false);
    d.getInputChannels().at(0)->insertItem(a, 2);
    d.getInputChannels().at(1)->insertItem(new CFirItem, 0);
    auto *c = new CFirItem;
    c->setParamInt1(CFirItem::HighPass);
    // For the high-pass the first frequency is used, and it keeps its name on the link: "freq0"
    // "300".
    c->setFreq0(300);
    d.getInputChannels().at(2)->insertItem(c, 0);
    d.getInputChannels().at(3)->insertItem(new CFirItem, 0);
    return QJsonDocument::fromJson(d.toJson().toUtf8()).object().value(QLatin1String("config")).toObject();
}

QJsonObject device(const QString &ip, const QJsonObject &extra = QJsonObject())
{
    QJsonObject o{
        {"devId", kDev},        {"ip", ip},          {"name", kDev},       {"model", "kvr208"},
        {"firmware", "3.1.10"}, {"announce", true},  {"announceMs", 1000}, {"chNumRx", "2"},
        {"chNumTx", "0"},       {"phyChNumRx", "2"}, {"phyChNumTx", "2"},  {"dspConfig", firConfig()}};
    // An entry of extra wins over a default with the same key, because insert() replaces the
    // value.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        o.insert(it.key(), it.value());
    return o;
}

// Besides the version, both name lists must be filled: two physical and two network inputs, as
// "phyChNumRx" and "chNumRx" announce. A changed count in device() has to be changed here too.
bool ready()
{
    const s_dev_detail d = getDevDetail(kDev);
    return d.version == QLatin1String("3.1.10") && d.phyRxChNameList.size() == 2 &&
           d.rxChNameList.size() == 2;
}

// Gives an empty text while the page has no snackbar yet, so it can be polled from the start.
QString toast(DspDiagramForm *page)
{
    MySnackbar *bar = page->findChild<MySnackbar *>();
    return bar ? bar->button()->text() : QString();
}

// The cast gives null if the block is of another kind; the indexes themselves must exist, as at()
// does not check them in a release build.
CFirItem *fir(DspDiagramForm *page, int ch, int block)
{
    return dynamic_cast<CFirItem *>(page->dspData()->getInputChannels().at(ch)->getItem(block));
}

} // namespace

class TestDspFirE2e : public QObject
{
    Q_OBJECT

private:
    DevsimRun m_sim;
    MainWindow *m_window = nullptr;
    QString m_ip;

    DspDiagramForm *diagram()
    {
        return DspWindowBed::openDiagram(m_window, kDev, [](DspDiagramForm *page) {
            // All four inputs need their buttons, not just input 0, because the tests open blocks
            // on inputs 1 to 3 as well. The three blocks of input 0 show that the configuration
            // has been drawn.
            return page->dspData()->getInputChannels().size() == 4 && page->inputBlockBts.size() >= 4 &&
                   page->inputBlockBts.at(0).size() == 3;
        });
    }

    // Opens the editor of input ch, block b with a double click.
    DspFirForm *open(DspDiagramForm *page, int ch, int b)
    {
        return DspWindowBed::openBlockEditor<DspFirForm>(page, ch, b);
    }

    void closeWindow() { QVERIFY(DspWindowBed::closeDevWindow(m_window, kDev)); }

    void restart(const QJsonObject &extra)
    {
        // Same order as for a user who closes the window before the device goes away. The new
        // device starts from firConfig(), without the changes made so far.
        closeWindow();
        m_sim.stop();
        QString error;
        QVERIFY2(m_sim.start({device(m_ip, extra)}, &error), qPrintable(error));
        QVERIFY(DevsimRun::waitFor(ready, WaitLimits::kGenerousMs));
    }

    // Frames of "setBorderProc" for one block that the device received on the link, as sent.
    QStringList linkFrames(const QString &flag)
    {
        QStringList out;
        // The text is parsed to pick the frames but returned unparsed, since one test compares it
        // character by character. Text that is not JSON parses to an empty object, whose "ops" is
        // empty, and so drops out.
        for (const QJsonObject &e : m_sim.entries(QStringLiteral("tcp-in"), kDev)) {
            const QString text = e.value(QLatin1String("text")).toString();
            const QJsonObject r = QJsonDocument::fromJson(text.toUtf8()).object();
            if (r.value(QLatin1String("ops")).toString() == QLatin1String("setBorderProc") &&
                r.value(QLatin1String("blockFlag")).toString() == flag)
                out.append(text);
        }
        return out;
    }

    static QJsonObject objOf(const QString &frame)
    {
        return QJsonDocument::fromJson(frame.toUtf8()).object().value(QLatin1String("obj")).toObject();
    }

    // Static, so that a lambda that captures just the page can call it.
    static QString translated(const char *context, const char *text)
    {
        return QCoreApplication::translate(context, text);
    }

private slots:
    void initTestCase()
    {
        // Skipping here skips every test of the class, so none of them has to ask for the bed
        // again.
        if (!DevsimRun::inBed())
            QSKIP("needs the network test bed (tests/bed/netbed.sh)");
        if (!qEnvironmentVariableIsEmpty("TL_SCREEN"))
            AppStartup::applyScreenScale(); // pictures at the size the program gives itself
        // Done before the main window exists, so that its widgets are laid out with these fonts.
        installFontSubstitutes();
        m_ip = DevsimRun::deviceAddresses().value(0);
        QString error;
        QVERIFY2(m_sim.start({device(m_ip)}, &error), qPrintable(error));
        // Written before the window is created, so that it starts in this language.
        SettingsKeys::writeLanguage(false);
        m_window = new MainWindow;
        m_window->show();
        QVERIFY(DevsimRun::waitFor(ready, WaitLimits::kGenerousMs));
    }

    void cleanupTestCase()
    {
        delete m_window;
        m_window = nullptr;
        m_sim.stop();
    }

    void lowPassGoesOutOnTheLinkAsWritten()
    {
        DspDiagramForm *page = diagram();
        QVERIFY(page);
        DspFirForm *editor = open(page, 0, 2);
        QVERIFY(editor);
        // Setting the index from code emits the same change signal as a choice by the user; entry
        // 0 stands for 127 taps.
        editor->findChild<QComboBox *>(QStringLiteral("cb_taps"))->setCurrentIndex(0);
        const QString flag = QStringLiteral("bf_in_ch_0_2");
        QVERIFY(DevsimRun::waitFor([&] { return !linkFrames(flag).isEmpty(); }, WaitLimits::kGenerousMs));
        // Compares the exact text, spaces included. QJsonObject writes its keys in alphabetical
        // order and without spaces, which gives the part from "blockFlag" on; "devId" stands
        // before it, out of that order and followed by a space. All values in "obj" but the array
        // are strings.
        QCOMPARE(linkFrames(flag).first(),
                 QStringLiteral("{\"devId\":\"%1\", \"blockFlag\":\"bf_in_ch_0_2\",\"nodeId\":\"0\",\"obj\":{"
                                "\"arr\":[],\"attDb\":\"21\",\"firType\":\"0\",\"freq0\":\"1000\","
                                "\"freq1\":\"20001\",\"maxTaps\":\"512\",\"taps\":\"127\",\"winType\":\"0\"},"
                                "\"ops\":\"setBorderProc\",\"portIndex\":\"0\",\"procIndex\":\"2\","
                                "\"uiTag\":\"dspUiTag\"}")
                     .arg(kDev));
        // Nothing of it went by UDP.
        for (const QJsonObject &e : m_sim.entries(QStringLiteral("in"), kDev))
            QVERIFY(!e.value(QLatin1String("text")).toString().contains(QLatin1String("\"firType\"")));
    }

    void customFromACrLfFile()
    {
        DspDiagramForm *page = diagram();
        QVERIFY(page);
        DspFirForm *editor = open(page, 1, 0);
        QVERIFY(editor);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("coef.txt"));
        {
            // The inner block closes the file, and so writes it out, before the editor reads it.
            // It is opened without the text flag, so the CR LF pairs reach the disk as given on
            // every platform.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("0.0125\r\n-0.25\r\n0.5\r\n-0.25\r\n0.0125\r\n");
        }
        ModalCatcher catcher;
        // Has to be set before the type changes, because the chooser is modal and opens as a
        // result of that change. The path is captured by value.
        catcher.onFileDialog = [path](QFileDialog *d) { ModalCatcher::chooseFile(d, path); };
        editor->findChild<QComboBox *>(QStringLiteral("cb_type"))->setCurrentIndex(3);
        const QString flag = QStringLiteral("bf_in_ch_1_0");
        QVERIFY(DevsimRun::waitFor([&] { return !linkFrames(flag).isEmpty(); }, WaitLimits::kGenerousMs));
        const QStringList frames = linkFrames(flag);
        // Choosing the type and loading the file make one request together, not one each.
        QCOMPARE(frames.size(), 1);
        const QJsonObject obj = objOf(frames.first());
        QCOMPARE(obj.value(QLatin1String("firType")).toString(), QStringLiteral("3"));
        // The file has five lines, so "taps" is 5; the line end after the last number must not
        // count as a sixth. The coefficients travel as the strings read, without the CR.
        QCOMPARE(obj.value(QLatin1String("taps")).toString(), QStringLiteral("5"));
        QCOMPARE(obj.value(QLatin1String("arr")).toArray(),
                 QJsonArray({"0.0125", "-0.25", "0.5", "-0.25", "0.0125"}));
        QCOMPARE(fir(page, 1, 0)->getCoefString(),
                 QStringLiteral("[\"0.0125\",\"-0.25\",\"0.5\",\"-0.25\",\"0.0125\"]"));
        // A message box would mean that the file was not accepted quietly.
        QVERIFY(catcher.boxes.isEmpty());
    }

    void cancelledChooserResendsTheOldType()
    {
        DspDiagramForm *page = diagram();
        QVERIFY(page);
        DspFirForm *editor = open(page, 2, 0);
        QVERIFY(editor);
        // With no onFileDialog set, the catcher cancels the chooser.
        ModalCatcher catcher; // cancels
        auto *type = editor->findChild<QComboBox *>(QStringLiteral("cb_type"));
        type->setCurrentIndex(3);
        // Index 1 is the high-pass the block started with. The wait allows the editor to put it
        // back after setCurrentIndex() has returned.
        QTRY_COMPARE_WITH_TIMEOUT(type->currentIndex(), 1, WaitLimits::generousMs());
        const QString flag = QStringLiteral("bf_in_ch_2_0");
        QVERIFY(DevsimRun::waitFor([&] { return !linkFrames(flag).isEmpty(); }, WaitLimits::kGenerousMs));
        // Time for a second frame to arrive. Without it, the count of one below could pass just
        // because the log was read too early.
        QTest::qWait(200);
        const QStringList frames = linkFrames(flag);
        QCOMPARE(frames.size(), 1);
        // The one frame carries type 1, so the custom type, 3, never went out, and the frequency
        // is still the 300 Hz from firConfig().
        QCOMPARE(objOf(frames.first()).value(QLatin1String("firType")).toString(), QStringLiteral("1"));
        QCOMPARE(objOf(frames.first()).value(QLatin1String("freq0")).toString(), QStringLiteral("300"));
        QCOMPARE(fir(page, 2, 0)->paramInt1(), int(CFirItem::HighPass));
    }

    void refusedSetKeepsTheValue()
    {
        restart(QJsonObject{{"fail", QJsonArray{"setBorderProc"}}});
        DspDiagramForm *page = diagram();
        QVERIFY(page);
        DspFirForm *editor = open(page, 3, 0);
        QVERIFY(editor);
        editor->findChild<QComboBox *>(QStringLiteral("cb_window"))->setCurrentIndex(2);
        // The tip is translated in the context "DspBlockBaseForm", not in that of the FIR editor,
        // so the lookup has to use the same one.
        QVERIFY(DevsimRun::waitFor(
            [page] { return toast(page) == translated("DspBlockBaseForm", "Set Failed!"); },
            WaitLimits::kGenerousMs));
        // The refusal is reported but not undone: the model and the combo box both stay at 2, and
        // the single frame shows that the editor does not try again.
        QCOMPARE(fir(page, 3, 0)->paramInt2(), 2);
        QCOMPARE(editor->findChild<QComboBox *>(QStringLiteral("cb_window"))->currentIndex(), 2);
        QCOMPARE(linkFrames(QStringLiteral("bf_in_ch_3_0")).size(), 1);
    }

    void screenshotFirEditor()
    {
        const QString stem = qEnvironmentVariable("TL_SCREENSHOT");
        if (stem.isEmpty() || QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("screenshots only with TL_SCREENSHOT under Xvfb");
        // The test before this one leaves a device that refuses "setBorderProc". restart() also
        // closes the window, so the language is changed with no device window open; later rounds
        // get that from closeWindow() at the end of the loop.
        restart(QJsonObject());
        for (const bool chinese : {true, false}) {
            DspWindowBed::setLanguage(m_window, chinese);
            DspDiagramForm *page = diagram();
            QVERIFY(page);
            const QString lang = DspWindowBed::languageTag(chinese);
            // Removes open editors, so that each picture shows one.
            emit page->signal_closeall();
            QTest::qWait(200);
            QVERIFY(open(page, 0, 2));
            QTest::qWait(900);
            QVERIFY(grabScreen(stem + lang + QStringLiteral(".png")));
            emit page->signal_closeall();
            QTest::qWait(200);
            QVERIFY(open(page, 2, 0));
            // The type and the coefficients go straight into the model, which shows the custom
            // page without a file chooser. The editor does not learn of this by itself, hence
            // updateUI() below.
            fir(page, 2, 0)->setParamInt1(CFirItem::Custom);
            fir(page, 2, 0)
                ->setCoefString(QStringLiteral("[\"0.0125\",\"-0.25\",\"0.5\",\"-0.25\",\"0.0125\"]"));
            // Searched from the window, not from the page, as editor frames are found among the
            // window's children.
            for (DspFirForm *e : page->window()->findChildren<DspFirForm *>())
                e->updateUI();
            QTest::qWait(900);
            QVERIFY(grabScreen(stem + lang + QStringLiteral("-custom.png")));
            closeWindow();
        }
    }
};

QTEST_MAIN(TestDspFirE2e)
#include "tst_dspfir_e2e.moc"
