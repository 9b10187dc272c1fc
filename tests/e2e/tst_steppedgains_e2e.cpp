// Stepped gain fields against simulated devices in the network test bed: on every page with a
// gain field that Up/Down, PageUp, the wheel or a spin box's arrow steps, the device ends at the
// value the field shows, and Enter on a value nobody touched sends nothing. Judged from what the
// device received.

#include "app/appglobals.h"
#include "app/settingskeys.h"
#include "bedfixture.h"
#include "core/deviceregistry.h"
#include "core/steppedgain.h"
#include "devicewindow/devicewindow.h"
#include "devicewindow/devicewindowform.h"
#include "devicewindow/devwin.h"
#include "dsp/diagram/dspdiagramform.h"
#include "dsp/diagram/formdspdiagramstrip.h"
#include "dsp/editors/dspsignalgenform.h"
#include "dsp/mixer/channel.h"
#include "dsp/mixer/core/matrixrules.h"
#include "dsp/mixer/dspgroupform.h"
#include "dsp/mixer/dspinchannelform.h"
#include "dsp/mixer/dspmatrixform.h"
#include "dsp/mixer/dspoutchannelform.h"
#include "dsp/mixer/formchannel.h"
#include "dsp/mixer/formgroup.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/model/cinputchannel.h"
#include "dsp/model/csignalgen.h"
#include "dsp/window/devdspdialog.h"
#include "dsp/window/devdspdialogform.h"
#include "mainwindow.h"
#include "platform/fontsubstitutes.h"
#include "shell/managerbt.h"
#include "voicestrips.h"
#include "volume/channelvoice.h"
#include "volume/formchannelvoice.h"
#include "waitlimits.h"

#include <QButtonGroup>
#include <QDoubleSpinBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleOptionSpinBox>
#include <QWheelEvent>
#include <QtTest>

#include <cmath>
#include <functional>

namespace {

const QString kVolume = QStringLiteral("STEP-0101"); // 20 analog inputs on the volume page
const QString kDsp = QStringLiteral("STEP-0202");    // a 30 x 30 DSP that answers its mixer changes
const QString kEditor = QStringLiteral("STEP-0303"); // a signal generator first on each input

// Fills a real CDeviceDspData and serialises it, so the simulated device answers in the shape the
// program's own model writes. Only the "config" part is returned; without that key the result
// would be an empty object.
QJsonObject editorConfig()
{
    // 4 inputs and 2 outputs must agree with the "editor" device in initTestCase, which has 2 + 2
    // receive and 0 + 2 transmit channels, and with the wait for 4 input channels in editorTarget.
    CDeviceDspData d;
    d.deviceInfo()->chNumIn = 4;
    d.deviceInfo()->chNumOut = 2;
    d.buildDefaultChannels();
    // Position 0 matters: editorTarget clicks block 0 of input 1 and accepts only requests flagged
    // "bf_in_ch_1_0".
    for (CInputChannel *c : d.getInputChannels())
        c->insertItem(new CSignalGen, 0);
    return QJsonDocument::fromJson(d.toJson().toUtf8()).object().value(QLatin1String("config")).toObject();
}

// The number under key anywhere in o, NaN without one.
double found(const QJsonObject &o, const QString &key)
{
    // Searches depth first in key order, so a nested match can win over one at this level:
    // {"a":{"gainDb":"1"},"gainDb":"2"} gives 1. Arrays are not entered.
    for (auto it = o.begin(); it != o.end(); ++it) {
        // The value has to be a JSON string: "-10.5" gives -10.5, while a JSON number would turn
        // into an empty text and so into 0, not NaN.
        if (it.key() == key)
            return it.value().toString().toDouble();
        if (it.value().isObject()) {
            const double v = found(it.value().toObject(), key);
            // NaN differs even from itself, so isnan is the way to tell that the nested search
            // came back empty.
            if (!std::isnan(v))
                return v;
        }
    }
    return std::nan("");
}

QJsonObject parse(const QString &text)
{
    // Text that isn't a JSON object gives an empty object. It has no "ops", so the filters in
    // sentSince and settled pass over it.
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// The "val" of the one entry of arr whose "index" is index, as a number; NaN without one.
double indexed(const QJsonValue &arr, int index)
{
    // A missing or non-array value becomes an empty array and ends in NaN. That is how a request
    // for the other side of the mixer is told apart from a match.
    for (const QJsonValue &v : arr.toArray()) {
        const QJsonObject o = v.toObject();
        // Indexes are compared as text, so "index":"1" matches 1 but a JSON number 1 would not.
        if (o.value(QLatin1String("index")).toString() == QString::number(index))
            return o.value(QLatin1String("val")).toString().toDouble();
    }
    return std::nan("");
}

// A field of a page and what the device receives from it.
struct Target
{
    // Either a QLineEdit or a QDoubleSpinBox. The test finds out by casting and takes the limits
    // and the way of clicking from that.
    QWidget *field = nullptr;
    QWidget *elsewhere = nullptr; // another field the user clicks next
    QString devId;
    // Name of the request that carries this field's change; sentSince leaves out requests with
    // another name before it asks value.
    QString ops;
    // The value a request of ops carries for this field's channel, NaN when it is another's.
    std::function<double(const QJsonObject &)> value;
    // The default serves the line edits of the volume and mixer pages. The spin box targets
    // replace it with the box's own singleStep.
    double step = 0.1;
    // What the field shows, as a gain.
    std::function<double()> shown;
};

} // namespace

// Each data row has target() open a page and describe its gain field as a Target, acts on the
// field, then compares devsim's log with what the field shows. Window and devices are shared by
// the rows, so gains carry over from one row to the next and the start value is read each time.
class TestSteppedGainsE2e : public QObject
{
    Q_OBJECT

private:
    DevsimRun m_sim;
    MainWindow *m_window = nullptr;

    // Rebuilt from devsim's log on each call. Callers keep its size as a mark and later look at
    // the entries from that index on, which needs the log to grow at its end only.
    QList<QJsonObject> received(const QString &devId) const
    {
        QList<QJsonObject> out;
        for (const QJsonObject &e : m_sim.entries(QStringLiteral("in"), devId))
            out << parse(e.value(QLatin1String("text")).toString());
        return out;
    }

    // The values of target's channel the device received from entry from on, in order.
    QList<double> sentSince(const Target &t, int from) const
    {
        QList<double> out;
        const QList<QJsonObject> in = received(t.devId);
        for (int i = from; i < in.size(); ++i) {
            if (in.at(i).value(QLatin1String("ops")).toString() != t.ops)
                continue;
            // NaN means the request has the right name but concerns another channel, for instance
            // a setPhyGainDbRx with id "5" when the target is id "4".
            const double v = t.value(in.at(i));
            if (!std::isnan(v))
                out << v;
        }
        return out;
    }

    // Whatever was sent before the next read the program makes of devId has reached devsim.
    bool settled(const QString &devId)
    {
        // The mark is taken first, so reads already logged don't count. What ends the wait is a
        // new request whose ops begins with "get", which the program has to send by itself;
        // without one the wait runs out and the result is false.
        const int from = received(devId).size();
        return DevsimRun::waitFor(
            [&] {
                const QList<QJsonObject> in = received(devId);
                for (int i = from; i < in.size(); ++i) {
                    if (in.at(i).value(QLatin1String("ops")).toString().startsWith(QLatin1String("get")))
                        return true;
                }
                return false;
            },
            WaitLimits::kGenerousMs);
    }

    // Returns null when another window won't close, the device's window doesn't open or it doesn't
    // become active. A window already open for devId is looked up again and brought to the front.
    DeviceWindow *deviceWindow(const QString &devId)
    {
        // One device window at a time: the one in use in front.
        for (const QString &other : {kVolume, kDsp, kEditor}) {
            if (other == devId || !m_window->devWindow(other))
                continue;
            // The next window is opened only after the main window has stopped listing this one,
            // hence the wait after close().
            m_window->devWindow(other)->close();
            if (!DevsimRun::waitFor([&] { return !m_window->devWindow(other); }, WaitLimits::kGenerousMs))
                return nullptr;
        }
        m_window->slot_showDevWindow(devId);
        DevWin *w = m_window->devWindow(devId);
        if (!w)
            return nullptr;
        w->raise();
        w->activateWindow();
        // Focus and key presses depend on the active window: without one
        // QApplication::focusWidget() is null, and the focus check in stepReachesTheDevice would
        // fail.
        if (!QTest::qWaitForWindowActive(w, WaitLimits::generousMs()))
            return nullptr;
        return w->deviceWindow();
    }

    // Goes through the device window's DSP button as a user would, and returns only once the
    // diagram page has a configuration to show. The page targets can then click without checking
    // for data themselves.
    DevDspDialog *dspWindow(const QString &devId = kDsp)
    {
        DeviceWindow *dw = deviceWindow(devId);
        if (!dw ||
            !DevsimRun::waitFor([&] { return dw->form().dsp_bt->isVisible(); }, WaitLimits::kGenerousMs)) {
            qWarning() << "no DSP button" << dw;
            return nullptr;
        }
        // The click is left out when the DSP window is still open from an earlier row.
        if (!dw->dspWindow())
            QTest::mouseClick(dw->form().dsp_bt, Qt::LeftButton);
        DevDspDialog *dsp = dw->dspWindow();
        if (!dsp || !DevsimRun::waitFor([&] { return dsp->form().pg_diagram->dspData() != nullptr; },
                                        WaitLimits::kGenerousMs)) {
            qWarning() << "no configuration" << dsp;
            return nullptr;
        }
        return dsp;
    }

    static double lineValue(QLineEdit *field) { return SteppedGain().valueOf(field->text()); }

    // Strips and ids count from 0: strip 4 is labelled In5 and its requests carry the id "4".
    bool volumeTarget(Target *t)
    {
        DeviceWindow *dw = deviceWindow(kVolume);
        if (!dw)
            return false;
        QTest::mouseClick(dw->pageButtons()->button(4), Qt::LeftButton);
        channelVoice *voice = dw->voicePage();
        // All 20 gains must have arrived, since the test takes the shown value as its start. A
        // list arriving later could change the field under it.
        if (!waitForStrips(*voice) ||
            !DevsimRun::waitFor([&] { return getDevDetail(kVolume).rxPhyGainList.size() == 20; },
                                WaitLimits::kGenerousMs))
            return false;
        QLineEdit *field = voice->strip(false, 4)->dbEdit(); // In5
        t->field = field;
        // The neighbouring strip's field takes the focus when an action ends with a click on the
        // next field. Its own requests would carry id "5" and be filtered out.
        t->elsewhere = voice->strip(false, 5)->dbEdit();
        t->devId = kVolume;
        t->ops = QStringLiteral("setPhyGainDbRx");
        t->value = [](const QJsonObject &r) {
            return r.value(QLatin1String("id")).toString() == QLatin1String("4")
                       ? r.value(QLatin1String("val")).toString().toDouble()
                       : std::nan("");
        };
        t->shown = [field] { return lineValue(field); };
        return field->isVisible();
    }

    // side is "group" or "out"; anything else is taken as the input side. The target is the strip
    // at index 1, the one at index 2 is where the user clicks next.
    bool mixerTarget(const QString &side, Target *t)
    {
        DevDspDialog *dsp = dspWindow();
        if (!dsp)
            return false;
        QTest::mouseClick(dsp->form().pb_channelvoice, Qt::LeftButton);
        Channel *page = dsp->form().pg_channelvoice;
        t->devId = kDsp;
        QLineEdit *field = nullptr;
        if (side == QLatin1String("group")) {
            QTest::mouseClick(page->groupButton(), Qt::LeftButton);
            field = page->group()->strips().value(1)->getShowValLe();
            t->elsewhere = page->group()->strips().value(2)->getShowValLe();
            t->ops = QStringLiteral("setGroupGainDb");
            t->value = [](const QJsonObject &r) {
                return r.value(QLatin1String("groupId")).toString() == QLatin1String("1")
                           ? r.value(QLatin1String("val")).toString().toDouble()
                           : std::nan("");
            };
        } else {
            const bool out = side == QLatin1String("out");
            QTest::mouseClick(out ? page->outButton() : page->inButton(), Qt::LeftButton);
            const QList<FormChannel *> strips =
                out ? page->outChannel()->strips() : page->inChannel()->strips();
            // Indexes 1 and 2 are used below, so three strips are the least that will do.
            if (strips.size() < 3)
                return false;
            field = strips.at(1)->getShowValLe();
            t->elsewhere = strips.at(2)->getShowValLe();
            // Inputs and outputs share this request name; which side is meant shows only in the
            // array it carries, "inArr" or "outArr".
            t->ops = QStringLiteral("setGainDb");
            const QString arr = out ? QStringLiteral("outArr") : QStringLiteral("inArr");
            // arr is captured by value because the function object outlives this call. For an
            // input request on the output page r.value("outArr") is undefined, and indexed() turns
            // that into NaN.
            t->value = [arr](const QJsonObject &r) { return indexed(r.value(arr), 1); };
        }
        t->field = field;
        t->shown = [field] { return lineValue(field); };
        return DevsimRun::waitFor([field] { return field->isVisible(); }, WaitLimits::kGenerousMs);
    }

    // Targets the gain of input 1 through the spin box that its gain button brings up. The request
    // is the same setGainDb with "inArr" that the mixer's input side sends.
    bool diagramTarget(Target *t)
    {
        DevDspDialog *dsp = dspWindow();
        if (!dsp)
            return false;
        QTest::mouseClick(dsp->form().pb_diagram, Qt::LeftButton);
        DspDiagramForm *page = dsp->form().pg_diagram;
        if (!DevsimRun::waitFor(
                [&] { return page->inputForms.size() > 3 && page->inputForms.at(1)->isVisible(); },
                WaitLimits::kGenerousMs))
            return false;
        QTest::mouseClick(page->inputForms.at(1)->gain_bt, Qt::LeftButton);
        auto *box = page->findChild<QDoubleSpinBox *>(QStringLiteral("gain_spinBox"));
        if (!box || !box->isVisible())
            return false;
        t->field = box;
        // A name field instead of another gain: all it has to do is take the focus away from the
        // spin box.
        t->elsewhere = page->inputForms.at(2)->name_le;
        t->devId = kDsp;
        t->ops = QStringLiteral("setGainDb");
        t->value = [](const QJsonObject &r) { return indexed(r.value(QLatin1String("inArr")), 1); };
        t->step = box->singleStep();
        t->shown = [box] { return box->value(); };
        return true;
    }

    // Targets the crosspoint of input 1 and output 2. The cell is clicked first, and the gain is
    // then stepped in the page's spin box, not in the cell.
    bool matrixTarget(Target *t)
    {
        DevDspDialog *dsp = dspWindow();
        if (!dsp)
            return false;
        QTest::mouseClick(dsp->form().pb_matrix, Qt::LeftButton);
        DspMatrixForm *page = dsp->form().pg_matrix;
        if (!DevsimRun::waitFor([&] { return page->crossEdit(1, 2) && page->crossEdit(1, 2)->isVisible(); },
                                WaitLimits::kGenerousMs))
            return false;
        QTest::mouseClick(page->crossEdit(1, 2), Qt::LeftButton);
        QDoubleSpinBox *box = page->gainSpinBox();
        if (!DevsimRun::waitFor([box] { return box->isVisible(); }, WaitLimits::kGenerousMs))
            return false;
        t->field = box;
        t->elsewhere = page->crossEdit(3, 3);
        t->devId = kDsp;
        t->ops = QStringLiteral("setMatrixGain");
        // The gain goes as its code: compared as the code of the value shown.
        t->value = [](const QJsonObject &r) {
            // Both indexes have to match, because other crosspoints in the same row or column
            // share one of them.
            return r.value(QLatin1String("inIndex")).toString() == QLatin1String("1") &&
                           r.value(QLatin1String("outIndex")).toString() == QLatin1String("2")
                       ? r.value(QLatin1String("val")).toString().toDouble()
                       : std::nan("");
        };
        // The step is in the unit the box shows, while the request carries a code;
        // stepReachesTheDevice converts the expected value before comparing.
        t->step = box->singleStep();
        // The crosspoint's own text: the box moves on to the crosspoint clicked next.
        QLineEdit *cell = page->crossEdit(1, 2);
        t->shown = [cell] { return cell->text().toDouble(); };
        return true;
    }

    // Targets the level of the signal generator that editorConfig() puts first on input 1. The
    // editor is a further window that must be found or opened, and then activated.
    bool editorTarget(Target *t)
    {
        DevDspDialog *dsp = dspWindow(kEditor);
        if (!dsp)
            return false;
        QTest::mouseClick(dsp->form().pb_diagram, Qt::LeftButton);
        DspDiagramForm *page = dsp->form().pg_diagram;
        if (!DevsimRun::waitFor(
                [&] {
                    // Four input channels show that the configuration from editorConfig() is
                    // loaded, and the block list must be filled before a block can be clicked.
                    return page->dspData()->getInputChannels().size() == 4 &&
                           page->inputBlockBts.size() > 1 && !page->inputBlockBts.at(1).isEmpty();
                },
                WaitLimits::kGenerousMs)) {
            qWarning() << "no blocks" << page->inputBlockBts.size();
            return false;
        }
        DspSignalGenForm *editor = nullptr;
        // An editor left open by an earlier row is used again; the blocks are clicked only if none
        // is visible.
        for (DspSignalGenForm *e : page->window()->findChildren<DspSignalGenForm *>())
            if (e->objectName() == QLatin1String("1_0_1") && e->isVisible())
                editor = e;
        if (!editor) {
            // Two clicks on the block open its editor.
            QPushButton *block = page->inputBlockBts.at(1).at(0);
            QTest::mouseClick(block, Qt::LeftButton);
            QTest::mouseClick(block, Qt::LeftButton);
            // The result of the wait is not needed: the lambda sets editor by reference, and the
            // null check that follows covers a wait that ran out.
            DevsimRun::waitFor(
                [&] {
                    for (DspSignalGenForm *e : page->window()->findChildren<DspSignalGenForm *>())
                        if (e->objectName() == QLatin1String("1_0_1") && e->isVisible())
                            editor = e;
                    return editor != nullptr;
                },
                WaitLimits::kGenerousMs);
        }
        if (!editor) {
            qWarning() << "no editor";
            return false;
        }
        QDoubleSpinBox *box = editor->levelBox();
        // The keys must go to the editor's window, which need not be the one deviceWindow()
        // activated.
        editor->window()->activateWindow();
        if (!QTest::qWaitForWindowActive(editor->window(), WaitLimits::generousMs())) {
            qWarning() << "not active" << editor->window();
            return false;
        }
        t->field = box;
        t->elsewhere = editor->findChild<QDoubleSpinBox *>(QStringLiteral("ds_freq"));
        t->devId = kEditor;
        t->ops = QStringLiteral("setBorderProc");
        t->value = [](const QJsonObject &r) {
            // The flag singles out this block; found() then searches the nested objects of the
            // request for "gainDb".
            return r.value(QLatin1String("blockFlag")).toString() == QLatin1String("bf_in_ch_1_0")
                       ? found(r, QStringLiteral("gainDb"))
                       : std::nan("");
        };
        t->step = box->singleStep();
        t->shown = [box] { return box->value(); };
        // findChild gives null when there is no "ds_freq" box, and the target is then refused here
        // instead of failing later in clickInto.
        return t->elsewhere != nullptr;
    }

    bool target(const QString &page, Target *t)
    {
        if (page == QLatin1String("editor"))
            return editorTarget(t);
        if (page == QLatin1String("volume"))
            return volumeTarget(t);
        if (page == QLatin1String("diagram"))
            return diagramTarget(t);
        if (page == QLatin1String("matrix"))
            return matrixTarget(t);
        // The part after the colon is the side: "mixer:out" gives "out". A name without a colon
        // gives an empty side, which mixerTarget treats as inputs.
        return mixerTarget(page.section(QLatin1Char(':'), 1), t);
    }

    // Into a field as a user does: a click on its text (left of a spin box's arrows), which the
    // widget under that point takes, as the window system gives it.
    static void clickInto(QWidget *field)
    {
        // A line edit is clicked in the middle, a spin box at a quarter of its width: at x = 20 in
        // a box 80 wide, away from the arrows, where a click would step the value.
        const bool spin = qobject_cast<QAbstractSpinBox *>(field);
        const QPoint at(spin ? field->width() / 4 : field->width() / 2, field->height() / 2);
        // In a spin box this is normally its inner line edit. A plain line edit has no child at
        // that point, so the field takes the click itself.
        QWidget *under = field->childAt(at);
        if (!under)
            under = field;
        // mouseClick expects a position in the coordinates of the widget it clicks, hence the
        // mapping from field to the child.
        QTest::mouseClick(under, Qt::LeftButton, Qt::NoModifier, under->mapFrom(field, at));
    }

    // A delta of 120 is one notch of an ordinary wheel, in eighths of a degree. The event is sent
    // straight to the field, so nothing is clicked and the focus isn't moved by the test.
    static void wheel(QWidget *field, int delta)
    {
        const QPoint at(field->width() / 2, field->height() / 2);
        QWheelEvent e(QPointF(at), QPointF(field->mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(field, &e);
    }

    static void clickUpArrow(QAbstractSpinBox *box)
    {
        // The arrow's place depends on the style, so the style is asked for it. The option is
        // filled by hand because the box's own initStyleOption() is protected.
        QStyleOptionSpinBox opt;
        opt.initFrom(box);
        opt.subControls = QStyle::SC_SpinBoxUp;
        opt.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
        const QRect up = box->style()->subControlRect(QStyle::CC_SpinBox, &opt, QStyle::SC_SpinBoxUp, box);
        // The arrows are drawn by the box and are not child widgets, so the click goes to the box
        // itself and not through childAt as in clickInto.
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, up.center());
    }

private slots:
    void initTestCase()
    {
        // Skipping here skips the test functions of the whole class, not just this one.
        if (!DevsimRun::inBed())
            QSKIP("needs the network test bed (tests/bed/netbed.sh)");
        installFontSubstitutes();
        const QStringList ips = DevsimRun::deviceAddresses();
        // Each of the three simulated devices needs an address of its own.
        QVERIFY(ips.size() >= 3);
        const QJsonObject volume{{"devId", kVolume}, {"ip", ips.at(0)},      {"name", "Mixer"},
                                 {"model", "pyx4"},  {"firmware", "3.1.10"}, {"phyChNumRx", 20},
                                 {"phyChNumTx", 4},  {"chNumRx", 8},         {"chNumTx", 8},
                                 {"gainPage", 10},   {"announce", true},     {"announceMs", 1000}};
        // The 30 x 30 DSP adds up from 8 (chNumRx), 2 (phyChNumRx) and 20 (dspUsbIn) inputs, and
        // the same numbers for the outputs.
        const QJsonObject dsp{{"devId", kDsp},      {"ip", ips.at(1)},      {"name", "Stage box"},
                              {"model", "kvr208"},  {"firmware", "3.1.10"}, {"announce", true},
                              {"announceMs", 1000}, {"chNumRx", "8"},       {"chNumTx", "8"},
                              {"phyChNumRx", "2"},  {"phyChNumTx", "2"},    {"dspUsbIn", 20},
                              {"dspUsbOut", 20},    {"mixerChanges", 1}};
        QString error;
        const QJsonObject editor{{"devId", kEditor},   {"ip", ips.at(2)},      {"name", "Editor"},
                                 {"model", "kvr208"},  {"firmware", "3.1.10"}, {"announce", true},
                                 {"announceMs", 1000}, {"chNumRx", "2"},       {"chNumTx", "0"},
                                 {"phyChNumRx", "2"},  {"phyChNumTx", "2"},    {"dspConfig", editorConfig()}};
        QVERIFY2(m_sim.start({volume, dsp, editor}, &error), qPrintable(error));
        // Language and CanShowVolume are set before the main window exists, so it is built with
        // them already in place.
        SettingsKeys::writeLanguage(false);
        CanShowVolume = true;
        m_window = new MainWindow;
        m_window->show();
        // A version in the registry shows that the program has learned about the device. For the
        // DSP the 8 channel names are awaited as well.
        QVERIFY(DevsimRun::waitFor(
            [] {
                return getDevDetail(kVolume).version == QLatin1String("3.1.10") &&
                       getDevDetail(kEditor).version == QLatin1String("3.1.10") &&
                       getDevDetail(kDsp).version == QLatin1String("3.1.10") &&
                       getDevDetail(kDsp).rxChNameList.size() == 8;
            },
            WaitLimits::kGenerousMs));
    }

    void cleanupTestCase()
    {
        // The window goes before the simulator, so the program isn't left running against devices
        // that have stopped. Deleting null does nothing, which covers a run that ended before the
        // window was made.
        delete m_window;
        m_window = nullptr;
        m_sim.stop();
    }

    // steps: the single steps the action makes (0: it sends nothing).
    void stepReachesTheDevice_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("steps");
        // The wording is part of the test: stepReachesTheDevice picks the input by the beginning
        // of the text and the way of leaving the field by its end. Renaming an action can change
        // what it does.
        const QList<QPair<const char *, int>> actions{{"up, then the next field", 1},
                                                      {"three ups, then Enter", 3},
                                                      {"two wheel notches, no focus", 2},
                                                      {"page up, then the next field", 10},
                                                      {"Enter untouched", 0}};
        // Seven pages with five actions make 35 rows, and the arrow button adds 3. Pages of the
        // same device stand together, so device windows seldom have to be closed and reopened.
        for (const char *page :
             {"volume", "mixer:in", "mixer:out", "mixer:group", "diagram", "matrix", "editor"}) {
            for (const auto &a : actions)
                QTest::newRow(
                    qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(page), QLatin1String(a.first))))
                    << QString::fromLatin1(page) << QString::fromLatin1(a.first) << a.second;
            // On these three pages the field is a spin box; the line edits of the other pages have
            // no arrows to click.
            if (QLatin1String(page) == QLatin1String("diagram") ||
                QLatin1String(page) == QLatin1String("matrix") ||
                QLatin1String(page) == QLatin1String("editor"))
                QTest::newRow(qPrintable(QStringLiteral("%1: arrow button").arg(QLatin1String(page))))
                    << QString::fromLatin1(page) << QStringLiteral("arrow button") << 1;
        }
    }
    void stepReachesTheDevice()
    {
        QFETCH(QString, page);
        QFETCH(QString, action);
        QFETCH(int, steps);
        Target t;
        QVERIFY(target(page, &t));
        // Nothing of the opening still on its way.
        QVERIFY(settled(t.devId));
        const double start = t.shown();
        const bool spin = qobject_cast<QAbstractSpinBox *>(t.field);
        auto *box = qobject_cast<QDoubleSpinBox *>(t.field);
        // Steps stop at the limits, the box's own or -60 to 12 for a line edit. With a step of
        // 0.1, page up from 0 gives 1.0, but from 11.8 it gives 12, not 12.8.
        const double expected = box ? qBound(box->minimum(), start + steps * t.step, box->maximum())
                                    : qBound(-60.0, start + steps * t.step, 12.0);
        // Taken after settled(), so requests from opening the page lie before the mark and aren't
        // counted as results of the action.
        const int from = received(t.devId).size();

        if (action.startsWith(QLatin1String("two wheel"))) {
            // The wheel has to work on a line edit without focus, so the row would prove nothing
            // if the field still had it.
            if (!spin)
                QVERIFY(!t.field->hasFocus());
            wheel(t.field, 120);
            wheel(t.field, 120);
        } else if (action == QLatin1String("arrow button")) {
            clickUpArrow(qobject_cast<QAbstractSpinBox *>(t.field));
        } else {
            clickInto(t.field);
            QWidget *focus = QApplication::focusWidget();
            // The focus may be reported on the field or on a widget inside it, such as a spin
            // box's line edit, so both are accepted.
            QVERIFY2(focus && (focus == t.field || t.field->isAncestorOf(focus)),
                     qPrintable(focus ? focus->metaObject()->className() + QStringLiteral(" ") +
                                            focus->objectName()
                                      : QStringLiteral("no focus")));
            // "page up, ..." doesn't begin with "up" and falls through to its own branch. "Enter
            // untouched" matches none of the three, so no stepping key is pressed.
            if (action.startsWith(QLatin1String("up")))
                QTest::keyClick(t.field, Qt::Key_Up);
            else if (action.startsWith(QLatin1String("three")))
                for (int i = 0; i < 3; ++i)
                    QTest::keyClick(t.field, Qt::Key_Up);
            else if (action.startsWith(QLatin1String("page")))
                QTest::keyClick(t.field, Qt::Key_PageUp);
            // The two ways to finish an edit: the focus moves to another field, or Return is
            // pressed while it stays.
            if (action.endsWith(QLatin1String("next field"))) {
                clickInto(t.elsewhere);
            } else {
                QTest::keyClick(t.field, Qt::Key_Return);
            }
        }
        // Called twice: a read sent before the change could end the first wait, and the second
        // needs yet another read after that.
        QVERIFY(settled(t.devId));
        QVERIFY(settled(t.devId));
        const QList<double> sent = sentSince(t, from);
        QStringList texts;
        for (double v : sent)
            texts << QString::number(v, 'g', 6);
        // For an untouched value even a request that repeats the current gain is a failure.
        if (steps == 0) {
            QVERIFY2(sent.isEmpty(), qPrintable(texts.join(QLatin1Char(' '))));
            return;
        }
        // The matrix request carries a code, so the expected gain goes through the program's
        // spinCode() before it is compared.
        const double wanted =
            page == QLatin1String("matrix") ? double(MatrixRules::spinCode(expected)) : expected;
        QVERIFY2(!sent.isEmpty(), "nothing sent");
        // Only the last value counts, so three ups may send one request or several on the way. The
        // tolerance is there because multiples of 0.1 aren't exact in binary.
        QVERIFY2(std::abs(sent.last() - wanted) < 1e-6,
                 qPrintable(QStringLiteral("sent %1, the field went from %2 to %3 (expected %4)")
                                .arg(texts.join(QLatin1Char(' ')))
                                .arg(start)
                                .arg(t.shown())
                                .arg(expected)));
        // Checked apart from the request, as the device could hold the right gain while the field
        // shows another, for instance after a late refresh.
        QVERIFY2(std::abs(t.shown() - expected) < 1e-6,
                 qPrintable(QStringLiteral("the field shows %1, expected %2").arg(t.shown()).arg(expected)));
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so its generated moc
// code has to be included after it.
QTEST_MAIN(TestSteppedGainsE2e)
#include "tst_steppedgains_e2e.moc"
