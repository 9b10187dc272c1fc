// The EQ and crossover editor, its band strips and handles as widgets (offscreen): what each
// control sends, what a reply does, and offline link syncs.

#include "app/appglobals.h"
#include "core/appmode.h"
#include "dsp/editors/dspeqhlpblockform.h"
#include "dsp/editors/dspeqsingleform.h"
#include "dsp/editors/mbtn.h"
#include "dsp/model/blockjson.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/model/ceqblockitem.h"
#include "dsp/model/ceqitem.h"
#include "dsp/model/chlpfitem.h"
#include "dsp/model/cinputchannel.h"
#include "dsp/window/core/dspcpuusage.h"

#include <QCategoryAxis>
#include <QChartView>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSplineSeries>
#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// Input 0: high-pass (0), EQ of 4 bands (1), low-pass (2). Input 1: low-pass only.
struct Fixture
{
    // eq, hpf and lpf address the very items held in data, so a test can read back what the form
    // wrote or change the model behind the form. Declare the fixture before the form: locals are
    // destroyed in reverse order, so the form goes first and its pointer to data stays valid to
    // the end.
    CDeviceDspData data;
    CEqBlockItem *eq = nullptr;
    CHlpfItem *hpf = nullptr;
    CHlpfItem *lpf = nullptr;

    Fixture()
    {
        data.deviceInfo()->chNumIn = 2;
        data.deviceInfo()->chNumOut = 1;
        data.buildDefaultChannels();
        // In a crossover block paramFloat4 is the cutoff in Hz, paramInt2 the order and paramInt3
        // the filter type; the setBorderProc request sends them as freq0, order and type.
        hpf = new CHlpfItem;
        hpf->setParamByte1(true);
        hpf->setParamFloat4(80.0f);
        hpf->setParamInt2(2);
        hpf->setBypass(false);
        eq = new CEqBlockItem(4);
        eq->setBypass(false);
        // Only bands 1 and 2 start with a gain. The "set all to 0 dB" test relies on this: it
        // expects two requests, not four. In a band paramFloat2 is the gain, paramFloat3 the
        // frequency and paramFloat4 the width.
        const float gains[] = {0.0f, -3.0f, 2.0f, 0.0f};
        for (int i = 0; i < 4; ++i)
            eq->getEqItem(i)->setParamFloat2(gains[i]);
        lpf = new CHlpfItem;
        lpf->setParamFloat4(1000.0f);
        lpf->setParamInt2(4);
        lpf->setParamInt3(2);
        lpf->setBypass(false);
        // The positions matter: 0, 1 and 2 are the block indexes the tests hand to the form, and
        // they come back as the last number of blockFlag, as in bf_in_ch_0_1 for the EQ.
        data.getInputChannels().at(0)->insertItem(hpf, 0);
        data.getInputChannels().at(0)->insertItem(eq, 1);
        data.getInputChannels().at(0)->insertItem(lpf, 2);
        auto *only = new CHlpfItem;
        only->setParamFloat4(5000.0f);
        data.getInputChannels().at(1)->insertItem(only, 0);
    }
};

// Text that is no JSON object gives an empty object, so a bad message fails in the caller's
// comparison of values rather than here.
QJsonObject json(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// Picks the recorded messages with the given ops value and keeps their order. Counting these
// instead of the whole spy leaves a test unaffected by messages of another kind.
QList<QJsonObject> sent(const QSignalSpy &spy, const char *ops)
{
    QList<QJsonObject> out;
    for (const QList<QVariant> &args : spy) {
        const QJsonObject o = json(args.at(0).toString());
        if (o.value(QLatin1String("ops")).toString() == QLatin1String(ops))
            out.append(o);
    }
    return out;
}

// Delivers one mouse event synchronously, so the result can be checked on the next line. A press
// or move reports the button as held, a release reports none held. The global position is worked
// out from where the widget stands at the time of the call.
void mouse(QWidget *w, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton)
{
    QMouseEvent e(type, at, w->mapToGlobal(at), button,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button),
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

} // namespace

class TestEqEditor : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this before each test function and each data row. The globals are shared by the
    // whole process, and offlineSyncsEveryBlock and graphEndLabelsHaveRoom change them without
    // putting them back, so without this reset a later test would run offline or at the wrong
    // scale.
    void init()
    {
        newAdjScale = 1.0;
        newAdjFontScale = 1.0;
        g_workMode = 0;
    }

    void buildsWhatTheChannelHas()
    {
        Fixture f;
        // The numbers are the channel, the EQ block, the high-pass block and the low-pass block;
        // the final flag selects the inputs. The object name joins them in the same order.
        DspEqHlpBlockForm full(nullptr, &f.data, 0, 1, 0, 2, true);
        QCOMPARE(full.objectName(), QStringLiteral("0_1_0_2_1"));
        QCOMPARE(full.getBandStrips().size(), 4);
        QCOMPARE(full.getBandHandles().size(), 4);
        QVERIFY(full.getHpfHandle() && full.getLpfHandle());
        QCOMPARE(full.getHpfHandle()->text(), QStringLiteral("H"));
        QCOMPARE(full.getBandHandles().at(2)->text(), QStringLiteral("3"));
        // The low-pass has order 4 and type 2. The list starts with one entry for order 1, then
        // has three types per even order, so the index is 1 + 3 * (4 / 2 - 1) + 2 = 6.
        QCOMPARE(full.findChild<QComboBox *>(QStringLiteral("combox_lpf_type"))->currentIndex(), 6);
        QCOMPARE(full.magnitudeSeries()->count(), 300);
        // The first layout is in form units: the frame scales it by 1.3 afterwards.
        QCOMPARE(full.getLpfHandle()->pos(), QPoint(449, 108));
        // The drag limit is already in newAdjScale pixels, where 1000 Hz is x 584, while the
        // position above is still 584 / 1.3 = 449.
        QCOMPARE(full.getHpfHandle()->getMaxX(), 584);

        // An index of -1 says that the channel has no such block; here only the low-pass exists,
        // as block 0 of input 1.
        DspEqHlpBlockForm onlyLow(nullptr, &f.data, 1, -1, -1, 0, true);
        QCOMPARE(onlyLow.objectName(), QStringLiteral("1_-1_-1_0_1"));
        // isHidden is used because the form itself is not shown: isVisible would be false for
        // every child, whereas isHidden tells an explicitly hidden control from one that waits for
        // its parent.
        QVERIFY(onlyLow.findChild<QPushButton *>(QStringLiteral("pb_eqallbypass"))->isHidden());
        QVERIFY(onlyLow.findChild<QSlider *>(QStringLiteral("sld_hpf"))->isHidden());
        QVERIFY(!onlyLow.findChild<QSlider *>(QStringLiteral("sld_lpf"))->isHidden());
        QVERIFY(onlyLow.getBandStrips().isEmpty());
        QVERIFY(!onlyLow.getHpfHandle());
        QVERIFY(onlyLow.getLpfHandle());
    }

    void crossoverRowsSend()
    {
        Fixture f;
        DspEqHlpBlockForm form(nullptr, &f.data, 0, 1, 0, 2, true);
        QSignalSpy spy(&form, &DspEqHlpBlockForm::signal_sendMsg);
        auto *combo = form.findChild<QComboBox *>(QStringLiteral("combox_hpf_type"));
        combo->setCurrentIndex(5); // Bessel 24
        QCOMPARE(spy.size(), 1);
        const QJsonObject r = json(spy.at(0).at(0).toString());
        QCOMPARE(r.value(QLatin1String("ops")).toString(), QStringLiteral("setBorderProc"));
        QCOMPARE(r.value(QLatin1String("blockFlag")).toString(), QStringLiteral("bf_in_ch_0_0"));
        // The block's order was 2 before; entry 5 stands for type 1 with order 4, so one change of
        // the list sends both, together with the unchanged cutoff. The numbers travel as strings.
        QCOMPARE(r.value(QLatin1String("obj")).toObject(),
                 QJsonObject({{"freq0", "80"}, {"isHpf", "1"}, {"order", "4"}, {"type", "1"}}));
        // The entry the block already has sends nothing.
        combo->setCurrentIndex(0);
        combo->setCurrentIndex(5);
        combo->setCurrentIndex(5);
        // One message came from the first change, one from going to entry 0 and one from going
        // back to 5. Selecting 5 again adds none.
        QCOMPARE(spy.size(), 3);

        // The high-pass slider stops one step below the low-pass slider.
        auto *hs = form.findChild<QSlider *>(QStringLiteral("sld_hpf"));
        auto *ls = form.findChild<QSlider *>(QStringLiteral("sld_lpf"));
        QCOMPARE(ls->value(), 1450);
        spy.clear();
        // This asks for the position the low-pass slider holds. The slider is set back by one
        // step, to 1449 or 998 Hz, and the single request counted below shows that the refused
        // position is not sent as well.
        hs->setValue(1450);
        QCOMPARE(hs->value(), 1449);
        QCOMPARE(double(f.hpf->paramFloat4()), 998.0);
        QCOMPARE(sent(spy, "setBorderProc").size(), 1);
        // The two handles limit each other, so moving the high-pass must also renew the left limit
        // of the low-pass handle.
        QCOMPARE(form.getLpfHandle()->getMinX(), form.getHpfHandle()->x());

        // The field does not hold the order: above the low-pass is accepted and sent.
        spy.clear();
        form.findChild<QDoubleSpinBox *>(QStringLiteral("sp_hpf"))->setValue(3000.0);
        QCOMPARE(double(f.hpf->paramFloat4()), 3000.0);
        QCOMPARE(sent(spy, "setBorderProc")
                     .last()
                     .value(QLatin1String("obj"))
                     .toObject()
                     .value(QLatin1String("freq0"))
                     .toString(),
                 QStringLiteral("3000"));
    }

    void bandsAndButtonsSend()
    {
        Fixture f;
        DspEqHlpBlockForm form(nullptr, &f.data, 0, 1, 0, 2, true);
        QSignalSpy spy(&form, &DspEqHlpBlockForm::signal_sendMsg);
        form.findChild<QPushButton *>(QStringLiteral("pb_gainallset0"))->click();
        const QList<QJsonObject> eq = sent(spy, "setBorderEq");
        QCOMPARE(eq.size(), 2);
        // A band request carries the band number behind the block flag, so ":1" is the second
        // band. Bands 0 and 3 were at 0 dB already and are left out.
        QCOMPARE(eq.at(0).value(QLatin1String("blockFlag")).toString(), QStringLiteral("bf_in_ch_0_1:1"));
        QCOMPARE(eq.at(1).value(QLatin1String("eqIndex")).toString(), QStringLiteral("2"));
        QCOMPARE(f.eq->getEqItem(1)->paramFloat2(), 0.0f);

        // A strip's bypass sends the band's bypass; the EQ bypass is written at once, even at 91 %.
        DspCpuUsage usage;
        usage.avg = 91;
        form.setCpuUsage(&usage);
        spy.clear();
        // Search from the strip, not from the form: the strips use the same object names, so a
        // search from the form could return the control of another band.
        form.getBandStrips().at(3)->findChild<QPushButton *>(QStringLiteral("pb_bypass"))->click();
        QCOMPARE(sent(spy, "setBorderEqBypass").size(), 1);
        QCOMPARE(sent(spy, "setBorderEqBypass").at(0).value(QLatin1String("val")).toString(),
                 QStringLiteral("1"));
        // The model is changed directly here, so updateUI has to bring the form in line before the
        // click. The click then switches the EQ on again, which is sent as val 0.
        f.eq->setBypass(true);
        form.updateUI();
        form.findChild<QPushButton *>(QStringLiteral("pb_eqallbypass"))->click();
        QVERIFY(!f.eq->isBypass());
        const QList<QJsonObject> bypass = sent(spy, "setBorderProcBypass");
        QCOMPARE(bypass.size(), 1);
        QCOMPARE(bypass.at(0).value(QLatin1String("val")).toString(), QStringLiteral("0"));
        // The flag has no band suffix, since this request is for the whole block and not for one
        // band.
        QCOMPARE(bypass.at(0).value(QLatin1String("blockFlag")).toString(), QStringLiteral("bf_in_ch_0_1"));
    }

    // The syncs column counts signals: a successful reply for one band gives three, one for each
    // block of the form. A failed reply gives one tip and no sync.
    void replies_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("syncs");
        QTest::addColumn<int>("tips");
        QTest::newRow("band 3 succ")
            << R"({"blockFlag":"bf_in_ch_0_1:3","ops":"setBorderEq","result":"succ"})" << 3 << 0;
        QTest::newRow("band 3 fail")
            << R"({"blockFlag":"bf_in_ch_0_1:3","ops":"setBorderEq","result":"fail"})" << 0 << 1;
        // A reply to the form's own block that lacks a result counts as a failure.
        QTest::newRow("bypass without result")
            << R"({"blockFlag":"bf_in_ch_0_2","ops":"setBorderProcBypass"})" << 0 << 1;
        // The flag starts with the EQ's own bf_in_ch_0_1, so matching by prefix alone would
        // wrongly take this reply.
        QTest::newRow("block 10 of the channel")
            << R"({"blockFlag":"bf_in_ch_0_10","result":"fail"})" << 0 << 0;
        // The EQ has bands 0 to 3, so 4 is the first number that must be ignored, even with a
        // result of succ.
        QTest::newRow("band past the chain") << R"({"blockFlag":"bf_in_ch_0_1:4","result":"succ"})" << 0 << 0;
        QTest::newRow("not JSON") << "setBorderEq" << 0 << 0;
    }

    void replies()
    {
        QFETCH(QString, reply);
        QFETCH(int, syncs);
        QFETCH(int, tips);
        Fixture f;
        DspEqHlpBlockForm form(nullptr, &f.data, 0, 1, 0, 2, true);
        QSignalSpy sync(&form, &DspEqHlpBlockForm::signal_syncLinkChannel);
        QSignalSpy tip(&form, &DspEqHlpBlockForm::signal_showTips);
        form.handleMessage(reply);
        QCOMPARE(sync.size(), syncs);
        QCOMPARE(tip.size(), tips);
        if (tips)
            QCOMPARE(tip.at(0).at(0).toString(), QStringLiteral("Set Failed!"));
        // The arguments are the input flag, the channel and the block. The EQ is synced first, so
        // the second signal belongs to the high-pass, block 0.
        if (syncs)
            QCOMPARE(sync.at(1), QList<QVariant>({true, 0, 0}));
    }

    void offlineSyncsEveryBlock()
    {
        // In work mode 3 no reply can be awaited: an edit goes into the model and raises the link
        // syncs directly, without a request. The mode is set before the form is built.
        g_workMode = 3;
        Fixture f;
        DspEqHlpBlockForm form(nullptr, &f.data, 0, 1, 0, 2, true);
        QSignalSpy send(&form, &DspEqHlpBlockForm::signal_sendMsg);
        QSignalSpy sync(&form, &DspEqHlpBlockForm::signal_syncLinkChannel);
        QSignalSpy tip(&form, &DspEqHlpBlockForm::signal_showTips);
        form.getBandStrips().at(0)->findChild<QDoubleSpinBox *>(QStringLiteral("sp_freq"))->setValue(440.0);
        QCOMPARE(f.eq->getEqItem(0)->paramFloat3(), 440.0f);
        QCOMPARE(sync.size(), 3);
        // The order is EQ, high-pass, low-pass, whatever their positions in the channel, so the
        // block numbers come as 1, 0, 2.
        QCOMPARE(sync.at(0).at(2).toInt(), 1);
        QCOMPARE(sync.at(1).at(2).toInt(), 0);
        QCOMPARE(sync.at(2).at(2).toInt(), 2);
        form.findChild<QPushButton *>(QStringLiteral("pb_lpf_bypass"))->click();
        QVERIFY(f.lpf->isBypass());
        // The click touched only the low-pass, yet three more syncs follow, as the blocks are
        // synced together.
        QCOMPARE(sync.size(), 6);
        QVERIFY(send.isEmpty());
        QVERIFY(tip.isEmpty());
    }

    void curveFollowsTheBlocks()
    {
        Fixture f;
        // Bypassing the blocks before the form is built makes its very first curve the flat one.
        f.hpf->setBypass(true);
        f.lpf->setBypass(true);
        f.eq->setBypass(true);
        DspEqHlpBlockForm form(nullptr, &f.data, 0, 1, 0, 2, true);
        for (const QPointF &p : form.magnitudeSeries()->pointsVector())
            QCOMPARE(p.y(), 0.0);
        form.findChild<QPushButton *>(QStringLiteral("pb_hpf_bypass"))->click();
        QVERIFY(form.magnitudeSeries()->at(0).y() < -100.0); // 20 Hz, below the 80 Hz high-pass
        // The phase graph: all-pass bands only.
        f.eq->setBypass(false);
        // Type 7 is the all-pass. It is written straight to the model, so updateUI is needed
        // before the phase graph is opened.
        f.eq->getEqItem(0)->setParamInt1(7);
        form.updateUI();
        form.findChild<QPushButton *>(QStringLiteral("pb_show_phaseGraph"))->click();
        QCOMPARE(form.phaseSeries()->count(), 4498);
        // One point beyond 10 is enough: the check shows that the phase curve is not flat, without
        // fixing its shape or sign.
        bool turned = false;
        for (const QPointF &p : form.phaseSeries()->pointsVector())
            turned = turned || std::abs(p.y()) > 10.0;
        QVERIFY(turned);
    }

    void handleDragsSetValues()
    {
        Fixture f;
        DspEqHlpBlockForm form(nullptr, &f.data, 0, 1, 0, 2, true);
        form.updateUI(); // now in pixels at newAdjScale 1
        QSignalSpy spy(&form, &DspEqHlpBlockForm::signal_sendMsg);
        Mbtn *band = form.getBandHandles().at(1);
        QSignalSpy moved(band, &Mbtn::moved);
        mouse(band, QEvent::MouseButtonPress, QPoint(5, 5));
        QCOMPARE(spy.size(), 0); // a press alone sends nothing
        // The handle moves by the distance from the press, so adding the target minus the current
        // position to the press point lands it exactly on (518, 62).
        mouse(band, QEvent::MouseMove, QPoint(5 + 518 - band->x(), 5 + 62 - band->y()));
        mouse(band, QEvent::MouseButtonRelease, QPoint(5, 5));
        QCOMPARE(band->pos(), QPoint(518, 62));
        QCOMPARE(moved.size(), 1);
        const QList<QJsonObject> eq = sent(spy, "setBorderEq");
        QCOMPARE(eq.size(), 1);
        // x 518 is halfway between the edges 20 and 1016. On the logarithmic axis that is the
        // geometric mean of 19.7 and 20200 Hz, about 630.8.
        QCOMPARE(eq.at(0).value(QLatin1String("obj")).toObject().value(QLatin1String("freq0")).toString(),
                 QStringLiteral("630.8"));
        QCOMPARE(f.eq->getEqItem(1)->paramFloat2(), 12.0f);
        // The gain slider counts tenths of a dB from -24, so 12 dB is (12 + 24) * 10 = 360.
        QCOMPARE(form.getBandStrips().at(1)->findChild<QSlider *>(QStringLiteral("eq_slider"))->value(), 360);
        QCOMPARE(form.getValueLabel()->text(), QStringLiteral("630.8Hz\n12dB\nwid:1"));
        // The label follows the values' own position: 630.8 Hz is x 517, left of the handle.
        QCOMPARE(form.getValueLabel()->x(), 517 - 65);

        // A move while only the right button is held does nothing.
        mouse(band, QEvent::MouseButtonPress, QPoint(5, 5), Qt::RightButton);
        mouse(band, QEvent::MouseMove, QPoint(40, 5), Qt::RightButton);
        QCOMPARE(band->pos(), QPoint(518, 62));

        // "H" walks right by keys and stops at "L" (1000 Hz, x 584).
        Mbtn *h = form.getHpfHandle();
        // 80 Hz is x 221, so the limit is 363 pixels away; 700 presses go well past it even at one
        // pixel each.
        for (int i = 0; i < 700; ++i)
            QTest::keyClick(h, Qt::Key_Right);
        QCOMPARE(h->x(), 584);
        QCOMPARE(h->y(), 141);
        QTest::keyClick(h, Qt::Key_Up);
        // The crossover handles stay on the 0 dB line at y 141, so the up key has no effect on
        // them.
        QCOMPARE(h->y(), 141);
        QCOMPARE(f.hpf->paramFloat4(), 998.7f); // x 584 reads back just under 1000 Hz
        QCOMPARE(form.findChild<QDoubleSpinBox *>(QStringLiteral("sp_hpf"))->value(), 998.7);
    }

    void stripShowsAndReports()
    {
        CEqItem band;
        // The slider works in tenths of a dB, and -0.05 dB falls between two steps: (-0.05 + 24) *
        // 10 is 239.5, shown as 239 and not as the 240 of 0 dB.
        band.setParamFloat2(-0.05f);
        // Type 5 lights the all-pass button too, though a click on that button stores 7.
        band.setParamInt1(5);
        DspEqSingleForm strip(nullptr, &band, 0);
        QCOMPARE(strip.findChild<QSlider *>(QStringLiteral("eq_slider"))->value(), 239);
        QVERIFY(strip.findChild<QPushButton *>(QStringLiteral("pb_apf"))->isChecked());
        QCOMPARE(strip.findChild<QLabel *>(QStringLiteral("lab_band"))->text(), QStringLiteral("1"));
        QSignalSpy proc(&strip, &DspEqSingleForm::signal_updateProc);
        strip.findChild<QPushButton *>(QStringLiteral("pb_apf"))->click();
        QCOMPARE(proc.size(), 1); // also when the type is unchanged
        QCOMPARE(band.paramInt1(), 7);
        strip.findChild<QPushButton *>(QStringLiteral("pb_0dB"))->click();
        QCOMPARE(proc.size(), 2);
        QCOMPARE(band.paramFloat2(), 0.0f);
        // The field moves the slider along, to (-6.5 + 24) * 10 = 175. The count after refresh
        // shows that the edit signalled once in total and that refresh, which only rewrites the
        // controls, signals nothing.
        strip.findChild<QDoubleSpinBox *>(QStringLiteral("sp_gain"))->setValue(-6.5);
        QCOMPARE(strip.findChild<QSlider *>(QStringLiteral("eq_slider"))->value(), 175);
        strip.refresh();
        QCOMPARE(proc.size(), 3);
    }
    // A band holding values no control can show, as the reader leaves them (NaN and infinity
    // refused there): the fields show the nearest values they can, the handle stays on the curve
    // area, the band keeps the device's values, and an edit of the gain sends the others as held.
    void hostileBandIsSentAsHeld_data()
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

    void hostileBandIsSentAsHeld()
    {
        QFETCH(QString, value);
        const QJsonObject bandObj{{"type", "0"}, {"freq0", value}, {"dbGain", value}, {"qBwS", value}};
        // The values pass through the real reader first, so the band gets what a device reply
        // would leave in it. The caller owns the returned item. Type "0" makes it an EQ block,
        // which the static_cast below depends on.
        std::unique_ptr<CBaseItem> read(itemFromJson(QJsonObject{
            {"type", "0"}, {"obj", QJsonObject{{"eqArr", QJsonArray{bandObj}}, {"bypassArr", QJsonArray{"0"}}}}}));
        const CEqItem *readBand = static_cast<CEqBlockItem *>(read.get())->getEqItem(0);
        Fixture f;
        CEqItem *band = f.eq->getEqItem(1);
        band->setParamFloat2(readBand->paramFloat2());
        band->setParamFloat3(readBand->paramFloat3());
        band->setParamFloat4(readBand->paramFloat4());
        for (float v : {band->paramFloat2(), band->paramFloat3(), band->paramFloat4()})
            QVERIFY(std::isfinite(v));
        // The low-pass gets the same frequency, so its field and handle are tested along with the
        // band's.
        f.lpf->setParamFloat4(readBand->paramFloat3());
        // These copies are taken before the form exists, so the comparisons further down reveal
        // whether building or showing it wrote a limited field value back into the model.
        const float freq = band->paramFloat3();
        const float width = band->paramFloat4();
        const float lpfFreq = f.lpf->paramFloat4();
        DspEqHlpBlockForm form(nullptr, &f.data, 0, 1, 0, 2, true);
        form.show();
        const Mbtn *handle = form.getBandHandles().at(1);
        // First layout in form units: the curve area is 20..1016 x 62..300 over 1.3.
        QVERIFY2(handle->x() >= 15 && handle->x() <= 782, qPrintable(QString::number(handle->x())));
        // 62 / 1.3 is 47.7 and 300 / 1.3 is 230.8, so 47 and 231 enclose the area whichever way
        // the position is rounded.
        QVERIFY2(handle->y() >= 47 && handle->y() <= 231, qPrintable(QString::number(handle->y())));
        QVERIFY(form.getLpfHandle()->x() >= 15 && form.getLpfHandle()->x() <= 782);
        auto *strip = form.getBandStrips().at(1);
        const auto *gain = strip->findChild<QDoubleSpinBox *>(QStringLiteral("sp_gain"));
        const auto *freqBox = strip->findChild<QDoubleSpinBox *>(QStringLiteral("sp_freq"));
        const auto *widthBox = strip->findChild<QDoubleSpinBox *>(QStringLiteral("sp_width"));
        // The field limits are -24 to 12 dB, 19.7 to 20200 Hz and 0.017 to 4.75 for the width. The
        // tolerance covers the difference between a stored float and the decimal number the field
        // shows.
        QVERIFY(qAbs(gain->value() - qBound(-24.0, double(band->paramFloat2()), 12.0)) < 1e-3);
        QVERIFY(qAbs(freqBox->value() - qBound(19.7, double(freq), 20200.0)) < 1e-3);
        QVERIFY(qAbs(widthBox->value() - qBound(0.017, double(width), 4.75)) < 1e-3);
        QVERIFY(strip->findChild<QSlider *>(QStringLiteral("eq_slider"))->value() >= 0);
        QCOMPARE(band->paramFloat3(), freq);
        QCOMPARE(band->paramFloat4(), width);
        QCOMPARE(f.lpf->paramFloat4(), lpfFreq);

        QSignalSpy spy(&form, &DspEqHlpBlockForm::signal_sendMsg);
        // A spin box signals only a real change, so the new gain must differ from the one shown.
        strip->findChild<QDoubleSpinBox *>(QStringLiteral("sp_gain"))->setValue(gain->value() == -6.0 ? -5.0 : -6.0);
        const QList<QJsonObject> sets = sent(spy, "setBorderEq");
        QCOMPARE(sets.size(), 1);
        const QJsonObject b = sets.first().value(QLatin1String("obj")).toObject();
        // The request must be built from the band and not from the fields: a held frequency of
        // 99999 Hz shows as 20200 but has to go out as 99999.
        QCOMPARE(b.value(QLatin1String("freq0")).toString(), QString::number(double(freq), 'g', 6));
        QCOMPARE(b.value(QLatin1String("qBwS")).toString(), QString::number(double(width), 'g', 6));
        QVERIFY(qAbs(form.findChild<QDoubleSpinBox *>(QStringLiteral("sp_lpf"))->value() -
                     qBound(19.7, double(lpfFreq), 20200.0)) < 1e-3);
    }
    // The end labels of both graphs fit inside their views: "+18" (or "+180") above the plot
    // and "20K" right of it, at both sizes.
    void graphEndLabelsHaveRoom_data()
    {
        QTest::addColumn<double>("scale");
        QTest::newRow("1920x1080") << 1.0;
        // 0.711 is 768 / 1080, the height ratio of the smaller screen to the full size.
        QTest::newRow("1366x768") << 0.711;
    }

    void graphEndLabelsHaveRoom()
    {
        QFETCH(double, scale);
        // The scale has to be in place before the form is built, as the form takes its sizes from
        // it.
        newAdjScale = scale;
        Fixture f;
        DspEqHlpBlockForm form(nullptr, &f.data, 0, 1, 0, 2, true);
        form.show();
        for (const char *name : {"magnitudeChartView", "phaseChartView"}) {
            auto *view = form.findChild<QtCharts::QChartView *>(QLatin1String(name));
            QVERIFY(view);
            // Each view is shown explicitly, since the form can have one of the graphs hidden, and
            // the events are processed so that the layout is done before the plot area is read.
            view->show();
            QCoreApplication::processEvents();
            const QRectF plot = view->chart()->plotArea();
            // value(0) gives null when there is no horizontal axis, and the cast gives null for
            // another axis class, so both cases end in the check below.
            auto *x = qobject_cast<QtCharts::QCategoryAxis *>(view->chart()->axes(Qt::Horizontal).value(0));
            QVERIFY(x);
            const QFontMetrics fm(x->labelsFont());
            // A label is centred on its tick, so half its height sticks out above the plot;
            // likewise half the width of "20K" sticks out on the right.
            QVERIFY2(plot.top() >= fm.height() / 2.0, name);
            QVERIFY2(view->width() - plot.right() >= fm.horizontalAdvance(QStringLiteral("20K")) / 2.0, name);
            QCOMPARE(x->categoriesLabels().last(), QStringLiteral("20K"));
        }
    }
};

// Widgets need a full QApplication, which this macro creates. The moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestEqEditor)
#include "tst_eqeditor.moc"
