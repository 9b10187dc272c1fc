// The archive load dialog and its job against simulated devices in the network test bed: two
// archived devices loaded onto devices with other ids (every request in order, streams with new
// groups, pass 2 routes to them, "setIp" last and answered from the new address); a device whose
// DSP service never answers; a fixed-rate model with another sample rate, which stops the run; an
// archive read from its text whose DSP programs do not fit one device (none of its DSP is sent,
// the device is named as failed) beside one whose programs fit and one without DSP; the log in
// English; a load whose settings the lists and the device's window still show after a refresh; a
// load's IP change, after which another host naming the restarting device is sent nothing.
//
// Screenshots under Xvfb: TL_SCREENSHOT=<png stem> with QT_QPA_PLATFORM=xcb runs
// screenshotDialog (Chinese and English), which otherwise skips.

#include "app/appglobals.h"
#include "app/settingskeys.h"
#include "bedfixture.h"
#include "core/deviceaccount.h"
#include "core/deviceregistry.h"
#include "dsp/model/cdevicedspdata.h"
#include "devicewindow/devicewindow.h"
#include "devicewindow/devwin.h"
#include "dsp/model/dspglobals.h"
#include "mainwindow.h"
#include "offline/load/onlinedevform.h"
#include "offline/loadofflinedevform.h"
#include "offline/offlinedata.h"
#include "platform/fontsubstitutes.h"
#include "pvo_lib/DevManager.h"
#include "rediscovery.h"
#include "shell/appstartup.h"
#include "shell/detaildialog.h"
#include "shell/loadingform.h"
#include "shell/mysnackbar.h"
#include "shell/topmenuform.h"
#include "waitlimits.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProgressBar>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

namespace {

const QString kModel = QStringLiteral("kvr88");

QJsonObject parse(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

QJsonObject device(const QString &id, const QString &ip, const QString &model = kModel)
{
    return QJsonObject{{"devId", id},
                       {"ip", ip},
                       {"name", id + QStringLiteral(" box")},
                       {"model", model},
                       {"firmware", "3.1.10"},
                       {"announce", true},
                       {"announceMs", 1000},
                       {"chNumRx", "4"},
                       {"chNumTx", "4"},
                       {"phyChNumRx", "2"},
                       {"phyChNumTx", "2"}};
}

bool ready(const QString &devId)
{
    const s_dev_detail d = getDevDetail(devId);
    if (d.version != QLatin1String("3.1.10") || d.rxChNameList.size() != 4 || d.txChNameList.size() != 4)
        return false;
    // The job clears the streams the route tables list: wait until they are read.
    const s_lib_dev *dev = userCallLib_getDevById(devId.toUtf8().constData());
    const s_lib_tx_stream *s = dev ? libTxStreamAt(dev, true, 1) : nullptr;
    return s && s->name[0] != '\0' && isRouteComplete(dev);
}

Device_t *archived(const QString &id, const QString &model = kModel)
{
    auto *d = new Device_t;
    d->devId = id;
    d->devName = QStringLiteral("Loaded ") + id;
    d->devModel = model.toUpper();
    d->model = model;
    d->chNumRx = 4;
    d->chNumTx = 4;
    d->phyChNumRx = 2;
    d->phyChNumTx = 2;
    for (int i = 0; i < 4; ++i) {
        d->rxChNameList << QStringLiteral("failover %1").arg(i); // "fail" in a name is no failure
        d->txChNameList << QStringLiteral("Out %1").arg(i);
    }
    d->phyRxChNameList = QStringList{"Mic L", "Mic R"};
    d->phyTxChNameList = QStringList{"Spk L", "Spk R"};
    d->rxPhyGainList = {-6.5f, 3.0f};
    d->txPhyGainList = {0.0f, -1.25f};
    d->rxPhyMuteArray = {0, 1};
    d->txPhyMuteArray = {1, 0};
    d->sampleRate = 48000;
    d->sampleByteNum = 3;
    d->packetTime = 0.25f;
    d->pFrameNum = 12;
    d->delayMs = 2;
    d->ptpPriority = 99;
    d->ptpDscp = 40;
    d->dscp = 30;
    d->currentDspId = 0;
    return d;
}

OfflineMcast *archivedStream(const QString &name, const QString &ip, quint16 port)
{
    auto *m = new OfflineMcast;
    m->mcastName = name;
    m->ip = ip;
    m->isFixIp = 0;
    m->port = port;
    m->chNum = 2;
    m->srcChIdArr = {0, 1};
    return m;
}

// A DSP program for the archived devices' 6 inputs and 6 outputs (4 network + 2 analog each), as
// the archive's "dspArr" holds it.
QJsonObject program(int id, const QString &name)
{
    CDeviceDspData config;
    config.setI2sChInNum(2);
    config.setNetChInNum(4);
    config.setI2sChOutNum(2);
    config.setNetChOutNum(4);
    config.deviceInfo()->chNumIn = 6;
    config.deviceInfo()->chNumOut = 6;
    config.deviceInfo()->model = kModel;
    config.setSampleRate(48000);
    config.buildDefaultChannels();
    QJsonObject o = parse(config.toJson());
    o.insert("id", QString::number(id));
    o.insert("name", name);
    return o;
}

// The same program made for one input more: its matrix rows have a crosspoint too many.
QJsonObject programForMoreInputs(int id, const QString &name)
{
    QJsonObject o = program(id, name);
    QJsonObject config = o.value("config").toObject();
    QJsonArray nodes = config.value("nodeArr").toArray();
    for (int n = 0; n < nodes.size(); ++n) {
        QJsonObject node = nodes.at(n).toObject();
        if (node.value("type").toString() != "1")
            continue;
        QJsonObject obj = node.value("obj").toObject();
        QJsonArray rows = obj.value("portArr").toArray();
        for (int r = 0; r < rows.size(); ++r) {
            QJsonObject row = rows.at(r).toObject();
            QJsonArray mutes = row.value("muteArr").toArray();
            mutes.append("1");
            row.insert("muteArr", mutes);
            rows.replace(r, row);
        }
        obj.insert("portArr", rows);
        node.insert("obj", obj);
        nodes.replace(n, node);
    }
    config.insert("nodeArr", nodes);
    o.insert("config", config);
    return o;
}

const QStringList kJobOps = {"setGpioInfo",      "setDevName",     "setChNameRx",      "setChNameTx",
                             "setPhyChNameRx",   "setPhyChNameTx", "setPhyGainDbRx",   "setPhyMuteRx",
                             "setPhyGainDbTx",   "setPhyMuteTx",   "setSampleByteNum", "setDelayUs",
                             "setPacketTimeDiv", "setPtpPriority", "setPtpDscp",       "setDscp",
                             "clrRxCh",          "clrMcastTx",     "setMcastTx",       "setUcastRx",
                             "getConfigNameArr", "deleteFile",     "saveConfigToFile", "loadFromFactory",
                             "loadFromFile",     "setConfig",      "setMcastRx",       "setIp"};

} // namespace

class TestArchiveLoadE2e : public QObject
{
    Q_OBJECT

private:
    DevsimRun m_sim;
    MainWindow *m_window = nullptr;
    LoadOfflineDevForm *m_form = nullptr;
    QTemporaryDir m_dir;

    // The job's requests to one device, in order, from the device's log.
    QList<QJsonObject> jobRequests(const QString &devId) const
    {
        QList<QJsonObject> out;
        for (const QJsonObject &e : m_sim.log()) {
            const QString dir = e.value("dir").toString();
            if (e.value("dev").toString() != devId || (dir != "in" && dir != "tcp-in"))
                continue;
            const QJsonObject request = parse(e.value("text").toString());
            if (kJobOps.contains(request.value("ops").toString()))
                out << request;
        }
        return out;
    }

    static QStringList opsOf(const QList<QJsonObject> &requests)
    {
        QStringList out;
        for (const QJsonObject &r : requests)
            out << r.value("ops").toString();
        return out;
    }

    void resetProject(const QList<Device_t *> &devices)
    {
        OfflineData *project = OfflineData::instance();
        project->clear();
        for (Device_t *d : devices)
            project->insertDevice(d, project->deviceCount());
    }

    // Presses load with the given categories and runs the job as the menu does; the run's time.
    qint64 runLoad(const QList<int> &flags)
    {
        SelectedParams wanted;
        for (int f = 0; f <= SelectedParams::Dsp; ++f) {
            const int titleType = f < 3 ? 0 : f < 10 ? 1 : f - 8;
            const int contentType = f < 3 ? f : f < 10 ? f - 3 : 0;
            m_form->slot_detail_checkBox_clicked(flags.contains(f), titleType, contentType);
            wanted.setFlag(f, flags.contains(f));
        }
        for (int f = 0; f <= SelectedParams::Dsp; ++f) {
            if (m_form->selectedParams().flag(f) != wanted.flag(f))
                return -2;
        }
        QSignalSpy finished(m_form, &LoadOfflineDevForm::signal_loadFinished);
        QMetaObject::Connection c =
            connect(m_form, &LoadOfflineDevForm::signal_showLoading, this, [this] { m_form->startLoad(); });
        QElapsedTimer timer;
        timer.start();
        m_form->findChild<QPushButton *>("loadBt")->click();
        // The job runs on a pool thread and may end (an early stop) before the wait starts.
        const bool ended =
            !finished.isEmpty() || finished.wait(WaitLimits::scaledMs(60000)) || !finished.isEmpty();
        disconnect(c);
        QTest::qWait(100); // the queued reports
        return ended ? timer.elapsed() : -1;
    }

    // A project of the one archived device, paired in the dialog with the online device onlineId.
    bool loadOnlyOnto(Device_t *archivedDevice, const QString &onlineId)
    {
        resetProject({archivedDevice});
        m_form->refreshDevList();
        const QList<OnlineDevForm *> rows = m_form->rows();
        if (rows.size() != 1)
            return false;
        rows.first()->comboBox()->setCurrentIndex(
            rows.first()->comboBox()->findText(onlineId, Qt::MatchContains));
        return m_form->devMap() == QMap<QString, QString>{{archivedDevice->devId, onlineId}};
    }

    QString toast() const { return m_form->findChild<MySnackbar *>()->button()->text(); }

    // A run as the menu starts it, with the main window's overlay: LD-0303's DSP service never
    // answers and LD-0606's archived DSP was refused. Pictures of the overlay while the run waits
    // on LD-0303 (stem-loading.png) and of its end with the detail log (stem-done.png).
    bool screenshotRun(const QString &stem)
    {
        Device_t *silent = archived("LD-0303");
        silent->dspInArchive = true;
        Device_t *refused = archived("LD-0606");
        refused->dspInArchive = true;
        refused->dspRefused = QStringList{QStringLiteral("\"01_Show\"")};
        resetProject({silent, refused});
        m_form->refreshDevList();
        TopMenuForm *menu = m_window->topMenuForm();
        QList<QMetaObject::Connection> wires = {
            connect(m_form, &LoadOfflineDevForm::signal_showLoading, menu, &TopMenuForm::signal_showLoading),
            connect(m_form, &LoadOfflineDevForm::signal_showLoading, this, [this] { m_form->startLoad(); }),
            connect(m_form, &LoadOfflineDevForm::signal_setMaxProgressBar, menu,
                    &TopMenuForm::signal_setMaxProgressBar),
            connect(m_form, &LoadOfflineDevForm::signal_upDateProgressBar, menu,
                    &TopMenuForm::signal_upDateProgressBar),
            connect(m_form, &LoadOfflineDevForm::signal_upDateLoadingText, menu,
                    &TopMenuForm::signal_upDateLoadingText),
            connect(m_form, &LoadOfflineDevForm::signal_hideLoading, menu, &TopMenuForm::signal_hideLoading)};
        QSignalSpy finished(m_form, &LoadOfflineDevForm::signal_loadFinished);
        m_form->findChild<QPushButton *>("loadBt")->click();
        QProgressBar *bar = m_window->findChild<LoadingForm *>()->progressBar();
        bool ok = bar && DevsimRun::waitFor([bar] { return bar->isVisible() && bar->value() >= 2; }, 30000);
        QTest::qWait(500);
        ok = ok && grabScreen(stem + QStringLiteral("-loading.png"));
        ok = ok && (!finished.isEmpty() || finished.wait(WaitLimits::scaledMs(60000)));
        QTest::qWait(800);
        ok = ok && grabScreen(stem + QStringLiteral("-done.png"));
        for (const QMetaObject::Connection &c : wires)
            disconnect(c);
        m_form->detailDialog()->hide();
        return ok;
    }
    QString detail() const { return m_form->detailDialog()->textEdit()->toPlainText(); }

private slots:
    void initTestCase()
    {
        if (!DevsimRun::inBed())
            QSKIP("needs the network test bed (tests/bed/netbed.sh)");
        QVERIFY(m_dir.isValid());
        QDir::setCurrent(m_dir.path());
        const QStringList ips = DevsimRun::deviceAddresses();
        QVERIFY(ips.size() >= 7);
        QJsonObject silentDsp = device("LD-0303", ips.at(2));
        silentDsp.insert("silent", QJsonArray{"getConfigNameArr"});
        QJsonObject fixedRate = device("LD-0404", ips.at(3), QStringLiteral("kvr208"));
        fixedRate.insert("sampleRate", "96000");
        // B receives a new stream: its receive stream slots start free (so no route to clear).
        QJsonObject receiver = device("LD-0202", ips.at(1));
        receiver.insert("emptyRoutes", true);
        QVERIFY(ips.size() >= 8);
        QString error;
        QVERIFY2(m_sim.start({device("LD-0101", ips.at(0)), receiver, silentDsp, fixedRate,
                              device("LD-0505", ips.at(4)), device("LD-0606", ips.at(5)),
                              device("LD-0707", ips.at(7))},
                             &error),
                 qPrintable(error));
        SettingsKeys::writeLanguage(true);
        g_isChinese = true;
        if (!qEnvironmentVariable("TL_SCREENSHOT").isEmpty()) {
            // The main window behind the dialog is scaled for the screen too.
            installFontSubstitutes();
            AppStartup::applyScreenScale();
        }
        m_window = new MainWindow;
        m_window->show();
        QVERIFY(DevsimRun::waitFor(
            [] {
                return ready("LD-0101") && ready("LD-0202") && ready("LD-0303") && ready("LD-0404") &&
                       ready("LD-0505") && ready("LD-0606") && ready("LD-0707");
            },
            30000));
        m_form = new LoadOfflineDevForm(m_window);
        m_form->show();
    }

    void cleanupTestCase()
    {
        delete m_form;
        delete m_window;
        m_window = nullptr;
        m_sim.stop();
    }

    void loadOntoTwoDevices()
    {
        const QStringList ips = DevsimRun::deviceAddresses();
        Device_t *a = archived("ARC-1");
        a->canGpio = 1;
        GpioInfo g;
        g.enable = 1;
        g.gainStepIndex = 3;
        a->gpioInfoList = {g};
        // Two streams that shared one archived address stay apart.
        a->mcastList = {archivedStream("Main", "239.1.2.3", 5004), archivedStream("Aux", "239.1.2.3", 5006)};
        a->isFixIp = 1;
        a->ipAndMask = ips.at(6) + QStringLiteral("/24");
        a->gateway = QStringLiteral("192.0.2.1");
        a->dns = QStringLiteral("192.0.2.1");
        Device_t *b = archived("ARC-2");
        b->ucastRouteList = {new OfflineUcastRoute{"ARC-1", 1, 0}};
        b->mcastRouteList = {new OfflineMcastRoute{"Aux", "239.1.2.3", s_sdp{}, 0, 2}};
        b->isFixIp = 0;
        // Both archives hold a DSP part without programs that names the system default.
        a->dspInArchive = true;
        b->dspInArchive = true;
        resetProject({a, b});
        m_form->refreshDevList();
        // Other ids: the first compatible free devices, in registry order.
        const QMap<QString, QString> map = m_form->devMap();
        QCOMPARE(map.size(), 2);
        QVERIFY(map.value("ARC-1").startsWith("LD-0"));
        QVERIFY(map.value("ARC-2").startsWith("LD-0"));
        QVERIFY(map.value("ARC-1") != map.value("ARC-2"));
        // Pin the pairs this test checks: A onto LD-0101, B onto LD-0202.
        const QList<OnlineDevForm *> rows = m_form->rows();
        QCOMPARE(rows.size(), 2);
        for (int i = 0; i < 2; ++i) {
            QComboBox *box = rows.at(i)->comboBox();
            box->setCurrentIndex(0);
        }
        for (int i = 0; i < 2; ++i) {
            QComboBox *box = rows.at(i)->comboBox();
            const QString want = i == 0 ? QStringLiteral("LD-0101") : QStringLiteral("LD-0202");
            const int index = box->findText(want, Qt::MatchContains);
            QVERIFY(index > 0);
            box->setCurrentIndex(index);
        }
        QCOMPARE(m_form->devMap(), (QMap<QString, QString>{{"ARC-1", "LD-0101"}, {"ARC-2", "LD-0202"}}));
        // The other row no longer offers a chosen device.
        QCOMPARE(rows.at(1)->comboBox()->findText("LD-0101", Qt::MatchContains), -1);

        g_archiveTransfer = true;
        QVERIFY(
            runLoad({SelectedParams::DevName, SelectedParams::ChName, SelectedParams::ChGain,
                     SelectedParams::SampleDepth, SelectedParams::NetworkDelay, SelectedParams::PacketSize,
                     SelectedParams::PtpPriority, SelectedParams::PtpDscp, SelectedParams::StreamDscp,
                     SelectedParams::Route, SelectedParams::Ip, SelectedParams::Dsp}) > 0);
        QVERIFY(!g_archiveTransfer);
        QVERIFY2(!m_form->detailDialog()->hasFailure(), qPrintable(detail()));
        QCOMPARE(toast(), QCoreApplication::translate("LoadOfflineDevForm", "加载成功"));

        const QList<QJsonObject> ra = jobRequests("LD-0101");
        QStringList expectA = {"setGpioInfo", "setDevName"};
        for (const char *ops : {"setChNameRx", "setChNameTx"})
            for (int i = 0; i < 4; ++i)
                expectA << ops;
        expectA << "setPhyChNameRx"
                << "setPhyChNameRx"
                << "setPhyChNameTx"
                << "setPhyChNameTx";
        expectA << "setPhyGainDbRx"
                << "setPhyMuteRx"
                << "setPhyGainDbRx"
                << "setPhyMuteRx";
        expectA << "setPhyGainDbTx"
                << "setPhyMuteTx"
                << "setPhyGainDbTx"
                << "setPhyMuteTx";
        expectA << "setSampleByteNum"
                << "setDelayUs"
                << "setPacketTimeDiv"
                << "setPtpPriority"
                << "setPtpDscp"
                << "setDscp";
        QStringList routesA = {"clrRxCh",    "clrRxCh",    "clrRxCh",    "clrRxCh",
                               "clrMcastTx", "clrMcastTx", "setMcastTx", "setMcastTx"};
        expectA << routesA << "getConfigNameArr"
                << "loadFromFactory"
                << "setIp";
        QCOMPARE(opsOf(ra), expectA);
        QCOMPARE(ra.at(0).value("devId").toString(), QStringLiteral("LD-0101"));
        QCOMPARE(ra.at(0).value("gpioInfo").toObject().value("gainStepIndex").toString(),
                 QStringLiteral("3"));
        QCOMPARE(ra.at(1).value("name").toString(), QStringLiteral("Loaded ARC-1"));
        QCOMPARE(ra.at(14).value("val").toString(), QStringLiteral("-6.5"));
        QCOMPARE(ra.at(15).value("val").toString(), QStringLiteral("0"));
        QCOMPARE(ra.at(23).value("us").toString(), QStringLiteral("2000"));
        QCOMPARE(ra.at(24).value("val").toString(), QStringLiteral("4000"));
        // The two created streams: new, distinct groups from the device's own address.
        QList<QJsonObject> created;
        for (const QJsonObject &r : ra) {
            if (r.value("ops") == "setMcastTx")
                created << r;
        }
        const QString mainGroup = created.at(0).value("sdp").toObject().value("dstIp").toString();
        const QString auxGroup = created.at(1).value("sdp").toObject().value("dstIp").toString();
        QVERIFY(mainGroup.startsWith("239.69.") && auxGroup.startsWith("239.69."));
        QVERIFY(mainGroup != auxGroup);
        QCOMPARE(created.at(1).value("name").toString(), QStringLiteral("Aux"));
        QCOMPARE(created.at(0).value("sdp").toObject().value("srcIp").toString(), ips.at(0));
        const QJsonObject setIpA = ra.last();
        QCOMPARE(setIpA.value("ip").toString(), ips.at(6) + QStringLiteral("/24"));
        QCOMPARE(setIpA.value("fixedIp").toString(), QStringLiteral("1"));

        const QList<QJsonObject> rb = jobRequests("LD-0202");
        QStringList expectB = {"setDevName"};
        for (const char *ops : {"setChNameRx", "setChNameTx"})
            for (int i = 0; i < 4; ++i)
                expectB << ops;
        expectB << "setPhyChNameRx"
                << "setPhyChNameRx"
                << "setPhyChNameTx"
                << "setPhyChNameTx";
        expectB << "setPhyGainDbRx"
                << "setPhyMuteRx"
                << "setPhyGainDbRx"
                << "setPhyMuteRx";
        expectB << "setPhyGainDbTx"
                << "setPhyMuteTx"
                << "setPhyGainDbTx"
                << "setPhyMuteTx";
        expectB << "setSampleByteNum"
                << "setDelayUs"
                << "setPacketTimeDiv"
                << "setPtpPriority"
                << "setPtpDscp"
                << "setDscp";
        expectB << "clrMcastTx"
                << "clrMcastTx"
                << "setUcastRx"
                << "getConfigNameArr"
                << "loadFromFactory"
                << "setMcastRx"
                << "setIp";
        QCOMPARE(opsOf(rb), expectB);
        // The unicast source is the online device paired with the archived source.
        QCOMPARE(rb.at(rb.size() - 5).value("srcDevId").toString(), QStringLiteral("LD-0101"));
        // Pass 2 routes to the stream just created, at its new group.
        const QJsonObject route = rb.at(rb.size() - 2);
        QCOMPARE(route.value("sdp").toObject().value("dstIp").toString(), auxGroup);
        QCOMPARE(route.value("sdp").toObject().value("dstPort").toString(), QStringLiteral("5006"));
        QCOMPARE(route.value("dstChId").toString(), QStringLiteral("2"));
        QCOMPARE(rb.last().value("fixedIp").toString(), QStringLiteral("0"));

        // A's "setIp" was answered from its new address, and believed.
        bool moved = false;
        for (const QJsonObject &e : m_sim.log())
            moved = moved || (e.value("dir") == "out-moved" && e.value("dev") == "LD-0101" &&
                              e.value("text").toString().startsWith(ips.at(6) + ' '));
        QVERIFY(moved);
        // The line names the device as the library knows it when pass 2 starts: by the name the
        // load gave it once the device has announced that (it announces every second), else by
        // its old one.
        const QString ipSet = QCoreApplication::translate("ArchiveLoadJob", "设置ip成功");
        QVERIFY2(detail().contains(QStringLiteral("Loaded ARC-1 ") + ipSet) ||
                     detail().contains(QStringLiteral("LD-0101 box ") + ipSet),
                 qPrintable(detail()));
    }

    void dspServiceThatNeverAnswers()
    {
        Device_t *c = archived("ARC-3");
        c->dspInArchive = true;
        QVERIFY(loadOnlyOnto(c, "LD-0303"));
        const qint64 ms = runLoad({SelectedParams::Dsp});
        QVERIFY(ms >= 10000);
        QVERIFY(m_form->detailDialog()->hasFailure());
        QVERIFY(m_form->detailDialog()->isVisible());
        QVERIFY(detail().contains("getConfigNameArr"));
        QVERIFY(toast() != QCoreApplication::translate("LoadOfflineDevForm", "加载成功"));
        m_form->detailDialog()->hide();
    }

    void fixedRateModelStopsTheRun()
    {
        // The case needs the controller to know the device's own 96 kHz first; on a busy machine that
        // may come after the device is otherwise ready.
        QVERIFY(DevsimRun::waitFor(
            [] {
                const s_lib_dev *d = userCallLib_getDevById("LD-0404");
                return d && d->sampleRate == 96000;
            },
            WaitLimits::kGenerousMs));
        resetProject({archived("ARC-4", QStringLiteral("kvr208"))});
        m_form->refreshDevList();
        QCOMPARE(m_form->devMap(), (QMap<QString, QString>{{"ARC-4", "LD-0404"}}));
        const int before = jobRequests("LD-0404").size();
        g_archiveTransfer = true;
        QVERIFY(runLoad({SelectedParams::SampleRate, SelectedParams::DevName}) > 0);
        QVERIFY(!g_archiveTransfer);
        QVERIFY(toast().endsWith(QStringLiteral("48000")));
        QVERIFY(toast().contains(QStringLiteral("LD-0404 box")));
        QCOMPARE(jobRequests("LD-0404").size(), before);
        // The dialog works again.
        QVERIFY(m_form->findChild<QPushButton *>("loadBt")->isEnabled());
    }

    // An archive read from its text: LD-0505's programs fit; LD-0606's "01_Show" was made for one
    // input more, so the reader refused it (and left it empty); LD-0707's entry holds no DSP. Only
    // LD-0505's DSP is sent; LD-0606 gets its names and nothing of its DSP, and is named as failed;
    // LD-0707's DSP is left as it is.
    void programsThatDoNotFitAreNotSent()
    {
        QList<Device_t *> devices;
        for (const char *id : {"LD-0505", "LD-0606", "LD-0707"}) {
            Device_t *d = archived(QString::fromLatin1(id));
            d->version = QStringLiteral("3.1.10");
            devices << d;
        }
        resetProject(devices);
        QJsonObject archive = parse(OfflineData::instance()->saveToJson());
        QJsonArray entries = archive.value("devArray").toArray();
        QCOMPARE(entries.size(), 3);
        const QJsonObject dspParts[] = {
            QJsonObject{{"currentId", "1"}, {"dspArr", QJsonArray{program(-1, "curConfig"), program(1, "01_Show")}}},
            QJsonObject{{"currentId", "1"},
                        {"dspArr", QJsonArray{program(-1, "curConfig"), programForMoreInputs(1, "01_Show")}}}};
        for (int i = 0; i < 2; ++i) {
            QJsonObject e = entries.at(i).toObject();
            QVERIFY(!e.contains("dsp"));
            e.insert("dsp", dspParts[i]);
            entries.replace(i, e);
        }
        archive.insert("devArray", entries);
        OfflineData *project = OfflineData::instance();
        project->clear();
        g_archiveTransfer = true;
        project->loadDevArray(QString::fromUtf8(QJsonDocument(archive).toJson(QJsonDocument::Compact)));
        QCOMPARE(project->deviceCount(), 3);
        QVERIFY(project->loadNotes().contains("LD-0606"));

        m_form->refreshDevList();
        QCOMPARE(m_form->devMap(),
                 (QMap<QString, QString>{{"LD-0505", "LD-0505"}, {"LD-0606", "LD-0606"}, {"LD-0707", "LD-0707"}}));
        QMap<QString, int> before;
        for (const char *id : {"LD-0505", "LD-0606", "LD-0707"})
            before[id] = jobRequests(id).size();
        QVERIFY(runLoad({SelectedParams::DevName, SelectedParams::ChName, SelectedParams::Dsp}) > 0);
        QVERIFY(!g_archiveTransfer);

        const auto sent = [this, &before](const char *id) { return jobRequests(id).mid(before.value(id)); };
        QStringList names = {"setDevName"};
        for (const char *ops : {"setChNameRx", "setChNameTx"})
            for (int i = 0; i < 4; ++i)
                names << ops;
        names << "setPhyChNameRx"
              << "setPhyChNameRx"
              << "setPhyChNameTx"
              << "setPhyChNameTx";
        const QList<QJsonObject> fits = sent("LD-0505");
        const QStringList dspSent = {"getConfigNameArr", "saveConfigToFile", "loadFromFile", "setConfig"};
        QCOMPARE(opsOf(fits), names + dspSent);
        const QJsonObject saved = fits.at(names.size() + 1);
        QCOMPARE(saved.value("name").toString(), QStringLiteral("01_Show"));
        QCOMPARE(saved.value("config").toObject().value("groupArr").toArray().size(), 16);
        QCOMPARE(fits.last().value("config").toObject().value("version").toString(), QStringLiteral("4"));
        // Nothing of the refused program, nor anything else of that device's DSP.
        QCOMPARE(opsOf(sent("LD-0606")), names);
        QCOMPARE(opsOf(sent("LD-0707")), names);

        // Named as failed, in the log and the result; the other two are not.
        QVERIFY(m_form->detailDialog()->hasFailure());
        QVERIFY(m_form->detailDialog()->isVisible());
        QStringList red;
        for (const QString &line : detail().split('\n')) {
            if (line.contains(QCoreApplication::translate("ArchiveLoadJob", "失败")))
                red << line;
        }
        QCOMPARE(red.size(), 1);
        QVERIFY2(red.first().startsWith("LD-0606 box DSP") && red.first().contains("01_Show"), qPrintable(red.first()));
        QVERIFY(toast() != QCoreApplication::translate("LoadOfflineDevForm", "加载成功"));
        QVERIFY2(toast().contains("LD-0606 box") && !toast().contains("LD-0505") && !toast().contains("LD-0707"),
                 qPrintable(toast()));
        m_form->detailDialog()->hide();
    }

    // In English the whole log reads in English, its last line (the time taken) too.
    void logInTheUsersLanguage()
    {
        CanSwitchLanguage = true;
        m_window->topMenuForm()->on_english_bt_clicked();
        QTest::qWait(100);
        Device_t *d = archived("LD-0505");
        d->dspInArchive = true;
        resetProject({d});
        m_form->refreshDevList();
        QCOMPARE(m_form->devMap(), (QMap<QString, QString>{{"LD-0505", "LD-0505"}}));
        const qint64 ran = runLoad({SelectedParams::DevName, SelectedParams::Dsp});
        m_window->topMenuForm()->on_chinese_bt_clicked();
        QTest::qWait(100);
        QVERIFY(ran > 0);
        const QStringList lines = detail().split('\n', Qt::SkipEmptyParts);
        QVERIFY(lines.size() >= 4);
        for (const QString &line : lines) {
            for (const QChar c : line)
                QVERIFY2(c.unicode() < 0x2e80, qPrintable(line));
        }
        QVERIFY2(lines.last().startsWith("Total time"), qPrintable(lines.last()));
    }

    // The device announces what the load set: after a refresh, which drops every device and finds
    // it again, the lists and a new window show the loaded name, channel names, sample width,
    // delay, packet time, stream DSCP and fixed address.
    void loadSurvivesARefresh()
    {
        // Its own address: every other address of the bed is another device's or taken by a move.
        const QString fixedIp = DevsimRun::deviceAddresses().at(4);
        Device_t *e = archived("ARC-5");
        e->sampleByteNum = 2;
        e->packetTime = 0.5f;
        e->pFrameNum = 24;
        e->delayMs = 5;
        e->dscp = 26;
        e->isFixIp = 1;
        e->ipAndMask = fixedIp + QStringLiteral("/24");
        e->gateway = QStringLiteral("192.0.2.1");
        e->dns = QStringLiteral("192.0.2.1");
        QVERIFY(loadOnlyOnto(e, "LD-0505"));
        const Rediscovery::Return moved("LD-0505");
        QVERIFY(runLoad({SelectedParams::DevName, SelectedParams::ChName, SelectedParams::SampleDepth,
                         SelectedParams::NetworkDelay, SelectedParams::PacketSize, SelectedParams::StreamDscp,
                         SelectedParams::Ip}) > 0);
        QVERIFY2(!m_form->detailDialog()->hasFailure(), qPrintable(detail()));
        // The address change it accepted takes it off the lists until it announces itself again,
        // however soon it does so from where it was.
        const QString notMoved = moved.wait([] { return getDevDetail("LD-0505").isFixedIp == 1; }, true);
        QVERIFY2(notMoved.isEmpty(), qPrintable(notMoved));

        const QStringList all = {"LD-0101", "LD-0202", "LD-0303", "LD-0404", "LD-0505", "LD-0606", "LD-0707"};
        // Found and asked again (B's own streams are gone: the first load cleared them).
        const QString notBack = Rediscovery::refresh(m_window, all, [](const QString &id) {
            const s_dev_detail d = getDevDetail(id);
            return d.version == QLatin1String("3.1.10") && d.rxChNameList.size() == 4 &&
                   (id != QLatin1String("LD-0505") || d.isFixedIp == 1);
        });
        QVERIFY2(notBack.isEmpty(), qPrintable(notBack));
        m_window->on_top_btn_click(30); // the network page
        QString seen;
        QVERIFY2(Rediscovery::waitShown(
                     m_window, "LD-0505",
                     [](const Rediscovery::Shown &s) {
                         return s.gridName == QLatin1String("Loaded ARC-5") && s.netName == s.gridName &&
                                s.netPacketTime == QLatin1String("0.50ms") &&
                                s.netLatency == QLatin1String("5ms");
                     },
                     &seen),
                 qPrintable(seen));
        m_window->on_top_btn_click(10);
        const s_dev_detail d = getDevDetail("LD-0505");
        QCOMPARE(QHostAddress(d.ip).toString(), fixedIp);
        QCOMPARE(d.dscp, 26);
        QCOMPARE(d.sampleByteNum, 2);
        QCOMPARE(d.rxChNameList, e->rxChNameList);
        QCOMPARE(d.phyTxChNameList, e->phyTxChNameList);

        m_window->slot_showDevWindow("LD-0505");
        QPointer<DevWin> w = m_window->devWindow("LD-0505");
        QVERIFY(w);
        const DeviceWindowForm &ui = w->deviceWindow()->form();
        QCOMPARE(ui.devname_le->text(), QStringLiteral("Loaded ARC-5"));
        QCOMPARE(ui.netdelay_comb->currentText(), QStringLiteral("5ms"));
        QCOMPARE(ui.PacketTimeDiv_comb->currentText(), QStringLiteral("0.5ms"));
        QCOMPARE(ui.combo_sampleByteNum->currentText(), QStringLiteral("16 Bits"));
        QCOMPARE(ui.choose_ip_comb->currentIndex(), 1);
        QCOMPARE(ui.ip_le->text(), fixedIp);
        QCOMPARE(ui.netmask_le->text(), QStringLiteral("255.255.255.0"));
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), WaitLimits::generousMs());
    }

    // The load gives a device a fixed address it cannot take (not one of the bed's); it says
    // yes, stays, and falls silent as it restarts while another host names it elsewhere. As after
    // the IP page's change, nothing goes to that host; back at its address, it is itself.
    void loadsIpChangeIsMarkedAsThePagesIs()
    {
        const QString own = DevsimRun::deviceAddresses().at(7);
        const QString fixed = QStringLiteral("192.0.2.241");
        const QString other = QStringLiteral("192.0.2.242");
        QVERIFY(!DevsimRun::deviceAddresses().contains(fixed) && !DevsimRun::deviceAddresses().contains(other));
        QVERIFY(DevsimRun::bedAddress(other + QStringLiteral("/32"), true));
        const auto removeAddress = qScopeGuard([&] { DevsimRun::bedAddress(other + QStringLiteral("/32"), false); });
        Device_t *g = archived("ARC-7");
        g->isFixIp = 1;
        g->ipAndMask = fixed + QStringLiteral("/24");
        g->gateway = QStringLiteral("192.0.2.1");
        g->dns = QStringLiteral("192.0.2.1");
        QVERIFY(loadOnlyOnto(g, "LD-0707"));
        QVERIFY(runLoad({SelectedParams::Ip}) > 0);
        QVERIFY2(!m_form->detailDialog()->hasFailure(), qPrintable(detail()));
        QString error;
        // It restarts: silent past two periods (a lower bound), and another host names it.
        QVERIFY2(m_sim.command(QStringLiteral("vanish LD-0707"), &error), qPrintable(error));
        QTest::qWait(3000);
        QVERIFY2(m_sim.command(QStringLiteral("impersonate LD-0707 %1").arg(other), &error), qPrintable(error));
        const qint64 namedAt = QDateTime::currentMSecsSinceEpoch();
        QVERIFY(DevsimRun::waitFor(
            [&] {
                return DeviceAccounts::otherAddress("LD-0707") == QHostAddress(other).toIPv4Address() ||
                       DeviceAccounts::heldAddress("LD-0707") == QHostAddress(other).toIPv4Address();
            },
            WaitLimits::kGenerousMs));
        // A few periods (a lower bound): its requests wait for it.
        QTest::qWait(4000);
        const QString host = QStringLiteral("LD-0707@") + other;
        QList<QJsonObject> toHost;
        for (const QJsonObject &e : m_sim.entries(QStringLiteral("in"), host)) {
            if (qint64(e.value(QLatin1String("t")).toDouble()) >= namedAt)
                toHost << e;
        }
        QVERIFY2(toHost.isEmpty(), qPrintable(QStringLiteral("%1 datagrams to the other host, the first: %2")
                                                  .arg(toHost.size())
                                                  .arg(toHost.value(0).value(QLatin1String("text")).toString())));
        QVERIFY(DeviceAccounts::sendAddress("LD-0707") != QHostAddress(other).toIPv4Address());
        QVERIFY2(m_sim.command(QStringLiteral("wake LD-0707 %1").arg(own), &error), qPrintable(error));
        QVERIFY(DevsimRun::waitFor(
            [&] { return DeviceAccounts::sendAddress("LD-0707") == QHostAddress(own).toIPv4Address(); },
            WaitLimits::kGenerousMs));
        QVERIFY2(m_sim.command(QStringLiteral("unimpersonate LD-0707 %1").arg(other), &error), qPrintable(error));
    }

    void screenshotDialog()
    {
        const QString stem = qEnvironmentVariable("TL_SCREENSHOT");
        if (stem.isEmpty() || QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("screenshots only with TL_SCREENSHOT under Xvfb");
        Device_t *a = archived("ARC-1");
        Device_t *b = archived("ARC-2");
        Device_t *c = archived("ARC-9", QStringLiteral("kvr208"));
        resetProject({a, b, c});
        QDir().mkpath(QFileInfo(stem).absolutePath());
        // Sized and scaled for the screen as the program does (TL_SCREEN), built afresh for it.
        installFontSubstitutes();
        AppStartup::applyScreenScale();
        delete m_form;
        m_form = new LoadOfflineDevForm(m_window);
        CanSwitchLanguage = true;
        for (const bool chinese : {true, false}) {
            if (chinese)
                m_window->topMenuForm()->on_chinese_bt_clicked();
            else
                m_window->topMenuForm()->on_english_bt_clicked();
            QTest::qWait(300);
            m_form->refreshDevList();
            m_form->move((m_window->width() - m_form->width()) / 2,
                         (m_window->height() - m_form->height()) / 2);
            m_form->raise();
            m_form->show();
            QTest::qWait(800);
            const QString tag = chinese ? QStringLiteral("-chs") : QStringLiteral("-en");
            QVERIFY(grabScreen(stem + tag + QStringLiteral(".png")));
            QVERIFY(screenshotRun(stem + tag));
            resetProject({archived("ARC-1"), archived("ARC-2"), archived("ARC-9", QStringLiteral("kvr208"))});
        }
        m_form->hide();
    }
};

QTEST_MAIN(TestArchiveLoadE2e)
#include "tst_archiveload_e2e.moc"
