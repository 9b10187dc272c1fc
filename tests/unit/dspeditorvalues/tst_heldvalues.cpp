// Device values that the editors' controls cannot show (outside their ranges, off their steps,
// choices the lists lack): opening an editor leaves them in the configuration, an edit of one
// field sends every other field as the device holds it, and a custom-mode save sends them back
// unchanged.

#include "core/appmode.h"
#include "core/deviceregistry.h"
#include "dsp/diagram/core/diagramcustom.h"
#include "dsp/diagram/core/diagramrequests.h"
#include "dsp/editors/core/aeceditorrules.h"
#include "dsp/editors/core/automixrules.h"
#include "dsp/editors/dspaecform.h"
#include "dsp/editors/dspautomixform.h"
#include "dsp/editors/dspchaecform.h"
#include "dsp/editors/dspcompressform.h"
#include "dsp/editors/dspdelayblockform.h"
#include "dsp/editors/dspduckerform.h"
#include "dsp/editors/dspeqhlpblockform.h"
#include "dsp/editors/dspeqsingleform.h"
#include "dsp/editors/dspexpandform.h"
#include "dsp/editors/dspfirform.h"
#include "dsp/editors/dsplimitform.h"
#include "dsp/editors/dspnoisegateform.h"
#include "dsp/editors/dspsignalgenform.h"
#include "dsp/model/automixmask.h"
#include "dsp/model/cbaseitem.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/model/cinputchannel.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QSlider>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// The id in the registry entry and the one passed to the ducker, echo-cancellation and automixer
// forms have to be the same, so both use this constant.
const QString kDev = QStringLiteral("HELD-0001");
const QString kVersion = QStringLiteral("3.2");

// Input 0's chain, as a device may hold it: every block with values its editor cannot show.
enum Position { Gate, Delay, Compress, Expand, Limit, SignalGen, Ducker, Hpf, Eq, Lpf, Fir, ChAec };

// Wraps a block's parameters in the common fields a device sends with them. Numbers are written as
// JSON strings throughout, and the tests compare strings too.
QJsonObject block(const char *type, const QJsonObject &obj)
{
    return {{"type", type}, {"bypass", "0"}, {"core", "0"}, {"groupId", "-1"}, {"obj", obj}};
}

// The entries must stand in the order of the Position enumerators, which serve as indices into
// this chain. A block added in the middle of one list has to be added at the same place in the
// other, or the forms open on the wrong blocks.
QJsonArray chain()
{
    return {
        block("7", {{"trigDb", "-30.5"}, {"openMs", "15"}, {"closeMs", "2500"}}),
        block("1", {{"maxNum", "480"}, {"delayNum", "9600"}}),
        block("2", {{"trigDb", "6.5"}, {"attackMs", "500"}, {"releaseMs", "50"}, {"kneeDb", "3"}, {"ratio", "7"}}),
        block("8", {{"trigDb", "-120"}, {"attackMs", "0"}, {"releaseMs", "9000"}, {"kneeDb", "2.5"}, {"ratio", "1.7"}}),
        block("6", {{"limitDb", "20"}}),
        block("9", {{"mode", "0"}, {"gainDb", "3"}, {"freq", "10.5"}}),
        block("11", {{"trigDb", "5"}, {"duckDb", "-70"}, {"attackMs", "1200"}, {"releaseMs", "6000"},
                     {"holdMs", "60000"}, {"refCh", "99999"}}),
        block("4", {{"freq0", "10"}, {"isHpf", "1"}, {"order", "99"}, {"type", "7"}}),
        block("0", {{"eqArr", QJsonArray{QJsonObject{{"type", "0"}, {"freq0", "10"}, {"qBwS", "8"}, {"dbGain", "15"}},
                                         QJsonObject{{"type", "9"}, {"freq0", "25000"}, {"qBwS", "0.0175"},
                                                     {"dbGain", "-30"}}}},
                    {"bypassArr", QJsonArray{"0", "0"}}}),
        block("4", {{"freq0", "22000"}, {"isHpf", "0"}, {"order", "2"}, {"type", "0"}}),
        block("5", {{"firType", "1"}, {"winType", "1"}, {"attDb", "500"}, {"taps", "99999"}, {"maxTaps", "512"},
                    {"freq0", "1e9"}, {"freq1", "20001"}}),
        block("10", {{"hasAec", "1"}, {"aecLevel", "99"}, {"hasAgc", "0"}, {"hasAns", "1"}, {"ansLevel", "99"},
                     {"banMask", "0"}, {"farCh", "99999"}, {"farFromOut", "0"}}),
    };
}

// Builds an input or output node with matching commArr and portArr entries. Channel 0 gets the
// given chain and the others get an empty one.
QJsonObject bank(int channels, const QJsonArray &firstChain)
{
    QJsonArray comm;
    QJsonArray ports;
    for (int i = 0; i < channels; ++i) {
        comm.append(QJsonObject{{"gainDb", "0"}, {"groupId", "-1"}, {"mute", "0"}, {"inverse", "0"}});
        ports.append(QJsonObject{{"core", "0"}, {"procArr", i == 0 ? firstChain : QJsonArray()}});
    }
    return {{"type", "0"}, {"commArr", comm}, {"obj", QJsonObject{{"portArr", ports}}}};
}

// Two inputs, two outputs, one automixer and one echo-cancellation node, read as a device sends it.
std::unique_ptr<CDeviceDspData> deviceConfig()
{
    const QJsonObject automix{
        {"type", "3"},
        {"commArr", QJsonArray{QJsonObject{{"groupId", "-1"}, {"gainDb", "0"}}}},
        {"obj", QJsonObject{{"mode", "0"}, {"slope", "0.005"}, {"chNumLimit", "99"}, {"duckDb", "-130"},
                            {"duckAttackMs", "1200"}, {"duckReleaseMs", "6000"}, {"decayDb", "-80"},
                            {"trigDb", "-30"}, {"holdMs", "99999"}, {"attackMs", "5000"}, {"releaseMs", "0"},
                            {"leaveLastOn", "0"}, {"nomAttenuate", "0"},
                            {"maskArr", QJsonArray{QString::number(automixDefaultMask(0)),
                                                   QString::number(kAutomixEmptySlotMask)}}}}};
    const QJsonObject aec{{"type", "2"},
                          {"commArr", QJsonArray{QJsonObject{{"groupId", "-1"}, {"gainDb", "0"}}}},
                          {"obj", QJsonObject{{"hasAec", "1"}, {"aecLevel", "99"}, {"hasAgc", "0"}, {"hasAns", "1"},
                                              {"ansLevel", "99"}, {"nearArr", QJsonArray{"1", "0"}},
                                              {"farArr", QJsonArray{"0", "1"}}}}};
    // The nodes run from the input bank through the automixer and the echo-cancellation node to
    // the output bank, whose channels have no blocks.
    const QJsonObject config{{"config", QJsonObject{{"version", "4"},
                                                    {"sampleRate", "48000"},
                                                    {"nodeArr", QJsonArray{bank(2, chain()), automix, aec, bank(2, {})}}}}};
    auto d = std::make_unique<CDeviceDspData>();
    // Both counts match the two channels of each bank() call above; change them together.
    d->deviceInfo()->chNumIn = 2;
    d->deviceInfo()->chNumOut = 2;
    // The values go through the real reader as text instead of being set on the model. A refused
    // configuration gives a null pointer, which the tests check before they use it.
    if (!d->fromJson(QString::fromUtf8(QJsonDocument(config).toJson(QJsonDocument::Compact)), kVersion))
        return nullptr;
    return d;
}

void registerDevice()
{
    // The registry is shared, so its write lock is held until the function returns. No reader can
    // then see the list between the clear and the append.
    QWriteLocker lock(&g_deviceRegistry->lock);
    // init() runs before each test row; without the clear, entries with the same id would pile up.
    g_deviceRegistry->devDetailList.clear();
    s_dev_detail d;
    d.devId = kDev;
    d.version = kVersion;
    d.phyRxChNameList = QStringList{"Mic 1", "Mic 2"};
    d.phyTxChNameList = QStringList{"Out 1", "Out 2"};
    g_deviceRegistry->devDetailList.append(d);
}

// Text that is not a JSON object gives an empty object, so a broken message shows up as missing
// fields.
QJsonObject parsed(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// QJsonObject keeps its keys sorted, so equal objects give equal text whatever order they were
// filled in. A failed string comparison also prints both sides in full.
QString text(const QJsonObject &o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// The parameters one editor sends, as the configuration holds them now.
QJsonObject blockParams(CDeviceDspData *d, int position)
{
    CBaseItem *item = d->getInputChannels().at(0)->getItem(position);
    // Lets the block build its own request and keeps just the parameters; the addressing fields
    // around them are dropped.
    return parsed(item->makeSetBorderProcMsg(0, 0, position, QStringLiteral("bf"), 2)).value("obj").toObject();
}

// One row of the table in editors(): how to open a form, which object its request should carry,
// and which operation that request has. open() returns a new form that the caller must delete.
struct Editor
{
    std::function<QWidget *(CDeviceDspData *)> open;
    std::function<QJsonObject(CDeviceDspData *)> held; // what the editor's request carries untouched
    // Requests with another operation, such as a status poll, are not counted as the edit's.
    const char *ops;
};

QMap<QString, Editor> editors()
{
    // For a form that edits one block, the expected object is that block's whole parameter set.
    // The position is captured by value because the inner lambda is called after this function has
    // returned.
    const auto blockEditor = [](std::function<QWidget *(CDeviceDspData *)> open, int position) {
        return Editor{open, [position](CDeviceDspData *d) { return blockParams(d, position); }, "setBorderProc"};
    };
    QMap<QString, Editor> e;
    // The position appears twice, for the form and for the expected values; the two must agree.
    e.insert("gate", blockEditor([](CDeviceDspData *d) { return new DspNoisegateForm(nullptr, d, 0, Gate, true); }, Gate));
    // No row edits the delay or the limiter; their entries serve the custom-save test, which opens
    // all the editors.
    e.insert("delay", blockEditor([](CDeviceDspData *d) { return new DspDelayBlockForm(nullptr, d, 0, Delay, true); }, Delay));
    e.insert("compress",
             blockEditor([](CDeviceDspData *d) { return new DspCompressForm(nullptr, d, 0, Compress, true); }, Compress));
    e.insert("expand", blockEditor([](CDeviceDspData *d) { return new DspExpandForm(nullptr, d, 0, Expand, true); }, Expand));
    e.insert("limit", blockEditor([](CDeviceDspData *d) { return new DspLimitForm(nullptr, d, 0, Limit, true); }, Limit));
    e.insert("signalgen",
             blockEditor([](CDeviceDspData *d) { return new DspSignalGenForm(nullptr, d, 0, SignalGen, true); }, SignalGen));
    e.insert("ducker",
             blockEditor([](CDeviceDspData *d) { return new DspDuckerForm(nullptr, d, kDev, 0, Ducker, true); }, Ducker));
    e.insert("fir", blockEditor([](CDeviceDspData *d) { return new DspFirForm(nullptr, d, 0, Fir, true, 48000); }, Fir));
    e.insert("chaec", blockEditor([](CDeviceDspData *d) { return new DspChAecForm(nullptr, d, kDev, 0, ChAec, true); }, ChAec));
    // One form shows the high-pass, the EQ and the low-pass, so three entries open it and differ
    // in which block they compare.
    const auto eqForm = [](CDeviceDspData *d) { return new DspEqHlpBlockForm(nullptr, d, 0, Eq, Hpf, Lpf, true); };
    e.insert("hpf", blockEditor(eqForm, Hpf));
    e.insert("lpf", blockEditor(eqForm, Lpf));
    // An EQ edit sends a single band under its own operation, so the first band's object is
    // expected and not the whole block.
    e.insert("eq band",
             Editor{eqForm,
                    [](CDeviceDspData *d) { return blockParams(d, Eq).value("eqArr").toArray().at(0).toObject(); },
                    "setBorderEq"});
    // The automixer and the echo-cancellation node are not blocks of a channel: their forms send
    // the whole node object.
    e.insert("automix", Editor{[](CDeviceDspData *d) { return new DspAutomixForm(nullptr, d, kDev, 0); },
                               [](CDeviceDspData *d) { return AutomixRules::nodeObject(*d->automixNodes()->at(0)); },
                               "setNodeData"});
    e.insert("aec node", Editor{[](CDeviceDspData *d) { return new DspAecForm(nullptr, d, kDev, 0, 1); },
                                [](CDeviceDspData *d) { return AecEditorRules::nodeObject(*d->aecNodes()->at(0)); },
                                "setNodeData"});
    return e;
}

// Sets a control as the user does; "band0/" names a control of the EQ editor's first band strip.
bool edit(QWidget *form, const QString &path, const QVariant &value)
{
    // Sets the value through the control's ordinary setter, which raises its change signal when
    // the value differs from the one shown. A row must therefore choose a new value, or nothing is
    // sent. Returns false when the control is missing or of another kind, a QSpinBox included.
    QWidget *scope = form;
    QString name = path;
    if (path.startsWith(QLatin1String("band0/"))) {
        auto *eq = qobject_cast<DspEqHlpBlockForm *>(form);
        if (!eq || eq->getBandStrips().isEmpty())
            return false;
        // The search is limited to the first strip, so that a control of the same name elsewhere
        // in the form cannot be found instead.
        scope = eq->getBandStrips().at(0);
        // "band0/" has six characters, so "band0/sp_gain" becomes "sp_gain".
        name = path.mid(6);
    }
    QWidget *w = scope->findChild<QWidget *>(name);
    if (auto *box = qobject_cast<QDoubleSpinBox *>(w))
        box->setValue(value.toDouble());
    else if (auto *slider = qobject_cast<QSlider *>(w))
        slider->setValue(value.toInt());
    else if (auto *list = qobject_cast<QComboBox *>(w))
        list->setCurrentIndex(value.toInt());
    else
        return false;
    return true;
}

// The custom editor's save request for a working copy.
QJsonObject saveRequest(const CDeviceDspData &work)
{
    // Takes the configuration out of the serialized copy and builds the request from it, so a
    // value changed anywhere in the copy changes the result.
    return parsed(DiagramRequests::makeSetConfigRequest(parsed(work.toJson()).value("config").toObject()));
}

} // namespace

// Checks two ways in which an editor could replace a device value with one its controls can show:
// by sending it along with the edit of another field, and by writing it into the configuration on
// opening. Each test reads the configuration afresh.
class TestHeldValues : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Mode 0 is the online mode, in which an edit is sent. The registry is filled before any
        // form is opened, since several forms are given the device id.
        g_workMode = 0;
        registerDevice();
    }
    void cleanup() { g_workMode = 0; }

    void readAsHeld()
    {
        // The reader keeps them too; otherwise the rows below would compare fitted values.
        const auto d = deviceConfig();
        // Ends the test here if the configuration was refused; the lines below would otherwise use
        // a null pointer.
        QVERIFY(d);
        QCOMPARE(blockParams(d.get(), Gate).value("trigDb").toString(), QStringLiteral("-30.5"));
        // "1e9" is read into a number and written back as "1e+09". The value is the same, and the
        // FIR row further down expects the new spelling.
        QCOMPARE(blockParams(d.get(), Fir).value("freq0").toString(), QStringLiteral("1e+09"));
        QCOMPARE(blockParams(d.get(), Fir).value("taps").toString(), QStringLiteral("99999"));
        QCOMPARE(blockParams(d.get(), Fir).value("attDb").toString(), QStringLiteral("500"));
        QCOMPARE(blockParams(d.get(), Hpf).value("order").toString(), QStringLiteral("99"));
        QCOMPARE(blockParams(d.get(), ChAec).value("farCh").toString(), QStringLiteral("99999"));
        QCOMPARE(AutomixRules::nodeObject(*d->automixNodes()->at(0)).value("duckAttackMs").toString(),
                 QStringLiteral("1200"));
    }

    void untouchedFieldsAreSentAsHeld_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QJsonObject>("edited"); // what the edit changes in the request
        QTest::addColumn<QJsonObject>("held");   // device values the request must carry as they are

        // The held values of a row need not be complete: the whole request is compared later, and
        // the ones named here are also checked beforehand.
        QTest::newRow("noise gate, open time")
            << "gate" << "ds_opentime" << QVariant(16.0) << QJsonObject{{"openMs", "16"}}
            << QJsonObject{{"trigDb", "-30.5"}, {"closeMs", "2500"}};
        // Fader position 100 stands for -100 + 100 * 0.1 = -90 dB.
        QTest::newRow("noise gate, threshold fader")
            << "gate" << "slider_threshold" << QVariant(100) << QJsonObject{{"trigDb", "-90"}}
            << QJsonObject{{"openMs", "15"}, {"closeMs", "2500"}};
        QTest::newRow("compressor, threshold")
            << "compress" << "ds_threshold" << QVariant(-20.0) << QJsonObject{{"trigDb", "-20"}}
            << QJsonObject{{"attackMs", "500"}, {"releaseMs", "50"}, {"ratio", "7"}};
        QTest::newRow("expander, attack fader")
            << "expand" << "slider_attack" << QVariant(10) << QJsonObject{{"attackMs", "10"}}
            << QJsonObject{{"trigDb", "-120"}, {"releaseMs", "9000"}};
        QTest::newRow("signal generator, mode")
            << "signalgen" << "combox_type" << QVariant(2) << QJsonObject{{"mode", "2"}}
            << QJsonObject{{"gainDb", "3"}, {"freq", "10.5"}};
        QTest::newRow("ducker, threshold")
            << "ducker" << "ds_trigDbMs" << QVariant(-20.0) << QJsonObject{{"trigDb", "-20"}}
            << QJsonObject{{"duckDb", "-70"}, {"attackMs", "1200"}, {"releaseMs", "6000"}, {"holdMs", "60000"},
                           {"refCh", "99999"}};
        // One list entry stands for a filter type and an order, so both the held type 7 and order
        // 99 are replaced, while the frequency of 10 stays.
        QTest::newRow("high-pass, slope")
            << "hpf" << "combox_hpf_type" << QVariant(4) << QJsonObject{{"type", "0"}, {"order", "4"}}
            << QJsonObject{{"freq0", "10"}};
        // Entry 6 selects type 2 with order 4. The held type 0 and order 2 both change.
        QTest::newRow("low-pass, slope")
            << "lpf" << "combox_lpf_type" << QVariant(6) << QJsonObject{{"type", "2"}, {"order", "4"}}
            << QJsonObject{{"freq0", "22000"}};
        QTest::newRow("EQ band, gain")
            << "eq band" << "band0/sp_gain" << QVariant(-3.0) << QJsonObject{{"dbGain", "-3"}}
            << QJsonObject{{"freq0", "10"}, {"qBwS", "8"}};
        // The frequency is given in the spelling the model writes, not in the "1e9" of the
        // configuration.
        QTest::newRow("FIR, window")
            << "fir" << "cb_window" << QVariant(2) << QJsonObject{{"winType", "2"}}
            << QJsonObject{{"freq0", "1e+09"}, {"taps", "99999"}, {"attDb", "500"}};
        QTest::newRow("channel echo cancellation, AGC")
            << "chaec" << "cb_agc" << QVariant(1) << QJsonObject{{"hasAgc", "1"}}
            << QJsonObject{{"aecLevel", "99"}, {"ansLevel", "99"}, {"farCh", "99999"}};
        QTest::newRow("echo-cancellation node, AGC")
            << "aec node" << "cb_agc" << QVariant(1) << QJsonObject{{"hasAgc", "1"}}
            << QJsonObject{{"aecLevel", "99"}, {"ansLevel", "99"}};
        QTest::newRow("automixer, attack")
            << "automix" << "ds_attackMs" << QVariant(20.0) << QJsonObject{{"attackMs", "20"}}
            << QJsonObject{{"slope", "0.005"}, {"chNumLimit", "99"}, {"duckDb", "-130"}, {"duckAttackMs", "1200"},
                           {"duckReleaseMs", "6000"}, {"decayDb", "-80"}, {"trigDb", "-30"}, {"holdMs", "99999"},
                           {"releaseMs", "0"}};
    }

    void untouchedFieldsAreSentAsHeld()
    {
        QFETCH(QString, editor);
        QFETCH(QString, control);
        QFETCH(QVariant, value);
        QFETCH(QJsonObject, edited);
        QFETCH(QJsonObject, held);
        const Editor e = editors().value(editor);
        // A name missing from the table gives an empty entry, and calling its open function would
        // throw.
        QVERIFY(bool(e.open));
        const auto d = deviceConfig();
        QVERIFY(d);
        // Taken before the form exists, so a value that the form changes on opening shows up as a
        // difference at the end.
        QJsonObject expected = e.held(d.get());
        // Makes sure the configuration really holds the row's values. If the reader had fitted
        // them to a range, the final comparison would pass without proving anything.
        for (auto it = held.begin(); it != held.end(); ++it)
            QCOMPARE(expected.value(it.key()).toString(), it.value().toString());

        // Declared after the configuration, so the form is destroyed first and its pointer to the
        // configuration stays valid.
        std::unique_ptr<QWidget> form(e.open(d.get()));
        form->show();
        // The form is known here just as a QWidget, so the signal is given by its text signature.
        // The spy starts after the form is shown, and requests sent while opening are not
        // recorded.
        QSignalSpy udp(form.get(), SIGNAL(signal_sendMsg(QString)));
        // Some forms lack this second signal, and a spy on a missing signal is invalid, so the
        // meta-object is asked first.
        const bool tcp = form->metaObject()->indexOfSignal("signal_sendTcpMsg(QString)") >= 0;
        std::unique_ptr<QSignalSpy> link(tcp ? new QSignalSpy(form.get(), SIGNAL(signal_sendTcpMsg(QString))) : nullptr);
        QVERIFY(edit(form.get(), control, value));

        QList<QJsonObject> sent;
        // The request may leave by either signal, so both spies are searched. The link spy may be
        // null, which the loop condition allows for.
        for (const QSignalSpy *spy : {&udp, link.get()}) {
            for (int i = 0; spy && i < spy->size(); ++i) {
                const QJsonObject r = parsed(spy->at(i).at(0).toString());
                if (r.value("ops").toString() == QLatin1String(e.ops))
                    sent.append(r.value("obj").toObject());
            }
        }
        // None means the edit was not sent. Two could mean that a box and its fader each sent one
        // while following each other.
        QCOMPARE(sent.size(), 1);
        // The edit's own keys replace the held ones, and the remaining keys keep the device's
        // values.
        for (auto it = edited.begin(); it != edited.end(); ++it)
            expected.insert(it.key(), it.value());
        // Compares the complete object, so a field that the row does not name must be unchanged as
        // well.
        QCOMPARE(text(sent.first()), text(expected));
    }

    // Custom mode edits a working copy, and its save sends the whole configuration: opening every
    // editor on the copy must leave the device's values in it.
    void customSaveSendsHeldValues()
    {
        const auto device = deviceConfig();
        QVERIFY(device);
        CDeviceDspData work;
        // The working copy gets the same channel counts as the device's configuration before it is
        // filled.
        work.deviceInfo()->chNumIn = 2;
        work.deviceInfo()->chNumOut = 2;
        QVERIFY(DiagramCustom::copyConfig(device.get(), &work, false));
        const QString before = text(saveRequest(*device));
        // Checked before any editor opens, so that a value lost in the copying is not blamed on
        // the first editor.
        QCOMPARE(text(saveRequest(work)), before);
        const QMap<QString, Editor> all = editors();
        // All the editors share one working copy, which is not restored in between. The check
        // after each form stops at the first one that changed something, and its key is printed.
        for (auto it = all.begin(); it != all.end(); ++it) {
            std::unique_ptr<QWidget> form(it.value().open(&work));
            form->show();
            // Lets queued signals and layout work run, so that a change made just after the form
            // is shown is also caught.
            QCoreApplication::processEvents();
            QVERIFY2(text(saveRequest(work)) == before, qPrintable(it.key()));
        }
    }
};

// Opening forms needs a full QApplication.
QTEST_MAIN(TestHeldValues)
#include "tst_heldvalues.moc"
