// The channel echo-cancellation, ducker and echo-cancellation node editors on a configuration of
// their own: what they send online, what they change offline, how they refuse switching on under
// load, and how they cope with a device gone from the registry, short name lists and node lists.

#include "core/appmode.h"
#include "core/deviceregistry.h"
#include "app/appglobals.h"
#include "dsp/editors/cdragwidget.h"
#include "dsp/editors/dspaecform.h"
#include "dsp/editors/dspchaecform.h"
#include "dsp/editors/dspduckerform.h"
#include "dsp/model/aecnodedata.h"
#include "dsp/model/cchaecitem.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/model/cduckeritem.h"
#include "dsp/model/cinputchannel.h"
#include "dsp/window/core/dspcpuusage.h"
#include "offline/offlinedevice.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QScrollArea>
#include <QStyleOptionGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QtTest>

#include <memory>

namespace {

// The registry entry and the editors must use the same id, or an editor finds no channel names.
const QString kDev = QStringLiteral("AEC-0001");

// 8 inputs (4 analog, 4 network) and 4 outputs (2 analog, 2 network). Input 0: channel echo
// cancellation, input 1: ducker. One AEC node after two automixer channels.
std::unique_ptr<CDeviceDspData> config()
{
    auto d = std::make_unique<CDeviceDspData>();
    d->deviceInfo()->chNumIn = 8;
    d->deviceInfo()->chNumOut = 4;
    // The channels are built from the counts set above and must exist before blocks are inserted
    // into them below.
    d->buildDefaultChannels();
    d->setI2sChInNum(4);
    d->setNetChInNum(4);
    d->setI2sChOutNum(2);
    d->setNetChOutNum(2);
    // chAec() and ducker() cast the first block of inputs 0 and 1 without a check, so these two
    // positions must stay as they are.
    d->getInputChannels().at(0)->insertItem(new CChAecItem, 0);
    d->getInputChannels().at(1)->insertItem(new CDuckerItem, 0);
    auto *node = new AecNodeData;
    node->initArrays(8);
    // One near-end input is set from the start, so tests can tell that a change at the far end
    // leaves the near end alone.
    node->setNearAt(0, 1);
    d->aecNodes()->append(node);
    d->setAecChNum(1);
    // Two automixer channels come before the node, which is why its id in the requests is 3.
    d->setAutoMixerChNum(2);
    return d;
}

// Registers names for 4 analog and 4 network inputs and 2 outputs of each kind. A test can pass a
// shorter analog list to see the default names step in.
void registerDevice(const QStringList &analogIn = {"A1", "A2", "A3", "A4"})
{
    s_dev_detail r;
    r.devId = kDev;
    r.phyRxChNameList = analogIn;
    r.rxChNameList = QStringList{"N1", "N2", "N3", "N4"};
    r.phyTxChNameList = QStringList{"OA1", "OA2"};
    r.txChNameList = QStringList{"ON1", "ON2"};
    // The id is already registered when a test calls this again after init(), so the old record is
    // dropped first.
    g_deviceRegistry->removeDevDetail(kDev);
    g_deviceRegistry->insertDevDetail(r);
}

// The request text is the first argument of the signal. The index must be that of a recorded
// signal.
QJsonObject sentAt(const QSignalSpy &spy, int i)
{
    return QJsonDocument::fromJson(spy.at(i).at(0).toString().toUtf8()).object();
}

// Needs at least one recorded request, since an empty spy would lead to index -1.
QJsonObject lastObj(const QSignalSpy &spy)
{
    return sentAt(spy, spy.size() - 1).value(QLatin1String("obj")).toObject();
}

QString reply(const QJsonObject &r)
{
    return QString::fromUtf8(QJsonDocument(r).toJson(QJsonDocument::Compact));
}

// Points into the configuration itself, so a change made through it is what the editor finds at
// its next updateUI().
CChAecItem *chAec(CDeviceDspData *d)
{
    return static_cast<CChAecItem *>(d->getInputChannels().at(0)->getItem(0));
}

CDuckerItem *ducker(CDeviceDspData *d)
{
    return static_cast<CDuckerItem *>(d->getInputChannels().at(1)->getItem(0));
}

QStringList texts(const QComboBox *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out.append(list->itemText(i));
    return out;
}

} // namespace

// Each test builds a fresh configuration and editor, works the controls as a user would, and then
// compares three things: the requests caught by a QSignalSpy, the values in the configuration and
// the state of the controls. The work mode and the device registry are globals and have to be set
// before the editor is built.
class TestAecEditors : public QObject
{
    Q_OBJECT

private slots:
    // Mode 0 is online, where changes go out as requests. The offline tests switch to mode 3
    // themselves before they build an editor.
    void init()
    {
        g_workMode = 0;
        registerDevice();
    }
    void cleanup()
    {
        g_workMode = 0;
        // Some tests have removed the device already, so removing an unknown id has to be
        // harmless.
        g_deviceRegistry->removeDevDetail(kDev);
    }

    void chAecListsAndReference()
    {
        auto d = config();
        // Set before the editor is built, because the constructor fills the controls from the
        // block. Switched on at level 1 shows as entry 2, "2级".
        chAec(d.get())->setParamByte1(true);
        chAec(d.get())->setParamInt2(1);
        DspChAecForm form(nullptr, d.get(), kDev, 0, 0, true);
        QSignalSpy sent(&form, &DspBlockBaseForm::signal_sendMsg);
        // The name is made of channel 0, block 0 and 1 for the input side.
        QCOMPARE(form.objectName(), QStringLiteral("0_0_1"));
        // Twelve entries are off and 11 levels; the ANS list below has off and 4 levels.
        QCOMPARE(form.aecList()->count(), 12);
        QCOMPARE(form.aecList()->currentText(), QStringLiteral("2级"));
        QCOMPARE(form.ansList()->count(), 5);
        QCOMPARE(texts(form.agcList()), QStringList({"关闭", "开启"}));
        QCOMPARE(texts(form.refList()), QStringList({"None", "A1", "A2", "A3", "A4", "N1", "N2", "N3", "N4",
                                                     "OA1", "OA2", "ON1", "ON2"}));
        QCOMPARE(form.refList()->currentIndex(), 0);

        // Entry 10 less one for "None" and eight for the inputs is output 1, so the request must
        // carry both the output flag and channel 1.
        form.refList()->setCurrentIndex(10);
        QCOMPARE(sent.size(), 1);
        QJsonObject r = sentAt(sent, 0);
        QCOMPARE(r.value(QLatin1String("ops")).toString(), QStringLiteral("setBorderProc"));
        QCOMPARE(r.value(QLatin1String("blockFlag")).toString(), QStringLiteral("bf_in_ch_0_0"));
        QCOMPARE(lastObj(sent).value(QLatin1String("farFromOut")).toString(), QStringLiteral("1"));
        QCOMPARE(lastObj(sent).value(QLatin1String("farCh")).toString(), QStringLiteral("1"));
        form.refList()->setCurrentIndex(0);
        // "None" goes out as channel -1 on the input side, so the output flag from the earlier
        // pick has to be cleared as well.
        QCOMPARE(lastObj(sent).value(QLatin1String("farFromOut")).toString(), QStringLiteral("0"));
        QCOMPARE(lastObj(sent).value(QLatin1String("farCh")).toString(), QStringLiteral("-1"));

        form.aecList()->setCurrentIndex(0);
        QCOMPARE(lastObj(sent).value(QLatin1String("hasAec")).toString(), QStringLiteral("0"));
        QCOMPARE(lastObj(sent).value(QLatin1String("aecLevel")).toString(), QStringLiteral("0"));
        // Every change sends the full block and not only the changed value. keys() returns the
        // names sorted, so their order here is fixed.
        QCOMPARE(lastObj(sent).keys(), QStringList({"aecLevel", "ansLevel", "banMask", "farCh", "farFromOut",
                                                    "hasAec", "hasAgc", "hasAns"}));

        // A stored output reference selects its entry; a later pick of input 0 refreshes to entry 1.
        chAec(d.get())->setParamInt5(2);
        chAec(d.get())->setFarInput(false);
        form.updateUI();
        QCOMPARE(form.refList()->currentIndex(), 8 + 3);
        form.refList()->setCurrentIndex(1);
        // The refresh reads the block again, so this proves that the pick was stored there. Had
        // the old output flag stayed, channel 0 would show as entry 9.
        form.updateUI();
        QCOMPARE(form.refList()->currentIndex(), 1);
    }

    // The stored reference survives a change of another function when the list cannot show it.
    void chAecKeepsTheStoredReference_data()
    {
        QTest::addColumn<bool>("registered");
        QTest::addColumn<int>("farCh");
        QTest::addColumn<bool>("farInput");
        QTest::newRow("device gone from the registry") << false << 2 << false;
        QTest::newRow("input past the list") << true << 9 << true;
        QTest::newRow("output past the list") << true << 6 << false;
    }
    void chAecKeepsTheStoredReference()
    {
        QFETCH(bool, registered);
        QFETCH(int, farCh);
        QFETCH(bool, farInput);
        // Has to happen before the editor is built; init() has just registered the device.
        if (!registered)
            g_deviceRegistry->removeDevDetail(kDev);
        auto d = config();
        chAec(d.get())->setParamInt5(farCh);
        chAec(d.get())->setFarInput(farInput);
        DspChAecForm form(nullptr, d.get(), kDev, 0, 0, true);
        QSignalSpy sent(&form, &DspBlockBaseForm::signal_sendMsg);
        // Without the device the list has no entries and so no current text. With it, a channel
        // outside the list falls back to "None".
        QCOMPARE(form.refList()->currentText(), registered ? QStringLiteral("None") : QString());
        // Changing AGC sends the whole block, reference included. The reference must come from the
        // block: taken from the list it would go out as -1 and wipe the stored channel.
        form.agcList()->setCurrentIndex(1);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(lastObj(sent).value(QLatin1String("hasAgc")).toString(), QStringLiteral("1"));
        QCOMPARE(lastObj(sent).value(QLatin1String("farCh")).toString(), QString::number(farCh));
        QCOMPARE(lastObj(sent).value(QLatin1String("farFromOut")).toString(),
                 farInput ? QStringLiteral("0") : QStringLiteral("1"));
        QCOMPARE(chAec(d.get())->paramInt5(), farCh);
    }

    void chAecBanMaskAndLoad()
    {
        auto d = config();
        // 5 is binary 101. Bits 0 and 2 hide the AEC and ANS lists, and the clear bit 1 leaves AGC
        // in view.
        chAec(d.get())->setParamInt7(5);
        DspCpuUsage usage;
        usage.avg = 95;
        DspChAecForm form(nullptr, d.get(), kDev, 0, 0, true);
        // The editor keeps the pointer, so later changes of usage.avg take effect without another
        // call. The usage object is declared first and therefore outlives the editor.
        form.setCpuUsage(&usage);
        // A child widget counts as hidden until its parent is shown, so the check on the AGC list
        // needs this call.
        form.show();
        QVERIFY(form.aecList()->isHidden());
        QVERIFY(form.ansList()->isHidden());
        QVERIFY(!form.agcList()->isHidden());
        QSignalSpy sent(&form, &DspBlockBaseForm::signal_sendMsg);
        QSignalSpy tips(&form, &DspBlockBaseForm::signal_showTips);

        // At a load of 95 the switch-on is refused: the list goes back to off, the block stays as
        // it was, nothing is sent and one tip appears. Putting the list back must not raise a
        // second tip.
        form.ansList()->setCurrentIndex(1);
        QCOMPARE(form.ansList()->currentIndex(), 0);
        QVERIFY(!chAec(d.get())->hasAns());
        QCOMPARE(sent.size(), 0);
        QCOMPARE(tips.size(), 1);
        QCOMPARE(tips.at(0).at(0).toString(), QStringLiteral("Cpu is up limit, please reduce functions"));
        QCOMPARE(tips.at(0).at(1).toBool(), false);

        // A function already on changes level; switching off is never refused.
        chAec(d.get())->setHasAns(true);
        // Brings the list in line with the block. The load is still 95, but from entry 1 to entry
        // 3 is only a level change, and entry 3 carries level 2.
        form.updateUI();
        form.ansList()->setCurrentIndex(3);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(lastObj(sent).value(QLatin1String("ansLevel")).toString(), QStringLiteral("2"));
        form.ansList()->setCurrentIndex(0);
        QCOMPARE(sent.size(), 2);

        // Bypass off refused at 91, sent at 90.
        chAec(d.get())->setBypass(true);
        form.updateUI();
        usage.avg = 91;
        form.bypassButton()->click();
        // The click has already toggled the button, so the editor has to press it in again to show
        // that the block is still bypassed.
        QVERIFY(form.bypassButton()->isChecked());
        QCOMPARE(sent.size(), 2);
        usage.avg = 90;
        form.bypassButton()->click();
        QCOMPARE(sentAt(sent, 2).value(QLatin1String("ops")).toString(),
                 QStringLiteral("setBorderProcBypass"));
    }

    void chAecOfflineChangesTheBlockOnly()
    {
        g_workMode = 3;
        auto d = config();
        // The offline device names one analog and four network inputs and no outputs, so the list
        // mixes real and default names.
        Device_t dev;
        dev.phyRxChNameList = QStringList{"L1"};
        dev.rxChNameList = QStringList{"R1", "R2", "R3", "R4"};
        DspChAecForm form(nullptr, d.get(), kDev, 0, 0, true);
        QCOMPARE(form.refList()->count(), 0); // empty until the offline device comes
        form.setOfflineDevAndUpdate(&dev);
        // Entry 2 is input 1, an analog channel without a name. Entry 5 is input 4, the first
        // network input, and entry 9 is output 0.
        QCOMPARE(form.refList()->itemText(2), QStringLiteral("In-2"));
        QCOMPARE(form.refList()->itemText(5), QStringLiteral("R1"));
        QCOMPARE(form.refList()->itemText(9), QStringLiteral("Out-1"));
        QSignalSpy sent(&form, &DspBlockBaseForm::signal_sendMsg);
        QSignalSpy synced(&form, &DspBlockBaseForm::signal_syncLinkChannel);
        // The starting state is read and not assumed; the test only asks that the click turns it
        // over.
        const bool bypass = chAec(d.get())->isBypass();
        form.refList()->setCurrentIndex(3);
        form.bypassButton()->click();
        QCOMPARE(sent.size(), 0);
        // One signal per change: the reference and the bypass.
        QCOMPARE(synced.size(), 2);
        QCOMPARE(chAec(d.get())->paramInt5(), 2);
        QVERIFY(chAec(d.get())->isFarInput());
        QCOMPARE(chAec(d.get())->isBypass(), !bypass);
    }

    void duckerControls()
    {
        auto d = config();
        DspDuckerForm form(nullptr, d.get(), kDev, 1, 0, true);
        QSignalSpy sent(&form, &DspBlockBaseForm::signal_sendMsg);
        QCOMPARE(form.trigBox()->value(), -60.0);
        // (-60 + 80) * 10 = 200 for the trigger. The duck fader also stands at 200, as (-40 + 60)
        // * 10, because its floor is 20 dB higher.
        QCOMPARE(form.trigSlider()->value(), 200);
        QCOMPARE(form.duckBox()->value(), -40.0);
        QCOMPARE(form.duckSlider()->value(), 200);
        QCOMPARE(form.holdBox()->value(), 2000.0);
        QCOMPARE(form.attackSlider()->value(), 1);
        QCOMPARE(form.releaseBox()->value(), 1000.0);
        QCOMPARE(form.refList()->currentText(), QStringLiteral("None"));
        // "None" and the eight inputs. Unlike the echo-cancellation reference, this one cannot be
        // an output, so the request has no output flag.
        QCOMPARE(form.refList()->count(), 9); // inputs only

        // The spin box reaches further than the fader, which stops at 300, or -50 dB. The stopped
        // fader must not write its own value back, so the request still says -20.
        form.trigBox()->setValue(-20.0);
        QCOMPARE(form.trigSlider()->value(), 300);
        QCOMPARE(lastObj(sent).value(QLatin1String("trigDb")).toString(), QStringLiteral("-20"));
        // A move of the fader does set the box: 299 / 10 - 80 = -50.1.
        form.trigSlider()->setValue(299);
        QCOMPARE(lastObj(sent).value(QLatin1String("trigDb")).toString(), QStringLiteral("-50.1"));
        QCOMPARE(form.trigBox()->value(), -50.1);
        form.duckSlider()->setValue(355);
        QCOMPARE(lastObj(sent).value(QLatin1String("duckDb")).toString(), QStringLiteral("-24.5"));
        form.holdBox()->setValue(120.0);
        QCOMPARE(form.holdSlider()->value(), 120);
        form.refList()->setCurrentIndex(2);
        QCOMPARE(lastObj(sent).value(QLatin1String("refCh")).toString(), QStringLiteral("1"));
        form.refList()->setCurrentIndex(0);
        // The last request is compared as a whole, which shows that the earlier edits are still in
        // it and that untouched values keep their defaults.
        const QJsonObject last = sentAt(sent, sent.size() - 1);
        QCOMPARE(last.value(QLatin1String("obj")).toObject(), QJsonObject({{"attackMs", "1"},
                                                                           {"duckDb", "-24.5"},
                                                                           {"holdMs", "120"},
                                                                           {"refCh", "-1"},
                                                                           {"releaseMs", "1000"},
                                                                           {"trigDb", "-50.1"}}));
        QCOMPARE(last.value(QLatin1String("blockFlag")).toString(), QStringLiteral("bf_in_ch_1_0"));
        QCOMPARE(last.value(QLatin1String("portIndex")).toString(), QStringLiteral("1"));
    }

    void duckerMeters_data()
    {
        QTest::addColumn<QJsonValue>("gain");
        QTest::addColumn<int>("reduce");
        // The meter shows 20 * log10(gain), rounded: 0.5 gives -6.02 and so -6, 0.9 gives -0.92
        // and so -1. A gain above 1 would be positive and stops at 0, and a gain of 0 or no number
        // at all goes to the floor of -60.
        QTest::newRow("0.5") << QJsonValue("0.5") << -6;
        QTest::newRow("0.9") << QJsonValue("0.9") << -1;
        QTest::newRow("above 1 clamps") << QJsonValue("1.2") << 0;
        QTest::newRow("0") << QJsonValue("0") << -60;
        QTest::newRow("no usable gain") << QJsonValue("x") << -60;
        QTest::newRow("empty gain") << QJsonValue("") << -60;
        // An undefined value put into a QJsonObject leaves the key out, so this row sends a reply
        // without "gain".
        QTest::newRow("no gain") << QJsonValue(QJsonValue::Undefined) << -60;
        QTest::newRow("gain as a JSON number") << QJsonValue(0.5) << -6;
    }
    void duckerMeters()
    {
        QFETCH(QJsonValue, gain);
        QFETCH(int, reduce);
        auto d = config();
        DspDuckerForm form(nullptr, d.get(), kDev, 1, 0, true);
        QSignalSpy sent(&form, &DspBlockBaseForm::signal_sendMsg);
        // Called directly so that the test need not wait for a timer.
        form.slot_getVolumeTimeout();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sentAt(sent, 0).value(QLatin1String("ops")).toString(),
                 QStringLiteral("getBorderProcStatus"));
        // A meter that shows something else first: the reply must move it.
        const QJsonObject earlier{{"gain", reduce == -1 ? "0.5" : "0.9"}};
        // The first reply moves the meter to -1, or to -6 in the rows that expect -1. The second
        // carries the gain under test, so a reply that is wrongly ignored leaves the wrong value
        // on show.
        for (const QJsonObject &obj : {earlier, QJsonObject{{"gain", gain}}})
            form.handleMessage(reply({{"ops", "getBorderProcStatus"},
                                      {"result", "succ"},
                                      {"blockFlag", "bf_in_ch_1_0"},
                                      {"obj", obj}}));
        QCOMPARE(form.reduceMeter()->value(), reduce);
        QCOMPARE(form.reduceLabel()->text(), QString::number(reduce));
        // The levels are listed by input, and this editor sits on input 1. It must pick "-inf",
        // shown as the floor of -60; reading entry 0 would show 0.
        form.handleMessage(reply({{"ops", "getVolumeDb"}, {"inArr", QJsonArray{"0", "-inf"}}}));
        QCOMPARE(form.volumeMeter()->value(), -60);
        QCOMPARE(form.volumeLabel()->text(), QStringLiteral("-60"));
    }

    void duckerWithoutTheDevice()
    {
        g_deviceRegistry->removeDevDetail(kDev);
        auto d = config();
        ducker(d.get())->setParamInt6(3);
        DspDuckerForm form(nullptr, d.get(), kDev, 1, 0, true);
        QSignalSpy sent(&form, &DspBlockBaseForm::signal_sendMsg);
        // Here the list keeps its "None" entry without a device, unlike the echo-cancellation
        // editor, whose list is then empty.
        QCOMPARE(form.refList()->count(), 1);
        form.attackSlider()->setValue(5);
        // The list can only show "None", yet the request must still carry the stored input 3 and
        // not -1.
        QCOMPARE(lastObj(sent).value(QLatin1String("refCh")).toString(), QStringLiteral("3"));
    }

    void nodeEditorIdentityAndLook()
    {
        auto d = config();
        // The last two arguments are the node and the function: 0 for AEC, 1 for AGC, 2 for ANS.
        // Several editors can thus share one node, each with its own flag, size and visible list.
        DspAecForm aec(nullptr, d.get(), kDev, 0, 0);
        DspAecForm agc(nullptr, d.get(), kDev, 0, 1);
        QCOMPARE(agc.objectName(), QStringLiteral("AEC_0_1"));
        QCOMPARE(agc.blockFlag(), QStringLiteral("aec_index_0_1"));
        QCOMPARE(agc.size(), QSize(130, 200));
        QCOMPARE(aec.size(), QSize(600, 200));
        // isVisible() is true only when the parent is on screen too, so both editors are shown
        // first.
        agc.show();
        aec.show();
        QVERIFY(agc.agcList()->isVisible());
        QVERIFY(!agc.aecList()->isVisible());
        QVERIFY(!agc.ansList()->isVisible());
        QVERIFY(aec.aecList()->isVisible());
        // Input 4 is the first one after the four analog inputs, so it takes the first network
        // name.
        QCOMPARE(aec.checkBox(true, 4)->text(), QStringLiteral("N1"));
        QVERIFY(aec.checkBox(true, 0)->isChecked());
        QVERIFY(!aec.checkBox(false, 0)->isChecked());
        // There are eight inputs, so index 8 has no box and the result is null.
        QVERIFY(!aec.checkBox(true, 8));
    }

    // The node editor's near- and far-end titles show whole above their rows of boxes, as the
    // editor's frame scales it for a 1920 x 1080 and a 1366 x 768 screen.
    void nodeEditorTitlesShowWhole_data()
    {
        QTest::addColumn<double>("scale"); // newAdjScale and newAdjFontScale at 96 DPI
        QTest::newRow("1920x1080") << 1.0;
        QTest::newRow("1366x768") << 0.711;
    }

    void nodeEditorTitlesShowWhole()
    {
        QFETCH(double, scale);
        const double oldScale = newAdjScale;
        const double oldFontScale = newAdjFontScale;
        // Set before the editor and its frame are built, so that both are laid out at this scale.
        // The old values go back at the end, since other tests share these globals.
        newAdjScale = newAdjFontScale = scale;
        auto d = config();
        auto *aec = new DspAecForm(nullptr, d.get(), kDev, 0, 0);
        {
            // The inner block ends the life of the frame before the old scales are put back.
            CDragWidget frame(nullptr, aec, QPoint(), QStringLiteral("AEC_1"));
            frame.show();
            // The positions read below are settled only once the window is on screen.
            QVERIFY(QTest::qWaitForWindowExposed(&frame));
            // These are the object names inside the editor. Renaming a box there makes findChild
            // return null, and the check below then fails with the name it looked for.
            for (const char *name : {"groupBox", "groupBox_2"}) {
                auto *box = aec->findChild<QGroupBox *>(QLatin1String(name));
                QVERIFY2(box && box->isVisible(), name);
                const QFontMetrics fm = box->fontMetrics();
                // Where the box draws its title, as its style places it.
                QStyleOptionGroupBox opt;
                // QGroupBox fills its own style option in a protected method, so the test repeats
                // the parts that matter. initFrom() copies only what all widgets share; title,
                // line width and sub-controls are added by hand.
                opt.initFrom(box);
                opt.text = box->title();
                opt.lineWidth = 1;
                opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
                const QRect title =
                    box->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, box);
                // The title must not start above the box and must be at least one line of its font
                // high, or the letters would be cut.
                QVERIFY2(title.top() >= 0 && title.height() >= fm.height(),
                         qPrintable(QStringLiteral("title at %1, %2 px high, its font %3 px")
                                        .arg(title.top()).arg(title.height()).arg(fm.height())));
                // Only direct children are compared, because their geometry is in the coordinates
                // of the box, as the title rectangle is. Hidden children may overlap it.
                for (QWidget *inside : box->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
                    QVERIFY2(!inside->isVisible() || !inside->geometry().intersects(title),
                             qPrintable(QStringLiteral("%1 over the title of %2 (%3 px high, row at %4)")
                                            .arg(inside->objectName(), box->objectName())
                                            .arg(fm.height())
                                            .arg(inside->y())));
                }
                QVERIFY(title.width() <= box->width());
            }
        }
        newAdjScale = oldScale;
        newAdjFontScale = oldFontScale;
    }

    void nodeEditorSendsTheWholeNode()
    {
        auto d = config();
        DspCpuUsage usage;
        DspAecForm aec(nullptr, d.get(), kDev, 0, 0);
        aec.setCpuUsage(&usage);
        QSignalSpy sent(&aec, &DspAecForm::signal_sendMsg);
        // One tick changes one far-end entry, but the request carries both arrays in full,
        // including the near-end input set by config().
        aec.checkBox(false, 5)->setChecked(true);
        QCOMPARE(sent.size(), 1);
        const QJsonObject r = sentAt(sent, 0);
        QCOMPARE(r.value(QLatin1String("ops")).toString(), QStringLiteral("setNodeData"));
        QCOMPARE(r.value(QLatin1String("nodeId")).toString(), QStringLiteral("3"));
        QCOMPARE(r.value(QLatin1String("blockFlag")).toString(), QStringLiteral("aec_index_0_0"));
        QCOMPARE(lastObj(sent).value(QLatin1String("farArr")).toArray(),
                 QJsonArray({"0", "0", "0", "0", "0", "1", "0", "0"}));
        QCOMPARE(lastObj(sent).value(QLatin1String("nearArr")).toArray(),
                 QJsonArray({"1", "0", "0", "0", "0", "0", "0", "0"}));

        // Switching on at 91 is refused and the list goes back; a level change of a function
        // already on is sent.
        usage.avg = 91;
        QSignalSpy tips(&aec, &DspAecForm::signal_showTips);
        aec.aecList()->setCurrentIndex(1);
        QCOMPARE(aec.aecList()->currentIndex(), 0);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(tips.size(), 1);
        // Set in the node without a refresh, so the list still shows off. The change to entry 3
        // passes at a load of 91 because the editor asks the node, not the list, whether the
        // function was on.
        d->aecNodes()->at(0)->setHasAec(true);
        aec.aecList()->setCurrentIndex(3);
        QCOMPARE(sent.size(), 2);
        QCOMPARE(lastObj(sent).value(QLatin1String("aecLevel")).toString(), QStringLiteral("2"));
        // The refusal rebuilt the rows: the far box of input 5 still reads from the node.
        QVERIFY(aec.checkBox(false, 5)->isChecked());
    }

    void nodeEditorFailTipOnlyForItsOwnFlag()
    {
        auto d = config();
        DspAecForm aec(nullptr, d.get(), kDev, 0, 0);
        // A second editor on the same node, for function 2. Both receive the same replies and have
        // to tell them apart by the flag.
        DspAecForm ans(nullptr, d.get(), kDev, 0, 2);
        QSignalSpy aecTips(&aec, &DspAecForm::signal_showTips);
        QSignalSpy ansTips(&ans, &DspAecForm::signal_showTips);
        const QString fail =
            reply({{"ops", "setNodeData"}, {"result", "fail"}, {"blockFlag", "aec_index_0_2"}});
        aec.handleMessage(fail);
        ans.handleMessage(fail);
        // Neither a success nor a text that is not JSON may raise a tip, so the count of one below
        // comes from the failure alone.
        ans.handleMessage(
            reply({{"ops", "setNodeData"}, {"result", "succ"}, {"blockFlag", "aec_index_0_2"}}));
        ans.handleMessage(QStringLiteral("not json"));
        QCOMPARE(aecTips.size(), 0);
        QCOMPARE(ansTips.size(), 1);
        QCOMPARE(ansTips.at(0).at(0).toString(), QStringLiteral("设置失败"));
    }

    void nodeEditorBadLists()
    {
        // Short names show the diagram's defaults; a node list shorter than the inputs ignores
        // the boxes it has no entry for; no node at all sends nothing.
        registerDevice({"A1"});
        auto d = config();
        // The node now has entries for inputs 0 to 2 only, while the editor still draws a box for
        // each of the eight inputs.
        d->aecNodes()->at(0)->initArrays(3);
        DspAecForm aec(nullptr, d.get(), kDev, 0, 0);
        QSignalSpy sent(&aec, &DspAecForm::signal_sendMsg);
        QCOMPARE(aec.checkBox(true, 1)->text(), QStringLiteral("In-2"));
        // Index 6 has no entry in the node, so nothing may be written or sent. Index 2 below is
        // the last one that has.
        aec.checkBox(true, 6)->setChecked(true);
        QCOMPARE(sent.size(), 0);
        aec.checkBox(true, 2)->setChecked(true);
        QCOMPARE(sent.size(), 1);

        // A new configuration has an empty node list. The editor must still open and let its AGC
        // list be changed.
        auto empty = std::make_unique<CDeviceDspData>();
        DspAecForm none(nullptr, empty.get(), kDev, 0, 1);
        QSignalSpy noneSent(&none, &DspAecForm::signal_sendMsg);
        none.agcList()->setCurrentIndex(1);
        QCOMPARE(noneSent.size(), 0);
    }

    void nodeEditorOffline()
    {
        g_workMode = 3;
        auto d = config();
        Device_t dev;
        dev.phyRxChNameList = QStringList{"L1", "L2", "L3", "L4"};
        DspAecForm aec(nullptr, d.get(), kDev, 0, 0);
        // Offline there are no boxes until setOfflineDev() supplies the names, so it has to be
        // called before a box is used.
        QVERIFY(!aec.checkBox(true, 0));
        aec.setOfflineDev(&dev);
        QCOMPARE(aec.checkBox(false, 3)->text(), QStringLiteral("L4"));
        QSignalSpy sent(&aec, &DspAecForm::signal_sendMsg);
        QSignalSpy refresh(&aec, &DspAecForm::signal_refreshUi);
        aec.checkBox(false, 3)->setChecked(true);
        aec.aecList()->setCurrentIndex(4);
        QCOMPARE(sent.size(), 0);
        // Offline a change goes into the node and raises one refresh signal in place of a request:
        // one for the box and one for the list.
        QCOMPARE(refresh.size(), 2);
        QCOMPARE(d->aecNodes()->at(0)->farAt(3), 1);
        // Entry 4 is level 3, counted as in the channel editor.
        QCOMPARE(d->aecNodes()->at(0)->getAecLevel(), 3);
    }
};

// These tests create real widgets and so need a full QApplication, unlike the tests of the rules
// alone.
QTEST_MAIN(TestAecEditors)
#include "tst_aeceditors.moc"
