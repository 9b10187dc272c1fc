// The device window's maintenance page against simulated devices in the network test bed: the
// base configuration behind the administrator code, the GPIO read and save chains, a DSCP change
// that reaches the record only with the device's "succ", and the factory reset (fallback text,
// refusal of a locked device, an answer from another address ignored, its later steps ended when
// the window closes or the program quits). The PTP labels of a page
// opened before the device's "getVersion" answer, GPIO values outside their ranges, and the
// console's address (four decimal parts only, the destination shown in its log). The default DSP
// dialog and a GPIO save both take what the device holds when clicked, not the page's older copy.
//
// Screenshots under Xvfb: TL_SCREENSHOT=<png stem> with QT_QPA_PLATFORM=xcb runs
// screenshotPage (both languages; TL_SCREEN applies the program's scaling), which otherwise skips.

#include "app/appglobals.h"
#include "app/settingskeys.h"
#include "bedfixture.h"
#include "core/appmode.h"
#include "core/deviceregistry.h"
#include "core/mythread.h"
#include "core/offguithread.h"
#include "core/udprequestsync.h"
#include "devicewindow/devicewindow.h"
#include "devicewindow/devicewindowform.h"
#include "devicewindow/devwin.h"
#include "devicewindow/formdevtest.h"
#include "dialoganswerer.h"
#include "inputanswerer.h"
#include "mainwindow.h"
#include "platform/fontsubstitutes.h"
#include "shell/appstartup.h"
#include "shell/managerbt.h"
#include "shell/mysnackbar.h"
#include "shell/topmenuform.h"
#include "tools/devtest.h"
#include "waitlimits.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QThreadPool>
#include <QTextEdit>
#include <QTimer>
#include <QTranslator>
#include <QUdpSocket>
#include <QtTest>

#include <atomic>
#include <optional>
#include <thread>

namespace {

const QString kCfg = QStringLiteral("MNT-0101");
const QString kReset = QStringLiteral("RST-0202");
const QString kLocked = QStringLiteral("LCK-0303");
const QString kStray = QStringLiteral("STR-0404");
const QString kRefuse = QStringLiteral("DSF-0505");
// Answers "getVersion" only once its maintenance page has opened (and sent "getGpioInfo"): the
// program knows no PTP values when the page opens.
const QString kLate = QStringLiteral("LAT-0606");
// Reports a GPIO line with values outside every range.
const QString kOdd = QStringLiteral("GPO-0707");
const QString kClock = QStringLiteral("CLK-0808"); // a model and firmware with a CPU clock to choose

QJsonObject parse(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

QJsonObject gpioLine(int gain, const QString &cmd)
{
    return QJsonObject{{"direction", "0"},        {"type", "2"},
                       {"enable", "1"},           {"triggerType", "0"},
                       {"channelDirection", "1"}, {"channelId", "0"},
                       {"programId", "0"},        {"inputChId", "0"},
                       {"outputChId", "0"},       {"gainStepIndex", QString::number(gain)},
                       {"customCmd", cmd}};
}

} // namespace

class TestMaintenanceE2e : public QObject
{
    Q_OBJECT

private:
    DevsimRun m_sim;
    MainWindow *m_window = nullptr;
    QStringList m_ips;

    QList<QJsonObject> requests(const QString &devId, const QString &ops) const
    {
        return m_sim.requests(devId, ops);
    }

    devtest *page(const QString &devId)
    {
        m_window->slot_showDevWindow(devId);
        DevWin *w = m_window->devWindow(devId);
        if (!w)
            return nullptr;
        w->deviceWindow()->form().test_bt->click(); // the page shown, as a user reaches its buttons
        devtest *p = w->deviceWindow()->devtestPage();
        if (!DevsimRun::waitFor([&] { return p->devId() == devId; }, WaitLimits::kGenerousMs))
            return nullptr;
        return p;
    }

    // Another controller on the bed's network sends a request to the first device (its request
    // logged by devsim before this returns).
    bool otherControllerSends(const QJsonObject &request, quint16 port)
    {
        return m_sim.otherControllerSends(kCfg, m_ips.at(0), request, port);
    }

    bool otherControllerSetsCfg(const QString &cfg)
    {
        return otherControllerSends(QJsonObject{{"cfg", cfg}, {"ops", "setCfg"}}, 9993);
    }

    static QString toast(const QString &devId, MainWindow *window)
    {
        return window->devWindow(devId)->deviceWindow()->toastBar()->button()->text();
    }

private slots:
    void initTestCase()
    {
        if (!DevsimRun::inBed())
            QSKIP("needs the network test bed (tests/bed/netbed.sh)");
        if (!qEnvironmentVariableIsEmpty("TL_SCREEN"))
            AppStartup::applyScreenScale();
        installFontSubstitutes();
        m_ips = DevsimRun::deviceAddresses();
        QVERIFY(m_ips.size() >= 8);
        const auto device = [this](const QString &id, int k, const QString &model) {
            return QJsonObject{
                {"devId", id},         {"ip", m_ips.at(k)},        {"name", id},          {"model", model},
                {"firmware", "3.1.4"}, {"announce", true},         {"announceMs", 1000},  {"temp", "45123"},
                {"uptime", "3725"},    {"free", "Mem: 1024 free"}, {"clk", "816000000\n"}};
        };
        QJsonObject cfg = device(kCfg, 0, QStringLiteral("pyx2"));
        cfg.insert("cfg", "chNum_phyRx=2\nchNum_phyTx=2\nsampleRate=48000\n");
        cfg.insert("gpio", QJsonArray{gpioLine(-35, "a"), gpioLine(0, "b"), gpioLine(120, "c")});
        QJsonObject reset = device(kReset, 1, QStringLiteral("kvr208"));
        reset.insert("silent", QJsonArray{"resetFactory"});
        QJsonObject locked = device(kLocked, 2, QStringLiteral("kvr208"));
        locked.insert("lock", "0x1");
        QJsonObject stray = device(kStray, 3, QStringLiteral("kvr208"));
        stray.insert("silent", QJsonArray{"resetFactory", "resetFacotry"});
        QJsonObject refuse = device(kRefuse, 4, QStringLiteral("kvr208"));
        refuse.insert("fail", QJsonArray{"setDscp"});
        QJsonObject late = device(kLate, 5, QStringLiteral("kvr208"));
        late.insert("answerAfter", QJsonObject{{"getVersion", "getGpioInfo"}});
        late.insert("ptpDomain", "7");
        late.insert("ptpDscp", "46");
        QJsonObject odd = device(kOdd, 6, QStringLiteral("kvr208"));
        QJsonObject wild = gpioLine(0, QString(900, QLatin1Char('x')));
        wild.insert("direction", "99");
        wild.insert("type", "-5");
        wild.insert("programId", "50");
        wild.insert("triggerType", "7");
        wild.insert("channelId", "400");
        wild.insert("gainStepIndex", "1e12");
        odd.insert("gpio", QJsonArray{wild});
        odd.insert("chNumRx", 4); // fewer inputs than outputs: the line names output channel 400
        odd.insert("chNumTx", 16);
        QJsonObject clock = device(kClock, 7, QStringLiteral("kvr208"));
        clock.insert("firmware", "3.1.4.6");
        clock.insert("cpuKHz", "600000");
        QString error;
        QVERIFY2(m_sim.start({cfg, reset, locked, stray, refuse, late, odd, clock}, &error), qPrintable(error));

        SettingsKeys::writeLanguage(false);
        CanResetFactory = true;
        m_window = new MainWindow;
        m_window->show();
        QVERIFY(DevsimRun::waitFor(
            [] {
                for (const QString &id : {kCfg, kReset, kLocked, kStray, kRefuse}) {
                    const s_dev_detail d = getDevDetail(id);
                    if (d.devId.isEmpty() || d.version != QLatin1String("3.1.4"))
                        return false;
                }
                return getDevDetail(kLocked).routeLock == 1;
            },
            WaitLimits::kGenerousMs));
    }

    void cleanupTestCase()
    {
        delete m_window;
        m_window = nullptr;
        m_sim.stop();
        g_workMode = 0;
    }

    // Code 5230 opens the base configuration; "getCfg" fills the grid, a change sends exactly the
    // grid's lines and offers the restart.
    void baseConfiguration()
    {
        devtest *p = page(kCfg);
        QVERIFY(p);
        InputAnswerer input;
        DialogAnswerer answers;
        input.texts << QStringLiteral(" 5230 ");
        p->slot_customControl(QString());
        QCOMPARE(g_workMode, 2);
        QVERIFY(
            DevsimRun::waitFor([&] { return p->child("oemWid")->isVisibleTo(p); }, WaitLimits::kGenerousMs));
        auto *analogOut = qobject_cast<QComboBox *>(p->child("analog_out_comb"));
        QVERIFY(DevsimRun::waitFor([&] { return analogOut->currentText() == QLatin1String("2"); },
                                   WaitLimits::kGenerousMs));
        QCOMPARE(qobject_cast<QComboBox *>(p->child("sampleRate_comb"))->currentText(),
                 QStringLiteral("48000"));
        QCOMPARE(qobject_cast<QComboBox *>(p->child("mclk_comb"))->currentText(), QString());

        // A wrong code sends nothing.
        input.texts << QStringLiteral("1111");
        qobject_cast<QPushButton *>(p->child("pb_modifycfg"))->click();
        QVERIFY(requests(kCfg, QStringLiteral("setCfg")).isEmpty());

        analogOut->setCurrentIndex(analogOut->findText(QStringLiteral("1")));
        // The device window asked for the same text when it opened: its answer, late or twice,
        // leaves the user's choice alone.
        QVERIFY(DevsimRun::sendFrom(
            m_ips.at(0), g_myThread->unicastPort(),
            R"({"cfg":"chNum_phyRx=2\nchNum_phyTx=2\nsampleRate=48000\n","ops":"getCfg","result":"succ"})"));
        QVERIFY(!DevsimRun::waitFor([&] { return analogOut->currentText() == QLatin1String("2"); }, 1000));
        input.texts << QStringLiteral("5230");
        answers.answers << false; // the restart offer
        qobject_cast<QPushButton *>(p->child("pb_modifycfg"))->click();
        QVERIFY(DevsimRun::waitFor([&] { return !answers.questions.isEmpty(); }, WaitLimits::kGenerousMs));
        const QList<QJsonObject> sent = requests(kCfg, QStringLiteral("setCfg"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.at(0).value("cfg").toString(),
                 QStringLiteral("chNum_phyRx=2\nchNum_phyTx=1\nsampleRate=48000\n"));
        QVERIFY(requests(kCfg, QStringLiteral("reboot")).isEmpty());
        // The text box shows the device's configuration again.
        QVERIFY(DevsimRun::waitFor(
            [&] {
                return qobject_cast<QPlainTextEdit *>(p->child("te_oemcfg"))->toPlainText() ==
                       QLatin1String("chNum_phyRx=2\nchNum_phyTx=1\nsampleRate=48000\n");
            },
            WaitLimits::kGenerousMs));

        // A blank text box and a blank grid send nothing.
        for (const char *name : {"analog_in_comb", "analog_out_comb", "sampleRate_comb"})
            qobject_cast<QComboBox *>(p->child(name))->setEditText(QString());
        qobject_cast<QPlainTextEdit *>(p->child("te_oemcfg"))->setPlainText(QStringLiteral("  \n"));
        input.texts << QStringLiteral("5230");
        qobject_cast<QPushButton *>(p->child("pb_modifycfg"))->click();
        QTest::qWait(300);
        QCOMPARE(requests(kCfg, QStringLiteral("setCfg")).size(), 1);
        QCOMPARE(toast(kCfg, m_window), QStringLiteral("Configuration is empty"));
    }

    // The device's base configuration changes after the page read it (another controller writes a
    // new sample rate): Modify writes nothing of the old text, says so and shows the device's text
    // with the user's own change kept, and the next Modify writes the device's rate with it.
    void modifyAfterTheDeviceChanged()
    {
        const auto otherController = [this](const QString &cfg) { return otherControllerSetsCfg(cfg); };
        const QString read = QStringLiteral("chNum_phyRx=2\nchNum_phyTx=2\nsampleRate=48000\n");
        const QString now = QStringLiteral("chNum_phyRx=2\nchNum_phyTx=2\nsampleRate=96000\n");
        QVERIFY(otherController(read));
        devtest *p = page(kCfg);
        QVERIFY(p);
        InputAnswerer input;
        DialogAnswerer answers;
        input.texts << QStringLiteral("5230");
        p->slot_customControl(QString());
        QVERIFY(
            DevsimRun::waitFor([&] { return p->child("oemWid")->isVisibleTo(p); }, WaitLimits::kGenerousMs));
        auto *box = qobject_cast<QPlainTextEdit *>(p->child("te_oemcfg"));
        QTest::mouseClick(qobject_cast<QPushButton *>(p->child("pb_refreshcfg")), Qt::LeftButton);
        QVERIFY(DevsimRun::waitFor([&] { return box->toPlainText() == read; }, WaitLimits::kGenerousMs));
        auto *rate = qobject_cast<QComboBox *>(p->child("sampleRate_comb"));
        QCOMPARE(rate->currentText(), QStringLiteral("48000"));

        QVERIFY(otherController(now));
        // The user's change: one analog output.
        auto *analogOut = qobject_cast<QComboBox *>(p->child("analog_out_comb"));
        QCOMPARE(analogOut->currentText(), QStringLiteral("2"));
        QTest::keyClick(analogOut, Qt::Key_Up); // the choice before 2
        QCOMPARE(analogOut->currentText(), QStringLiteral("1"));
        const int writes = requests(kCfg, QStringLiteral("setCfg")).size();
        const int reads = requests(kCfg, QStringLiteral("getCfg")).size();
        input.texts << QStringLiteral("5230");
        answers.answers << false; // a restart offer, had it been written
        QTest::mouseClick(qobject_cast<QPushButton *>(p->child("pb_modifycfg")), Qt::LeftButton);
        QVERIFY(DevsimRun::waitFor([&] { return requests(kCfg, QStringLiteral("getCfg")).size() > reads; },
                                   WaitLimits::kGenerousMs));
        QCOMPARE(requests(kCfg, QStringLiteral("setCfg")).size(), writes);
        QVERIFY(DevsimRun::waitFor([&] { return box->toPlainText() == now; }, WaitLimits::kGenerousMs));
        QCOMPARE(toast(kCfg, m_window),
                 QStringLiteral("The device's configuration changed since it was read; it is shown as it is "
                                "now: check it and modify again"));
        QCOMPARE(requests(kCfg, QStringLiteral("setCfg")).size(), writes);
        QCOMPARE(rate->currentText(), QStringLiteral("96000"));
        QCOMPARE(analogOut->currentText(), QStringLiteral("1"));

        input.texts << QStringLiteral("5230");
        QTest::mouseClick(qobject_cast<QPushButton *>(p->child("pb_modifycfg")), Qt::LeftButton);
        QVERIFY(DevsimRun::waitFor([&] { return requests(kCfg, QStringLiteral("setCfg")).size() > writes; },
                                   WaitLimits::kGenerousMs));
        QCOMPARE(requests(kCfg, QStringLiteral("setCfg")).last().value("cfg").toString(),
                 QStringLiteral("chNum_phyRx=2\nchNum_phyTx=1\nsampleRate=96000\n"));
        QVERIFY(DevsimRun::waitFor([&] { return !answers.questions.isEmpty(); }, WaitLimits::kGenerousMs));
    }

    // The default DSP configuration dialog opens with the channels and rate the device's base
    // configuration holds when it is clicked, not those the page read before another controller
    // changed them.
    void defaultDspTakesTheDeviceNow()
    {
        QVERIFY(otherControllerSetsCfg(QStringLiteral("chNum_phyRx=2\nchNum_phyTx=2\nsampleRate=48000\n")));
        devtest *p = page(kCfg);
        QVERIFY(p);
        InputAnswerer input;
        input.texts << QStringLiteral("5230");
        p->slot_customControl(QString());
        QVERIFY(
            DevsimRun::waitFor([&] { return p->child("oemWid")->isVisibleTo(p); }, WaitLimits::kGenerousMs));
        auto *box = qobject_cast<QPlainTextEdit *>(p->child("te_oemcfg"));
        QTest::mouseClick(qobject_cast<QPushButton *>(p->child("pb_refreshcfg")), Qt::LeftButton);
        QVERIFY(DevsimRun::waitFor([&] { return box->toPlainText().contains(QLatin1String("sampleRate=48000")); },
                                   WaitLimits::kGenerousMs));

        const QString now = QStringLiteral(
            "chNum_phyRx=4\nchNum_phyTx=6\nchNum_dspFromNet=8\nchNum_dspToNet=2\nsampleRate=96000\n");
        QVERIFY(otherControllerSetsCfg(now));
        int in = -1, out = -1, rate = -1;
        bool seen = false;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog || !dialog->inherits("ModifyDefaultDspDialog"))
                return;
            in = dialog->findChild<QSpinBox *>(QStringLiteral("sp_inChNum"))->value();
            out = dialog->findChild<QSpinBox *>(QStringLiteral("sp_outChNum"))->value();
            rate = dialog->findChild<QSpinBox *>(QStringLiteral("sp_sampleRate"))->value();
            seen = true;
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        poll.start(50);
        QTest::mouseClick(qobject_cast<QPushButton *>(p->child("pb_modifyFactoryDsp")), Qt::LeftButton);
        QVERIFY(DevsimRun::waitFor([&] { return seen && !QApplication::activeModalWidget(); },
                                   WaitLimits::kGenerousMs));
        poll.stop();
        QCOMPARE(in, 4 + 8);
        QCOMPARE(out, 6 + 2);
        QCOMPARE(rate, 96000);
    }

    // The console (mode 1), configuration (mode 2) and GPIO panels leave the clock and PTP domain
    // rows in sight, stay whole inside the settings area and end above the reboot button.
    void panelsLeaveTheRowsInSight_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("panel");
        QTest::addColumn<int>("mode");
        QTest::newRow("console") << QStringLiteral("1396") << QStringLiteral("managerWid") << 1;
        QTest::newRow("configuration") << QStringLiteral("5230") << QStringLiteral("oemWid") << 2;
        QTest::newRow("gpio") << QString() << QStringLiteral("wid_gpio") << -1;
    }

    void panelsLeaveTheRowsInSight()
    {
        QFETCH(QString, code);
        QFETCH(QString, panel);
        QFETCH(int, mode);
        devtest *p = page(kCfg);
        QVERIFY(p);
        if (!code.isEmpty()) {
            InputAnswerer input;
            input.texts << code;
            p->slot_customControl(QString());
            QCOMPARE(g_workMode, mode);
            QVERIFY(DevsimRun::waitFor([&] { return p->findChild<QWidget *>(panel)->isVisibleTo(p); },
                                       WaitLimits::kGenerousMs));
        }
        QWidget *box = p->findChild<QWidget *>(panel);
        QVERIFY(box);
        QWidget *area = p->child("widget_2");
        QCOMPARE(box->parentWidget(), area);
        for (const char *row :
             {"lab_curCpuFreq", "lab_cpuFreq", "cb_cpuFreq", "lab_ptpdomain", "pb_modify_ptpdomain"}) {
            QWidget *w = p->child(row);
            QCOMPARE(w->parentWidget(), area);
            QVERIFY2(!w->geometry().intersects(box->geometry()), row);
        }
        QVERIFY(area->rect().contains(box->geometry()));
        QVERIFY(area->geometry().bottom() < p->child("pb_reboot")->geometry().top());
    }

    // Three lines read one after the other, saved in order with "gainStepIndex".
    void gpioChains()
    {
        devtest *p = page(kCfg);
        QVERIFY(p);
        QVERIFY(DevsimRun::waitFor([&] { return p->gpio().lines().size() == 3; }, WaitLimits::kGenerousMs));
        QList<QJsonObject> reads = requests(kCfg, QStringLiteral("getGpioInfo"));
        QCOMPARE(reads.size(), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(reads.at(i).value("index").toString(), QString::number(i));
        QCOMPARE(qobject_cast<QComboBox *>(p->child("cb_io_num"))->count(), 3);
        QVERIFY(p->child("wid_gpio")->isVisibleTo(p));
        QCOMPARE(p->gpio().lines().at(0).gainStepIndex, -35);

        // Edit line 2's command, then save all three.
        qobject_cast<QComboBox *>(p->child("cb_io_num"))->setCurrentIndex(1);
        QCOMPARE(p->gpio().current(), 2);
        qobject_cast<QComboBox *>(p->child("cb_type"))->setCurrentIndex(4);
        qobject_cast<QPlainTextEdit *>(p->child("te_cmd"))->setPlainText(QStringLiteral("<b>x</b>"));
        qobject_cast<QPushButton *>(p->child("pb_save"))->click();
        QVERIFY(
            DevsimRun::waitFor([&] { return toast(kCfg, m_window) == QLatin1String("Saved successfully"); },
                               WaitLimits::kGenerousMs));
        const QList<QJsonObject> saves = requests(kCfg, QStringLiteral("setGpioInfo"));
        QCOMPARE(saves.size(), 3);
        const int gains[3] = {-35, 0, 120};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(saves.at(i).value("index").toString(), QString::number(i));
            const QJsonObject info = saves.at(i).value("gpioInfo").toObject();
            QCOMPARE(info.value("gainStepIndex").toString(), QString::number(gains[i]));
            QVERIFY(!info.contains("gainStep"));
        }
        QCOMPARE(saves.at(1).value("gpioInfo").toObject().value("customCmd").toString(),
                 QStringLiteral("<b>x</b>"));
        QCOMPARE(saves.at(1).value("gpioInfo").toObject().value("type").toString(), QStringLiteral("4"));
    }

    // Another controller changes line 1 after the page read the lines; the user edits line 2's
    // command and saves: line 1 keeps the other controller's gain, line 2 has the user's command
    // on top of what the device holds.
    void gpioSaveKeepsAnotherControllersChange()
    {
        devtest *p = page(kCfg);
        QVERIFY(p);
        QVERIFY(DevsimRun::waitFor([&] { return p->gpio().lines().size() == 3; }, WaitLimits::kGenerousMs));
        QJsonObject theirs = gpioLine(50, QStringLiteral("theirs"));
        QVERIFY(otherControllerSends(
            QJsonObject{{"ops", "setGpioInfo"}, {"index", "0"}, {"gpioInfo", theirs}}, 9992));
        QJsonObject theirsToo = gpioLine(-10, QStringLiteral("b2"));
        QVERIFY(otherControllerSends(
            QJsonObject{{"ops", "setGpioInfo"}, {"index", "1"}, {"gpioInfo", theirsToo}}, 9992));

        auto *line = qobject_cast<QComboBox *>(p->child("cb_io_num"));
        line->setFocus();
        QTest::keyClick(line, Qt::Key_Home);
        QTest::keyClick(line, Qt::Key_Down);
        QCOMPARE(p->gpio().current(), 2);
        auto *cmd = qobject_cast<QPlainTextEdit *>(p->child("te_cmd"));
        cmd->setFocus();
        cmd->moveCursor(QTextCursor::End);
        QTest::keyClicks(cmd, QStringLiteral("!"));
        const QString mine = cmd->toPlainText();
        const int saves = requests(kCfg, QStringLiteral("setGpioInfo")).size();
        QTest::mouseClick(qobject_cast<QPushButton *>(p->child("pb_save")), Qt::LeftButton);
        QVERIFY(DevsimRun::waitFor(
            [&] { return requests(kCfg, QStringLiteral("setGpioInfo")).size() >= saves + 3; },
            WaitLimits::kGenerousMs));
        const QList<QJsonObject> sent = requests(kCfg, QStringLiteral("setGpioInfo")).mid(saves);
        QCOMPARE(sent.at(0).value("gpioInfo").toObject().value("gainStepIndex").toString(), QStringLiteral("50"));
        QCOMPARE(sent.at(0).value("gpioInfo").toObject().value("customCmd").toString(), QStringLiteral("theirs"));
        const QJsonObject second = sent.at(1).value("gpioInfo").toObject();
        QCOMPARE(second.value("customCmd").toString(), mine);
        QCOMPARE(second.value("gainStepIndex").toString(), QStringLiteral("-10"));
    }

    // Online, the record and the label change only with the device's "succ".
    void dscpAfterSucc()
    {
        for (const QString &id : {kRefuse, kCfg}) {
            devtest *p = page(id);
            QVERIFY(p);
            const int before = getDevDetail(id).dscp;
            QTimer::singleShot(300, p, [p] {
                for (FormDevtest *d : p->findChildren<FormDevtest *>()) {
                    if (!d->isVisible())
                        continue;
                    d->dscpSpinBox()->setValue(40);
                    d->on_ok_bt_clicked();
                }
            });
            QMetaObject::invokeMethod(p, "on_pb_modify_dscp_clicked");
            QVERIFY(DevsimRun::waitFor([&] { return !requests(id, QStringLiteral("setDscp")).isEmpty(); },
                                       WaitLimits::kGenerousMs));
            QCOMPARE(requests(id, QStringLiteral("setDscp")).at(0).value("dscp").toString(),
                     QStringLiteral("40"));
            if (id == kRefuse) {
                QVERIFY(
                    DevsimRun::waitFor([&] { return toast(id, m_window) == QLatin1String("Setting failed"); },
                                       WaitLimits::kGenerousMs));
                QCOMPARE(getDevDetail(id).dscp, before);
            } else {
                QVERIFY(
                    DevsimRun::waitFor([&] { return getDevDetail(id).dscp == 40; }, WaitLimits::kGenerousMs));
                QCOMPARE(qobject_cast<QLabel *>(p->child("lab_dscppriority"))->text(),
                         QStringLiteral("Stream DSCP Priority: 40"));
            }
        }
    }

    // "resetFactory" unanswered: "resetFacotry" follows and the restart is offered.
    void resetFallback()
    {
        devtest *p = page(kReset);
        QVERIFY(p);
        DialogAnswerer answers;
        answers.answers << true << false; // confirm the reset, decline the restart
        QMetaObject::invokeMethod(p, "on_pb_resetfactory_clicked");
        // The answers are waited for off the GUI thread: the click returns with the confirmation
        // only, and the button waits.
        QCOMPARE(answers.questions.size(), 1);
        QVERIFY(!qobject_cast<QPushButton *>(p->child("pb_resetfactory"))->isEnabled());
        QVERIFY(DevsimRun::waitFor([&] { return answers.questions.size() == 2; }, WaitLimits::kGenerousMs));
        QVERIFY(qobject_cast<QPushButton *>(p->child("pb_resetfactory"))->isEnabled());
        QCOMPARE(requests(kReset, QStringLiteral("resetFactory")).size(), 1);
        QCOMPARE(requests(kReset, QStringLiteral("resetFacotry")).size(), 1);
    }

    // A locked device is refused before anything is sent.
    void lockedDeviceSendsNothing()
    {
        devtest *p = page(kLocked);
        QVERIFY(p);
        DialogAnswerer answers;
        QMetaObject::invokeMethod(p, "on_pb_resetfactory_clicked");
        QTest::qWait(300);
        QVERIFY(answers.questions.isEmpty());
        QVERIFY(requests(kLocked, QStringLiteral("resetFactory")).isEmpty());
        QCOMPARE(toast(kLocked, m_window), QStringLiteral("The device is locked, please unlock"));
    }

    // A "succ" from another address does not count: both texts time out, no restart is offered.
    void strayAnswerIgnored()
    {
        devtest *p = page(kStray);
        QVERIFY(p);
        DialogAnswerer answers;
        answers.answers << true;
        std::atomic<bool> done{false};
        std::atomic<int> strays{0};
        // For each reset text the device logs, one "succ" from the controller side's own address.
        std::thread sender([&] {
            QUdpSocket socket;
            int answered = 0;
            while (!done && answered < 2) {
                const QList<QJsonObject> in = m_sim.entries(QStringLiteral("in"), kStray);
                QList<QJsonObject> resets;
                for (const QJsonObject &e : in) {
                    const QString ops = parse(e.value("text").toString()).value("ops").toString();
                    if (ops.startsWith(QLatin1String("resetFa")))
                        resets << e;
                }
                if (resets.size() > answered) {
                    const QString peer = resets.at(answered).value("peer").toString();
                    const int colon = peer.lastIndexOf(QLatin1Char(':'));
                    socket.writeDatagram(QByteArray(R"({"ops":"resetFactory","result":"succ"})"),
                                         QHostAddress(peer.left(colon)),
                                         quint16(peer.mid(colon + 1).toInt()));
                    ++answered;
                    ++strays;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
        QMetaObject::invokeMethod(p, "on_pb_resetfactory_clicked");
        const bool ended = DevsimRun::waitFor(
            [&] { return strays.load() == 2 && toast(kStray, m_window).contains(QLatin1String("No Return")); },
            WaitLimits::kGenerousMs);
        done = true;
        sender.join();
        QVERIFY(ended);
        QCOMPARE(strays.load(), 2);
        QCOMPARE(answers.questions.size(), 1); // the confirmation only, no restart offer
        QVERIFY(toast(kStray, m_window).contains(QLatin1String("No Return")));
    }

    // The CPU clock row shows only on the page of a device with a clock to choose (a model of its
    // list at firmware 3.1.4.6 or later), with the clock's reading; another device's page shows
    // none of it, not even an empty reading.
    void cpuClockRowOnlyWhereItApplies_data()
    {
        QTest::addColumn<QString>("devId");
        QTest::addColumn<bool>("shown");
        QTest::newRow("firmware before 3.1.4.6") << kReset << false;
        QTest::newRow("model without a clock choice") << kCfg << false;
        QTest::newRow("clock to choose") << kClock << true;
    }
    void cpuClockRowOnlyWhereItApplies()
    {
        QFETCH(QString, devId);
        QFETCH(bool, shown);
        QVERIFY(DevsimRun::waitFor([&] { return getDevDetail(devId).version.startsWith(QLatin1String("3.1.4")); },
                                   WaitLimits::kGenerousMs));
        devtest *p = page(devId);
        QVERIFY(p);
        auto *reading = qobject_cast<QLabel *>(p->child("lab_curCpuFreq"));
        QVERIFY(reading);
        // The device's debug information has come (the page asks for it as it opens).
        QVERIFY(DevsimRun::waitFor([&] { return reading->text().startsWith(QLatin1String("CurCpuFreq: ")); },
                                   WaitLimits::kGenerousMs));
        QCOMPARE(reading->text(), QStringLiteral("CurCpuFreq: 816000"));
        for (const char *name : {"lab_curCpuFreq", "lab_cpuFreq", "cb_cpuFreq"})
            QVERIFY2(p->child(name)->isVisibleTo(p) == shown, name);
        if (shown)
            QTRY_COMPARE_WITH_TIMEOUT(qobject_cast<QComboBox *>(p->child("cb_cpuFreq"))->currentText(),
                                      QStringLiteral("600000"), WaitLimits::generousMs());
    }

    // The page opened before the device's "getVersion" answer shows the PTP values once the
    // answer comes (the device window asks again every few seconds).
    void ptpLabelsFollowTheVersionAnswer()
    {
        QVERIFY(
            DevsimRun::waitFor([] { return !getDevDetail(kLate).devId.isEmpty(); }, WaitLimits::kGenerousMs));
        QCOMPARE(getDevDetail(kLate).ptpDomain, -1); // no "getVersion" answered yet
        devtest *p = page(kLate);
        QVERIFY(p);
        auto *domain = qobject_cast<QLabel *>(p->child("lab_ptpdomain"));
        auto *ptpDscp = qobject_cast<QLabel *>(p->child("lab_ptpdscppriority"));
        QVERIFY(!ptpDscp->isHidden());
        QCOMPARE(domain->text(), QStringLiteral("PTP Domain: -1"));
        QVERIFY(
            DevsimRun::waitFor([] { return getDevDetail(kLate).ptpDomain == 7; }, WaitLimits::kGenerousMs));
        QTRY_COMPARE_WITH_TIMEOUT(domain->text(), QStringLiteral("PTP Domain: 7"), WaitLimits::generousMs());
        QCOMPARE(ptpDscp->text(), QStringLiteral("PTP DSCP Priority: 46"));
        QVERIFY(requests(kLate, QStringLiteral("getVersion")).size() >= 2);
        // Both labels change language with the page.
        CanSwitchLanguage = true;
        m_window->topMenuForm()->on_chinese_bt_clicked();
        QTRY_COMPARE_WITH_TIMEOUT(ptpDscp->text(), QStringLiteral("PTP DSCP 优先级: 46"), WaitLimits::generousMs());
        QCOMPARE(domain->text(), QStringLiteral("PTP 域: 7"));
        m_window->topMenuForm()->on_english_bt_clicked();
        QTRY_COMPARE_WITH_TIMEOUT(domain->text(), QStringLiteral("PTP Domain: 7"), WaitLimits::generousMs());
    }

    // A line whose values lie outside their ranges is read into them: the combo boxes show a
    // choice, and a save sends only what the device can hold.
    void gpioValuesFitTheirRanges()
    {
        devtest *p = page(kOdd);
        QVERIFY(p);
        QVERIFY(DevsimRun::waitFor([&] { return p->gpio().lines().size() == 1; }, WaitLimits::kGenerousMs));
        const GpioInfo g = p->gpio().lines().at(0);
        QCOMPARE(g.direction, 1);
        QCOMPARE(g.type, 0);
        QCOMPARE(g.programId, 19);
        QCOMPARE(g.triggerType, 1);
        QCOMPARE(g.gainStepIndex, 120);
        QCOMPARE(g.customCmd, QString(128, QLatin1Char('x')));
        auto *channel = qobject_cast<QComboBox *>(p->child("cb_channel_id"));
        QVERIFY(channel->count() > 0);
        QVERIFY2(g.channelId >= 0 && g.channelId < channel->count(), qPrintable(QString::number(g.channelId)));
        for (const char *name : {"cb_direction", "cb_type", "cb_trigger", "cb_program", "cb_channel_id"})
            QVERIFY2(qobject_cast<QComboBox *>(p->child(name))->currentIndex() >= 0, name);
        QCOMPARE(qobject_cast<QComboBox *>(p->child("cb_program"))->currentIndex(), 19);
        // The line names an output: its channel is chosen among the outputs.
        const s_dev_detail record = getDevDetail(kOdd);
        const int outputs = int(record.txChNameList.size() + record.phyTxChNameList.size());
        QCOMPARE(g.channelDirection, 1);
        QCOMPARE(channel->count(), outputs);
        QCOMPARE(g.channelId, outputs - 1);

        qobject_cast<QPushButton *>(p->child("pb_save"))->click();
        QVERIFY(DevsimRun::waitFor([&] { return !requests(kOdd, QStringLiteral("setGpioInfo")).isEmpty(); },
                                   WaitLimits::kGenerousMs));
        const QJsonObject info = requests(kOdd, QStringLiteral("setGpioInfo")).at(0).value("gpioInfo").toObject();
        QCOMPARE(info.value("direction").toString(), QStringLiteral("1"));
        QCOMPARE(info.value("type").toString(), QStringLiteral("0"));
        QCOMPARE(info.value("programId").toString(), QStringLiteral("19"));
        QCOMPARE(info.value("triggerType").toString(), QStringLiteral("1"));
        QCOMPARE(info.value("gainStepIndex").toString(), QStringLiteral("120"));
        QCOMPARE(info.value("customCmd").toString().size(), 128);
    }

    // The console sends only to four decimal parts; its log names the port and shows the result
    // text as it is.
    void consoleSendsToTheTypedHostOnly()
    {
        devtest *p = page(kCfg);
        QVERIFY(p);
        auto *address = qobject_cast<QLineEdit *>(p->child("sb_udpip"));
        auto *port = qobject_cast<QLineEdit *>(p->child("sb_udpport"));
        auto *message = qobject_cast<QPlainTextEdit *>(p->child("te_udpmsgsend"));
        auto *log = qobject_cast<QTextEdit *>(p->child("te_udpmsgshow"));
        QVERIFY(address && port && message && log);
        QCOMPARE(m_ips.at(0), QStringLiteral("192.0.2.10"));
        log->clear();
        // Forms the system's resolver would read as other hosts are refused before anything goes.
        address->setText(QStringLiteral("192.0.2.10.1"));
        port->setText(QStringLiteral("9994"));
        message->setPlainText(QStringLiteral(R"({"ops":"getDebugInfo","probe":"refused"})"));
        QMetaObject::invokeMethod(p, "on_pb_udpsend_clicked");
        QVERIFY(log->toPlainText().contains(QLatin1String("Invalid address")));
        QVERIFY(toast(kCfg, m_window).startsWith(QLatin1String("Invalid address")));
        QMetaObject::invokeMethod(p, "on_pb_uartBlinking_clicked");
        QVERIFY(!p->isUartBlinking());

        // A leading zero is read as a decimal digit: the datagram goes to .10, the typed host.
        log->clear();
        address->setText(QStringLiteral("192.0.2.010"));
        message->setPlainText(QStringLiteral(R"({"ops":"getDebugInfo","probe":"decimal"})"));
        QMetaObject::invokeMethod(p, "on_pb_udpsend_clicked");
        QVERIFY(DevsimRun::waitFor([log] { return log->toPlainText().contains(QLatin1String("Recv=>")); },
                                   WaitLimits::kGenerousMs));
        bool arrived = false;
        for (const QJsonObject &o : requests(kCfg, QStringLiteral("getDebugInfo")))
            arrived = arrived || o.value("probe").toString() == QLatin1String("decimal");
        QVERIFY(arrived);
        const QString shown = log->toPlainText();
        QVERIFY2(shown.contains(QLatin1String("Send(9994)=>{\"ops\":\"getDebugInfo\"")), qPrintable(shown));
        QVERIFY2(shown.contains(QLatin1String("Recv=>{")), qPrintable(shown));
        address->setText(m_ips.at(0));

        // A port nothing answers on: the failure's own text, pressed as the user presses Send.
        log->clear();
        port->setText(QStringLiteral("1000"));
        message->setPlainText(QStringLiteral("hello"));
        auto *send = qobject_cast<QPushButton *>(p->child("pb_udpsend"));
        QVERIFY(send);
        QTest::mouseClick(send, Qt::LeftButton);
        QVERIFY(DevsimRun::waitFor([log] { return log->toPlainText().contains(QLatin1String("Recv=>")); },
                                   WaitLimits::kGenerousMs));
        QCOMPARE(log->toPlainText(), QStringLiteral("Send(1000)=>hello\nRecv=>No Return With 2000ms\n\n"));
        port->setText(QStringLiteral("9994"));
    }

    // The blink button names what is being done: once the address turns invalid nothing is sent,
    // and the button offers to start again.
    void blinkFollowsWhatIsSent()
    {
        devtest *p = page(kCfg);
        QVERIFY(p);
        auto *address = qobject_cast<QLineEdit *>(p->child("sb_udpip"));
        auto *button = qobject_cast<QPushButton *>(p->child("pb_uartBlinking"));
        QVERIFY(address && button);
        address->setText(m_ips.at(0));
        QVERIFY(!p->isUartBlinking());
        const QString start = button->text();
        QMetaObject::invokeMethod(p, "on_pb_uartBlinking_clicked");
        QVERIFY(p->isUartBlinking());
        QVERIFY(button->text() != start);
        address->setText(QStringLiteral("192.0.2"));
        QTRY_VERIFY_WITH_TIMEOUT(!p->isUartBlinking(), WaitLimits::generousMs());
        QCOMPARE(button->text(), start);
        address->setText(m_ips.at(0));
    }

    // The page in user mode 2 (base configuration and GPIO), then 1 (UDP console), both languages.
    void screenshotPage()
    {
        const QString shot = qEnvironmentVariable("TL_SCREENSHOT");
        if (shot.isEmpty())
            QSKIP("set TL_SCREENSHOT=<png stem> and run under Xvfb with QT_QPA_PLATFORM=xcb");
        CanSwitchLanguage = true;
        // The GPIO panel, as the page opens without a code (before any code changes the mode).
        for (const bool chinese : {true, false}) {
            if (chinese)
                m_window->topMenuForm()->on_chinese_bt_clicked();
            else
                m_window->topMenuForm()->on_english_bt_clicked();
            const QString lang = chinese ? QStringLiteral("-chs") : QStringLiteral("-en");
            if (!m_window->devWindow(kCfg))
                page(kCfg);
            QPointer<DevWin> w = m_window->devWindow(kCfg);
            QVERIFY(w);
            QTest::mouseClick(w->deviceWindow()->form().test_bt, Qt::LeftButton);
            devtest *gpioPage = w->deviceWindow()->findChild<devtest *>();
            QVERIFY(gpioPage);
            QTRY_VERIFY_WITH_TIMEOUT(gpioPage->child("wid_gpio")->isVisible(), WaitLimits::generousMs());
            QTest::qWait(800);
            QVERIFY(grabScreen(shot + QStringLiteral("-maintenance") + lang + QStringLiteral("-gpio.png")));
        }
        for (const bool chinese : {true, false}) {
            if (chinese)
                m_window->topMenuForm()->on_chinese_bt_clicked();
            else
                m_window->topMenuForm()->on_english_bt_clicked();
            const QString lang = chinese ? QStringLiteral("-chs") : QStringLiteral("-en");
            QPointer<DevWin> w = m_window->devWindow(kCfg);
            if (!w) {
                page(kCfg);
                w = m_window->devWindow(kCfg);
            }
            QVERIFY(w);
            InputAnswerer input;
            input.texts << QStringLiteral("5230");
            w->deviceWindow()->slot_customControl(QString()); // Ctrl+8: the page, then the code
            QTest::qWait(1500);
            QVERIFY(grabScreen(shot + QStringLiteral("-maintenance") + lang + QStringLiteral(".png")));
            input.texts << QStringLiteral("1396");
            w->deviceWindow()->slot_customControl(QString());
            QTest::qWait(800);
            QVERIFY(
                grabScreen(shot + QStringLiteral("-maintenance") + lang + QStringLiteral("-console.png")));
            // The memory text over the console.
            auto *memory = w->deviceWindow()->findChild<QPushButton *>(QStringLiteral("pb_memory"));
            QVERIFY(memory && memory->isVisible());
            bool grabbed = false;
            QTimer::singleShot(1200, this, [&] {
                grabbed = grabScreen(shot + QStringLiteral("-maintenance") + lang + QStringLiteral("-memory.png"));
                if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                    d->reject();
            });
            QTest::mouseClick(memory, Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(grabbed, WaitLimits::generousMs());
        }
    }

    // The window closed, or the program quitting, right after the reset was confirmed: the
    // "resetFactory" under way may finish, but the fallback "resetFacotry" that would follow its
    // unanswered wait never leaves, and nothing more is asked or shown. The unanswered wait ends
    // only when the test lets it: after the close, or, when the program quits, at the first step
    // of the way out (the receive thread ending), whatever the machine's speed. Last: a row ends
    // the main window.
    void closingEndsTheReset_data()
    {
        QTest::addColumn<QString>("end");
        QTest::addColumn<bool>("away");
        QTest::newRow("another page shown, nothing ends") << "none" << true;
        QTest::newRow("device window closed") << "close" << false;
        QTest::newRow("another page shown, device window hidden") << "hide" << true;
        QTest::newRow("program quits") << "quit" << false;
    }

    void closingEndsTheReset()
    {
        QFETCH(QString, end);
        QFETCH(bool, away);
        const bool quit = end == QLatin1String("quit");
        devtest *p = page(kReset);
        QVERIFY(p);
        QPointer<DevWin> win = m_window->devWindow(kReset);
        const int first = requests(kReset, QStringLiteral("resetFactory")).size();
        const int older = requests(kReset, QStringLiteral("resetFacotry")).size();
        DialogAnswerer answers;
        // Confirm the reset; a restart offer is declined.
        answers.answers << true << false;
        std::optional<UdpRequestSync::HeldAnswerWaits> held;
        held.emplace();
        QMetaObject::invokeMethod(p, "on_pb_resetfactory_clicked");
        QCOMPARE(answers.questions.size(), 1);
        QVERIFY(DevsimRun::waitFor(
            [&] { return requests(kReset, QStringLiteral("resetFactory")).size() == first + 1; },
            WaitLimits::generousMs()));
        if (away) {
            win->deviceWindow()->form().devinit_bt->click(); // the user moves on to another page
            QVERIFY(!p->isVisible());
        }
        if (end == QLatin1String("none")) {
            // Only a page switch: the run goes on to the fallback and the restart offer.
            held.reset();
            QVERIFY(DevsimRun::waitFor([&] { return answers.questions.size() == 2; },
                                       WaitLimits::generousMs()));
            QCOMPARE(requests(kReset, QStringLiteral("resetFacotry")).size(), older + 1);
            return;
        }
        if (quit) {
            // The way out has begun once the receive thread ends: the reset's wait runs out there
            // and its run ends before the quit goes on.
            const QMetaObject::Connection ending = connect(
                g_myThread, &QThread::finished, g_myThread,
                [&held] {
                    held.reset();
                    OffGuiThread::pool()->waitForDone(WaitLimits::generousMs());
                },
                Qt::DirectConnection);
            QVERIFY(g_myThread->isRunning());
            delete m_window; // as the program's way out does
            m_window = nullptr;
            disconnect(ending);
        } else if (end == QLatin1String("close")) {
            win->close();
            QVERIFY(DevsimRun::waitFor([&] { return win.isNull(); }, WaitLimits::generousMs()));
        } else {
            win->hide(); // the way out's first step, the window not yet deleted
        }
        held.reset();
        // The run has ended once the pool is idle: by then the fallback would have left.
        QVERIFY(DevsimRun::waitFor([] { return OffGuiThread::pool()->activeThreadCount() == 0; },
                                   WaitLimits::generousMs()));
        QCOMPARE(requests(kReset, QStringLiteral("resetFacotry")).size(), older);
        QCOMPARE(requests(kReset, QStringLiteral("resetFactory")).size(), first + 1);
        QCOMPARE(answers.questions.size(), 1);
    }
};

QTEST_MAIN(TestMaintenanceE2e)
#include "tst_maintenance_e2e.moc"
