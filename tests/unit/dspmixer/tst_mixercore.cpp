// The mixer pages' rules: requests, flat index and paging, replies with their flags and windows,
// levels, text rules, group names, group replies and member lists, and when a page draws.

#include "dsp/mixer/core/deferreddraw.h"
#include "dsp/mixer/core/groupmembers.h"
#include "dsp/mixer/core/groupmessages.h"
#include "dsp/mixer/core/groupreplies.h"
#include "dsp/mixer/core/mixerchannels.h"
#include "dsp/mixer/core/mixerreplies.h"
#include "dsp/mixer/core/mixertext.h"
#include "dsp/model/aecnodedata.h"
#include "dsp/model/automixnodedata.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/model/cinputchannel.h"
#include "dsp/model/coutputchannel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include <memory>

namespace {

// analog/network/USB inputs and outputs, automixer and echo-cancellation nodes.
std::unique_ptr<CDeviceDspData> config(int aIn, int nIn, int uIn, int aOut, int nOut, int uOut, int amx,
                                       int aec)
{
    // The input and output totals count real channels only; automixer and echo-cancellation nodes
    // are added on top. config(2, 2, 1, 2, 2, 1, 1, 1) has 5 inputs and 5 outputs plus one node of
    // each sort.
    auto d = std::make_unique<CDeviceDspData>();
    d->deviceInfo()->chNumIn = aIn + nIn + uIn;
    d->deviceInfo()->chNumOut = aOut + nOut + uOut;
    d->buildDefaultChannels();
    d->setI2sChInNum(aIn);
    d->setNetChInNum(nIn);
    d->setUsbChInNum(uIn);
    d->setI2sChOutNum(aOut);
    d->setNetChOutNum(nOut);
    d->setUsbChOutNum(uOut);
    // The node list and its count are set separately and have to agree. flatIndex() later breaks
    // that agreement on purpose.
    for (int i = 0; i < amx; ++i)
        d->automixNodes()->append(new AutomixNodeData);
    d->setAutoMixerChNum(amx);
    for (int i = 0; i < aec; ++i)
        d->aecNodes()->append(new AecNodeData);
    d->setAecChNum(aec);
    return d;
}

// JSON written with ' for " (moc reads no raw strings).
QString q(const char *text)
{
    // Replaces every apostrophe, so the text itself can't contain one.
    return QString::fromUtf8(text).replace(QLatin1Char('\''), QLatin1Char('"'));
}

QJsonObject json(const char *text)
{
    // Text that does not parse becomes an empty object, not an error. A typing slip in a case
    // would therefore appear as a reply without an operation.
    return QJsonDocument::fromJson(q(text).toUtf8()).object();
}

// Makes a reply array of n equal values, so its length can be set against the channel count or the
// window size.
QJsonArray texts(int n, const QString &text)
{
    QJsonArray a;
    for (int i = 0; i < n; ++i)
        a.append(text);
    return a;
}

} // namespace

// Needs no widgets: each case calls the rules directly with a configuration, JSON or text and
// compares results. The rules cover both sides, with 0 for the input page and 1 for the output
// page.
class TestMixerCore : public QObject
{
    Q_OBJECT

private slots:
    // Compares the requests character by character. Their keys stand in alphabetical order, as
    // QJsonObject keeps them, and numbers and flags are sent as strings.
    void groupRequests()
    {
        QCOMPARE(makeSetGroupMuteMsg(3, true),
                 q("{'groupId':'3','ops':'setGroupMute','uiTag':'dspUiTag','val':'1'}"));
        QCOMPARE(makeSetGroupGainDbMsg(0, -6.5),
                 q("{'groupId':'0','ops':'setGroupGainDb','uiTag':'dspUiTag','val':'-6.5'}"));
        // Gains are written with six significant digits, so 12.3456789 becomes 12.3457.
        QCOMPARE(makeSetGroupGainDbMsg(15, 12.3456789),
                 q("{'groupId':'15','ops':'setGroupGainDb','uiTag':'dspUiTag','val':'12.3457'}"));
        QCOMPARE(makeGetGroupGainDbMsg(7), q("{'groupId':'7','ops':'getGroupGainDb','uiTag':'dspUiTag'}"));
        QCOMPARE(makeGetGroupMuteMsg(0), q("{'groupId':'0','ops':'getGroupMute','uiTag':'dspUiTag'}"));
        // A name is data, escaped as JSON.
        QCOMPARE(makeSetGroupNameMsg(1, QStringLiteral("a\"b")),
                 q("{'groupId':'1','ops':'setGroupName','uiTag':'dspUiTag','val':'a\\\"b'}"));
    }

    // A flat index runs through the kinds in a fixed order: analog 0 and 1, network 2 and 3, USB
    // 4, automixer 5, echo cancellation 6. Each index is turned into a kind and a local position
    // within that kind.
    void flatIndex()
    {
        // 2 analog, 2 network, 1 USB input, 1 automixer, 1 echo-cancellation channel.
        auto d = config(2, 2, 1, 2, 2, 1, 1, 1);
        MixerChannels::Side in(d.get(), 0);
        QCOMPARE(in.total(), 7);
        const MixerChannels::Kind kinds[7] = {MixerChannels::Kind::Analog,  MixerChannels::Kind::Analog,
                                              MixerChannels::Kind::Network, MixerChannels::Kind::Network,
                                              MixerChannels::Kind::Usb,     MixerChannels::Kind::AutoMixer,
                                              MixerChannels::Kind::Aec};
        for (int i = 0; i < 7; ++i)
            QCOMPARE(in.slot(i).kind, kinds[i]);
        // Flat index 4 less the 2 analog and 2 network channels before it leaves local position 0.
        QCOMPARE(in.slot(4).local, 0);
        // USB channels share the word In with the other real inputs; the two node kinds have words
        // of their own.
        QCOMPARE(in.kindWord(4), QStringLiteral("In"));
        QCOMPARE(in.kindWord(5), QStringLiteral("AutoMixer"));
        QCOMPARE(in.kindWord(6), QStringLiteral("AEC"));
        // 7 is one past the end and -1 lies before the start; both give the kind None instead of a
        // neighbouring channel.
        QCOMPARE(in.slot(7).kind, MixerChannels::Kind::None);
        QCOMPARE(in.slot(-1).kind, MixerChannels::Kind::None);

        // Writes go through the same mapping: index 5 reaches the first automixer node, 6 the
        // first echo-cancellation node and 4 the USB input.
        QVERIFY(in.setMute(5, true));
        QVERIFY(d->automixNodes()->at(0)->isMute());
        QVERIFY(in.setGainDb(6, -3.5f));
        QCOMPARE(d->aecNodes()->at(0)->getGainDb(), -3.5f);
        QVERIFY(in.setInverse(4, true));
        QVERIFY(d->getInputChannels().at(4)->isInverse());
        QVERIFY(!in.setMute(7, true));

        MixerChannels::Side out(d.get(), 1);
        // Outputs have no node kinds, so the total is just 2 + 2 + 1.
        QCOMPARE(out.total(), 5);
        QCOMPARE(out.kindWord(4), QStringLiteral("Out"));
        QCOMPARE(out.slot(4).kind, MixerChannels::Kind::Usb);

        // Counts that promise more nodes than the configuration holds: nothing is written.
        d->setAutoMixerChNum(3);
        // The total follows the counts, 5 inputs + 3 automixers + 1 echo cancellation = 9, and the
        // side made earlier sees the new count without being built again.
        QCOMPARE(in.total(), 9);
        // Index 6 is now the second automixer, but the list holds one node, so both writing and
        // reading must report failure.
        QVERIFY(!in.setMute(6, true));
        MixerChannels::Values v;
        QVERIFY(!in.read(6, &v));

        // Without a configuration the side counts as empty.
        MixerChannels::Side none(nullptr, 0);
        QCOMPARE(none.total(), 0);
    }

    // The typed number starts at 1 and the target is a scroll position starting at 0; -1 means the
    // jump is refused.
    void jump_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("target");
        QTest::newRow("first") << "1" << 40 << 0;
        // 40 would give position 39, but a list of 40 with 16 places stops scrolling at 24.
        QTest::newRow("last held to the maximum") << "40" << 40 << 24;
        QTest::newRow("middle") << "17" << 40 << 16;
        QTest::newRow("zero") << "0" << 40 << -1;
        QTest::newRow("past the end") << "41" << 40 << -1;
        QTest::newRow("letters") << "ab" << 40 << -1;
        // A valid number in a list that fits the window: 5 gives position 4, held to 0 because
        // nothing can scroll.
        QTest::newRow("small list") << "5" << 10 << 0;
    }
    void jump()
    {
        QFETCH(QString, text);
        QFETCH(int, total);
        QFETCH(int, target);
        QCOMPARE(MixerChannels::jumpTarget(text, total), target);
        // The window holds 16 channels, so 40 leave 40 - 16 = 24 steps and 16 leave none.
        QCOMPARE(MixerChannels::scrollMaximum(40), 24);
        QCOMPARE(MixerChannels::scrollMaximum(16), 0);
    }

    // A typed gain is held to -60 to 12 dB, and text that is not a finite number reads as 0.
    void gainField_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("letters read 0") << "abc" << 0.0;
        QTest::newRow("empty reads 0") << "" << 0.0;
        QTest::newRow("above held to 12") << "20" << 12.0;
        QTest::newRow("below held to -60") << "-70" << -60.0;
        QTest::newRow("two decimals as typed") << "-3.25" << -3.25;
        // Qt's number parsing accepts inf, so it has to be ruled out separately; clamping alone
        // would turn it into 12.
        QTest::newRow("inf is no number") << "inf" << 0.0;
    }
    void gainField()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        QCOMPARE(MixerText::gainFromField(text), value);
    }

    // Fixes how gains are stepped, rounded and written. The rules differ slightly between channel
    // fields, faders and group fields, so each is pinned with values at its edges.
    void textRules()
    {
        // A step beyond either end stays at that end: 12 + 0.1 gives 12 and -60 - 0.1 gives -60.
        QCOMPARE(MixerText::stepField(QStringLiteral("12"), 0.1), 12.0);
        QCOMPARE(MixerText::stepField(QStringLiteral("-60"), -0.1), -60.0);
        // 11.95 + 0.1 is 12.05, above the limit, so it is held to 12 and written without a
        // decimal.
        QCOMPARE(MixerText::shortText(MixerText::stepField(QStringLiteral("11.95"), 0.1)),
                 QStringLiteral("12"));
        // In binary 0.2 + 0.1 is not exactly 0.3; the short text must not show the stray digits.
        QCOMPARE(MixerText::shortText(MixerText::stepField(QStringLiteral("0.2"), 0.1)),
                 QStringLiteral("0.3"));
        // Stored gains: one decimal, halves away from zero; fader in tenths, truncated.
        QCOMPARE(MixerText::shortText(MixerText::roundTenth(double(-6.44f))), QStringLiteral("-6.4"));
        // The fader counts tenths, so the stored float is rounded to -6.4 first and then becomes
        // position -64.
        QCOMPARE(MixerText::faderPos(MixerText::roundTenth(double(-6.44f))), -64);
        QCOMPARE(MixerText::shortText(MixerText::roundTenth(-0.25)), QStringLiteral("-0.3"));
        QCOMPARE(MixerText::faderPos(2.3), 23);
        // -0.04 dB is -0.4 tenths, and truncation goes towards zero, so the position is 0 and not
        // -1.
        QCOMPARE(MixerText::faderPos(-0.04), 0);
        // Group fields: filling drops ".0", replies keep it.
        QCOMPARE(MixerText::groupFillText(-3), QStringLiteral("-3"));
        QCOMPARE(MixerText::groupValueText(-3), QStringLiteral("-3.0"));
        // The text for a reply keeps the sign of a small negative value after rounding, while an
        // exact 0 is written without a decimal.
        QCOMPARE(MixerText::groupValueText(-0.04), QStringLiteral("-0.0"));
        QCOMPARE(MixerText::groupValueText(0), QStringLiteral("0"));
        QCOMPARE(MixerText::groupFillText(-0.04), QStringLiteral("0"));
        // A gain beyond the fader shows as the fader's end.
        QCOMPARE(MixerText::groupValueText(1e9), QStringLiteral("12.0"));
        // Values outside the fader are held first and formatted afterwards, so -61 still gets its
        // decimal as -60.0.
        QCOMPARE(MixerText::groupValueText(-61), QStringLiteral("-60.0"));
        QCOMPARE(MixerText::groupFillText(1e9), QStringLiteral("12"));
        QCOMPARE(MixerText::groupFillText(-1e9), QStringLiteral("-60"));
    }

    // Two readings of the same level text: the plain one keeps the fraction, the truncated one
    // cuts it off. In both, -inf and unreadable text become -60 without a signal.
    void levels_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("plainDb");
        QTest::addColumn<bool>("plainSignal");
        QTest::addColumn<double>("truncDb");
        QTest::addColumn<bool>("truncSignal");
        QTest::newRow("-inf") << "-inf" << -60.0 << false << -60.0 << false;
        QTest::newRow("-60") << "-60" << -60.0 << false << -60.0 << false;
        QTest::newRow("-59.9") << "-59.9" << -59.9 << true << -59.0 << true;
        QTest::newRow("-23.7") << "-23.7" << -23.7 << true << -23.0 << true;
        // Here the two readings part: 12.5 lies above the range and counts as no signal, but cut
        // to 12.0 it is at the upper limit and does count.
        QTest::newRow("12.5") << "12.5" << 12.5 << false << 12.0 << true;
        QTest::newRow("garbage") << "x" << -60.0 << false << -60.0 << false;
    }
    // Runs both readings on each text, so a change to one that leaks into the other is noticed.
    void levels()
    {
        QFETCH(QString, text);
        QFETCH(double, plainDb);
        QFETCH(bool, plainSignal);
        QFETCH(double, truncDb);
        QFETCH(bool, truncSignal);
        const MixerText::Level p = MixerText::plainLevel(text);
        QCOMPARE(p.db, plainDb);
        QCOMPARE(p.signal, plainSignal);
        const MixerText::Level t = MixerText::truncatedLevel(text);
        QCOMPARE(t.db, truncDb);
        QCOMPARE(t.signal, truncSignal);
    }

    // Two separate rules: the mapping of lock values, and which values refuse a change.
    void locks()
    {
        QCOMPARE(MixerText::mapLock(0), 0);
        QCOMPARE(MixerText::mapLock(1), 1);
        // The mapping swaps 2 and 3 and leaves 0 and 1 alone, so mixing up mapped and unmapped
        // values would go unnoticed for the low ones.
        QCOMPARE(MixerText::mapLock(2), 3);
        QCOMPARE(MixerText::mapLock(3), 2);
        // A value outside 0 to 3 maps to 0.
        QCOMPARE(MixerText::mapLock(9), 0);
        // 1 and 3 refuse a change, 0 and 2 allow it.
        QVERIFY(MixerText::changeRefused(1));
        QVERIFY(MixerText::changeRefused(3));
        QVERIFY(!MixerText::changeRefused(2));
        QVERIFY(!MixerText::changeRefused(0));
    }

    // Names may have up to 30 characters. Letters, Chinese characters among them, digits, spaces,
    // hyphens and underscores pass.
    void groupNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("check");
        QTest::addColumn<int>("indicator");
        using C = MixerText::NameCheck;
        using I = MixerText::NameIndicator;
        QTest::newRow("plain") << "Front L-1_a" << int(C::Ok) << int(I::Edit);
        QTest::newRow("hash") << "Front#" << int(C::SpecialCharacter) << int(I::Error);
        QTest::newRow("empty") << "" << int(C::Empty) << int(I::Error);
        QTest::newRow("30") << QString(30, QLatin1Char('a')) << int(C::Ok) << int(I::Edit);
        QTest::newRow("31") << QString(31, QLatin1Char('a')) << int(C::TooLong) << int(I::Error);
        // 32 characters with a hash break two rules at once; the row fixes which of them is
        // reported.
        QTest::newRow("long and special: special first")
            << QString(31, QLatin1Char('a')) + QLatin1Char('#') << int(C::SpecialCharacter) << int(I::Error);
        // Separators alone pass the check, yet the indicator stays Unchanged, so the indicator
        // can't be derived from the check result alone.
        QTest::newRow("separators only") << " -_" << int(C::Ok) << int(I::Unchanged);
        QTest::newRow("chinese") << QStringLiteral("前排") << int(C::Ok) << int(I::Edit);
    }
    void groupNames()
    {
        QFETCH(QString, name);
        QFETCH(int, check);
        QFETCH(int, indicator);
        // The enums are compared as int because the data table stores them that way.
        QCOMPARE(int(MixerText::checkGroupName(name)), check);
        QCOMPARE(int(MixerText::groupNameIndicator(name)), indicator);
    }

    // Both pages work on one configuration and get the same replies. Each takes what is meant for
    // its side, so a reply must not be applied by the wrong one.
    void changeReplies()
    {
        auto d = config(2, 2, 0, 2, 2, 0, 1, 0);
        MixerReplies in(0);
        MixerReplies out(1);
        in.setData(d.get());
        out.setData(d.get());

        // Input gain: applied by the input page, ignored by the output page.
        const QJsonObject gain =
            json("{'inArr':[{'index':'3','val':'-6.5'}],'ops':'setGainDb','result':'succ'}");
        // The reply carries inArr, so the output page neither writes it nor redraws.
        QVERIFY(!out.handle(gain, 0).redraw);
        QVERIFY(in.handle(gain, 0).redraw);
        QCOMPARE(d->getInputChannels().at(3)->getGainDb(), -6.5f);

        // Automixer mute through the flat index.
        in.handle(json("{'inArr':[{'index':'4','val':'1'}],'ops':'setMute','result':'succ'}"), 0);
        QVERIFY(d->automixNodes()->at(0)->isMute());

        // Output inverse: any value but 0 is on.
        out.handle(json("{'outArr':[{'index':'1','val':'5'}],'ops':'setInverse','result':'succ'}"), 0);
        QVERIFY(d->getOutputChannels().at(1)->isInverse());

        // Neither array: nothing changes on either page (channel 0 stays as it was).
        const QJsonObject bare = json("{'ops':'setMute','result':'succ','val':'1'}");
        // A reply that names no channel must not be taken as one for channel 0.
        QVERIFY(!in.handle(bare, 0).redraw);
        QVERIFY(!out.handle(bare, 0).redraw);
        QVERIFY(!d->getInputChannels().at(0)->isMute());
        QVERIFY(!d->getOutputChannels().at(0)->isMute());

        // Out of range, negative, unreadable: dropped, redraw only.
        for (const char *text :
             {"{'inArr':[{'index':'5','val':'1'}],'ops':'setMute','result':'succ'}",
              "{'inArr':[{'index':'-1','val':'1'}],'ops':'setMute','result':'succ'}",
              "{'inArr':[{'index':'x','val':'1'}],'ops':'setMute','result':'succ'}",
              "{'inArr':[{'index':'-2147483648','val':'1'}],'ops':'setMute','result':'succ'}",
              "{'inArr':[{'index':'2147483647','val':'1'}],'ops':'setMute','result':'succ'}",
              "{'inArr':[{'index':'9999999999','val':'1'}],'ops':'setMute','result':'succ'}",
              "{'inArr':[{'index':1e30,'val':'1'}],'ops':'setMute','result':'succ'}",
              "{'inArr':[{'index':'0','val':'loud'}],'ops':'setGainDb','result':'succ'}"}) {
            // The configuration has 4 inputs and 1 automixer, so 5 is the first index past the
            // end. The others cover negative and non-numeric text, the ends of the int range,
            // numbers beyond it, and a good index with an unreadable value. The page still
            // redraws, so no control keeps its pending look.
            QVERIFY(in.handle(json(text), 0).redraw);
        }
        QCOMPARE(d->getInputChannels().at(0)->getGainDb(), 0.0f);

        // A failure changes nothing but redraws (ends the pending look).
        const MixerReplies::Result r =
            in.handle(json("{'inArr':[{'index':'0','val':'1'}],'ops':'setMute','result':'fail'}"), 0);
        QVERIFY(r.redraw);
        QVERIFY(!d->getInputChannels().at(0)->isMute());
    }

    // Loading a page asks for gain, mute and inverse. Redrawing waits for all three, so the page
    // isn't drawn from a half-read configuration.
    void plainReadsRedrawOnceAllThreeArrived()
    {
        auto d = config(2, 2, 0, 2, 2, 0, 0, 0);
        MixerReplies in(0);
        in.setData(d.get());
        // Clears the three arrival flags; the replies that follow are counted from here.
        in.readsSent(0);
        QJsonObject gain{
            {"ops", "getGainDb"}, {"result", "succ"}, {"inArr", texts(6, "-3")}, {"outArr", texts(4, "-1")}};
        // Six values for four inputs: the first four are applied and the last two are dropped. The
        // reply counts as arrived, but two are still to come.
        QVERIFY(!in.handle(gain, 0).redraw); // longer than the configuration: extra values dropped
        QCOMPARE(d->getInputChannels().at(3)->getGainDb(), -3.0f);
        // The same reply held output gains too, and the input page left them alone.
        QCOMPARE(d->getOutputChannels().at(0)->getGainDb(), 0.0f);
        QJsonObject mute{{"ops", "getMute"}, {"result", "succ"}, {"inArr", QJsonArray{"1", "2", "0", "1"}}};
        QVERIFY(!in.handle(mute, 0).redraw);
        QVERIFY(d->getInputChannels().at(0)->isMute());
        QVERIFY(!d->getInputChannels().at(1)->isMute()); // only "1" is on in a read
        QJsonObject failed{{"ops", "getInverse"}, {"result", "fail"}};
        // A failed read sets no flag, so the redraw still waits for a successful inverse reply.
        QVERIFY(!in.handle(failed, 0).redraw);
        QJsonObject inverse{{"ops", "getInverse"}, {"result", "succ"}, {"inArr", texts(4, "0")}};
        // The third kind completes the set, and this reply brings the redraw.
        QVERIFY(in.handle(inverse, 0).redraw);
        // Until the next reads, every further read reply redraws again.
        QVERIFY(in.handle(mute, 0).redraw);
        // New reads clear the flags again, so a single mute reply is no longer enough.
        in.readsSent(0);
        QVERIFY(!in.handle(mute, 0).redraw);

        // The output page takes the outputs of the same plain replies.
        MixerReplies out(1);
        // Has flags of its own, although it shares the configuration with the input page.
        out.setData(d.get());
        out.readsSent(0);
        out.handle(gain, 0);
        QCOMPARE(d->getOutputChannels().at(3)->getGainDb(), -1.0f);
    }

    // With windowed reads a reply holds just the 16 channels asked for and doesn't say where they
    // start. The position passed to readsSent() supplies that.
    void windowedReadsLandWhereTheyWereAsked()
    {
        auto d = config(2, 8, 30, 2, 8, 0, 0, 0);
        MixerReplies in(0);
        in.setData(d.get());
        in.setWindowed(true);
        in.readsSent(0);
        // The page has scrolled to 24 meanwhile; the reply still lands on 0..15.
        QJsonObject gain{{"ops", "getGainDbBatchIn"}, {"result", "succ"}, {"arr", texts(16, "-9")}};
        // The second argument is the scroll position at arrival. Using it for the start would
        // write the values to channels 24 to 39.
        in.handle(gain, 24);
        QCOMPARE(d->getInputChannels().at(0)->getGainDb(), -9.0f);
        QCOMPARE(d->getInputChannels().at(15)->getGainDb(), -9.0f);
        QCOMPARE(d->getInputChannels().at(24)->getGainDb(), 0.0f);
        QVERIFY(in.arrived(MixerReplies::Gain));

        // A reply cut short: applied as far as it reaches, its flag stays clear.
        in.readsSent(24);
        // Asked from 24, five values reach channels 24 to 28; a whole window would have been 16
        // values.
        QJsonObject mute{{"ops", "getMuteBatchIn"}, {"result", "succ"}, {"arr", texts(5, "1")}};
        QVERIFY(!in.handle(mute, 0).redraw);
        QVERIFY(d->getInputChannels().at(28)->isMute());
        QVERIFY(!d->getInputChannels().at(29)->isMute());
        // The flag stays clear so that an incomplete read isn't taken as finished, although its
        // values were kept.
        QVERIFY(!in.arrived(MixerReplies::Mute));

        // The other side's windowed names are not the input page's.
        QVERIFY(!in.handle(QJsonObject{{"ops", "getMuteBatchOut"}, {"result", "succ"}}, 0).handled);

        // A short list: 10 outputs read from 0 are complete with 10 values.
        auto small = config(2, 8, 0, 2, 8, 0, 0, 0);
        MixerReplies out(1);
        out.setData(small.get());
        out.setWindowed(true);
        // With 10 outputs in the list the window asks for min(16, 10) values, so 10 are enough to
        // set a flag.
        out.readsSent(0);
        bool redraw = false;
        for (const char *ops : {"getGainDbBatchOut", "getMuteBatchOut", "getInverseBatchOut"})
            redraw =
                out.handle(QJsonObject{{"ops", ops}, {"result", "succ"}, {"arr", texts(10, "1")}}, 0).redraw;
        // Holds the result of the last of the three replies, the one that completed the set.
        QVERIFY(redraw);
        QVERIFY(small->getOutputChannels().at(9)->isMute());
    }

    // Levels are returned to the caller as slot, channel index and value instead of being written
    // to the configuration.
    void levelReplies()
    {
        auto d = config(2, 8, 30, 2, 8, 0, 0, 0);
        MixerReplies in(0);
        in.setData(d.get());
        // Not windowed, scrolled to 16: the first 16 are skipped; element 16 goes to slot 0.
        QJsonArray arr = texts(40, "-inf");
        arr[16] = "-12.5";
        MixerReplies::Result r =
            in.handle(QJsonObject{{"ops", "getVolumeDb"}, {"result", "succ"}, {"inArr", arr}}, 16);
        // 40 values less the 16 scrolled away leave 24, more than the window has places; the list
        // isn't cut to the window.
        QCOMPARE(r.levels.size(), 24);
        QCOMPARE(r.levels.at(0).slot, 0);
        QCOMPARE(r.levels.at(0).index, 16);
        // The full reply uses the plain reading, so the half decibel survives, unlike in the
        // windowed output reply below.
        QCOMPARE(r.levels.at(0).db, -12.5);
        QVERIFY(r.levels.at(0).signal);
        QVERIFY(!r.levels.at(1).signal);

        MixerReplies out(1);
        // Not switched to windowed reads, yet it takes a windowed level reply.
        out.setData(d.get());
        r = out.handle(QJsonObject{{"ops", "getVolumeDbBatchOut"},
                                   {"result", "succ"},
                                   {"arr", QJsonArray{"-23.7", "-inf"}}},
                       0);
        QCOMPARE(r.levels.size(), 2);
        // The truncated reading applies here: -23.7 becomes -23.0.
        QCOMPARE(r.levels.at(0).db, -23.0);
        QVERIFY(r.levels.at(0).signal);
        QCOMPARE(r.levels.at(1).db, -60.0);
        QVERIFY(
            out.handle(QJsonObject{{"ops", "getVolumeDbBatchOut"}, {"result", "fail"}}, 0).levels.isEmpty());
    }

    // Groups are read one after another: a good reply for group n also yields the request for
    // group n + 1, which the caller sends.
    void groupReplies()
    {
        auto d = config(2, 2, 0, 2, 2, 0, 0, 0);
        GroupReply g = applyGroupReply(
            d.get(), json("{'groupId':'14','ops':'getGroupGainDb','result':'succ','val':'-3'}"));
        QCOMPARE(g.kind, GroupReply::Gain);
        QCOMPARE(d->groups()->at(14).gainDb, -3.0f);
        // Group 14 is followed by a gain request for 15, the last of the 16 groups.
        QCOMPARE(g.next, makeGetGroupGainDbMsg(15));
        g = applyGroupReply(d.get(), json("{'groupId':'15','ops':'getGroupMute','result':'succ','val':'1'}"));
        QVERIFY(d->groups()->at(15).mute);
        // After group 15 there is nothing left to ask, so the next request is empty.
        QVERIFY(g.next.isEmpty());
        // A failed read stops the chain.
        g = applyGroupReply(d.get(), json("{'groupId':'3','ops':'getGroupMute','result':'fail'}"));
        QVERIFY(!g.succ);
        QVERIFY(g.next.isEmpty());
        g = applyGroupReply(d.get(),
                            json("{'groupId':'2','ops':'setGroupName','result':'succ','val':'Stage'}"));
        QCOMPARE(g.kind, GroupReply::Name);
        QCOMPARE(d->groups()->at(2).name, QStringLiteral("Stage"));
        // Out-of-range groups and unreadable values are dropped.
        for (const char *text : {"{'groupId':'16','ops':'setGroupMute','result':'succ','val':'1'}",
                                 "{'groupId':'-1','ops':'setGroupMute','result':'succ','val':'1'}",
                                 "{'groupId':'-2147483648','ops':'getGroupMute','result':'succ','val':'1'}",
                                 "{'groupId':'2147483647','ops':'getGroupGainDb','result':'succ','val':'1'}",
                                 "{'groupId':'9999999999','ops':'getGroupMute','result':'succ','val':'1'}",
                                 "{'ops':'setGroupMute','result':'succ','val':'1'}"})
            QCOMPARE(applyGroupReply(d.get(), json(text)).kind, GroupReply::None);
        g = applyGroupReply(d.get(),
                            json("{'groupId':'0','ops':'setGroupGainDb','result':'succ','val':'x'}"));
        // Unlike a bad group number, an unreadable value is reported as a failure, and the stored
        // gain stays at 0.
        QVERIFY(!g.succ);
        QCOMPARE(d->groups()->at(0).gainDb, 0.0f);
    }

    // Builds, for each of the 16 groups, the lines that list its members, inputs before outputs.
    void memberLists()
    {
        // 8 inputs (4 analog names, 4 network names), 1 automixer in group 2, 2 AEC (the second in 2).
        auto d = config(4, 4, 0, 2, 2, 0, 1, 2);
        d->automixNodes()->at(0)->setGroupId(2);
        d->aecNodes()->at(1)->setGroupId(2);
        d->getInputChannels().at(5)->setGroupId(2);
        // -1 puts the channel in no group, so it must not turn up in the list of group 0.
        d->getInputChannels().at(0)->setGroupId(-1);
        d->getOutputChannels().at(3)->setGroupId(2);
        d->getOutputChannels().at(1)->setGroupId(15);
        MemberNames names;
        names.analogIn = QStringList{"a1", "a2", "a3", "a4"};
        names.networkIn = QStringList{"n1", "n2", "n3", "n4"};
        names.analogOut = QStringList{"o1", "o2"};
        names.networkOut = QStringList{"p1"}; // one name short
        // These counts tell where analog names end and network names begin; input 5 is then
        // network name 5 - 4 = 1, which is n2.
        names.analogInCount = 4;
        names.analogOutCount = 2;
        const QVector<QStringList> lists = groupMemberLines(d.get(), names);
        QCOMPARE(lists.size(), 16);
        // IN and OUT numbers start at 1 and run on through the nodes, while the node's own number
        // starts at 0. The automixer follows 8 inputs as IN9, and the second echo cancellation is
        // 8 + 1 + 2 = IN11. Output 4 has no name in the short list and ends after the space.
        QCOMPARE(lists.at(2), (QStringList{"IN6 n2", "IN9 AutoMixer0", "IN11 AEC1", "OUT4 "}));
        QCOMPARE(lists.at(15), QStringList{"OUT2 o2"});
        QVERIFY(lists.at(0).isEmpty());
        // A second call gives the same lists, so nothing is gathered from one call to the next.
        QCOMPARE(groupMemberLines(d.get(), names), lists);
        // Without a configuration the result still has 16 entries, so callers can index it by
        // group.
        QCOMPARE(groupMemberLines(nullptr, names).size(), 16);
    }
    // Steps: L / l a load while shown / hidden, R / r a redraw while shown / hidden, S the page
    // shown. Each step's action: - none, c what changed, F the whole page.
    void deferredDraw_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("actions");
        QTest::newRow("shown: at once") << "LRR"
                                        << "Fcc";
        // Three hidden loads and a hidden redraw cost a single full draw; the second S finds
        // nothing waiting.
        QTest::newRow("hidden loads: one draw, the first time shown") << "lllrSS"
                                                                      << "----F-";
        // The hidden change isn't tracked in detail, so the page is drawn whole when it is shown
        // again.
        QTest::newRow("drawn, then a hidden redraw") << "LrS"
                                                     << "F-F";
        // The redraw arrives while shown but the loads were never drawn, so a partial update would
        // go into widgets without the configuration.
        QTest::newRow("shown without a show event") << "llR"
                                                    << "--F";
        QTest::newRow("load while shown after hidden ones") << "llLS"
                                                            << "--F-";
        QTest::newRow("shown with nothing put off") << "S"
                                                    << "-";
    }
    // Plays each letter against one object and collects one action letter per step, so the strings
    // in the table line up position by position.
    void deferredDraw()
    {
        QFETCH(QString, steps);
        DeferredDraw draw;
        QString actions;
        for (const QChar step : steps) {
            DeferredDraw::Action a = DeferredDraw::Action::None;
            switch (step.toLatin1()) {
            case 'L':
            case 'l':
                // The case of the letter is the argument: upper case means the page is visible at
                // that moment.
                a = draw.load(step == QLatin1Char('L'));
                break;
            case 'R':
            case 'r':
                a = draw.redraw(step == QLatin1Char('R'));
                break;
            default:
                a = draw.shown();
                break;
            }
            actions += a == DeferredDraw::Action::Full      ? QLatin1Char('F')
                       : a == DeferredDraw::Action::Changed ? QLatin1Char('c')
                                                            : QLatin1Char('-');
            // Piecemeal updates go only into widgets that show the configuration.
            QCOMPARE(draw.current(), step.isUpper());
        }
        // Compares with the actions column of the current row, so a mismatch shows the whole
        // sequence at once.
        QTEST(actions, "actions");
    }
};

// Runs on a QCoreApplication, so the rules tested here must not create widgets.
QTEST_GUILESS_MAIN(TestMixerCore)
#include "tst_mixercore.moc"
