// The mixer widgets offscreen: the strips' gain and name fields, the channel frame's forwarding,
// the input and output pages online (requests through a recording sendUdp, replies handed in as
// the DSP window would), the group page offline, a live device's pages once offline mode began, and
// pages that wait while hidden.

#include "app/appglobals.h"
#include "core/appmode.h"
#include "core/deviceaddress.h"
#include "core/deviceregistry.h"
#include "dispatchfixture.h"
#include "dsp/mixer/channel.h"
#include "dsp/mixer/core/groupmessages.h"
#include "dsp/mixer/dspgroupform.h"
#include "dsp/mixer/dspinchannelform.h"
#include "dsp/mixer/dspoutchannelform.h"
#include "dsp/mixer/formchannel.h"
#include "dsp/mixer/formgroup.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/model/cinputchannel.h"
#include "dsp/model/coutputchannel.h"
#include "shell/myhorizontalscrollbar.h"
#include "shell/myslider.h"
#include "shell/mysnackbar.h"
#include "waitlimits.h"

#include <QAbstractTextDocumentLayout>
#include <QFocusEvent>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStyleOptionFrame>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// Builds a device configuration without a device. Inputs are split into 2 I2S, 4 network and the
// rest USB, so 10 inputs give 2 + 4 + 4 and 40 give 2 + 4 + 34; outputs are 2 I2S and the rest
// network. Ask for at least 6 inputs and 2 outputs, or the remainders turn negative. The caller
// owns the result while pages work on the raw pointer, so the tests declare the configuration
// before the page and the page is destroyed first.
std::unique_ptr<CDeviceDspData> config(int inputs, int outputs)
{
    auto d = std::make_unique<CDeviceDspData>();
    d->deviceInfo()->chNumIn = inputs;
    d->deviceInfo()->chNumOut = outputs;
    d->buildDefaultChannels();
    d->setI2sChInNum(2);
    d->setNetChInNum(4);
    d->setUsbChInNum(inputs - 6);
    d->setI2sChOutNum(2);
    d->setNetChOutNum(outputs - 2);
    return d;
}

// Puts a device record into the registry, where the pages look up names, address and lock. The
// name lists match the split in config(): input 0 reads "mic1", input 2 is the first network one
// and reads "net1". Calling it again with the same id and another dspLock is how a test changes
// the lock. Every record made here has the same address, which changeNotSentIsToldAndUndone uses
// to let another device take it over.
void addRecord(const QString &devId, const QString &model, int dspLock = 0)
{
    s_dev_detail d;
    d.devId = devId;
    d.ip = QHostAddress(QStringLiteral("192.0.2.30")).toIPv4Address();
    d.model = model;
    d.devModel = model;
    d.version = QStringLiteral("3.1.10");
    d.phyRxChNameList = QStringList{"mic1", "mic2"};
    d.rxChNameList = QStringList{"net1", "net2", "net3", "net4"};
    d.phyTxChNameList = QStringList{"line1", "line2"};
    d.txChNameList = QStringList{"tx1", "tx2"};
    d.dspLock = dspLock;
    g_deviceRegistry->insertDevDetail(d);
}

// Delivers the event straight to the widget, so a field on a strip that was never shown can end
// its editing without real window focus. sendEvent is synchronous: the handlers have run when this
// returns, and the event may live on the stack.
void focusOut(QWidget *w)
{
    QFocusEvent e(QEvent::FocusOut);
    QApplication::sendEvent(w, &e);
}

// Sends a bare key press without a release or a focus change, which is enough for the Up and Down
// stepping of an unshown field.
void key(QWidget *w, Qt::Key k)
{
    QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Turns an object into the compact JSON text that Channel::handleMessage takes, standing in for
// the datagram of a device.
QString reply(const QJsonObject &o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

} // namespace

// Strips are tested alone first, then through the Channel frame that holds the input, output and
// group pages. Requests are read from the DispatchFixture and replies are handed to the frame by
// the test itself, so the state between request and reply can be looked at. The tests share
// globals such as g_workMode and the scale factors, so whatever a test changes there can reach the
// next one.
class TestMixerPages : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this before every test and every data row. A failed check returns from its test
    // at once, skipping the lines that set the mode back, so the reset here keeps offline mode (3)
    // from leaking into the next test.
    void init() { g_workMode = 0; }

    // Each row gives the field's object name, the typed text and what must be reported: 1 for an
    // "Out" name and 0 for the others, then the gain. Text that is no number counts as 0, and
    // gains are limited to -60 to 12 dB, so "20" reports 12 and "-70" reports -60.
    void channelStripGainField_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("inOrOut");
        QTest::addColumn<double>("reported");
        QTest::newRow("letters") << "le:Out:3"
                                 << "abc" << 1 << 0.0;
        QTest::newRow("too high") << "le:In:3"
                                  << "20" << 0 << 12.0;
        QTest::newRow("too low") << "le:In:3"
                                 << "-70" << 0 << -60.0;
        // A kind that is neither In nor Out is reported as 0, like an input. "-3.25" also fills
        // the field's limit of five characters exactly, so it must arrive uncut.
        QTest::newRow("other kind") << "le:AEC:3"
                                    << "-3.25" << 0 << -3.25;
    }
    void channelStripGainField()
    {
        QFETCH(QString, name);
        QFETCH(QString, typed);
        FormChannel strip;
        QLineEdit *field = strip.getShowValLe();
        // The strip holds no index of its own here: it reads kind and channel out of the object
        // name, so "le:Out:3" becomes 1 and 3. A change to the name format has to be made in the
        // strip and the pages together.
        field->setObjectName(name);
        QSignalSpy spy(&strip, &FormChannel::sendEditDbValueSingal);
        field->clear();
        QTest::keyClicks(field, typed);
        focusOut(field);
        // One signal for the whole entry: the key strokes report nothing by themselves, the loss
        // of focus does.
        QCOMPARE(spy.size(), 1);
        QTEST(spy.at(0).at(0).toInt(), "inOrOut");
        QCOMPARE(spy.at(0).at(1).toInt(), 3);
        QTEST(spy.at(0).at(2).toDouble(), "reported");
        QCOMPARE(field->text(), typed); // the page rewrites it
    }

    // Stepping with the arrow keys stops at the ends of the range, and the fader reports its
    // channel from its own object name.
    void channelStripSteps()
    {
        FormChannel strip;
        strip.getShowValLe()->setObjectName(QStringLiteral("le:In:4"));
        strip.getChangeValSlider()->setObjectName(QStringLiteral("slider:In:4"));
        QSignalSpy edits(&strip, &FormChannel::sendEditDbValueSingal);
        QSignalSpy fader(&strip, &FormChannel::sendSliderDbValueSingal);
        strip.getShowValLe()->setText(QStringLiteral("12"));
        // Already at the top: Up still reports, but with 12 again and not a higher gain. Down at
        // -60 below is the same at the other end.
        key(strip.getShowValLe(), Qt::Key_Up);
        QCOMPARE(edits.last().at(2).toDouble(), 12.0);
        strip.getShowValLe()->setText(QStringLiteral("-60"));
        key(strip.getShowValLe(), Qt::Key_Down);
        QCOMPARE(edits.last().at(2).toDouble(), -60.0);
        strip.getChangeValSlider()->setValue(1);
        QCOMPARE(fader.size(), 1);
        QCOMPARE(fader.at(0).at(0).toInt(), 4);
        // A channel strip passes on the raw slider position, 1 and not 0.1 dB. The page does the
        // division by ten, as the request for -65 in onlineInputAndOutput shows; a group strip
        // divides by itself.
        QCOMPARE(fader.at(0).at(1).toDouble(), 1.0);
        QCOMPARE(strip.getShowValLe()->maxLength(), 5);
    }

    // A group strip differs from a channel strip: gain signals take the group number from the mute
    // button's object name, the values are already in dB, and the strip rewrites its own field
    // after a step.
    void groupStrip()
    {
        FormGroup strip;
        strip.getMuteBt()->setObjectName(QStringLiteral("Mute:7"));
        QSignalSpy gains(&strip, &FormGroup::sendEditDbValueSingal);
        strip.getShowValLe()->setText(QStringLiteral("11.95"));
        key(strip.getShowValLe(), Qt::Key_Up);
        QCOMPARE(gains.last().at(0).toInt(), 7);
        // 11.95 is less than a full step below the limit, so the result is held at 12 both in the
        // signal and in the text.
        QCOMPARE(gains.last().at(1).toDouble(), 12.0);
        QCOMPARE(strip.getShowValLe()->text(), QStringLiteral("12"));
        strip.getChangeValSlider()->setValue(1);
        // The slider counts tenths of a dB, so position 1 is 0.1 dB.
        QCOMPARE(gains.last().at(1).toDouble(), 0.1);

        QSignalSpy names(&strip, &FormGroup::sendEditSignal);
        strip.getChannelNameLe()->setObjectName(QStringLiteral("组:7"));
        strip.getChannelNameLe()->setText(QStringLiteral("Front_1"));
        // The strip is not shown, so isVisible would be false for all its children. isHidden tells
        // whether the indicator itself was hidden, whatever its parent's state.
        QVERIFY(!strip.editIndicator()->isHidden());
        strip.getChannelNameLe()->setText(QStringLiteral("Front#"));
        QVERIFY(!strip.errorIndicator()->isHidden());
        QVERIFY(strip.editIndicator()->isHidden());
        focusOut(strip.getChannelNameLe());
        QCOMPARE(names.size(), 1);
        // The strip marks the '#' as an error but still hands the text on unchanged. Refusing it
        // is up to the page: see recvEditName in offlineGroupPage, which keeps the old name.
        QCOMPARE(names.at(0).at(0).toString(), QStringLiteral("Front#"));
        QCOMPARE(names.at(0).at(1).toString(), QStringLiteral("组:7"));
    }

    // The frame alone, without device or configuration: which page is in front, when strips come
    // into being, and how the first channel of the visible window (the id start) goes in and out.
    void channelFrame()
    {
        Channel page;
        QCOMPARE(page.stackedWidget()->currentIndex(), 0);
        // The violet marks the button of the open page. The other buttons carry the plain style,
        // recognised here by the rounded corner that the two outer ones have.
        QVERIFY(page.inButton()->styleSheet().contains(QLatin1String("94, 57, 254")));
        QVERIFY(page.groupButton()->styleSheet().contains(QLatin1String("border-top-right-radius")));
        QVERIFY(page.inChannel()->strips().isEmpty());
        // A null configuration is a valid load: the open page still gets its 16 strips, so code
        // after it can rely on them being there.
        page.refreshData(nullptr);
        QCOMPARE(page.inChannel()->strips().size(), 16);
        // The other pages are opened once before their strips are counted, because a page builds
        // its strips when it is opened; hiddenPageDrawsWhenOpened shows them empty until then.
        page.on_pb_outchannel_clicked();
        page.on_pb_group_clicked();
        page.on_pb_inchannel_clicked();
        QCOMPARE(page.outChannel()->strips().size(), 16);
        QCOMPARE(page.group()->strips().size(), 16);
        QVERIFY(!page.dspData());
        page.setOfflineDev(nullptr);
        // The second argument picks the side: 2 is the outputs and 0 the inputs. It is not the
        // index in the stacked widget, where the output page is 1.
        page.setIdStart(5, 2);
        QCOMPARE(page.outChannel()->idStart(), 5);
        page.setIdStart(3, 0);
        QCOMPARE(page.inChannel()->idStart(), 3);
        QSignalSpy starts(&page, &Channel::signal_changeIdStart);
        // The frame keeps the start but replaces the second value with its own number for the
        // input page: (7, 1) goes in and (7, 0) comes out.
        emit page.inChannel()->signal_changeIdStart(7, 1);
        QCOMPARE(starts.size(), 1);
        QCOMPARE(starts.at(0).at(0).toInt(), 7);
        QCOMPARE(starts.at(0).at(1).toInt(), 0);
        page.on_pb_outchannel_clicked();
        QCOMPARE(page.stackedWidget()->currentIndex(), 1);
        QVERIFY(page.inButton()->styleSheet().contains(QLatin1String("border-top-left-radius")));
    }

    // Follows one edit through its whole life: control, request, pending look, reply,
    // configuration. Then it covers the output side, the levels and the lock, all on one page that
    // is never shown.
    void onlineInputAndOutput()
    {
        DispatchFixture fixture;
        addRecord(QStringLiteral("MX1"), QStringLiteral("kvr208"));
        auto data = config(10, 4);
        Channel page;
        page.initLocks();
        page.setDevId(QStringLiteral("MX1"));
        page.refreshData(data.get());
        DspInChannelForm *in = page.inChannel();
        DspOutChannelForm *out = page.outChannel();
        QCOMPARE(in->strips().at(0)->getChannelNameLe()->text(), QStringLiteral("mic1"));
        // Names restart in each kind of input. Strip 3 comes after the 2 analog inputs, so it is
        // network input 3 - 2 + 1 = 2; strip 6 comes after 2 + 4 inputs and is the first USB one.
        QCOMPARE(in->strips().at(3)->getChannelFixNameLab()->text(), QStringLiteral("网络输入2"));
        QCOMPARE(in->strips().at(6)->getChannelFixNameLab()->text(), QStringLiteral("USB-In-1"));
        // There are always 16 strips in the built page. With 10 inputs, strips 10 to 15 are
        // hidden, and as everything fits there is nothing to scroll.
        QVERIFY(in->strips().at(10)->isHidden());
        QVERIFY(in->scrollBar()->isHidden());
        QVERIFY(in->refreshTimer() && in->refreshTimer()->isActive());

        // Mute: pending look, request with val 1, configuration only with the reply.
        fixture.clearSent();
        // The requests recorded while loading were cleared just before, so the click's own request
        // is the one at index 0.
        in->strips().at(2)->getMuteBt()->click();
        QVERIFY(in->strips().at(2)->getMuteBt()->styleSheet().contains(QLatin1String("yellow")));
        QCOMPARE(fixture.sent().size(), 1);
        QCOMPARE(fixture.sent().at(0).port, quint16(8999));
        // The text is compared whole. QJsonObject keeps its keys sorted, which makes the order
        // stable, and both index and value travel as strings. The index is zero-based, the same as
        // the strip's here.
        QCOMPARE(
            fixture.sent().at(0).text,
            QStringLiteral(
                "{\"inArr\":[{\"index\":\"2\",\"val\":\"1\"}],\"ops\":\"setMute\",\"uiTag\":\"dspUiTag\"}"));
        // The configuration must still hold the device's last known state: a request that is lost
        // or refused would otherwise leave the page claiming a mute that does not exist.
        QVERIFY(!data->getInputChannels().at(2)->isMute());
        const QJsonObject muted{{"ops", "setMute"},
                                {"result", "succ"},
                                {"inArr", QJsonArray{QJsonObject{{"index", "2"}, {"val", "1"}}}}};
        // The reply repeats index and value, and it is this echo that changes the configuration
        // and replaces the yellow pending look with the red of a muted channel.
        page.handleMessage(reply(muted));
        QVERIFY(data->getInputChannels().at(2)->isMute());
        QVERIFY(in->strips().at(2)->getMuteBt()->styleSheet().contains(QLatin1String("211, 20, 27")));

        // An output change holds the input page's re-read with it.
        page.on_pb_outchannel_clicked();
        QSignalSpy timer(out, &DspOutChannelForm::timerSignal);
        fixture.clearSent();
        out->strips().at(1)->getChangeValSlider()->setValue(-65);
        // The first signal stops the re-read and the second starts it again. The order matters:
        // reversed, the timer would be left stopped and the check of the input page's timer below
        // would fail.
        QCOMPARE(timer.size(), 2);
        QCOMPARE(timer.at(0).at(0).toBool(), false);
        QCOMPARE(timer.at(1).at(0).toBool(), true);
        QVERIFY(in->refreshTimer()->isActive());
        // Slider position -65 goes out as "-6.5", and under "outArr" where the input page writes
        // "inArr".
        QCOMPARE(fixture.sent().at(0).text,
                 QStringLiteral("{\"ops\":\"setGainDb\",\"outArr\":[{\"index\":\"1\",\"val\":\"-6.5\"}],"
                                "\"uiTag\":\"dspUiTag\"}"));
        // Levels: batch replies of the output side are truncated to whole dB.
        QSignalSpy lamps(&page, &Channel::haveSignal);
        page.handleMessage(reply(QJsonObject{
            {"ops", "getVolumeDbBatchOut"}, {"result", "succ"}, {"arr", QJsonArray{"-23.7", "-inf"}}}));
        // Cut towards zero, not rounded: -23.7 becomes -23.0 and not -24.0.
        QCOMPARE(out->strips().at(0)->getValLab()->text(), QStringLiteral("-23.0"));
        // Each entry of the reply gives one lamp signal, the "-inf" one included, so a silent
        // channel can turn its lamp off.
        QCOMPARE(lamps.size(), 2);
        QCOMPARE(lamps.at(0).at(1).toInt(), 1);
        QCOMPARE(lamps.at(0).at(2).toBool(), true);

        // Locked read-only (1) or hidden (3): nothing is sent.
        addRecord(QStringLiteral("MX1"), QStringLiteral("kvr208"), 1);
        // The lock is read from the registry record, and the record was replaced just above. The
        // page does not act on the new value in this test until refreshLock is called.
        page.refreshLock();
        fixture.clearSent();
        in->strips().at(0)->getInverseBt()->click();
        in->strips().at(0)->getBt0()->click();
        QVERIFY(fixture.sent().isEmpty());
        addRecord(QStringLiteral("MX1"), QStringLiteral("kvr208"), 0);
    }

    // The device meters its inputs only: the AutoMixer and AEC strips read as no signal, not as
    // the form's placeholder.
    void nodeStripsShowNoSignal_data()
    {
        QTest::addColumn<QString>("ops");
        QTest::newRow("all levels") << "getVolumeDb";
        QTest::newRow("windowed levels") << "getVolumeDbBatchIn";
    }
    // AutoMixer and AEC strips follow the inputs: with 10 inputs, strip 10 is autoMixer1 and strip
    // 11 the AEC. A level reply ends at the last input, so these two have to be given their
    // reading without an entry of their own.
    void nodeStripsShowNoSignal()
    {
        QFETCH(QString, ops);
        DispatchFixture fixture;
        addRecord(QStringLiteral("MX4"), QStringLiteral("kvr208"));
        auto data = config(10, 4);
        data->setAutoMixerChNum(1);
        data->setAecChNum(1);
        Channel page;
        page.initLocks();
        page.setDevId(QStringLiteral("MX4"));
        page.refreshData(data.get());
        DspInChannelForm *in = page.inChannel();
        QCOMPARE(in->strips().at(10)->getChannelFixNameLab()->text(), QStringLiteral("autoMixer1"));
        // The page is not shown, so isVisible would be false. isVisibleTo asks whether the strip
        // would appear if the form did.
        QVERIFY(in->strips().at(11)->isVisibleTo(in));
        QJsonArray levels;
        for (int k = 0; k < 10; ++k)
            levels.append(QStringLiteral("-20"));
        // The two replies name their list differently: "inArr" when all levels are asked for,
        // "arr" for the windowed request. Both must lead to the same display.
        page.handleMessage(reply(QJsonObject{
            {"ops", ops}, {"result", "succ"}, {ops == QLatin1String("getVolumeDb") ? "inArr" : "arr", levels}}));
        QCOMPARE(in->strips().at(9)->getValLab()->text(), QStringLiteral("-20.0"));
        // -60 is the bottom of the scale, so the label and the level bar agree on no signal.
        QCOMPARE(in->strips().at(10)->getValLab()->text(), QStringLiteral("-60.0"));
        QCOMPARE(in->strips().at(11)->getValLab()->text(), QStringLiteral("-60.0"));
        QCOMPARE(in->strips().at(11)->getShowColorSlider()->value(), -60);
    }

    // A page of a live device still open when offline mode begins: its changes go nowhere, so
    // they are refused where they were made and the controls keep the device's values.
    void liveDevicePageInOfflineMode()
    {
        DispatchFixture fixture;
        addRecord(QStringLiteral("MX3"), QStringLiteral("kvr208"));
        auto data = config(10, 4);
        Channel page;
        page.initLocks();
        page.setDevId(QStringLiteral("MX3"));
        page.refreshData(data.get());
        DspInChannelForm *in = page.inChannel();
        FormChannel *strip = in->strips().at(2);
        // Gain and fader position are noted before the edits, as the test must find the same
        // values afterwards whatever the default is.
        const float gain = data->getInputChannels().at(2)->getGainDb();
        const int fader = strip->getChangeValSlider()->value();
        // The mode changes after the page was loaded for a live device. Compare offlineGroupPage,
        // where the page is given setOfflineDev and edits go into the configuration; here the same
        // mode must refuse them.
        g_workMode = 3;
        fixture.clearSent();
        strip->getMuteBt()->click();
        strip->getInverseBt()->click();
        strip->getChangeValSlider()->setValue(-100);
        strip->getBt0()->click();
        g_workMode = 0;
        QVERIFY(fixture.sent().isEmpty());
        QVERIFY(!data->getInputChannels().at(2)->isMute());
        QVERIFY(!data->getInputChannels().at(2)->isInverse());
        QCOMPARE(data->getInputChannels().at(2)->getGainDb(), gain);
        QVERIFY(!strip->getMuteBt()->styleSheet().contains(QLatin1String("211, 20, 27")));
        QVERIFY(!strip->getMuteBt()->styleSheet().contains(QLatin1String("yellow")));
        // The slider had already moved when the change was refused, so the page has to put it
        // back.
        QCOMPARE(strip->getChangeValSlider()->value(), fader);
        const auto *told = in->findChild<MySnackbar *>();
        QVERIFY(told);
        // The expected text goes through tr in the page's own translation context, so the check
        // holds in whichever language is loaded.
        QCOMPARE(told->button()->text(), DspChannelPage::tr("离线模式下不能改动在线设备"));

        // The group page the same.
        page.on_pb_group_clicked();
        FormGroup *group = page.group()->strips().at(1);
        g_workMode = 3;
        group->getMuteBt()->click();
        group->getBt0()->click();
        // Calls the slot that receives a finished name, with the object name of strip 1 as its
        // address. The refused name must reach neither the configuration nor the field.
        page.group()->recvEditName(QStringLiteral("Stage"), QStringLiteral("组:1"));
        g_workMode = 0;
        QVERIFY(fixture.sent().isEmpty());
        QVERIFY(!data->groups()->at(1).mute);
        QVERIFY(data->groups()->at(1).name != QStringLiteral("Stage"));
        QCOMPARE(group->getChannelNameLe()->text(), data->groups()->at(1).name);
        QCOMPARE(page.group()->findChild<MySnackbar *>()->button()->text(),
                 DspGroupForm::tr("离线模式下不能改动在线设备"));
    }

    // Jumping to a channel by its number as the user counts, from 1. Input that is no number or
    // out of range leaves both the scroll position and the typed text alone, so the user can
    // correct it.
    void jumpField()
    {
        DispatchFixture fixture;
        addRecord(QStringLiteral("MX2"), QStringLiteral("kvr208"));
        auto data = config(40, 4);
        Channel page;
        page.setDevId(QStringLiteral("MX2"));
        page.refreshData(data.get());
        DspInChannelForm *in = page.inChannel();
        QVERIFY(!in->scrollBar()->isHidden());
        QCOMPARE(in->jumpEdit()->placeholderText(), QStringLiteral("1-40"));
        for (const char *bad : {"0", "41", "x"}) {
            in->jumpEdit()->setText(QLatin1String(bad));
            in->on_jump_le_returnPressed();
            QCOMPARE(in->scrollBar()->value(), 0);
            QCOMPARE(in->jumpEdit()->text(), QLatin1String(bad));
        }
        in->jumpEdit()->setText(QStringLiteral("40"));
        in->on_jump_le_returnPressed();
        // 40 inputs with 16 strips on view allow starts 0 to 24. Channel 40 has index 39, but
        // starting there would show one channel, so the start is held at 40 - 16 = 24 and the
        // channel appears on the last strip: 24 + 15 = 39.
        QCOMPARE(in->scrollBar()->value(), 24);
        QCOMPARE(in->idStart(), 24);
        // Strips are reused while scrolling. Their object names carry the channel index, so they
        // must be renamed with the window or an edit would go to the wrong channel.
        QCOMPARE(in->strips().at(15)->getMuteBt()->objectName(), QStringLiteral("mute:In:39"));
    }

    // Offline there is no device to answer, so an edit is complete at once: it goes into the
    // configuration without a pending state and without a request.
    void offlineGroupPage()
    {
        DispatchFixture fixture;
        g_workMode = 3;
        auto data = config(10, 4);
        // Group ids count from 0 like the strips: id 1 belongs to strip 1, whose fixed label
        // counts from 1 and reads "组2".
        data->getInputChannels().at(0)->setGroupId(1);
        Channel page;
        page.setOfflineDev(nullptr);
        page.refreshData(data.get());
        page.on_pb_group_clicked();
        DspGroupForm *groups = page.group();
        FormGroup *strip = groups->strips().at(1);
        QCOMPARE(strip->getChannelFixNameLab()->text(), QStringLiteral("组2"));
        // Mute is a toggle on the stored value. Two clicks in a row work without any reply between
        // them, unlike online.
        strip->getMuteBt()->click();
        QVERIFY(data->groups()->at(1).mute);
        strip->getMuteBt()->click();
        QVERIFY(!data->groups()->at(1).mute);
        // Blanks around the name are removed before it is stored. A name with '#' is refused
        // below, and the field goes back to the stored "Stage".
        groups->recvEditName(QStringLiteral(" Stage "), QStringLiteral("组:1"));
        QCOMPARE(data->groups()->at(1).name, QStringLiteral("Stage"));
        groups->recvEditName(QStringLiteral("Sta#ge"), QStringLiteral("组:1"));
        QCOMPARE(data->groups()->at(1).name, QStringLiteral("Stage"));
        QCOMPARE(strip->getChannelNameLe()->text(), QStringLiteral("Stage"));
        strip->getChangeValSlider()->setValue(-30);
        QCOMPARE(data->groups()->at(1).gainDb, -3.0f);
        QCOMPARE(strip->getShowValLe()->text(), QStringLiteral("-3.0"));
        // Without a device record offline the member names are empty, the lines are there.
        QVERIFY(strip->getTextEdit()->toPlainText().contains(QLatin1String("IN1")));
        // Offline input edits go straight into the configuration.
        page.inChannel()->strips().at(0)->getBt0()->click();
        page.inChannel()->strips().at(3)->getChangeValSlider()->setValue(-100);
        // Position -100 is -10.0 dB. Channel 3 is used because the "0dB" click just before went to
        // channel 0.
        QCOMPARE(data->getInputChannels().at(3)->getGainDb(), -10.0f);
        QVERIFY(fixture.sent().isEmpty());
        g_workMode = 0;
    }
    // Each member of a group is a paragraph of its list, whole however long its name: wrapped at
    // the list's width, its further lines indented so that they do not read as another member.
    // The list's tooltip names every member whole.
    void memberLinesStayWhole()
    {
        DispatchFixture fixture;
        s_dev_detail d;
        d.devId = QStringLiteral("MXL");
        d.ip = QHostAddress(QStringLiteral("192.0.2.33")).toIPv4Address();
        d.model = d.devModel = QStringLiteral("kvr208");
        d.version = QStringLiteral("3.1.10");
        // One name is long enough to need more than one line in the list, the other short enough
        // for one, so both cases are covered.
        d.phyRxChNameList = QStringList{"Podium microphone left", "mic2"};
        d.rxChNameList = QStringList{"net1", "net2", "net3", "net4"};
        d.phyTxChNameList = QStringList{"Line 1", "Line 2"};
        d.txChNameList = QStringList{"tx1", "tx2"};
        g_deviceRegistry->insertDevDetail(d);
        auto data = config(10, 4);
        data->getInputChannels().at(0)->setGroupId(2);
        data->getInputChannels().at(1)->setGroupId(2);
        data->getOutputChannels().at(1)->setGroupId(2);
        Channel page;
        page.initLocks();
        page.setDevId(d.devId);
        // The page is given a fixed size and really shown, since line breaks depend on the width
        // of the list's viewport.
        page.resize(1920, 860);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page, WaitLimits::generousMs()));
        page.refreshData(data.get());
        page.on_pb_group_clicked();
        QCoreApplication::processEvents();
        QTextEdit *list = page.group()->strips().at(2)->getTextEdit();
        // The list may be filled a little later from the event loop, so this waits for text
        // instead of reading it at once.
        QTRY_VERIFY_WITH_TIMEOUT(!list->toPlainText().trimmed().isEmpty(), WaitLimits::generousMs());
        // QTextDocument lays out lazily. Asking for the size makes it finish; without this a block
        // might report no lines, and the line checks below would fail.
        list->document()->documentLayout()->documentSize(); // laid out as drawn
        QStringList members;
        for (QTextBlock b = list->document()->begin(); b.isValid(); b = b.next()) {
            if (b.text().trimmed().isEmpty())
                continue;
            members << b.text();
            QTextLayout *layout = b.layout();
            QVERIFY(layout && layout->lineCount() > 0);
            for (int i = 0; i < layout->lineCount(); ++i) {
                const QTextLine line = layout->lineAt(i);
                // The right end of a line is its indent plus the width of its text. A line
                // reaching past the viewport would be cut off on screen.
                QVERIFY2(line.x() + line.naturalTextWidth() <= list->viewport()->width(), qPrintable(b.text()));
                if (i > 0)
                    QVERIFY2(line.x() > layout->lineAt(0).x(), qPrintable(b.text()));
            }
            // Makes sure that the long name does wrap. On a list wide enough for one line the
            // indent check above would pass without having looked at anything.
            if (b.text().contains(QLatin1String("Podium")))
                QVERIFY2(layout->lineCount() > 1, qPrintable(b.text()));
        }
        // Inputs come before outputs, and the labels count from 1: output index 1 is "OUT2".
        QCOMPARE(members, QStringList({"IN1 Podium microphone left", "IN2 mic2", "OUT2 Line 2"}));
        // The tooltip is split into lines and must contain each member as a full line, so a name
        // broken across two lines there would fail too.
        for (const char *line : {"IN1 Podium microphone left", "IN2 mic2", "OUT2 Line 2"})
            QVERIFY2(list->toolTip().split(QLatin1Char('\n')).contains(QLatin1String(line)),
                     qPrintable(list->toolTip()));
    }

    // A group gain beyond the fader shows in its field as the fader shows it, not as a number the
    // field clips; the group keeps its gain.
    // A gain field ended with Enter sends only what the user changed: Enter on the value the
    // device gave sends nothing, a typed value goes once, Enter on it again sends nothing more.
    void gainFieldSendsOnlyAChange_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("ops");
        QTest::newRow("input") << "in" << "setGainDb";
        QTest::newRow("output") << "out" << "setGainDb";
        // The operation name is left empty for the group, which skips that one check; how many
        // requests go out and the value in them are still checked.
        QTest::newRow("group") << "group" << "";
    }
    void gainFieldSendsOnlyAChange()
    {
        QFETCH(QString, page);
        QFETCH(QString, ops);
        DispatchFixture fixture;
        addRecord(QStringLiteral("MX1"), QStringLiteral("kvr208"));
        auto data = config(10, 4);
        Channel channels;
        channels.initLocks();
        channels.setDevId(QStringLiteral("MX1"));
        channels.refreshData(data.get());
        channels.resize(1400, 700);
        channels.show();
        channels.activateWindow();
        // Mouse clicks give a field the focus only in an active window, and the focus is checked
        // in every entry, so the test cannot go on without it.
        QVERIFY(QTest::qWaitForWindowActive(&channels));
        QPushButton *pageButton = page == QLatin1String("in")    ? channels.inButton()
                                  : page == QLatin1String("out") ? channels.outButton()
                                                                 : channels.groupButton();
        QTest::mouseClick(pageButton, Qt::LeftButton);
        // The field is fetched after the page button was clicked: a page that was never opened has
        // no strips yet, and at(1) on an empty list would stop the program.
        QLineEdit *field = page == QLatin1String("in")    ? channels.inChannel()->strips().at(1)->getShowValLe()
                           : page == QLatin1String("out") ? channels.outChannel()->strips().at(1)->getShowValLe()
                                                          : channels.group()->strips().at(1)->getShowValLe();
        QVERIFY(field->isVisible());
        // One entry as a user makes it. With empty text it is a click and Enter on the value as it
        // stands; otherwise Ctrl+A selects the old text so that the typed one replaces it. Enter
        // must also give up the focus.
        const auto enterIn = [field](const QString &typed) {
            QTest::mouseClick(field, Qt::LeftButton);
            QVERIFY(field->hasFocus());
            if (!typed.isEmpty()) {
                QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(field, typed);
            }
            QTest::keyClick(field, Qt::Key_Return);
            QVERIFY(!field->hasFocus());
        };
        const auto sentTexts = [&fixture] {
            QStringList out;
            for (const auto &d : fixture.sent())
                out << d.text;
            return out;
        };
        fixture.clearSent();
        enterIn(QString());
        QVERIFY2(fixture.sent().isEmpty(), qPrintable(sentTexts().join(QLatin1Char(' '))));
        enterIn(QStringLiteral("-3"));
        // Enter both confirms the value and takes the focus away, two occasions to send. Exactly
        // one request must come of them.
        QCOMPARE(fixture.sent().size(), 1);
        if (!ops.isEmpty())
            QCOMPARE(QJsonDocument::fromJson(fixture.sent().at(0).text.toUtf8()).object().value("ops").toString(),
                     ops);
        QVERIFY(fixture.sent().at(0).text.contains(QLatin1String("-3")));
        fixture.clearSent();
        // The test hands in no reply after the "-3", so this Enter happens while the request is
        // still unanswered, and it must not be sent a second time.
        enterIn(QString());
        QVERIFY2(fixture.sent().isEmpty(), qPrintable(sentTexts().join(QLatin1Char(' '))));
    }

    // The fader runs from -600 to 120 in tenths of a dB. Gains of 1e9 and 12.5 both show as 12 at
    // position 120, -1e9 as -60 at position -600, and -6.5 is shown as it is at position -65.
    void groupGainFieldShowsTheFader_data()
    {
        QTest::addColumn<float>("gain");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("fader");
        QTest::newRow("1e9") << 1e9f << "12" << 120;
        QTest::newRow("-1e9") << -1e9f << "-60" << -600;
        QTest::newRow("12.5") << 12.5f << "12" << 120;
        QTest::newRow("in range") << -6.5f << "-6.5" << -65;
    }

    void groupGainFieldShowsTheFader()
    {
        QFETCH(float, gain);
        QFETCH(QString, field);
        QFETCH(int, fader);
        DispatchFixture fixture;
        g_workMode = 3;
        auto data = config(10, 4);
        (*data->groups())[2].gainDb = gain;
        Channel page;
        page.setOfflineDev(nullptr);
        page.refreshData(data.get());
        page.on_pb_group_clicked();
        FormGroup *strip = page.group()->strips().at(2);
        QCOMPARE(strip->getChangeValSlider()->value(), fader);
        QCOMPARE(strip->getShowValLe()->text(), field);
        // Compared exactly: setting the fader to its limit while drawing must not be taken for an
        // edit, or a stored 12.5 would become 12 just by opening the page.
        QCOMPARE(data->groups()->at(2).gainDb, gain);
        g_workMode = 0;
    }
    // The device's address taken by another device: a change on the channel or group page
    // leaves nothing, the page says so, and the control shows the device's value again (no
    // pending look left behind); the configuration keeps the device's values.
    void changeNotSentIsToldAndUndone_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("input mute") << "inMute";
        QTest::newRow("input inverse") << "inInverse";
        QTest::newRow("input fader") << "inFader";
        QTest::newRow("input zero") << "inZero";
        QTest::newRow("output mute") << "outMute";
        QTest::newRow("group mute") << "groupMute";
        QTest::newRow("group fader") << "groupFader";
        QTest::newRow("group name") << "groupName";
    }
    // The same check for each kind of control: note what is shown and stored, make the change
    // while the device has no address, then expect both to be as before, with a notice and no
    // request.
    void changeNotSentIsToldAndUndone()
    {
        QFETCH(QString, change);
        DispatchFixture fixture;
        // The notice text is compared in English further down, so the language is fixed before the
        // pages are created.
        g_isChinese = false;
        addRecord(QStringLiteral("MXQ"), QStringLiteral("kvr208"));
        auto data = config(10, 4);
        // Starting gains other than 0 make the "0dB" button a real change and let a control that
        // fell back to a default show up as a difference.
        data->getInputChannels().at(2)->setGainDb(-6.5f);
        (*data->groups())[1].gainDb = -3.0f;
        Channel page;
        page.initLocks();
        page.setDevId(QStringLiteral("MXQ"));
        page.refreshData(data.get());
        // Opening each page once creates its strips, which are fetched below with at(). The input
        // page is opened last and stays in front.
        page.on_pb_group_clicked();
        page.on_pb_outchannel_clicked();
        page.on_pb_inchannel_clicked();
        // Another device announces itself at the address of the record, so MXQ no longer has one.
        // Address 0 is what the pages meet when they try to send.
        DispatchFixture::announce(QStringLiteral("INTRUDER"), QStringLiteral("192.0.2.30"));
        QCOMPARE(DeviceAddress::current(QStringLiteral("MXQ")), 0u);

        const bool group = change.startsWith(QLatin1String("group"));
        // The notice must appear on the page where the change was made, so the search further down
        // is limited to that page. The casts give the conditional one common type.
        QWidget *side = group                                     ? static_cast<QWidget *>(page.group())
                        : change.startsWith(QLatin1String("out")) ? static_cast<QWidget *>(page.outChannel())
                                                                  : static_cast<QWidget *>(page.inChannel());
        FormChannel *strip = group                       ? nullptr
                             : side == page.outChannel() ? page.outChannel()->strips().at(1)
                                                         : page.inChannel()->strips().at(2);
        FormGroup *groupStrip = page.group()->strips().at(1);
        // Collects what the user sees of the strip, styles included, so that a single comparison
        // covers the moved control and its neighbours. For the group rows strip is null, which is
        // why the group case returns first.
        const auto shown = [&] {
            if (groupStrip && group)
                return QStringList{groupStrip->getMuteBt()->styleSheet(),
                                   QString::number(groupStrip->getChangeValSlider()->value()),
                                   groupStrip->getShowValLe()->text(),
                                   groupStrip->getChannelNameLe()->text()};
            return QStringList{strip->getMuteBt()->styleSheet(), strip->getInverseBt()->styleSheet(),
                               QString::number(strip->getChangeValSlider()->value()),
                               strip->getShowValLe()->text()};
        };
        const QStringList before = shown();
        const QString configBefore = data->toJson();
        fixture.clearSent();

        if (change == QLatin1String("inMute") || change == QLatin1String("outMute"))
            strip->getMuteBt()->click();
        else if (change == QLatin1String("inInverse"))
            strip->getInverseBt()->click();
        else if (change == QLatin1String("inFader"))
            strip->getChangeValSlider()->setValue(-200);
        else if (change == QLatin1String("inZero"))
            strip->getBt0()->click();
        else if (change == QLatin1String("groupMute"))
            groupStrip->getMuteBt()->click();
        else if (change == QLatin1String("groupFader"))
            groupStrip->getChangeValSlider()->setValue(-200);
        else {
            // setText does not finish an edit, so the slot is called by hand with the field's
            // object name. The field already holds the new name and has to be set back by the
            // page.
            groupStrip->getChannelNameLe()->setText(QStringLiteral("Stage"));
            page.group()->recvEditName(QStringLiteral("Stage"), groupStrip->getChannelNameLe()->objectName());
        }

        QVERIFY(fixture.sent().isEmpty());
        MySnackbar *notice = side->findChild<MySnackbar *>();
        QVERIFY(notice);
        QCOMPARE(notice->button()->text(), QStringLiteral("Not connected, not sent"));
        QCOMPARE(shown(), before);
        // The pending colour is looked for separately: had it been there before the change, the
        // comparison above would not notice it.
        QVERIFY(!shown().join(QLatin1Char(' ')).contains(QLatin1String("yellow")));
        QCOMPARE(data->toJson(), configBefore);
    }
    // The channel page behind another page of its window: loads and replies go into the
    // configuration only (the reads and the group chain go on); opening it shows the last
    // configuration with what the replies changed, and each of its own pages waits until opened.
    void hiddenPageDrawsWhenOpened_data()
    {
        // The rows differ in whether the window is on screen and whether the page had been opened
        // and drawn with the first configuration before the loads arrive.
        QTest::addColumn<bool>("windowShown");
        QTest::addColumn<bool>("openedBefore");
        QTest::newRow("window not shown") << false << false;
        QTest::newRow("window shown") << true << false;
        QTest::newRow("opened before the loads") << true << true;
    }
    void hiddenPageDrawsWhenOpened()
    {
        QFETCH(bool, windowShown);
        QFETCH(bool, openedBefore);
        DispatchFixture fixture;
        addRecord(QStringLiteral("MX3"), QStringLiteral("kvr208"));
        auto first = config(40, 4);
        auto last = config(10, 4);
        QStackedWidget window;
        // Both pages pass to the stacked widget with addWidget and are deleted with it. The first
        // one added becomes the current one, so the Channel page starts out hidden.
        auto *diagram = new QWidget;
        auto *page = new Channel;
        window.addWidget(diagram);
        window.addWidget(page);
        page->setDevId(QStringLiteral("MX3"));
        if (windowShown)
            window.show();
        DspInChannelForm *in = page->inChannel();
        if (openedBefore) {
            page->refreshData(first.get());
            window.setCurrentWidget(page);
            page->on_pb_group_clicked();
            page->on_pb_inchannel_clicked();
            QCOMPARE(in->jumpEdit()->placeholderText(), QStringLiteral("1-40"));
            window.setCurrentWidget(diagram);
        }
        // Two loads in a row while hidden, first 40 inputs and then 10. The later one must win,
        // and nothing of the first may be seen when the page is opened.
        page->refreshData(first.get());
        page->refreshData(last.get());
        QCOMPARE(page->dspData(), last.get());
        // Strips exist here just when the page had been opened before: a load alone does not
        // create them while the page is hidden.
        QCOMPARE(in->strips().isEmpty(), !openedBefore);
        // Hidden or not, the page goes on reading from the device, so its configuration is current
        // when it is opened.
        QVERIFY(in->refreshTimer() && in->refreshTimer()->isActive());

        QSignalSpy lamps(page, &Channel::haveSignal);
        page->handleMessage(reply(
            QJsonObject{{"ops", "getVolumeDb"}, {"result", "succ"}, {"inArr", QJsonArray{"-20", "-70"}}}));
        QCOMPARE(lamps.size(), 2); // the diagram's lamps follow the levels all the same
        page->handleMessage(
            reply(QJsonObject{{"ops", "setMute"},
                              {"result", "succ"},
                              {"inArr", QJsonArray{QJsonObject{{"index", "2"}, {"val", "1"}}}}}));
        page->handleMessage(
            reply(QJsonObject{{"ops", "setGainDb"},
                              {"result", "succ"},
                              {"inArr", QJsonArray{QJsonObject{{"index", "2"}, {"val", "-6.5"}}}}}));
        page->handleMessage(reply(
            QJsonObject{{"ops", "setGroupName"}, {"groupId", "1"}, {"result", "succ"}, {"val", "Choir"}}));
        fixture.clearSent();
        // Group mutes are read one after another: the reply for group 3 makes the page ask for
        // group 4. Were the chain to wait for the page to be drawn, it would stop here.
        page->handleMessage(
            reply(QJsonObject{{"ops", "getGroupMute"}, {"groupId", "3"}, {"result", "succ"}, {"val", "1"}}));
        QCOMPARE(fixture.sent().size(), 1);
        QCOMPARE(fixture.sent().at(0).text, makeGetGroupMuteMsg(4));
        QVERIFY(last->getInputChannels().at(2)->isMute());

        // Making the page current is what draws it. This has to work in the row whose window is
        // not on screen as well, where isVisible stays false.
        window.setCurrentWidget(page);
        QCOMPARE(in->strips().size(), 16);
        // The range of the second configuration; in the row opened before, the field had read
        // 1-40.
        QCOMPARE(in->jumpEdit()->placeholderText(), QStringLiteral("1-10"));
        QVERIFY(in->scrollBar()->isHidden());
        QVERIFY(in->strips().at(10)->isHidden());
        QCOMPARE(in->strips().at(0)->getChannelNameLe()->text(), QStringLiteral("mic1"));
        QCOMPARE(in->strips().at(2)->getChannelNameLe()->text(), QStringLiteral("net1"));
        QVERIFY(in->strips().at(2)->getMuteBt()->styleSheet().contains(QLatin1String("211, 20, 27")));
        QCOMPARE(in->strips().at(2)->getShowValLe()->text(), QStringLiteral("-6.5"));
        // Opening the frame draws its current page alone. The output page was not opened in any
        // row, the group page just in the last one.
        QVERIFY(page->outChannel()->strips().isEmpty());
        QCOMPARE(page->group()->strips().isEmpty(), !openedBefore);

        page->on_pb_group_clicked();
        const QList<FormGroup *> &groups = page->group()->strips();
        QCOMPARE(groups.size(), 16);
        QCOMPARE(groups.at(1)->getChannelNameLe()->text(), QStringLiteral("Choir"));
        QVERIFY(groups.at(3)->getMuteBt()->styleSheet().contains(QLatin1String("211, 20, 27")));
        // Group 4 was asked for but not answered, so it must not have taken over the mute of group
        // 3.
        QVERIFY(!groups.at(4)->getMuteBt()->styleSheet().contains(QLatin1String("211, 20, 27")));
        page->on_pb_outchannel_clicked();
        QCOMPARE(page->outChannel()->strips().at(0)->getChannelNameLe()->text(), QStringLiteral("line1"));
        QVERIFY(page->outChannel()->strips().at(4)->isHidden());
    }

    // A strip's name as the page sets it (an AutoMixer's, the longest in English) shows whole at
    // the 1920 x 1080 and 1366 x 768 scalings.
    void stripNameShowsWhole_data()
    {
        // The smaller scale is the ratio of the screens: 768 / 1080 is about 0.711.
        QTest::addColumn<double>("scale"); // newAdjScale and newAdjFontScale at 96 DPI
        QTest::addColumn<QString>("name");
        QTest::newRow("1920x1080, AutoMixer") << 1.0 << QStringLiteral("AutoMixer1");
        QTest::newRow("1366x768, AutoMixer") << 0.711 << QStringLiteral("AutoMixer1");
        QTest::newRow("1366x768, analog input") << 0.711 << QStringLiteral("模拟输入1");
    }

    void stripNameShowsWhole()
    {
        QFETCH(double, scale);
        QFETCH(QString, name);
        const double oldScale = newAdjScale;
        const double oldFontScale = newAdjFontScale;
        // The factors are set before the strip is created, as a strip takes its sizes and fonts
        // from them. The block below ends the strip's life before the old values return.
        newAdjScale = newAdjFontScale = scale;
        {
            FormChannel strip;
            strip.show();
            QVERIFY(QTest::qWaitForWindowExposed(&strip));
            QLineEdit *field = strip.getChannelNameLe();
            field->setText(name);
            QStyleOptionFrame opt;
            opt.initFrom(field);
            opt.rect = field->rect();
            // The style's contents rectangle leaves out frame and padding. QLineEdit keeps another
            // 2 pixels free on each side of the text, hence the 4.
            const int room = field->style()->subElementRect(QStyle::SE_LineEditContents, &opt, field).width() - 4;
            QVERIFY2(field->fontMetrics().horizontalAdvance(name) <= room,
                     qPrintable(QStringLiteral("%1 px in %2").arg(field->fontMetrics().horizontalAdvance(name)).arg(room)));
        }
        newAdjScale = oldScale;
        newAdjFontScale = oldFontScale;
    }

    // The "0dB" button holds its text and leaves the scale's "0" mark beside it, left of the
    // fader, on a channel strip and a group strip at both scalings.
    void zeroButtonLeavesTheMark_data()
    {
        QTest::addColumn<double>("scale"); // newAdjScale and newAdjFontScale at 96 DPI
        QTest::addColumn<bool>("group");
        QTest::newRow("1920x1080, channel") << 1.0 << false;
        QTest::newRow("1920x1080, group") << 1.0 << true;
        QTest::newRow("1366x768, channel") << 0.711 << false;
        QTest::newRow("1366x768, group") << 0.711 << true;
    }

    void zeroButtonLeavesTheMark()
    {
        QFETCH(double, scale);
        QFETCH(bool, group);
        const double oldScale = newAdjScale;
        const double oldFontScale = newAdjFontScale;
        newAdjScale = newAdjFontScale = scale;
        // Restores the globals also when a check fails and returns early. It is declared before
        // the strip, so the strip is destroyed first, still under the scale it was built with.
        auto restore = qScopeGuard([&] {
            newAdjScale = oldScale;
            newAdjFontScale = oldFontScale;
        });
        std::unique_ptr<QWidget> strip(group ? static_cast<QWidget *>(new FormGroup) : new FormChannel);
        strip->show();
        QVERIFY(QTest::qWaitForWindowExposed(strip.get()));
        // The parts are found by object name, and both kinds of strip must use these three names.
        // A renamed one gives null and is caught by the check below before it is used.
        auto *button = strip->findChild<QPushButton *>(QStringLiteral("bt0"));
        auto *mark = strip->findChild<QLabel *>(QStringLiteral("zero_mark"));
        auto *fader = strip->findChild<QSlider *>(QStringLiteral("change_val_slider"));
        QVERIFY(button && mark && fader);
        QVERIFY(button->fontMetrics().horizontalAdvance(button->text()) <= button->width());
        QVERIFY(mark->fontMetrics().horizontalAdvance(mark->text()) <= mark->width());
        // geometry is relative to the parent, so this and the fader check below compare like with
        // like as long as button, mark and fader share one parent.
        QVERIFY2(!button->geometry().intersects(mark->geometry()),
                 qPrintable(QStringLiteral("button ends at %1, mark starts at %2")
                                .arg(button->geometry().right())
                                .arg(mark->x())));
        QVERIFY(mark->geometry().right() < fader->x());
        // Room for the mark must not be won by pushing the button out over the left edge of the
        // strip.
        QVERIFY(button->x() >= 0);
    }
};

// Creates the QApplication that the widgets need and runs the private slots as tests. The moc file
// is included after it because a class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(TestMixerPages)
#include "tst_mixerpages.moc"
