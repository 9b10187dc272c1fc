// The export and archive load jobs while two devices swap addresses mid-job, against simulated
// devices in the network test bed. One device of each pair answers a request slowly; the swap
// comes while that answer is on its way (it is lost with the device leaving its address). From
// then on whatever the job asks of one device must reach that device at its new address or fail
// as the job's rules say: the archive holds no setting read from the other device, and neither
// device receives a setting meant for the other.

#include "app/appglobals.h"
#include "app/settingskeys.h"
#include "bedfixture.h"
#include "core/deviceregistry.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/model/dspglobals.h"
#include "exportsteps.h"
#include "mainwindow.h"
#include "modalcatcher.h"
#include "offline/contentwidgetform.h"
#include "offline/load/onlinedevform.h"
#include "offline/loadofflinedevform.h"
#include "offline/offlinedata.h"
#include "offline/selectparametersform.h"
#include "pvo_lib/DevManager.h"
#include "shell/detaildialog.h"
#include "waitlimits.h"

#include <QComboBox>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

namespace {

// Exported: EA answers "getIp" late.
const QString kEA = QStringLiteral("JSWE-0A01");
const QString kEB = QStringLiteral("JSWE-0B02");
// Loaded: LA answers "setDevName" late.
const QString kLA = QStringLiteral("JSWL-0A03");
const QString kLB = QStringLiteral("JSWL-0B04");

QJsonObject parse(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

QJsonObject device(const QString &id, const QString &ip, const QString &model)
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

QJsonObject exported(const QString &id, const QString &ip, const QString &gain, const QStringList &programs)
{
    QJsonObject d = device(id, ip, QStringLiteral("kvr1616"));
    d.insert(QStringLiteral("gainsRx"), QJsonArray{gain, gain});
    d.insert(QStringLiteral("gainsTx"), QJsonArray{gain, gain});
    QJsonArray stored;
    for (const QString &name : programs)
        stored.append(QJsonObject{
            {"name", name},
            {"config", QJsonObject{{"customStr", name}, {"sampleRate", "48000"}, {"version", "4"}}}});
    d.insert(QStringLiteral("dspPrograms"), stored);
    d.insert(QStringLiteral("dspDefaultFile"), programs.last());
    return d;
}

bool ready(const QString &devId)
{
    const s_dev_detail d = getDevDetail(devId);
    const s_lib_dev *dev = userCallLib_getDevById(devId.toUtf8().constData());
    return d.version == QLatin1String("3.1.10") && d.rxChNameList.size() == 4 && d.txChNameList.size() == 4 &&
           dev && isRouteComplete(dev);
}

QString readFile(const QString &path)
{
    return ExportSteps::readFile(path);
}

Device_t *find(OfflineData &project, const QString &devId)
{
    for (Device_t *d : *project.deviceList()) {
        if (d->devId == devId)
            return d;
    }
    return nullptr;
}

QStringList programs(const Device_t *d)
{
    QStringList out;
    for (const CDeviceDspData *c : d->dspConfigList) {
        if (c->getConfigName() != QLatin1String("curConfig"))
            out << c->getConfigName();
    }
    return out;
}

// An archived device whose every text carries its tag, so that whatever of it reaches a device
// can be told.
Device_t *archived(const QString &id, const QString &tag, float gain)
{
    auto *d = new Device_t;
    d->devId = id;
    d->devName = tag + QStringLiteral(" name");
    d->devModel = QStringLiteral("KVR88");
    d->model = QStringLiteral("kvr88");
    d->chNumRx = 4;
    d->chNumTx = 4;
    d->phyChNumRx = 2;
    d->phyChNumTx = 2;
    for (int i = 0; i < 4; ++i) {
        d->rxChNameList << QStringLiteral("%1 rx %2").arg(tag).arg(i);
        d->txChNameList << QStringLiteral("%1 tx %2").arg(tag).arg(i);
    }
    d->phyRxChNameList = QStringList{tag + QStringLiteral(" mic L"), tag + QStringLiteral(" mic R")};
    d->phyTxChNameList = QStringList{tag + QStringLiteral(" spk L"), tag + QStringLiteral(" spk R")};
    d->rxPhyGainList = {gain, gain};
    d->txPhyGainList = {gain, gain};
    d->rxPhyMuteArray = {0, 1};
    d->txPhyMuteArray = {1, 0};
    d->sampleRate = 48000;
    d->sampleByteNum = 3;
    d->packetTime = 0.25f;
    d->pFrameNum = 12;
    d->currentDspId = 0;
    return d;
}

} // namespace

class TestJobSwapE2e : public QObject
{
    Q_OBJECT

private:
    DevsimRun m_sim;
    MainWindow *m_window = nullptr;
    QStringList m_ips;
    QTemporaryDir m_dir;

    int countOps(const QString &devId, const char *ops) const
    {
        return m_sim.entries("in", devId, QLatin1String(ops)).size();
    }

    // Swaps the two once the trigger holds; false when it never did or devsim could not.
    bool swapWhen(const QString &a, const QString &b, const std::function<bool()> &trigger, QString *error)
    {
        if (!DevsimRun::waitFor(trigger, WaitLimits::kGenerousMs)) {
            *error = QStringLiteral("the trigger never came");
            return false;
        }
        return m_sim.command(QStringLiteral("swap %1 %2").arg(a, b), error);
    }

    // The requests a device received since atMs (UDP and DSP link), as texts.
    QStringList receivedSince(const QString &devId, qint64 atMs) const
    {
        QStringList out;
        for (const QString &dir : {QStringLiteral("in"), QStringLiteral("tcp-in")}) {
            for (const QJsonObject &e : m_sim.entries(dir, devId)) {
                if (qint64(e.value(QLatin1String("t")).toDouble()) >= atMs)
                    out << e.value(QLatin1String("text")).toString();
            }
        }
        return out;
    }

private slots:
    void initTestCase()
    {
        if (!DevsimRun::inBed())
            QSKIP("needs the network test bed (tests/bed/netbed.sh)");
        QVERIFY(m_dir.isValid());
        QDir::setCurrent(m_dir.path());
        m_ips = DevsimRun::deviceAddresses();
        QVERIFY(m_ips.size() >= 4);
        QJsonObject ea = exported(kEA, m_ips.at(0), QStringLiteral("-7"),
                                  {QStringLiteral("01_alpha_one"), QStringLiteral("02_alpha_two")});
        ea.insert(QStringLiteral("answerDelayMs"), QJsonObject{{"getIp", 1500}});
        const QJsonObject eb =
            exported(kEB, m_ips.at(1), QStringLiteral("5"), {QStringLiteral("05_beta_five")});
        QJsonObject la = device(kLA, m_ips.at(2), QStringLiteral("kvr88"));
        la.insert(QStringLiteral("answerDelayMs"), QJsonObject{{"setDevName", 700}});
        const QJsonObject lb = device(kLB, m_ips.at(3), QStringLiteral("kvr88"));
        QString error;
        QVERIFY2(m_sim.start({ea, eb, la, lb}, &error), qPrintable(error));
        SettingsKeys::writeLanguage(true);
        g_isChinese = true;
        m_window = new MainWindow;
        m_window->show();
        QVERIFY(DevsimRun::waitFor([] { return ready(kEA) && ready(kEB) && ready(kLA) && ready(kLB); },
                                   WaitLimits::scaledMs(30000)));
        // The start-up queries are done (they ask for the address too).
        QVERIFY(
            DevsimRun::waitFor([this] { return countOps(kEA, "getIp") > 0 && countOps(kEB, "getIp") > 0; },
                               WaitLimits::kGenerousMs));
        QTest::qWait(2000);
    }

    void cleanupTestCase()
    {
        delete m_window;
        m_window = nullptr;
        m_sim.stop();
    }

    // The swap comes while the export waits for EA's address: the file holds each device's levels
    // and programs read from that device, or not that device at all.
    void swapDuringExport()
    {
        SelectParametersForm *form = ExportSteps::openOnlineExport(m_window);
        QListWidget *tree = form->deviceTree();
        for (int i = 0; i < tree->count(); ++i) {
            auto *row = qobject_cast<ContentWidgetForm *>(tree->itemWidget(tree->item(i)));
            if (!row)
                continue;
            const QString devId = row->checkBox()->objectName().section(QLatin1Char(':'), 0, 0);
            row->checkBox()->setChecked(devId == kEA || devId == kEB);
        }
        QCOMPARE(form->selectedDevIds().size(), 2);

        const QString file = m_dir.filePath(QStringLiteral("swap.odt"));
        const int addressReads = countOps(kEA, "getIp");
        ModalCatcher modal;
        modal.onFileDialog = [&](QFileDialog *d) { ModalCatcher::chooseFile(d, file); };
        QSignalSpy finished(form, &SelectParametersForm::signal_finish);
        form->findChild<QPushButton *>(QStringLiteral("export_bt"))->click();
        QString error;
        QVERIFY2(swapWhen(
                     kEA, kEB, [&] { return countOps(kEA, "getIp") > addressReads; }, &error),
                 qPrintable(error));
        QVERIFY(DevsimRun::waitFor([&] { return !finished.isEmpty(); }, WaitLimits::scaledMs(60000)));
        const QString detail = form->detailDialog()->textEdit()->toPlainText();

        OfflineData loaded;
        const QString text = readFile(file);
        if (!text.isEmpty()) {
            QVERIFY(OfflineData::checkFile(text));
            loaded.loadDevArray(text);
        }
        const struct
        {
            QString devId;
            float gain;
            QStringList programs;
        } own[] = {{kEA, -7.0f, {"01_alpha_one", "02_alpha_two"}}, {kEB, 5.0f, {"05_beta_five"}}};
        int inFile = 0;
        for (const auto &o : own) {
            const Device_t *d = find(loaded, o.devId);
            if (!d)
                continue;
            ++inFile;
            QCOMPARE(d->rxPhyGainList, (QList<float>{o.gain, o.gain}));
            QCOMPARE(d->txPhyGainList, (QList<float>{o.gain, o.gain}));
            if (d->dspValid)
                QCOMPARE(programs(d), o.programs);
        }
        // EA's lost answer is told as its failure; whether the export then went on at the new
        // addresses depends on how soon the controller heard of the swap.
        qInfo("export: %d of 2 devices in the file", inFile);
        QVERIFY2(detail.contains(kEA + QStringLiteral(" box ") +
                                 QCoreApplication::translate("OnlineExportJob", " ：获取Ip失败:").trimmed()),
                 qPrintable(detail));
        delete form;
    }

    // The swap comes while the load waits for LA's answer to its name: neither device receives
    // anything of the other's archive; LA gets the rest of its own at its new address.
    void swapDuringArchiveLoad()
    {
        OfflineData *project = OfflineData::instance();
        project->clear();
        project->insertDevice(archived(QStringLiteral("ARC-A"), QStringLiteral("AAA"), -6.5f), 0);
        project->insertDevice(archived(QStringLiteral("ARC-B"), QStringLiteral("BBB"), 3.0f), 1);
        auto *form = new LoadOfflineDevForm(m_window);
        form->show();
        form->refreshDevList();
        const QList<OnlineDevForm *> rows = form->rows();
        QCOMPARE(rows.size(), 2);
        for (OnlineDevForm *row : rows)
            row->comboBox()->setCurrentIndex(0);
        for (int i = 0; i < 2; ++i) {
            QComboBox *box = rows.at(i)->comboBox();
            const int index = box->findText(i == 0 ? kLA : kLB, Qt::MatchContains);
            QVERIFY(index > 0);
            box->setCurrentIndex(index);
        }
        QCOMPARE(form->devMap(), (QMap<QString, QString>{{"ARC-A", kLA}, {"ARC-B", kLB}}));
        const QList<int> flags = {SelectedParams::DevName, SelectedParams::ChName, SelectedParams::ChGain,
                                  SelectedParams::Dsp};
        for (int f = 0; f <= SelectedParams::Dsp; ++f) {
            const int titleType = f < 3 ? 0 : f < 10 ? 1 : f - 8;
            const int contentType = f < 3 ? f : f < 10 ? f - 3 : 0;
            form->slot_detail_checkBox_clicked(flags.contains(f), titleType, contentType);
        }
        QSignalSpy loaded(form, &LoadOfflineDevForm::signal_loadFinished);
        connect(form, &LoadOfflineDevForm::signal_showLoading, form, [form] { form->startLoad(); });
        const qint64 startAt = QDateTime::currentMSecsSinceEpoch();
        g_archiveTransfer = true;
        form->findChild<QPushButton *>("loadBt")->click();
        QString error;
        QVERIFY2(swapWhen(
                     kLA, kLB,
                     [&] {
                         for (const QString &t : receivedSince(kLA, startAt)) {
                             if (parse(t).value("ops").toString() == QLatin1String("setDevName"))
                                 return true;
                         }
                         return false;
                     },
                     &error),
                 qPrintable(error));
        const qint64 swapAt = QDateTime::currentMSecsSinceEpoch();
        QVERIFY(DevsimRun::waitFor([&] { return !loaded.isEmpty(); }, WaitLimits::scaledMs(60000)));
        QTest::qWait(100);
        const QString detail = form->detailDialog()->textEdit()->toPlainText();

        for (const auto &pair :
             {qMakePair(kLA, QStringLiteral("BBB")), qMakePair(kLB, QStringLiteral("AAA"))}) {
            for (const QString &t : receivedSince(pair.first, startAt))
                QVERIFY2(!t.contains(pair.second), qPrintable(pair.first + QStringLiteral(" received ") + t));
        }
        // The rest of LA's archive reached it where it went, or what did not is told.
        bool namesAfterSwap = false;
        for (const QString &t : receivedSince(kLA, swapAt))
            namesAfterSwap = namesAfterSwap || t.contains(QStringLiteral("AAA rx 3"));
        qInfo("archive load: LA's names %s after the swap", namesAfterSwap ? "arrived" : "did not arrive");
        QVERIFY2(namesAfterSwap || detail.contains(kLA + QStringLiteral(" box setChNameRx")),
                 qPrintable(detail));
        QVERIFY2(detail.contains(kLA + QStringLiteral(" box setDevName")), qPrintable(detail));
        delete form;
    }
};

QTEST_MAIN(TestJobSwapE2e)
#include "tst_jobswap_e2e.moc"
