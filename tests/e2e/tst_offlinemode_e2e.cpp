// Offline mode through the main window, in the network test bed (so that leaving offline mode picks
// the bed's adapter): entering moves the receive thread to 127.0.0.1 and reads "config.dt", leaving
// closes the project's device windows only (asking first about custom DSP edits not saved in
// them), a device survives a leave with "save" and the next
// entry, the leave prompt's answers, a broken "config.dt" kept aside, no second save while one runs,
// and the import's checks.
//
// The test runs in a copy of the program folder (offline mode switched on there), with HOME and the
// working folder in a temporary folder, so "config.dt", "UserConfig.ini" and "./Config.ini" are its
// own.
//
// Screenshots under Xvfb: TL_SCREENSHOT=<png stem> with QT_QPA_PLATFORM=xcb runs
// screenshotOfflineMode (Chinese and English), which otherwise skips.

#include "app/appglobals.h"
#include "bedfixture.h"
#include "core/appmode.h"
#include "core/devmodellists.h"
#include "core/deviceregistry.h"
#include "core/mythread.h"
#include "devicewindow/devwin.h"
#include "dialoganswerer.h"
#include "dsp/diagram/dspdiagramform.h"
#include "dspwindowbed.h"
#include "editsquestionanswerer.h"
#include "devicewindow/devicewindow.h"
#include "dsp/mixer/channel.h"
#include "dsp/mixer/dspinchannelform.h"
#include "dsp/mixer/formchannel.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/model/cinputchannel.h"
#include "dsp/window/devdspdialog.h"
#include "dsp/window/devdspdialogform.h"
#include "mainwindow.h"
#include "modalcatcher.h"
#include "offline/adddevform.h"
#include "offline/autosavefile.h"
#include "offline/customdevlistwidget.h"
#include "offline/formadddev.h"
#include "offline/formcustomcontextmenu.h"
#include "offline/formcustomlistwidget.h"
#include "offline/loadofflinedevform.h"
#include "offline/offlinecatalogue.h"
#include "offline/offlinedata.h"
#include "offline/offlinetips.h"
#include "offline/selectparametersform.h"
#include "platform/fontsubstitutes.h"
#include "shell/appstartup.h"
#include "shell/loadingform.h"
#include "shell/mysnackbar.h"
#include "shell/detaildialog.h"
#include "shell/topmenuform.h"
#include "waitlimits.h"
#include "widgetwalk.h"

#include <QCheckBox>
#include <QCursor>
#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QMenu>
#include <QWindow>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>

#include <sched.h>
#include <sys/mount.h>

namespace {

constexpr uint32_t kLoopback = 0x7f000001u;
constexpr uint32_t kBedAddress = 0xC0000201u; // 192.0.2.1, the controller's side of the bed
const QString kOnline = QStringLiteral("SB-0101");

QString mainText(const char *source)
{
    return QCoreApplication::translate("MainWindow", source);
}

QString menuText(const char *source)
{
    return QCoreApplication::translate("TopMenuForm", source);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The saves the top menu reports, and saves cut short by the project going away.
std::atomic<int> g_saves{0};
std::atomic<int> g_cutShort{0};
QtMessageHandler g_previousHandler = nullptr;

void countSaves(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (text.startsWith(QLatin1String("saveToFile execution time:")))
        ++g_saves;
    if (text.startsWith(QLatin1String("save cut short")))
        ++g_cutShort;
    if (g_previousHandler)
        g_previousHandler(type, context, text);
}

QStringList projectIds()
{
    QStringList ids;
    for (const Device_t *dev : *OfflineData::instance()->deviceList())
        ids << dev->devId;
    return ids;
}

// Set when this process has a mount namespace of its own (made at start, as root), where the test
// may mount a small file system over its documents folder; it goes with the process.
bool g_ownMounts = false;

// The device objects of an archive file, by id.
QMap<QString, QJsonObject> archiveDevices(const QString &path)
{
    QMap<QString, QJsonObject> devices;
    const QJsonArray list = QJsonDocument::fromJson(readFile(path)).object().value("devArray").toArray();
    for (const QJsonValue &v : list) {
        const QJsonObject o = v.toObject();
        devices.insert(o.value("devDetail").toObject().value("devId").toString(), o);
    }
    return devices;
}

QString nameIn(const QJsonObject &device)
{
    return device.value("devDetail").toObject().value("devName").toString();
}

QString firstRxNameIn(const QJsonObject &device)
{
    return device.value("devDetail")
        .toObject()
        .value("channelData")
        .toObject()
        .value("rxChNameList")
        .toArray()
        .first()
        .toString();
}

QStringList archiveIds(const QString &path)
{
    QStringList ids;
    for (const ArchiveDeviceEntry &e : OfflineData::listArchiveDevices(QString::fromUtf8(readFile(path))))
        ids << e.devId;
    return ids;
}

} // namespace

class TestOfflineModeE2e : public QObject
{
    Q_OBJECT

private:
    DevsimRun m_sim;
    MainWindow *m_window = nullptr;
    QString m_catalogueEntry;
    QStringList m_catalogueDsp;
    // A model that keeps DSP configurations in a project.
    QString m_dspEntry;
    QStringList m_dspConfigs;
    // A small file system mounted over the documents folder by a test; unmounted in cleanup.
    QString m_mounted;

    TopMenuForm *menu() const { return m_window->topMenuForm(); }

    // The user opens the project device id's window, its DSP window and the custom editor, and
    // adds a compressor at the first input's first "+": the editor then holds an unsaved edit.
    void addBlockInCustomEditor(const QString &id, QPointer<DevWin> *winOut, DspDiagramForm **pageOut)
    {
        m_window->slot_showDevWindow(id);
        QPointer<DevWin> win = m_window->devWindow(id);
        QVERIFY(win);
        *winOut = win;
        QPushButton *dspButton = win->deviceWindow()->form().dsp_bt;
        // The window fills its pages from the project (the DSP window among them) after showing.
        QTRY_VERIFY_WITH_TIMEOUT(dspButton->isVisible() && win->deviceWindow()->dspWindow(),
                                 WaitLimits::generousMs());
        QTest::mouseClick(dspButton, Qt::LeftButton);
        DspDiagramForm *page = win->deviceWindow()->dspWindow()->form().pg_diagram;
        *pageOut = page;
        QTRY_VERIFY_WITH_TIMEOUT(page->dspData() && page->diy_bt->isVisibleTo(page), WaitLimits::generousMs());
        QTest::mouseClick(page->diy_bt, Qt::LeftButton);
        QPushButton *plus = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((plus = page->findChild<QPushButton *>(QStringLiteral("addButton:In:0:0"))) &&
                                     plus->isVisibleTo(page),
                                 WaitLimits::generousMs());
        QTest::mouseClick(plus, Qt::LeftButton);
        QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("compress_bt")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(page->hasUnsavedCustomEdits(), WaitLimits::generousMs());
    }

    // Adds to the project a model whose custom editor is offered (not one of the large matrices)
    // and reloads the project; null when the catalogue has none.
    Device_t *addCustomEditableDevice() const
    {
        OfflineData *project = OfflineData::instance();
        Device_t *dev = nullptr;
        for (const CatalogueType &type : OfflineCatalogue().loadCatalogue())
            for (const CatalogueModel &model : type.models) {
                if (dev)
                    break;
                std::unique_ptr<Device_t> d(project->createOfflineDevice(model.handOnText, model.dspTexts));
                if (OfflineData::modelKeepsDsp(d->model) && !d->dspConfigList.isEmpty() &&
                    !DevModelLists::isLargeMatrixCode(d->model))
                    dev = d.release();
            }
        if (!dev)
            return nullptr;
        project->insertDevice(dev, project->deviceCount());
        menu()->reloadOfflineProject();
        return dev;
    }
    QPushButton *button(const char *name) const
    {
        return menu()->findChild<QPushButton *>(QLatin1String(name));
    }
    QString configPath() const { return AutosaveFile::defaultPath(); }

    // Enters offline mode, answering both questions.
    void enter(DialogAnswerer &answerer, bool loadLast)
    {
        answerer.answers = {true, loadLast};
        button("pbEnterOffline")->click();
    }

    // The interface in the language, for the screenshots' file names ("-chs" or "-en").
    QString switchLanguage(bool chinese)
    {
        if (chinese)
            menu()->on_chinese_bt_clicked();
        else
            menu()->on_english_bt_clicked();
        return chinese ? QStringLiteral("-chs") : QStringLiteral("-en");
    }

    // Presses the leave button with the given prompt answer and confirmation.
    void leave(DialogAnswerer &answerer, DialogAnswerer::TipsAnswer tips, bool confirm = true)
    {
        answerer.tipsAnswers = {tips};
        answerer.answers = {confirm};
        button("pbOffline")->click();
    }

    // One tick of the autosave timer, as its 30 s would give it; the timer gets its 30 s back.
    void autosaveTick()
    {
        QTimer *timer = menu()->autoSaveTimerForTest();
        QSignalSpy ticked(timer, &QTimer::timeout);
        timer->start(1);
        QVERIFY(ticked.wait(WaitLimits::generousMs()));
        timer->stop();
        menu()->updateAutoSaveTimer();
    }

    QStringList keptBeside() const
    {
        return QFileInfo(configPath()).absoluteDir().entryList({QStringLiteral("config-*.dt")}, QDir::Files);
    }

    void removeKeptBeside()
    {
        QDir folder = QFileInfo(configPath()).absoluteDir();
        for (const QString &name : keptBeside())
            QVERIFY(folder.remove(name));
    }

    QString addDevice()
    {
        OfflineData *project = OfflineData::instance();
        Device_t *dev = project->createOfflineDevice(m_catalogueEntry, m_catalogueDsp);
        project->insertDevice(dev, project->deviceCount());
        return dev->devId;
    }

    // A device of the DSP model, added as the add dialog does (it shows in the list).
    QString addDspDevice()
    {
        OfflineData *project = OfflineData::instance();
        Device_t *dev = project->createOfflineDevice(m_dspEntry, m_dspConfigs);
        project->insertDevice(dev, project->deviceCount());
        menu()->reloadOfflineProject();
        return dev->devId;
    }

    // The user's names, as the device window's settings and the volume page set them offline.
    void rename(const QString &devId, const QString &name, const QString &firstRx)
    {
        Device_t *dev = getOfflineDevice(devId);
        QVERIFY(dev);
        QVERIFY(!dev->rxChNameList.isEmpty());
        dev->devName = name;
        dev->rxChNameList[0] = firstRx;
        menu()->refreshDevName(devId);
    }

    // Confirms the open parameter dialog with these parameter rows ("title:content") unticked.
    void confirmWithUnticked(const QStringList &rows, const QString &file = QString())
    {
        SelectParametersForm *dialog = menu()->parametersForm();
        QVERIFY(dialog && dialog->isVisible());
        for (const QString &row : rows) {
            auto *box = dialog->findChild<QCheckBox *>(row + QStringLiteral(":checkBox"));
            QVERIFY2(box && box->isChecked(), qPrintable(row));
            box->click();
            QVERIFY(!box->isChecked());
        }
        ModalCatcher catcher;
        if (!file.isEmpty())
            catcher.onFileDialog = [&](QFileDialog *d) { ModalCatcher::chooseFile(d, file); };
        QSignalSpy finished(dialog, &SelectParametersForm::signal_finish);
        QSignalSpy imported(dialog, &SelectParametersForm::signal_import);
        dialog->findChild<QPushButton *>(QStringLiteral("export_bt"))->click();
        QVERIFY(DevsimRun::waitFor([&] { return !finished.isEmpty() || !imported.isEmpty(); },
                                   WaitLimits::kGenerousMs));
    }


    // An entry of the drop-down menu, chosen with the mouse as the user does.
    void fromMenu(int entry)
    {
        bool chosen = false;
        QTimer chooser;
        connect(&chooser, &QTimer::timeout, this, [&] {
            auto *popup = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (chosen || popup != menu()->dropMenu() || !popup->isVisible())
                return;
            chosen = true;
            QTest::mouseClick(menu()->menuButtons().at(entry), Qt::LeftButton);
            if (popup->isVisible())
                popup->close();
        });
        chooser.start(20);
        QTest::mouseClick(button("pbMenu"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(chosen, WaitLimits::generousMs());
    }

    // Where the user's pointer meets w, in its window.
    static QPoint centreIn(QWidget *window, QWidget *w)
    {
        return window->mapFromGlobal(w->mapToGlobal(w->rect().center()));
    }

    // The main window's own title bar (moved, minimised and closed with a panel open too).
    QWidget *titleBar() const
    {
        QWidget *central =
            m_window->findChild<QWidget *>(QStringLiteral("centralwidget"), Qt::FindDirectChildrenOnly);
        return central ? central->findChild<QWidget *>(QStringLiteral("title_widget"), Qt::FindDirectChildrenOnly)
                       : nullptr;
    }

    // An archive of one device of the catalogue's first model, as the user saved it once.
    QString archiveOfOneDevice(const QString &name)
    {
        OfflineData scratch;
        Device_t *dev = scratch.createOfflineDevice(m_catalogueEntry, m_catalogueDsp);
        scratch.insertDevice(dev, 0);
        const QString file = QDir::current().filePath(name);
        return scratch.saveToFile(file) ? file : QString();
    }

    // The toast a panel shows in its own band.
    static QString toastOf(QWidget *panel)
    {
        auto *bar = panel->findChild<MySnackbar *>();
        return bar && bar->isVisible() ? bar->button()->text() : QString();
    }

private slots:
    void initTestCase()
    {
        if (!DevsimRun::inBed())
            QSKIP("needs the network test bed (tests/bed/netbed.sh)");
        g_previousHandler = qInstallMessageHandler(countSaves);
        // One model of the shipped catalogue (in this copy of the program folder).
        for (const CatalogueType &type : OfflineCatalogue().loadCatalogue()) {
            for (const CatalogueModel &model : type.models) {
                if (m_catalogueEntry.isEmpty()) {
                    m_catalogueEntry = model.handOnText;
                    m_catalogueDsp = model.dspTexts;
                }
            }
        }
        QVERIFY(!m_catalogueEntry.isEmpty());
        OfflineData scratch;
        for (const CatalogueType &type : OfflineCatalogue().loadCatalogue()) {
            for (const CatalogueModel &model : type.models) {
                std::unique_ptr<Device_t> dev(scratch.createOfflineDevice(model.handOnText, model.dspTexts));
                if (m_dspEntry.isEmpty() && OfflineData::modelKeepsDsp(dev->model) && dev->chNumRx > 0 &&
                    !dev->dspConfigList.isEmpty()) {
                    m_dspEntry = model.handOnText;
                    m_dspConfigs = model.dspTexts;
                }
            }
        }
        QVERIFY(!m_dspEntry.isEmpty());
        QVERIFY(!QFile::exists(configPath()));
        const QStringList ips = DevsimRun::deviceAddresses();
        QVERIFY(!ips.isEmpty());
        QString error;
        QVERIFY2(m_sim.start({QJsonObject{{"devId", kOnline},
                                          {"ip", ips.first()},
                                          {"name", "Stage box"},
                                          {"model", "kvr232"},
                                          {"announce", true},
                                          {"announceMs", 1000}}},
                             &error),
                 qPrintable(error));

        // Pictures are taken at the screen's own scale (or TL_SCREEN's), as the program sizes itself.
        if (!qEnvironmentVariableIsEmpty("TL_SCREENSHOT")) {
            AppStartup::applyScreenScale();
            installFontSubstitutes();
        }
        m_window = new MainWindow;
        m_window->show();
        QTRY_COMPARE_WITH_TIMEOUT(g_boundIp.load(), kBedAddress, WaitLimits::generousMs());
        QVERIFY(button("pbEnterOffline")->isVisible());
    }

    void cleanup()
    {
        // Every test ends online.
        if (m_window && g_workMode == 3)
            m_window->exitOfflineMode();
        if (!m_mounted.isEmpty()) {
            QVERIFY2(::umount2(m_mounted.toLocal8Bit().constData(), MNT_DETACH) == 0, strerror(errno));
            m_mounted.clear();
        }
    }

    void cleanupTestCase()
    {
        delete m_window;
        m_window = nullptr;
        m_sim.stop();
        qInstallMessageHandler(g_previousHandler);
    }

    void enteringUsesLoopbackAndCreatesAnEmptyProject()
    {
        DialogAnswerer answerer;
        enter(answerer, true);
        // A fresh home has no saved project to offer.
        QCOMPARE(answerer.questions, QStringList({mainText("是否进入离线模式？")}));
        QVERIFY(MainWindow::loadLastSavedQuestion().startsWith(mainText("是否加载上次保存？")));
        QCOMPARE(g_workMode, 3);
        QTRY_COMPARE_WITH_TIMEOUT(g_boundIp.load(), kLoopback, WaitLimits::generousMs());
        QVERIFY(!m_window->adapterCheckTimer()->isActive());
        QVERIFY(QFile::exists(configPath()));
        QCOMPARE(readFile(configPath()), QByteArray());
        QCOMPARE(OfflineData::instance()->deviceCount(), 0);
        QVERIFY(menu()->autoSaveTimerForTest()->isActive());
        QVERIFY(menu()->addDeviceForm());
        QVERIFY(button("pbOffline")->isVisible());
        QVERIFY(!button("pbEnterOffline")->isVisible());

        // Leaving reverses every step.
        leave(answerer, DialogAnswerer::DontSave);
        QCOMPARE(g_workMode, 0);
        QTRY_COMPARE_WITH_TIMEOUT(g_boundIp.load(), kBedAddress, WaitLimits::generousMs());
        QVERIFY(m_window->adapterCheckTimer()->isActive());
        QVERIFY(!menu()->autoSaveTimerForTest()->isActive());
        QVERIFY(!g_offlineData.load());
        QVERIFY(button("pbEnterOffline")->isVisible());
        QVERIFY(!button("pbOffline")->isVisible());
    }

    void declinedEntryChangesNothing()
    {
        DialogAnswerer answerer;
        answerer.answers = {false};
        button("pbEnterOffline")->click();
        QCOMPARE(answerer.questions.size(), 1);
        QCOMPARE(g_workMode, 0);
        QCOMPARE(g_boundIp.load(), kBedAddress);
        QVERIFY(m_window->adapterCheckTimer()->isActive());
    }

    void projectWindowsCloseOnLeavingOthersStay()
    {
        QVERIFY(DevsimRun::waitFor([] { return !getDevDetail(kOnline).devId.isEmpty(); },
                                   WaitLimits::kGenerousMs));
        m_window->slot_showDevWindow(kOnline);
        QPointer<DevWin> online = m_window->devWindow(kOnline);
        QVERIFY(online);

        DialogAnswerer answerer;
        enter(answerer, false);
        const QString id = addDevice();
        m_window->slot_showDevWindow(id);
        QPointer<DevWin> offline = m_window->devWindow(id);
        QVERIFY(offline);
        QVERIFY(online);

        leave(answerer, DialogAnswerer::DontSave);
        QCOMPARE(g_workMode, 0);
        QTRY_VERIFY_WITH_TIMEOUT(offline.isNull(), WaitLimits::generousMs());
        QVERIFY(online);
        QCOMPARE(m_window->openDeviceIds(), QStringList{kOnline});
        online->close();
        QTRY_VERIFY_WITH_TIMEOUT(online.isNull(), WaitLimits::generousMs());
    }

    // Leaving closes the project's device windows: custom DSP edits not saved in one are asked
    // about after the leave prompt, for either answer (Yes/No, Enter decides nothing); No stays
    // offline with the window and its edits, Yes leaves.
    void leavingAsksAboutUnsavedCustomEdits()
    {
        DialogAnswerer answerer;
        enter(answerer, false);
        Device_t *dev = addCustomEditableDevice();
        QVERIFY(dev);
        const QString id = dev->devId;
        QPointer<DevWin> win;
        DspDiagramForm *page = nullptr;
        addBlockInCustomEditor(id, &win, &page);
        if (QTest::currentTestFailed())
            return;
        const QString question = QCoreApplication::translate(
            "CustomEditsQuestion",
            "DSP自定义编辑的修改尚未保存，退出离线模式将关闭设备窗口并丢弃这些修改。是否退出离线模式？");
        for (const DialogAnswerer::TipsAnswer tips : {DialogAnswerer::DontSave, DialogAnswerer::Save}) {
            EditsQuestionAnswerer edits;
            edits.answers << false;
            answerer.clear();
            answerer.tipsAnswers = {tips};
            answerer.answers = {true};
            QTest::mouseClick(button("pbOffline"), Qt::LeftButton);
            QCOMPARE(edits.texts, QStringList{question});
            QCOMPARE(g_workMode, 3);
            QVERIFY(button("pbOffline")->isVisible());
            QVERIFY(win && m_window->devWindow(id) == win);
            QVERIFY(page->hasUnsavedCustomEdits());
        }
        EditsQuestionAnswerer edits;
        edits.answers << true;
        answerer.clear();
        answerer.tipsAnswers = {DialogAnswerer::DontSave};
        answerer.answers = {true};
        QTest::mouseClick(button("pbOffline"), Qt::LeftButton);
        QCOMPARE(edits.texts, QStringList{question});
        QCOMPARE(g_workMode, 0);
        QTRY_VERIFY_WITH_TIMEOUT(win.isNull(), WaitLimits::generousMs());
    }

    // Offline, with the custom editor open and a block added, the mixer page mutes input 1 and
    // the matrix page turns a crosspoint on: back on the diagram, the editor's rows show both, and
    // its working copy holds them with the block.
    void customEditorRowsFollowTheOtherPages()
    {
        DialogAnswerer answerer;
        enter(answerer, false);
        Device_t *dev = addCustomEditableDevice();
        QVERIFY(dev);
        const QString id = dev->devId;
        QPointer<DevWin> win;
        DspDiagramForm *page = nullptr;
        addBlockInCustomEditor(id, &win, &page);
        if (QTest::currentTestFailed())
            return;
        DevDspDialog *dsp = win->deviceWindow()->dspWindow();

        QTest::mouseClick(dsp->form().pb_channelvoice, Qt::LeftButton);
        Channel *channels = dsp->form().pg_channelvoice;
        QTRY_VERIFY_WITH_TIMEOUT(channels->inChannel()->strips().size() >= 2, WaitLimits::generousMs());
        CDeviceDspData *held = page->dspData();
        QTest::mouseClick(channels->inChannel()->strips().at(1)->getMuteBt(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(held->getInputChannels().at(1)->isMute(), WaitLimits::generousMs());

        QTest::mouseClick(dsp->form().pb_diagram, Qt::LeftButton);
        auto *muted = page->findChild<QPushButton *>(QStringLiteral("muteBt:In:1"));
        auto *plain = page->findChild<QPushButton *>(QStringLiteral("muteBt:In:0"));
        QVERIFY(muted && plain);
        QTRY_VERIFY_WITH_TIMEOUT(muted->styleSheet() != plain->styleSheet(), WaitLimits::generousMs());
        QVERIFY(page->hasWorkingCopy());
        QCOMPARE(DspWindowBed::shownBlocks(page, true, 0), 1);

        answerer.clear();
        EditsQuestionAnswerer edits;
        edits.answers << true;
        answerer.tipsAnswers = {DialogAnswerer::DontSave};
        answerer.answers = {true};
        QTest::mouseClick(button("pbOffline"), Qt::LeftButton);
        QCOMPARE(g_workMode, 0);
        QTRY_VERIFY_WITH_TIMEOUT(win.isNull(), WaitLimits::generousMs());
    }

    void savedDeviceSurvivesLeavingAndEnteringAgain()
    {
        DialogAnswerer answerer;
        enter(answerer, true);
        const QString id = addDevice();

        answerer.clear();
        leave(answerer, DialogAnswerer::Save);
        QCOMPARE(answerer.tips, QStringList{menuText("是否保存并退出离线模式？")});
        QVERIFY(answerer.questions.isEmpty()); // no confirmation after "save"
        QCOMPARE(g_workMode, 0);
        QCOMPARE(archiveIds(configPath()), QStringList{id});

        enter(answerer, true);
        QCOMPARE(projectIds(), QStringList{id});
        // Without loading, the next entry starts empty; the file keeps the device until a save.
        leave(answerer, DialogAnswerer::DontSave);
        enter(answerer, false);
        QCOMPARE(projectIds(), QStringList());
        QCOMPARE(archiveIds(configPath()), QStringList{id});
    }

    void leavePromptAnswers_data()
    {
        QTest::addColumn<int>("tips");
        QTest::addColumn<QList<bool>>("confirm");
        QTest::addColumn<bool>("staysOffline");
        QTest::newRow("closed") << int(DialogAnswerer::Close) << QList<bool>() << true;
        QTest::newRow("don't save, then cancel")
            << int(DialogAnswerer::DontSave) << QList<bool>{false} << true;
        QTest::newRow("don't save, then OK") << int(DialogAnswerer::DontSave) << QList<bool>{true} << false;
    }

    void leavePromptAnswers()
    {
        QFETCH(int, tips);
        QFETCH(QList<bool>, confirm);
        QFETCH(bool, staysOffline);
        DialogAnswerer answerer;
        enter(answerer, false);
        const QString id = addDevice();
        const QByteArray before = readFile(configPath());

        answerer.clear();
        answerer.tipsAnswers = {DialogAnswerer::TipsAnswer(tips)};
        answerer.answers = confirm;
        button("pbOffline")->click();
        QCOMPARE(answerer.tips.size(), 1);
        // Only "don't save" asks again.
        QCOMPARE(answerer.questions.size(), confirm.size());
        if (!confirm.isEmpty())
            QCOMPARE(answerer.questions.first(), menuText("是否不保存并退出离线模式？"));
        QCOMPARE(g_workMode == 3, staysOffline);
        if (staysOffline) {
            QCOMPARE(projectIds(), QStringList{id});
            QCOMPARE(g_boundIp.load(), kLoopback);
        }
        // Nothing was saved.
        QCOMPARE(readFile(configPath()), before);
    }

    void brokenAutosaveIsKeptAsideAndTheProjectStartsEmpty()
    {
        const QByteArray broken = R"({"devArray":[{"devDetail":{"devId":"PYX2-1")";
        QVERIFY(writeFile(configPath(), broken));
        DialogAnswerer answerer;
        enter(answerer, true);
        QCOMPARE(g_workMode, 3);
        QCOMPARE(answerer.messages.size(), 1);
        QCOMPARE(OfflineData::instance()->deviceCount(), 0);
        QVERIFY(button("pbOffline")->isVisible());

        QDir folder = QFileInfo(configPath()).absoluteDir();
        const QStringList aside = folder.entryList({QStringLiteral("config-*.dt")}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QCOMPARE(readFile(folder.filePath(aside.first())), broken);
        QVERIFY(answerer.messages.first().contains(aside.first()));
        QVERIFY(!QFile::exists(configPath()));

        // The next save writes the (empty) project; the kept file stays.
        menu()->on_action_save_clicked();
        QVERIFY(OfflineData::checkFile(QString::fromUtf8(readFile(configPath()))));
        QCOMPARE(readFile(folder.filePath(aside.first())), broken);
        QVERIFY(folder.remove(aside.first()));
    }

    // Parts of a device beyond what it can hold are left out, and the user is told once which
    // devices lost some; a file above the archive limit is not read at all but kept aside.
    void cutAndOversizedAutosavesAreReported()
    {
        const QByteArray cut =
            R"({"devArray":[{"devDetail":{"devId":"A-1","chNumRx":"1","channelData":{"rxChNameList":["a"]}},)"
            R"("devRoute":{}},{"devDetail":{"devId":"B-2","chNumRx":"1","channelData":{"rxChNameList":["a","b"]}},)"
            R"("devRoute":{}}],"guiVersion":""})";
        QVERIFY(writeFile(configPath(), cut));
        DialogAnswerer answerer;
        enter(answerer, true);
        QCOMPARE(projectIds(), (QStringList{"A-1", "B-2"}));
        QCOMPARE(answerer.messages.size(), 1);
        QVERIFY(answerer.messages.first().contains(QLatin1String("B-2")));
        QVERIFY(!answerer.messages.first().contains(QLatin1String("A-1")));
        QCOMPARE(getOfflineDevice(QStringLiteral("B-2"))->rxChNameList, QStringList{"a"});
        leave(answerer, DialogAnswerer::DontSave);

        {
            QFile big(configPath());
            QVERIFY(big.open(QIODevice::WriteOnly));
            QVERIFY(big.resize(OfflineData::kMaxArchiveFileBytes + 1)); // sparse
        }
        answerer.clear();
        enter(answerer, true);
        QCOMPARE(g_workMode, 3);
        QCOMPARE(OfflineData::instance()->deviceCount(), 0);
        QCOMPARE(answerer.messages.size(), 1);
        QDir folder = QFileInfo(configPath()).absoluteDir();
        const QStringList aside = folder.entryList({QStringLiteral("config-*.dt")}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QVERIFY(answerer.messages.first().contains(QDir::toNativeSeparators(configPath())));
        QVERIFY(answerer.messages.first().contains(aside.first()));
        QCOMPARE(QFileInfo(folder.filePath(aside.first())).size(), OfflineData::kMaxArchiveFileBytes + 1);
        QVERIFY(folder.remove(aside.first()));
    }

    // Every row and window finds its device by id: a repeated id is loaded under a new one, and the
    // message names both.
    void repeatedIdsInTheAutosaveAreRenamedAndReported()
    {
        const QByteArray repeated =
            R"({"devArray":[{"devDetail":{"devId":"KVR208-1","devModel":"KVR208"},"devRoute":{}},)"
            R"({"devDetail":{"devId":"KVR208-1","devModel":"KVR208"},"devRoute":{}},)"
            R"({"devDetail":{"devId":"KVR208-2","devModel":"KVR208"},"devRoute":{}}],"guiVersion":""})";
        QVERIFY(writeFile(configPath(), repeated));
        DialogAnswerer answerer;
        enter(answerer, true);
        QCOMPARE(projectIds(), (QStringList{"KVR208-1", "KVR208-3", "KVR208-2"}));
        QCOMPARE(answerer.messages.size(), 1);
        QVERIFY2(answerer.messages.first().contains(QStringLiteral("KVR208-1 \u2192 KVR208-3")),
                 qPrintable(answerer.messages.first()));
        leave(answerer, DialogAnswerer::DontSave);
    }

    void autosaveTickDuringASaveIsSkipped()
    {
        DialogAnswerer answerer;
        enter(answerer, false);
        QStringList ids;
        for (int i = 0; i < 8; ++i)
            ids << addDevice();

        // Every tick of a 1 ms timer falls inside the save (the save lets events through after
        // each device); the timer stops itself after three.
        QTimer *timer = menu()->autoSaveTimerForTest();
        int ticks = 0;
        int ticksWhileSaving = 0;
        const QMetaObject::Connection c = connect(timer, &QTimer::timeout, this, [&] {
            ++ticks;
            ticksWhileSaving += menu()->saving() ? 1 : 0;
            if (ticks == 3)
                timer->stop();
        });
        g_saves = 0;
        timer->start(1);
        menu()->on_action_save_clicked();
        QTest::qWait(50);
        disconnect(c);
        QCOMPARE(ticks, 3);
        QCOMPARE(ticksWhileSaving, 3);
        QCOMPARE(g_saves.load(), 1);
        QCOMPARE(archiveIds(configPath()), ids);
        menu()->updateAutoSaveTimer();
    }

    void leaveWithSaveDuringASaveWaitsForIt()
    {
        DialogAnswerer answerer;
        enter(answerer, false);
        QStringList ids;
        for (int i = 0; i < 6; ++i)
            ids << addDevice();
        g_saves = 0;
        g_cutShort = 0;
        // The leave button is pressed while the autosave runs.
        answerer.tipsAnswers = {DialogAnswerer::Save};
        QTimer::singleShot(15, this, [this] { button("pbOffline")->click(); });
        menu()->on_action_save_clicked();
        QTRY_COMPARE_WITH_TIMEOUT(g_workMode, 0, WaitLimits::generousMs());
        QCOMPARE(answerer.tips.size(), 1);
        // The running save ended whole, then the leave saved once more and left.
        QCOMPARE(g_cutShort.load(), 0);
        QCOMPARE(g_saves.load(), 2);
        QCOMPARE(archiveIds(configPath()), ids);
    }

    // An export through the list's button with boxes unticked shapes that file only: the autosave
    // and "save and leave" after it still write the user's names and DSP configurations.
    void exportWithBoxesUntickedLeavesLaterSavesWhole()
    {
        DialogAnswerer answerer;
        enter(answerer, false);
        const QString stage = addDspDevice();
        const QString other = addDspDevice();
        rename(stage, QStringLiteral("StageLeft"), QStringLiteral("Kick"));
        if (QTest::currentTestFailed())
            return;
        menu()->on_action_save_clicked();
        QCOMPARE(nameIn(archiveDevices(configPath()).value(stage)), QStringLiteral("StageLeft"));

        button("export_bt")->click();
        const QString file = QDir::current().filePath(QStringLiteral("unticked.odt"));
        confirmWithUnticked({QStringLiteral("0:0"), QStringLiteral("0:1"), QStringLiteral("4:0")}, file);
        if (QTest::currentTestFailed())
            return;
        // The exported file follows the choice.
        const QJsonObject exported = archiveDevices(file).value(stage);
        QCOMPARE(nameIn(exported), stage);
        QVERIFY(firstRxNameIn(exported) != QLatin1String("Kick"));
        QVERIFY(!exported.contains("dsp"));
        QCOMPARE(archiveDevices(file).keys(), (QStringList{stage, other}));

        // The project's saves do not: the autosave, then "save and leave".
        for (const bool leaving : {false, true}) {
            if (leaving)
                leave(answerer, DialogAnswerer::Save);
            else
                menu()->on_action_save_clicked();
            const QJsonObject saved = archiveDevices(configPath()).value(stage);
            QCOMPARE(nameIn(saved), QStringLiteral("StageLeft"));
            QCOMPARE(firstRxNameIn(saved), QStringLiteral("Kick"));
            QVERIFY(saved.contains("dsp"));
            QVERIFY(archiveDevices(configPath()).value(other).contains("dsp"));
        }
        QCOMPARE(g_workMode, 0);

        // The next load of the autosave gives the names back.
        enter(answerer, true);
        QCOMPARE(getOfflineDevice(stage)->devName, QStringLiteral("StageLeft"));
        QCOMPARE(getOfflineDevice(stage)->rxChNameList.value(0), QStringLiteral("Kick"));
        QVERIFY(!getOfflineDevice(stage)->dspConfigList.isEmpty());
    }

    // An import with name and DSP unticked takes the defaults for those from the file; what the user
    // does afterwards is saved like any other work.
    void importWithBoxesUntickedDecidesOnlyWhatIsTaken()
    {
        DialogAnswerer answerer;
        ModalCatcher catcher;
        enter(answerer, false);
        const QString id = addDspDevice();
        rename(id, QStringLiteral("FromFile"), QStringLiteral("FileKick"));
        const QString file = QDir::current().filePath(QStringLiteral("import.odt"));
        QVERIFY(OfflineData::instance()->saveToFile(file));

        catcher.onFileDialog = [&](QFileDialog *d) { ModalCatcher::chooseFile(d, file); };
        button("import_bt")->click();
        confirmWithUnticked({QStringLiteral("0:0"), QStringLiteral("4:0")});
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE_WITH_TIMEOUT(projectIds(), QStringList{id}, WaitLimits::generousMs());
        Device_t *dev = getOfflineDevice(id);
        // Not taken from the file: the defaults.
        QCOMPARE(dev->devName, id);
        QCOMPARE(dev->rxChNameList.value(0), QStringLiteral("FileKick"));
        QVERIFY(!dev->dspConfigList.isEmpty());

        // Work after the import: a name and a DSP configuration's name.
        rename(id, QStringLiteral("AfterImport"), QStringLiteral("Snare"));
        dev->dspConfigList.first()->setConfigName(QStringLiteral("7_after"));
        menu()->on_action_save_clicked();
        const QJsonObject saved = archiveDevices(configPath()).value(id);
        QCOMPARE(nameIn(saved), QStringLiteral("AfterImport"));
        QCOMPARE(firstRxNameIn(saved), QStringLiteral("Snare"));
        QVERIFY(saved.contains("dsp"));
        QVERIFY(QJsonDocument(saved.value("dsp").toObject()).toJson().contains("7_after"));
    }

    // "Save and leave" on a full disk: the red toast, and offline mode goes on with the project
    // whole and the last file untouched; once there is room the same answer saves and leaves.
    void failedSaveOnLeavingStaysOffline()
    {
        if (!g_ownMounts)
            QSKIP("needs root: a small tmpfs is mounted over the documents folder in the test's own "
                  "mount namespace");
        const QString folder = QFileInfo(configPath()).absolutePath();
        QVERIFY(QDir().mkpath(folder));
        QVERIFY2(::mount("tl-offline-full", folder.toLocal8Bit().constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                         "size=8m,mode=0700") == 0,
                 strerror(errno));
        m_mounted = folder;

        DialogAnswerer answerer;
        enter(answerer, false);
        const QStringList first{addDspDevice()};
        menu()->on_action_save_clicked();
        QCOMPARE(archiveIds(configPath()), first);
        const QByteArray saved = readFile(configPath());

        // Fill the file system to the last byte.
        const QString filler = QDir(folder).filePath(QStringLiteral("filler"));
        {
            QFile fill(filler);
            QVERIFY(fill.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            for (int chunk = 1 << 16; chunk > 0; chunk /= 2) {
                const QByteArray bytes(chunk, 'x');
                while (fill.write(bytes) == chunk) {
                }
            }
        }
        QStringList all = first;
        all << addDspDevice() << addDspDevice();

        QSignalSpy toasts(menu(), &TopMenuForm::signal_showDialog);
        leave(answerer, DialogAnswerer::Save);
        QCOMPARE(answerer.tips.size(), 1);
        QCOMPARE(toasts.size(), 1);
        QVERIFY2(toasts.first().at(0).toString().startsWith(menuText("无法打开文件:")),
                 qPrintable(toasts.first().at(0).toString()));
        // The reason, not "Unknown error".
        QCOMPARE(toasts.first().at(0).toString(),
                 menuText("无法打开文件:") + QCoreApplication::translate("OfflineData", "磁盘空间不足"));
        QCOMPARE(toasts.first().at(1).toBool(), false);
        QCOMPARE(g_workMode, 3);
        QCOMPARE(projectIds(), all);
        QCOMPARE(readFile(configPath()), saved);
        QVERIFY(!m_window->findChild<LoadingForm *>()->isVisible());
        QVERIFY(button("pbOffline")->isVisible());

        // Room again: the user saves and leaves.
        QVERIFY(QFile::remove(filler));
        answerer.clear();
        leave(answerer, DialogAnswerer::Save);
        QCOMPARE(g_workMode, 0);
        QCOMPARE(archiveIds(configPath()), all);
    }

    void importChecksTheFileAndItsDialogOnlyShowsTheOverlay()
    {
        DialogAnswerer answerer;
        ModalCatcher catcher;
        enter(answerer, false);
        const QString id = addDevice();
        QSignalSpy toasts(menu(), &TopMenuForm::signal_showDialog);
        QSignalSpy overlay(menu(), &TopMenuForm::showLoading);
        QSignalSpy job(menu(), &TopMenuForm::signal_showLoading);

        const QString broken = QDir::current().filePath(QStringLiteral("broken.odt"));
        QVERIFY(writeFile(broken, R"({"devArray":[{"devDetail":{}}]})"));
        catcher.onFileDialog = [&](QFileDialog *d) { ModalCatcher::chooseFile(d, broken); };
        button("import_bt")->click();
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first().at(0).toString(), menuText("配置文件不合法"));
        QCOMPARE(toasts.first().at(1).toBool(), false);
        QCOMPARE(projectIds(), QStringList{id});
        QCOMPARE(menu()->lastCfgDirPath(), broken);

        const QString good = QDir::current().filePath(QStringLiteral("good.odt"));
        QVERIFY(writeFile(good, R"({"devArray":[],"guiVersion":"1"})"));
        catcher.onFileDialog = [&](QFileDialog *d) { ModalCatcher::chooseFile(d, good); };
        button("import_bt")->click();
        QCOMPARE(toasts.size(), 1);
        SelectParametersForm *dialog = menu()->parametersForm();
        QVERIFY(dialog);

        // The dialog the import made, later used for an export: the overlay only, no load job.
        overlay.clear();
        emit dialog->signal_showLoading(-1, QStringLiteral("Exporting..."));
        emit dialog->showLoading(-1, QStringLiteral("Importing..."));
        QCOMPARE(overlay.size(), 2);
        QCOMPARE(job.size(), 0);
        emit dialog->signal_hideLoading();
    }

    void deletingADeviceClosesItsWindowAndTheRoutesToIt()
    {
        DialogAnswerer answerer;
        enter(answerer, false);
        const QString sender = addDevice();
        const QString receiver = addDevice();
        OfflineData *project = OfflineData::instance();
        Device_t *dst = getOfflineDevice(receiver);
        // The sender transmits a stream; the receiver takes it and a unicast channel of the sender.
        OfflineMcast stream;
        stream.mcastName = QStringLiteral("stream");
        stream.srcChIdArr = {0};
        stream.chNum = 1;
        stream.ip = QStringLiteral("239.9.9.9");
        stream.port = 5004;
        stream.srcDevId = sender;
        getOfflineDevice(sender)->mcastList.append(new OfflineMcast(stream));
        project->addMcast(stream);
        auto *ucast = new OfflineUcastRoute;
        ucast->srcDevId = sender;
        dst->ucastRouteList.append(ucast);
        auto *mcast = new OfflineMcastRoute;
        mcast->mcastName = stream.mcastName;
        mcast->sdp.dstIp = 0xEF090909u; // 239.9.9.9, no sender named
        dst->mcastRouteList.append(mcast);
        menu()->reloadOfflineProject();

        m_window->slot_showDevWindow(sender);
        m_window->slot_showDevWindow(receiver);
        QPointer<DevWin> senderWindow = m_window->devWindow(sender);
        QPointer<DevWin> receiverWindow = m_window->devWindow(receiver);
        QVERIFY(senderWindow && receiverWindow);

        CustomDevListWidget *list = menu()->deviceList();
        QVERIFY(list->deviceRow(sender));
        answerer.clear();
        emit list->deviceRow(sender)->customContextMenuRequested(QPoint(1, 1));
        FormCustomContextMenu *popup = menu()->deviceContextMenu();
        QVERIFY(popup->isVisible());
        popup->deleteButton()->click();
        QCOMPARE(answerer.questions.size(), 1);

        // The window went before the record it holds.
        QVERIFY(senderWindow.isNull());
        QVERIFY(receiverWindow);
        QCOMPARE(m_window->openDeviceIds(), QStringList{receiver});
        QCOMPARE(projectIds(), QStringList{receiver});
        QVERIFY(dst->ucastRouteList.isEmpty());
        QVERIFY(dst->mcastRouteList.isEmpty());
        QCOMPARE(project->mcastCount(), 0);
        QVERIFY(!popup->isVisible());
        QCOMPARE(list->deviceRowIds(), QStringList{receiver});
        // The pages' timers run on; nothing reaches the deleted record.
        QTest::qWait(300);
        QVERIFY(receiverWindow);
    }

    // Loading the last save is offered only when something was saved.
    void loadQuestionOnlyForSavedWork_data()
    {
        QTest::addColumn<QString>("saved"); // none, empty, noDevices, devices, unreadable
        QTest::addColumn<bool>("asked");
        QTest::newRow("no file") << "none" << false;
        QTest::newRow("empty file") << "empty" << false;
        QTest::newRow("project without devices") << "noDevices" << false;
        QTest::newRow("project with a device") << "devices" << true;
        QTest::newRow("not a project") << "unreadable" << true;
    }
    void loadQuestionOnlyForSavedWork()
    {
        QFETCH(QString, saved);
        QFETCH(bool, asked);
        // The file of the cases before is theirs again afterwards.
        const bool hadFile = QFile::exists(configPath());
        const QByteArray before = readFile(configPath());
        const auto restore = qScopeGuard([&] {
            QFile::remove(configPath());
            if (hadFile)
                writeFile(configPath(), before);
        });
        removeKeptBeside();
        QFile::remove(configPath());
        QByteArray bytes;
        if (saved == QLatin1String("noDevices")) {
            bytes = OfflineData().saveToJson().toUtf8();
        } else if (saved == QLatin1String("devices")) {
            OfflineData earlier;
            earlier.insertDevice(earlier.createOfflineDevice(m_catalogueEntry, m_catalogueDsp), 0);
            bytes = earlier.saveToJson().toUtf8();
        } else if (saved == QLatin1String("unreadable")) {
            bytes = "{not json";
        }
        if (saved != QLatin1String("none"))
            QVERIFY(writeFile(configPath(), bytes));

        DialogAnswerer answerer;
        enter(answerer, false);
        QCOMPARE(g_workMode, 3);
        QStringList questions{mainText("是否进入离线模式？")};
        if (asked)
            questions << MainWindow::loadLastSavedQuestion();
        QCOMPARE(answerer.questions, questions);
        QCOMPARE(OfflineData::instance()->deviceCount(), 0);
        leave(answerer, DialogAnswerer::DontSave);
        QCOMPARE(g_workMode, 0);
        // What was saved is still there.
        if (saved != QLatin1String("none"))
            QCOMPARE(readFile(configPath()), bytes);
        removeKeptBeside();
    }

    // "Cancel" to loading the last save starts an empty project; the saved one stays in the file
    // through the autosave's ticks and a "save and leave", until the new project has devices: then
    // the file takes the new project and the earlier one is kept beside it, and the user is told.
    void cancelledLoadKeepsTheSavedProject()
    {
        removeKeptBeside();
        QByteArray saved;
        {
            OfflineData earlier;
            for (int i = 0; i < 5; ++i)
                earlier.insertDevice(earlier.createOfflineDevice(m_catalogueEntry, m_catalogueDsp), i);
            saved = earlier.saveToJson().toUtf8();
        }
        QVERIFY(writeFile(configPath(), saved));
        const QStringList earlierIds = archiveIds(configPath());
        QCOMPARE(earlierIds.size(), 5);

        DialogAnswerer answerer;
        enter(answerer, false);
        QCOMPARE(answerer.questions.value(1), MainWindow::loadLastSavedQuestion());
        QCOMPARE(projectIds(), QStringList());
        autosaveTick();
        QCOMPARE(readFile(configPath()), saved);
        // Saving the empty project on the way out does not replace it either.
        leave(answerer, DialogAnswerer::Save);
        QCOMPARE(g_workMode, 0);
        QCOMPARE(readFile(configPath()), saved);
        QCOMPARE(keptBeside(), QStringList());

        // The next entry finds it.
        enter(answerer, true);
        QCOMPARE(projectIds(), earlierIds);
        leave(answerer, DialogAnswerer::DontSave);

        // A new project with a device of its own is saved; the earlier one is kept beside it.
        enter(answerer, false);
        const QString id = addDevice();
        QSignalSpy toasts(menu(), &TopMenuForm::signal_showDialog);
        autosaveTick();
        QCOMPARE(archiveIds(configPath()), QStringList{id});
        const QStringList beside = keptBeside();
        QCOMPARE(beside.size(), 1);
        QCOMPARE(readFile(QFileInfo(configPath()).absoluteDir().filePath(beside.first())), saved);
        QCOMPARE(toasts.size(), 1);
        QVERIFY(toasts.first().at(0).toString().contains(beside.first()));
        QCOMPARE(toasts.first().at(1).toBool(), true);
        // Later ticks write the project and keep nothing more.
        addDevice();
        autosaveTick();
        QCOMPARE(archiveIds(configPath()).size(), 2);
        QCOMPARE(keptBeside(), beside);
        QCOMPARE(toasts.size(), 1);
        removeKeptBeside();
    }

    // An import replaces the project: the loaded one's file is kept beside at the next save.
    void importKeepsTheFilesProjectBesideAtTheNextSave()
    {
        removeKeptBeside();
        DialogAnswerer answerer;
        ModalCatcher catcher;
        enter(answerer, false);
        const QString imported = addDevice();
        const QString file = QDir::current().filePath(QStringLiteral("replace.odt"));
        QVERIFY(OfflineData::instance()->saveToFile(file));
        leave(answerer, DialogAnswerer::DontSave);
        {
            OfflineData earlier;
            for (int i = 0; i < 3; ++i)
                earlier.insertDevice(earlier.createOfflineDevice(m_catalogueEntry, m_catalogueDsp), i);
            QVERIFY(earlier.saveToFile(configPath()));
        }
        const QByteArray saved = readFile(configPath());

        enter(answerer, true);
        QCOMPARE(projectIds().size(), 3);
        catcher.onFileDialog = [&](QFileDialog *d) { ModalCatcher::chooseFile(d, file); };
        button("import_bt")->click();
        confirmWithUnticked({});
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE_WITH_TIMEOUT(projectIds(), QStringList{imported}, WaitLimits::generousMs());
        autosaveTick();
        QCOMPARE(archiveIds(configPath()), QStringList{imported});
        const QStringList beside = keptBeside();
        QCOMPARE(beside.size(), 1);
        QCOMPARE(readFile(QFileInfo(configPath()).absoluteDir().filePath(beside.first())), saved);
        removeKeptBeside();
    }

    // A tick that comes while the project is gone (leaving offline mode, quitting) makes no new,
    // empty project and writes nothing.
    void noTickSavesAProjectThatIsGone()
    {
        DialogAnswerer answerer;
        enter(answerer, false);
        addDevice();
        addDevice();
        menu()->on_action_save_clicked();
        const QByteArray saved = readFile(configPath());
        QCOMPARE(archiveIds(configPath()).size(), 2);
        OfflineData::destroyInstance();
        autosaveTick();
        QVERIFY(!g_offlineData.load());
        QCOMPARE(readFile(configPath()), saved);
    }

    // Delete asks first, naming the device; "cancel" keeps it.
    void deleteAsksFirst()
    {
        DialogAnswerer answerer;
        enter(answerer, false);
        const QString first = addDevice();
        const QString second = addDevice();
        getOfflineDevice(second)->devName = QStringLiteral("Stage left");
        menu()->reloadOfflineProject();
        CustomDevListWidget *list = menu()->deviceList();
        FormCustomContextMenu *popup = menu()->deviceContextMenu();

        answerer.clear();
        answerer.answers = {false};
        emit list->deviceRow(second)->customContextMenuRequested(QPoint(1, 1));
        QVERIFY(popup->isVisible());
        popup->deleteButton()->click();
        QCOMPARE(answerer.questions,
                 QStringList{QCoreApplication::translate("CustomDevListWidget", "是否删除设备 %1？")
                                 .arg(QStringLiteral("Stage left (%1)").arg(second))});
        QVERIFY(!popup->isVisible());
        QCOMPARE(projectIds(), (QStringList{first, second}));
        QCOMPARE(list->deviceRowIds(), (QStringList{first, second}));

        answerer.clear();
        emit list->deviceRow(first)->customContextMenuRequested(QPoint(1, 1));
        popup->deleteButton()->click();
        QCOMPARE(answerer.questions.size(), 1);
        QVERIFY(answerer.questions.first().contains(first));
        QCOMPARE(projectIds(), QStringList{second});
        QCOMPARE(list->deviceRowIds(), QStringList{second});
    }

    // While the question is open the list changes: the answer still acts on the device it named,
    // and on nothing once that device has gone.
    void deleteAnswerActsOnTheDeviceItNamed_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::newRow("list reloaded, another pop-up asked for") << "reload";
        QTest::newRow("project loaded again with the same ids") << "replace";
    }

    void deleteAnswerActsOnTheDeviceItNamed()
    {
        QFETCH(QString, meanwhile);
        DialogAnswerer answerer;
        enter(answerer, false);
        const QString first = addDevice();
        const QString second = addDevice();
        menu()->reloadOfflineProject();
        CustomDevListWidget *list = menu()->deviceList();
        const QString text = OfflineData::instance()->saveToJson();

        bool changed = false;
        answerer.clear();
        answerer.hold = [&] {
            if (changed)
                return false;
            changed = true;
            if (meanwhile == QLatin1String("reload")) {
                menu()->reloadOfflineProject();
                emit list->deviceRow(second)->customContextMenuRequested(QPoint(1, 1));
            } else {
                OfflineData::destroyInstance();
                OfflineData::instance()->loadDevArray(text);
                menu()->reloadOfflineProject();
            }
            return false;
        };
        emit list->deviceRow(first)->customContextMenuRequested(QPoint(1, 1));
        menu()->deviceContextMenu()->deleteButton()->click();
        QVERIFY(changed);
        QCOMPARE(answerer.questions.size(), 1);
        if (meanwhile == QLatin1String("reload"))
            QCOMPARE(projectIds(), QStringList{second});
        else
            QCOMPARE(projectIds(), (QStringList{first, second}));
        QCOMPARE(list->deviceRowIds(), projectIds());
    }

    // Like a menu, the pop-up closes when the user clicks elsewhere or presses Escape.
    void popupClosesWhenTheUserGoesElsewhere()
    {
        DialogAnswerer answerer;
        enter(answerer, false);
        const QString id = addDevice();
        menu()->reloadOfflineProject();
        CustomDevListWidget *list = menu()->deviceList();
        FormCustomContextMenu *popup = menu()->deviceContextMenu();
        QVERIFY(popup->isWindow());

        emit list->deviceRow(id)->customContextMenuRequested(QPoint(1, 1));
        QVERIFY(popup->isVisible());
        // A click on the routing page, away from the pop-up.
        QWidget *elsewhere = m_window->centralWidget();
        const QPoint far = elsewhere->mapTo(m_window, QPoint(elsewhere->width() - 5, elsewhere->height() - 5));
        QTest::mouseClick(m_window->windowHandle(), Qt::LeftButton, {}, far);
        QTRY_VERIFY_WITH_TIMEOUT(!popup->isVisible(), WaitLimits::generousMs());

        emit list->deviceRow(id)->customContextMenuRequested(QPoint(1, 1));
        QVERIFY(popup->isVisible());
        QTest::keyClick(popup, Qt::Key_Escape);
        QVERIFY(!popup->isVisible());
        QCOMPARE(projectIds(), QStringList{id});
    }

    // The three panels drawn over the main window's page (export, add device, archive load) hold
    // it while open: they open with the focus inside, Tab goes round them and Return there opens
    // nothing behind, and a click on the page or the menu behind them reaches nothing: no mode
    // change, no page change, no device window.
    void panelsHoldTheMainWindow_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::newRow("export") << "export";
        QTest::newRow("add device") << "add";
        QTest::newRow("archive load") << "load";
    }

    void panelsHoldTheMainWindow()
    {
        QFETCH(QString, panel);
        QVERIFY(DevsimRun::waitFor([] { return !getDevDetail(kOnline).devId.isEmpty(); },
                                   WaitLimits::kGenerousMs));
        DialogAnswerer answerer;
        ModalCatcher catcher;
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        QWidget *p = nullptr;
        QString closeName = QStringLiteral("close_bt");
        if (panel == QLatin1String("add")) {
            enter(answerer, false);
            QPushButton *add = nullptr;
            for (QPushButton *b : menu()->deviceList()->findChildren<QPushButton *>(QStringLiteral("add_bt")))
                if (!add && b->isVisible())
                    add = b;
            QVERIFY(add);
            QTest::mouseClick(add, Qt::LeftButton);
            p = menu()->addDeviceForm();
        } else if (panel == QLatin1String("export")) {
            fromMenu(5);
            p = menu()->parametersForm();
        } else {
            const QString file = archiveOfOneDevice(QStringLiteral("held.odt"));
            QVERIFY(!file.isEmpty());
            catcher.onFileDialog = [&](QFileDialog *d) { ModalCatcher::chooseFile(d, file); };
            fromMenu(4);
            p = menu()->loadProjectForm();
            closeName = QStringLiteral("closeBt");
        }
        QVERIFY(p && p->isVisible());
        QVERIFY(!p->isWindow());
        // A row that failed leaves no panel over the next one's window.
        const QPointer<QWidget> shown(p);
        const auto hideOnFailure = qScopeGuard([shown] {
            if (shown)
                shown->hide();
        });
        // In front again, as the window manager puts it after the questions of the way here.
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        const int mode = g_workMode;
        const QStringList windowsBefore = m_window->openDeviceIds();
        answerer.clear();
        answerer.answers = {false, false, false, false};

        // The keys: the focus is inside from the start and stays there.
        QTRY_VERIFY2_WITH_TIMEOUT(WidgetWalk::within(QApplication::focusWidget(), p),
                                  qPrintable(WidgetWalk::describe(QApplication::focusWidget())),
                                  WaitLimits::generousMs());
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY2(WidgetWalk::within(QApplication::focusWidget(), p),
                     qPrintable(WidgetWalk::describe(QApplication::focusWidget())));
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(m_window->openDeviceIds(), windowsBefore);
        QVERIFY(p->isVisible());

        // The clicks: every button of the page and the menu that the panel leaves in view, once it
        // is dragged by its title off the menu column.
        auto *grip = p->findChild<QLabel *>(panel == QLatin1String("load") ? QStringLiteral("title_name_le_2")
                                                                           : QStringLiteral("title_name_le"));
        QVERIFY(grip);
        const QPoint from = grip->rect().center();
        QTest::mousePress(grip, Qt::LeftButton, Qt::NoModifier, from);
        for (int step = 1; step <= 10; ++step) {
            // The left button held, as QTest's own moves do not say.
            const QPoint to = from + QPoint(70 * step, 0);
            QMouseEvent move(QEvent::MouseMove, to, grip->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(grip, &move);
        }
        QTest::mouseRelease(grip, Qt::LeftButton, Qt::NoModifier, from + QPoint(700, 0));
        QVERIFY(p->isVisible());
        const QString offlineButton = panel == QLatin1String("add") ? QStringLiteral("pbOffline")
                                                                    : QStringLiteral("pbEnterOffline");
        QVERIFY2(WidgetWalk::within(m_window->childAt(centreIn(m_window, button(qPrintable(offlineButton)))),
                                    button(qPrintable(offlineButton))),
                 qPrintable(WidgetWalk::describe(m_window->childAt(centreIn(m_window, button(qPrintable(offlineButton)))))));
        QWidget *title = titleBar();
        QVERIFY(title);
        QStringList clicked;
        QList<QMetaObject::Connection> spies;
        int tried = 0;
        for (QAbstractButton *b : WidgetWalk::buttons(m_window)) {
            if (WidgetWalk::within(b, p) || WidgetWalk::within(b, title) || b == button("pbMenu") ||
                !WidgetWalk::within(m_window->childAt(centreIn(m_window, b)), b))
                continue;
            spies << connect(b, &QAbstractButton::clicked, this,
                             [&clicked, b] { clicked << WidgetWalk::describe(b); });
            QTest::mouseClick(m_window->windowHandle(), Qt::LeftButton, Qt::NoModifier, centreIn(m_window, b));
            ++tried;
        }
        for (const QMetaObject::Connection &c : spies)
            disconnect(c);
        QVERIFY(tried > 0);
        QVERIFY2(clicked.isEmpty(), qPrintable(clicked.join(QLatin1Char(' '))));
        QVERIFY2(answerer.questions.isEmpty() && answerer.tips.isEmpty(),
                 qPrintable((answerer.questions + answerer.tips).join(QLatin1Char('|'))));
        QCOMPARE(g_workMode, mode);
        QCOMPARE(m_window->openDeviceIds(), windowsBefore);
        QVERIFY(p->isVisible());
        QTRY_VERIFY2_WITH_TIMEOUT(WidgetWalk::within(QApplication::focusWidget(), p),
                                  qPrintable(WidgetWalk::describe(QApplication::focusWidget())),
                                  WaitLimits::generousMs());

        // Its own close button closes it, and the page takes keys and clicks again.
        auto *close = p->findChild<QPushButton *>(closeName);
        QVERIFY(close);
        QTest::mouseClick(close, Qt::LeftButton);
        QVERIFY(!p->isVisible());
        QPushButton *clock = button("pbClock");
        QTest::mouseClick(m_window->windowHandle(), Qt::LeftButton, Qt::NoModifier, centreIn(m_window, clock));
        QVERIFY(clock->isChecked());
        QTest::mouseClick(button("pbRoute"), Qt::LeftButton);
    }

    // An export whose devices are no longer where they were listed fails with the red toast and a
    // red line per device, and writes no file: never "export succeeded" with an empty one.
    void exportOfDevicesGoneFails_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("deleted from the project") << "deleted";
        QTest::newRow("listed online, offline since") << "mode";
    }

    void exportOfDevicesGoneFails()
    {
        QFETCH(QString, how);
        QVERIFY(DevsimRun::waitFor([] { return !getDevDetail(kOnline).devId.isEmpty(); },
                                   WaitLimits::kGenerousMs));
        DialogAnswerer answerer;
        ModalCatcher catcher;
        const QString file = QDir::current().filePath(QStringLiteral("gone.odt"));
        QFile::remove(file);
        bool asked = false;
        catcher.onFileDialog = [&](QFileDialog *d) {
            asked = true;
            ModalCatcher::chooseFile(d, file);
        };
        QString gone;
        if (how == QLatin1String("deleted")) {
            enter(answerer, false);
            gone = addDspDevice();
            QTest::mouseClick(button("export_bt"), Qt::LeftButton);
        } else {
            fromMenu(5);
            gone = kOnline;
        }
        SelectParametersForm *dialog = menu()->parametersForm();
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->selectedDevIds(), QStringList{gone});
        // What went behind the panel, as nothing the user can reach there does any more.
        if (how == QLatin1String("deleted")) {
            QVERIFY(OfflineData::instance()->removeDeviceWithRoutes(getOfflineDevice(gone)));
            menu()->reloadOfflineProject();
        } else {
            enter(answerer, false);
            QCOMPARE(g_workMode, 3);
        }

        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("export_bt")), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(toastOf(dialog),
                                  QCoreApplication::translate("SelectParametersForm", "导出失败设备数量：%1").arg(1),
                                  WaitLimits::generousMs());
        QVERIFY(!asked);
        QVERIFY(!QFile::exists(file));
        QVERIFY(dialog->detailDialog()->hasFailure());
        QVERIFY(dialog->detailDialog()->isVisible());
        dialog->detailDialog()->close();
        // The tree lists what there is now.
        QVERIFY(!dialog->selectedDevIds().contains(gone));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("close_bt")), Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
    }

    // Quitting in offline mode keeps the work of the last seconds: a device added, then Alt+F4
    // and OK, and the autosave file holds it.
    void quitInOfflineModeSavesTheWork()
    {
        DialogAnswerer answerer;
        enter(answerer, true);
        QPushButton *add = nullptr;
        for (QPushButton *b : menu()->deviceList()->findChildren<QPushButton *>(QStringLiteral("add_bt")))
            if (!add && b->isVisible())
                add = b;
        QVERIFY(add);
        QTest::mouseClick(add, Qt::LeftButton);
        AddDevForm *form = menu()->addDeviceForm();
        QVERIFY(form && form->isVisible());
        auto *page = qobject_cast<QListWidget *>(form->findChild<QStackedWidget *>()->currentWidget());
        QVERIFY(page && page->count() > 0);
        auto *row = qobject_cast<FormAddDev *>(page->itemWidget(page->item(0)));
        QVERIFY(row);
        const QStringList before = projectIds();
        QTest::mouseClick(row->findChild<QPushButton *>(QStringLiteral("add_bt")), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(projectIds().size(), before.size() + 1, WaitLimits::generousMs());
        const QStringList ids = projectIds();
        QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("close_bt")), Qt::LeftButton);
        // Not saved yet: the autosave's 30 s have not passed.
        QVERIFY(archiveIds(configPath()) != ids);

        const auto restore = qScopeGuard([this] {
            // The quit request taken back, the window shown again for what follows.
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
            QCoreApplication::exec();
            m_window->show();
        });
        answerer.clear();
        answerer.answers = {true};
        // As Alt+F4 (the window manager's close) reaches the window.
        QCloseEvent event;
        QCoreApplication::sendEvent(m_window->windowHandle(), &event);
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->isVisible(), WaitLimits::generousMs());
        QCOMPARE(answerer.questions.size(), 1);
        QCOMPARE(archiveIds(configPath()), ids);
    }

    void screenshotOfflineMode()
    {
        const QString shot = qEnvironmentVariable("TL_SCREENSHOT");
        if (shot.isEmpty())
            QSKIP("set TL_SCREENSHOT=<png stem> and run under Xvfb with QT_QPA_PLATFORM=xcb");
        const auto grab = grabScreen;
        for (const bool chinese : {true, false}) {
            const QString lang = switchLanguage(chinese);
            // A saved project with a device: the question about it comes only then.
            removeKeptBeside();
            {
                OfflineData earlier;
                earlier.insertDevice(earlier.createOfflineDevice(m_catalogueEntry, m_catalogueDsp), 0);
                QVERIFY(writeFile(configPath(), earlier.saveToJson().toUtf8()));
            }
            {
                // The question about the last save, pictured once it has been drawn, then
                // cancelled: the project starts empty.
                DialogAnswerer answerer;
                int polls = 0;
                bool grabbedQuestion = false;
                answerer.hold = [&] {
                    auto *q = qobject_cast<RebootDialog *>(QApplication::activeModalWidget());
                    if (grabbedQuestion || !q || q->label()->text() != MainWindow::loadLastSavedQuestion())
                        return false;
                    if (++polls < 20)
                        return true;
                    grabbedQuestion = grab(shot + lang + QStringLiteral("-load.png"));
                    return false;
                };
                enter(answerer, false);
                QVERIFY(grabbedQuestion);
            }
            QCOMPARE(OfflineData::instance()->deviceCount(), 0);
            QTest::qWait(800);
            QVERIFY(grab(shot + lang + QStringLiteral(".png")));

            // The leave prompt, pictured, then closed.
            bool grabbed = false;
            QTimer::singleShot(800, this, [&] {
                grabbed = grab(shot + lang + QStringLiteral("-leave.png"));
                if (auto *tips = qobject_cast<OfflineTips *>(QApplication::activeModalWidget()))
                    tips->findChild<QPushButton *>(QStringLiteral("close_bt"))->click();
            });
            button("pbOffline")->click();
            QVERIFY(grabbed);
            QCOMPARE(g_workMode, 3);

            DialogAnswerer answerer;
            leave(answerer, DialogAnswerer::DontSave);
            QCOMPARE(g_workMode, 0);
        }
    }

    // The add dialog over a project with a few devices, then the device list with its pop-up.
    void screenshotOfflineDialogs()
    {
        const QString shot = qEnvironmentVariable("TL_SCREENSHOT");
        if (shot.isEmpty())
            QSKIP("set TL_SCREENSHOT=<png stem> and run under Xvfb with QT_QPA_PLATFORM=xcb");
        const auto grab = grabScreen;
        for (const bool chinese : {true, false}) {
            const QString lang = switchLanguage(chinese);
            QFile::remove(configPath());
            {
                DialogAnswerer answerer;
                enter(answerer, false);
            }
            AddDevForm *form = menu()->addDeviceForm();
            QVERIFY(form);
            // Every model once through its add button, the first model once more.
            QList<FormAddDev *> rows;
            for (int p = 0; p < form->pages()->count(); ++p) {
                auto *page = qobject_cast<QListWidget *>(form->pages()->widget(p));
                for (int i = 0; page && i < page->count(); ++i) {
                    if (auto *row = qobject_cast<FormAddDev *>(page->itemWidget(page->item(i))))
                        rows << row;
                }
            }
            QVERIFY(!rows.isEmpty());
            rows.first()->addButton()->click();
            for (FormAddDev *row : rows)
                row->addButton()->click();
            QCOMPARE(OfflineData::instance()->deviceCount(), rows.size() + 1);
            form->showForType(m_window, 0);
            QTest::qWait(800);
            QVERIFY(grab(shot + lang + QStringLiteral("-add.png")));
            // In the restored window: inside it, its fixed parts scrolling.
            form->on_close_bt_clicked();
            auto *maxMin = m_window->findChild<QPushButton *>(QStringLiteral("max_min_bt"));
            QTest::mouseClick(maxMin, Qt::LeftButton);
            QTest::qWait(500);
            form->showForType(m_window, 0);
            QTest::qWait(800);
            QVERIFY(grab(shot + lang + QStringLiteral("-add-restored.png")));
            form->on_close_bt_clicked();
            QTest::mouseClick(maxMin, Qt::LeftButton);
            QTest::qWait(500);

            form->on_close_bt_clicked();
            CustomDevListWidget *list = menu()->deviceList();
            FormCustomListWidget *row = list->deviceRow(list->deviceRowIds().value(1));
            QVERIFY(row);
            QCursor::setPos(row->mapToGlobal(QPoint(row->width() * 2 / 3, row->height() / 2)));
            emit row->customContextMenuRequested(QPoint(1, 1));
            QTest::qWait(800);
            QVERIFY(grab(shot + lang + QStringLiteral("-list.png")));

            // Delete asks first: the question pictured, then answered with cancel.
            DialogAnswerer answerer;
            int polls = 0;
            bool grabbedQuestion = false;
            answerer.answers = {false};
            answerer.hold = [&] {
                if (grabbedQuestion || !qobject_cast<RebootDialog *>(QApplication::activeModalWidget()))
                    return false;
                if (++polls < 20)
                    return true;
                grabbedQuestion = grab(shot + lang + QStringLiteral("-delete.png"));
                return false;
            };
            menu()->deviceContextMenu()->deleteButton()->click();
            QVERIFY(grabbedQuestion);
            QVERIFY(!menu()->deviceContextMenu()->isVisible());
            answerer.hold = nullptr;

            leave(answerer, DialogAnswerer::DontSave);
            QCOMPARE(g_workMode, 0);
        }
    }

    // Every model of the shipped catalogue added once: each device's window and, for a DSP model,
    // its DSP window's program page, as <stem>-<devId>{,-programs}-{chs,en}.png.
    void screenshotShippedDevices()
    {
        const QString shot = qEnvironmentVariable("TL_SCREENSHOT");
        if (shot.isEmpty())
            QSKIP("set TL_SCREENSHOT=<png stem> and run under Xvfb with QT_QPA_PLATFORM=xcb");
        for (const bool chinese : {true, false}) {
            const QString lang = switchLanguage(chinese);
            QFile::remove(configPath());
            {
                DialogAnswerer answerer;
                enter(answerer, false);
            }
            AddDevForm *form = menu()->addDeviceForm();
            QVERIFY(form);
            for (int p = 0; p < form->pages()->count(); ++p) {
                auto *page = qobject_cast<QListWidget *>(form->pages()->widget(p));
                for (int i = 0; page && i < page->count(); ++i) {
                    if (auto *row = qobject_cast<FormAddDev *>(page->itemWidget(page->item(i))))
                        row->addButton()->click();
                }
            }
            form->on_close_bt_clicked();
            for (const QString &devId : projectIds()) {
                m_window->slot_showDevWindow(devId);
                QPointer<DevWin> window = m_window->devWindow(devId);
                QVERIFY(window);
                QTest::qWait(800);
                QVERIFY(grabScreen(shot + QLatin1Char('-') + devId + lang + QStringLiteral(".png")));
                QPushButton *dsp = window->deviceWindow()->findChild<QPushButton *>(QStringLiteral("dsp_bt"));
                if (dsp && dsp->isVisible()) {
                    dsp->click();
                    DevDspDialog *dspWindow = window->deviceWindow()->dspWindow();
                    QVERIFY(dspWindow);
                    QTest::qWait(800);
                    dspWindow->form().pb_program->click();
                    QTest::qWait(800);
                    QVERIFY(grabScreen(shot + QLatin1Char('-') + devId + QStringLiteral("-programs") + lang +
                                       QStringLiteral(".png")));
                    dspWindow->close();
                }
                window->close();
                QTest::qWait(300);
            }
            DialogAnswerer answerer;
            leave(answerer, DialogAnswerer::DontSave);
            QCOMPARE(g_workMode, 0);
        }
    }
};

// A copy that fails says why: a full disk otherwise shows only as a failed test with no output.
bool copyOrSay(const QString &from, const QString &to)
{
    QFile file(from);
    if (file.copy(to))
        return true;
    qCritical("cannot copy %s to %s: %s", qPrintable(from), qPrintable(to), qPrintable(file.errorString()));
    return false;
}

// Runs the tests in a copy of the program folder with a home and working folder of their own.
int runInCopy(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir work;
    if (!work.isValid()) {
        qCritical("cannot make a temporary folder: %s", qPrintable(work.errorString()));
        return 1;
    }
    const QString prog = work.filePath(QStringLiteral("prog"));
    const QString programDir = QStringLiteral(TL_PROGRAM_DIR);
    QDir().mkpath(prog);
    QDirIterator files(programDir,
                       {QStringLiteral("*.txt"), QStringLiteral("*.ini"), QStringLiteral("*.qm"),
                        QStringLiteral("*.ico"), QStringLiteral("*.png")},
                       QDir::Files);
    while (files.hasNext()) {
        files.next();
        if (!copyOrSay(files.filePath(), prog + QLatin1Char('/') + files.fileName()))
            return 1;
    }
    QDirIterator catalogue(programDir + QStringLiteral("/offlineConfig"), QDir::Files,
                           QDirIterator::Subdirectories);
    while (catalogue.hasNext()) {
        const QString from = catalogue.next();
        const QString to = prog + QStringLiteral("/offlineConfig/") +
                           QDir(programDir + QStringLiteral("/offlineConfig")).relativeFilePath(from);
        QDir().mkpath(QFileInfo(to).absolutePath());
        if (!copyOrSay(from, to))
            return 1;
    }
    QFile config(prog + QStringLiteral("/appConfig.txt"));
    if (!config.open(QIODevice::Append | QIODevice::Text) ||
        config.write("\nCanShowOffline=1\nCanSwitchLanguage=1\n") < 0 || !config.flush()) {
        qCritical("cannot write %s: %s", qPrintable(config.fileName()), qPrintable(config.errorString()));
        return 1;
    }
    config.close();
    const QString self =
        prog + QLatin1Char('/') + QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    if (!copyOrSay(QCoreApplication::applicationFilePath(), self))
        return 1;

    QDir().mkpath(work.filePath(QStringLiteral("home")));
    QDir().mkpath(work.filePath(QStringLiteral("cwd")));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), work.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), work.filePath(QStringLiteral("home/.config")));
    env.remove(QStringLiteral("XDG_DOCUMENTS_DIR"));
    env.insert(QStringLiteral("TL_OFFLINE_TEST_COPY"), QStringLiteral("1"));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setWorkingDirectory(work.filePath(QStringLiteral("cwd")));
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(self, app.arguments().mid(1));
    if (!child.waitForStarted() || !child.waitForFinished(-1)) {
        qCritical("the test program's copy did not run: %s", qPrintable(child.errorString()));
        return 1;
    }
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : 1;
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("TL_OFFLINE_TEST_COPY"))
        return runInCopy(argc, argv);
    // Before any thread starts: a mount namespace of this process only, with nothing shared back,
    // so a mount made by a test never reaches the machine, whatever happens to the test.
    g_ownMounts =
        ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    QApplication app(argc, argv);
    TestOfflineModeE2e test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_offlinemode_e2e.moc"
