// The keys as a user's hands meet them, against simulated devices in the network test bed:
// - in every window the walk opens (each page of a device window, the DSP window's four pages,
//   the factory test dialog's two pages), with a button clicked once, Enter in each text field
//   and spin box presses no button, opens no question and sends the device nothing but what the
//   field itself stands for;
// - a link button clicked and its question cancelled, then Enter after a channel rename, links
//   nothing; Enter in the matrix page's jump fields after "share all gains" only jumps;
// - a panel drawn inside its window (password, lock, device type, the maintenance values) takes
//   every key while it is open: it opens with its field focused, Tab goes round it, what is
//   typed behind it reaches nothing, Return confirms and Escape cancels where the panel says so.
//
// Under Xvfb (QT_QPA_PLATFORM=xcb, a window manager running) TL_SCREENSHOT=<png stem> saves a
// picture of each panel as it opens, in Chinese with TL_SHOT_LANG=chs, else in English.

#include "app/appglobals.h"
#include "app/settingskeys.h"
#include "bedfixture.h"
#include "core/deviceregistry.h"
#include "devicewindow/devicewindow.h"
#include "devicewindow/devicewindowform.h"
#include "devicewindow/devwin.h"
#include "devicewindow/formdevtest.h"
#include "devicewindow/formeditdevtypedialog.h"
#include "devicewindow/managelock.h"
#include "devicewindow/managepasswd.h"
#include "dialoganswerer.h"
#include "dsp/diagram/dspdiagramform.h"
#include "dsp/diagram/formdspdiagramstrip.h"
#include "dsp/mixer/dspmatrixform.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/model/matrixnodedata.h"
#include "dsp/window/devdspdialog.h"
#include "dsp/window/devdspdialogform.h"
#include "mainwindow.h"
#include "modalcatcher.h"
#include "shell/appstartup.h"
#include "shell/managerbt.h"
#include "shell/mysnackbar.h"
#include "tools/devtest.h"
#include "tools/testsignaldialog.h"
#include "waitlimits.h"
#include "widgetwalk.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QSpinBox>
#include <QSignalSpy>
#include <QWheelEvent>
#include <QWindow>
#include <QtTest>

#include <functional>

namespace {

const QString kDsp = QStringLiteral("KEY-0101");  // a 30 x 30 DSP, no password
const QString kPass = QStringLiteral("KEY-0202"); // has a password: the lock panel comes first
const QString kPassword = QStringLiteral("s3cret");

QJsonObject parse(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// Runs step while run() is inside a panel's own event loop; a panel that step left open (a
// check failed) is closed, so that run() returns.
void during(QWidget *window, const std::function<void()> &run, const std::function<void()> &step)
{
    bool stepped = false;
    QTimer closer;
    closer.setInterval(50);
    QObject::connect(&closer, &QTimer::timeout, [window] {
        for (QDialog *d : window->findChildren<QDialog *>()) {
            if (!d->isWindow() && d->isVisible())
                d->reject();
        }
    });
    QTimer::singleShot(0, [&] {
        step();
        stepped = true;
        closer.start();
    });
    run();
    QVERIFY(stepped);
}

QWidget *focus()
{
    return QApplication::focusWidget();
}

// A key as the user presses it: to whatever has the focus.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *to = focus() ? focus() : QApplication::activeWindow();
    if (to)
        QTest::keyClick(to, key, modifiers);
}

void typeText(const QString &text)
{
    if (QWidget *to = focus())
        QTest::keyClicks(to, text);
}

// Into a field as a user does: a click on its text (left of a spin box's arrows), its window
// in front again first (a question that closed leaves none active here).
void clickInto(QWidget *field)
{
    QWidget *window = field->window();
    if (QApplication::activeWindow() != window) {
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window))
            qWarning() << "not active:" << WidgetWalk::describe(window);
    }
    const QPoint at(qobject_cast<QAbstractSpinBox *>(field) ? field->width() / 4 : field->width() / 2,
                    field->height() / 2);
    QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, at);
}

void activate(QWidget *window)
{
    window->raise();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
}

using WidgetWalk::ClickSpy;

// Requests that change something: every "ops" but the reads.
bool changes(const QString &ops)
{
    return !ops.startsWith(QLatin1String("get"));
}

// A change the user made: the program's own password probe (a "setPassword" without "isByself",
// sent as the device window opens and before its password dialogs act) is a reading.
bool changes(const QJsonObject &request)
{
    const QString ops = request.value(QLatin1String("ops")).toString();
    if (ops == QLatin1String("setPassword") && !request.contains(QLatin1String("isByself")))
        return false;
    return changes(ops);
}

} // namespace

class TestKeyboardE2e : public QObject
{
    Q_OBJECT

private:
    DevsimRun m_sim;
    MainWindow *m_window = nullptr;
    QPointer<TestSignalDialog> m_factory;
    QString m_stem; // pictures under Xvfb (TL_SCREENSHOT), of each panel as it opens
    QString m_toolPath; // the provisioning tool's fixture, while this test runs

    // In place of the provisioning tool: it prints what TL_QORVEX_ANSWER holds. Whatever another
    // test left at the tool's path answers nothing here.
    bool installFixtureTool()
    {
        const QString tools = QCoreApplication::applicationDirPath() + QStringLiteral("/tools");
        if (!QDir().mkpath(tools))
            return false;
        m_toolPath = tools + QStringLiteral("/qorvex");
        QFile::remove(m_toolPath);
        QFile script(m_toolPath);
        if (!script.open(QIODevice::WriteOnly))
            return false;
        script.write("#!/bin/sh\n"
                     "printf '%s\\n' \"$TL_QORVEX_ANSWER\"\n");
        script.close();
        return script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    void picture(const QString &name)
    {
        if (m_stem.isEmpty() || QGuiApplication::platformName() != QLatin1String("xcb"))
            return;
        QTest::qWait(300); // drawn (a picture only, nothing is checked on it)
        grabScreen(m_stem + QLatin1Char('-') + name + QStringLiteral(".png"));
    }

    // The "ops" of the datagrams devId received from entry from on.
    QStringList opsSince(const QString &devId, int from, bool onlyChanges = true) const
    {
        QStringList out;
        const QList<QJsonObject> in = m_sim.entries(QStringLiteral("in"), devId);
        for (int i = from; i < in.size(); ++i) {
            const QJsonObject request = parse(in.at(i).value(QLatin1String("text")).toString());
            const QString ops = request.value(QLatin1String("ops")).toString();
            if (!onlyChanges || changes(request))
                out << ops;
        }
        return out;
    }
    // The whole datagrams of changes devId received from entry from on.
    QStringList changesSince(const QString &devId, int from) const
    {
        QStringList out;
        const QList<QJsonObject> in = m_sim.entries(QStringLiteral("in"), devId);
        for (int i = from; i < in.size(); ++i) {
            const QString text = in.at(i).value(QLatin1String("text")).toString();
            if (changes(parse(text)))
                out << QStringLiteral("%1 (port %2)")
                           .arg(text.trimmed())
                           .arg(in.at(i).value(QLatin1String("port")).toInt());
        }
        return out;
    }
    // Datagrams devId received on its serial bridge's port.
    int toSerialBridge(const QString &devId) const
    {
        int n = 0;
        for (const QJsonObject &e : m_sim.entries(QStringLiteral("in"), devId))
            n += e.value(QLatin1String("port")).toInt() == 7999 ? 1 : 0;
        return n;
    }
    int logged(const QString &devId) const { return m_sim.entries(QStringLiteral("in"), devId).size(); }
    QList<QJsonObject> requests(const QString &devId, const QString &ops) const
    {
        QList<QJsonObject> out;
        for (const QJsonObject &e : m_sim.entries(QStringLiteral("in"), devId)) {
            const QJsonObject o = parse(e.value(QLatin1String("text")).toString());
            if (o.value(QLatin1String("ops")).toString() == ops)
                out << o;
        }
        return out;
    }

    // Whatever was sent before the next read the program makes of devId has reached devsim.
    bool settled(const QString &devId)
    {
        const int from = logged(devId);
        return DevsimRun::waitFor([&] { return !opsSince(devId, from, false).isEmpty(); },
                                  WaitLimits::kGenerousMs);
    }

    // What a click set going (a batch paced over many requests) has all gone: a read of the
    // program's comes with no change before it.
    bool quiet(const QString &devId)
    {
        for (int i = 0; i < 100; ++i) {
            const int from = logged(devId);
            if (!settled(devId))
                return false;
            if (opsSince(devId, from).isEmpty())
                return true;
        }
        return false;
    }

    DeviceWindow *deviceWindow(const QString &devId)
    {
        m_window->slot_showDevWindow(devId);
        DevWin *w = m_window->devWindow(devId);
        if (!w)
            return nullptr;
        activate(w);
        return w->deviceWindow();
    }

    DevDspDialog *dspWindow(const QString &devId)
    {
        DeviceWindow *dw = deviceWindow(devId);
        if (!dw || !DevsimRun::waitFor([&] { return dw->form().dsp_bt->isVisible(); }, WaitLimits::kGenerousMs))
            return nullptr;
        const bool opens = !dw->dspWindow();
        const int bridgeReads = toSerialBridge(devId);
        QTest::mouseClick(dw->form().dsp_bt, Qt::LeftButton);
        DevDspDialog *dsp = dw->dspWindow();
        if (!dsp || !DevsimRun::waitFor([&] { return !dsp->form().lab_cpuusage->text().isEmpty(); },
                                        WaitLimits::kGenerousMs))
            return nullptr;
        // What opening sets going has arrived: the configuration, and the microphone read over
        // the serial bridge that its arrival sends.
        if (opens &&
            !DevsimRun::waitFor(
                [&] { return dsp->form().pg_diagram->dspData() && toSerialBridge(devId) > bridgeReads; },
                WaitLimits::kGenerousMs))
            return nullptr;
        activate(dsp);
        return dsp;
    }

    DspDiagramForm *diagram()
    {
        DevDspDialog *dsp = dspWindow(kDsp);
        if (!dsp)
            return nullptr;
        QTest::mouseClick(dsp->form().pb_diagram, Qt::LeftButton);
        DspDiagramForm *page = dsp->form().pg_diagram;
        if (!DevsimRun::waitFor([&] { return page->dspData() && page->inputForms.size() > 3; },
                                WaitLimits::kGenerousMs))
            return nullptr;
        return page;
    }

    DspMatrixForm *matrix()
    {
        DevDspDialog *dsp = dspWindow(kDsp);
        if (!dsp)
            return nullptr;
        QTest::mouseClick(dsp->form().pb_matrix, Qt::LeftButton);
        DspMatrixForm *page = dsp->form().pg_matrix;
        if (!DevsimRun::waitFor([&] { return page->horScrollBar()->isVisible(); }, WaitLimits::kGenerousMs))
            return nullptr;
        return page;
    }

    devtest *maintenance(const QString &devId)
    {
        DeviceWindow *dw = deviceWindow(devId);
        if (!dw)
            return nullptr;
        dw->form().test_bt->click(); // the hidden page, reached as its shortcut does
        devtest *p = dw->devtestPage();
        if (!p || !DevsimRun::waitFor([&] { return p->devId() == devId; }, WaitLimits::kGenerousMs))
            return nullptr;
        return p;
    }

    // Enter in every field of root (inside window) presses nothing and opens nothing; the
    // problems found, one line each.
    QStringList enterInEachField(QWidget *window, QWidget *root, DialogAnswerer &answerer)
    {
        QStringList problems;
        ClickSpy spy(window);
        const int questions = answerer.questions.size() + answerer.messages.size();
        const QList<QWidget *> fields = WidgetWalk::fields(root);
        for (QWidget *field : fields) {
            if (!WidgetWalk::usable(field, root))
                continue;
            clickInto(field);
            if (!WidgetWalk::within(focus(), field)) {
                problems << QStringLiteral("a click on %1 gave the focus to %2 (%3 in front)")
                                .arg(WidgetWalk::describe(field), WidgetWalk::describe(focus()),
                                     WidgetWalk::describe(QApplication::activeWindow()));
                continue;
            }
            spy.take(); // a click on a field may press nothing of its own: only Enter counts
            press(Qt::Key_Return);
            for (const QString &b : spy.take())
                problems << QStringLiteral("Enter in %1 pressed %2").arg(WidgetWalk::describe(field), b);
            if (answerer.questions.size() + answerer.messages.size() != questions)
                problems << QStringLiteral("Enter in %1 opened %2")
                                .arg(WidgetWalk::describe(field),
                                     (answerer.questions + answerer.messages).join(QLatin1Char('|')));
            if (QWidget *modal = QApplication::activeModalWidget())
                problems << QStringLiteral("Enter in %1 opened %2")
                                .arg(WidgetWalk::describe(field), WidgetWalk::describe(modal));
        }
        return problems;
    }

private slots:
    void initTestCase()
    {
        if (!DevsimRun::inBed())
            QSKIP("needs the network test bed (tests/bed/netbed.sh)");
        m_stem = qEnvironmentVariable("TL_SCREENSHOT");
        if (!m_stem.isEmpty())
            AppStartup::applyScreenScale();
        const QStringList ips = DevsimRun::deviceAddresses();
        QVERIFY(ips.size() >= 2);
        // 2 analog + 8 network + 20 USB channels on each side: a 30 x 30 matrix.
        const QJsonObject dsp{{"devId", kDsp},         {"ip", ips.at(0)},    {"name", "Stage box"},
                              {"model", "kvr208"},     {"firmware", "3.1.10"}, {"announce", true},
                              {"announceMs", 1000},    {"chNumRx", "8"},     {"chNumTx", "8"},
                              {"phyChNumRx", "2"},     {"phyChNumTx", "2"},  {"dspUsbIn", 20},
                              {"dspUsbOut", 20},       {"ptpMs", 500}};
        const QJsonObject pass{{"devId", kPass},       {"ip", ips.at(1)},     {"name", "Wall panel"},
                               {"model", "kvr08d"},    {"firmware", "3.1.4"}, {"password", kPassword},
                               {"cfg", "chNum_dspFromNet=8\nchNum_dspToNet=8\n"},
                               {"announce", true},     {"announceMs", 1000}};
        QVERIFY(installFixtureTool());
        QString error;
        QVERIFY2(m_sim.start({dsp, pass}, &error), qPrintable(error));
        // The pictures in either language (TL_SHOT_LANG=chs); the checks read no texts but one.
        SettingsKeys::writeLanguage(qEnvironmentVariable("TL_SHOT_LANG") == QLatin1String("chs"));
        CanSwitchLanguage = true;
        CanEditDevType = true;
        m_window = new MainWindow;
        m_window->show();
        QVERIFY(DevsimRun::waitFor(
            [] {
                const s_dev_detail a = getDevDetail(kDsp);
                const s_dev_detail b = getDevDetail(kPass);
                return a.version == QLatin1String("3.1.10") && a.rxChNameList.size() == 8 &&
                       b.version == QLatin1String("3.1.4") && b.hasPassword;
            },
            WaitLimits::kGenerousMs));
    }

    void cleanupTestCase()
    {
        delete m_factory.data();
        delete m_window;
        m_window = nullptr;
        m_sim.stop();
        if (!m_toolPath.isEmpty())
            QFile::remove(m_toolPath);
    }

    // Each window and page the walk opens, with one of its buttons clicked first.
    void enterInAFieldPressesNoButton_data()
    {
        // allowed: what a field itself sends on Enter (the channel page's gain boxes commit
        // their value).
        // first: a button of the page clicked before (its question cancelled), else the page's own
        // button.
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QStringList>("allowed");
        for (const char *page : {"devwin:0", "devwin:1", "devwin:2", "devwin:4", "devwin:5", "devwin:6",
                                 "devwin:7", "dsp:mixer", "dsp:program", "factory:test", "factory:provisioning"})
            QTest::newRow(page) << QString::fromLatin1(page) << QString()
                                << (QLatin1String(page) == QLatin1String("dsp:mixer")
                                        ? QStringList{QStringLiteral("setGainDb")}
                                        : QStringList());
        QTest::newRow("dsp:diagram after a link") << "dsp:diagram" << "linkIn:0" << QStringList();
        QTest::newRow("dsp:matrix after sharing") << "dsp:matrix" << "gainShare_bt" << QStringList();
    }
    void enterInAFieldPressesNoButton()
    {
        QFETCH(QString, where);
        QFETCH(QString, first);
        QFETCH(QStringList, allowed);
        DialogAnswerer answerer;
        for (int i = 0; i < 8; ++i)
            answerer.answers << false;
        ModalCatcher boxes;
        QWidget *window = nullptr;
        QWidget *root = nullptr;
        QAbstractButton *clicked = nullptr; // the button clicked once
        const QString kind = where.section(QLatin1Char(':'), 0, 0);
        const QString page = where.section(QLatin1Char(':'), 1);
        if (kind == QLatin1String("devwin")) {
            DeviceWindow *dw = deviceWindow(kDsp);
            QVERIFY(dw);
            clicked = dw->pageButtons()->button(page.toInt());
            if (!clicked)
                QSKIP("no such page");
            if (clicked->isVisible())
                QTest::mouseClick(clicked, Qt::LeftButton);
            else
                clicked->click(); // the hidden maintenance page
            window = dw->window();
            root = dw;
        } else if (kind == QLatin1String("dsp")) {
            DevDspDialog *dsp = dspWindow(kDsp);
            QVERIFY(dsp);
            DevDspDialogForm &f = dsp->form();
            clicked = page == QLatin1String("diagram") ? f.pb_diagram
                    : page == QLatin1String("mixer")   ? f.pb_channelvoice
                    : page == QLatin1String("matrix")  ? f.pb_matrix
                                                       : f.pb_program;
            QTest::mouseClick(clicked, Qt::LeftButton);
            window = dsp;
            root = dsp;
            if (!first.isEmpty()) {
                // Its page drawn, then the button clicked once.
                QAbstractButton *b = nullptr;
                QVERIFY(DevsimRun::waitFor(
                    [&] {
                        b = dsp->findChild<QAbstractButton *>(first);
                        return b && b->isVisible() && b->isEnabled();
                    },
                    WaitLimits::kGenerousMs));
                QTest::mouseClick(b, Qt::LeftButton);
            }
        } else {
            if (!m_factory) {
                m_factory = new TestSignalDialog(nullptr);
                connect(m_factory, &TestSignalDialog::sendChangedata, m_window, &MainWindow::recvChangeData);
                connect(m_window, &MainWindow::sendBackDataSignal, m_factory, &TestSignalDialog::handleMessage);
            }
            m_factory->show();
            activate(m_factory);
            clicked = m_factory->findChild<QPushButton *>(page == QLatin1String("test")
                                                              ? QStringLiteral("pb_tab_test")
                                                              : QStringLiteral("pb_tab_modifytype"));
            QVERIFY(clicked);
            QTest::mouseClick(clicked, Qt::LeftButton);
            window = m_factory;
            root = m_factory;
        }
        // What the click sent is in before the fields are tried.
        QVERIFY(quiet(kDsp));
        const int fromDsp = logged(kDsp);
        const int fromPass = logged(kPass);
        const QStringList problems = enterInEachField(window, root, answerer);
        QVERIFY2(problems.isEmpty(), qPrintable((problems + boxes.boxes).join(QLatin1Char('\n'))));
        QVERIFY2(boxes.boxes.isEmpty(), qPrintable(boxes.boxes.join(QLatin1Char('\n'))));
        QVERIFY(settled(kDsp));
        QStringList sent = opsSince(kDsp, fromDsp) + opsSince(kPass, fromPass);
        for (const QString &ops : allowed)
            sent.removeAll(ops);
        QVERIFY2(sent.isEmpty(),
                 qPrintable(
                     (changesSince(kDsp, fromDsp) + changesSince(kPass, fromPass)).join(QLatin1Char('\n'))));
        // The factory dialog stays for its next row (shown again, it would not take the focus here).
        if (kind != QLatin1String("factory"))
            window->close();
    }

    // A link clicked and cancelled, then a channel renamed with Enter: nothing linked, nothing asked.
    void cancelledLinkThenRenameLinksNothing()
    {
        DialogAnswerer answerer;
        answerer.answers = {false, false};
        DspDiagramForm *page = diagram();
        QVERIFY(page);
        FormDspDiagramInput *first = page->inputForms.at(0);
        QVERIFY(first->link_bt->isVisible());
        QTest::mouseClick(first->link_bt, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(answerer.questions.size(), 1, WaitLimits::generousMs());
        const int from = logged(kDsp);
        QLineEdit *name = page->inputForms.at(2)->name_le;
        QVERIFY(!name->isReadOnly());
        clickInto(name);
        QCOMPARE(focus(), name);
        press(Qt::Key_A, Qt::ControlModifier);
        typeText(QStringLiteral("Lectern"));
        press(Qt::Key_Return);
        press(Qt::Key_Return);
        QCOMPARE(answerer.questions.size(), 1);
        QVERIFY(settled(kDsp));
        QVERIFY2(!opsSince(kDsp, from).contains(QStringLiteral("setBorderProcGroupIdBatch")),
                 qPrintable(opsSince(kDsp, from).join(QLatin1Char(' '))));
        page->window()->close();
    }

    // After "share all gains", Enter in a jump field only jumps; out of range it says so.
    void jumpAfterSharingAllGainsOnlyJumps_data()
    {
        QTest::addColumn<bool>("outputs");
        QTest::newRow("go to output") << true;
        QTest::newRow("go to input") << false;
    }
    void jumpAfterSharingAllGainsOnlyJumps()
    {
        QFETCH(bool, outputs);
        DspMatrixForm *page = matrix();
        QVERIFY(page);
        auto *share = page->findChild<QPushButton *>(QStringLiteral("gainShare_bt"));
        QVERIFY(share);
        QVERIFY(quiet(kDsp)); // an earlier batch has ended: the button acts again
        QTest::mouseClick(share, Qt::LeftButton);
        QVERIFY(quiet(kDsp));
        // Nothing to send when every output already shares (an earlier row pressed it).
        QVERIFY(!requests(kDsp, QStringLiteral("setMatrixMode")).isEmpty());
        // Its answers taken in (each shows its own success tip).
        const bool shared = requests(kDsp, QStringLiteral("setMatrixMode")).last().value("mode").toString() ==
                            QLatin1String("1");
        QVERIFY(DevsimRun::waitFor(
            [&] {
                for (int o = 0; o < 30; ++o) {
                    if (page->dspData()->getMatrix()->modeAt(o) != shared)
                        return false;
                }
                return true;
            },
            WaitLimits::kGenerousMs));
        auto *field = page->findChild<QLineEdit *>(outputs ? QStringLiteral("jump_out_le")
                                                           : QStringLiteral("jump_in_le"));
        QVERIFY(field && field->isVisible());
        QScrollBar *bar = outputs ? page->horScrollBar() : page->verScrollBar();
        const int sent = requests(kDsp, QStringLiteral("setMatrixMode")).size();
        QSignalSpy shareClicks(share, &QAbstractButton::clicked);

        clickInto(field);
        QCOMPARE(focus(), field);
        typeText(QStringLiteral("5"));
        press(Qt::Key_Return);
        QCOMPARE(bar->value(), 4);
        auto *tip = page->findChild<MySnackbar *>();
        QVERIFY(tip);
        clickInto(field);
        typeText(QStringLiteral("41"));
        press(Qt::Key_Return);
        QCOMPARE(bar->value(), 4);
        QCOMPARE(tip->button()->text(), QStringLiteral("请输入正确的范围"));
        QVERIFY(settled(kDsp));
        QCOMPARE(shareClicks.size(), 0);
        QCOMPARE(requests(kDsp, QStringLiteral("setMatrixMode")).size(), sent);
        QCOMPARE(tip->button()->text(), QStringLiteral("请输入正确的范围"));
    }

    // Each panel: its field focused, Tab round it, keys behind it reach nothing, Escape as it says.
    void panelTakesEveryKey_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::addColumn<bool>("escapeCancels");
        QTest::newRow("password") << "password" << false;
        QTest::newRow("lock") << "lock" << false;
        QTest::newRow("lock password") << "lock password" << false;
        QTest::newRow("device type") << "type" << true;
        QTest::newRow("stream DSCP") << "pb_modify_dscp" << true;
        QTest::newRow("PTP DSCP") << "pb_modify_ptpdscp" << true;
        QTest::newRow("PTP domain") << "pb_modify_ptpdomain" << true;
    }
    void panelTakesEveryKey()
    {
        QFETCH(QString, panel);
        QFETCH(bool, escapeCancels);
        const bool locking = panel.startsWith(QLatin1String("lock"));
        const QString devId = locking ? kPass : kDsp;
        DeviceWindow *dw = deviceWindow(devId);
        QVERIFY(dw);
        QAbstractButton *opener = nullptr;
        devtest *maint = nullptr;
        if (panel.startsWith(QLatin1String("pb_"))) {
            maint = maintenance(devId);
            QVERIFY(maint);
            opener = maint->findChild<QPushButton *>(panel);
        } else {
            QTest::mouseClick(dw->pageButtons()->button(0), Qt::LeftButton);
            opener = panel == QLatin1String("password") ? dw->form().pb_edit
                   : panel == QLatin1String("type")     ? dw->form().pb_edit_type
                                                        : dw->form().pb_manage;
        }
        QVERIFY(opener);
        const QString nameBefore = dw->form().devname_le->text();
        const int rateBefore = dw->form().samplerate_comb->currentIndex();
        const int from = logged(devId);
        const auto findPanel = [&]() -> QWidget * {
            if (panel == QLatin1String("password"))
                return dw->passwdDialog();
            if (panel == QLatin1String("lock") || panel == QLatin1String("lock password"))
                return dw->lockDialog()->isVisible() ? static_cast<QWidget *>(dw->lockDialog())
                                                     : dw->passwdDialog();
            if (panel == QLatin1String("type"))
                return dw->findChild<FormEditDevTypeDialog *>();
            for (FormDevtest *d : maint->findChildren<FormDevtest *>())
                if (d->isVisible())
                    return d;
            return nullptr;
        };
        std::function<void()> check;
        check = [&] {
            QWidget *p = findPanel();
            QVERIFY(p && p->isVisible());
            // Opens with its field focused (the lock panel has no field: inside it).
            QVERIFY2(WidgetWalk::within(focus(), p), qPrintable(WidgetWalk::describe(focus())));
            if (!qobject_cast<ManageLock *>(p))
                QVERIFY2(qobject_cast<QLineEdit *>(focus()) || qobject_cast<QAbstractSpinBox *>(focus()),
                         qPrintable(WidgetWalk::describe(focus())));
            picture(QStringLiteral("panel-") + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')) +
                    (qobject_cast<ManageLock *>(p) ? QStringLiteral("-lock") : QString()));
            // Tab stops only at controls, OK and cancel among them; Enter on a button Tab reached
            // presses nothing.
            QSet<QWidget *> reached;
            for (int i = 0; i < 7; ++i) {
                press(i < 5 ? Qt::Key_Tab : Qt::Key_Backtab, i < 5 ? Qt::NoModifier : Qt::ShiftModifier);
                QVERIFY2(WidgetWalk::within(focus(), p), qPrintable(WidgetWalk::describe(focus())));
                QVERIFY2(qobject_cast<QAbstractButton *>(focus()) || qobject_cast<QLineEdit *>(focus()) ||
                             qobject_cast<QAbstractSpinBox *>(focus()) || qobject_cast<QComboBox *>(focus()),
                         qPrintable(WidgetWalk::describe(focus())));
                reached.insert(focus());
            }
            const auto button = [p](const char *name, const char *other) {
                auto *b = p->findChild<QPushButton *>(QLatin1String(name));
                return b ? b : p->findChild<QPushButton *>(QLatin1String(other));
            };
            QPushButton *ok = button("ok_bt", "pb_ok");
            QPushButton *cancelButton = button("cancel_bt", "pb_cancel");
            QVERIFY(ok && cancelButton);
            QVERIFY(reached.contains(ok));
            QVERIFY(reached.contains(cancelButton));
            {
                for (int i = 0; i < 8 && focus() != ok; ++i)
                    press(Qt::Key_Tab);
                QCOMPARE(focus(), static_cast<QWidget *>(ok));
                press(Qt::Key_Return);
                QVERIFY(p->isVisible());
                // Back to where it opened.
                for (int i = 0; i < 8 && qobject_cast<QPushButton *>(focus()); ++i)
                    press(Qt::Key_Tab);
            }
            // Behind it: a click on a field there, typing, Enter, an arrow on a combo box.
            for (QWidget *behind : WidgetWalk::fields(p->window())) {
                if (WidgetWalk::within(behind, p) || !qobject_cast<QLineEdit *>(behind))
                    continue;
                const QString text = static_cast<QLineEdit *>(behind)->text();
                clickInto(behind);
                QTest::keyClicks(behind, QStringLiteral("Typed behind"));
                QTest::keyClick(behind, Qt::Key_Return);
                QCOMPARE(static_cast<QLineEdit *>(behind)->text(), text);
            }
            for (QComboBox *combo : p->window()->findChildren<QComboBox *>()) {
                if (!WidgetWalk::usable(combo, p->window()) || WidgetWalk::within(combo, p))
                    continue;
                const int index = combo->currentIndex();
                QTest::keyClick(combo, Qt::Key_Down);
                QCOMPARE(combo->currentIndex(), index);
            }
            QVERIFY(p->isVisible());
            QTRY_VERIFY2_WITH_TIMEOUT(WidgetWalk::within(focus(), p), qPrintable(WidgetWalk::describe(focus())),
                                      WaitLimits::generousMs());
            press(Qt::Key_Escape);
            QCOMPARE(p->isVisible(), !escapeCancels);
            if (p->isVisible()) {
                if (panel == QLatin1String("lock password")) {
                    // Past the lock panel, on to its password panel.
                    if (auto *lock = qobject_cast<ManageLock *>(p)) {
                        QTimer::singleShot(0, [&] { check(); });
                        QTest::mouseClick(lock->parts().ok, Qt::LeftButton);
                        return;
                    }
                }
                auto *cancel = p->findChild<QPushButton *>(QStringLiteral("cancel_bt"));
                if (!cancel)
                    cancel = p->findChild<QPushButton *>(QStringLiteral("pb_cancel"));
                QVERIFY(cancel);
                QTest::mouseClick(cancel, Qt::LeftButton);
            }
        };
        during(dw->window(), [&] { opener->isVisible() ? QTest::mouseClick(opener, Qt::LeftButton) : opener->click(); },
               check);
        QVERIFY(!findPanel() || !findPanel()->isVisible());
        QCOMPARE(dw->form().devname_le->text(), nameBefore);
        QCOMPARE(dw->form().samplerate_comb->currentIndex(), rateBefore);
        QVERIFY(settled(devId));
        const QStringList sent = opsSince(devId, from);
        QVERIFY2(sent.isEmpty(), qPrintable(sent.join(QLatin1Char(' '))));
    }

    // The password panel takes the mouse too. "behind": a click on each button behind it, a
    // double click on each field, a wheel turn on the sample-rate combo box reach nothing
    // (nothing sent, no question, no page switched) and the panel's own Cancel still closes it.
    // "minimise": the window's own title bar button works, the panel stays open in it. "close":
    // the window's close button ends the panel's loop first and the window goes once it returned.
    void panelTakesEveryClick_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("behind") << "behind";
        QTest::newRow("minimise") << "min_bt";
        QTest::newRow("close") << "close_bt";
    }
    void panelTakesEveryClick()
    {
        QFETCH(QString, what);
        DeviceWindow *dw = deviceWindow(kDsp);
        QVERIFY(dw);
        QTest::mouseClick(dw->pageButtons()->button(0), Qt::LeftButton);
        QPointer<QWidget> window = dw->window();
        const int page = dw->pageButtons()->checkedId();
        const QString nameBefore = dw->form().devname_le->text();
        const int rateBefore = dw->form().samplerate_comb->currentIndex();
        const int from = logged(kDsp);
        DialogAnswerer answerer;
        answerer.answers = QList<bool>() << false << false << false << false << false << false;
        ManagePasswd *panel = dw->passwdDialog();
        QStringList clicked;
        bool stayed = true;
        // As the user's mouse does it: to the window, at the widget's place.
        const auto at = [&](QWidget *w) { return window->mapFromGlobal(w->mapToGlobal(w->rect().center())); };
        during(window, [&] { QTest::mouseClick(dw->form().pb_edit, Qt::LeftButton); },
               [&] {
                   QVERIFY(panel->isVisible());
                   // The window's own title bar (pages have title bars of their own).
                   QWidget *central = window->findChild<QWidget *>(QStringLiteral("centralwidget"),
                                                                   Qt::FindDirectChildrenOnly);
                   QWidget *title = central ? central->findChild<QWidget *>(QStringLiteral("title_widget"),
                                                                            Qt::FindDirectChildrenOnly)
                                            : nullptr;
                   QVERIFY(title);
                   if (what != QLatin1String("behind")) {
                       auto *b = title->findChild<QPushButton *>(what);
                       QVERIFY(b);
                       QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at(b));
                       if (what == QLatin1String("min_bt")) {
                           QTRY_VERIFY_WITH_TIMEOUT(window->isMinimized(), WaitLimits::generousMs());
                           window->showNormal();
                           QVERIFY(panel->isVisible());
                           QTest::mouseClick(panel->parts().cancel, Qt::LeftButton);
                       }
                       return;
                   }
                   ClickSpy spy(window);
                   for (QAbstractButton *b : WidgetWalk::buttons(window)) {
                       if (WidgetWalk::within(b, panel) || WidgetWalk::within(b, title) ||
                           !WidgetWalk::within(window->childAt(at(b)), b))
                           continue;
                       QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at(b));
                       stayed = stayed && panel->isVisible();
                   }
                   for (QWidget *field : WidgetWalk::fields(window)) {
                       if (!WidgetWalk::within(field, panel) && WidgetWalk::within(window->childAt(at(field)), field))
                           QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at(field));
                   }
                   QComboBox *rate = dw->form().samplerate_comb;
                   QWheelEvent wheel(QPointF(rate->rect().center()), QPointF(rate->mapToGlobal(rate->rect().center())),
                                     QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                                     false);
                   QSpontaneKeyEvent::setSpontaneous(&wheel);
                   QApplication::sendEvent(rate, &wheel);
                   clicked = spy.take();
                   QVERIFY(panel->isVisible());
                   QTRY_VERIFY2_WITH_TIMEOUT(WidgetWalk::within(focus(), panel),
                                             qPrintable(WidgetWalk::describe(focus())), WaitLimits::generousMs());
                   QTest::mouseClick(panel->parts().cancel, Qt::LeftButton);
               });
        if (what == QLatin1String("close_bt")) {
            QTRY_VERIFY_WITH_TIMEOUT(!window, WaitLimits::generousMs());
            QVERIFY(!m_window->devWindow(kDsp));
        } else {
            QVERIFY(window);
            QVERIFY(!panel->isVisible());
            QVERIFY(stayed);
            QVERIFY2(clicked.isEmpty(), qPrintable(clicked.join(QLatin1Char(' '))));
            QVERIFY2(answerer.questions.isEmpty() && answerer.messages.isEmpty(),
                     qPrintable((answerer.questions + answerer.messages).join(QLatin1Char('|'))));
            QCOMPARE(dw->pageButtons()->checkedId(), page);
            QCOMPARE(dw->form().devname_le->text(), nameBefore);
            QCOMPARE(dw->form().samplerate_comb->currentIndex(), rateBefore);
        }
        QVERIFY(settled(kDsp));
        const QStringList sent = opsSince(kDsp, from);
        QVERIFY2(sent.isEmpty(), qPrintable(sent.join(QLatin1Char(' '))));
    }

    // Return in a panel's field confirms what is typed; Escape leaves it unsent.
    void returnConfirmsAPanel_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("ops");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("typed");
        QTest::newRow("stream DSCP") << "pb_modify_dscp" << "setDscp" << "dscp" << "41";
        QTest::newRow("PTP DSCP") << "pb_modify_ptpdscp" << "setPtpDscp" << "val" << "41";
        QTest::newRow("PTP domain") << "pb_modify_ptpdomain" << "setPtpDomain" << "val" << "41";
        QTest::newRow("PTP domain 100") << "pb_modify_ptpdomain" << "setPtpDomain" << "val" << "100";
        QTest::newRow("PTP domain 127") << "pb_modify_ptpdomain" << "setPtpDomain" << "val" << "127";
    }
    void returnConfirmsAPanel()
    {
        QFETCH(QString, button);
        QFETCH(QString, ops);
        QFETCH(QString, key);
        QFETCH(QString, typed);
        devtest *p = maintenance(kDsp);
        QVERIFY(p);
        auto *opener = p->findChild<QPushButton *>(button);
        QVERIFY(opener);
        const int before = requests(kDsp, ops).size();
        during(p->window(), [&] { opener->isVisible() ? QTest::mouseClick(opener, Qt::LeftButton) : opener->click(); },
               [&] {
                   press(Qt::Key_A, Qt::ControlModifier);
                   typeText(typed);
                   press(Qt::Key_Return);
               });
        QVERIFY(DevsimRun::waitFor([&] { return requests(kDsp, ops).size() > before; }, WaitLimits::kGenerousMs));
        QCOMPARE(requests(kDsp, ops).last().value(key).toString(), typed);

        // Opened again (the same panel), a value typed and Escape: nothing goes.
        const int sent = requests(kDsp, ops).size();
        during(p->window(), [&] { opener->isVisible() ? QTest::mouseClick(opener, Qt::LeftButton) : opener->click(); },
               [&] {
                   press(Qt::Key_A, Qt::ControlModifier);
                   typeText(QStringLiteral("42"));
                   press(Qt::Key_Escape);
               });
        QVERIFY(settled(kDsp));
        QCOMPARE(requests(kDsp, ops).size(), sent);
    }

    // Return in the device type field runs the change as OK does.
    void returnInTheTypeFieldConfirms()
    {
        DeviceWindow *dw = deviceWindow(kDsp);
        QVERIFY(dw);
        QTest::mouseClick(dw->pageButtons()->button(0), Qt::LeftButton);
        DialogAnswerer answerer;
        answerer.answers = {false};
        qputenv("TL_QORVEX_ANSWER", "fail: no answer from the device");
        QString hint;
        QString after;
        during(dw->window(), [&] { QTest::mouseClick(dw->form().pb_edit_type, Qt::LeftButton); },
               [&] {
                   auto *dialog = dw->findChild<FormEditDevTypeDialog *>();
                   QVERIFY(dialog);
                   hint = dialog->resultLabel()->text();
                   typeText(QStringLiteral("KVR999"));
                   press(Qt::Key_Return);
                   after = dialog->resultLabel()->text();
                   if (dialog->isVisible())
                       QTest::mouseClick(dialog->parts().cancel, Qt::LeftButton);
               });
        qunsetenv("TL_QORVEX_ANSWER");
        QVERIFY(!hint.isEmpty());
        QCOMPARE(after, QCoreApplication::translate("FormEditDevTypeDialog", "修改失败"));
    }
};

QTEST_MAIN(TestKeyboardE2e)
#include "tst_keyboard_e2e.moc"
