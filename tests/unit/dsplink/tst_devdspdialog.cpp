// The DSP window offscreen, without a device: the models that never open the link, reply routing
// and the load label, a configuration the reader refuses, a request the link could not send, the
// devId splice, Escape, and the offline start from the project's current configuration.

#include "app/appglobals.h"
#include "core/appmode.h"
#include "core/deviceregistry.h"
#include "coveringwidgets.h"
#include "dialoganswerer.h"
#include "dsp/diagram/dspdiagramform.h"
#include "dsp/diagram/formdspdiagramstrip.h"
#include "dsp/editors/cdragwidget.h"
#include "dsp/editors/dsplimitform.h"
#include "dsp/mixer/channel.h"
#include "dsp/mixer/dspgroupform.h"
#include "dsp/mixer/dspinchannelform.h"
#include "dsp/mixer/dspmatrixform.h"
#include "dsp/mixer/dspoutchannelform.h"
#include "dsp/mixer/formchannel.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/model/cinputchannel.h"
#include "dsp/model/climititem.h"
#include "dsp/model/coutputchannel.h"
#include "dsp/model/dsplimits.h"
#include "dsp/model/matrixnodedata.h"
#include "dsp/programs/core/programmessages.h"
#include "dsp/programs/dspprogramform.h"
#include "dsp/programs/programitemform.h"
#include "dsp/window/devdspdialog.h"
#include "offline/offlinedata.h"
#include "pvo_lib/libhooks.h"
#include "shell/myhorizontalscrollbar.h"
#include "shell/mysnackbar.h"
#include "stylechanges.h"

#include "waitlimits.h"

#include <QDoubleSpinBox>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMutex>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QThreadPool>
#include <QtTest>

#include <algorithm>

#include <functional>

namespace {

QStringList names(int n, const QString &name)
{
    QStringList list;
    for (int i = 0; i < n; ++i)
        list << name;
    return list;
}

struct Sent
{
    QString text;
    uint32_t ip;
    quint16 port;
};

QMutex g_sentLock;
QList<Sent> g_sent;

QList<Sent> sentSoFar()
{
    QMutexLocker locker(&g_sentLock);
    return g_sent;
}

void addRecord(const QString &devId, const QString &model, const QString &devModel, const char *ip,
               const QStringList &custom = {})
{
    s_dev_detail d;
    d.devId = devId;
    d.name = devId + QStringLiteral(" box");
    d.ip = QHostAddress(QLatin1String(ip)).toIPv4Address();
    d.model = model;
    d.devModel = devModel;
    d.version = QStringLiteral("3.1.10");
    d.sampleRate = 48000;
    d.rxChNameList = names(4, QStringLiteral("net"));
    d.txChNameList = names(4, QStringLiteral("net"));
    d.phyRxChNameList = names(2, QStringLiteral("mic"));
    d.phyTxChNameList = names(2, QStringLiteral("line"));
    d.customStrList = custom;
    g_deviceRegistry->insertDevDetail(d);
}

QString reply(const QJsonObject &o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// A "getConfig" answer of a 6 x 6 device with `blocks[i]` limiters on input i.
QString chainAnswer(const QList<int> &blocks)
{
    CDeviceDspData data;
    data.deviceInfo()->chNumIn = 6;
    data.deviceInfo()->chNumOut = 6;
    data.buildDefaultChannels();
    for (int c = 0; c < blocks.size(); ++c) {
        QList<CBaseItem *> items;
        for (int i = 0; i < blocks.at(c); ++i)
            items.append(new CLimitItem);
        data.getInputChannels().at(c)->setItems(items);
    }
    return QStringLiteral("{\"ops\":\"getConfig\",\"result\":\"succ\",") + data.toJson().mid(1);
}

QString versionReply(const QString &devId)
{
    return reply({{"chNumIn", "6"},
                  {"chNumOut", "6"},
                  {"devId", devId},
                  {"dspVer", "1.0"},
                  {"funcList", "fir,automix,rtc"},
                  {"model", "kvr208"},
                  {"ops", "getVersion"},
                  {"result", "succ"},
                  {"uiTag", "dspUiTag"},
                  {"version", "3.1.10"}});
}

// A change reply of input `index` ("setMute", "setGainDb") for the window of "L1".
QString inputChange(const char *ops, int index, const char *val)
{
    return reply({{"ops", ops},
                  {"result", "succ"},
                  {"devId", "L1"},
                  {"uiTag", "dspUiTag"},
                  {"inArr", QJsonArray{QJsonObject{{"index", QString::number(index)}, {"val", val}}}}});
}

// The same for output `index`.
QString outputChange(const char *ops, int index, const char *val)
{
    return reply({{"ops", ops},
                  {"result", "succ"},
                  {"devId", "L1"},
                  {"uiTag", "dspUiTag"},
                  {"outArr", QJsonArray{QJsonObject{{"index", QString::number(index)}, {"val", val}}}}});
}

// A DSP reply of "L1" with these fields.
QString dspReply(QJsonObject o)
{
    o.insert(QStringLiteral("devId"), QStringLiteral("L1"));
    o.insert(QStringLiteral("uiTag"), QStringLiteral("dspUiTag"));
    return reply(o);
}

// The configuration requests the window put on the link.
int configRequests(const QSignalSpy &tcp)
{
    int n = 0;
    for (const QList<QVariant> &args : tcp)
        n += QJsonDocument::fromJson(args.first().toString().toUtf8())
                 .object()
                 .value(QLatin1String("ops"))
                 .toString() == QLatin1String("getConfig");
    return n;
}

// What the window sent by UDP since `from`, its polls aside.
QStringList udpRequestsSince(int from)
{
    QStringList out;
    const QList<Sent> sent = sentSoFar();
    for (int i = from; i < sent.size(); ++i) {
        const QString ops =
            QJsonDocument::fromJson(sent.at(i).text.toUtf8()).object().value(QLatin1String("ops")).toString();
        if (!ops.startsWith(QLatin1String("getVolumeDb")) && ops != QLatin1String("getCpuUsage"))
            out << ops;
    }
    return out;
}

// A crosspoint's mute reply for "L1" ("0" turns it on).
QString crosspoint(int in, int out, const char *mute)
{
    return reply({{"ops", "setMatrixMute"},
                  {"result", "succ"},
                  {"devId", "L1"},
                  {"uiTag", "superMatrixUiTag"},
                  {"inIndex", QString::number(in)},
                  {"outIndex", QString::number(out)},
                  {"mute", mute}});
}

// The link is up: the window asks for the version, and the device answers (6 x 6); the window
// then asks for its configuration.
void answerVersion(DevDspDialog &w, const QString &devId)
{
    w.tcpConnected(QString(), true);
    w.handleDeviceMsg(versionReply(devId));
}

// Opens w's DSP window for devId (6 x 6) and loads a chain of n limiters on input 0.
void loadChainOnInput0(DevDspDialog &w, const QString &devId, int n)
{
    w.initOnlineUi(devId);
    w.show();
    answerVersion(w, devId);
    w.handle_recvTcpMsg(chainAnswer({n}));
}

// An editor opens on the configuration read for it: the device answers that read with what the
// window shows (the device holds it).
bool answerTheEditorsRead(DevDspDialog &w, const QSignalSpy &tcp)
{
    const bool asked = QTest::qWaitFor(
        [&] {
            return std::any_of(tcp.cbegin(), tcp.cend(), [](const QList<QVariant> &sent) {
                return sent.at(0).toString().contains(QLatin1String("\"getConfig\""));
            });
        },
        WaitLimits::generousMs());
    if (asked)
        w.handle_recvTcpMsg(QStringLiteral("{\"ops\":\"getConfig\",\"result\":\"succ\",") +
                            w.dspData()->toJson().mid(1));
    return asked;
}

} // namespace

class TestDevDspDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        setSendUdpHook([](const char *data, int length, uint32_t ip, uint16_t port) {
            QMutexLocker locker(&g_sentLock);
            g_sent.append({QString::fromUtf8(data, length), ip, port});
            return length;
        });
    }

    void init()
    {
        g_workMode = 0;
        g_isChinese = false;
        QMutexLocker locker(&g_sentLock);
        g_sent.clear();
    }

    void cleanup()
    {
        g_workMode = 0;
        OfflineData::destroyInstance();
        QWriteLocker locker(&g_deviceRegistry->lock);
        g_deviceRegistry->devDetailList.clear();
        g_deviceRegistry->companionIpMap.clear();
    }

    // "4917": the configuration is built here, only the matrix page shows, levels are polled in
    // batches, and neither the link nor the load poll ever starts.
    void localConfigModel()
    {
        addRecord(QStringLiteral("M1"), QStringLiteral("4917"), QStringLiteral("4917"), "127.0.2.20");
        DevDspDialog w(nullptr, QStringLiteral("M1"));
        QSignalSpy accepted(&w, &DevDspDialog::signal_getConfigSucc);
        w.initOnlineUi(QStringLiteral("M1"));
        w.show();
        QVERIFY(!w.linkStarted());
        QCOMPARE(accepted.size(), 1);
        QCOMPARE(w.dspData()->getInputChannels().size(), 6);
        QCOMPARE(w.dspData()->getOutputChannels().size(), 6);
        QCOMPARE(w.form().pg_matrix->dspData(), w.dspData());
        QCOMPARE(w.form().pg_diagram->dspData(), w.dspData());
        QCOMPARE(w.form().stackedWidget->currentIndex(), 2);
        QVERIFY(w.form().pb_matrix->isVisible());
        QVERIFY(!w.form().pb_diagram->isVisible());
        QVERIFY(!w.form().pb_program->isVisible());
        const auto polled = [] {
            const QList<Sent> sent = sentSoFar();
            return std::any_of(sent.begin(), sent.end(), [](const Sent &s) {
                return s.text.contains(QLatin1String("getVolumeDbBatch"));
            });
        };
        QTRY_VERIFY_WITH_TIMEOUT(polled(), WaitLimits::generousMs());
        const QList<Sent> sent = sentSoFar();
        QVERIFY(!sent.isEmpty());
        for (const Sent &s : sent) {
            // The matrix page reads its window and polls its lamps (port 9995) for these models.
            if (s.text.contains(QLatin1String("Matrix")) || s.port == 9995)
                continue;
            QVERIFY2(s.text.contains(QLatin1String("getVolumeDbBatch")), qPrintable(s.text));
            QCOMPARE(s.port, quint16(8999));
            QCOMPARE(s.ip, QHostAddress(QStringLiteral("127.0.2.20")).toIPv4Address());
        }
    }

    // A "p" model whose second address is unknown never dials 0.0.0.0 (this host) nor polls.
    void secondAddressUnknown()
    {
        addRecord(QStringLiteral("P1"), QStringLiteral("kvr0808"), QStringLiteral("kvr0808p"), "127.0.2.21");
        DevDspDialog w(nullptr, QStringLiteral("P1"));
        w.initOnlineUi(QStringLiteral("P1"));
        QVERIFY(!w.linkStarted());
        QCOMPARE(w.address(), 0u);
        QTest::qWait(300);
        QVERIFY(sentSoFar().isEmpty());
    }

    // The device moved: the link is made again at its new DSP address, and the polls and the
    // pages send there; a companion board's address does not move with its device.
    void followsAMovedDevice_data()
    {
        QTest::addColumn<QString>("devModel");
        QTest::addColumn<QString>("dspAddress"); // after the move
        QTest::newRow("own address") << "kvr208"
                                     << "127.0.2.31";
        QTest::newRow("companion board") << "kvr0808p"
                                         << "127.0.2.40";
    }

    void followsAMovedDevice()
    {
        QFETCH(QString, devModel);
        QFETCH(QString, dspAddress);
        const QString id = QStringLiteral("F1");
        const auto ip = [](const char *text) { return QHostAddress(QLatin1String(text)).toIPv4Address(); };
        addRecord(id, devModel, devModel, "127.0.2.30");
        {
            QWriteLocker locker(&g_deviceRegistry->lock);
            g_deviceRegistry->companionIpMap.insert(id, ip("127.0.2.40"));
        }
        DevDspDialog w(nullptr, id);
        w.initOnlineUi(id);
        QVERIFY(w.linkStarted());
        const uint32_t before = w.address();
        const uint32_t after = QHostAddress(dspAddress).toIPv4Address();
        QSignalSpy reconnect(&w, &DevDspDialog::signal_reconnect);
        updateDevDetail(id, [&ip](s_dev_detail &d) { d.ip = ip("127.0.2.31"); });
        w.followAddress();
        QCOMPARE(w.address(), after);
        QCOMPARE(w.form().pg_channelvoice->inChannel()->dspAddress(), after);
        QCOMPARE(w.form().pg_matrix->devIp(), after);
        QCOMPARE(w.form().pg_channelvoice->group()->dspAddress(), ip("127.0.2.31"));
        QCOMPARE(reconnect.size(), after != before ? 1 : 0);
        if (after != before)
            QCOMPARE(reconnect.first().first().value<uint32_t>(), after);

        {
            QMutexLocker locker(&g_sentLock);
            g_sent.clear();
        }
        const auto polled = [] {
            const QList<Sent> sent = sentSoFar();
            return std::any_of(sent.begin(), sent.end(),
                               [](const Sent &s) { return s.text.contains(QLatin1String("getVolumeDb")); });
        };
        QTRY_VERIFY_WITH_TIMEOUT(polled(), WaitLimits::generousMs());
        for (const Sent &s : sentSoFar()) {
            if (s.port == 8999)
                QCOMPARE(s.ip, after);
        }
    }

    // The device went (aged out) and came back elsewhere: while it is gone the link lets go and
    // nothing leaves (polls quietly, a user's request with a notice); back, the link, the polls
    // and the requests go to its new DSP address, never to the old one another device may hold.
    void followsADeviceThatWentAndCameBack_data()
    {
        QTest::addColumn<QString>("devModel");
        QTest::addColumn<QString>("dspAddress"); // once back
        QTest::newRow("own address") << "kvr208"
                                     << "127.0.2.51";
        QTest::newRow("companion board") << "kvr0808p"
                                         << "127.0.2.61";
    }

    void followsADeviceThatWentAndCameBack()
    {
        QFETCH(QString, devModel);
        QFETCH(QString, dspAddress);
        const QString id = QStringLiteral("G2");
        const auto ip = [](const char *text) { return QHostAddress(QLatin1String(text)).toIPv4Address(); };
        const uint32_t back = QHostAddress(dspAddress).toIPv4Address();
        addRecord(id, devModel, devModel, "127.0.2.50");
        {
            QWriteLocker locker(&g_deviceRegistry->lock);
            g_deviceRegistry->companionIpMap.insert(id, ip("127.0.2.60"));
        }
        DevDspDialog w(nullptr, id);
        w.setReconnectDelayMs(0);
        w.initOnlineUi(id);
        QVERIFY(w.linkStarted());
        const uint32_t before = w.address();
        QSignalSpy reconnect(&w, &DevDspDialog::signal_reconnect);
        QSignalSpy dropped(&w, &DevDspDialog::signal_dropLink);
        QSignalSpy tcp(&w, &DevDspDialog::signal_sendTcpMsg);
        QSignalSpy told(&w, &DevDspDialog::signal_showDialog);
        const auto clearSent = [] {
            QMutexLocker locker(&g_sentLock);
            g_sent.clear();
        };

        // Gone: the window is told as the device window tells it.
        QVERIFY(g_deviceRegistry->removeDevDetail(id));
        w.followAddress();
        QCOMPARE(dropped.size(), 1);
        QCOMPARE(w.address(), 0u);
        QCOMPARE(w.form().title_name_le->text(), QCoreApplication::translate("DevDspDialog", "未连接"));
        clearSent();
        w.getVolumeTimeOut();
        w.getCpuUsageTimeOut();
        QCOMPARE(told.size(), 0); // polls are skipped without a word to the user
        w.sendUdpRequest(QStringLiteral("{\"ops\":\"loadFromFactory\"}"));
        w.sendTcpRequest(QStringLiteral("{\"ops\":\"setChName\",\"name\":\"x\"}"));
        QCOMPARE(told.size(), 2);
        QCOMPARE(told.first().first().toString(), QStringLiteral("Not connected, not sent"));
        // The link's own reconnection finds no address to dial.
        w.tcpStateChanged(0);
        QTest::qWait(50);
        QVERIFY(sentSoFar().isEmpty());
        QVERIFY(tcp.isEmpty());
        QVERIFY(reconnect.isEmpty());

        // Back at another address, before the window is told: a request for the link waits for
        // the link to follow, which it then does by itself.
        addRecord(id, devModel, devModel, "127.0.2.51");
        {
            QWriteLocker locker(&g_deviceRegistry->lock);
            g_deviceRegistry->companionIpMap.insert(id, ip("127.0.2.61"));
        }
        w.sendTcpRequest(QStringLiteral("{\"ops\":\"setChName\",\"name\":\"y\"}"));
        QVERIFY(tcp.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!reconnect.isEmpty(), WaitLimits::generousMs());
        QCOMPARE(reconnect.last().first().value<uint32_t>(), back);
        QCOMPARE(w.address(), back);
        QVERIFY(back != before);

        clearSent();
        w.getVolumeTimeOut();
        w.getCpuUsageTimeOut();
        w.sendUdpRequest(QStringLiteral("{\"ops\":\"loadFromFactory\"}"));
        w.sendTcpRequest(QStringLiteral("{\"ops\":\"setChName\",\"name\":\"z\"}"));
        QCOMPARE(tcp.size(), 1);
        const QList<Sent> sent = sentSoFar();
        QVERIFY(sent.size() >= 3);
        for (const Sent &s : sent) {
            if (s.port == 8999)
                QCOMPARE(s.ip, back);
        }
        QCOMPARE(w.form().pg_matrix->devIp(), back);
        QCOMPARE(w.form().pg_channelvoice->inChannel()->dspAddress(), back);
        QCOMPARE(w.form().pg_channelvoice->group()->dspAddress(), ip("127.0.2.51"));
    }

    // The link drops while its device is silent (a restart longer than the reconnection's delay)
    // and the device comes back at the same address, which no move tells the window: the link
    // dials it again by itself.
    void reconnectsToADeviceSilentLongerThanTheDelay()
    {
        const QString id = QStringLiteral("R1");
        addRecord(id, QStringLiteral("kvr208"), QStringLiteral("kvr208"), "127.0.2.70");
        DevDspDialog w(nullptr, id);
        w.setReconnectDelayMs(20);
        w.initOnlineUi(id);
        QVERIFY(w.linkStarted());
        const uint32_t own = w.address();
        QSignalSpy reconnect(&w, &DevDspDialog::signal_reconnect);

        QVERIFY(g_deviceRegistry->removeDevDetail(id));
        w.tcpStateChanged(0);
        // Several of the reconnection's turns find no address.
        QTest::qWait(200);
        QVERIFY(reconnect.isEmpty());

        addRecord(id, QStringLiteral("kvr208"), QStringLiteral("kvr208"), "127.0.2.70");
        QTRY_VERIFY_WITH_TIMEOUT(!reconnect.isEmpty(), WaitLimits::generousMs());
        QCOMPARE(reconnect.last().first().value<uint32_t>(), own);
        QCOMPARE(w.address(), own);
    }

    // Replies reach the window only for its device; the load label follows the report, and an
    // empty report keeps it.
    void loadReplies()
    {
        addRecord(QStringLiteral("M1"), QStringLiteral("4917"), QStringLiteral("4917"), "127.0.2.20");
        DevDspDialog w(nullptr, QStringLiteral("M1"));
        w.initOnlineUi(QStringLiteral("M1"));
        QLabel *label = w.form().lab_cpuusage;
        const auto load = [](const QString &devId, const QJsonArray &arr) {
            return reply({{"arr", arr}, {"devId", devId}, {"ops", "getCpuUsage"}, {"uiTag", "dspUiTag"}});
        };
        w.handleDeviceMsg(load(QStringLiteral("M1"), {"35", "41"}));
        QCOMPARE(label->text(), QStringLiteral("CPU:35-41(%)"));
        QVERIFY(label->styleSheet().contains(QLatin1String("white")));
        w.handleDeviceMsg(load(QStringLiteral("OTHER"), {"99", "99"}));
        QCOMPARE(label->text(), QStringLiteral("CPU:35-41(%)"));
        w.handleDeviceMsg(load(QStringLiteral("M1"), {"91", "91"}));
        QVERIFY(label->styleSheet().contains(QLatin1String("red")));
        QVERIFY(w.cpuUsage()->overLimit());
        w.handleDeviceMsg(load(QStringLiteral("M1"), {}));
        QCOMPARE(label->text(), QStringLiteral("CPU:91-91(%)"));
        QCOMPARE(w.cpuUsage()->avg, 91);

        // Each window has its own record.
        addRecord(QStringLiteral("M2"), QStringLiteral("4917"), QStringLiteral("4917"), "127.0.2.22");
        DevDspDialog other(nullptr, QStringLiteral("M2"));
        other.initOnlineUi(QStringLiteral("M2"));
        QCOMPARE(other.cpuUsage()->avg, 0);
        QVERIFY(!other.cpuUsage()->overLimit());
    }

    // A configuration the reader refuses changes nothing: no acceptance, the pages and the model
    // keep what they had, and the user is told.
    void refusedConfigurationKeepsTheOldOne()
    {
        addRecord(QStringLiteral("M1"), QStringLiteral("4917"), QStringLiteral("4917"), "127.0.2.20");
        DevDspDialog w(nullptr, QStringLiteral("M1"));
        w.initOnlineUi(QStringLiteral("M1"));
        const QString before = w.dspData()->toJson();
        QSignalSpy accepted(&w, &DevDspDialog::signal_getConfigSucc);
        QSignalSpy toast(&w, &DevDspDialog::signal_showDialog);
        // Three nodes, but the matrix rows do not fit the six inputs.
        QJsonObject bad =
            QJsonDocument::fromJson(DspRequests::localConfigReply(48000, 6, 6).toUtf8()).object();
        QJsonObject config = bad.value(QLatin1String("config")).toObject();
        QJsonArray nodes = config.value(QLatin1String("nodeArr")).toArray();
        QJsonObject matrix = nodes.at(1).toObject();
        matrix.insert(QStringLiteral("obj"),
                      QJsonObject{{"portArr", QJsonArray{QJsonObject{{"muteArr", QJsonArray{"1"}}}}}});
        nodes.replace(1, matrix);
        config.insert(QStringLiteral("nodeArr"), nodes);
        bad.insert(QStringLiteral("config"), config);
        w.handle_recvTcpMsg(reply(bad));
        QCOMPARE(accepted.size(), 0);
        QCOMPARE(toast.size(), 1);
        QCOMPARE(toast.first().at(1).toBool(), false);
        QCOMPARE(w.dspData()->toJson(), before);
    }

    // Answers the window must not show: wrong kinds of values (read as an empty configuration
    // before), channels other than the device reported, a chain longer than a device runs. Each
    // is refused with the message (told: its start) and the configuration shown stays; the
    // message stays in the window's title.
    void refusedAnswers_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("told");
        const QString illegal = QStringLiteral("The configuration file is illegal. Please refresh and try again");
        const QString foreign =
            QStringLiteral("The device's DSP configuration does not fit its 6 inputs and 6 outputs");
        const auto edited = [](const std::function<void(QJsonArray &)> &edit) {
            QJsonObject answer =
                QJsonDocument::fromJson(DspRequests::localConfigReply(48000, 6, 6).toUtf8()).object();
            QJsonObject config = answer.value(QLatin1String("config")).toObject();
            QJsonArray nodes = config.value(QLatin1String("nodeArr")).toArray();
            edit(nodes);
            config.insert(QStringLiteral("nodeArr"), nodes);
            answer.insert(QStringLiteral("config"), config);
            return reply(answer);
        };
        const auto withInputChain = [](QJsonArray &nodes, const QJsonArray &chain) {
            QJsonObject inputs = nodes.at(0).toObject();
            QJsonObject obj = inputs.value(QLatin1String("obj")).toObject();
            QJsonArray ports = obj.value(QLatin1String("portArr")).toArray();
            QJsonObject port = ports.at(0).toObject();
            port.insert(QStringLiteral("procArr"), chain);
            ports.replace(0, port);
            obj.insert(QStringLiteral("portArr"), ports);
            inputs.insert(QStringLiteral("obj"), obj);
            nodes.replace(0, inputs);
        };
        QTest::newRow("wrong kinds of values")
            << R"({"config":{"groupArr":"x","nodeArr":[1,2,3],"sampleRate":{"a":1}},)"
               R"("ops":"getConfig","result":"succ"})"
            << illegal;
        QTest::newRow("fewer inputs than the device reported") << edited([](QJsonArray &nodes) {
            QJsonObject inputs = nodes.at(0).toObject();
            QJsonArray comm = inputs.value(QLatin1String("commArr")).toArray();
            comm.removeLast();
            comm.removeLast();
            inputs.insert(QStringLiteral("commArr"), comm);
            nodes.replace(0, inputs);
        }) << foreign;
        QTest::newRow("more outputs than the device reported") << edited([](QJsonArray &nodes) {
            QJsonObject outputs = nodes.at(2).toObject();
            QJsonArray comm = outputs.value(QLatin1String("commArr")).toArray();
            comm.append(comm.first());
            outputs.insert(QStringLiteral("commArr"), comm);
            nodes.replace(2, outputs);
        }) << foreign;
        QTest::newRow("block of wrong kinds") << edited([&](QJsonArray &nodes) {
            const QJsonObject block{
                {"type", QJsonObject{{"a", 1}}}, {"bypass", QJsonArray()}, {"obj", "oops"}};
            withInputChain(nodes, QJsonArray{block});
        }) << illegal;
        QTest::newRow("chain longer than a device runs") << edited([&](QJsonArray &nodes) {
            QJsonArray chain;
            for (int i = 0; i <= DspLimits::kChainBlocks; ++i)
                chain.append(QJsonObject{{"type", "6"}});
            withInputChain(nodes, chain);
        }) << illegal;
    }

    void refusedAnswers()
    {
        QFETCH(QString, answer);
        QFETCH(QString, told);
        addRecord(QStringLiteral("M1"), QStringLiteral("4917"), QStringLiteral("4917"), "127.0.2.20");
        DevDspDialog w(nullptr, QStringLiteral("M1"));
        w.initOnlineUi(QStringLiteral("M1"));
        const QString before = w.dspData()->toJson();
        QSignalSpy accepted(&w, &DevDspDialog::signal_getConfigSucc);
        QSignalSpy toast(&w, &DevDspDialog::signal_showDialog);
        w.handle_recvTcpMsg(answer);
        QCOMPARE(accepted.size(), 0);
        QCOMPARE(toast.size(), 1);
        QVERIFY2(toast.first().at(0).toString().startsWith(told), qPrintable(toast.first().at(0).toString()));
        QCOMPARE(toast.first().at(1).toBool(), false);
        QVERIFY(w.form().title_name_le->text().startsWith(told));
        QCOMPARE(w.dspData()->toJson(), before);
        QCOMPARE(w.dspData()->getInputChannels().size(), 6);
    }

    // Link requests carry the devId first; one the link could not send is reported in red.
    void linkRequests()
    {
        addRecord(QStringLiteral("M1"), QStringLiteral("4917"), QStringLiteral("4917"), "127.0.2.20");
        DevDspDialog w(nullptr, QStringLiteral("M1"));
        w.initOnlineUi(QStringLiteral("M1"));
        QSignalSpy tcp(&w, &DevDspDialog::signal_sendTcpMsg);
        QSignalSpy toast(&w, &DevDspDialog::signal_showDialog);
        emit w.form().pg_program->signal_sendTcpMsg(
            QStringLiteral("{\"ops\":\"getConfig\",\"uiTag\":\"dspUiTag\"}"));
        QCOMPARE(tcp.size(), 1);
        QCOMPARE(tcp.first().first().toString(),
                 QStringLiteral("{\"devId\":\"M1\", \"ops\":\"getConfig\",\"uiTag\":\"dspUiTag\"}"));
        w.tcpSendFailed(QStringLiteral("setConfig"));
        QCOMPARE(toast.size(), 1);
        QCOMPARE(toast.first().at(0).toString(), QStringLiteral("Not connected, not sent"));
        QCOMPARE(toast.first().at(1).toBool(), false);
    }

    // The meter window: the channel page always sets the batch start; the diagram and matrix set
    // it for the windowed models and tell the channel page otherwise.
    void meterWindow()
    {
        addRecord(QStringLiteral("M1"), QStringLiteral("4917"), QStringLiteral("4917"), "127.0.2.20");
        DevDspDialog windowed(nullptr, QStringLiteral("M1"));
        windowed.initOnlineUi(QStringLiteral("M1"));
        emit windowed.form().pg_diagram->signal_changeIdStart(29, 0);
        emit windowed.form().pg_matrix->signal_changeIdStart(16, 1);
        QCOMPARE(windowed.idStartIn(), 29);
        QCOMPARE(windowed.idStartOut(), 16);

        // A "p" model (no second address known, so no link) is not windowed.
        addRecord(QStringLiteral("P1"), QStringLiteral("kvr0808"), QStringLiteral("kvr0808p"), "127.0.2.21");
        DevDspDialog plain(nullptr, QStringLiteral("P1"));
        plain.initOnlineUi(QStringLiteral("P1"));
        emit plain.form().pg_diagram->signal_changeIdStart(29, 0);
        QCOMPARE(plain.idStartIn(), 0);
        QCOMPARE(plain.form().pg_channelvoice->idStart(0), 29);
        emit plain.form().pg_channelvoice->signal_changeIdStart(8, 1);
        QCOMPARE(plain.idStartOut(), 8);
    }

    // TL_SCREENSHOT=<png stem>: the window while it connects (the overlay over the whole window).
    void screenshotConnecting()
    {
        const QString shot = qEnvironmentVariable("TL_SCREENSHOT");
        if (shot.isEmpty())
            QSKIP("set TL_SCREENSHOT=<png stem>");
        addRecord(QStringLiteral("C1"), QStringLiteral("kvr208"), QStringLiteral("kvr208"), "127.0.2.23");
        DevDspDialog w(nullptr, QStringLiteral("C1"));
        w.initOnlineUi(QStringLiteral("C1"));
        w.resize(1366, 700);
        w.show();
        QTest::qWait(300);
        QVERIFY(w.grab().save(shot + QStringLiteral("-connecting.png")));
    }

    void escapeDoesNotClose()
    {
        addRecord(QStringLiteral("M1"), QStringLiteral("4917"), QStringLiteral("4917"), "127.0.2.20");
        DevDspDialog w(nullptr, QStringLiteral("M1"));
        w.initOnlineUi(QStringLiteral("M1"));
        w.show();
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(w.isVisible());
    }

    void hideOutGainLabels()
    {
        addRecord(QStringLiteral("H1"), QStringLiteral("4917"), QStringLiteral("4917"), "127.0.2.20",
                  {QStringLiteral("hideOutGain")});
        g_isChinese = true;
        DevDspDialog w(nullptr, QStringLiteral("H1"));
        w.initOnlineUi(QStringLiteral("H1"));
        QCOMPARE(w.form().pb_diagram->text(), QStringLiteral("主页"));
        QCOMPARE(w.form().pb_program->text(), QStringLiteral("场景"));
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(&w, &change);
        QCOMPARE(w.form().pb_diagram->text(), QStringLiteral("主页"));
    }

    // The device's custom string ("canDiy" offers the editor) and its configuration come on two
    // links, in either order; a string that comes while the editor is open leaves it as it is.
    void editorOfferedWhateverTheOrder_data()
    {
        QTest::addColumn<bool>("stringFirst");
        QTest::newRow("string before the configuration") << true;
        QTest::newRow("string after the configuration") << false;
    }

    void editorOfferedWhateverTheOrder()
    {
        QFETCH(bool, stringFirst);
        addRecord(QStringLiteral("L1"), QStringLiteral("kvr208"), QStringLiteral("kvr208"), "127.0.2.23");
        DevDspDialog w(nullptr, QStringLiteral("L1"));
        const QString custom = reply({{"devId", "L1"},
                                      {"ops", "getCustomStr"},
                                      {"result", "succ"},
                                      {"str", "canDiy"},
                                      {"uiTag", "dspUiTag"}});
        w.initOnlineUi(QStringLiteral("L1"));
        w.show();
        w.tcpConnected(QString(), true); // asks for the version and the string
        if (stringFirst)
            w.handleDeviceMsg(custom);
        w.handleDeviceMsg(versionReply(QStringLiteral("L1")));
        w.handle_recvTcpMsg(chainAnswer({}));
        if (!stringFirst)
            w.handleDeviceMsg(custom);
        DspDiagramForm *page = w.form().pg_diagram;
        QTRY_VERIFY_WITH_TIMEOUT(page->diy_bt->isVisibleTo(page), WaitLimits::generousMs());

        page->on_diy_bt_clicked();
        QVERIFY(page->hasWorkingCopy());
        QVERIFY(!page->diy_bt->isVisibleTo(page));
        w.sendUdpRequest(DspRequests::getCustomStr());
        w.handleDeviceMsg(custom);
        QVERIFY(!page->diy_bt->isVisibleTo(page));
    }

    // The longest chain a device runs, on input 0: the diagram makes the blocks up to the edge
    // of its view, not the whole chain; scrolled to the chain's end, the last block is there, in
    // view, and opens its editor.
    // A long answer (megabytes on a big device) is read on the pool: the window keeps answering
    // meanwhile, and what the link delivers after it waits, so the last answer is the one shown.
    void longAnswerIsReadAside()
    {
        addRecord(QStringLiteral("L1"), QStringLiteral("kvr208"), QStringLiteral("kvr0808p"), "127.0.2.23");
        DevDspDialog w(nullptr, QStringLiteral("L1"));
        w.initOnlineUi(QStringLiteral("L1"));
        answerVersion(w, QStringLiteral("L1"));
        QSignalSpy accepted(&w, &DevDspDialog::signal_getConfigSucc);
        const QString longAnswer = chainAnswer({1000, 1000, 1000, 1000, 1000, 1000});
        QVERIFY(longAnswer.size() > 300 * 1024);
        w.handle_recvTcpMsg(longAnswer);
        QCOMPARE(accepted.size(), 0);
        w.handle_recvTcpMsg(chainAnswer({2}));
        QCOMPARE(accepted.size(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(accepted.size(), 2, WaitLimits::generousMs());
        QCOMPARE(w.dspData()->getInputChannels().at(0)->itemCount(), 2);
        QCOMPARE(w.dspData()->getInputChannels().at(5)->itemCount(), 0);

        // And the other way round.
        w.handle_recvTcpMsg(chainAnswer({3}));
        w.handle_recvTcpMsg(longAnswer);
        QCOMPARE(accepted.size(), 3);
        QTRY_COMPARE_WITH_TIMEOUT(accepted.size(), 4, WaitLimits::generousMs());
        QCOMPARE(w.dspData()->getInputChannels().at(5)->itemCount(), 1000);
    }

    // A long answer the window cannot take is told as a short one is, once read.
    void longAnswerRefused_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("told");
        const QString illegal = QStringLiteral("The configuration file is illegal. Please refresh and try again");
        QTest::newRow("chain too long") << chainAnswer({DspLimits::kChainBlocks + 1, 1000, 1000, 1000, 1000})
                                        << illegal;
        QTest::newRow("not JSON") << QStringLiteral("{\"ops\":\"getConfig\",") + QString(600 * 1024, QLatin1Char('x'))
                                  << QStringLiteral("The device answered with data that cannot be read");
        QTest::newRow("config not an object")
            << QStringLiteral("{\"ops\":\"getConfig\",\"pad\":\"%1\",\"config\":[1,2]}").arg(QString(600 * 1024, QLatin1Char('y')))
            << QStringLiteral("The device answered with data that cannot be read");
    }

    void longAnswerRefused()
    {
        QFETCH(QString, answer);
        QFETCH(QString, told);
        addRecord(QStringLiteral("L1"), QStringLiteral("kvr208"), QStringLiteral("kvr0808p"), "127.0.2.23");
        DevDspDialog w(nullptr, QStringLiteral("L1"));
        w.initOnlineUi(QStringLiteral("L1"));
        answerVersion(w, QStringLiteral("L1"));
        w.handle_recvTcpMsg(chainAnswer({4}));
        const QString before = w.dspData()->toJson();
        QSignalSpy accepted(&w, &DevDspDialog::signal_getConfigSucc);
        QSignalSpy toast(&w, &DevDspDialog::signal_showDialog);
        QVERIFY(answer.size() > 300 * 1024);
        w.handle_recvTcpMsg(answer);
        QTRY_COMPARE_WITH_TIMEOUT(toast.size(), 1, WaitLimits::generousMs());
        QCOMPARE(toast.first().at(0).toString(), told);
        QCOMPARE(accepted.size(), 0);
        QCOMPARE(w.dspData()->toJson(), before);
    }

    // Closing the window while the pool reads drops the answer, and what waits for it, quietly.
    void closedWhileReading()
    {
        addRecord(QStringLiteral("L1"), QStringLiteral("kvr208"), QStringLiteral("kvr0808p"), "127.0.2.23");
        auto *w = new DevDspDialog(nullptr, QStringLiteral("L1"));
        w->initOnlineUi(QStringLiteral("L1"));
        answerVersion(*w, QStringLiteral("L1"));
        w->handle_recvTcpMsg(chainAnswer({1000, 1000, 1000, 1000, 1000, 1000}));
        w->handle_recvTcpMsg(chainAnswer({2}));
        w->handleDeviceMsg(inputChange("setMute", 2, "1"));
        delete w;
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }

    // Replies by UDP that come while a long answer is read wait with the link's messages and land,
    // in the order they came, on the configuration read: the model, the diagram, the channel and
    // the matrix page show them. A short answer is taken at once and ends the same.
    void repliesDuringTheRead_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("short answer") << chainAnswer({2});
        QTest::newRow("long answer") << chainAnswer({1000, 1000, 1000, 1000, 1000, 1000});
    }

    void repliesDuringTheRead()
    {
        QFETCH(QString, answer);
        addRecord(QStringLiteral("L1"), QStringLiteral("kvr208"), QStringLiteral("kvr0808p"), "127.0.2.23");
        DevDspDialog w(nullptr, QStringLiteral("L1"));
        w.initOnlineUi(QStringLiteral("L1"));
        w.show();
        answerVersion(w, QStringLiteral("L1"));
        QSignalSpy accepted(&w, &DevDspDialog::signal_getConfigSucc);
        w.handle_recvTcpMsg(answer);
        w.handleDeviceMsg(inputChange("setMute", 2, "1"));
        w.handleDeviceMsg(inputChange("setGainDb", 4, "-20"));
        w.handleDeviceMsg(crosspoint(1, 0, "0"));
        // One order for both ways in: input 3 ends unmuted.
        w.handle_recvTcpMsg(inputChange("setMute", 3, "1"));
        w.handleDeviceMsg(inputChange("setMute", 3, "0"));
        QTRY_COMPARE_WITH_TIMEOUT(accepted.size(), 1, WaitLimits::generousMs());

        const QList<CInputChannel *> inputs = w.dspData()->getInputChannels();
        QVERIFY(inputs.at(2)->isMute());
        QVERIFY(!inputs.at(3)->isMute());
        QCOMPARE(inputs.at(4)->getGainDb(), -20.0f);
        QVERIFY(w.dspData()->getMatrix()->rows()[0][1].isOn());

        const QString red = QStringLiteral("211, 20, 27");
        DspDiagramForm *diagram = w.form().pg_diagram;
        const auto fixButton = [diagram](const char *name) {
            return diagram->findChild<QPushButton *>(QLatin1String(name));
        };
        QTRY_VERIFY_WITH_TIMEOUT(fixButton("muteBt:In:2") && fixButton("gainBt:In:4"),
                                 WaitLimits::generousMs());
        QVERIFY(fixButton("muteBt:In:2")->styleSheet().contains(red));
        QVERIFY(!fixButton("muteBt:In:3")->styleSheet().contains(red));
        fixButton("gainBt:In:4")->click();
        QCOMPARE(diagram->findChild<QDoubleSpinBox *>(QStringLiteral("gain_spinBox"))->value(), -20.0);

        w.form().pb_channelvoice->click();
        const QList<FormChannel *> &strips = w.form().pg_channelvoice->inChannel()->strips();
        QVERIFY(strips.size() > 4);
        QVERIFY(strips.at(2)->getMuteBt()->styleSheet().contains(red));
        QVERIFY(!strips.at(3)->getMuteBt()->styleSheet().contains(red));
        QCOMPARE(strips.at(4)->getShowValLe()->text(), QStringLiteral("-20"));
        w.form().pb_matrix->click();
        QVERIFY(w.form().pg_matrix->crossButton(1, 0)->styleSheet().contains(QLatin1String("0, 98, 255, 1")));
    }

    // Replies of the device that answer nothing the window or its program page asked for, 100 of
    // each: none asks for the configuration (or for the version that would), writes the model,
    // changes the program rows or label, or tells a success or failure.
    void strayRepliesReadNothing_data()
    {
        QTest::addColumn<QString>("stray");
        QJsonObject otherCounts = QJsonDocument::fromJson(versionReply(QStringLiteral("L1")).toUtf8()).object();
        otherCounts.insert(QStringLiteral("chNumIn"), QStringLiteral("96"));
        otherCounts.insert(QStringLiteral("chNumOut"), QStringLiteral("96"));
        QTest::newRow("getVersion succ") << reply(otherCounts);
        QTest::newRow("getVersion fail") << dspReply({{"ops", "getVersion"}, {"result", "fail"}, {"reason", "busy"}});
        QTest::newRow("getCustomStr") << dspReply({{"ops", "getCustomStr"}, {"result", "succ"}, {"str", "canDiy"}});
        QTest::newRow("setConfig succ") << dspReply({{"ops", "setConfig"}, {"result", "succ"}});
        QTest::newRow("loadFromFile succ")
            << dspReply({{"ops", "loadFromFile"}, {"result", "succ"}, {"name", "03_hall"}});
        QTest::newRow("loadFromFile fail") << dspReply({{"ops", "loadFromFile"}, {"result", "fail"}});
        QTest::newRow("loadFromFactory succ") << dspReply({{"ops", "loadFromFactory"}, {"result", "succ"}});
        QTest::newRow("getConfigNameArr")
            << dspReply({{"ops", "getConfigNameArr"}, {"result", "succ"}, {"nameArr", QJsonArray{"07_stray"}}});
        QTest::newRow("getDefaultFile") << dspReply({{"ops", "getDefaultFile"}, {"result", "succ"}, {"name", "07_stray"}});
        QTest::newRow("deleteFile succ")
            << dspReply({{"ops", "deleteFile"}, {"result", "succ"}, {"name", "05_a"}, {"isUser", "1"}});
        QTest::newRow("setFactoryConfig succ") << dspReply({{"ops", "setFactoryConfig"}, {"result", "succ"}});
    }

    void strayRepliesReadNothing()
    {
        QFETCH(QString, stray);
        addRecord(QStringLiteral("L1"), QStringLiteral("kvr208"), QStringLiteral("kvr0808p"), "127.0.2.23");
        DevDspDialog w(nullptr, QStringLiteral("L1"));
        loadChainOnInput0(w, QStringLiteral("L1"), 2);
        DspProgramForm *program = w.form().pg_program;
        // The device's own answers: its custom string, the program page's list and label.
        w.handleDeviceMsg(dspReply({{"ops", "getCustomStr"}, {"result", "succ"}, {"str", ""}}));
        w.handleDeviceMsg(dspReply({{"ops", "getConfigNameArr"}, {"result", "succ"}, {"nameArr", QJsonArray{"05_a"}}}));
        w.handleDeviceMsg(dspReply({{"ops", "getDefaultFile"}, {"result", "succ"}, {"name", "05_a"}}));
        QCOMPARE(program->row(5)->getName(), QStringLiteral("a"));
        QCOMPARE(program->currentLabel()->text(), QStringLiteral("5 a"));
        const QString toastBefore = program->snackbar()->button()->text();
        const QString before = w.dspData()->toJson();
        const DspDeviceInfo info = *w.dspData()->deviceInfo();
        QSignalSpy tcp(&w, &DevDspDialog::signal_sendTcpMsg);
        QSignalSpy told(&w, &DevDspDialog::signal_showDialog);
        const int sentBefore = sentSoFar().size();

        for (int i = 0; i < 100; ++i)
            w.handleDeviceMsg(stray);
        QTest::qWait(50);

        QCOMPARE(configRequests(tcp), 0);
        QCOMPARE(tcp.size(), 0);
        QCOMPARE(udpRequestsSince(sentBefore), QStringList());
        QVERIFY(!w.configReadInFlight());
        QCOMPARE(told.size(), 0);
        QCOMPARE(w.dspData()->toJson(), before);
        QCOMPARE(w.dspData()->deviceInfo()->chNumIn, info.chNumIn);
        QCOMPARE(w.dspData()->deviceInfo()->chNumOut, info.chNumOut);
        QCOMPARE(w.dspData()->deviceInfo()->customStr, info.customStr);
        QCOMPARE(program->row(5)->getName(), QStringLiteral("a"));
        QVERIFY(program->row(7)->getName().isEmpty());
        QCOMPARE(program->currentLabel()->text(), QStringLiteral("5 a"));
        QCOMPARE(program->snackbar()->button()->text(), toastBefore);

        // The window's own request is answered as before: one read.
        answerVersion(w, QStringLiteral("L1"));
        QCOMPARE(configRequests(tcp), 1);
    }

    // One read of the configuration at a time: requests meanwhile (the window's, a page's) make
    // one more read once it ends, never a second one in flight. A read waits for its answer
    // however long it takes: changes meanwhile wait and land on it, levels and load show at once.
    void oneReadInFlight()
    {
        addRecord(QStringLiteral("L1"), QStringLiteral("kvr208"), QStringLiteral("kvr0808p"), "127.0.2.23");
        DevDspDialog w(nullptr, QStringLiteral("L1"));
        loadChainOnInput0(w, QStringLiteral("L1"), 2);
        QSignalSpy tcp(&w, &DevDspDialog::signal_sendTcpMsg);
        QSignalSpy accepted(&w, &DevDspDialog::signal_getConfigSucc);

        answerVersion(w, QStringLiteral("L1"));
        QCOMPARE(configRequests(tcp), 1);
        QVERIFY(w.configReadInFlight());
        emit w.form().pg_program->signal_sendTcpMsg(makeGetConfigMsg());
        emit w.form().pg_program->signal_sendTcpMsg(makeGetConfigMsg());
        answerVersion(w, QStringLiteral("L1")); // waits, as every reply does meanwhile
        QCOMPARE(configRequests(tcp), 1);

        w.handle_recvTcpMsg(chainAnswer({3}));
        QCOMPARE(accepted.size(), 1);
        // The waiting version answer and the page's requests: one more read.
        QCOMPARE(configRequests(tcp), 2);
        QVERIFY(w.configReadInFlight());
        w.handle_recvTcpMsg(chainAnswer({4}));
        QCOMPARE(accepted.size(), 2);
        QCOMPARE(configRequests(tcp), 2);
        QVERIFY(!w.configReadInFlight());

        // A slow answer: a change waits for it; the load report shows while the read goes on.
        answerVersion(w, QStringLiteral("L1"));
        QCOMPARE(configRequests(tcp), 3);
        w.handleDeviceMsg(inputChange("setMute", 2, "1"));
        w.handleDeviceMsg(
            dspReply({{"ops", "getCpuUsage"}, {"arr", QJsonArray{"35", "41"}}, {"result", "succ"}}));
        QCOMPARE(w.form().lab_cpuusage->text(), QStringLiteral("CPU:35-41(%)"));
        QVERIFY(w.configReadInFlight());
        QVERIFY(!w.dspData()->getInputChannels().at(2)->isMute());
        w.sendTcpRequest(DspRequests::getConfig());
        QCOMPARE(configRequests(tcp), 3);
        w.handle_recvTcpMsg(chainAnswer({5}));
        QVERIFY(w.dspData()->getInputChannels().at(2)->isMute());
        QCOMPARE(w.dspData()->getInputChannels().at(0)->itemCount(), 5);
        // The page's request meanwhile: one more read.
        QCOMPARE(configRequests(tcp), 4);

        // The link goes: the answer cannot come, and the next connection asks again.
        w.tcpStateChanged(0);
        QVERIFY(!w.configReadInFlight());
        answerVersion(w, QStringLiteral("L1"));
        QCOMPARE(configRequests(tcp), 5);
    }

    // The user's own program load, answered while the window reads its configuration: it waits,
    // then reads the loaded configuration once.
    void ownLoadReadsOnce()
    {
        addRecord(QStringLiteral("L1"), QStringLiteral("kvr208"), QStringLiteral("kvr0808p"), "127.0.2.23");
        DevDspDialog w(nullptr, QStringLiteral("L1"));
        loadChainOnInput0(w, QStringLiteral("L1"), 2);
        {
            // The board's address, learnt after the window opened: requests by UDP go there
            // (never to 0.0.0.0); the link is left as it was.
            QWriteLocker locker(&g_deviceRegistry->lock);
            g_deviceRegistry->companionIpMap.insert(QStringLiteral("L1"),
                                                   QHostAddress(QStringLiteral("127.0.2.24")).toIPv4Address());
        }
        QSignalSpy tcp(&w, &DevDspDialog::signal_sendTcpMsg);
        const int sentBefore = sentSoFar().size();
        {
            DialogAnswerer answers; // confirms the load of program 0
            w.form().pg_program->findChild<QPushButton *>(QStringLiteral("pb_load"))->click();
            QCOMPARE(answers.questions.size(), 1);
        }
        QCOMPARE(udpRequestsSince(sentBefore), QStringList{QStringLiteral("loadFromFactory")});
        answerVersion(w, QStringLiteral("L1"));
        QCOMPARE(configRequests(tcp), 1);
        w.handleDeviceMsg(dspReply({{"ops", "loadFromFactory"}, {"result", "succ"}}));
        w.handleDeviceMsg(dspReply({{"ops", "loadFromFactory"}, {"result", "succ"}})); // twice on the wire
        QCOMPARE(configRequests(tcp), 1);
        w.handle_recvTcpMsg(chainAnswer({3}));
        QCOMPARE(configRequests(tcp), 2);
        QCOMPARE(w.form().pg_program->snackbar()->button()->text(),
                 QCoreApplication::translate("DspProgramForm", "加载成功"));
        w.handle_recvTcpMsg(chainAnswer({5}));
        QCOMPARE(configRequests(tcp), 2);
        QCOMPARE(w.dspData()->getInputChannels().at(0)->itemCount(), 5);
    }

    // The device answers the configuration over TCP and sends changes by UDP just after; the
    // changes reach the window first. They wait for the answer and then show on the model and on
    // the diagram and the channel page.
    void repliesOvertakingTheAnswer_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("short answer") << chainAnswer({2});
        QTest::newRow("long answer") << chainAnswer({1000, 1000, 1000, 1000, 1000, 1000});
    }

    void repliesOvertakingTheAnswer()
    {
        QFETCH(QString, answer);
        addRecord(QStringLiteral("L1"), QStringLiteral("kvr208"), QStringLiteral("kvr0808p"), "127.0.2.23");
        DevDspDialog w(nullptr, QStringLiteral("L1"));
        loadChainOnInput0(w, QStringLiteral("L1"), 1);
        QSignalSpy accepted(&w, &DevDspDialog::signal_getConfigSucc);
        QSignalSpy tcp(&w, &DevDspDialog::signal_sendTcpMsg);

        answerVersion(w, QStringLiteral("L1")); // the window asks again
        QCOMPARE(configRequests(tcp), 1);
        w.handleDeviceMsg(inputChange("setMute", 1, "1"));
        w.handleDeviceMsg(inputChange("setGainDb", 2, "-7"));
        w.handleDeviceMsg(outputChange("setMute", 3, "1"));
        w.handle_recvTcpMsg(answer);
        QTRY_COMPARE_WITH_TIMEOUT(accepted.size(), 1, WaitLimits::generousMs());

        const QList<CInputChannel *> inputs = w.dspData()->getInputChannels();
        QVERIFY(inputs.at(1)->isMute());
        QCOMPARE(inputs.at(2)->getGainDb(), -7.0f);
        QVERIFY(w.dspData()->getOutputChannels().at(3)->isMute());
        QVERIFY(!inputs.at(0)->isMute());

        const QString red = QStringLiteral("211, 20, 27");
        DspDiagramForm *diagram = w.form().pg_diagram;
        const auto fixButton = [diagram](const char *name) {
            return diagram->findChild<QPushButton *>(QLatin1String(name));
        };
        QTRY_VERIFY_WITH_TIMEOUT(fixButton("muteBt:In:1") && fixButton("gainBt:In:2") &&
                                     fixButton("muteBt:Out:3"),
                                 WaitLimits::generousMs());
        QVERIFY(fixButton("muteBt:In:1")->styleSheet().contains(red));
        QVERIFY(fixButton("muteBt:Out:3")->styleSheet().contains(red));
        fixButton("gainBt:In:2")->click();
        QCOMPARE(diagram->findChild<QDoubleSpinBox *>(QStringLiteral("gain_spinBox"))->value(), -7.0);

        w.form().pb_channelvoice->click();
        const QList<FormChannel *> &ins = w.form().pg_channelvoice->inChannel()->strips();
        QVERIFY(ins.size() > 2);
        QVERIFY(ins.at(1)->getMuteBt()->styleSheet().contains(red));
        QVERIFY(!ins.at(0)->getMuteBt()->styleSheet().contains(red));
        QCOMPARE(ins.at(2)->getShowValLe()->text(), QStringLiteral("-7"));
        w.form().pg_channelvoice->outButton()->click();
        const QList<FormChannel *> &outs = w.form().pg_channelvoice->outChannel()->strips();
        QVERIFY(outs.size() > 3);
        QVERIFY(outs.at(3)->getMuteBt()->styleSheet().contains(red));
    }

    // The configuration shown before stays alive until every page has the new one: the matrix
    // page reached at that moment touches no freed memory (ASan), and a reply coming then waits
    // and lands on the new configuration.
    void replyDuringTheHandOver()
    {
        addRecord(QStringLiteral("L1"), QStringLiteral("kvr208"), QStringLiteral("kvr0808p"), "127.0.2.23");
        DevDspDialog w(nullptr, QStringLiteral("L1"));
        w.initOnlineUi(QStringLiteral("L1"));
        w.show();
        answerVersion(w, QStringLiteral("L1"));
        w.handle_recvTcpMsg(chainAnswer({2}));
        w.form().pb_matrix->click();
        QSignalSpy accepted(&w, &DevDspDialog::signal_getConfigSucc);
        connect(&w, &DevDspDialog::signal_getConfigSucc, &w, [&w] {
            QThreadPool::globalInstance()->waitForDone(); // whatever was handed to the pool is done
            w.form().pg_matrix->handleMessage(crosspoint(2, 0, "0"));
            w.handleDeviceMsg(crosspoint(1, 0, "0"));
        });
        w.handle_recvTcpMsg(chainAnswer({1000, 1000, 1000, 1000, 1000, 1000}));
        QTRY_COMPARE_WITH_TIMEOUT(accepted.size(), 1, WaitLimits::generousMs());
        QVERIFY(w.dspData()->getMatrix()->rows()[0][1].isOn());
        QVERIFY(w.form().pg_matrix->crossButton(1, 0)->styleSheet().contains(QLatin1String("0, 98, 255, 1")));
    }

    void longChainMakesTheBlocksInView()
    {
        addRecord(QStringLiteral("L1"), QStringLiteral("kvr208"), QStringLiteral("kvr0808p"), "127.0.2.23");
        DevDspDialog w(nullptr, QStringLiteral("L1"));
        const int n = DspLimits::kChainBlocks;
        loadChainOnInput0(w, QStringLiteral("L1"), n);
        QCOMPARE(w.dspData()->getInputChannels().at(0)->itemCount(), n);

        DspDiagramForm *page = w.form().pg_diagram;
        QWidget *viewport = page->scrollArea->viewport();
        const QList<QPushButton *> &chain = page->inputBlockBts.at(0);
        QTRY_VERIFY_WITH_TIMEOUT(!chain.isEmpty() && chain.first()->isVisible() && chain.first()->width() > 0,
                                 WaitLimits::generousMs());
        QCoreApplication::processEvents(); // the growth posted once the columns are laid out
        const int stride = chain.first()->width() + int(15 * newAdjScale);
        const int view = qMax(viewport->width(), page->width());
        // Every block in view exists; no more than about two views' worth were made.
        QVERIFY2(
            chain.size() <= 2 * view / stride + 2,
            qPrintable(QStringLiteral("%1 blocks made for a view of %2 px").arg(chain.size()).arg(view)));
        QVERIFY(chain.last()->mapTo(viewport, QPoint(0, 0)).x() >= viewport->width());

        // Scrolled as a user drags the bar, to the end of input 0's chain.
        QWidget *contents = page->scrollArea->widget();
        const int end = page->input_widget->mapTo(contents, QPoint(page->input_widget->width(), 0)).x();
        page->horScrollBar->setValue(end - viewport->width() / 2);
        const QString lastName = QStringLiteral("LIMIT:In:0:%1").arg(n - 1);
        QPushButton *last = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((last = page->findChild<QPushButton *>(lastName)) && last->isVisible(),
                                 WaitLimits::generousMs());
        QTRY_VERIFY_WITH_TIMEOUT(last->mapTo(viewport, QPoint(0, 0)).x() >= 0 &&
                                     last->mapTo(viewport, QPoint(last->width(), 0)).x() <= viewport->width(),
                                 WaitLimits::generousMs());
        QSignalSpy tcp(&w, &DevDspDialog::signal_sendTcpMsg);
        last->click();
        last->click();
        QVERIFY(answerTheEditorsRead(w, tcp));
        QTRY_VERIFY_WITH_TIMEOUT(!w.findChildren<CDragWidget *>().isEmpty(), WaitLimits::generousMs());
        QCOMPARE(w.findChildren<CDragWidget *>().first()->content()->objectName(),
                 QStringLiteral("0_%1_1").arg(n - 1));
    }

    // A block switched on at 95 % load is refused by its editor: the message shows over the
    // editor's frame, and the frame opens inside the part of the window the user sees (a
    // restored window smaller than the page included).
    void editorRefusalInView_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::newRow("designed size") << QSize();
        QTest::newRow("restored, small") << QSize(760, 520);
    }

    void editorRefusalInView()
    {
        QFETCH(QSize, window);
        addRecord(QStringLiteral("L1"), QStringLiteral("kvr208"), QStringLiteral("kvr0808p"), "127.0.2.23");
        DevDspDialog w(nullptr, QStringLiteral("L1"));
        loadChainOnInput0(w, QStringLiteral("L1"), 3);
        if (window.isValid())
            w.resize(window);
        DspDiagramForm *page = w.form().pg_diagram;
        page->dspData()->getInputChannels().at(0)->getItem(2)->setBypass(true);
        w.handleDeviceMsg(dspReply({{"ops", "getCpuUsage"}, {"result", "succ"}, {"arr", QJsonArray{"95", "95"}}}));
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QPushButton *block = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((block = page->inputBlockBts.value(0).value(2)) && block->isVisible(),
                                 WaitLimits::generousMs());
        QSignalSpy tcp(&w, &DevDspDialog::signal_sendTcpMsg);
        QTest::mouseClick(block, Qt::LeftButton);
        QTest::mouseClick(block, Qt::LeftButton);
        QVERIFY(answerTheEditorsRead(w, tcp));
        DspLimitForm *editor = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((editor = w.findChild<DspLimitForm *>()) && editor->isVisible(),
                                 WaitLimits::generousMs());
        QCOMPARE(editor->loadAverage(), 95);
        auto *frame = qobject_cast<CDragWidget *>(editor->parentWidget());
        QVERIFY(frame);
        const QRect inWindow(frame->mapTo(&w, QPoint()), frame->size());
        QVERIFY2(w.rect().contains(inWindow),
                 qPrintable(QStringLiteral("frame %1,%2 %3x%4 in a window of %5x%6")
                                .arg(inWindow.x()).arg(inWindow.y()).arg(inWindow.width())
                                .arg(inWindow.height()).arg(w.width()).arg(w.height())));

        QVERIFY(editor->bypassButton()->isChecked());
        QTest::mouseClick(editor->bypassButton(), Qt::LeftButton);
        QVERIFY(editor->bypassButton()->isChecked());
        MySnackbar *toast = page->findChild<MySnackbar *>();
        QVERIFY(toast && toast->isVisible());
        QCOMPARE(toast->button()->text(), DspBlockBaseForm::tr("Cpu is up limit, please reduce functions"));
        const QStringList over = coveringWidgets(toast, toast->shownGeometry());
        QVERIFY2(over.isEmpty(), qPrintable(over.join(QLatin1Char('|'))));
    }

    // An entry of the channel menu that cannot be used now is drawn dimmer than one that can.
    void disabledMenuEntriesDimmed_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::newRow("paste before a copy") << QStringLiteral("pause_channel_bt");
        QTest::newRow("leave group outside one") << QStringLiteral("remove_group_bt");
    }

    void disabledMenuEntriesDimmed()
    {
        QFETCH(QString, entry);
        addRecord(QStringLiteral("L1"), QStringLiteral("kvr208"), QStringLiteral("kvr0808p"), "127.0.2.23");
        DevDspDialog w(nullptr, QStringLiteral("L1"));
        loadChainOnInput0(w, QStringLiteral("L1"), 1);
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        DspDiagramForm *page = w.form().pg_diagram;
        QLabel *number = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((number = page->findChild<QLabel *>(QStringLiteral("input:0"))) &&
                                     number->isVisible(),
                                 WaitLimits::generousMs());
        QContextMenuEvent rightClick(QContextMenuEvent::Mouse, number->rect().center(),
                                     number->mapToGlobal(number->rect().center()));
        QApplication::sendEvent(number, &rightClick);
        QWidget *menu = page->findChild<QWidget *>(QStringLiteral("channel_menu"));
        QTRY_VERIFY_WITH_TIMEOUT(menu->isVisible(), WaitLimits::generousMs());
        auto *used = menu->findChild<QPushButton *>(QStringLiteral("copy_channel_bt"));
        auto *unused = menu->findChild<QPushButton *>(entry);
        QVERIFY(used->isVisible() && used->isEnabled());
        QVERIFY(unused->isVisible() && !unused->isEnabled());
        const QColor bright = used->palette().color(QPalette::Active, QPalette::ButtonText);
        const QColor dim = unused->palette().color(QPalette::Disabled, QPalette::ButtonText);
        QVERIFY2(dim.lightness() < bright.lightness() - 60,
                 qPrintable(dim.name() + QStringLiteral(" beside ") + bright.name()));
    }

    // A node's buttons (AEC, AGC, ANS, AutoMixer) read in the blocks' font at every scaling,
    // their texts whole.
    void nodeButtonsInTheBlocksFont_data()
    {
        QTest::addColumn<double>("scale"); // newAdjScale and newAdjFontScale at 96 DPI
        QTest::newRow("1920x1080") << 1.0;
        QTest::newRow("1366x768") << 0.711;
    }

    void nodeButtonsInTheBlocksFont()
    {
        QFETCH(double, scale);
        const double oldScale = newAdjScale;
        const double oldFontScale = newAdjFontScale;
        newAdjScale = newAdjFontScale = scale;
        {
            FormDspDiagramInput strip;
            strip.showNodeButtons(true, QStringLiteral("AutoMixer"), true);
            strip.show();
            QVERIFY(QTest::qWaitForWindowExposed(&strip));
            const int block = QFontInfo(strip.mute_bt->font()).pixelSize();
            for (QPushButton *b : {strip.ctrl_bt, strip.agc_bt, strip.ans_bt}) {
                QCOMPARE(QFontInfo(b->font()).pixelSize(), block);
                QVERIFY2(b->fontMetrics().horizontalAdvance(b->text()) < b->width(), qPrintable(b->text()));
            }
        }
        newAdjScale = oldScale;
        newAdjFontScale = oldFontScale;
    }

    // Editing a channel name shows the pencil beside the field, and a name that breaks the rules
    // the error mark in its place: pictures, not blank boxes over the row.
    void nameMarksArePictures()
    {
        addRecord(QStringLiteral("L1"), QStringLiteral("kvr208"), QStringLiteral("kvr0808p"), "127.0.2.23");
        DevDspDialog w(nullptr, QStringLiteral("L1"));
        loadChainOnInput0(w, QStringLiteral("L1"), 1);
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        DspDiagramForm *page = w.form().pg_diagram;
        QLineEdit *name = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((name = page->findChild<QLineEdit *>(QStringLiteral("input:0:name"))) &&
                                     name->isVisible(),
                                 WaitLimits::generousMs());
        // A mark as drawn on the page: its corners show the row behind it (no box of its own),
        // and something of it (its picture) differs from the row.
        const auto drawnAsPicture = [page](const char *markName) {
            auto *mark = page->findChild<QPushButton *>(QLatin1String(markName));
            if (!mark || !mark->isVisible())
                return QStringLiteral("not shown");
            const QRect at = mark->geometry();
            const QImage shown = page->grab(at).toImage();
            mark->hide();
            const QImage behind = page->grab(at).toImage();
            mark->show();
            int differ = 0;
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x)
                    differ += shown.pixel(x, y) != behind.pixel(x, y);
            const int w = shown.width();
            const int h = shown.height();
            for (const QPoint &edge : {QPoint(1, 1), QPoint(w - 2, 1), QPoint(1, h - 2), QPoint(w - 2, h - 2)}) {
                if (shown.pixel(edge) != behind.pixel(edge))
                    return QStringLiteral("a box over the row");
            }
            return differ > 0 ? QString() : QStringLiteral("nothing drawn");
        };
        QTest::mouseClick(name, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(name->hasFocus(), WaitLimits::generousMs());
        QCOMPARE(drawnAsPicture("edit_bt"), QString());
        QTest::keyClick(name, Qt::Key_End);
        QTest::keyClicks(name, QStringLiteral("/"));
        QCOMPARE(drawnAsPicture("error_bt"), QString());
    }

    void shortRowsBesideALongChain_data()
    {
        QTest::addColumn<int>("longest");
        QTest::newRow("30 blocks") << 30;
        QTest::newRow("longest chain") << int(DspLimits::kChainBlocks);
    }

    // Input 0's chain is longer than the view, input 1 has 3 blocks, input 2 none: the short rows
    // keep their blocks and buttons at their own widths, and the scroll reaches input 0's end.
    void shortRowsBesideALongChain()
    {
        QFETCH(int, longest);
        addRecord(QStringLiteral("W1"), QStringLiteral("kvr208"), QStringLiteral("kvr0808p"), "127.0.2.25");
        DevDspDialog w(nullptr, QStringLiteral("W1"));
        w.initOnlineUi(QStringLiteral("W1"));
        w.show();
        answerVersion(w, QStringLiteral("W1"));
        w.handle_recvTcpMsg(chainAnswer({longest, 3, 0}));
        DspDiagramForm *page = w.form().pg_diagram;
        QWidget *viewport = page->scrollArea->viewport();
        const QList<QPushButton *> &shortChain = page->inputBlockBts.at(1);
        QTRY_VERIFY_WITH_TIMEOUT(shortChain.size() == 3 && shortChain.first()->isVisible(),
                                 WaitLimits::generousMs());
        QCoreApplication::processEvents(); // the growth posted once the columns are laid out
        QVERIFY2(page->input_widget->width() > viewport->width(),
                 qPrintable(QStringLiteral("column %1 px, view %2 px")
                                .arg(page->input_widget->width())
                                .arg(viewport->width())));

        const auto ownWidth = [](const QWidget *b) {
            return b->width() == b->sizeHint().width()
                       ? QString()
                       : QStringLiteral("%1 is %2 px, its own width %3 px")
                             .arg(b->objectName())
                             .arg(b->width())
                             .arg(b->sizeHint().width());
        };
        for (int r : {0, 1, 2}) {
            const FormDspDiagramInput *row = page->inputForms.at(r);
            QList<const QWidget *> widgets{row->mute_bt, row->reverse_bt, row->gain_bt};
            for (const QPushButton *b : page->inputBlockBts.at(r))
                if (b->isVisible())
                    widgets << b;
            for (const QWidget *b : widgets)
                QVERIFY2(ownWidth(b).isEmpty(), qPrintable(ownWidth(b)));
        }
        // The short rows' buttons follow their chains, in the unscrolled view.
        for (int r : {1, 2}) {
            const QPushButton *gain = page->inputForms.at(r)->gain_bt;
            QVERIFY(gain->mapTo(viewport, QPoint(gain->width(), 0)).x() <= viewport->width());
        }

        // Scrolled to the far end: input 0's last block and its buttons are in view.
        page->horScrollBar->setValue(page->horScrollBar->maximum());
        const QString lastName = QStringLiteral("LIMIT:In:0:%1").arg(longest - 1);
        QPushButton *last = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((last = page->findChild<QPushButton *>(lastName)) && last->isVisible(),
                                 WaitLimits::generousMs());
        const QPushButton *gain = page->inputForms.at(0)->gain_bt;
        QTRY_VERIFY_WITH_TIMEOUT(last->mapTo(viewport, QPoint(0, 0)).x() >= 0 &&
                                     gain->mapTo(viewport, QPoint(gain->width(), 0)).x() <= viewport->width(),
                                 WaitLimits::generousMs());
        QVERIFY2(ownWidth(last).isEmpty(), qPrintable(ownWidth(last)));
    }

    // Behind the diagram the channel and matrix pages make nothing on a load; a reply meanwhile
    // changes the configuration, and each page, opened by its button, shows the last load with it.
    void hiddenPagesMadeWhenOpened()
    {
        addRecord(QStringLiteral("P2"), QStringLiteral("kvr208"), QStringLiteral("kvr0808p"), "127.0.2.24");
        DevDspDialog w(nullptr, QStringLiteral("P2"));
        w.initOnlineUi(QStringLiteral("P2"));
        w.show();
        answerVersion(w, QStringLiteral("P2"));
        const auto answer = [](float gain, int routedInput) {
            CDeviceDspData data;
            data.deviceInfo()->chNumIn = 6;
            data.deviceInfo()->chNumOut = 6;
            data.buildDefaultChannels();
            data.getInputChannels().at(1)->setGainDb(gain);
            data.getMatrix()->rows()[0][routedInput].setOn(true);
            return QStringLiteral("{\"ops\":\"getConfig\",\"result\":\"succ\",") + data.toJson().mid(1);
        };
        w.handle_recvTcpMsg(answer(-3.0f, 4));
        w.handle_recvTcpMsg(answer(-12.0f, 1));
        Channel *channel = w.form().pg_channelvoice;
        DspMatrixForm *matrix = w.form().pg_matrix;
        QCOMPARE(channel->dspData(), w.dspData());
        QCOMPARE(matrix->dspData(), w.dspData());
        QVERIFY(channel->inChannel()->strips().isEmpty());
        QVERIFY(!matrix->crossButton(0, 0));
        w.handleDeviceMsg(reply({{"ops", "setMute"},
                                 {"result", "succ"},
                                 {"devId", "P2"},
                                 {"uiTag", "dspUiTag"},
                                 {"inArr", QJsonArray{QJsonObject{{"index", "2"}, {"val", "1"}}}}}));
        QVERIFY(w.dspData()->getInputChannels().at(2)->isMute());

        w.form().pb_channelvoice->click();
        const QList<FormChannel *> &strips = channel->inChannel()->strips();
        QCOMPARE(strips.size(), 16);
        QCOMPARE(strips.at(1)->getShowValLe()->text(), QStringLiteral("-12"));
        QVERIFY(strips.at(2)->getMuteBt()->styleSheet().contains(QLatin1String("211, 20, 27")));
        QVERIFY(strips.at(6)->isHidden());
        QVERIFY(!matrix->crossButton(0, 0));
        w.form().pb_matrix->click();
        QVERIFY(matrix->crossButton(1, 0)->styleSheet().contains(QLatin1String("0, 98, 255, 1")));
        QVERIFY(!matrix->crossButton(4, 0)->styleSheet().contains(QLatin1String("0, 98, 255, 1")));
        QVERIFY(matrix->crossButton(6, 0)->isHidden());
    }

    // Level replies light the diagram's lamps while it is in view; behind another page they do no
    // widget work, and the diagram shows the latest state when it is chosen again. A lamp already
    // in the reply's state is not restyled.
    void lampsOutOfSightWaitUntilShown()
    {
        addRecord(QStringLiteral("L1"), QStringLiteral("kvr208"), QStringLiteral("kvr208"), "127.0.2.22");
        DevDspDialog w(nullptr, QStringLiteral("L1"));
        loadChainOnInput0(w, QStringLiteral("L1"), 1);
        QVERIFY(QTest::qWaitForWindowExposed(&w, WaitLimits::generousMs()));
        DspDiagramForm *page = w.form().pg_diagram;
        QPushButton *lamp = page->findChild<QPushButton *>(QStringLiteral("input:signal:1"));
        QVERIFY(lamp);
        const auto levels = [&w](const char *input1) {
            const QJsonArray silent{"-inf", "-inf", "-inf", "-inf", "-inf", "-inf"};
            QJsonArray in = silent;
            in[1] = QLatin1String(input1);
            w.handleDeviceMsg(reply({{"ops", "getVolumeDb"},
                                     {"result", "succ"},
                                     {"devId", "L1"},
                                     {"uiTag", "dspUiTag"},
                                     {"inArr", in},
                                     {"outArr", silent}}));
        };
        levels("-10");
        QVERIFY(lamp->styleSheet().contains(QLatin1String("green.png")));
        StyleChanges restyled;
        restyled.watch(lamp);
        levels("-12");
        QCOMPARE(restyled.count, 0);

        w.form().pb_matrix->click();
        QVERIFY(!page->isVisible());
        levels("-inf");
        QVERIFY(lamp->styleSheet().contains(QLatin1String("green.png")));
        QCOMPARE(restyled.count, 0);
        w.form().pb_diagram->click();
        QVERIFY(lamp->styleSheet().contains(QLatin1String("grey.png")));
    }

    // Offline the pages are filled when their buttons are pressed; an edit there goes into the
    // project's configuration.
    void offlinePagesFilledWhenOpened()
    {
        g_workMode = 3;
        auto *dev = new Device_t;
        dev->devId = QStringLiteral("KVR208-2");
        dev->version = QStringLiteral("3.1.10");
        dev->phyRxChNameList = QStringList{"vox", "gtr"};
        auto *cur = new CDeviceDspData;
        cur->setConfigName(QStringLiteral("curConfig"));
        cur->deviceInfo()->chNumIn = 4;
        cur->deviceInfo()->chNumOut = 4;
        cur->buildDefaultChannels();
        cur->setI2sChInNum(2);
        cur->setNetChInNum(2);
        cur->getInputChannels().at(1)->setGainDb(-9.0f);
        cur->getMatrix()->rows()[3][1].setOn(true);
        dev->dspConfigList << cur;
        OfflineData::instance()->deviceList()->append(dev);
        DevDspDialog w(nullptr, QStringLiteral("KVR208-2"));
        w.initOfflineUi(QStringLiteral("KVR208-2"));
        w.show();
        w.form().pb_channelvoice->click();
        const QList<FormChannel *> &strips = w.form().pg_channelvoice->inChannel()->strips();
        QCOMPARE(strips.size(), 16);
        QCOMPARE(strips.at(1)->getChannelNameLe()->text(), QStringLiteral("gtr"));
        QCOMPARE(strips.at(1)->getShowValLe()->text(), QStringLiteral("-9"));
        strips.at(1)->getBt0()->click();
        QCOMPARE(cur->getInputChannels().at(1)->getGainDb(), 0.0f);
        w.form().pb_matrix->click();
        DspMatrixForm *matrix = w.form().pg_matrix;
        QVERIFY(matrix->crossButton(1, 3)->styleSheet().contains(QLatin1String("0, 98, 255, 1")));
        matrix->crossButton(2, 3)->click();
        QVERIFY(cur->getMatrix()->rows()[3][2].isOn());
        QVERIFY(sentSoFar().isEmpty());
    }

    // The custom editor over a chain longer than the view: the "+" before each block is made for
    // the editor, blocks a scroll makes get theirs, and a "+" adds where it stands.
    void customEditorOnALongChain()
    {
        addRecord(QStringLiteral("L2"), QStringLiteral("kvr208"), QStringLiteral("kvr0808p"), "127.0.2.24");
        DevDspDialog w(nullptr, QStringLiteral("L2"));
        const int n = 80;
        loadChainOnInput0(w, QStringLiteral("L2"), n);
        DspDiagramForm *page = w.form().pg_diagram;
        const QList<QPushButton *> &chain = page->inputBlockBts.at(0);
        QTRY_VERIFY_WITH_TIMEOUT(!chain.isEmpty() && chain.first()->isVisible(), WaitLimits::generousMs());
        QVERIFY(chain.size() < n);
        const auto plus = [page](int p) {
            return page->findChild<QPushButton *>(QStringLiteral("addButton:In:0:%1").arg(p));
        };
        QVERIFY(!plus(0)); // outside the editor the gaps hold only the chain's line

        page->on_diy_bt_clicked();
        const auto eachBlockHasItsPlus = [&] {
            for (int p = 0; p < chain.size(); ++p) {
                QPushButton *add = plus(p);
                if (!add || !add->isVisibleTo(page) || !chain.at(p)->isVisibleTo(page) ||
                    add->geometry().right() >= chain.at(p)->geometry().left() ||
                    (p > 0 && add->geometry().left() <= chain.at(p - 1)->geometry().right()))
                    return false;
            }
            return true;
        };
        QTRY_VERIFY_WITH_TIMEOUT(eachBlockHasItsPlus(), WaitLimits::generousMs());
        // The strip's own "+" adds past the blocks not made yet.
        QVERIFY(plus(n) && plus(n)->isVisibleTo(page));

        // Scrolled to the chain's end: the blocks made then have their "+" too.
        QWidget *contents = page->scrollArea->widget();
        const int end = page->input_widget->mapTo(contents, QPoint(page->input_widget->width(), 0)).x();
        page->horScrollBar->setValue(end - page->scrollArea->viewport()->width() / 2);
        QTRY_COMPARE_WITH_TIMEOUT(chain.size(), n, WaitLimits::generousMs());
        QTRY_VERIFY_WITH_TIMEOUT(eachBlockHasItsPlus(), WaitLimits::generousMs());

        // The "+" before block 5 puts the new block there.
        auto *force = page->findChild<QRadioButton *>(QStringLiteral("diy_rb_forceadd"));
        QVERIFY(force);
        force->setChecked(true);
        plus(5)->click();
        auto *menu = page->findChild<QWidget *>(QStringLiteral("addWidget"));
        QVERIFY(menu && menu->isVisible());
        page->findChild<QPushButton *>(QStringLiteral("compress_bt"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(page->findChild<QPushButton *>(QStringLiteral("COMPRESS:In:0:5")),
                                 WaitLimits::generousMs());
        QVERIFY(page->findChild<QPushButton *>(QStringLiteral("LIMIT:In:0:%1").arg(n)));

        // Leaving the editor hides every "+" again.
        page->on_diy_bt_clicked();
        for (int p = 0; p < chain.size(); ++p)
            QVERIFY(!plus(p) || !plus(p)->isVisibleTo(page));
    }

    // Offline: the project device's "curConfig" is shown and not owned; nothing is sent.
    void offlineStart()
    {
        g_workMode = 3;
        OfflineData *project = OfflineData::instance();
        auto *dev = new Device_t;
        dev->devId = QStringLiteral("KVR208-1");
        dev->devName = QStringLiteral("Stage");
        dev->version = QStringLiteral("3.1.10");
        auto *other = new CDeviceDspData;
        other->setConfigName(QStringLiteral("01_hall"));
        auto *cur = new CDeviceDspData;
        cur->setConfigName(QStringLiteral("curConfig"));
        dev->dspConfigList << other << cur;
        project->deviceList()->append(dev);
        {
            DevDspDialog w(nullptr, QStringLiteral("KVR208-1"));
            w.initOfflineUi(QStringLiteral("KVR208-1"));
            QCOMPARE(w.dspData(), cur);
            QCOMPARE(w.form().pg_diagram->dspData(), cur);
            QCOMPARE(w.form().pg_channelvoice->dspData(), cur);
            QCOMPARE(w.form().pg_program->dspData(), cur);
            w.sendUdpRequest(QStringLiteral("{\"ops\":\"x\"}"));
            QVERIFY(w.form().lab_cpuusage->isHidden());
        }
        // The window went without deleting the project's configuration (ASan would see it).
        QCOMPARE(dev->dspConfigList.at(1)->getConfigName(), QStringLiteral("curConfig"));
        QVERIFY(sentSoFar().isEmpty());
    }
};

QTEST_MAIN(TestDevDspDialog)
#include "tst_devdspdialog.moc"
