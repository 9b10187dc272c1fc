// The automixer strip and node editor as widgets: a word shown reports nothing, each edit reports
// once, the editor sends the whole node (and nothing offline), refuses Gate under load, follows
// its own replies only, and the selection panel fills the node's slots on Conform.

#include "core/appmode.h"
#include "core/deviceregistry.h"
#include "dsp/editors/core/automixrules.h"
#include "dsp/editors/dspautomixchform.h"
#include "dsp/editors/dspautomixform.h"
#include "dsp/model/automixmask.h"
#include "dsp/model/automixnodedata.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/window/core/dspcpuusage.h"
#include "modalcatcher.h"
#include "offline/offlinedevice.h"
#include "waitlimits.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSlider>
#include <QtTest>

#include <cmath>

namespace {

// Id under which putDevice registers its one device. A form built with this id shows that entry's
// channel names and follows its version.
const QString kDev = QStringLiteral("AMX-1");

// Numbers start at 1 while channel indexes start at 0, so names("Mic ", 8) gives "Mic 1" to "Mic
// 8" and input 1 is "Mic 2".
QStringList names(const QString &prefix, int n)
{
    QStringList l;
    for (int i = 0; i < n; ++i)
        l << prefix + QString::number(i + 1);
    return l;
}

// Replaces the whole registry, so a second call in one test swaps the device rather than adding
// another. The write lock is held until return, and the entry must be in place before a form that
// uses it is built.
void putDevice(const QString &version)
{
    QWriteLocker lock(&g_deviceRegistry->lock);
    g_deviceRegistry->devDetailList.clear();
    s_dev_detail d;
    d.devId = kDev;
    d.version = version;
    d.phyRxChNameList = names(QStringLiteral("Mic "), 8);
    d.rxChNameList = names(QStringLiteral("Net "), 16);
    g_deviceRegistry->devDetailList.append(d);
}

// 8 analog and 16 network inputs; two automixers, the first with 4 slots on inputs 0 and 1.
struct Config
{
    // The node model each form under test edits. Tests declare it before the form, so it is
    // destroyed after the form that holds a pointer to it.
    CDeviceDspData data;
    Config()
    {
        data.deviceInfo()->chNumIn = 24;
        data.deviceInfo()->chNumOut = 2;
        data.setI2sChInNum(8);
        data.setNetChInNum(16);
        // Both nodes get the same four slots, two filled and two empty. That is why the forms
        // below show two strips and the selection counter runs to 4.
        for (int k = 0; k < 2; ++k) {
            auto *node = new AutomixNodeData;
            node->setMaskList(
                {automixDefaultMask(0), automixDefaultMask(1), kAutomixEmptySlotMask, kAutomixEmptySlotMask});
            data.automixNodes()->append(node);
        }
    }
    AutomixNodeData *node(int k) { return data.automixNodes()->at(k); }
};

// The first argument of the recorded signal is the JSON text. Text that does not parse gives an
// empty object, so a later comparison fails instead of crashing. The index must be below
// spy.size().
QJsonObject sentObject(const QSignalSpy &spy, int i)
{
    return QJsonDocument::fromJson(spy.at(i).at(0).toString().toUtf8()).object();
}

// Keeps the messages with the given ops, in sending order. The form also polls on a timer, so a
// plain count of its messages would depend on how long a test takes.
QList<QJsonObject> sentOps(const QSignalSpy &spy, const char *ops)
{
    QList<QJsonObject> out;
    for (int i = 0; i < spy.size(); ++i) {
        const QJsonObject o = sentObject(spy, i);
        if (o.value(QLatin1String("ops")).toString() == QLatin1String(ops))
            out << o;
    }
    return out;
}

} // namespace

// Qt Test runs each private slot as a test, except init(), which it calls before every test and
// every data row, and the _data slots, which supply the rows.
class TestAutomixForms : public QObject
{
    Q_OBJECT

private slots:
    // g_workMode is global and the offline test sets it to 3. A failed QCOMPARE leaves that test
    // before its own reset, so the mode is put back here for the next one.
    void init()
    {
        g_workMode = 0;
        putDevice(QStringLiteral("3.1.10"));
    }

    void stripShowsWithoutReporting()
    {
        DspAutomixChForm strip;
        QSignalSpy spy(&strip, &DspAutomixChForm::signal_updateMask);
        // The member resolveMask shows a word in the controls. The free function of the same name,
        // used further down, decodes a word into its fields.
        strip.resolveMask(automixDefaultMask(3));
        QCOMPARE(strip.cb_chPos->currentIndex(), 1);
        QCOMPARE(strip.cb_priority->currentIndex(), 10);
        QCOMPARE(strip.ds_gain->value(), 0.0);
        // The slider counts tenths of a dB from -60, so position = (dB + 60) * 10: 0 dB is 600,
        // -60 dB is 0 and 12 dB is 720.
        QCOMPARE(strip.sld_gain->value(), 600);
        for (QPushButton *b : {strip.pb_bypass, strip.pb_alwaysOn, strip.pb_preMute, strip.pb_postMute})
            QVERIFY(!b->isChecked());
        QCOMPARE(strip.chId(), 3);
        // Showing the word moved several controls, and none of those changes may come out as an
        // edit. Otherwise loading a node would send it straight back.
        QCOMPARE(spy.size(), 0);

        strip.sld_gain->setValue(0);
        QCOMPARE(strip.ds_gain->value(), -60.0);
        // The slider also moves the spin box, yet the pair reports once. Without a guard between
        // the two, one edit would send two messages.
        QCOMPARE(spy.size(), 1);
        QCOMPARE(resolveMask(spy.last().at(0).toLongLong()).gain, -600);
        strip.ds_gain->setValue(12.0);
        QCOMPARE(strip.sld_gain->value(), 720);
        QCOMPARE(spy.size(), 2);
        // 2.3 is 22.99... times ten in binary: still 23 tenths.
        strip.ds_gain->setValue(2.3);
        QCOMPARE(resolveMask(spy.last().at(0).toLongLong()).gain, 23);

        // Bits above the channel are dropped by the next edit.
        strip.resolveMask(automixDefaultMask(5) | (qint64(1) << 40));
        // Bypass is bit 17 of the word. The expected value holds only the default word and that
        // bit, so bit 40 must not survive the click.
        strip.pb_bypass->click();
        QCOMPARE(spy.last().at(0).toLongLong(), automixDefaultMask(5) | (qint64(1) << 17));
    }

    void stripMeterAndGate()
    {
        DspAutomixChForm strip;
        strip.setLevelDb(0);
        QCOMPARE(strip.sld_volume->value(), 600);
        // The meter uses the scale (dB + 60) * 10 held to 0..600: -75 would give -150 and shows as
        // 0. For 1e12 the product does not fit an int, so the limit has to apply before the
        // conversion.
        strip.setLevelDb(-75);
        QCOMPARE(strip.sld_volume->value(), 0);
        strip.setLevelDb(1e12); // a wild report stays on the scale
        QCOMPARE(strip.sld_volume->value(), 600);
        strip.setOpenState(2);
        const QString open = strip.lab_openState->text();
        // State 7 must leave the text that state 2 gave, while state 0 must change it.
        strip.setOpenState(7);
        QCOMPARE(strip.lab_openState->text(), open);
        strip.setOpenState(0);
        QVERIFY(strip.lab_openState->text() != open);
        strip.setShareMode(true);
        // isHidden() rather than isVisible(): the strip is never shown here, so isVisible() would
        // be false for every child and prove nothing.
        QVERIFY(strip.pb_alwaysOn->isHidden());
        QVERIFY(strip.lab_openState->isHidden());
    }

    void setChannelsButtonFollowsTheVersion_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("shown");
        // The button appears from 3.1.3 on. 3.1.10 sorts before 3.1.3 as text, so it passes only
        // if the parts are compared as numbers. 3.2 covers a version with two parts, and 2.9.99
        // shows that a lower major number decides before the rest.
        QTest::newRow("3.1.10") << "3.1.10" << true;
        QTest::newRow("3.1.3") << "3.1.3" << true;
        QTest::newRow("3.2") << "3.2" << true;
        QTest::newRow("3.1.2") << "3.1.2" << false;
        QTest::newRow("2.9.99") << "2.9.99" << false;
    }

    void setChannelsButtonFollowsTheVersion()
    {
        QFETCH(QString, version);
        QFETCH(bool, shown);
        // Replaces the entry made by init(). It has to come before the form, whose button is
        // checked right after construction.
        putDevice(version);
        Config c;
        DspAutomixForm form(nullptr, &c.data, kDev, 1);
        QCOMPARE(!form.pb_setchannels->isHidden(), shown);
        // The last constructor argument is the automixer's index from 0, and it appears unchanged
        // in the object name and the block flag. The nodeId in messages is that index plus 1.
        QCOMPARE(form.objectName(), QStringLiteral("AutoMixer_1"));
        QCOMPARE(form.blockFlag(), QStringLiteral("automixer_index_1"));
        QCOMPARE(form.strips().size(), 2);
        QCOMPARE(form.strips().at(1)->lab_chName->text(), QStringLiteral("Mic 2"));
    }

    void parameterEditsSendTheWholeNode()
    {
        Config c;
        DspCpuUsage usage;
        DspAutomixForm form(nullptr, &c.data, kDev, 0);
        // The form keeps looking at this object, so the test steers it by changing usage.avg
        // later. usage is declared before the form and therefore outlives it.
        form.setCpuUsage(&usage);
        QSignalSpy sent(&form, &DspAutomixForm::signal_sendMsg);
        QSignalSpy tips(&form, &DspAutomixForm::signal_showTips);

        // Mode 1 is Gate. At 91 it is refused: the combo box returns to 0, the node keeps its
        // mode, one tip appears and no node is sent. At 90 the same choice goes through, so 90 is
        // the last value allowed.
        usage.avg = 91;
        form.cb_mode->setCurrentIndex(1);
        QCOMPARE(form.cb_mode->currentIndex(), 0);
        QCOMPARE(c.node(0)->getMode(), 0);
        QCOMPARE(tips.size(), 1);
        QVERIFY(sentOps(sent, "setNodeData").isEmpty());
        usage.avg = 90;
        form.cb_mode->setCurrentIndex(1);
        QCOMPARE(c.node(0)->getMode(), 1);
        QVERIFY(form.cover_gate->isHidden());
        QVERIFY(!form.strips().first()->pb_alwaysOn->isHidden());

        form.sld_trigDb->setValue(0);
        QCOMPARE(form.ds_trigDb->value(), -100.0);
        // Scales differ between sliders: 700 is 0 dB for decay but -30 dB for duck, where position
        // = (dB + 100) * 10, so -20 dB gives 800.
        form.sld_decayDb->setValue(700);
        QCOMPARE(c.node(0)->getDecayDb(), 0.0f);
        QCOMPARE(form.sld_duckDb->value(), 700); // the node's -30 dB
        form.ds_duckDb->setValue(-20.0);
        QCOMPARE(form.sld_duckDb->value(), 800);
        const QList<QJsonObject> sets = sentOps(sent, "setNodeData");
        // Four accepted edits, four messages: mode, trigger, decay and duck. The refused mode
        // change adds none, and a slider with its spin box counts once.
        QCOMPARE(sets.size(), 4);
        const QJsonObject last = sets.last();
        QCOMPARE(last.value("nodeId").toString(), QStringLiteral("1"));
        QCOMPARE(last.value("blockFlag").toString(), QStringLiteral("automixer_index_0"));
        const QJsonObject obj = last.value("obj").toObject();
        QCOMPARE(obj.size(), 14);
        // Parameters travel as text, even the numeric ones, so the comparisons are with strings.
        // The trigger edit made earlier is still in this last message because each one carries the
        // whole node.
        QCOMPARE(obj.value("mode").toString(), QStringLiteral("1"));
        QCOMPARE(obj.value("trigDb").toString(), QStringLiteral("-100"));
        QCOMPARE(obj.value("maskArr").toArray().size(), 4);
        // Share is never refused.
        usage.avg = 99;
        form.cb_mode->setCurrentIndex(0);
        QCOMPARE(c.node(0)->getMode(), 0);
        QVERIFY(form.cover_share->isHidden());
    }

    void stripReportStoresItsChannel()
    {
        Config c;
        DspAutomixForm form(nullptr, &c.data, kDev, 0);
        QSignalSpy sent(&form, &DspAutomixForm::signal_sendMsg);
        DspAutomixChForm *strip = form.strips().at(1);
        QCOMPARE(strip->objectName(), QStringLiteral("ch_1"));
        strip->pb_preMute->click();
        // Pre-mute is bit 18. The strip reports the full word, and the form stores it in the slot
        // of that channel and sends all slots, so the change is looked for at index 1 of both
        // lists.
        const qint64 word = automixDefaultMask(1) | (qint64(1) << 18);
        QCOMPARE(c.node(0)->getMaskList().at(1), word);
        const QList<QJsonObject> sets = sentOps(sent, "setNodeData");
        QCOMPARE(sets.size(), 1);
        QCOMPARE(sets.first().value("obj").toObject().value("maskArr").toArray().at(1).toString(),
                 QString::number(word));
    }

    void repliesOfThisNodeOnly()
    {
        Config c;
        DspAutomixForm form(nullptr, &c.data, kDev, 0);
        QSignalSpy tips(&form, &DspAutomixForm::signal_showTips);
        // Gives the second strip a known text first, so that the short reply below can be seen to
        // leave it alone.
        form.strips().at(1)->setOpenState(1);
        const QString asked = form.strips().at(1)->lab_openState->text();
        form.handleMessage(
            R"({"arr":["2"],"blockFlag":"automixer_index_0","ops":"getAutomixActive","result":"succ"})");
        QCOMPARE(form.strips().at(1)->lab_openState->text(), asked); // fewer elements: others keep theirs
        // Three values for two strips: the third has no strip and must do no harm. On the meter
        // scale -6 dB is 540 and -12 dB is 480.
        form.handleMessage(
            R"({"arr":["-6","-12","-18"],"blockFlag":"automixer_index_0","ops":"getAutomixVolumeDbPost","result":"succ"})");
        QCOMPARE(form.strips().at(0)->sld_volume->value(), 540);
        QCOMPARE(form.strips().at(1)->sld_volume->value(), 480);
        // A failure for the other automixer raises no tip here. The same result under this form's
        // own block flag raises one, whose second argument is false.
        form.handleMessage(R"({"blockFlag":"automixer_index_1","ops":"setNodeData","result":"fail"})");
        QCOMPARE(tips.size(), 0);
        form.handleMessage(R"({"blockFlag":"automixer_index_0","ops":"getAutomixActive","result":"fail"})");
        QCOMPARE(tips.size(), 1);
        QCOMPARE(tips.first().at(1).toBool(), false);
    }

    void pollsEvery250ms()
    {
        Config c;
        DspAutomixForm form(nullptr, &c.data, kDev, 1);
        QSignalSpy sent(&form, &DspAutomixForm::signal_sendMsg);
        // Waits for a count and not for a fixed time, so a slow machine does not fail the test.
        // Each round asks for the levels first and the open states second.
        QTRY_VERIFY_WITH_TIMEOUT(sent.size() >= 2, WaitLimits::generousMs());
        QCOMPARE(sentObject(sent, 0), QJsonObject({{"blockFlag", "automixer_index_1"},
                                                   {"nodeId", "2"},
                                                   {"ops", "getAutomixVolumeDbPost"},
                                                   {"uiTag", "dspUiTag"}}));
        QCOMPARE(sentObject(sent, 1).value("ops").toString(), QStringLiteral("getAutomixActive"));
    }

    void selectionPanelFillsTheSlots()
    {
        Config c;
        DspAutomixForm form(nullptr, &c.data, kDev, 1);
        // isVisible() on a child is true only while its window is shown, so the panel checks below
        // need this call.
        form.show();
        QSignalSpy sent(&form, &DspAutomixForm::signal_sendMsg);
        form.pb_setchannels->click();
        QVERIFY(form.wid_setchannels->isVisible());
        // Inputs of automixer 1: 24 device inputs and the first automixer's output.
        QCOMPARE(form.chButtons.at(24)->isVisible(), true);
        // Inputs 0 to 23 belong to the device and 24 is the output of automixer 0, so 25 is the
        // first button without a source.
        QCOMPARE(form.chButtons.at(25)->isVisible(), false);
        QVERIFY(form.chAllButtons.at(1)->isVisible());
        QVERIFY(!form.chAllButtons.at(2)->isVisible());
        QVERIFY(form.chButtons.at(0)->isChecked());
        form.chButtons.at(0)->click(); // drop inputs 0 and 1
        form.chButtons.at(1)->click();
        // Input 20 is chosen before input 3, but the list and the saved slots come out in
        // ascending input order.
        form.chButtons.at(20)->click(); // "21"
        form.chButtons.at(3)->click();  // "4"
        QCOMPARE(form.lab_selnum->text(), QStringLiteral("2/4"));
        QCOMPARE(form.lv_selch->model()->index(0, 0).data().toString(), QStringLiteral("4 Mic 4"));
        // The label is the input number from 1, then its name. Index 20 lies past the 8 analog
        // inputs, 20 - 8 = 12, which is the thirteenth network name.
        QCOMPARE(form.lv_selch->model()->index(1, 0).data().toString(), QStringLiteral("21 Net 13"));
        form.pb_save->click();
        QVERIFY(!form.wid_setchannels->isVisible());
        // The channel sits from bit 21 up, over a default part of 65546: 3 * 2097152 + 65546 =
        // 6357002 and 20 * 2097152 + 65546 = 42008586. Slots left over are filled with the empty
        // word, so the list keeps its length of four.
        QCOMPARE(c.node(1)->getMaskList(),
                 (QList<qint64>{6357002, 42008586, kAutomixEmptySlotMask, kAutomixEmptySlotMask}));
        QCOMPARE(form.strips().size(), 2);
        QCOMPARE(form.strips().at(1)->lab_chName->text(), QStringLiteral("Net 13"));
        QCOMPARE(sentOps(sent, "setNodeData").last().value("obj").toObject().value("maskArr").toArray(),
                 (QJsonArray{"6357002", "42008586", "137436921866", "137436921866"}));

        // Cancel forgets; the slot limit is refused with a box.
        ModalCatcher catcher;
        form.pb_setchannels->click();
        // Inputs 3 and 20 are already chosen, so 0 and 1 fill the last two places and the next one
        // meets the limit. One box appears for the whole run, not one per refused input.
        form.chAllButtons.at(0)->click(); // fills 0.. until four are chosen
        QTRY_COMPARE_WITH_TIMEOUT(catcher.boxes.size(), 1, WaitLimits::generousMs());
        QVERIFY(catcher.boxes.first().contains(QStringLiteral("4")));
        QCOMPARE(form.selectedChannels().size(), 4);
        // With four chosen, a fifth is refused and its button must spring back, or the panel would
        // show more than it holds.
        form.chButtons.at(9)->click();
        QTRY_COMPARE_WITH_TIMEOUT(catcher.boxes.size(), 2, WaitLimits::generousMs());
        QVERIFY(!form.chButtons.at(9)->isChecked());
        form.pb_cancel->click();
        // Cancel returns to the selection last saved with Conform, not to an empty one.
        QCOMPARE(form.selectedChannels(), (QList<int>{3, 20}));
    }

    void offlineChangesStayInTheNode()
    {
        g_workMode = 3;
        Config c;
        Device_t dev;
        dev.version = QStringLiteral("3.1.10");
        dev.phyRxChNameList = names(QStringLiteral("Off "), 8);
        DspAutomixForm form(nullptr, &c.data, QStringLiteral("OFF-1"), 0);
        QSignalSpy sent(&form, &DspAutomixForm::signal_sendMsg);
        // OFF-1 is not in the registry; the strips appear only once setOfflineDev supplies the
        // device and its names.
        QVERIFY(form.strips().isEmpty());
        form.setOfflineDev(&dev);
        QCOMPARE(form.strips().size(), 2);
        QCOMPARE(form.strips().at(0)->lab_chName->text(), QStringLiteral("Off 1"));
        form.ds_holdMs->setValue(1234);
        QCOMPARE(c.node(0)->getHoldMs(), 1234);
        QCOMPARE(form.sld_holdMs->value(), 1234);
        form.strips().at(0)->pb_postMute->click();
        QCOMPARE(c.node(0)->getMaskList().at(0), automixDefaultMask(0) | (qint64(1) << 19));
        // Longer than one polling period of 250 ms, so the empty count covers the timer as well as
        // the two edits above.
        QTest::qWait(300);
        QCOMPARE(sent.size(), 0);
        g_workMode = 0;
    }
    // A node as a device may send it: every parameter one hostile text, and slots naming channels
    // the device does not have. The reader refuses NaN and infinity; every other value stays in
    // the node. The controls show the nearest value they can, and Conform sends the parameters as
    // the node holds them.
    void hostileNodeIsSentAsHeld_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("1e9") << "1e9";
        QTest::newRow("-1e9") << "-1e9";
        QTest::newRow("nan") << "nan";
        QTest::newRow("inf") << "inf";
        QTest::newRow("-inf") << "-inf";
        QTest::newRow("-5") << "-5";
        QTest::newRow("99999") << "99999";
    }

    void hostileNodeIsSentAsHeld()
    {
        QFETCH(QString, value);
        putDevice(QStringLiteral("3.2"));
        CDeviceDspData data;
        // With 8 inputs only the first slot below, channel 2, names one. 2048 and 39044 are out of
        // range, and the fourth slot is empty.
        data.deviceInfo()->chNumIn = 8;
        data.deviceInfo()->chNumOut = 2;
        QJsonObject obj;
        for (const char *key : {"attackMs", "chNumLimit", "decayDb", "duckAttackMs", "duckDb", "duckReleaseMs",
                                "holdMs", "mode", "releaseMs", "slope", "trigDb"})
            obj.insert(QLatin1String(key), value);
        obj.insert("maskArr", QJsonArray{QString::number(automixDefaultMask(2)), QString::number(automixDefaultMask(2048)),
                                         QString::number(automixDefaultMask(39044)),
                                         QString::number(kAutomixEmptySlotMask)});
        const QJsonObject node{{"type", "3"}, {"obj", obj}};
        const QJsonObject config{{"config", QJsonObject{{"nodeArr", QJsonArray{node}}}}};
        QVERIFY(data.fromJson(QString::fromUtf8(QJsonDocument(config).toJson(QJsonDocument::Compact)),
                              QStringLiteral("3.2")));
        // Taken before the form exists, so a control that wrote its limited value back into the
        // node would show up as a difference at the end.
        QJsonObject held = AutomixRules::nodeObject(*data.automixNodes()->at(0));
        for (const char *key : {"decayDb", "duckDb", "slope", "trigDb"}) {
            bool ok = false;
            const double v = held.value(QLatin1String(key)).toString().toDouble(&ok);
            QVERIFY2(ok && std::isfinite(v), key);
        }

        DspAutomixForm form(nullptr, &data, kDev, 0);
        form.show();
        // Only the device's own input 3 is a strip.
        QCOMPARE(form.strips().size(), 1);
        // The name carries the input channel, not the position in the list: this strip is the
        // first but is called ch_2.
        QCOMPARE(form.strips().at(0)->objectName(), QStringLiteral("ch_2"));
        // A combo box given an index it does not have falls to -1 and shows blank, so even 1e9 has
        // to end on a real entry.
        QVERIFY(form.cb_mode->currentIndex() >= 0);
        QVERIFY(form.cb_chNumLimit->currentIndex() >= 0);
        const struct
        {
            const char *key;
            QDoubleSpinBox *box;
            QSlider *slider;
        } rows[] = {{"duckDb", form.ds_duckDb, form.sld_duckDb},       {"duckAttackMs", form.ds_duckAttackMs, form.sld_duckAttackMs},
                    {"duckReleaseMs", form.ds_duckReleaseMs, form.sld_duckReleaseMs}, {"decayDb", form.ds_decayDb, form.sld_decayDb},
                    {"trigDb", form.ds_trigDb, form.sld_trigDb},       {"holdMs", form.ds_holdMs, form.sld_holdMs},
                    {"attackMs", form.ds_attackMs, form.sld_attackMs}, {"releaseMs", form.ds_releaseMs, form.sld_releaseMs}};
        for (const auto &r : rows) {
            // The nearest value the field can show.
            const double v = held.value(QLatin1String(r.key)).toString().toDouble();
            // For a held 1e9 the box must stand at its maximum and for -1e9 at its minimum; values
            // inside the range must show as they are, within the rounding of the box.
            QVERIFY2(qAbs(r.box->value() - qBound(r.box->minimum(), v, r.box->maximum())) < 1e-3, r.key);
            QVERIFY2(r.slider->value() >= r.slider->minimum() && r.slider->value() <= r.slider->maximum(), r.key);
        }

        QSignalSpy sent(&form, &DspAutomixForm::signal_sendMsg);
        form.pb_setchannels->click();
        QCOMPARE(form.lab_selnum->text(), QStringLiteral("1/4"));
        // Conform without any change to the selection still sends the whole node, which is what
        // lets the held parameters be compared.
        form.pb_save->click();
        const QList<QJsonObject> sets = sentOps(sent, "setNodeData");
        QVERIFY(!sets.isEmpty());
        const QJsonObject o = sets.last().value("obj").toObject();
        // The slots naming no input of the device go out empty; every parameter as held.
        QCOMPARE(o.value("maskArr").toArray(),
                 (QJsonArray{QString::number(automixDefaultMask(2)), QString::number(kAutomixEmptySlotMask),
                             QString::number(kAutomixEmptySlotMask), QString::number(kAutomixEmptySlotMask)}));
        // The slots were just compared on their own and differ from the held ones by design, so
        // only the parameters remain for the key by key check.
        held.remove("maskArr");
        for (auto it = held.begin(); it != held.end(); ++it)
            QVERIFY2(o.value(it.key()) == it.value(), qPrintable(it.key() + QLatin1Char('=') + o.value(it.key()).toString()));
    }
};

// Supplies main() with an application object, which widgets need. The moc file is included because
// the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(TestAutomixForms)
#include "tst_automixforms.moc"
