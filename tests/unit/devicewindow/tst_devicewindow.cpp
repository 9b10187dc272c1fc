// The device window's settings widget offscreen, against a device in the library and registry (no
// network): the reply fan-out, pollers by page, lock overlays, the firmware gates, an unknown
// packet time, the IP form with further units, the link-local button, and the offline paths.

#include "app/appglobals.h"
#include "core/appmode.h"
#include "core/changeanswerwatch.h"
#include "core/coreevents.h"
#include "core/deviceaccount.h"
#include "core/deviceeventhandler.h"
#include "core/deviceregistry.h"
#include "core/devicewaitscope.h"
#include "core/requestdispatcher.h"
#include "devicewindow/addresschoicebar.h"
#include "core/unansweredchanges.h"
#include "devicewindow/devicewindow.h"
#include "devicewindow/devwin.h"
#include "devicewindow/managelock.h"
#include "devicewindow/managepasswd.h"
#include "devicewindow/pagejournal.h"
#include "devicewindow/translucentlock.h"
#include "devicewindow/transparentlock.h"
#include "dialoganswerer.h"
#include "dispatchfixture.h"
#include "dsp/diagram/dspdiagramform.h"
#include "dsp/diagram/formdspdiagramstrip.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/window/devdspdialog.h"
#include "dsp/window/devdspdialogform.h"
#include "inputanswerer.h"
#include "ipaddr.h"
#include "offline/offlinedata.h"
#include "overview/newdelaycounter.h"
#include "pvo_lib/DevManager.h"
#include "pvo_lib/devmanager_p.h"
#include "shell/informationdialog.h"
#include "shell/managerbt.h"
#include "shell/mysnackbar.h"
#include "stylechanges.h"
#include "tools/devtest.h"
#include "voicestrips.h"
#include "volume/channelvoice.h"
#include "volume/formchannelvoice.h"
#include "waitlimits.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include "waitlimits.h"

Q_DECLARE_METATYPE(Device_t *)

namespace {

const QString kId = QStringLiteral("SB-0101");
// The device's address stays on this machine: a DSP window dials it, and a silent listener there
// stands for a device that has taken the link and not yet answered. Each run takes the first free
// address of its own range, so two runs at once (normal and sanitizer trees) do not meet.
QString g_devIp;
constexpr quint16 kDspPort = 8999;

QJsonObject parse(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

QString tx(const char *source)
{
    return QCoreApplication::translate("DeviceWindow", source);
}

// A device as the window finds it once its start-up queries have been answered.
void addDevice(const QString &devId, const QString &model, const QString &version,
               const QJsonObject &announce, const std::function<void(s_dev_detail &)> &tweak = nullptr,
               const QString &ip = g_devIp)
{
    QJsonObject extra{{QStringLiteral("pFrameNum"), QStringLiteral("12")},
                      {QStringLiteral("delayUs"), QStringLiteral("5000")},
                      {QStringLiteral("model"), model}};
    for (auto it = announce.begin(); it != announce.end(); ++it)
        extra.insert(it.key(), it.value());
    DispatchFixture::addDevice(devId, ip, extra);
    updateDevDetail(devId, [&](s_dev_detail &d) {
        d.model = model;
        d.version = version;
        d.sampleRateArr =
            QStringList{QStringLiteral("44100"), QStringLiteral("48000"), QStringLiteral("96000")};
        d.packetTimeDivArr =
            QStringList{QStringLiteral("1000"), QStringLiteral("2000"), QStringLiteral("4000")};
        d.sampleByteNum = 3;
        if (tweak)
            tweak(d);
    });
}

QStringList requests(const QSignalSpy &spy)
{
    QStringList texts;
    for (const QList<QVariant> &args : spy)
        texts << args.first().toString();
    return texts;
}

QList<QJsonObject> requestsOf(const QSignalSpy &spy, const QString &ops)
{
    QList<QJsonObject> result;
    for (const QString &t : requests(spy)) {
        const QJsonObject o = parse(t);
        if (o.value(QLatin1String("ops")).toString() == ops)
            result << o;
    }
    return result;
}

CDeviceDspData *config(const QString &name, int rate)
{
    auto *c = new CDeviceDspData;
    c->setConfigName(name);
    c->setSampleRate(rate);
    return c;
}

} // namespace

class TestDeviceWindow : public QObject
{
    Q_OBJECT

private:
    DispatchFixture *m_fixture = nullptr;
    QTcpServer m_dspListener;

    // kId heard from its own address and another host, dropped, then heard from a new address
    // while the other host still announces; the clock the announcements count from.
    static int32_t announceFromTwoHosts()
    {
        const uint32_t own = ipStringToU32(g_devIp.toLatin1().constData());
        const uint32_t other = ipStringToU32("127.0.3.254");
        const int32_t now = g_libElapsedMs;
        DeviceAccounts::heard(kId, other, now + 100);
        DeviceAccounts::heard(kId, own, now + 200);
        DeviceAccounts::forget(kId);
        DeviceAccounts::heard(kId, other, now + 300);
        DeviceAccounts::heard(kId, ipStringToU32("127.0.3.253"), now + 400);
        return now;
    }

private slots:
    void initTestCase()
    {
        qRegisterMetaType<Device_t *>();
        for (int host = 10; host < 250 && g_devIp.isEmpty(); ++host) {
            const QString ip = QStringLiteral("127.0.3.%1").arg(host);
            if (m_dspListener.listen(QHostAddress(ip), kDspPort))
                g_devIp = ip;
        }
        QVERIFY2(!g_devIp.isEmpty(), qPrintable(m_dspListener.errorString()));
        // Links are held open and never answered.
        connect(&m_dspListener, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_dspListener.nextPendingConnection())
                s->setParent(&m_dspListener);
        });
    }

    void init()
    {
        g_workMode = 0;
        g_isChinese = false;
        m_fixture = new DispatchFixture;
        clearPageJournal();
    }

    void cleanup()
    {
        delete m_fixture;
        m_fixture = nullptr;
        g_workMode = 0;
        OfflineData::destroyInstance();
        QWriteLocker locker(&g_deviceRegistry->lock);
        g_deviceRegistry->qhbUnitMap.clear();
        g_deviceRegistry->qhuUnitMap.clear();
        g_deviceRegistry->companionIpMap.clear();
    }

    // The maintenance console's address field follows the device while it holds what the
    // program put there; an address the user typed stays. With the filled-in address and the
    // device gone, the SSH start is not sent anywhere and the user is told.
    void consoleAddressFollowsTheDevice()
    {
        addDevice(kId, QStringLiteral("kvr232"), QStringLiteral("3.1.10"), {});
        DevWin win;
        win.setDevInfo(kId);
        devtest *page = win.deviceWindow()->devtestPage();
        auto *field = qobject_cast<QLineEdit *>(page->child("sb_udpip"));
        QVERIFY(field);
        // The pages are filled once the window is up.
        QTRY_COMPARE_WITH_TIMEOUT(field->text(), g_devIp, WaitLimits::generousMs());
        // As the main window tells the window of a move.
        const auto moveTo = [&win](const QString &ip) {
            updateDevDetail(kId, [&ip](s_dev_detail &d) { d.ip = ipStringToU32(ip.toLatin1().constData()); });
            win.deviceMoved();
            win.updateData();
        };
        moveTo(QStringLiteral("127.0.3.251"));
        QCOMPARE(field->text(), QStringLiteral("127.0.3.251"));

        QSignalSpy info(page, &devtest::signal_info);
        QVERIFY(g_deviceRegistry->removeDevDetail(kId));
        page->on_pb_openssh_clicked();
        QCOMPARE(info.size(), 1);
        QCOMPARE(info.first().first().toString(), QStringLiteral("Not connected, not sent"));

        DispatchFixture::silence(kId); // it comes back from elsewhere
        addDevice(kId, QStringLiteral("kvr232"), QStringLiteral("3.1.10"), {}, nullptr,
                  QStringLiteral("127.0.3.252"));
        win.deviceMoved();
        win.updateData();
        QCOMPARE(field->text(), QStringLiteral("127.0.3.252"));
        field->setText(QStringLiteral("192.0.2.99"));
        moveTo(QStringLiteral("127.0.3.253"));
        QCOMPARE(field->text(), QStringLiteral("192.0.2.99"));
    }

    // A window opened while another host announces its device's id says so from the start.
    void titleSaysTheAddressStateWhenOpened_data()
    {
        QTest::addColumn<bool>("newAddress"); // the device came back at a new address
        QTest::addColumn<QString>("note");
        QTest::newRow("in dispute") << false << QStringLiteral("also announced from 127.0.3.254");
        QTest::newRow("two addresses") << true
                                       << QStringLiteral("announced from two addresses: 127.0.3.253 and 127.0.3.254");
    }

    void titleSaysTheAddressStateWhenOpened()
    {
        QFETCH(bool, newAddress);
        QFETCH(QString, note);
        addDevice(kId, QStringLiteral("kvr232"), QStringLiteral("3.1.10"), {});
        const uint32_t own = ipStringToU32(g_devIp.toLatin1().constData());
        const uint32_t other = ipStringToU32("127.0.3.254");
        const int32_t now = g_libElapsedMs;
        DeviceAccounts::heard(kId, other, now + 100);
        DeviceAccounts::heard(kId, own, now + 200);
        if (newAddress) {
            DeviceAccounts::forget(kId);
            DeviceAccounts::heard(kId, other, now + 300);
            DeviceAccounts::heard(kId, ipStringToU32("127.0.3.253"), now + 400);
        }
        {
            DevWin win;
            win.setDevInfo(kId);
            const QString title = win.titleLabel()->text();
            DeviceAccounts::clear();
            QVERIFY2(title.contains(note), qPrintable(title));
        }
    }

    // Two hosts announce the id and nothing tells which is the device: the window offers both
    // addresses, and the one the user clicks is the device from its next announcement (the
    // other host is then only "also announced", and offered instead while both announce).
    void twoAddressesOfferAChoice_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("otherHost");
        QTest::newRow("the address it holds") << QStringLiteral("127.0.3.253") << QStringLiteral("127.0.3.254");
        QTest::newRow("the other host's") << QStringLiteral("127.0.3.254") << QStringLiteral("127.0.3.253");
    }

    void twoAddressesOfferAChoice()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, otherHost);
        addDevice(kId, QStringLiteral("kvr232"), QStringLiteral("3.1.10"), {});
        const auto cleanup = qScopeGuard([] { DeviceAccounts::clear(); });
        // In dispute, dropped, back at a new address while the other host still announces.
        const int32_t now = announceFromTwoHosts();
        QCOMPARE(int(DeviceAccounts::state(kId)), int(DeviceAccounts::State::Unclear));

        DevWin win;
        win.setDevInfo(kId);
        win.show();
        QVERIFY(QTest::qWaitForWindowExposed(&win));
        AddressChoiceBar *bar = win.addressChoice();
        QVERIFY(bar->isVisible());
        QVERIFY2(bar->textLabel()->text().contains(QLatin1String("127.0.3.253 and 127.0.3.254")),
                 qPrintable(bar->textLabel()->text()));
        QPushButton *pick = nullptr;
        for (int i = 0; i < 2; ++i) {
            QVERIFY(!bar->choiceButton(i)->autoDefault());
            if (bar->choiceButton(i)->text() == chosen + QStringLiteral(" is the device"))
                pick = bar->choiceButton(i);
        }
        QVERIFY(pick);
        QTest::mouseClick(pick, Qt::LeftButton);
        // Nothing goes anywhere until that host is heard again.
        QCOMPARE(DeviceAccounts::sendAddress(kId), 0u);
        QVERIFY(!bar->choiceButton(0)->isEnabled() && !bar->choiceButton(1)->isEnabled());
        DeviceAccounts::heard(kId, ipStringToU32(otherHost.toLatin1().constData()), now + 500);
        QCOMPARE(DeviceAccounts::sendAddress(kId), 0u);
        const DeviceAccounts::Verdict v =
            DeviceAccounts::heard(kId, ipStringToU32(chosen.toLatin1().constData()), now + 600);
        QVERIFY(v.stateChanged);
        QCOMPARE(QLatin1String(ipToText(DeviceAccounts::sendAddress(kId))), chosen);
        QCOMPARE(QLatin1String(ipToText(DeviceAccounts::otherAddress(kId))), otherHost);
        win.addressStateChanged();
        QVERIFY2(win.titleLabel()->text().contains(QStringLiteral("also announced from ") + otherHost),
                 qPrintable(win.titleLabel()->text()));
        // While both announce, the bar offers the other host instead of the one chosen.
        QVERIFY(bar->isVisible());
        QVERIFY2(bar->textLabel()->text().startsWith(QStringLiteral("You chose ") + chosen),
                 qPrintable(bar->textLabel()->text()));
        QCOMPARE(bar->choiceButton(0)->text(), chosen + QStringLiteral(" is the device"));
        QVERIFY(!bar->choiceButton(0)->isEnabled());
        QCOMPARE(bar->choiceButton(1)->text(), otherHost + QStringLiteral(" is the device"));
        QVERIFY(bar->choiceButton(1)->isEnabled());
        QTest::mouseClick(bar->choiceButton(1), Qt::LeftButton);
        QVERIFY(!bar->choiceButton(0)->isEnabled() && !bar->choiceButton(1)->isEnabled());
        // Requests stay with the first choice until the other host is heard again.
        QCOMPARE(QLatin1String(ipToText(DeviceAccounts::sendAddress(kId))), chosen);
        QVERIFY(DeviceAccounts::heard(kId, ipStringToU32(otherHost.toLatin1().constData()), now + 700).stateChanged);
        QCOMPARE(QLatin1String(ipToText(DeviceAccounts::sendAddress(kId))), otherHost);
        QCOMPARE(QLatin1String(ipToText(DeviceAccounts::otherAddress(kId))), chosen);
        win.addressStateChanged();
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->choiceButton(1)->text(), chosen + QStringLiteral(" is the device"));
        QVERIFY(bar->choiceButton(1)->isEnabled());
        // The one no longer chosen stops: the dispute ends, and the bar goes.
        DeviceAccounts::heard(kId, ipStringToU32(otherHost.toLatin1().constData()), now + 9700);
        win.addressStateChanged();
        QVERIFY(!bar->isVisible());
    }

    // The window of a device two hosts announce opens with its focus on neither "is the device"
    // button: Space or Enter then picks no address. Tab still reaches them.
    void twoAddressesFirstFocusPicksNothing()
    {
        addDevice(kId, QStringLiteral("kvr232"), QStringLiteral("3.1.10"), {});
        const auto cleanup = qScopeGuard([] { DeviceAccounts::clear(); });
        announceFromTwoHosts();
        QCOMPARE(int(DeviceAccounts::state(kId)), int(DeviceAccounts::State::Unclear));
        DevWin win;
        win.setDevInfo(kId);
        win.show();
        QVERIFY(QTest::qWaitForWindowActive(&win));
        AddressChoiceBar *bar = win.addressChoice();
        QVERIFY(bar->isVisible());
        QCoreApplication::processEvents();
        QWidget *first = QApplication::focusWidget() ? QApplication::focusWidget() : &win;
        QVERIFY2(first != bar->choiceButton(0) && first != bar->choiceButton(1), qPrintable(first->objectName()));
        for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return})
            QTest::keyClick(first, key);
        QVERIFY(bar->choiceButton(0)->isEnabled() && bar->choiceButton(1)->isEnabled());
        QCOMPARE(int(DeviceAccounts::state(kId)), int(DeviceAccounts::State::Unclear));
        bool reached = false;
        for (int i = 0; i < 20 && !reached; ++i) {
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &win, Qt::Key_Tab);
            reached = QApplication::focusWidget() == bar->choiceButton(0) ||
                      QApplication::focusWidget() == bar->choiceButton(1);
        }
        QVERIFY(reached);
    }

    void repliesReachThePagesInTheirOrder()
    {
        addDevice(kId, QStringLiteral("kvr232"), QStringLiteral("3.1.10"), {});
        DeviceWindow dw;
        dw.copyData(kId);
        clearPageJournal();

        // The password dialog acts on the answer to its own request before any page has seen it.
        dw.passwdDialog()->sendDevRequest();
        QStringList seenByPagesFirst;
        int dialogMessages = 0;
        connect(dw.passwdDialog(), &ManagePasswd::signal_information, this, [&] {
            ++dialogMessages;
            seenByPagesFirst = pageJournal();
        });
        const QString plain = QStringLiteral(
            "{\"devId\":\"SB-0101\",\"ops\":\"setLock\",\"reason\":\"mismatch\",\"result\":\"fail\"}");
        dw.recvBackData(plain);
        QCOMPARE(dialogMessages, 1);
        QVERIFY(seenByPagesFirst.isEmpty());
        const QStringList pages = {QStringLiteral("stream"), QStringLiteral("Clock"),
                                   QStringLiteral("channelVoice"), QStringLiteral("NewDelayCounter")};
        QStringList expected;
        for (const QString &p : pages)
            expected << p + QLatin1Char('|') + plain;
        QCOMPARE(pageJournal(), expected);

        // DSP replies go to the password dialog and then to the DSP window only; before it exists
        // nobody else sees them.
        clearPageJournal();
        dw.passwdDialog()->sendDspRequest();
        const QString dsp = QStringLiteral(
            "{\"ops\":\"setLock\",\"reason\":\"busy\",\"result\":\"fail\",\"uiTag\":\"dspUiTag\"}");
        dw.recvBackData(dsp);
        QCOMPARE(dialogMessages, 2);
        QVERIFY(pageJournal().isEmpty());
        dw.form().dsp_bt->click();
        QVERIFY(dw.dspWindow());
        QCOMPARE(dw.currentPage(), 3);
        dw.form().dsp_bt->click();
        DevDspDialog *dspWindow = dw.dspWindow();
        clearPageJournal();
        dw.passwdDialog()->sendDspRequest();
        dw.recvBackData(dsp);
        QCOMPARE(dialogMessages, 3);
        QVERIFY(seenByPagesFirst.isEmpty());
        QCOMPARE(pageJournal(), QStringList{QStringLiteral("DevDspDialog|") + dsp});
        QCOMPARE(dw.dspWindow(), dspWindow);

        // The serial bridge's answers go to the DSP window and then to every page.
        clearPageJournal();
        const QString uart =
            QStringLiteral("{\"back\":\"ok\",\"devId\":\"SB-0101\",\"ops\":\"sendUdpToUart\"}");
        dw.recvBackData(uart);
        QCOMPARE(pageJournal().value(0), QStringLiteral("DevDspDialog|") + uart);
        QCOMPARE(pageJournal().size(), 5);

        clearPageJournal();
        dw.recvBackData(QStringLiteral("refreshData"));
        QCOMPARE(pageJournal().value(0), QStringLiteral("channelVoice|refreshNames"));
        QCOMPARE(pageJournal().value(1), QStringLiteral("stream|refreshData"));

        // A closed DSP window is forgotten; the next click makes a new one.
        dw.closeDspDialog();
        QVERIFY(!dw.dspWindow());
        dw.form().dsp_bt->click();
        QVERIFY(dw.dspWindow());
    }

    void pollersRunOnlyOnTheirPage()
    {
        addDevice(kId, QStringLiteral("kvr232"), QStringLiteral("3.1.10"), {});
        DeviceWindow dw;
        dw.copyData(kId);
        QButtonGroup *group = dw.pageButtons();
        group->button(4)->click();
        QVERIFY(dw.voicePage()->isPolling());
        QVERIFY(!dw.delayPage()->isPolling());
        QCOMPARE(dw.form().stackedWidget->currentIndex(), 4);
        group->button(5)->click();
        QVERIFY(!dw.voicePage()->isPolling());
        QVERIFY(dw.delayPage()->isPolling());
        group->button(1)->click();
        QVERIFY(!dw.voicePage()->isPolling());
        QVERIFY(!dw.delayPage()->isPolling());
        QCOMPARE(dw.form().stackedWidget->currentIndex(), 1);
    }

    void lockOverlaysFollowTheCodeAndTheView()
    {
        addDevice(kId, QStringLiteral("kvr232"), QStringLiteral("3.1.10"), {});
        DeviceWindow dw;
        dw.resize(1800, 1000);
        dw.show();
        dw.copyData(kId);
        QVERIFY(!dw.translucentOverlay()->isVisible());
        QVERIFY(!dw.transparentOverlay()->isVisible());
        for (int lock : {1, 2, 0}) {
            updateDevDetail(kId, [lock](s_dev_detail &d) { d.devLock = lock; });
            dw.refreshLock();
            QCOMPARE(dw.translucentOverlay()->isVisible(), lock == 1);
            QCOMPARE(dw.transparentOverlay()->isVisible(), lock == 2);
            QCOMPARE(dw.form().stackedWidget->styleSheet().contains(QLatin1String("rgba(0,0,0,0.6)")),
                     lock != 0);
        }
        QWidget *view = dw.form().device_widget;
        QCOMPARE(dw.translucentOverlay()->size(), view->size());
        view->setMinimumHeight(1100);
        view->resize(view->width(), 1100);
        QTRY_COMPARE_WITH_TIMEOUT(dw.translucentOverlay()->size(), view->size(), WaitLimits::generousMs());
        QCOMPARE(dw.transparentOverlay()->size(), view->size());
        QVERIFY(dw.translucentOverlay()->label()->text().endsWith(QLatin1String("Press ctrl + 0 to unlock")));
    }

    void firmwareGates_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("lockButtons");
        QTest::addColumn<bool>("dspPage");
        QTest::addColumn<QString>("notice");
        QTest::newRow("3.1.10 is above 3.1.4") << "kvr232"
                                               << "3.1.10" << true << true << "Not Support DSP";
        QTest::newRow("3.1.3") << "kvr232"
                               << "3.1.3" << false << true << "Not Support DSP";
        QTest::newRow("3.0.9") << "kvr232"
                               << "3.0.9" << false << false
                               << "固件版本低。请升级固件到3.1.0及以上或使用3.1.30及以下版本GUI打开。";
        QTest::newRow("no version yet") << "kvr232"
                                        << "" << false << false << "Network Wrong, communication failed!";
        QTest::newRow("large matrix, old firmware")
            << "q128c0d"
            << "2.0.0" << false << true
            << "固件版本低。请升级固件到3.1.0及以上或使用3.1.30及以下版本GUI打开。";
    }

    void firmwareGates()
    {
        QFETCH(QString, model);
        QFETCH(QString, version);
        QFETCH(bool, lockButtons);
        QFETCH(bool, dspPage);
        QFETCH(QString, notice);
        addDevice(kId, model, version, {});
        DeviceWindow dw;
        dw.copyData(kId);
        QCOMPARE(!dw.form().pb_manage->isHidden(), lockButtons);
        QCOMPARE(!dw.form().pb_edit->isHidden(), lockButtons);
        QCOMPARE(!dw.form().dsp_bt->isHidden(), dspPage);
        QCOMPARE(!dw.form().audio_bt->isHidden(), !dspPage);
        QCOMPARE(dw.form().label_2->text(),
                 notice.startsWith(QLatin1String("固件")) ? tx(qPrintable(notice)) : notice);
    }

    void configurationWithoutDspChannelsTakesTheDspPageAway()
    {
        addDevice(kId, QStringLiteral("pyx4d"), QStringLiteral("3.2.0"), {});
        DeviceWindow dw;
        QSignalSpy sent(&dw, &DeviceWindow::sendChangeData);
        dw.copyData(kId);
        QCOMPARE(requestsOf(sent, QStringLiteral("getCfg")).size(), 1);
        QVERIFY(!dw.form().dsp_bt->isHidden());
        QVERIFY(dw.lockDialog()->showDsp());
        const QString noDsp =
            QStringLiteral("{\"cfg\":\"chNum_dspFromNet=0\\nchNum_dspToNet=0\\n\",\"devId\":\"SB-0101\","
                           "\"ops\":\"getCfg\",\"result\":\"succ\"}");
        // Another window's copy of the page, asking nothing, keeps its DSP page.
        DeviceWindow other;
        const auto pages = [&other] {
            return QList<bool>{other.form().dsp_bt->isHidden(), other.form().audio_bt->isHidden(),
                               other.lockDialog()->showDsp(), other.passwdDialog()->dspFlag()};
        };
        const QList<bool> before = pages();
        other.recvBackData(noDsp);
        QCOMPARE(pages(), before);
        dw.recvBackData(noDsp);
        QVERIFY(dw.form().dsp_bt->isHidden());
        QVERIFY(!dw.form().audio_bt->isHidden());
        QVERIFY(!dw.lockDialog()->showDsp());
    }

    void unknownFramesPerPacketLeavesThePacketTimeEmpty()
    {
        addDevice(kId, QStringLiteral("kvr232"), QStringLiteral("3.1.10"),
                  {{QStringLiteral("pFrameNum"), QStringLiteral("0")}});
        DeviceWindow dw;
        QSignalSpy sent(&dw, &DeviceWindow::sendChangeData);
        dw.copyData(kId);
        QCOMPARE(dw.form().PacketTimeDiv_comb->currentText(), QString());
        QCOMPARE(dw.form().PacketTimeDiv_comb->count(), 3);
        QCOMPARE(dw.form().PacketTimeDiv_comb->itemText(2), QStringLiteral("0.25ms"));
        QCOMPARE(dw.form().netdelay_comb->currentText(), QStringLiteral("5ms"));
        // Without a packet time the delay is not limited by it.
        QComboBox *delay = dw.form().netdelay_comb;
        delay->setCurrentIndex(delay->findText(QStringLiteral("1ms")));
        emit delay->textActivated(QStringLiteral("1ms"));
        const QList<QJsonObject> set = requestsOf(sent, QStringLiteral("setDelayUs"));
        QCOMPARE(set.size(), 1);
        QCOMPARE(set.first().value(QLatin1String("us")).toString(), QStringLiteral("1000"));
    }

    void delayMustCoverFourPacketTimes()
    {
        addDevice(kId, QStringLiteral("kvr232"), QStringLiteral("3.1.10"),
                  {{QStringLiteral("pFrameNum"), QStringLiteral("48")}}); // 1 ms packets
        DeviceWindow dw;
        QSignalSpy sent(&dw, &DeviceWindow::sendChangeData);
        dw.copyData(kId);
        QCOMPARE(dw.form().PacketTimeDiv_comb->currentText(), QStringLiteral("1ms"));
        QComboBox *delay = dw.form().netdelay_comb;
        delay->setCurrentIndex(delay->findText(QStringLiteral("2ms")));
        emit delay->textActivated(QStringLiteral("2ms"));
        QCOMPARE(dw.toastBar()->button()->text(), tx("网络延时不能小于包时间的4倍"));
        QCOMPARE(delay->currentText(), QStringLiteral("5ms"));
        QVERIFY(requestsOf(sent, QStringLiteral("setDelayUs")).isEmpty());

        // With the 5 ms delay, 2 ms packets are refused before any question.
        DialogAnswerer answerer;
        QComboBox *packet = dw.form().PacketTimeDiv_comb;
        packet->setCurrentIndex(packet->findText(QStringLiteral("2ms")));
        // "2ms" is not offered: the device offers 1, 0.5 and 0.25 ms. Ask for it as typed.
        emit packet->textActivated(QStringLiteral("2ms"));
        QCOMPARE(dw.toastBar()->button()->text(), tx("网络延时不能小于包时间的4倍,请先修改网络延时"));
        QVERIFY(answerer.questions.isEmpty());
        packet->setCurrentIndex(packet->findText(QStringLiteral("0.25ms")));
        emit packet->textActivated(QStringLiteral("0.25ms"));
        QCOMPARE(answerer.questions, QStringList{tx("重启设备才可生效，是否修改并重启？")});
        const QList<QJsonObject> set = requestsOf(sent, QStringLiteral("setPacketTimeDiv"));
        QCOMPARE(set.size(), 1);
        QCOMPARE(set.first().value(QLatin1String("val")).toString(), QStringLiteral("4000"));
        // Accepted: the device restarts.
        dw.recvBackData(
            QStringLiteral("{\"devId\":\"SB-0101\",\"ops\":\"setPacketTimeDiv\",\"result\":\"succ\"}"));
        QCOMPARE(requestsOf(sent, QStringLiteral("reboot")).size(), 1);
    }

    // A "succ" that answers no change of this window restarts nothing and changes nothing; the
    // answer to the user's own change restarts the device once, however often it arrives.
    void restartOnlyAfterOwnChange_data()
    {
        QTest::addColumn<QString>("ops");
        QTest::addColumn<QString>("combo");
        QTest::addColumn<QString>("choice");
        QTest::newRow("sample rate") << "setSampleRate"
                                     << "samplerate_comb"
                                     << "96000";
        QTest::newRow("packet time") << "setPacketTimeDiv"
                                     << "PacketTimeDiv_comb"
                                     << "0.25ms";
    }

    void restartOnlyAfterOwnChange()
    {
        QFETCH(QString, ops);
        QFETCH(QString, combo);
        QFETCH(QString, choice);
        addDevice(kId, QStringLiteral("kvr232"), QStringLiteral("3.1.10"),
                  {{QStringLiteral("pFrameNum"), QStringLiteral("48")}});
        DeviceWindow dw;
        QSignalSpy sent(&dw, &DeviceWindow::sendChangeData);
        dw.copyData(kId);
        auto *box = dw.findChild<QComboBox *>(combo);
        QVERIFY(box);
        const QString shown = box->currentText();
        const int rate = getDevDetail(kId).sampleRate;
        const QString succ =
            QStringLiteral("{\"devId\":\"SB-0101\",\"ops\":\"%1\",\"result\":\"succ\"}").arg(ops);
        dw.recvBackData(succ);
        dw.recvBackData(
            QStringLiteral("{\"devId\":\"SB-0101\",\"ops\":\"%1\",\"result\":\"fail\",\"reason\":\"busy\"}")
                .arg(ops));
        QVERIFY(requestsOf(sent, QStringLiteral("reboot")).isEmpty());
        QCOMPARE(box->currentText(), shown);
        QCOMPARE(getDevDetail(kId).sampleRate, rate);

        DialogAnswerer answerer;
        QVERIFY(box->findText(choice) >= 0);
        box->setCurrentIndex(box->findText(choice));
        emit box->textActivated(choice);
        QCOMPARE(answerer.questions.size(), 1);
        QCOMPARE(requestsOf(sent, ops).size(), 1);
        dw.recvBackData(succ);
        dw.recvBackData(succ);
        QCOMPARE(requestsOf(sent, QStringLiteral("reboot")).size(), 1);
    }

    // The user's change waits unanswered; the device leaves (ages out, or moves) and comes back;
    // then its late "succ" arrives from its address: the window acts on nothing, so the device is
    // not restarted. The same answer while the device stayed restarts it.
    void lateAnswerAfterTheDeviceLeftActsOnNothing_data()
    {
        QTest::addColumn<QString>("ops");
        QTest::addColumn<QString>("combo");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("event");
        QTest::addColumn<bool>("restarts");
        const auto rows = [](const char *event, bool restarts) {
            QTest::addRow("sample rate, %s", event) << "setSampleRate"
                                                    << "samplerate_comb"
                                                    << "96000" << event << restarts;
            QTest::addRow("packet time, %s", event) << "setPacketTimeDiv"
                                                    << "PacketTimeDiv_comb"
                                                    << "0.25ms" << event << restarts;
        };
        rows("gone and back", false);
        rows("moved and back", false);
        rows("moved, not told yet", false);
        rows("another device went", true);
    }

    void lateAnswerAfterTheDeviceLeftActsOnNothing()
    {
        QFETCH(QString, ops);
        QFETCH(QString, combo);
        QFETCH(QString, choice);
        QFETCH(QString, event);
        QFETCH(bool, restarts);
        addDevice(kId, QStringLiteral("kvr232"), QStringLiteral("3.1.10"),
                  {{QStringLiteral("pFrameNum"), QStringLiteral("48")}});
        addDevice(QStringLiteral("OTHER-1"), QStringLiteral("kvr232"), QStringLiteral("3.1.10"), {}, nullptr,
                  QStringLiteral("192.0.2.77"));
        DeviceWindow dw;
        QSignalSpy sent(&dw, &DeviceWindow::sendChangeData);
        dw.copyData(kId);
        auto *box = dw.findChild<QComboBox *>(combo);
        QVERIFY(box);
        const int rate = getDevDetail(kId).sampleRate;
        {
            DialogAnswerer answerer;
            box->setCurrentIndex(box->findText(choice));
            emit box->textActivated(choice);
            QCOMPARE(answerer.questions.size(), 1);
        }
        QCOMPARE(requestsOf(sent, ops).size(), 1);

        const uint32_t ip = ipOf(g_devIp.toLatin1().constData());
        const auto readdress = [](uint32_t to) {
            QVERIFY(updateDevDetail(kId, [to](s_dev_detail &d) { d.ip = to; }));
        };
        if (event == QLatin1String("gone and back")) {
            QVERIFY(DeviceEventHandler::removeDevice(kId));
            addDevice(kId, QStringLiteral("kvr232"), QStringLiteral("3.1.10"),
                      {{QStringLiteral("pFrameNum"), QStringLiteral("48")}});
        } else if (event == QLatin1String("moved and back")) {
            readdress(ipOf("192.0.2.78"));
            deviceWaitScope()->deviceMoved(kId, ip, ipOf("192.0.2.78"));
            readdress(ip);
            deviceWaitScope()->deviceMoved(kId, ipOf("192.0.2.78"), ip);
        } else if (event == QLatin1String("moved, not told yet")) {
            readdress(ipOf("192.0.2.78"));
        } else {
            QVERIFY(DeviceEventHandler::removeDevice(QStringLiteral("OTHER-1")));
        }
        dw.recvBackData(QStringLiteral(R"({"devId":"SB-0101","ops":"%1","result":"succ"})").arg(ops));
        QCOMPARE(requestsOf(sent, QStringLiteral("reboot")).size(), restarts ? 1 : 0);
        if (!restarts)
            QCOMPARE(getDevDetail(kId).sampleRate, rate);

        // A change asked now is the device as it is: its answer is taken.
        if (!restarts) {
            DialogAnswerer answerer;
            box->setCurrentIndex(box->findText(choice));
            emit box->textActivated(choice);
            dw.recvBackData(QStringLiteral(R"({"devId":"SB-0101","ops":"%1","result":"succ"})").arg(ops));
            QCOMPARE(requestsOf(sent, QStringLiteral("reboot")).size(), 1);
        }
    }

    // With the device gone, a change made on a page of its window is not sent, and the window
    // says so where it was made; a page's read goes unsaid.
    void changesWhileGoneAreToldInTheWindow_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("sample rate") << "sampleRate";
        QTest::newRow("device name") << "name";
        QTest::newRow("maintenance: restart") << "reboot";
        QTest::newRow("maintenance: GPIO output") << "gpio";
        QTest::newRow("delay statistics cleared") << "delayClear";
        QTest::newRow("a page's read") << "read";
    }

    void changesWhileGoneAreToldInTheWindow()
    {
        QFETCH(QString, change);
        addDevice(kId, QStringLiteral("pyx2"), QStringLiteral("3.1.10"), {});
        DeviceWindow dw;
        QSignalSpy sent(&dw, &DeviceWindow::sendChangeData);
        dw.copyData(kId);
        NewDelayCounter *delay = dw.delayPage();
        delay->refreshChannels(kId);
        delay->on_comboBox_activated(QStringLiteral("ucast:3 192.168.1.20->192.168.1.31"));
        QVERIFY(DeviceEventHandler::removeDevice(kId));
        sent.clear();
        m_fixture->clearSent();
        DialogAnswerer answers;
        answers.answers << true;
        if (change == QLatin1String("sampleRate")) {
            dw.form().samplerate_comb->setCurrentIndex(dw.form().samplerate_comb->findText(QStringLiteral("96000")));
            dw.on_samplerate_comb_activated(QStringLiteral("96000"));
        } else if (change == QLatin1String("name")) {
            dw.form().devname_le->setText(QStringLiteral("Gone"));
            dw.applyDevName();
        } else if (change == QLatin1String("reboot")) {
            dw.devtestPage()->on_pb_reboot_clicked();
        } else if (change == QLatin1String("gpio")) {
            dw.devtestPage()->on_pb_gpiosethl_clicked();
        } else if (change == QLatin1String("delayClear")) {
            delay->clearButton()->click();
        } else {
            emit dw.voicePage()->sendChangeData(QStringLiteral(
                R"({"devId":"SB-0101","idStart":"0","inOrOut":"0","ops":"getAllPhyMute"})"));
        }
        const QString toast = dw.toastBar()->button()->text();
        if (change == QLatin1String("read")) {
            QVERIFY(toast.isEmpty());
            return;
        }
        QVERIFY(requests(sent).isEmpty());
        QVERIFY(m_fixture->sent().isEmpty());
        QCOMPARE(toast, QStringLiteral("Not connected, not sent"));
        QVERIFY(dw.toastBar()->button()->styleSheet().contains(QLatin1String("rgb(255,0,0)")));
        // The settings page shows the device's values again.
        QCOMPARE(dw.form().devname_le->text(), QStringLiteral("name-SB-0101"));
        QCOMPARE(dw.form().samplerate_comb->currentText(), QStringLiteral("48000"));
    }

    void unansweredSettingsShowTheDevicesValue_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("ops");
        QTest::addColumn<int>("key"); // the choice's arrow key
        QTest::newRow("name") << "devname_le" << "setDevName" << 0;
        QTest::newRow("sample rate") << "samplerate_comb" << "setSampleRate" << int(Qt::Key_Down);
        QTest::newRow("packet time") << "PacketTimeDiv_comb" << "setPacketTimeDiv" << int(Qt::Key_Down);
        // From 5 ms to 6 ms (shorter ones are refused for the packet time).
        QTest::newRow("network delay") << "netdelay_comb" << "setDelayUs" << int(Qt::Key_Up);
        QTest::newRow("sample width") << "combo_sampleByteNum" << "setSampleByteNum" << int(Qt::Key_Down);
    }

    // A change of the settings page that left for its device, which then fell silent: once the
    // device's silence has lasted, the window says it was not answered and the control shows the
    // device's value again.
    void unansweredSettingsShowTheDevicesValue()
    {
        QFETCH(QString, control);
        QFETCH(QString, ops);
        QFETCH(int, key);
        addDevice(kId, QStringLiteral("kvr232"), QStringLiteral("3.1.10"),
                  {{QStringLiteral("pFrameNum"), QStringLiteral("48")}});
        UnansweredChanges::clear();
        DevWin win;
        // As the main window sends what the window asks, naming the window.
        connect(&win, &DevWin::sendDataSignal, &win, [&win](QString text) { RequestDispatcher::dispatch(text, &win); });
        win.setDevInfo(kId);
        win.show();
        win.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&win, WaitLimits::generousMs()));
        DeviceWindow *dw = win.deviceWindow();
        m_fixture->clearSent();
        DialogAnswerer answerer; // the restart's question: yes
        QString before;
        QWidget *widget = dw->findChild<QWidget *>(control);
        QVERIFY(widget);
        const auto shown = [widget] {
            auto *field = qobject_cast<QLineEdit *>(widget);
            return field ? field->text() : qobject_cast<QComboBox *>(widget)->currentText();
        };
        before = shown();
        if (auto *field = qobject_cast<QLineEdit *>(widget)) {
            QTest::mouseClick(field, Qt::LeftButton);
            field->selectAll();
            QTest::keyClicks(field, QStringLiteral("Stage left"));
            QTest::keyClick(field, Qt::Key_Return);
        } else {
            auto *box = qobject_cast<QComboBox *>(widget);
            QVERIFY(box->isEnabled());
            box->setFocus(Qt::TabFocusReason);
            QTest::keyClick(box, Qt::Key(key));
        }
        QVERIFY(shown() != before);
        const auto left = [&] {
            for (const SentDatagram &d : m_fixture->sent()) {
                if (parse(d.text).value(QLatin1String("ops")).toString() == ops)
                    return true;
            }
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(left(), WaitLimits::generousMs());
        QCOMPARE(UnansweredChanges::count(), 1);

        // Not yet: a device that answers in a few seconds is waited for.
        ChangeAnswerWatch::instance()->look(UnansweredChanges::nowMs() + 1000);
        QCOMPARE(shown() == before, false);
        ChangeAnswerWatch::instance()->look(UnansweredChanges::nowMs() + UnansweredChanges::kSilentMs + 1);
        QCOMPARE(dw->toastBar()->button()->text(), QStringLiteral("No answer from the device, not set"));
        QCOMPARE(shown(), before);
        QCOMPARE(UnansweredChanges::count(), 0);
    }

    // The window's pages wait with it: the delay page's clearing asked before the device left is
    // not answered by a failure that comes after it came back (no box), while one asked since is.
    void pagesEndTheirWaitsWhenTheDeviceGoes()
    {
        addDevice(kId, QStringLiteral("pyx2"), QStringLiteral("3.1.10"), {});
        DeviceWindow dw;
        dw.copyData(kId);
        NewDelayCounter *delay = dw.delayPage();
        delay->refreshChannels(kId);
        delay->on_comboBox_activated(QStringLiteral("ucast:3 192.168.1.20->192.168.1.31"));
        const QString text = QCoreApplication::translate("NewDelayCounter", "清除失败");
        const auto boxes = [&text] {
            int n = 0;
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<InformationDialog *>(w);
                n += box && box->isVisible() && box->label()->text() == text;
            }
            return n;
        };
        const QString failed =
            QStringLiteral(R"({"devId":"SB-0101","ops":"clrDelayStatUcast","result":"fail"})");
        delay->clearButton()->click();
        QVERIFY(DeviceEventHandler::removeDevice(kId));
        addDevice(kId, QStringLiteral("pyx2"), QStringLiteral("3.1.10"), {});
        dw.recvBackData(failed);
        QTest::qWait(200); // a lower bound: no box within it
        QCOMPARE(boxes(), 0);

        delay->clearButton()->click();
        dw.recvBackData(failed);
        QVERIFY(QTest::qWaitFor([&] { return boxes() == 1; }, WaitLimits::generousMs()));
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<InformationDialog *>(w))
                box->close();
        }
    }

    // A stray name success while the user has typed a name and not confirmed it: no name
    // changes anywhere and no toast shows. The user's own rename then takes the name that was
    // sent, though the field holds another text by the time the answer comes.
    void strayRenameChangesNoName()
    {
        addDevice(kId, QStringLiteral("kvr232"), QStringLiteral("3.1.10"), {});
        DeviceWindow dw;
        QSignalSpy sent(&dw, &DeviceWindow::sendChangeData);
        QSignalSpy titles(&dw, &DeviceWindow::refreshTitleSignal);
        dw.copyData(kId);
        const QString name = getDevDetail(kId).name;
        QCOMPARE(dw.devName(), name);
        titles.clear();
        QLineEdit *field = dw.form().devname_le;
        field->setText(QStringLiteral("TypedNotSent"));

        const QString stray = QStringLiteral(
            "{\"devId\":\"SB-0101\",\"ops\":\"setDevName\",\"result\":\"succ\",\"name\":\"Stage box\"}");
        dw.recvBackData(stray);
        DispatchFixture::reply(QStringLiteral("{\"ops\":\"setDevName\",\"result\":\"succ\",\"name\":\"Stage box\"}"),
                               g_devIp);
        QCOMPARE(getDevDetail(kId).name, name);
        QCOMPARE(dw.devName(), name);
        QVERIFY(titles.isEmpty());
        QCOMPARE(field->text(), QStringLiteral("TypedNotSent"));
        QVERIFY(dw.toastBar()->button()->text().isEmpty());
        QVERIFY(requestsOf(sent, QStringLiteral("setDevName")).isEmpty());

        // The user confirms, then goes on typing before the answer comes. The device's answer
        // carries no name: the one sent is the one taken.
        connect(&dw, &DeviceWindow::sendChangeData, [](const QString &t) { RequestDispatcher::dispatch(t); });
        connect(coreEvents(), &CoreEvents::signal_recv_message, &dw, &DeviceWindow::recvBackData);
        dw.applyDevName();
        const QList<QJsonObject> rename = requestsOf(sent, QStringLiteral("setDevName"));
        QCOMPARE(rename.size(), 1);
        QCOMPARE(rename.first().value(QLatin1String("name")).toString(), QStringLiteral("TypedNotSent"));
        field->setText(QStringLiteral("StillTyping"));
        DispatchFixture::reply(QStringLiteral("{\"ops\":\"setDevName\",\"result\":\"succ\"}"),
                               g_devIp);
        QCOMPARE(dw.toastBar()->button()->text(), tx("设置成功"));
        QCOMPARE(getDevDetail(kId).name, QStringLiteral("TypedNotSent"));
        QCOMPARE(dw.devName(), QStringLiteral("TypedNotSent"));
        QCOMPARE(titles.size(), 1);
        QCOMPARE(titles.last().first().toString(), QStringLiteral("TypedNotSent"));
        QCOMPARE(field->text(), QStringLiteral("StillTyping"));

        // A second copy of the answer finds no request waiting.
        updateDevDetail(kId, [](s_dev_detail &d) { d.name = QStringLiteral("Announced"); });
        dw.recvBackData(stray);
        QCOMPARE(getDevDetail(kId).name, QStringLiteral("Announced"));
        QCOMPARE(titles.size(), 1);
    }

    // An answer that cannot be told from an older rename's (it carries no name while the older
    // is still owed) is shown, and the device's name is read back: the window, the record and the
    // title end on what the device holds.
    void renameAnswerToldApartByReadingTheName()
    {
        addDevice(kId, QStringLiteral("kvr232"), QStringLiteral("3.1.10"), {});
        DeviceWindow dw;
        dw.copyData(kId);
        connect(&dw, &DeviceWindow::sendChangeData, [](const QString &t) { RequestDispatcher::dispatch(t); });
        connect(coreEvents(), &CoreEvents::signal_recv_message, &dw, &DeviceWindow::recvBackData);
        QSignalSpy titles(&dw, &DeviceWindow::refreshTitleSignal);
        for (const char *name : {"HeldA", "LostB"}) {
            dw.form().devname_le->setText(QLatin1String(name));
            dw.applyDevName();
        }
        m_fixture->clearSent();
        DispatchFixture::reply(QStringLiteral(R"({"ops":"setDevName","result":"succ"})"), g_devIp);
        bool read = false;
        for (const SentDatagram &d : m_fixture->sent())
            read = read || d.text.contains(QLatin1String("whoIsTambrel"));
        QVERIFY(read);
        DispatchFixture::reply(
            QStringLiteral(R"({"devId":"%1","model":"m","name":"HeldA","ops":"iAmTambrel"})").arg(kId),
            g_devIp);
        QCOMPARE(getDevDetail(kId).name, QStringLiteral("HeldA"));
        QCOMPARE(dw.devName(), QStringLiteral("HeldA"));
        QCOMPARE(titles.last().first().toString(), QStringLiteral("HeldA"));
    }

    // A rename told as not answered, whose answer comes after all, while the device works its way
    // through older renames and announces each: the status tick that runs between the answer
    // reaching the record and reaching the window never puts an older announced name back.
    void givenUpRenameAnsweredLateKeepsTheNewestName()
    {
        const QJsonObject extra{{QStringLiteral("pFrameNum"), QStringLiteral("12")},
                                {QStringLiteral("delayUs"), QStringLiteral("5000")},
                                {QStringLiteral("model"), QStringLiteral("kvr232")}};
        const auto announce = [&](const char *name) {
            QJsonObject o = extra;
            o.insert(QStringLiteral("name"), QLatin1String(name));
            DispatchFixture::announce(kId, g_devIp, o);
        };
        addDevice(kId, QStringLiteral("kvr232"), QStringLiteral("3.1.10"), {{QStringLiteral("name"), "Old"}});
        DeviceWindow dw;
        dw.copyData(kId);
        connect(&dw, &DeviceWindow::sendChangeData, [](const QString &t) { RequestDispatcher::dispatch(t); });
        // Queued, as answers reach the windows from the thread that reads them.
        connect(coreEvents(), &CoreEvents::signal_recv_message, &dw, &DeviceWindow::recvBackData,
                Qt::QueuedConnection);
        dw.form().devname_le->setText(QStringLiteral("New"));
        dw.applyDevName();
        dw.changeNotAnswered(QStringLiteral("setDevName"));
        announce("Mid");
        dw.followAnnounced();
        QCoreApplication::processEvents();
        announce("Mid2");
        DispatchFixture::reply(QStringLiteral(R"({"ops":"setDevName","result":"succ","name":"New"})"), g_devIp);
        dw.followAnnounced(); // the window's status tick, before the answer reaches it
        QCoreApplication::processEvents();
        QCOMPARE(getDevDetail(kId).name, QStringLiteral("New"));
        QCOMPARE(dw.devName(), QStringLiteral("New"));
        dw.followAnnounced();
        QCOMPARE(getDevDetail(kId).name, QStringLiteral("New"));
        QCOMPARE(dw.form().devname_le->text(), QStringLiteral("New"));
    }

    // The user's renames as the device answers them, through the reply dispatcher: a name that
    // holds the DSP tag's word is answered like any other, and the name shown everywhere is the
    // one the answer gives (its own, or the newest sent when it carries none), never an older
    // rename's whose answer was lost.
    void ownRenameFollowsTheAnswer_data()
    {
        QTest::addColumn<QStringList>("names");   // confirmed by the user, in turn
        QTest::addColumn<QStringList>("answers"); // names the device's answers carry ("-": none)
        QTest::addColumn<QString>("shown");
        QTest::newRow("tag word") << QStringList{"UiTag"} << QStringList{"UiTag"} << "UiTag";
        QTest::newRow("tag word among others") << QStringList{"Room UiTag 2"} << QStringList{"Room UiTag 2"}
                                               << "Room UiTag 2";
        QTest::newRow("the whole DSP tag") << QStringList{"dspUiTag"} << QStringList{"-"} << "dspUiTag";
        QTest::newRow("lost answer, then a second rename")
            << QStringList{"LostA", "HeldB"} << QStringList{"HeldB"} << "HeldB";
        QTest::newRow("lost answer, then an answer without the name")
            << QStringList{"LostA", "HeldB"} << QStringList{"-"} << "HeldB";
        QTest::newRow("the older answer comes last")
            << QStringList{"LostA", "HeldB"} << QStringList{"HeldB", "LostA"} << "HeldB";
        QTest::newRow("the older answer comes first")
            << QStringList{"LostA", "HeldB"} << QStringList{"LostA", "HeldB"} << "HeldB";
    }

    void ownRenameFollowsTheAnswer()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, answers);
        QFETCH(QString, shown);
        addDevice(kId, QStringLiteral("kvr232"), QStringLiteral("3.1.10"), {});
        DeviceWindow dw;
        dw.copyData(kId);
        // Requests and replies travel as the main window passes them.
        connect(&dw, &DeviceWindow::sendChangeData, [](const QString &t) { RequestDispatcher::dispatch(t); });
        connect(coreEvents(), &CoreEvents::signal_recv_message, &dw, &DeviceWindow::recvBackData);
        QSignalSpy titles(&dw, &DeviceWindow::refreshTitleSignal);
        for (const QString &name : qAsConst(names)) {
            dw.form().devname_le->setText(name);
            dw.applyDevName();
        }
        for (const QString &carried : qAsConst(answers)) {
            QJsonObject answer{{QStringLiteral("ops"), QStringLiteral("setDevName")},
                               {QStringLiteral("result"), QStringLiteral("succ")}};
            if (carried != QLatin1String("-"))
                answer.insert(QStringLiteral("name"), carried);
            DispatchFixture::reply(QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact)),
                                   g_devIp);
        }
        QCOMPARE(getDevDetail(kId).name, shown);
        QCOMPARE(dw.devName(), shown);
        QCOMPARE(titles.size(), 1);
        QCOMPARE(titles.last().first().toString(), shown);
        QCOMPARE(dw.toastBar()->button()->text(), tx("设置成功"));
    }

    // Renames whose answers come twice, and a newest rename refused after the older ones were
    // taken: the field, the title and the record end on the name the device holds (read back
    // after the refusal), never on an older rename's repeated answer.
    void renamesAnsweredTwiceOrRefused_data()
    {
        QTest::addColumn<int>("renames");         // R1 .. Rn confirmed by the user
        QTest::addColumn<QStringList>("answers"); // "Rk" a success, "fail:Rk" a refusal, "read:N"
        QTest::addColumn<QString>("shown");
        QStringList three;
        for (int i = 1; i <= 3; ++i)
            three << QStringLiteral("R%1").arg(i) << QStringLiteral("R%1").arg(i);
        QTest::newRow("three renames, each answered twice") << 3 << three << "R3";
        QStringList ten;
        for (int i = 1; i <= 10; ++i)
            ten << QStringLiteral("R%1").arg(i) << QStringLiteral("R%1").arg(i);
        QTest::newRow("ten renames, each answered twice") << 10 << ten << "R10";
        QStringList refused;
        for (int i = 1; i < 50; ++i)
            refused << QStringLiteral("R%1").arg(i);
        refused << "fail:R50"
                << "read:R49";
        QTest::newRow("the newest of 50 refused") << 50 << refused << "R49";
    }

    void renamesAnsweredTwiceOrRefused()
    {
        QFETCH(int, renames);
        QFETCH(QStringList, answers);
        QFETCH(QString, shown);
        addDevice(kId, QStringLiteral("kvr232"), QStringLiteral("3.1.10"), {});
        DeviceWindow dw;
        dw.copyData(kId);
        connect(&dw, &DeviceWindow::sendChangeData, [](const QString &t) { RequestDispatcher::dispatch(t); });
        connect(coreEvents(), &CoreEvents::signal_recv_message, &dw, &DeviceWindow::recvBackData);
        QSignalSpy titles(&dw, &DeviceWindow::refreshTitleSignal);
        for (int i = 1; i <= renames; ++i) {
            dw.form().devname_le->setText(QStringLiteral("R%1").arg(i));
            dw.applyDevName();
        }
        for (const QString &a : qAsConst(answers)) {
            const QString value = a.section(QLatin1Char(':'), -1);
            const QString reply =
                a.startsWith(QLatin1String("read:"))
                    ? QStringLiteral(R"({"devId":"SB-0101","model":"kvr232","name":"%1","ops":"iAmTambrel"})").arg(value)
                    : QStringLiteral(R"({"name":"%1","ops":"setDevName","reason":"busy","result":"%2"})")
                          .arg(value, a.startsWith(QLatin1String("fail:")) ? "fail" : "succ");
            DispatchFixture::reply(reply, g_devIp);
        }
        QCOMPARE(getDevDetail(kId).name, shown);
        QCOMPARE(dw.devName(), shown);
        QCOMPARE(dw.form().devname_le->text(), shown);
        QVERIFY(!titles.isEmpty());
        QCOMPARE(titles.last().first().toString(), shown);
    }

    // More renames than the names kept, answered late and in order (4,500 at 250 a second, each
    // 40 s late): the window shows the device's name, by the newest answer or by the device's
    // own reading, never a forgotten rename's answer. The reading ends no wait: the field keeps
    // the newest rename, whose own answer decides.
    void renamesPastTheKeptNamesEndOnTheDevicesName_data()
    {
        QTest::addColumn<QStringList>("answers"); // names answered; "read:N" the device's reading
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("titles");
        QTest::addColumn<bool>("toast");
        QStringList inOrder;
        for (int i = 1; i <= 4500; ++i)
            inOrder << QStringLiteral("R%1").arg(i);
        QTest::newRow("every answer in order") << inOrder << "R4500"
                                               << "R4500" << true;
        QTest::newRow("the reading of the newest") << QStringList{"R1", "R2", "read:R4500"} << "R4500"
                                                   << "R4500" << true;
        QTest::newRow("the device holds another name") << QStringList{"R1", "read:Kept"} << "Kept"
                                                       << "Kept" << false;
        // A device that takes each rename as it answers it reads out the name it holds at once.
        QTest::newRow("a reading ahead of the renames, then the newest's answer")
            << QStringList{"R1", "read:R23", "R24", "R4500"} << "R4500"
            << "R23 R4500" << true;
    }

    void renamesPastTheKeptNamesEndOnTheDevicesName()
    {
        QFETCH(QStringList, answers);
        QFETCH(QString, shown);
        QFETCH(QString, titles);
        QFETCH(bool, toast);
        addDevice(kId, QStringLiteral("kvr232"), QStringLiteral("3.1.10"), {});
        DeviceWindow dw;
        dw.copyData(kId);
        connect(&dw, &DeviceWindow::sendChangeData, [](const QString &t) { RequestDispatcher::dispatch(t); });
        connect(coreEvents(), &CoreEvents::signal_recv_message, &dw, &DeviceWindow::recvBackData);
        QSignalSpy titleSignals(&dw, &DeviceWindow::refreshTitleSignal);
        for (int i = 1; i <= 4500; ++i) {
            dw.form().devname_le->setText(QStringLiteral("R%1").arg(i));
            dw.applyDevName();
        }
        for (const QString &a : qAsConst(answers)) {
            const QString reply =
                a.startsWith(QLatin1String("read:"))
                    ? QStringLiteral(R"({"devId":"SB-0101","model":"kvr232","name":"%1","ops":"iAmTambrel"})")
                          .arg(a.mid(5))
                    : QStringLiteral(R"({"name":"%1","ops":"setDevName","result":"succ"})").arg(a);
            DispatchFixture::reply(reply, g_devIp);
        }
        QCOMPARE(getDevDetail(kId).name, shown);
        QCOMPARE(dw.devName(), shown);
        QStringList told;
        for (const QList<QVariant> &title : qAsConst(titleSignals))
            told << title.first().toString();
        QCOMPARE(told.join(QLatin1Char(' ')), titles);
        QCOMPARE(dw.form().devname_le->text(), QStringLiteral("R4500"));
        QCOMPARE(dw.toastBar()->button()->text() == tx("设置成功"), toast);
    }

    // Successes of the settings page that answer no change of this window: the record, the page
    // and the toast stay as they were. The window's own change is still answered.
    void straySettingSuccessChangesNothing_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("combo");
        QTest::addColumn<QString>("choice");
        QTest::newRow("sample width") << "{\"devId\":\"SB-0101\",\"ops\":\"setSampleByteNum\",\"result\":"
                                         "\"succ\",\"sampleByteNum\":\"4\"}"
                                      << "combo_sampleByteNum"
                                      << "32 Bits";
        QTest::newRow("network delay") << "{\"devId\":\"SB-0101\",\"ops\":\"setDelayUs\",\"result\":\"succ\"}"
                                       << "netdelay_comb"
                                       << "6ms";
    }

    void straySettingSuccessChangesNothing()
    {
        QFETCH(QString, reply);
        QFETCH(QString, combo);
        QFETCH(QString, choice);
        addDevice(kId, QStringLiteral("kvr232"), QStringLiteral("3.1.10"), {});
        DeviceWindow dw;
        QSignalSpy sent(&dw, &DeviceWindow::sendChangeData);
        dw.copyData(kId);
        const auto state = [&dw] {
            const s_lib_dev *lib = userCallLib_getDevById("SB-0101");
            return QStringList{QString::number(getDevDetail(kId).sampleByteNum),
                               QString::number(lib ? lib->delayUs.load() : -1),
                               dw.toastBar()->button()->text()};
        };
        const QStringList before = state();
        sent.clear();
        dw.recvBackData(reply);
        QCOMPARE(state(), before);

        auto *box = dw.findChild<QComboBox *>(combo);
        QVERIFY(box);
        QVERIFY(box->findText(choice) >= 0);
        box->setCurrentIndex(box->findText(choice));
        emit box->textActivated(choice);
        QCOMPARE(sent.size(), 1);
        dw.recvBackData(reply);
        QVERIFY(state() != before);
        QVERIFY(!dw.toastBar()->button()->text().isEmpty());
    }

    void failedRebootLeavesTheWindow()
    {
        addDevice(kId, QStringLiteral("kvr232"), QStringLiteral("3.1.10"), {});
        DeviceWindow dw;
        QSignalSpy closing(&dw, &DeviceWindow::closeSignal);
        dw.copyData(kId);
        dw.recvBackData(
            QStringLiteral("{\"devId\":\"SB-0101\",\"ops\":\"reboot\",\"result\":\"fail\",\"reason\":"
                           "\"LOCK_UCAST_MCAST\"}"));
        QCOMPARE(dw.toastBar()->button()->text(), QStringLiteral("LOCK_UCAST_MCAST"));
        QVERIFY(dw.toastBar()->button()->styleSheet().contains(QLatin1String("rgb(255,0,0)")));
        dw.recvBackData(QStringLiteral("{\"devId\":\"SB-0101\",\"ops\":\"reboot\",\"result\":\"\"}"));
        QCOMPARE(dw.toastBar()->button()->text(), tx("重启失败"));
        QTest::qWait(2300);
        QVERIFY(closing.isEmpty());
    }

    // The page-button strip at the scales of other screens (1366 x 768, 2560 x 1440 and a larger
    // one): every shown button lies inside the strip and fills its height, neither cut nor floating.
    void pageButtonsLieInsideTheirStrip_data()
    {
        QTest::addColumn<double>("scale");
        QTest::newRow("0.711") << 0.711;
        QTest::newRow("1.333") << 1.333;
        QTest::newRow("1.641") << 1.641;
    }

    void pageButtonsLieInsideTheirStrip()
    {
        QFETCH(double, scale);
        const auto restore = qScopeGuard([s = newAdjScale, fs = newAdjFontScale] {
            newAdjScale = s;
            newAdjFontScale = fs;
        });
        newAdjScale = scale;
        newAdjFontScale = scale;
        addDevice(kId, QStringLiteral("kvr232"), QStringLiteral("3.1.10"), {});
        DeviceWindow dw;
        dw.copyData(kId);
        dw.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dw, WaitLimits::generousMs()));
        const DeviceWindowForm &ui = dw.form();
        QWidget *strip = ui.title_bt_widget;
        QCOMPARE(strip->height(), int(42 * scale));
        QVERIFY(ui.title_widget->rect().contains(strip->geometry()));
        int shown = 0;
        for (managerbt *b : strip->findChildren<managerbt *>()) {
            if (b->isHidden())
                continue;
            ++shown;
            QVERIFY2(strip->rect().contains(b->geometry()), qPrintable(b->objectName()));
            QCOMPARE(b->height(), strip->height());
        }
        QVERIFY(shown >= 6);
    }

    // The address field's copy button keeps its icon's share of the button at every display scale.
    void copyIconGrowsWithItsButton_data() { pageButtonsLieInsideTheirStrip_data(); }

    void copyIconGrowsWithItsButton()
    {
        QFETCH(double, scale);
        const auto restore = qScopeGuard([s = newAdjScale, fs = newAdjFontScale] {
            newAdjScale = s;
            newAdjFontScale = fs;
        });
        newAdjScale = scale;
        newAdjFontScale = scale;
        addDevice(kId, QStringLiteral("kvr232"), QStringLiteral("3.1.10"), {});
        DeviceWindow dw;
        dw.copyData(kId);
        const QPushButton *copy = dw.form().copy_bt;
        QCOMPARE(copy->width(), int(28 * scale));
        const double share = double(copy->iconSize().width()) / copy->width();
        QVERIFY2(share > 0.45 && share < 0.75, qPrintable(QString::number(share)));
        QCOMPARE(copy->iconSize().height(), copy->iconSize().width());
    }

    // A language change retranslates the form; the Edit/Apply button keeps the label of its state.
    void editButtonKeepsItsLabelOverALanguageChange_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::newRow("being edited") << true;
        QTest::newRow("idle") << false;
    }

    void editButtonKeepsItsLabelOverALanguageChange()
    {
        QFETCH(bool, editing);
        addDevice(kId, QStringLiteral("kvr232"), QStringLiteral("3.1.10"), {},
                  [](s_dev_detail &d) { d.isFixedIp = 1; });
        DeviceWindow dw;
        dw.copyData(kId);
        const DeviceWindowForm &ui = dw.form();
        QCOMPARE(ui.choose_ip_comb->currentIndex(), 1);
        if (editing)
            ui.changeIp_bt->click();
        QCOMPARE(ui.changeIp_bt->text(), editing ? tx("提交") : tx("修改"));
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(&dw, &change);
        QCOMPARE(ui.changeIp_bt->text(), editing ? tx("提交") : tx("修改"));
    }

    // The window closes 2 s after an accepted "setIp"; a question of the window open at that
    // moment keeps it until answered, and the answer is still carried out.
    void closeWaitsForAnOpenQuestion()
    {
        addDevice(kId, QStringLiteral("kvr232"), QStringLiteral("3.1.10"), {},
                  [](s_dev_detail &d) { d.isFixedIp = 1; });
        auto *w = new DevWin;
        QPointer<DevWin> window(w);
        // What the main window does with a window that reports its closing.
        connect(w, &DevWin::devWinClosed, w, [w] {
            w->hide();
            w->deleteLater();
        });
        w->show();
        w->setDevInfo(kId);
        QSignalSpy sent(w->deviceWindow(), &DeviceWindow::sendChangeData);
        w->recvBackData(QStringLiteral("{\"devId\":\"SB-0101\",\"ops\":\"setIp\",\"result\":\"succ\"}"));

        bool openWhenAnswered = false;
        QTimer::singleShot(2600, this, [&] {
            auto *question = qobject_cast<RebootDialog *>(QApplication::activeModalWidget());
            openWhenAnswered = question && !window.isNull();
            if (question)
                question->findChild<QPushButton *>(QStringLiteral("ok_bt"))->click();
        });
        // Switching to an automatic address asks first.
        w->deviceWindow()->form().choose_ip_comb->setCurrentIndex(0);
        QVERIFY(openWhenAnswered);
        QVERIFY(!window.isNull());
        QCOMPARE(requestsOf(sent, QStringLiteral("setIp")).size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), WaitLimits::generousMs());
    }

    void unitRequestsAreBuiltFromTheFields()
    {
        const QString host = QStringLiteral("Q128C32D-00A1");
        addDevice(host, QStringLiteral("q128c0d"), QStringLiteral("3.2.0"), {});
        {
            QWriteLocker locker(&g_deviceRegistry->lock);
            g_deviceRegistry->qhbUnitMap.insert(host, s_unit_info{ipStringToU32("192.0.2.11"), 32, 32});
            g_deviceRegistry->qhuUnitMap.insert(host, s_unit_info{ipStringToU32("192.0.2.12"), 24, 24});
        }
        DeviceWindow dw;
        QSignalSpy sent(&dw, &DeviceWindow::sendChangeData);
        dw.copyData(host);
        const DeviceWindowForm &ui = dw.form();
        QVERIFY(!ui.le_ip2->isHidden());
        QVERIFY(!ui.le_ip3->isHidden());
        QCOMPARE(ui.le_ip2->text(), QStringLiteral("192.0.2.11"));

        ui.choose_ip_comb->setCurrentIndex(1);
        ui.changeIp_bt->click();
        QVERIFY(ui.le_ip2->text().isEmpty()); // typed anew on every edit
        ui.ip_le->setText(QStringLiteral("192.168.1.1"));
        ui.netmask_le->setText(QStringLiteral("255.255.255.0"));
        ui.dns_le->setText(QStringLiteral("192.168.1.100"));
        ui.gateway_le->setText(QStringLiteral("192.168.1.10"));
        // Applying without the unit addresses is refused at IP2.
        ui.changeIp_bt->click();
        QCOMPARE(dw.toastBar()->button()->text(), tx("请输入正确的IP2，范围0-255"));
        QVERIFY(requestsOf(sent, QStringLiteral("setIp")).isEmpty());

        ui.le_ip2->setText(QStringLiteral("192.168.1.2 "));
        ui.le_ip3->setText(QStringLiteral("192.168.1.3"));
        ui.changeIp_bt->click();
        const QList<QJsonObject> set = requestsOf(sent, QStringLiteral("setIp"));
        QCOMPARE(set.size(), 3);
        const QStringList ids = {host, QStringLiteral("QHB32-00A1"), QStringLiteral("QHU24-00A1")};
        const QStringList ips = {QStringLiteral("192.168.1.1/24"), QStringLiteral("192.168.1.2/24"),
                                 QStringLiteral("192.168.1.3/24")};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(set.at(i).value(QLatin1String("devId")).toString(), ids.at(i));
            QCOMPARE(set.at(i).value(QLatin1String("ip")).toString(), ips.at(i));
            QCOMPARE(set.at(i).value(QLatin1String("isFixedIp")).toString(), QStringLiteral("1"));
            QCOMPARE(set.at(i).value(QLatin1String("gateway")).toString(), QStringLiteral("192.168.1.10"));
            QCOMPARE(set.at(i).value(QLatin1String("dns")).toString(), QStringLiteral("192.168.1.100"));
        }
        QCOMPARE(ui.changeIp_bt->text(), tx("修改"));

        // Back to automatic addressing: the host and both units.
        sent.clear();
        DialogAnswerer answerer;
        ui.pb_resetip->click();
        QCOMPARE(answerer.questions, QStringList{tx("是否切换到自动ip？")});
        QStringList autoIds;
        for (const QJsonObject &o : requestsOf(sent, QStringLiteral("setIp"))) {
            QCOMPARE(o.value(QLatin1String("isFixedIp")).toString(), QStringLiteral("0"));
            autoIds << o.value(QLatin1String("devId")).toString();
        }
        QCOMPARE(autoIds, ids);
    }

    // The unit addresses take typing only while the manual form is edited, as the device's own.
    void unitAddressesTakeTypingOnlyWhenEdited_data()
    {
        QTest::addColumn<bool>("fixed"); // the device's addressing when the window opens
        QTest::addColumn<bool>("edit");  // Edit pressed in the manual form
        QTest::addColumn<bool>("typed");
        QTest::newRow("automatic") << false << false << false;
        QTest::newRow("manual, not edited") << true << false << false;
        QTest::newRow("manual, edited") << true << true << true;
    }
    void unitAddressesTakeTypingOnlyWhenEdited()
    {
        QFETCH(bool, fixed);
        QFETCH(bool, edit);
        QFETCH(bool, typed);
        const QString host = QStringLiteral("Q128C32D-00A1");
        addDevice(host, QStringLiteral("q128c0d"), QStringLiteral("3.2.0"), {}, [fixed](s_dev_detail &d) {
            d.isFixedIp = fixed ? 1 : 0;
            d.fixedIp = s_fixed_ip{QStringLiteral("192.0.2.10/24"), QStringLiteral("192.0.2.1"),
                                   QStringLiteral("192.0.2.1")};
        });
        {
            QWriteLocker locker(&g_deviceRegistry->lock);
            g_deviceRegistry->qhbUnitMap.insert(host, s_unit_info{ipStringToU32("192.0.2.11"), 32, 32});
            g_deviceRegistry->qhuUnitMap.insert(host, s_unit_info{ipStringToU32("192.0.2.12"), 24, 24});
        }
        DeviceWindow dw;
        dw.copyData(host);
        dw.show();
        const DeviceWindowForm &ui = dw.form();
        QCOMPARE(ui.choose_ip_comb->currentIndex(), fixed ? 1 : 0);
        if (edit)
            QTest::mouseClick(ui.changeIp_bt, Qt::LeftButton);
        for (QLineEdit *unit : {ui.le_ip2, ui.le_ip3}) {
            QVERIFY(!unit->isHidden());
            const QString before = unit->text();
            unit->setFocus();
            QTest::keyClick(unit, Qt::Key_End);
            QTest::keyClicks(unit, QStringLiteral("9"));
            QCOMPARE(unit->text(), typed ? before + QLatin1Char('9') : before);
        }
    }

    void unchangedSettingsAreNotSent()
    {
        addDevice(kId, QStringLiteral("kvr232"), QStringLiteral("3.1.10"), {}, [](s_dev_detail &d) {
            d.isFixedIp = 1;
            d.fixedIp = s_fixed_ip{QStringLiteral("192.0.2.10/24"), QStringLiteral("192.0.2.1"),
                                   QStringLiteral("192.0.2.1")};
        }, QStringLiteral("192.0.2.10")); // the form's class check refuses loopback; nothing is dialled here

        DeviceWindow dw;
        QSignalSpy sent(&dw, &DeviceWindow::sendChangeData);
        dw.copyData(kId);
        const DeviceWindowForm &ui = dw.form();
        QCOMPARE(ui.choose_ip_comb->currentIndex(), 1);
        QVERIFY(!ui.netWidget->isHidden());
        QCOMPARE(ui.netmask_le->text(), QStringLiteral("255.255.255.0"));
        ui.changeIp_bt->click();
        ui.changeIp_bt->click();
        QCOMPARE(dw.toastBar()->button()->text(), tx("IP地址未修改"));
        QVERIFY(requestsOf(sent, QStringLiteral("setIp")).isEmpty());
        QCOMPARE(ui.changeIp_bt->text(), tx("提交"));
    }

    void linkLocalAddressIsAskedAndSent()
    {
        addDevice(kId, QStringLiteral("kvr232"), QStringLiteral("3.1.10"), {});
        DeviceWindow first;
        DeviceWindow second;
        QSignalSpy sentFirst(&first, &DeviceWindow::sendChangeData);
        QSignalSpy sentSecond(&second, &DeviceWindow::sendChangeData);
        first.copyData(kId);
        second.copyData(kId);
        DialogAnswerer answerer;
        for (int i = 0; i < 3; ++i) {
            first.form().pb_setLocalFixIp->click();
            second.form().pb_setLocalFixIp->click();
        }
        const QList<QJsonObject> a = requestsOf(sentFirst, QStringLiteral("setIp"));
        const QList<QJsonObject> b = requestsOf(sentSecond, QStringLiteral("setIp"));
        QCOMPARE(a.size(), 3);
        QCOMPARE(b.size(), 3);
        const QString addressA = a.first().value(QLatin1String("ip")).toString();
        QVERIFY(addressA.startsWith(QLatin1String("169.254.")) && addressA.endsWith(QLatin1String("/16")));
        QCOMPARE(answerer.questions.first(), tx("设置固定IP地址为:") + addressA + tx(", 是否确认？"));
        QCOMPARE(a.first().value(QLatin1String("gateway")).toString(), QStringLiteral("169.254.0.1"));
        // Two windows opened in the same second draw independently.
        QStringList drawsA;
        QStringList drawsB;
        for (int i = 0; i < 3; ++i) {
            drawsA << a.at(i).value(QLatin1String("ip")).toString();
            drawsB << b.at(i).value(QLatin1String("ip")).toString();
        }
        QVERIFY(drawsA != drawsB);
    }

    void deviceWindowFiltersRepliesAndKeys()
    {
        addDevice(kId, QStringLiteral("kvr232"), QStringLiteral("3.1.10"), {});
        DevWin w;
        w.show();
        w.setDevInfo(kId);
        QCOMPARE(w.windowTitle(), QStringLiteral("name-SB-0101"));
        QCOMPARE(w.titleLabel()->text(),
                 QCoreApplication::translate("DevWin", "设备") + QStringLiteral(" (name-SB-0101)"));
        QVERIFY(w.titleLabel()->styleSheet().contains(QLatin1String("color:white")));

        QSignalSpy passed(&w, &DevWin::sendBackDataSignal);
        w.recvBackData(QStringLiteral("{\"devId\":\"AMP-0202\",\"ops\":\"getVersion\"}"));
        QVERIFY(passed.isEmpty());
        w.recvBackData(QStringLiteral("{\"ops\":\"getVersion\"}"));
        w.recvBackData(QStringLiteral("refreshRoute"));
        QCOMPARE(passed.size(), 2);

        QSignalSpy lock(&w, &DevWin::signal_lock);
        QSignalSpy custom(&w, &DevWin::signal_customControl);
        // Ctrl+0 on a device without a password asks for one first.
        bool asked = false;
        QTimer::singleShot(0, this, [&] {
            ManagePasswd *passwd = w.deviceWindow()->passwdDialog();
            asked = passwd->isVisible() && passwd->mode() == 0;
            passwd->parts().cancel->click();
        });
        QTest::keyClick(&w, Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(lock.size(), 1);
        QVERIFY(asked);
        CanCtrl8 = false;
        QTest::keyClick(&w, Qt::Key_8, Qt::ControlModifier);
        QVERIFY(custom.isEmpty());
        CanCtrl8 = true;
        {
            InputAnswerer codePrompt; // the maintenance page asks for its access code: cancelled
            QTest::keyClick(&w, Qt::Key_8, Qt::ControlModifier);
            QCOMPARE(codePrompt.presets.size(), 1);
        }
        CanCtrl8 = false;
        QCOMPARE(custom.size(), 1);
        // Ctrl+8 shows the maintenance page first.
        QCOMPARE(w.deviceWindow()->currentPage(), 7);
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(w.isVisible());

        // A rename from the page reaches the title.
        QSignalSpy titled(&w, &DevWin::signal_refreshTitle);
        w.refreshTitleSlot(QStringLiteral("Stage left"));
        QCOMPARE(w.titleLabel()->text(),
                 QCoreApplication::translate("DevWin", "设备") + QStringLiteral(" (Stage left)"));
        QCOMPARE(titled.size(), 1);

        QSignalSpy closed(&w, &DevWin::devWinClosed);
        w.recvBackData(QStringLiteral("closeDev"));
        QCOMPARE(closed.size(), 1);
        QCOMPARE(closed.first().first().toString(), kId);
    }

    // The record's name changes by an answer this window no longer waits for: its rename's wait
    // ended when the device moved, and the program's ledger took the late answer (or the record
    // changed otherwise). The title shows the record's name, not the one it showed before.
    void titleFollowsTheRecordsName()
    {
        addDevice(kId, QStringLiteral("kvr232"), QStringLiteral("3.1.10"), {});
        DevWin w;
        w.show();
        w.setDevInfo(kId);
        connect(&w, &DevWin::sendDataSignal, [](const QString &t) { RequestDispatcher::dispatch(t); });
        connect(coreEvents(), &CoreEvents::signal_recv_message, &w, &DevWin::recvBackData);
        DeviceWindow *dw = w.deviceWindow();
        dw->form().devname_le->setText(QStringLiteral("Stage right"));
        dw->applyDevName();
        // The device moves: the window's waits end, the program's own wait for the rename stays.
        dw->deviceMoved();
        DispatchFixture::reply(QStringLiteral(R"({"name":"Stage right","ops":"setDevName","result":"succ"})"), g_devIp);
        QCOMPARE(getDevDetail(kId).name, QStringLiteral("Stage right"));
        // The names-changed notice the main window passes on.
        w.followRecordName();
        const QString prefix = QCoreApplication::translate("DevWin", "设备");
        QCOMPARE(w.titleLabel()->text(), prefix + QStringLiteral(" (Stage right)"));
        // The network page's polls refresh the title: with the record's name, never the one the
        // window held before the move.
        w.recvBackData(QStringLiteral(R"({"devId":"SB-0101","ops":"getDebugInfo","result":"succ"})"));
        QCOMPARE(w.titleLabel()->text(), prefix + QStringLiteral(" (Stage right)"));
        // A record changed otherwise: the window's refresh shows it too.
        updateDevDetail(kId, [](s_dev_detail &d) { d.name = QStringLiteral("Stage centre"); });
        w.updateData();
        QCOMPARE(w.titleLabel()->text(), prefix + QStringLiteral(" (Stage centre)"));
        QCOMPARE(w.windowTitle(), QStringLiteral("Stage centre"));
    }

    // Replies refresh the title all the time (every "getDebugInfo" of the network page's polls):
    // a title that shows already is neither set nor styled again, and the routing grid hears only
    // of a name it has not been told.
    void unchangedTitleIsLeftAlone()
    {
        addDevice(kId, QStringLiteral("kvr232"), QStringLiteral("3.1.10"), {});
        DevWin w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, WaitLimits::generousMs()));
        w.setDevInfo(kId);
        const QString title = w.titleLabel()->text();
        StyleChanges restyled;
        restyled.watch(w.titleLabel());
        QSignalSpy titled(&w, &DevWin::signal_refreshTitle);
        for (int i = 0; i < 3; ++i) {
            w.recvBackData(
                QStringLiteral("{\"devId\":\"SB-0101\",\"ops\":\"getDebugInfo\",\"result\":\"succ\"}"));
            w.refreshTitleSlot(QStringLiteral("name-SB-0101"));
        }
        QCOMPARE(w.titleLabel()->text(), title);
        QCOMPARE(restyled.count, 0);
        QVERIFY(titled.isEmpty());

        // A new name is shown and passed on once.
        w.refreshTitleSlot(QStringLiteral("Stage left"));
        w.refreshTitleSlot(QStringLiteral("Stage left"));
        QCOMPARE(w.titleLabel()->text(),
                 QCoreApplication::translate("DevWin", "设备") + QStringLiteral(" (Stage left)"));
        QCOMPARE(titled.size(), 1);
        QCOMPARE(restyled.count, 0);
    }

    // ---- offline -----------------------------------------------------------------------------

    void offlineWindowNeverSendsSetIp()
    {
        g_workMode = 3;
        auto *dev = new Device_t;
        dev->devId = QStringLiteral("kvr208-1");
        dev->devName = QStringLiteral("Offline box");
        dev->model = QStringLiteral("kvr208");
        dev->devListInfo.model = QStringLiteral("kvr208");
        dev->devListInfo.oemModel = QStringLiteral("KVR-208");
        dev->devListInfo.sampleRateList = {48000, 96000};
        dev->devListInfo.packetTimeList = {0.25f, 1.0f};
        OfflineData::instance()->insertDevice(dev, 0);

        DeviceWindow dw;
        QSignalSpy sent(&dw, &DeviceWindow::sendChangeData);
        dw.copyData(dev->devId);
        QCOMPARE(dw.offlineDevice(), dev);
        QCOMPARE(dw.form().dev_type_le->text(), QStringLiteral("KVR-208"));
        QCOMPARE(dw.form().PacketTimeDiv_comb->currentText(), QStringLiteral("0.25ms"));

        DialogAnswerer answerer;
        dw.form().pb_setLocalFixIp->click();
        QCOMPARE(answerer.questions.size(), 1);
        QCOMPARE(dev->isFixIp, 1);
        QVERIFY(dev->ipAndMask.startsWith(QLatin1String("169.254.")));
        QCOMPARE(dev->gateway, QStringLiteral("169.254.0.1"));

        // A manual address is stored, not sent.
        const DeviceWindowForm &ui = dw.form();
        QCOMPARE(ui.choose_ip_comb->currentIndex(), 1);
        ui.changeIp_bt->click();
        ui.ip_le->setText(QStringLiteral("192.0.2.50"));
        ui.netmask_le->setText(QStringLiteral("255.255.255.0"));
        ui.dns_le->setText(QStringLiteral("192.0.2.1"));
        ui.gateway_le->setText(QStringLiteral("192.0.2.1"));
        ui.changeIp_bt->click();
        QCOMPARE(dev->ipAndMask, QStringLiteral("192.0.2.50/24"));

        // Whichever page asks, the window keeps setIp to itself.
        dw.sendDataSlots(QStringLiteral("{\"devId\":\"\",\"isFixedIp\":\"0\",\"ops\":\"setIp\"}"));
        QVERIFY(sent.isEmpty());

        // The name is the project's.
        QSignalSpy renamed(&dw, &DeviceWindow::signal_refreshDevName);
        ui.devname_le->setText(QStringLiteral("Balcony left"));
        dw.applyDevName();
        QCOMPARE(dev->devName, QStringLiteral("Balcony left"));
        QCOMPARE(renamed.size(), 1);
        QVERIFY(sent.isEmpty());
    }

    // A channel renamed on the volume page is the diagram's name at once, on whichever page of
    // the DSP window it is next looked at.
    void offlineRenameReachesTheDiagram()
    {
        g_workMode = 3;
        auto *dev = new Device_t;
        dev->devId = QStringLiteral("kvr208-1");
        dev->devName = QStringLiteral("Offline box");
        dev->model = QStringLiteral("kvr208");
        dev->version = QStringLiteral("3.1.10");
        dev->devListInfo.model = QStringLiteral("kvr208");
        dev->devListInfo.sampleRateList = {48000};
        dev->devListInfo.packetTimeList = {0.25f};
        dev->phyChNumRx = 2;
        dev->phyChNumTx = 2;
        dev->phyRxChNameList = QStringList{"vox", "gtr"};
        dev->phyTxChNameList = QStringList{"L", "R"};
        auto *cur = config(QStringLiteral("curConfig"), 48000);
        cur->deviceInfo()->chNumIn = 2;
        cur->deviceInfo()->chNumOut = 2;
        cur->setI2sChInNum(2);
        cur->setI2sChOutNum(2);
        cur->buildDefaultChannels();
        dev->dspConfigList << cur;
        OfflineData::instance()->insertDevice(dev, 0);

        DeviceWindow dw;
        dw.copyData(dev->devId);
        dw.show();
        // The pages are filled from the event loop.
        QTRY_VERIFY_WITH_TIMEOUT(dw.dspWindow(), WaitLimits::generousMs());
        DspDiagramForm *diagram = dw.dspWindow()->form().pg_diagram;
        dw.form().dsp_bt->click();
        QTRY_VERIFY_WITH_TIMEOUT(!diagram->inputForms.isEmpty(), WaitLimits::generousMs());
        QCOMPARE(diagram->inputForms.at(1)->name_le->text(), QStringLiteral("gtr"));

        dw.form().channel_bt->click();
        channelVoice *voice = dw.voicePage();
        QVERIFY(waitForStrips(*voice));
        QLineEdit *name = voice->strip(false, 1)->nameEdit();
        QTest::mouseClick(name, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(name->hasFocus(), WaitLimits::generousMs());
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("Bass"));
        QTest::keyClick(name, Qt::Key_Return);
        QCOMPARE(dev->phyRxChNameList.value(1), QStringLiteral("Bass"));

        dw.form().dsp_bt->click();
        QCOMPARE(diagram->inputForms.at(1)->name_le->text(), QStringLiteral("Bass"));

        // And back: a name typed in the diagram is the volume page's.
        QLineEdit *strip = diagram->inputForms.at(0)->name_le;
        QTest::mouseClick(strip, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(strip->hasFocus(), WaitLimits::generousMs());
        strip->selectAll();
        QTest::keyClicks(strip, QStringLiteral("Lead"));
        QTest::keyClick(strip, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(dev->phyRxChNameList.value(0), QStringLiteral("Lead"),
                                  WaitLimits::generousMs());
        dw.form().channel_bt->click();
        QCOMPARE(voice->strip(false, 0)->nameEdit()->text(), QStringLiteral("Lead"));
    }

    void offlineSampleRateSwitchAsksBeforeDeletingPrograms()
    {
        g_workMode = 3;
        auto *dev = new Device_t;
        dev->devId = QStringLiteral("kvr208-1");
        dev->devName = QStringLiteral("Offline box");
        dev->model = QStringLiteral("kvr208");
        dev->devListInfo.model = QStringLiteral("kvr208");
        dev->devListInfo.sampleRateList = {48000, 96000};
        dev->devListInfo.packetTimeList = {0.25f};
        dev->sampleRate = 96000;
        dev->dspConfigList = {config(QString(), 48000),
                              config(QString(), 96000),
                              config(QStringLiteral("curConfig"), 96000),
                              config(QStringLiteral("Speech 96k"), 96000),
                              config(QStringLiteral("Music 96k"), 96000),
                              config(QStringLiteral("Talk 48k"), 48000)};
        OfflineData::instance()->insertDevice(dev, 0);

        DeviceWindow dw;
        dw.copyData(dev->devId);
        QComboBox *rate = dw.form().samplerate_comb;
        QCOMPARE(rate->currentText(), QStringLiteral("96000"));
        QVERIFY(rate->isEnabled());

        {
            DialogAnswerer answerer;
            answerer.answers = {true, false};
            rate->setCurrentIndex(rate->findText(QStringLiteral("48000")));
            emit rate->textActivated(QStringLiteral("48000"));
            QCOMPARE(answerer.questions.size(), 2);
            QCOMPARE(answerer.questions.at(1), tx("切换后将删除%1个其他采样率的已存程序,是否继续?").arg(2));
        }
        QCOMPARE(dev->sampleRate, 96000);
        QCOMPARE(dev->dspConfigList.size(), 6);
        QCOMPARE(rate->currentText(), QStringLiteral("96000"));

        QSignalSpy refreshed(&dw, &DeviceWindow::signal_refreshOfflineUi);
        DialogAnswerer answerer;
        rate->setCurrentIndex(rate->findText(QStringLiteral("48000")));
        emit rate->textActivated(QStringLiteral("48000"));
        QCOMPARE(answerer.questions.size(), 2);
        QCOMPARE(dev->sampleRate, 48000);
        QStringList left;
        for (CDeviceDspData *c : dev->dspConfigList)
            left << c->getConfigName() + QLatin1Char('@') + QString::number(c->getSampleRate());
        QCOMPARE(left, QStringList({QStringLiteral("@48000"), QStringLiteral("@96000"),
                                    QStringLiteral("curConfig@48000"), QStringLiteral("Talk 48k@48000")}));
        QCOMPARE(refreshed.size(), 1);
    }
};

QTEST_MAIN(TestDeviceWindow)
#include "tst_devicewindow.moc"
