// Windows closed while a dialog of theirs waits in its own loop: a DSP window that reads its
// configuration again (its editors close), a DSP window closed by its device window, and a device
// window closed by the main window. The loop ends, the window goes once it has returned, nothing
// is freed twice, and what stays keeps working.

#include "app/appglobals.h"
#include "core/appmode.h"
#include "core/deviceregistry.h"
#include "devicewindow/devicewindow.h"
#include "devicewindow/devicewindowform.h"
#include "devicewindow/devwin.h"
#include "tools/devtest.h"
#include "dispatchfixture.h"
#include "dsp/diagram/dspdiagramform.h"
#include "dsp/editors/cdragwidget.h"
#include "dsp/editors/dspfirform.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/model/cfiritem.h"
#include "dsp/model/cinputchannel.h"
#include "dsp/model/climititem.h"
#include "dsp/window/devdspdialog.h"
#include "dsp/window/devdspdialogform.h"
#include "mainwindow.h"
#include "offline/offlinedata.h"
#include "shell/managerbt.h"
#include "shell/rebootdialog.h"
#include "waitlimits.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QtTest>

#include <functional>
#include <algorithm>
#include <memory>

namespace {

const QString kDev = QStringLiteral("CL-0808");

QStringList names(int n, const QString &name)
{
    QStringList list;
    for (int i = 0; i < n; ++i)
        list << name;
    return list;
}

// A 6 x 6 device whose DSP link would use a second address that is not known: its DSP window
// never opens the link, and the test speaks for the device.
void addDevice(bool fixedIp = false)
{
    DispatchFixture::addDevice(kDev, QStringLiteral("192.0.2.40"),
                               {{QStringLiteral("model"), QStringLiteral("kvr208")}});
    updateDevDetail(kDev, [fixedIp](s_dev_detail &d) {
        d.name = QStringLiteral("closing box");
        d.model = QStringLiteral("kvr208");
        d.devModel = QStringLiteral("kvr0808p");
        d.version = QStringLiteral("3.1.10");
        d.sampleRate = 48000;
        d.isFixedIp = fixedIp ? 1 : 0;
        d.rxChNameList = names(4, QStringLiteral("net"));
        d.txChNameList = names(4, QStringLiteral("net"));
        d.phyRxChNameList = names(2, QStringLiteral("mic"));
        d.phyTxChNameList = names(2, QStringLiteral("line"));
    });
}

QString reply(const QJsonObject &o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// The configuration: input 0 holds one FIR block of the given type, input 1 a limiter.
QString configAnswer(int firType)
{
    CDeviceDspData data;
    data.deviceInfo()->chNumIn = 6;
    data.deviceInfo()->chNumOut = 6;
    data.buildDefaultChannels();
    auto *fir = new CFirItem;
    fir->setParamInt1(firType);
    data.getInputChannels().at(0)->setItems({fir});
    data.getInputChannels().at(1)->setItems({new CLimitItem});
    return QStringLiteral("{\"ops\":\"getConfig\",\"result\":\"succ\",") + data.toJson().mid(1);
}

// The link (re)connects, the device answers the version and then the configuration.
void readConfig(DevDspDialog *w, int firType)
{
    w->tcpConnected(QString(), true);
    w->handleDeviceMsg(reply({{"chNumIn", "6"},
                              {"chNumOut", "6"},
                              {"devId", kDev},
                              {"dspVer", "1.0"},
                              {"funcList", "fir,automix,rtc"},
                              {"model", "kvr208"},
                              {"ops", "getVersion"},
                              {"result", "succ"},
                              {"uiTag", "dspUiTag"},
                              {"version", "3.1.10"}}));
    w->handle_recvTcpMsg(configAnswer(firType));
}

int firTypeOnInput0(DevDspDialog *w)
{
    const QList<CBaseItem *> items = w->dspData()->getInputChannels().at(0)->getItems();
    return items.isEmpty() ? -1 : items.first()->paramInt1();
}

// Opens the FIR editor of input 0 from the diagram, as a double click does.
DspFirForm *openFirEditor(DevDspDialog *w)
{
    DspDiagramForm *page = w->form().pg_diagram;
    if (!QTest::qWaitFor([page] { return !page->inputBlockBts.value(0).isEmpty(); },
                         WaitLimits::generousMs()))
        return nullptr;
    QPushButton *block = page->inputBlockBts.at(0).at(0);
    const int firType = firTypeOnInput0(w);
    QSignalSpy tcp(w, &DevDspDialog::signal_sendTcpMsg);
    block->click();
    block->click();
    // The editor opens on the configuration read for it: the device answers the read.
    const bool read = QTest::qWaitFor(
        [&] {
            for (const QList<QVariant> &sent : qAsConst(tcp))
                if (sent.at(0).toString().contains(QLatin1String("\"getConfig\"")))
                    return true;
            return false;
        },
        WaitLimits::generousMs());
    if (read)
        w->handle_recvTcpMsg(configAnswer(firType));
    DspFirForm *found = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            for (DspFirForm *e : w->findChildren<DspFirForm *>())
                if (e->isVisible())
                    found = e;
            return found != nullptr;
        },
        WaitLimits::generousMs());
    return found;
}

// The editor's type list: Custom opens the coefficient file chooser.
QComboBox *typeList(DspFirForm *editor)
{
    return editor->findChild<QComboBox *>(QStringLiteral("cb_type"));
}

// Types a name into Qt's file chooser and opens it, as a user does. From the event loop: the box
// it may show runs a loop of its own, and the watcher's timer must be free to see it.
void typeNameAndOpen(QFileDialog *chooser, const QString &name)
{
    QTimer::singleShot(0, chooser, [chooser, name] {
        if (auto *edit = chooser->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            edit->setText(name);
        static_cast<QDialog *>(chooser)->accept(); // QFileDialog::accept, public in QDialog
    });
}

// Watches the modal dialogs: act(dialog) runs on the dialog shown on top until it says it has
// set the closing off. A dialog still open well after that is closed here, noted in leftOpen,
// so that a test of a wrong build ends instead of waiting for a user.
class LoopDriver : public QObject
{
public:
    explicit LoopDriver(std::function<bool(QWidget *)> act)
        : m_act(std::move(act))
    {
        connect(&m_timer, &QTimer::timeout, this, &LoopDriver::poll);
        m_timer.start(20);
    }

    bool fired = false;
    bool leftOpen = false;

private:
    // A dialog shown before its exec() runs modally without being the active modal widget.
    static QWidget *shownModal()
    {
        if (QWidget *top = QApplication::activeModalWidget())
            return top;
        for (QWidget *w : QApplication::allWidgets()) {
            auto *d = qobject_cast<QDialog *>(w);
            if (d && d->isVisible() && d->isModal())
                return d;
        }
        return nullptr;
    }

    void poll()
    {
        QWidget *top = shownModal();
        if (!top || !top->isVisible())
            return;
        if (!fired) {
            fired = m_act(top);
            if (fired)
                m_since.start();
            return;
        }
        if (m_since.elapsed() < WaitLimits::generousMs()) // still open then: it was left open
            return;
        leftOpen = true;
        if (auto *d = qobject_cast<QDialog *>(top))
            d->reject();
    }

    std::function<bool(QWidget *)> m_act;
    QTimer m_timer;
    QElapsedTimer m_since;
};

// What a loop's row opens, and which closing it meets.
enum class Opens { FirChooser, FirChooserBox, DiagramQuestion, MicDialog, IpQuestion, LockDialog, SizeBox, MemoryText };
enum class Closing { ReRead, DspWindowClosed, DeviceWindowClosed };

} // namespace

Q_DECLARE_METATYPE(Opens)
Q_DECLARE_METATYPE(Closing)

class TestClosingUnderDialogs : public QObject
{
    Q_OBJECT

private:
    DispatchFixture *m_fixture = nullptr;

    // Runs opens on the window's stack; the dialog it shows is met by close from inside its loop.
    // Returns whether the opening call came back.
    bool runLoop(Opens opens, DevDspDialog *dsp, DeviceWindow *dw, DevWin *win,
                 const std::function<void()> &close, LoopDriver **driverOut)
    {
        auto choseName = std::make_shared<bool>(false);
        auto *driver = new LoopDriver([choseName, close, opens](QWidget *top) {
            if (opens == Opens::FirChooserBox && !*choseName) {
                if (auto *chooser = qobject_cast<QFileDialog *>(top)) {
                    *choseName = true;
                    typeNameAndOpen(chooser, QStringLiteral("no-such-file.txt"));
                }
                return false;
            }
            close();
            return true;
        });
        *driverOut = driver;
        bool returned = false;
        switch (opens) {
        case Opens::FirChooser:
        case Opens::FirChooserBox: {
            DspFirForm *editor = openFirEditor(dsp);
            if (!editor)
                return false;
            // The chooser opens from the event loop, once the list has changed.
            typeList(editor)->setCurrentIndex(CFirItem::Custom);
            returned =
                QTest::qWaitFor([driver] { return driver->fired && !QApplication::activeModalWidget(); },
                                WaitLimits::generousMs());
            break;
        }
        case Opens::DiagramQuestion:
            dsp->form().pg_diagram->on_save_bt_clicked();
            returned = true;
            break;
        case Opens::MicDialog:
            dsp->form().pg_diagram->on_pb_mic_clicked();
            returned = true;
            break;
        case Opens::IpQuestion:
            // Switching a fixed address to an automatic one asks first.
            dw->form().choose_ip_comb->setCurrentIndex(0);
            returned = true;
            break;
        case Opens::LockDialog:
            dw->on_pb_manage_clicked();
            returned = true;
            break;
        case Opens::SizeBox:
            win->on_pushButton_clicked();
            returned = true;
            break;
        case Opens::MemoryText:
            // A window of its own, not a child of the page: the closing still ends it.
            dw->devtestPage()->on_pb_memory_clicked();
            returned = true;
            break;
        }
        return returned;
    }

private slots:
    void init()
    {
        g_workMode = 0;
        g_isChinese = false;
        m_fixture = new DispatchFixture;
    }

    void cleanup()
    {
        QTest::qWait(50);
        delete m_fixture;
        m_fixture = nullptr;
        OfflineData::destroyInstance();
        QWriteLocker locker(&g_deviceRegistry->lock);
        g_deviceRegistry->companionIpMap.clear();
    }

    // The FIR editor's chooser shows Qt's "file not found" box when the link drops, comes back and
    // the configuration is read again: the box and the chooser end, the editor goes after them, the
    // new configuration is left as the device sent it, and the window goes on.
    void reReadUnderTheChoosersBox()
    {
        addDevice();
        DevDspDialog w(nullptr, kDev);
        w.initOnlineUi(kDev);
        QVERIFY(!w.linkStarted());
        w.show();
        readConfig(&w, CFirItem::LowPass);
        QPointer<DspFirForm> editor = openFirEditor(&w);
        QVERIFY(editor);
        QPointer<CDragWidget> frame = qobject_cast<CDragWidget *>(editor->parentWidget());
        QVERIFY(frame);
        QSignalSpy tcp(&w, &DevDspDialog::signal_sendTcpMsg);

        QString boxText;
        bool choseName = false;
        LoopDriver driver([&](QWidget *top) {
            if (auto *chooser = qobject_cast<QFileDialog *>(top)) {
                if (!choseName) {
                    choseName = true;
                    typeNameAndOpen(chooser, QStringLiteral("no-such-file.txt"));
                }
                return false;
            }
            auto *box = qobject_cast<QMessageBox *>(top);
            if (!box)
                return false;
            boxText = box->text();
            w.tcpDisconnected();
            readConfig(&w, CFirItem::BandPass);
            return true;
        });
        typeList(editor)->setCurrentIndex(CFirItem::Custom);
        QTRY_VERIFY_WITH_TIMEOUT(driver.fired, WaitLimits::generousMs());
        QVERIFY(boxText.contains(QLatin1String("no-such-file.txt")));
        QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), WaitLimits::generousMs());
        QVERIFY(!driver.leftOpen);
        QTRY_VERIFY_WITH_TIMEOUT(editor.isNull(), WaitLimits::generousMs());
        QVERIFY(frame.isNull());

        // The closed editor put nothing back: the block is the device's, and nothing was sent
        // after the read but the read's own request.
        QCOMPARE(firTypeOnInput0(&w), int(CFirItem::BandPass));
        for (const QList<QVariant> &args : qAsConst(tcp))
            QVERIFY2(!args.first().toString().contains(QLatin1String("setBorderProc")),
                     qPrintable(args.first().toString()));

        // The window goes on: a new editor opens on the new block and sends its change.
        DspFirForm *again = openFirEditor(&w);
        QVERIFY(again);
        QCOMPARE(typeList(again)->currentIndex(), int(CFirItem::BandPass));
        tcp.clear();
        typeList(again)->setCurrentIndex(CFirItem::HighPass);
        QTRY_VERIFY_WITH_TIMEOUT(!tcp.isEmpty(), WaitLimits::generousMs());
        QVERIFY(tcp.last().first().toString().contains(QLatin1String("setBorderProc")));
    }

    // Every other loop met by the closing that deletes what runs it.
    void closingEndsTheLoop_data()
    {
        QTest::addColumn<Opens>("opens");
        QTest::addColumn<Closing>("closing");
        QTest::newRow("FIR chooser, re-read") << Opens::FirChooser << Closing::ReRead;
        QTest::newRow("FIR chooser, DSP window closed") << Opens::FirChooser << Closing::DspWindowClosed;
        QTest::newRow("FIR chooser's box, device window closed")
            << Opens::FirChooserBox << Closing::DeviceWindowClosed;
        QTest::newRow("diagram question, DSP window closed")
            << Opens::DiagramQuestion << Closing::DspWindowClosed;
        QTest::newRow("diagram question, device window closed")
            << Opens::DiagramQuestion << Closing::DeviceWindowClosed;
        QTest::newRow("microphone dialog, DSP window closed") << Opens::MicDialog << Closing::DspWindowClosed;
        QTest::newRow("address question, device window closed")
            << Opens::IpQuestion << Closing::DeviceWindowClosed;
        QTest::newRow("lock dialog, device window closed")
            << Opens::LockDialog << Closing::DeviceWindowClosed;
        QTest::newRow("size box, device window closed") << Opens::SizeBox << Closing::DeviceWindowClosed;
        QTest::newRow("memory text, device window closed") << Opens::MemoryText << Closing::DeviceWindowClosed;
    }

    void closingEndsTheLoop()
    {
        QFETCH(Opens, opens);
        QFETCH(Closing, closing);
        addDevice(opens == Opens::IpQuestion);

        // The main window for the device window's closing, the device window for the DSP
        // window's, the DSP window alone for a re-read.
        std::unique_ptr<MainWindow> mainWindow;
        std::unique_ptr<DevDspDialog> alone;
        QPointer<DevWin> win;
        QPointer<DeviceWindow> dw;
        QPointer<DevDspDialog> dsp;
        if (closing == Closing::ReRead) {
            alone.reset(new DevDspDialog(nullptr, kDev));
            alone->initOnlineUi(kDev);
            alone->show();
            dsp = alone.get();
        } else {
            mainWindow.reset(new MainWindow);
            // No adapter choice and no status polls: the test speaks for the network.
            for (QTimer *timer : mainWindow->findChildren<QTimer *>()) {
                if ((timer->isSingleShot() && timer->interval() == 300) || timer->interval() == 5000)
                    timer->stop();
            }
            mainWindow->slot_showDevWindow(kDev);
            win = mainWindow->devWindow(kDev);
            QVERIFY(win);
            dw = win->deviceWindow();
            dw->form().dsp_bt->click();
            dsp = dw->dspWindow();
            QVERIFY(dsp);
            QVERIFY(!dsp->linkStarted());
        }
        readConfig(dsp, CFirItem::LowPass);
        QTRY_VERIFY_WITH_TIMEOUT(!dsp->form().pg_diagram->inputBlockBts.value(0).isEmpty(),
                                 WaitLimits::generousMs());

        QPointer<QObject> doomed;
        std::function<void()> close;
        switch (closing) {
        case Closing::ReRead:
            close = [&] { readConfig(dsp, CFirItem::BandPass); };
            break;
        case Closing::DspWindowClosed:
            doomed = dsp.data();
            close = [&] { dw->closeDspDialog(); };
            break;
        case Closing::DeviceWindowClosed:
            doomed = win.data();
            close = [&] { emit mainWindow->sendBackDataSignal(QStringLiteral("closeDev")); };
            break;
        }

        LoopDriver *driver = nullptr;
        const bool returned = runLoop(opens, dsp, dw, win, close, &driver);
        std::unique_ptr<LoopDriver> owned(driver);
        QVERIFY(returned);
        QVERIFY(driver->fired);
        QVERIFY2(!driver->leftOpen, "the closing left the dialog open");
        QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), WaitLimits::generousMs());
        if (doomed)
            QTRY_VERIFY_WITH_TIMEOUT(doomed.isNull(), WaitLimits::generousMs());
        if (opens == Opens::MemoryText) { // gone with its page
            const QWidgetList tops = QApplication::topLevelWidgets();
            QVERIFY(std::none_of(tops.begin(), tops.end(),
                                 [](QWidget *w) { return w->inherits("ShowMemoryDialog"); }));
        }

        // What stays keeps working.
        switch (closing) {
        case Closing::ReRead: {
            QCOMPARE(firTypeOnInput0(dsp), int(CFirItem::BandPass));
            QTRY_VERIFY_WITH_TIMEOUT(dsp->findChildren<DspFirForm *>().isEmpty(), WaitLimits::generousMs());
            QVERIFY(openFirEditor(dsp));
            break;
        }
        case Closing::DspWindowClosed:
            QVERIFY(!dw->dspWindow());
            dw->form().dsp_bt->click();
            QVERIFY(dw->dspWindow());
            readConfig(dw->dspWindow(), CFirItem::HighPass);
            QCOMPARE(firTypeOnInput0(dw->dspWindow()), int(CFirItem::HighPass));
            break;
        case Closing::DeviceWindowClosed:
            QVERIFY(!mainWindow->devWindow(kDev));
            mainWindow->slot_showDevWindow(kDev);
            QVERIFY(mainWindow->devWindow(kDev));
            QVERIFY(mainWindow->devWindow(kDev)->deviceWindow());
            break;
        }
    }
};

QTEST_MAIN(TestClosingUnderDialogs)
#include "tst_closingunderdialogs.moc"
