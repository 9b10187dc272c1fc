// The compressor, expander and limiter editors on a configuration of their own, without a device:
// what one step sends, what opening leaves alone, how the curve follows and how the meters read
// the replies, online and offline.

#include "app/appglobals.h"
#include "core/appmode.h"
#include "dsp/editors/cdragwidget.h"
#include "dsp/editors/dspcompressform.h"
#include "dsp/editors/dspexpandform.h"
#include "dsp/editors/dsplimitform.h"
#include "dsp/model/ccompressitem.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/model/cexpanditem.h"
#include "dsp/model/cinputchannel.h"
#include "dsp/model/climititem.h"
#include "dsp/model/coutputchannel.h"
#include "platform/scalefactors.h"
#include "waitlimits.h"

#include <QDoubleSpinBox>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QtCharts/QChartView>
#include <QtTest>

#include <memory>

namespace {

using Points = QVector<QPointF>;

// Input 0 and output 1: compressor, expander, limiter.
std::unique_ptr<CDeviceDspData> config()
{
    auto d = std::make_unique<CDeviceDspData>();
    // The channel counts are set before the channels are built, since the code below takes output
    // 1 and so needs two of them.
    d->deviceInfo()->chNumIn = 2;
    d->deviceInfo()->chNumOut = 2;
    d->buildDefaultChannels();
    CInputChannel *in = d->getInputChannels().at(0);
    // The insert position is the block number used everywhere below: 0 compressor, 1 expander, 2
    // limiter. It is the form's fourth constructor argument and the last number of a block flag.
    in->insertItem(new CCompressItem, 0);
    in->insertItem(new CExpandItem, 1);
    in->insertItem(new CLimitItem, 2);
    COutputChannel *out = d->getOutputChannels().at(1);
    out->insertItem(new CCompressItem, 0);
    out->insertItem(new CExpandItem, 1);
    out->insertItem(new CLimitItem, 2);
    return d;
}

// Gives the stored block on input 0, so a test can compare the model with what the form shows. The
// threshold or limit is paramFloat1 in all three; the ratio is paramFloat3 in the compressor but
// paramFloat2 in the expander.
CBaseItem *block(const std::unique_ptr<CDeviceDspData> &d, int proc)
{
    return d->getInputChannels().at(0)->getItem(proc);
}

// Parses the text carried by the i-th recorded signal. Check the spy's size first, because an
// index past its end is not allowed.
QJsonObject request(const QSignalSpy &spy, int i)
{
    return QJsonDocument::fromJson(spy.at(i).at(0).toString().toUtf8()).object();
}

// A message without "obj" gives an empty object, so a comparison fails instead of crashing.
QJsonObject obj(const QSignalSpy &spy, int i)
{
    return request(spy, i).value(QLatin1String("obj")).toObject();
}

// Builds a device reply for one block. The flag names the side, channel and block, as in
// bf_out_ch_1_2 for output 1, block 2, and the gain travels as text.
QString status(const QString &gain, const char *flag)
{
    const QJsonObject r{
        {"ops", "getBorderProcStatus"}, {"blockFlag", flag}, {"obj", QJsonObject{{"gain", gain}}}};
    return QString::fromUtf8(QJsonDocument(r).toJson(QJsonDocument::Compact));
}

// The texts the chart draws (its axis labels), as laid out in the frame the diagram opens.
QStringList chartTexts(QWidget *form)
{
    auto *view = form->findChild<QtCharts::QChartView *>();
    // Without a chart or scene the list is empty, which the caller's comparison reports as a
    // failure.
    if (!view || !view->scene())
        return {};
    QStringList texts;
    for (QGraphicsItem *item : view->scene()->items()) {
        auto *text = dynamic_cast<QGraphicsTextItem *>(item);
        if (text && text->isVisible() && !text->toPlainText().isEmpty())
            texts << text->toPlainText();
    }
    // Scene order says nothing about axis order, so the texts are sorted as plain strings. That
    // puts "-25" between "-100" and "-50", and the expected list must follow the same order.
    texts.sort();
    return texts;
}

} // namespace

// Drives the real forms through their widgets and replaces the device with a signal spy on one
// side and handleMessage on the other. Each test builds its own configuration and declares it
// before the forms that point into it, so it is destroyed after them.
class TestDynamicsForms : public QObject
{
    Q_OBJECT

private slots:
    // The work mode is a global. It is reset on both sides of each test because a failed check
    // returns early, and the offline test would otherwise leave its mode to the next one.
    void init() { g_workMode = 0; }
    void cleanup() { g_workMode = 0; }

    // Qt Charts cuts an axis label to "-1..." when the room it gives each label is too small; the
    // frame scales the chart with the program's scale, so each screen size lays it out anew.
    void chartLabelsShowWhole_data()
    {
        QTest::addColumn<bool>("expander");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        // Two editors by four screen sizes make eight rows, named like "compress-1366x768".
        for (const bool expander : {false, true}) {
            for (const QSize screen :
                 {QSize(1366, 768), QSize(1920, 1080), QSize(1280, 720), QSize(2560, 1440)}) {
                const QString name = QStringLiteral("%1-%2x%3")
                                         .arg(QLatin1String(expander ? "expand" : "compress"))
                                         .arg(screen.width())
                                         .arg(screen.height());
                QTest::newRow(qPrintable(name)) << expander << screen.width() << screen.height();
            }
        }
    }
    void chartLabelsShowWhole()
    {
        QFETCH(bool, expander);
        QFETCH(int, width);
        QFETCH(int, height);
        const ScaleFactors f = computeScaleFactors(width, height, width, height);
        // The scale factors are globals too. They are saved here and put back right after the form
        // and frame are built, before the first check that could leave the function.
        const double saved[] = {newAdjScale, newAdjFontScale};
        newAdjScale = f.newAdjScale;
        newAdjFontScale = f.newAdjFontScale;
        auto d = config();
        // The cast gives both branches of the conditional one common type. The block number
        // differs because the expander is block 1 and the compressor block 0.
        QWidget *form = expander ? static_cast<QWidget *>(new DspExpandForm(nullptr, d.get(), 0, 1, true))
                                 : new DspCompressForm(nullptr, d.get(), 0, 0, true);
        CDragWidget frame(nullptr, form, QPoint(0, 0), QStringLiteral("editor"));
        newAdjScale = saved[0];
        newAdjFontScale = saved[1];
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame, WaitLimits::generousMs()));
        // Pending layout and paint events must run before the labels are read, or the texts could
        // come from an earlier layout.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();

        // Both axes: -100, -75, -50, -25, 0, each whole.
        const QStringList whole = {"-100", "-100", "-25", "-25", "-50", "-50", "-75", "-75", "0", "0"};
        QCOMPARE(chartTexts(form), whole);
    }

    void compressorThresholdStepSendsTheWholeSet()
    {
        auto d = config();
        DspCompressForm form(nullptr, d.get(), 0, 0, true);
        QSignalSpy sent(&form, &DspBlockBaseForm::signal_sendMsg);
        // A fresh compressor has threshold -20 and ratio 2, hence position 1000 - 200 = 800 and
        // table index 2.
        QCOMPARE(form.thresholdSlider()->value(), 800);
        QCOMPARE(form.ratioSlider()->value(), 2);
        QCOMPARE(form.ratioText()->text(), QStringLiteral("2:1"));
        QCOMPARE(form.curve(), Points({{-100, -100}, {-20, -20}, {0, -10}}));

        // One step moves the slider from 800 to 801, which is -19.9 dB.
        form.thresholdSlider()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QCOMPARE(sent.size(), 1);
        // Comparing the whole object also catches an extra or missing key. Values are texts in
        // short decimal form, so the float behind -19.9 must not show up as -19.8999996.
        QCOMPARE(obj(sent, 0), QJsonObject({{"attackMs", "50"},
                                            {"kneeDb", "0"},
                                            {"ratio", "2"},
                                            {"releaseMs", "100"},
                                            {"trigDb", "-19.9"}}));
        QCOMPARE(request(sent, 0).value(QLatin1String("blockFlag")).toString(),
                 QStringLiteral("bf_in_ch_0_0"));
        QCOMPARE(form.thresholdBox()->value(), -19.9);
        // No reply has come in yet, so the block takes the new value when the change is sent, not
        // when it is confirmed.
        QCOMPARE(block(d, 0)->paramFloat1(), -19.9f);
        // The curve is built from the stored float, about -19.8999996. The plain double -19.9
        // would differ from it by more than rounding noise.
        QCOMPARE(form.curve().at(1), QPointF(double(-19.9f), double(-19.9f)));

        // Typing the present value sends nothing; attack and release leave the curve alone.
        form.thresholdBox()->setValue(-19.9);
        QCOMPARE(sent.size(), 1);
        const Points before = form.curve();
        form.attackBox()->setValue(20);
        form.releaseSlider()->setValue(2000);
        // Each of the two edits also moves its partner widget, yet adds a single message: 1 + 2 =
        // 3. If the partner's update were sent as well, the count would be higher.
        QCOMPARE(sent.size(), 3);
        QCOMPARE(form.attackSlider()->value(), 20);
        QCOMPARE(form.releaseBox()->value(), 2000.0);
        // The last edit touched release only, but the message repeats the attack of 20 set just
        // before, since each change sends the complete set.
        QCOMPARE(obj(sent, 2).value(QLatin1String("attackMs")).toString(), QStringLiteral("20"));
        QCOMPARE(obj(sent, 2).value(QLatin1String("releaseMs")).toString(), QStringLiteral("2000"));
        QCOMPARE(form.curve(), before);
    }

    void foreignRatioKeepsItsLabelAndCurve()
    {
        auto d = config();
        // 2.5 has no slider position. The slider rests at index 0, which would mean 1.2, so label
        // and curve have to come from the stored value.
        block(d, 0)->setParamFloat3(2.5f);
        block(d, 0)->setParamInt2(6); // the stored knee stays the block's own
        DspCompressForm form(nullptr, d.get(), 0, 0, true);
        QSignalSpy sent(&form, &DspBlockBaseForm::signal_sendMsg);
        QCOMPARE(form.ratioSlider()->value(), 0);
        QCOMPARE(form.ratioText()->text(), QStringLiteral("2.5:1"));
        // With the stored ratio the end point is -20 + 20 / 2.5 = -12; with the slider's 1.2 it
        // would be about -3.3.
        QCOMPARE(form.curve().at(2), QPointF(0, -12));
        QCOMPARE(block(d, 0)->paramFloat3(), 2.5f);
        // Refreshing moves widgets from code. That must neither send a message nor write the
        // slider's 1.2 over the stored 2.5.
        form.updateUI();
        QCOMPARE(sent.size(), 0);
        QCOMPARE(block(d, 0)->paramFloat3(), 2.5f);

        // Only a real move of the slider replaces the foreign ratio; index 5 is 6:1.
        form.ratioSlider()->setValue(5);
        QCOMPARE(block(d, 0)->paramFloat3(), 6.0f);
        QCOMPARE(form.ratioText()->text(), QStringLiteral("6:1"));
        QCOMPARE(obj(sent, 0).value(QLatin1String("ratio")).toString(), QStringLiteral("6"));
        // The message carries knee 0 while the block keeps its stored 6, so the two are checked
        // separately.
        QCOMPARE(obj(sent, 0).value(QLatin1String("kneeDb")).toString(), QStringLiteral("0"));
        QCOMPARE(block(d, 0)->paramInt2(), 6);
    }

    void zeroRatioDrawsUnity_data()
    {
        QTest::addColumn<float>("ratio");
        QTest::newRow("0") << 0.0f;
        QTest::newRow("negative") << -2.0f;
    }
    void zeroRatioDrawsUnity()
    {
        QFETCH(float, ratio);
        auto d = config();
        // The same ratio goes into a different parameter for each block type.
        block(d, 0)->setParamFloat3(ratio);
        block(d, 1)->setParamFloat2(ratio);
        DspCompressForm compressor(nullptr, d.get(), 0, 0, true);
        DspExpandForm expander(nullptr, d.get(), 0, 1, true);
        // Both curves fall back to 1:1 and keep the default threshold of -20 as their middle
        // point.
        QCOMPARE(compressor.curve(), Points({{-100, -100}, {-20, -20}, {0, 0}}));
        QCOMPARE(expander.curve(), Points({{-100, -100}, {-20, -20}, {0, 0}}));
    }

    void storedFloatsPlaceTheFaders()
    {
        auto d = config();
        block(d, 1)->setParamFloat1(-20.1f);
        block(d, 2)->setParamFloat1(-12.34f);
        DspExpandForm expander(nullptr, d.get(), 0, 1, true);
        DspLimitForm limiter(nullptr, d.get(), 0, 2, true);
        // The floats are cut, not rounded: 798.999996 becomes 798, and 1000 - 123.4 = 876.6
        // becomes 876.
        QCOMPARE(expander.thresholdSlider()->value(), 798);
        QCOMPARE(limiter.limitSlider()->value(), 876);
        // The box shows one decimal, but the stored -12.34 must survive the opening of the form
        // unrounded.
        QCOMPARE(limiter.limitBox()->text(), QStringLiteral("-12.3"));
        QCOMPARE(block(d, 2)->paramFloat1(), -12.34f);
    }

    void expanderRatioMovesOnlyTheLowerSegment()
    {
        auto d = config();
        DspExpandForm form(nullptr, d.get(), 0, 1, true);
        QSignalSpy sent(&form, &DspBlockBaseForm::signal_sendMsg);
        QCOMPARE(form.curve(), Points({{-100, -180}, {-20, -20}, {0, 0}}));
        form.ratioSlider()->setValue(6); // 10:1
        // At 10:1 the lowest point is -20 + (-80 * 10) = -820. The points at the threshold and at
        // 0 dB stay put.
        QCOMPARE(form.curve(), Points({{-100, -820}, {-20, -20}, {0, 0}}));
        QCOMPARE(obj(sent, 0), QJsonObject({{"attackMs", "50"},
                                            {"kneeDb", "0"},
                                            {"ratio", "10"},
                                            {"releaseMs", "100"},
                                            {"trigDb", "-20"}}));
        QCOMPARE(block(d, 1)->paramFloat2(), 10.0f);
    }

    void limiterSendsOneKeyPerStep()
    {
        auto d = config();
        DspLimitForm form(nullptr, d.get(), 0, 2, true);
        QSignalSpy sent(&form, &DspBlockBaseForm::signal_sendMsg);
        // -20 is already the limit of a fresh block, so setting it again is no change and sends
        // nothing.
        form.limitBox()->setValue(-20.0);
        QCOMPARE(sent.size(), 0);
        form.limitSlider()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        // A page step is ten positions, or 1 dB: 801 goes to 791, from -19.9 to -20.9.
        form.limitSlider()->triggerAction(QAbstractSlider::SliderPageStepSub);
        QCOMPARE(sent.size(), 2);
        QCOMPARE(obj(sent, 0), QJsonObject({{"limitDb", "-19.9"}}));
        QCOMPARE(obj(sent, 1), QJsonObject({{"limitDb", "-20.9"}}));
        QCOMPARE(form.limitBox()->value(), -20.9);
        // The box drives the slider as well: 1000 - 65 = 935.
        form.limitBox()->setValue(-6.5);
        QCOMPARE(form.limitSlider()->value(), 935);
        QCOMPARE(obj(sent, 2), QJsonObject({{"limitDb", "-6.5"}}));
    }

    void metersReadReplies()
    {
        auto d = config();
        // The false argument selects the output side, so these forms belong to output 1 and answer
        // to bf_out_ch_1_0 and bf_out_ch_1_2.
        DspCompressForm compressor(nullptr, d.get(), 1, 0, false);
        DspLimitForm limiter(nullptr, d.get(), 1, 2, false);
        QSignalSpy sent(&limiter, &DspBlockBaseForm::signal_sendMsg);
        // Before the first reply the reduction meter rests at 0, meaning no reduction, the level
        // meter rests at its bottom, and the text stays empty.
        QCOMPARE(compressor.reductionMeter()->value(), 0);
        QCOMPARE(compressor.levelMeter()->value(), -60);
        QVERIFY(compressor.reductionText()->text().isEmpty());

        // Calling the timer's slot directly avoids waiting for it. One poll sends one request, for
        // the reduction of the form's own block.
        limiter.slot_getVolumeTimeout();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(request(sent, 0).value(QLatin1String("ops")).toString(),
                 QStringLiteral("getBorderProcStatus"));
        QCOMPARE(request(sent, 0).value(QLatin1String("blockFlag")).toString(),
                 QStringLiteral("bf_out_ch_1_2"));

        const struct
        {
            const char *gain;
            int meter;
        } rows[] = {{"0.9", -1}, {"0.5", -6}, {"1.2", 0}, {"0", -60}, {"-1", -60}, {"nan?", -60}};
        // The last row leaves both meters at -60, which the next check relies on.
        for (const auto &r : rows) {
            compressor.handleMessage(status(QLatin1String(r.gain), "bf_out_ch_1_0"));
            limiter.handleMessage(status(QLatin1String(r.gain), "bf_out_ch_1_2"));
            QCOMPARE(compressor.reductionMeter()->value(), r.meter);
            QCOMPARE(compressor.reductionText()->text(), QString::number(r.meter));
            QCOMPARE(limiter.reductionMeter()->value(), r.meter);
        }
        // Another block's status is not ours.
        compressor.handleMessage(status(QStringLiteral("0.5"), "bf_out_ch_1_2"));
        // If the other block's 0.5 were taken, the meter would show -6.
        QCOMPARE(compressor.reductionMeter()->value(), -60);

        // The arrays are indexed by channel, so an output 1 form reads the second entry of outArr
        // and ignores inArr. -23.5 shows as -24.
        compressor.handleMessage(
            QStringLiteral(R"({"ops":"getVolumeDb","inArr":["0"],"outArr":["-1","-23.5"]})"));
        QCOMPARE(compressor.levelMeter()->value(), -24);
        QCOMPARE(compressor.levelText()->text(), QStringLiteral("-24"));
        // A level above 0 stops at the top of the meter.
        limiter.handleMessage(QStringLiteral(R"({"ops":"getVolumeDb","outArr":["-1","3"]})"));
        QCOMPARE(limiter.levelMeter()->value(), 0);
        // In the batch reply, idStart is the channel of the first entry, so output 1 is at index 0
        // here. "-inf" is a valid level and reads as the bottom.
        limiter.handleMessage(
            QStringLiteral(R"({"ops":"getVolumeDbBatchOut","idStart":"1","arr":["-inf"]})"));
        QCOMPARE(limiter.levelMeter()->value(), -60);
    }

    void refusedChangeKeepsTheValue()
    {
        auto d = config();
        DspCompressForm form(nullptr, d.get(), 0, 0, true);
        QSignalSpy tips(&form, &DspBlockBaseForm::signal_showTips);
        QSignalSpy synced(&form, &DspBlockBaseForm::signal_syncLinkChannel);
        form.attackSlider()->setValue(10);
        form.handleMessage(
            QStringLiteral(R"({"ops":"setBorderProc","result":"fail","blockFlag":"bf_in_ch_0_0"})"));
        // A refusal raises one tip and rolls nothing back: block and box both keep the 10 that was
        // sent.
        QCOMPARE(tips.size(), 1);
        QCOMPARE(block(d, 0)->paramInt4(), 10);
        QCOMPARE(form.attackBox()->value(), 10.0);
        form.handleMessage(
            QStringLiteral(R"({"ops":"setBorderProc","result":"succ","blockFlag":"bf_in_ch_0_0"})"));
        // The count is taken after both replies, so it also shows that the refusal passed nothing
        // on to linked channels.
        QCOMPARE(synced.size(), 1);
    }

    void offlineChangesAtOnceAndPollsNothing()
    {
        // The mode is set before the forms are built, so they are offline from the start.
        g_workMode = 3;
        auto d = config();
        DspExpandForm expander(nullptr, d.get(), 0, 1, true);
        DspLimitForm limiter(nullptr, d.get(), 0, 2, true);
        QSignalSpy sentE(&expander, &DspBlockBaseForm::signal_sendMsg);
        QSignalSpy sentL(&limiter, &DspBlockBaseForm::signal_sendMsg);
        QSignalSpy synced(&limiter, &DspBlockBaseForm::signal_syncLinkChannel);
        // A poll must stay silent here; the empty spies and the resting meters below confirm it.
        expander.slot_getVolumeTimeout();
        limiter.slot_getVolumeTimeout();
        limiter.limitSlider()->setValue(900);
        expander.thresholdBox()->setValue(-30.0);
        QCOMPARE(sentE.size(), 0);
        QCOMPARE(sentL.size(), 0);
        // Offline there is no reply to wait for, so the change itself triggers the sync that a
        // success reply triggers online.
        QCOMPARE(synced.size(), 1);
        // Position 900 is (900 - 1000) / 10 = -10 dB, stored without any message.
        QCOMPARE(block(d, 2)->paramFloat1(), -10.0f);
        QCOMPARE(block(d, 1)->paramFloat1(), -30.0f);
        QCOMPARE(expander.curve().at(1), QPointF(-30, -30));
        QCOMPARE(limiter.reductionMeter()->value(), 0);
        QVERIFY(limiter.levelText()->text().isEmpty());
        limiter.bypassButton()->click();
        QVERIFY(!block(d, 2)->isBypass());
    }
};

// Unlike the curve test, this one creates widgets and windows, which need an application object
// and its event loop.
QTEST_MAIN(TestDynamicsForms)
#include "tst_dynamicsforms.moc"
