// A device's stored DSP programs through an export and a load of the same file, against a
// simulated device in the network test bed: the file holds every program the device has (its
// old-version one converted), and each load puts them back, deleting none of them, the second as
// green as the first.

#include "app/appglobals.h"
#include "app/settingskeys.h"
#include "bedfixture.h"
#include "core/deviceregistry.h"
#include "dialoganswerer.h"
#include "dsp/model/dspglobals.h"
#include "exportsteps.h"
#include "mainwindow.h"
#include "modalcatcher.h"
#include "offline/contentwidgetform.h"
#include "offline/loadofflinedevform.h"
#include "offline/offlinedata.h"
#include "offline/selectparametersform.h"
#include "pvo_lib/DevManager.h"
#include "shell/detaildialog.h"
#include "shell/mysnackbar.h"
#include "waitlimits.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Exports the programs of one simulated device through the real main window and loads the
// resulting file back onto it, judging by what the device was sent as well as by what the user
// sees. The test slots share one archive file: the first writes it, the second loads it twice, the
// third cuts a program out of it and loads it again. Each load test notes the length of the
// simulator's log beforehand and then reads just the requests logged after that point.
const QString kDev = QStringLiteral("PA-DSP1");

// Text that is not a JSON object gives an empty object, so lookups in the result yield empty
// values and the comparison that uses them fails, not the parsing.
QJsonObject parse(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// The custom string marks the content, so a test can tell that a program's configuration, and not
// just its name, came through. Version "4" is also what the converted old program must end up
// with.
QJsonObject currentProgram(const QString &custom)
{
    return QJsonObject{{"customStr", custom}, {"sampleRate", "48000"}, {"version", "4"}};
}

// A program of the old format for the device's 6 inputs and 6 outputs (2 analog + 4 network each).
QJsonObject oldProgram()
{
    return QJsonObject{{"version", "3"},
                       {"sampleRate", "48000"},
                       {"nodeArr", QJsonArray{QJsonObject{{"type", "0"}, {"portNum", "6"}},
                                              QJsonObject{{"type", "0"}, {"portNum", "6"}}}}};
}

bool ready(const QString &devId)
{
    return ExportSteps::fourChannelsReady(devId);
}

QString readFile(const QString &path)
{
    return ExportSteps::readFile(path);
}

// name -> "config" of each program the archive holds for devId.
QMap<QString, QJsonObject> archivedPrograms(const QString &archive, const QString &devId)
{
    // Keyed by name: two entries of one name in the archive would show up here as one, the later
    // replacing the earlier.
    QMap<QString, QJsonObject> out;
    for (const QJsonValue &v : parse(archive).value("devArray").toArray()) {
        const QJsonObject dev = v.toObject();
        if (dev.value("devDetail").toObject().value("devId").toString() != devId)
            continue;
        for (const QJsonValue &p : dev.value("dsp").toObject().value("dspArr").toArray())
            out.insert(p.toObject().value("name").toString(), p.toObject().value("config").toObject());
    }
    return out;
}

// Brings the box to the wanted state by a real click, after scrolling the row that holds it into
// view.
void clickBox(QListWidget *list, QCheckBox *box, bool checked)
{
    for (int i = 0; i < list->count(); ++i) {
        if (list->itemWidget(list->item(i)) && list->itemWidget(list->item(i))->isAncestorOf(box))
            list->scrollToItem(list->item(i));
    }
    // A click toggles, so a box already in the wanted state is left alone. The point is half the
    // height in from the left edge, on the indicator: for a box 20 pixels high that is (10, 10).
    // The centre of a wide box may lie beyond its label, where a check box ignores clicks.
    if (box->isChecked() != checked)
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(box->height() / 2, box->height() / 2));
}

} // namespace

// Qt Test runs the private slots in the order they are declared, between initTestCase and
// cleanupTestCase, and the tests rely on that order.
class TestProgramArchiveE2e : public QObject
{
    Q_OBJECT

private:
    // Its log only grows in the tests' eyes, so a size taken earlier serves as the start index for
    // programRequests().
    DevsimRun m_sim;
    MainWindow *m_window = nullptr;
    QTemporaryDir m_dir;
    // Set in initTestCase, written by the export test and reused by the load tests. It lies in
    // m_dir and goes when that directory is removed.
    QString m_file;

    // The device's DSP program requests since the log held `from` entries.
    QList<QJsonObject> programRequests(int from) const
    {
        static const QStringList kOps = {"getConfigNameArr", "deleteFile", "saveConfigToFile", "loadFromFile",
                                         "loadFromFactory", "getConfigByName"};
        QList<QJsonObject> out;
        const QList<QJsonObject> log = m_sim.log();
        for (int i = from; i < log.size(); ++i) {
            const QJsonObject &e = log.at(i);
            const QString dir = e.value("dir").toString();
            // Requests count whether they reached the device as "in" or as "tcp-in"; what the
            // device itself sent is left out.
            if (e.value("dev").toString() != kDev || (dir != "in" && dir != "tcp-in"))
                continue;
            const QJsonObject r = parse(e.value("text").toString());
            if (kOps.contains(r.value("ops").toString()))
                out << r;
        }
        return out;
    }

    // Keeps the order of sending and any repeats, so a program saved twice in one load would make
    // the comparisons fail.
    static QStringList named(const QList<QJsonObject> &requests, const char *ops)
    {
        QStringList out;
        for (const QJsonObject &r : requests) {
            if (r.value("ops").toString() == QLatin1String(ops))
                out << r.value("name").toString();
        }
        return out;
    }

    // The archive loaded as the menu opens it, onto the device, DSP only; the toast at the end.
    QString load(LoadOfflineDevForm *form)
    {
        OfflineData *project = OfflineData::instance();
        project->clear();
        // Set by hand because the test reads the file itself instead of going through the menu.
        // The load is expected to clear it again, which loadsPutEveryProgramBack() checks.
        g_archiveTransfer = true;
        project->loadDevArray(readFile(m_file));
        if (project->deviceCount() != 1)
            return QStringLiteral("no device in the project");
        form->refreshDevList();
        // The device in the file has to be matched with the device of the same id on the network,
        // with no other pair.
        if (form->devMap() != QMap<QString, QString>{{kDev, kDev}})
            return QStringLiteral("not paired");
        auto *params = form->findChild<QListWidget *>(QStringLiteral("parameter_listwidget"));
        for (int i = 0; i < params->count(); ++i) {
            auto *row = qobject_cast<ContentWidgetForm *>(params->itemWidget(params->item(i)));
            // Every other box is switched off, not just this one on, so what an earlier round left
            // ticked does not matter. The check below confirms that the ticked row is the DSP one.
            if (row)
                clickBox(params, row->checkBox(), row->checkBox()->objectName() == QLatin1String("4:0:checkBox"));
        }
        if (form->selectedParams().ip || !form->selectedParams().dsp || form->selectedParams().devName)
            return QStringLiteral("categories not as clicked");
        // Created before the click, so that an end signalled during the click is recorded too.
        QSignalSpy finished(form, &LoadOfflineDevForm::signal_loadFinished);
        // Here the test itself starts the load when the form asks for the loading display. The
        // connection is dropped afterwards because the same form is loaded twice: left in place,
        // it would call startLoad() twice in the second round.
        const QMetaObject::Connection c =
            connect(form, &LoadOfflineDevForm::signal_showLoading, this, [form] { form->startLoad(); });
        QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("loadBt")), Qt::LeftButton);
        // The load may have ended within the click, in which case waiting for another signal would
        // run into the timeout. The last check accepts a signal that was recorded although the
        // wait reported none.
        const bool ended = !finished.isEmpty() || finished.wait(WaitLimits::scaledMs(60000)) || !finished.isEmpty();
        disconnect(c);
        QTest::qWait(100); // the queued reports
        if (!ended)
            return QStringLiteral("the load did not end");
        // The early returns above give plain texts that differ from the success toast, so the
        // caller's comparison fails and prints the reason.
        return form->findChild<MySnackbar *>()->button()->text();
    }

private slots:
    void initTestCase()
    {
        if (!DevsimRun::inBed())
            QSKIP("needs the network test bed (tests/bed/netbed.sh)");
        QVERIFY(m_dir.isValid());
        // Anything written by a relative path lands in the temporary directory.
        QDir::setCurrent(m_dir.path());
        m_file = m_dir.filePath(QStringLiteral("programs.odt"));
        const QStringList ips = DevsimRun::deviceAddresses();
        QVERIFY(!ips.isEmpty());
        QJsonObject dev{{"devId", kDev},
                        {"ip", ips.at(0)},
                        {"name", kDev + QStringLiteral(" box")},
                        {"model", "kvr1616"},
                        {"firmware", "3.1.10"},
                        {"announce", true},
                        {"announceMs", 1000},
                        {"chNumRx", "4"},
                        {"chNumTx", "4"},
                        {"phyChNumRx", "2"},
                        {"phyChNumTx", "2"}};
        dev.insert("dspPrograms",
                   QJsonArray{QJsonObject{{"name", "01_speech"}, {"config", currentProgram("speech")}},
                              QJsonObject{{"name", "07_band"}, {"config", currentProgram("band")}},
                              QJsonObject{{"name", "oldprog"}, {"config", oldProgram()}}});
        // The loads are expected to end by making this program the running one again, with a
        // single loadFromFile.
        dev.insert("dspDefaultFile", "07_band");
        QString error;
        QVERIFY2(m_sim.start({dev}, &error), qPrintable(error));
        // The language is settled before the window is built, and the toasts are compared with
        // translated texts.
        SettingsKeys::writeLanguage(true);
        g_isChinese = true;
        m_window = new MainWindow;
        m_window->show();
        QVERIFY(DevsimRun::waitFor([] { return ready(kDev); }, 30000));
        QTest::qWait(1000); // the start-up queries are done
    }

    void cleanupTestCase()
    {
        // The window goes first, while the simulated device still answers. It is null if the
        // set-up stopped early, which delete accepts.
        delete m_window;
        m_window = nullptr;
        m_sim.stop();
    }

    void exportHoldsEveryProgram()
    {
        SelectParametersForm *form = ExportSteps::openOnlineExport(m_window);
        QListWidget *tree = form->deviceTree();
        bool found = false;
        for (int i = 0; i < tree->count(); ++i) {
            auto *row = qobject_cast<ContentWidgetForm *>(tree->itemWidget(tree->item(i)));
            if (!row)
                continue;
            // The part of the box's name before the first colon is the device id. Rows of other
            // devices are switched off, so that the export covers this one alone.
            const bool mine = row->checkBox()->objectName().section(QLatin1Char(':'), 0, 0) == kDev;
            found = found || mine;
            clickBox(tree, row->checkBox(), mine);
        }
        QVERIFY(found);
        QCOMPARE(form->selectedDevIds(), QStringList{kDev});
        ModalCatcher modal;
        // In place before the click, since a modal dialog opened by it has to be answered while
        // the click is still being handled.
        modal.onFileDialog = [this](QFileDialog *d) { ModalCatcher::chooseFile(d, m_file); };
        DialogAnswerer overwrite;
        QSignalSpy finished(form, &SelectParametersForm::signal_finish);
        QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("export_bt")), Qt::LeftButton);
        QVERIFY(DevsimRun::waitFor([&] { return !finished.isEmpty(); }, WaitLimits::kGenerousMs));
        QCOMPARE(form->findChild<MySnackbar *>()->button()->text(),
                 QCoreApplication::translate("SelectParametersForm", "导出成功"));
        QVERIFY(!form->detailDialog()->hasFailure());
        // The finish signal can come before the form is done exporting, so the form is deleted
        // only once it says it is idle.
        QVERIFY(DevsimRun::waitFor([form] { return !form->isExporting(); }, WaitLimits::kGenerousMs));
        delete form;

        const QMap<QString, QJsonObject> programs = archivedPrograms(readFile(m_file), kDev);
        for (const char *name : {"01_speech", "07_band", "oldprog"})
            QVERIFY2(programs.contains(QLatin1String(name)), qPrintable(QStringList(programs.keys()).join(',')));
        QCOMPARE(programs.value("01_speech").value("customStr").toString(), QStringLiteral("speech"));
        // The old-version program in the current format, its inputs and outputs as the device's.
        QCOMPARE(programs.value("oldprog").value("version").toString(), QStringLiteral("4"));
    }

    // Each load stores the three programs and deletes none; the second ends green too.
    void loadsPutEveryProgramBack()
    {
        // Run on its own, without the export test before it, this one is skipped rather than
        // failed.
        if (!QFile::exists(m_file))
            QSKIP("needs the file of exportHoldsEveryProgram");
        auto *form = new LoadOfflineDevForm(m_window);
        form->show();
        // The second round uses the same form and meets the device as the first round left it,
        // with the programs already stored.
        for (int round = 1; round <= 2; ++round) {
            const int from = m_sim.log().size();
            const QString toast = load(form);
            QVERIFY2(!g_archiveTransfer, qPrintable(QString::number(round)));
            QCOMPARE(toast, QCoreApplication::translate("LoadOfflineDevForm", "加载成功"));
            QVERIFY2(!form->detailDialog()->hasFailure(), qPrintable(form->detailDialog()->textEdit()->toPlainText()));
            const QList<QJsonObject> sent = programRequests(from);
            QCOMPARE(named(sent, "deleteFile"), QStringList());
            QStringList saved = named(sent, "saveConfigToFile");
            // The order in which programs are stored is not part of what is tested; which ones,
            // and how often, is.
            saved.sort();
            QCOMPARE(saved, (QStringList{"01_speech", "07_band", "oldprog"}));
            QCOMPARE(named(sent, "loadFromFile"), QStringList{"07_band"});
        }
        delete form;
    }

    // A file without one of the device's programs (as an earlier export wrote it): the load
    // leaves that program on the device and names it.
    void loadKeepsAProgramTheFileLacks()
    {
        if (!QFile::exists(m_file))
            QSKIP("needs the file of exportHoldsEveryProgram");
        QJsonObject archive = parse(readFile(m_file));
        QJsonArray devices = archive.value("devArray").toArray();
        QJsonObject dev = devices.at(0).toObject();
        QJsonObject dsp = dev.value("dsp").toObject();
        QJsonArray kept;
        for (const QJsonValue &p : dsp.value("dspArr").toArray()) {
            if (p.toObject().value("name").toString() != QLatin1String("oldprog"))
                kept.append(p);
        }
        // Qt's JSON values are copies, so the shortened list has to be put back level by level:
        // into the DSP part, the device, the device list and then the archive.
        dsp.insert("dspArr", kept);
        dev.insert("dsp", dsp);
        devices.replace(0, dev);
        archive.insert("devArray", devices);
        {
            // The inner block closes the file, and so flushes it, before load() reads it. The
            // shared archive holds two programs from here on, so a test that needs all three has
            // to come earlier.
            QFile f(m_file);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(QJsonDocument(archive).toJson(QJsonDocument::Compact));
        }
        auto *form = new LoadOfflineDevForm(m_window);
        form->show();
        const int from = m_sim.log().size();
        QCOMPARE(load(form), QCoreApplication::translate("LoadOfflineDevForm", "加载成功"));
        const QList<QJsonObject> sent = programRequests(from);
        QCOMPARE(named(sent, "deleteFile"), QStringList());
        QStringList saved = named(sent, "saveConfigToFile");
        saved.sort();
        QCOMPARE(saved, (QStringList{"01_speech", "07_band"}));
        const QString log = form->detailDialog()->textEdit()->toPlainText();
        // The load still counts as a success; the detail log is where the user learns which
        // program was left alone.
        QVERIFY2(log.contains("oldprog"), qPrintable(log));
        delete form;
    }
};

QTEST_MAIN(TestProgramArchiveE2e)
#include "tst_programarchive_e2e.moc"
