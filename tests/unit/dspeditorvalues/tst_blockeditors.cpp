// The four editors on a configuration of their own, without a device: what they send online, what
// they change offline, and how they read replies.

#include "app/appglobals.h"
#include "core/appmode.h"
#include "dsp/editors/cdragwidget.h"
#include "dsp/editors/dspdelayblockform.h"
#include "dsp/editors/dspfbeform.h"
#include "dsp/editors/dspnoisegateform.h"
#include "dsp/editors/dspsignalgenform.h"
#include "dsp/model/cdelayitem.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/model/cfbeitem.h"
#include "dsp/model/cinputchannel.h"
#include "dsp/model/cnoisegateitme.h"
#include "dsp/model/csignalgen.h"
#include "platform/fontsubstitutes.h"
#include "screenscales.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QStyleOptionComboBox>
#include <QTranslator>
#include <QtTest>

#include <memory>

namespace {

// Input 0: noise gate, delay, feedback eliminator, signal generator.
std::unique_ptr<CDeviceDspData> config()
{
    // The positions used here are the ones the tests pass to the forms and to getItem(): 0 gate, 1
    // delay, 2 feedback eliminator, 3 signal generator. Reordering the blocks breaks those calls
    // and the block flags in the replies.
    auto d = std::make_unique<CDeviceDspData>();
    d->deviceInfo()->chNumIn = 2;
    d->deviceInfo()->chNumOut = 2;
    d->buildDefaultChannels();
    CInputChannel *ch = d->getInputChannels().at(0);
    ch->insertItem(new CNoisegateItme, 0);
    ch->insertItem(new CDelayItem, 1);
    ch->insertItem(new CFbeItem, 2);
    ch->insertItem(new CSignalGen, 3);
    return d;
}

// Parses the first argument of the i-th recorded signal and returns its "obj" part, or an empty
// object when there is none. The index must be below the spy's size, because QList::at() does not
// tolerate one out of range.
QJsonObject obj(const QSignalSpy &spy, int i)
{
    const QJsonObject r = QJsonDocument::fromJson(spy.at(i).at(0).toString().toUtf8()).object();
    return r.value(QLatin1String("obj")).toObject();
}

// Builds a device reply. The default flag addresses input 0, position 2, the feedback eliminator;
// tests of another block must pass their own. An empty object is left out altogether, which is how
// a confirmation without values is made.
QString reply(const char *ops, const char *result, const QJsonObject &o = QJsonObject(),
              const char *flag = "bf_in_ch_0_2")
{
    QJsonObject r{{"ops", ops}, {"result", result}, {"blockFlag", flag}};
    if (!o.isEmpty())
        r.insert(QStringLiteral("obj"), o);
    return QString::fromUtf8(QJsonDocument(r).toJson(QJsonDocument::Compact));
}

} // namespace

// Each test builds its own configuration, opens one form on it and watches the form's signals. The
// form works on the raw pointer it is given, so the configuration is declared first and destroyed
// last.
class TestBlockEditors : public QObject
{
    Q_OBJECT

private slots:
    // The work mode is global. It is reset before and after each test, so a test that switches to
    // offline mode 3 does not affect the next one, even when it fails halfway.
    void init() { g_workMode = 0; }
    void cleanup() { g_workMode = 0; }

    void fbeChangesTheBlockOnlyOnConfirmation()
    {
        auto d = config();
        CBaseItem *item = d->getInputChannels().at(0)->getItem(2);
        DspFbeForm fbe(nullptr, d.get(), 0, 2, true);
        QSignalSpy sent(&fbe, &DspBlockBaseForm::signal_sendMsg);
        QSignalSpy synced(&fbe, &DspBlockBaseForm::signal_syncLinkChannel);
        QSignalSpy tips(&fbe, &DspBlockBaseForm::signal_showTips);
        // The new block holds a shift of 1, which is shown as level 0.
        QCOMPARE(fbe.levelList()->currentIndex(), 0);
        fbe.levelList()->setCurrentIndex(1);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(obj(sent, 0), QJsonObject({{"freqShift", "5"}}));
        // The request carries 5 for level 1, but the block still holds 1: online, the model waits
        // for the reply.
        QCOMPARE(item->paramInt1(), 1);

        // The device's value counts, not the chosen one.
        fbe.handleMessage(reply("setBorderProc", "succ", {{"freqShift", "7"}}));
        QCOMPARE(item->paramInt1(), 7);
        QCOMPARE(synced.size(), 1);
        // The confirmed 7 belongs to level 2, yet the list stays on the user's choice, level 1.
        // This mismatch sets up the refusal below.
        QCOMPARE(fbe.levelList()->currentIndex(), 1);
        // A confirmation without the value keeps the block's.
        fbe.handleMessage(reply("setBorderProc", "succ"));
        QCOMPARE(item->paramInt1(), 7);
        QCOMPARE(synced.size(), 2);
        // Another block's reply is not ours.
        fbe.handleMessage(reply("setBorderProc", "fail", {}, "bf_in_ch_1_2"));
        // A "fail" is used because, if it were taken for this block's, it would show a tip. The
        // flag names input 1 instead of input 0.
        QCOMPARE(tips.size(), 0);

        // Refused: the list shows the block's level again; 7 is a level's own value, so nothing
        // is resent.
        fbe.handleMessage(reply("setBorderProc", "fail"));
        // The list moves from 1 to 2, since the block's 7 maps to level 2. Changing the index from
        // code raises the same Qt signal as a user's choice, so the form must keep this move from
        // being sent as a new edit.
        QCOMPARE(fbe.levelList()->currentIndex(), 2);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(tips.size(), 1);
        QCOMPARE(tips.at(0).at(1).toBool(), false);
    }

    void fbeOfflineStoresAtOnce()
    {
        g_workMode = 3;
        auto d = config();
        DspFbeForm fbe(nullptr, d.get(), 0, 2, true);
        QSignalSpy sent(&fbe, &DspBlockBaseForm::signal_sendMsg);
        QSignalSpy synced(&fbe, &DspBlockBaseForm::signal_syncLinkChannel);
        fbe.levelList()->setCurrentIndex(2);
        // Level 2 stores its shift of 7 straight away, as no reply will come offline. Linked
        // channels are still told, by one sync signal.
        QCOMPARE(d->getInputChannels().at(0)->getItem(2)->paramInt1(), 7);
        QCOMPARE(sent.size(), 0);
        QCOMPARE(synced.size(), 1);
    }

    void delayWithoutSampleRateCountsAs48k()
    {
        auto d = config();
        d->setSampleRate(0);
        DspDelayBlockForm delay(nullptr, d.get(), 0, 1, true);
        QSignalSpy sent(&delay, &DspBlockBaseForm::signal_sendMsg);
        // The range is 48000 samples, and at the assumed 48 kHz that is 1000 ms.
        QCOMPARE(delay.msBox()->maximum(), 1000.0);
        delay.feetBox()->setValue(10.0);
        // 10 ft is 3.048 m; at 340 m/s and 48 kHz that is 430.3 samples, truncated to 430.
        QCOMPARE(delay.samplesBox()->value(), 430);
        QCOMPARE(delay.samplesSlider()->value(), 430);
        // The edited box keeps what was typed. Converted back, 430 samples would show as 9.99 ft.
        QCOMPARE(delay.feetBox()->value(), 10.0);
        // The edit also sets the other boxes and the slider, and those updates must not send
        // requests of their own.
        QCOMPARE(sent.size(), 1);
        QCOMPARE(obj(sent, 0), QJsonObject({{"delayNum", "430"}, {"maxNum", "48000"}}));
        // A new unit value that truncates to the same count still goes out.
        delay.msBox()->setValue(8.97);
        // 8.97 ms is 430.56 samples, again 430. The request depends on the field having changed,
        // not on the sample count.
        QCOMPARE(sent.size(), 2);
        QCOMPARE(obj(sent, 1).value(QLatin1String("delayNum")).toString(), QStringLiteral("430"));
    }

    void gateThresholdTruncatesAndClamps()
    {
        auto d = config();
        CBaseItem *item = d->getInputChannels().at(0)->getItem(0);
        item->setParamFloat1(-30.0f); // above the field's range, from the device
        DspNoisegateForm gate(nullptr, d.get(), 0, 0, true);
        QSignalSpy sent(&gate, &DspBlockBaseForm::signal_sendMsg);
        // The field ends at -42, so -30 is shown as -42 and the fader stands at (-42 + 100) * 10 =
        // 580.
        QCOMPARE(gate.thresholdBox()->value(), -42.0);
        QCOMPARE(gate.thresholdSlider()->value(), 580);
        // Shown at the end of the range only: the block keeps the device's threshold and the
        // next edit of a time sends it unchanged.
        QCOMPARE(item->paramFloat1(), -30.0f);
        // Changing one time sends all three parameters. The threshold comes from the block, not
        // from the box, so "-30" goes out although the box shows -42.
        gate.openBox()->setValue(20);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(obj(sent, 0), QJsonObject({{"closeMs", "10"}, {"openMs", "20"}, {"trigDb", "-30"}}));
        gate.thresholdBox()->setValue(-92.9);
        // In floating point, (-92.9 + 100) * 10 is slightly less than 71 and truncates to 70.
        QCOMPARE(gate.thresholdSlider()->value(), 70);
        // Position 70 stands for -93.0 dB. The typed -92.9 is sent, so moving the fader to follow
        // the box must not write back into the box.
        QCOMPARE(obj(sent, 1).value(QLatin1String("trigDb")).toString(), QStringLiteral("-92.9"));
        gate.thresholdSlider()->setValue(0);
        QCOMPARE(gate.thresholdBox()->value(), -100.0);
        QCOMPARE(sent.size(), 3);

        // The timer's slot is called directly, so the test does not have to wait for a poll.
        gate.slot_getVolumeTimeout();
        QCOMPARE(sent.size(), 4);
        QVERIFY(sent.at(3).at(0).toString().contains(QLatin1String("\"ops\":\"getBorderProcStatus\"")));
        // The gate sits at position 0, so the default flag of reply() would not address it.
        gate.handleMessage(reply("getBorderProcStatus", "succ", {{"isOpen", "1"}}, "bf_in_ch_0_0"));
        QCOMPARE(gate.statusLabel()->text(), QStringLiteral("已开启"));
        gate.handleMessage(reply("getBorderProcStatus", "fail", {}, "bf_in_ch_0_0"));
        // The label reads "closed" after a failed status request; the earlier "opened" is not
        // kept.
        QCOMPARE(gate.statusLabel()->text(), QStringLiteral("已关闭"));
    }

    void gateOfflinePollsNothing()
    {
        g_workMode = 3;
        auto d = config();
        DspNoisegateForm gate(nullptr, d.get(), 0, 0, true);
        QSignalSpy sent(&gate, &DspBlockBaseForm::signal_sendMsg);
        gate.slot_getVolumeTimeout();
        gate.closeSlider()->setValue(50);
        QCOMPARE(sent.size(), 0);
        // Offline, moving the fader writes the closing time directly into the block.
        QCOMPARE(d->getInputChannels().at(0)->getItem(0)->paramInt3(), 50);
        // The label is filled from status replies, and offline none is requested.
        QVERIFY(gate.statusLabel()->text().isEmpty());
    }

    void signalGenModeCoverAndMeter()
    {
        auto d = config();
        DspSignalGenForm gen(nullptr, d.get(), 0, 3, true);
        QSignalSpy sent(&gen, &DspBlockBaseForm::signal_sendMsg);
        QCOMPARE(gen.freqSlider()->value(), 1000);
        // The fader counts tenths of a dB from -60: (-20 + 60) * 10 = 400.
        QCOMPARE(gen.levelSlider()->value(), 400);
        const QWidget *container = gen.freqCover()->parentWidget();
        // The order of a widget's children is their stacking order, later ones on top. The cover
        // starts beneath the frequency box.
        QVERIFY(container->children().indexOf(gen.freqCover()) < container->children().indexOf(gen.freqBox()));
        gen.typeList()->setCurrentIndex(2);
        // Mode 2 raises the cover, which makes it the container's last child, so it lies over the
        // frequency controls.
        QCOMPARE(container->children().last(), gen.freqCover());
        QCOMPARE(obj(sent, 0), QJsonObject({{"freq", "1000"}, {"gainDb", "-20"}, {"mode", "2"}}));
        gen.levelBox()->setValue(-59.7);
        // (-59.7 + 60) * 10 comes out just under 3 and truncates to 2.
        QCOMPARE(gen.levelSlider()->value(), 2);

        gen.handleMessage(QStringLiteral(R"({"ops":"getVolumeDb","inArr":["-inf","-12.5"],"outArr":["3.2"]})"));
        // Input 0 takes the first entry of inArr, and "-inf" is shown as the bottom of the meter,
        // -60.
        QCOMPARE(gen.meter()->value(), -60);
        QCOMPARE(gen.meterLabel()->text(), QStringLiteral("-60"));
        gen.handleMessage(QStringLiteral(R"({"ops":"getVolumeDbBatchIn","idStart":"0","arr":["-12.5"]})"));
        // The batch starts at channel 0, so its first entry is this input's. -12.5 is rounded away
        // from zero to -13.
        QCOMPARE(gen.meter()->value(), -13);
        // An input editor ignores the outputs' batch.
        gen.handleMessage(QStringLiteral(R"({"ops":"getVolumeDbBatchOut","idStart":"0","arr":["3.2"]})"));
        // Had the output's 3.2 been taken, it would have been clamped to 0 and the label would
        // have changed.
        QCOMPARE(gen.meterLabel()->text(), QStringLiteral("-13"));
    }

    // Each editor's lists show their longest choice whole, as the editor's frame scales them for
    // a 1920 x 1080 and a 1366 x 768 screen, in both languages.
    void listsShowTheirChoicesWhole_data()
    {
        ScreenScales::addRows();
    }

    void listsShowTheirChoicesWhole()
    {
        QFETCH(double, scale);
        QFETCH(bool, chinese);
        const ScaledScreen screen(scale, chinese);
        QVERIFY(screen.textsLoaded());
        auto d = config();
        const QList<QWidget *> editors = {new DspNoisegateForm(nullptr, d.get(), 0, 0, true),
                                          new DspDelayBlockForm(nullptr, d.get(), 0, 1, true),
                                          new DspFbeForm(nullptr, d.get(), 0, 2, true),
                                          new DspSignalGenForm(nullptr, d.get(), 0, 3, true)};
        // Collects the cut texts from all lists, so that one failure names them together.
        QStringList cut;
        for (QWidget *editor : editors) {
            CDragWidget frame(nullptr, editor, QPoint(), QStringLiteral("editor"));
            frame.show();
            // The lists get their final sizes through the shown frame, so the widths are read once
            // the window is exposed.
            QVERIFY(QTest::qWaitForWindowExposed(&frame));
            for (QComboBox *list : editor->findChildren<QComboBox *>()) {
                // Lists that the editor hides in this state are not seen by the user and are
                // skipped.
                if (!list->isVisible())
                    continue;
                QStyleOptionComboBox opt;
                opt.initFrom(list);
                // initFrom() copies general widget state and knows nothing of a combo box's
                // editable flag. The style may use that flag when it places the text field, so it
                // is set by hand.
                opt.editable = list->isEditable();
                const int room =
                    list->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, list).width();
                for (int i = 0; i < list->count(); ++i) {
                    if (list->fontMetrics().horizontalAdvance(list->itemText(i)) > room)
                        cut << list->itemText(i);
                }
            }
        }
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('|'))));
    }
};

// The forms are widgets, so the test needs a full QApplication.
QTEST_MAIN(TestBlockEditors)
#include "tst_blockeditors.moc"
