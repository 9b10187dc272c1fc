// The DSP mixer pages against simulated devices in the network test bed: 40 inputs paged and
// jumped, a fader change that reaches the configuration only with the device's "succ", the 5 s
// re-read that redraws once gain, mute and inverse are all in, a windowed model reading by
// batches, a held-back batch reply landing on the channels it was asked for, the lock refusing
// changes, the group page (name rules, the 0..15 read chain, member lists), changes made
// after another device took the device's address, and a mute read answered late and twice
// after a click that is not undone by it.
//
// Screenshots under Xvfb: TL_SCREENSHOT=<png stem> with QT_QPA_PLATFORM=xcb runs
// screenshotMixer (input, output and group page, Chinese and English), which otherwise skips.

#include "app/appglobals.h"
#include "app/settingskeys.h"
#include "bedfixture.h"
#include "core/deviceaccount.h"
#include "core/coreevents.h"
#include "core/deviceregistry.h"
#include "devicewindow/devicewindow.h"
#include "devicewindow/devicewindowform.h"
#include "devicewindow/devwin.h"
#include "dsp/mixer/channel.h"
#include "dsp/mixer/dspgroupform.h"
#include "dsp/mixer/dspinchannelform.h"
#include "dsp/mixer/dspmatrixform.h"
#include "dsp/mixer/dspoutchannelform.h"
#include "dsp/mixer/formchannel.h"
#include "dsp/mixer/formgroup.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/model/cinputchannel.h"
#include "dsp/model/coutputchannel.h"
#include "dsp/window/devdspdialog.h"
#include "dsp/window/devdspdialogform.h"
#include "mainwindow.h"
#include "platform/fontsubstitutes.h"
#include "shell/appstartup.h"
#include "shell/managerbt.h"
#include "shell/myhorizontalscrollbar.h"
#include "shell/myslider.h"
#include "shell/mysnackbar.h"
#include "shell/topmenuform.h"
#include "waitlimits.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

const QString kPlain = QStringLiteral("MIX-0101");    // kvr208, answers changes
const QString kWindowed = QStringLiteral("MIX-0202"); // a model of the windowed list
const QString kTaken = QStringLiteral("MIX-0303");    // kvr208, switched off during a test
const QString kNewcomer = QStringLiteral("MIX-0404"); // then takes its address
// kvr208 whose mute reads are answered late, with the first read after a mute change, and twice.
const QString kRepeating = QStringLiteral("MIX-0505");

// inputs and outputs with every input gain at gainDb; input 0 and output 1 in group 2.
QJsonObject configOf(int inputs, int outputs, float gainDb)
{
    CDeviceDspData d;
    d.deviceInfo()->chNumIn = inputs;
    d.deviceInfo()->chNumOut = outputs;
    d.buildDefaultChannels();
    for (CInputChannel *c : d.getInputChannels())
        c->setGainDb(gainDb);
    d.getInputChannels().at(0)->setGroupId(2);
    d.getOutputChannels().at(1)->setGroupId(2);
    return QJsonDocument::fromJson(d.toJson().toUtf8()).object().value(QLatin1String("config")).toObject();
}

QJsonObject device(const QString &id, const QString &ip, const QString &model, const QJsonObject &extra)
{
    QJsonObject d{{"devId", id},          {"ip", ip},          {"name", id},         {"model", model},
                  {"firmware", "3.1.10"}, {"announce", true},  {"announceMs", 1000}, {"chNumRx", "8"},
                  {"chNumTx", "8"},       {"phyChNumRx", "2"}, {"phyChNumTx", "2"},  {"dspUsbIn", 30}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        d.insert(it.key(), it.value());
    return d;
}

bool ready(const QString &devId)
{
    const s_dev_detail d = getDevDetail(devId);
    return d.version == QLatin1String("3.1.10") && d.rxChNameList.size() == 8 &&
           d.phyRxChNameList.size() == 2 && d.txChNameList.size() == 8 && d.phyTxChNameList.size() == 2;
}

} // namespace

class TestDspMixerE2e : public QObject
{
    Q_OBJECT

private:
    DevsimRun m_sim;
    MainWindow *m_window = nullptr;

    // Requests of one "ops" the device received, in order.
    QList<QJsonObject> requests(const QString &devId, const QString &ops) const
    {
        return m_sim.requests(devId, ops);
    }

    // The channel page of a device's DSP window once its configuration of inputs is shown.
    Channel *openMixer(const QString &devId, int inputs, QPointer<DevWin> *win)
    {
        m_window->slot_showDevWindow(devId);
        *win = m_window->devWindow(devId);
        if (!*win)
            return nullptr;
        DeviceWindow *dw = (*win)->deviceWindow();
        if (!dw->form().dsp_bt->isVisible())
            return nullptr;
        dw->form().dsp_bt->click();
        DevDspDialog *w = dw->dspWindow();
        if (!w)
            return nullptr;
        Channel *page = w->form().pg_channelvoice;
        if (!DevsimRun::waitFor(
                [&] { return page->dspData() && page->dspData()->getInputChannels().size() == inputs; },
                WaitLimits::kGenerousMs))
            return nullptr;
        // The strips are made when the page is opened.
        w->form().pb_channelvoice->click();
        if (page->inChannel()->strips().isEmpty())
            return nullptr;
        return page;
    }

    void closeWindow(const QString &devId)
    {
        if (DevWin *w = m_window->devWindow(devId))
            w->close();
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->devWindow(devId), WaitLimits::generousMs());
    }

private slots:
    void initTestCase()
    {
        if (!DevsimRun::inBed())
            QSKIP("needs the network test bed (tests/bed/netbed.sh)");
        if (!qEnvironmentVariableIsEmpty("TL_SCREEN"))
            AppStartup::applyScreenScale(); // pictures at the size the program gives itself
        installFontSubstitutes();
        const QStringList ips = DevsimRun::deviceAddresses();
        QVERIFY(ips.size() >= 5);
        const QJsonArray devices{
            device(kPlain, ips.at(0), QStringLiteral("kvr208"),
                   QJsonObject{{"dspConfig", configOf(40, 10, 0)},
                               {"mixerChanges", 1},
                               {"mixerDelayMs", QJsonObject{{"getInverse", 1500}}}}),
            device(kWindowed, ips.at(1), QStringLiteral("q128c0d"),
                   QJsonObject{{"dspConfig", configOf(40, 10, -7)},
                               {"mixerChanges", 1},
                               {"mixerDelayMs", QJsonObject{{"getGainDbBatchIn", 2500}}}}),
            device(kTaken, ips.at(2), QStringLiteral("kvr208"),
                   QJsonObject{{"dspConfig", configOf(40, 10, 0)}, {"mixerChanges", 1}}),
            device(kNewcomer, ips.at(3), QStringLiteral("kvr208"), QJsonObject()),

            device(kRepeating, ips.at(4), QStringLiteral("kvr208"),
                   QJsonObject{{"dspConfig", configOf(40, 10, 0)},
                               {"mixerChanges", 1},
                               {"mixerTwice", QJsonArray{"getMute"}},
                               {"mixerLate", QJsonArray{"getMute"}}})};
        QString error;
        QVERIFY2(m_sim.start(devices, &error), qPrintable(error));
        SettingsKeys::writeLanguage(false);
        m_window = new MainWindow;
        m_window->show();
        QVERIFY(DevsimRun::waitFor([] { return ready(kPlain) && ready(kWindowed) && ready(kTaken) && ready(kRepeating); },
                                   WaitLimits::kGenerousMs));
    }

    void cleanupTestCase()
    {
        delete m_window;
        m_window = nullptr;
        m_sim.stop();
    }

    // Jump to 40, drag the last strip's fader: the request leaves at once, the configuration
    // changes only with the device's "succ".
    void faderChangeWaitsForSucc()
    {
        QPointer<DevWin> win;
        Channel *page = openMixer(kPlain, 40, &win);
        QVERIFY(page);
        DspInChannelForm *in = page->inChannel();
        QCOMPARE(in->scrollBar()->maximum(), 24);
        QCOMPARE(in->jumpEdit()->placeholderText(), QStringLiteral("1-40"));
        in->jumpEdit()->setText(QStringLiteral("40"));
        in->on_jump_le_returnPressed();
        QCOMPARE(in->scrollBar()->value(), 24);
        FormChannel *last = in->strips().at(15);
        QCOMPARE(last->getChannelFixNameLab()->text(), QStringLiteral("USB-In-30"));
        QCOMPARE(last->getMuteBt()->objectName(), QStringLiteral("mute:In:39"));
        // The device's names on the analog and network strips.
        in->scrollBar()->setValue(0);
        QCOMPARE(in->strips().at(2)->getChannelNameLe()->text(), getDevDetail(kPlain).rxChNameList.at(0));
        in->scrollBar()->setValue(24);

        CInputChannel *ch = page->dspData()->getInputChannels().at(39);
        QCOMPARE(ch->getGainDb(), 0.0f);
        last->getChangeValSlider()->setValue(-1);
        last->getChangeValSlider()->setValue(-2);
        QCOMPARE(ch->getGainDb(), 0.0f); // nothing before the reply
        QCOMPARE(last->getShowValLe()->text(), QStringLiteral("-0.2"));
        QVERIFY(DevsimRun::waitFor([&] { return qFuzzyCompare(ch->getGainDb(), -0.2f); },
                                   WaitLimits::kGenerousMs));
        const QList<QJsonObject> sent = requests(kPlain, QStringLiteral("setGainDb"));
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.last()
                     .value(QLatin1String("inArr"))
                     .toArray()
                     .at(0)
                     .toObject()
                     .value(QLatin1String("index")),
                 QJsonValue(QStringLiteral("39")));

        // Mute: pending look until the reply, then the configuration and the muted look.
        last->getMuteBt()->click();
        QVERIFY(last->getMuteBt()->styleSheet().contains(QLatin1String("yellow")));
        QVERIFY(!ch->isMute());
        QVERIFY(DevsimRun::waitFor([&] { return ch->isMute(); }, WaitLimits::kGenerousMs));
        QVERIFY(last->getMuteBt()->styleSheet().contains(QLatin1String("211, 20, 27")));
        closeWindow(kPlain);
    }

    // A mute read left before the click and is answered after the click's answer, with the next
    // read, twice (the network repeats it): neither copy reaches the pages, which show the device
    // muted from the click's answer on.
    void repeatedReadAnswerAfterAChange()
    {
        struct Seen
        {
            bool changeAnswered = false;
            QStringList mutesAfter; // channel 1's mute in the reads handed on after the answer
        };
        const auto seen = std::make_shared<Seen>();
        const QMetaObject::Connection watch = connect(
            coreEvents(), &CoreEvents::signal_recv_message, this,
            [seen](const QString &message) {
                const QJsonObject o = QJsonDocument::fromJson(message.toUtf8()).object();
                if (o.value(QLatin1String("devId")).toString() != kRepeating)
                    return;
                const QString ops = o.value(QLatin1String("ops")).toString();
                if (ops == QLatin1String("setMute"))
                    seen->changeAnswered = true;
                else if (ops == QLatin1String("getMute") && seen->changeAnswered)
                    seen->mutesAfter << o.value(QLatin1String("inArr")).toArray().at(0).toString();
            },
            Qt::QueuedConnection);
        QPointer<DevWin> win;
        Channel *page = openMixer(kRepeating, 40, &win);
        QVERIFY(page);
        // A mute read is on its way: the device keeps its answer.
        QVERIFY(DevsimRun::waitFor([&] { return !requests(kRepeating, QStringLiteral("getMute")).isEmpty(); },
                                   WaitLimits::kGenerousMs));
        CInputChannel *ch = page->dspData()->getInputChannels().at(0);
        QVERIFY(!ch->isMute());
        page->inChannel()->strips().at(0)->getMuteBt()->click();
        // Shown muted by a read that left after the click.
        QVERIFY(DevsimRun::waitFor([&] { return seen->mutesAfter.contains(QStringLiteral("1")); },
                                   WaitLimits::kGenerousMs));
        disconnect(watch);
        QVERIFY(ch->isMute());
        QVERIFY2(!seen->mutesAfter.contains(QStringLiteral("0")),
                 qPrintable(seen->mutesAfter.join(QLatin1Char(','))));
        closeWindow(kRepeating);
    }

    // The timed read redraws only when gain, mute and inverse have all come back (the device
    // holds "getInverse" 1.5 s).
    void readRedrawsOnceAllThreeAreIn()
    {
        QPointer<DevWin> win;
        Channel *page = openMixer(kPlain, 40, &win);
        QVERIFY(page);
        DspInChannelForm *in = page->inChannel();
        CInputChannel *ch = page->dspData()->getInputChannels().at(0);
        ch->setGainDb(-20);
        in->refreshUI();
        QLineEdit *field = in->strips().at(0)->getShowValLe();
        QCOMPARE(field->text(), QStringLiteral("-20"));
        // The device says 0: the configuration follows at once, the strip only after "getInverse".
        QVERIFY(DevsimRun::waitFor([&] { return ch->getGainDb() == 0.0f; }, WaitLimits::kGenerousMs));
        QCOMPARE(field->text(), QStringLiteral("-20"));
        QVERIFY(!in->replies().arrived(MixerReplies::Inverse));
        QVERIFY(
            DevsimRun::waitFor([&] { return field->text() == QLatin1String("0"); }, WaitLimits::kGenerousMs));
        QVERIFY(in->replies().arrived(MixerReplies::Inverse));
        // Outputs of this model are read by the input page only.
        QVERIFY(requests(kPlain, QStringLiteral("getGainDbBatchOut")).isEmpty());
        closeWindow(kPlain);
    }

    // A model of the windowed list reads by batches; a held-back reply lands on the channels it
    // was asked for although the page has paged on.
    void windowedModelAndHeldBackReply()
    {
        QPointer<DevWin> win;
        Channel *page = openMixer(kWindowed, 40, &win);
        QVERIFY(page);
        DspInChannelForm *in = page->inChannel();
        const QList<CInputChannel *> inputs = page->dspData()->getInputChannels();
        for (CInputChannel *c : inputs)
            c->setGainDb(5);
        const int before = requests(kWindowed, QStringLiteral("getGainDbBatchIn")).size();
        QVERIFY(DevsimRun::waitFor(
            [&] { return requests(kWindowed, QStringLiteral("getGainDbBatchIn")).size() > before; },
            WaitLimits::kGenerousMs));
        const QJsonObject asked = requests(kWindowed, QStringLiteral("getGainDbBatchIn")).last();
        QCOMPARE(asked.value(QLatin1String("idStart")).toString(), QStringLiteral("0"));
        QVERIFY(requests(kWindowed, QStringLiteral("getGainDb")).isEmpty());
        // The output batch follows the input batch's reply, so it may come a moment later.
        QVERIFY(DevsimRun::waitFor(
            [&] { return !requests(kWindowed, QStringLiteral("getGainDbBatchOut")).isEmpty(); },
            WaitLimits::kGenerousMs));
        in->scrollBar()->setValue(24);
        QVERIFY(
            DevsimRun::waitFor([&] { return inputs.at(0)->getGainDb() == -7.0f; }, WaitLimits::kGenerousMs));
        QCOMPARE(inputs.at(15)->getGainDb(), -7.0f);
        QCOMPARE(inputs.at(24)->getGainDb(), 5.0f);
        QCOMPARE(inputs.at(39)->getGainDb(), 5.0f);
        closeWindow(kWindowed);
    }

    // Raw DSP lock 1 or 3 refuses changes before anything is sent; 2 allows.
    void lockRefusesChanges()
    {
        QPointer<DevWin> win;
        Channel *page = openMixer(kPlain, 40, &win);
        QVERIFY(page);
        DspInChannelForm *in = page->inChannel();
        for (const int code : {1, 3}) {
            updateDevDetail(kPlain, [code](s_dev_detail &d) { d.dspLock = code; });
            const int before = requests(kPlain, QStringLiteral("setInverse")).size();
            in->strips().at(1)->getInverseBt()->click();
            QTest::qWait(300);
            QCOMPARE(requests(kPlain, QStringLiteral("setInverse")).size(), before);
            QVERIFY(!in->strips().at(1)->getInverseBt()->styleSheet().contains(QLatin1String("yellow")));
        }
        updateDevDetail(kPlain, [](s_dev_detail &d) { d.dspLock = 2; });
        in->strips().at(1)->getInverseBt()->click();
        QVERIFY(DevsimRun::waitFor([&] { return page->dspData()->getInputChannels().at(1)->isInverse(); },
                                   WaitLimits::kGenerousMs));
        updateDevDetail(kPlain, [](s_dev_detail &d) { d.dspLock = 0; });
        closeWindow(kPlain);
    }

    // Group names, the 0..15 read chain and the member lists.
    void groupPage()
    {
        QPointer<DevWin> win;
        Channel *page = openMixer(kPlain, 40, &win);
        QVERIFY(page);
        page->groupButton()->click();
        DspGroupForm *groups = page->group();
        QCOMPARE(page->stackedWidget()->currentWidget(), static_cast<QWidget *>(groups));
        QCOMPARE(groups->strips().size(), 16);

        // Member lists: input 0 and output 1 are in group 2 (each member whole, a long one
        // wrapped; the tooltip has them all).
        const QString members = groups->strips().at(2)->members().join(QLatin1Char('\n'));
        QCOMPARE(groups->strips().at(2)->getTextEdit()->toolTip(), members);
        const s_dev_detail record = getDevDetail(kPlain);
        QVERIFY2(members.contains(QStringLiteral("IN1 ") + record.phyRxChNameList.at(0)),
                 qPrintable(members));
        QVERIFY2(members.contains(QStringLiteral("OUT2 ") + record.phyTxChNameList.at(1)),
                 qPrintable(members));
        QVERIFY(groups->strips().at(3)->getTextEdit()->toPlainText().trimmed().isEmpty());

        // Refused names send nothing and put the stored name back.
        const QString stored = page->dspData()->groups()->at(4).name;
        for (const QString &bad :
             {QStringLiteral("Bad#"), QString(31, QLatin1Char('a')), QStringLiteral("  ")}) {
            groups->strips().at(4)->getChannelNameLe()->setText(bad);
            groups->recvEditName(bad, QStringLiteral("组:4"));
            QCOMPARE(groups->strips().at(4)->getChannelNameLe()->text(), stored);
        }
        QVERIFY(requests(kPlain, QStringLiteral("setGroupName")).isEmpty());
        // A good name is sent trimmed; it is stored with the device's "succ".
        groups->recvEditName(QStringLiteral("  Stage-1 ok "), QStringLiteral("组:4"));
        QCOMPARE(page->dspData()->groups()->at(4).name, stored);
        QVERIFY(DevsimRun::waitFor(
            [&] { return page->dspData()->groups()->at(4).name == QLatin1String("Stage-1 ok"); },
            WaitLimits::kGenerousMs));
        QCOMPARE(requests(kPlain, QStringLiteral("setGroupName")).size(), 1);

        // Group gain: the fader sends, the reply stores.
        groups->strips().at(5)->getChangeValSlider()->setValue(-35);
        QVERIFY(DevsimRun::waitFor([&] { return page->dspData()->groups()->at(5).gainDb == -3.5f; },
                                   WaitLimits::kGenerousMs));
        QCOMPARE(groups->strips().at(5)->getShowValLe()->text(), QStringLiteral("-3.5"));

        // The read chain: 16 gains and 16 mutes, in group order.
        const int before = requests(kPlain, QStringLiteral("getGroupMute")).size();
        QVERIFY(DevsimRun::waitFor(
            [&] { return requests(kPlain, QStringLiteral("getGroupMute")).size() >= before + 16; },
            WaitLimits::kGenerousMs));
        const QList<QJsonObject> chain = requests(kPlain, QStringLiteral("getGroupMute")).mid(before, 16);
        for (int g = 0; g < 16; ++g)
            QCOMPARE(chain.at(g).value(QLatin1String("groupId")).toString(), QString::number(g));
        closeWindow(kPlain);
    }

    // The device switched off and a newcomer announcing from its address: a mute on the channel,
    // group and matrix pages reaches neither; each page says so and the button shows the device's
    // value again, not the look of a change on its way.
    void changesAfterTheAddressIsTakenAreToldAndUndone()
    {
        QPointer<DevWin> win;
        Channel *page = openMixer(kTaken, 40, &win);
        QVERIFY(page);
        DevDspDialog *dsp = win->deviceWindow()->dspWindow();
        const QString at = DevsimRun::deviceAddresses().at(2);
        QString error;
        QVERIFY2(m_sim.command(QStringLiteral("vanish %1").arg(kTaken), &error), qPrintable(error));
        QVERIFY2(m_sim.command(QStringLiteral("move %1 %2").arg(kNewcomer, at), &error), qPrintable(error));
        QVERIFY(DevsimRun::waitFor(
            [&] { return DeviceAccounts::holderOf(QHostAddress(at).toIPv4Address()) == kNewcomer; },
            WaitLimits::kGenerousMs));
        const QString notSent = QStringLiteral("Not connected, not sent");

        FormChannel *strip = page->inChannel()->strips().at(1);
        const QString muteLook = strip->getMuteBt()->styleSheet();
        strip->getMuteBt()->click();
        QCOMPARE(page->inChannel()->findChild<MySnackbar *>()->button()->text(), notSent);
        QCOMPARE(strip->getMuteBt()->styleSheet(), muteLook);

        page->groupButton()->click();
        FormGroup *group = page->group()->strips().at(3);
        const QString groupLook = group->getMuteBt()->styleSheet();
        group->getMuteBt()->click();
        QCOMPARE(page->group()->findChild<MySnackbar *>()->button()->text(), notSent);
        QCOMPARE(group->getMuteBt()->styleSheet(), groupLook);

        dsp->form().pb_matrix->click();
        DspMatrixForm *matrix = dsp->form().pg_matrix;
        QVERIFY(matrix->crossButton(0, 0));
        const QString crossLook = matrix->crossButton(0, 0)->styleSheet();
        matrix->crossButton(0, 0)->click();
        QCOMPARE(matrix->findChild<MySnackbar *>()->button()->text(), notSent);
        QCOMPARE(matrix->crossButton(0, 0)->styleSheet(), crossLook);

        // Had any left, the newcomer would have it by now (a lower bound, not a pass condition).
        QTest::qWait(500);
        for (const char *ops : {"setMute", "setGroupMute", "setMatrixMute"}) {
            QVERIFY2(requests(kNewcomer, QLatin1String(ops)).isEmpty(), ops);
            QVERIFY2(requests(kTaken, QLatin1String(ops)).isEmpty(), ops);
        }
        closeWindow(kTaken);
    }

    void screenshotMixer()
    {
        const QString shot = qEnvironmentVariable("TL_SCREENSHOT");
        if (shot.isEmpty())
            QSKIP("set TL_SCREENSHOT=<png stem> and run under Xvfb with QT_QPA_PLATFORM=xcb");
        CanSwitchLanguage = true;
        for (const bool chinese : {true, false}) {
            if (chinese)
                m_window->topMenuForm()->on_chinese_bt_clicked();
            else
                m_window->topMenuForm()->on_english_bt_clicked();
            QPointer<DevWin> win;
            Channel *page = openMixer(kPlain, 40, &win);
            QVERIFY(page);
            const QString lang = chinese ? QStringLiteral("-chs.png") : QStringLiteral("-en.png");
            QTest::qWait(800);
            QVERIFY(grabScreen(shot + QStringLiteral("-in") + lang));
            page->outButton()->click();
            QTest::qWait(500);
            QVERIFY(grabScreen(shot + QStringLiteral("-out") + lang));
            page->groupButton()->click();
            QTest::qWait(500);
            QVERIFY(grabScreen(shot + QStringLiteral("-group") + lang));
            closeWindow(kPlain);
        }
    }
};

QTEST_MAIN(TestDspMixerE2e)
#include "tst_dspmixer_e2e.moc"
