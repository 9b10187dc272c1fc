// What no announcement carries, changed on the device by another controller (its request texts
// sent from the bed's controller side, as a second program or the device's own web page would):
// the device window, its maintenance and volume pages show the device's lock, password state,
// addressing, stream DSCP and channel names when they open, and what the user confirms is judged
// against that.

#include "app/appglobals.h"
#include "app/settingskeys.h"
#include "bedfixture.h"
#include "core/deviceregistry.h"
#include "devicewindow/devicewindow.h"
#include "devicewindow/devicewindowform.h"
#include "devicewindow/devwin.h"
#include "devicewindow/formdevtest.h"
#include "devicewindow/managepasswd.h"
#include "devicewindow/translucentlock.h"
#include "dialoganswerer.h"
#include "duringloop.h"
#include "mainwindow.h"
#include "shell/managerbt.h"
#include "shell/mysnackbar.h"
#include "tools/devtest.h"
#include "voicestrips.h"
#include "volume/channelvoice.h"
#include "volume/formchannelvoice.h"
#include "waitlimits.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

// One device per test: no test slot touches another's device, so a lock, password or name left
// behind by one cannot upset the next. The order of these five ids is also the order of their
// addresses, see ipOf().
const QString kLocked = QStringLiteral("RLCK-0101");
const QString kBare = QStringLiteral("RPWD-0202");
const QString kFixed = QStringLiteral("RFIX-0303");
const QString kDscp = QStringLiteral("RDSC-0404");
const QString kNames = QStringLiteral("RNAM-0505");
// kLocked is started with this password, and both setLock requests sent to it carry it.
const QString kPassword = QStringLiteral("s3cret");

// The toast shows its message as the text of a button. The text is read without checking that the
// toast is on screen, so call this right after the action that should have set it.
QString toastText(DeviceWindow *w)
{
    return w->toastBar()->button()->text();
}

} // namespace

// Qt Test runs the private slots in the order they are declared, between initTestCase() and
// cleanupTestCase(). They share one simulation and one main window, and each test slot closes the
// device window it opened.
class TestDeviceReadsE2e : public QObject
{
    Q_OBJECT

private:
    DevsimRun m_sim;
    // Has no parent, so cleanupTestCase() deletes it.
    MainWindow *m_window = nullptr;
    QStringList m_ips;

    QString ipOf(const QString &devId) const
    {
        // Must keep the order of the indexes given to device() in initTestCase(): kDscp stands at
        // 3 here and is started on m_ips.at(3). An id missing from the list gives index -1, which
        // at() does not accept.
        const QStringList ids{kLocked, kBare, kFixed, kDscp, kNames};
        return m_ips.at(ids.indexOf(devId));
    }

    // The log grows over the whole run, so a test that waits for a new request counts the entries
    // first or looks at the last one.
    QList<QJsonObject> requests(const QString &devId, const QString &ops) const
    {
        return m_sim.requests(devId, ops);
    }

    // Another controller on the bed's network sends a request to the device (logged by devsim
    // before this returns).
    bool otherControllerSends(const QString &devId, const QJsonObject &request, quint16 port)
    {
        return m_sim.otherControllerSends(devId, ipOf(devId), request, port);
    }

    // May return null, so callers check the result. They hold it in a QPointer because the window
    // is destroyed on closing.
    DevWin *open(const QString &devId)
    {
        m_window->slot_showDevWindow(devId);
        return m_window->devWindow(devId);
    }

    // Waits until the window object is destroyed, not merely hidden: the QPointer turns null at
    // that moment. An open() after this therefore cannot hand back the old window with what it had
    // read before.
    static bool closeWindow(QPointer<DevWin> w)
    {
        w->close();
        return DevsimRun::waitFor([&] { return w.isNull(); }, WaitLimits::kGenerousMs);
    }

private slots:
    void initTestCase()
    {
        if (!DevsimRun::inBed())
            QSKIP("needs the network test bed (tests/bed/netbed.sh)");
        m_ips = DevsimRun::deviceAddresses();
        QVERIFY(m_ips.size() >= 5);
        // k is the position in m_ips. The firmware and the four inputs given here are what the
        // wait at the end of this slot looks for, so change them together.
        const auto device = [this](const QString &id, int k) {
            return QJsonObject{{"devId", id},         {"ip", m_ips.at(k)},  {"name", id.toLower()},
                               {"model", "kvr208"},   {"firmware", "3.1.4"}, {"chNumRx", 4},
                               {"chNumTx", 2},        {"phyChNumRx", 0},     {"phyChNumTx", 0},
                               {"announce", true},    {"announceMs", 1000}};
        };
        QJsonObject locked = device(kLocked, 0);
        locked.insert("password", kPassword);
        QJsonObject names = device(kNames, 4);
        // As many names as chNumRx. "Lectern", at index 0, is the one channelRenamedElsewhere()
        // replaces and then types back.
        names.insert("rxChNames", QJsonArray{"Lectern", "Organ", "Choir", "Nave"});
        QString error;
        QVERIFY2(m_sim.start({locked, device(kBare, 1), device(kFixed, 2), device(kDscp, 3), names}, &error),
                 qPrintable(error));
        // Language and volume switch are set before the main window is built. Later checks compare
        // English texts such as "Stream DSCP Priority: 40", and the last test needs the volume
        // page.
        SettingsKeys::writeLanguage(false);
        CanShowVolume = true;
        m_window = new MainWindow;
        m_window->show();
        // The tests change a device behind the controller's back, so the controller must have
        // finished its first reading. Otherwise a late start-up answer could bring the changed
        // value, and a test would pass without the window having read anything on opening.
        QVERIFY(DevsimRun::waitFor(
            [] {
                for (const QString &id : {kLocked, kBare, kFixed, kDscp, kNames}) {
                    const s_dev_detail d = getDevDetail(id);
                    if (d.version != QLatin1String("3.1.4") || d.rxChNameList.size() != 4)
                        return false;
                }
                return getDevDetail(kLocked).hasPassword;
            },
            WaitLimits::kGenerousMs));
    }

    void cleanupTestCase()
    {
        // The window goes first, while the simulated devices still run. Deleting null does
        // nothing, so this also holds when the set-up stopped before the window was made.
        delete m_window;
        m_window = nullptr;
        m_sim.stop();
    }

    // Locked elsewhere after this controller had found the device: the window opened afterwards
    // wears the veil.
    void lockSetElsewhereVeilsTheWindow()
    {
        QPointer<DevWin> w = open(kLocked);
        QVERIFY(w);
        // The starting point: without this check, a veil that was there from the beginning would
        // pass for the effect of the lock set below.
        QVERIFY(!w->deviceWindow()->translucentOverlay()->isVisible());
        QVERIFY(closeWindow(w));

        QVERIFY(otherControllerSends(
            kLocked, QJsonObject{{"ops", "setLock"}, {"password", kPassword}, {"val", "0x2"}}, 9995));
        w = open(kLocked);
        QVERIFY(w);
        QVERIFY(DevsimRun::waitFor([&] { return w->deviceWindow()->translucentOverlay()->isVisible(); },
                                   WaitLimits::kGenerousMs));
        // The request's "0x2" appears in the record as devLock 1; the two are not the same number.
        QCOMPARE(getDevDetail(kLocked).devLock, 1);
        QVERIFY(closeWindow(w));
        QVERIFY(otherControllerSends(
            kLocked, QJsonObject{{"ops", "setLock"}, {"password", kPassword}, {"val", "0x0"}}, 9995));
    }

    // A password set elsewhere: the password button asks for the old one and the change is taken.
    void passwordSetElsewhereIsAskedFor()
    {
        // The controller still takes the device for one without a password, and the "old" value in
        // the request below is empty for the same reason. The dialog must find out about the new
        // password by itself.
        QVERIFY(!getDevDetail(kBare).hasPassword);
        QVERIFY(otherControllerSends(kBare, QJsonObject{{"ops", "setPassword"}, {"old", ""}, {"new", "theirs"}},
                                     9994));
        QPointer<DevWin> w = open(kBare);
        QVERIFY(w);
        DeviceWindow *dw = w->deviceWindow();
        ManagePasswd *passwd = dw->passwdDialog();
        bool asked = false;
        // The first callable clicks the button, the second works the dialog which that click
        // brings up.
        during([&] { QTest::mouseClick(dw->form().pb_edit, Qt::LeftButton); },
               [&] {
                   // Mode 2 with the old password's field visible is the form that asks for the
                   // old password. It is waited for, since the controller's own record had no
                   // password when the test began.
                   asked = DevsimRun::waitFor(
                       [&] { return passwd->mode() == 2 && passwd->oldPasswordEdit()->isVisible(); },
                       WaitLimits::kGenerousMs);
                   if (!asked) {
                       // Cancelling keeps the dialog from staying open. The failure itself is
                       // reported by the check of asked further down.
                       QTest::mouseClick(passwd->parts().cancel, Qt::LeftButton);
                       return;
                   }
                   QTest::keyClicks(passwd->oldPasswordEdit(), QStringLiteral("theirs"));
                   QTest::keyClicks(passwd->passwordEdit(), QStringLiteral("mine"));
                   QTest::keyClicks(passwd->confirmEdit(), QStringLiteral("mine"));
                   QTest::mouseClick(passwd->parts().ok, Qt::LeftButton);
                   QVERIFY(DevsimRun::waitFor([&] { return !passwd->isVisible(); }, WaitLimits::kGenerousMs));
               });
        // Checked out here because a failing QVERIFY inside a lambda returns from that lambda and
        // not from the test.
        QVERIFY(asked);
        QCOMPARE(toastText(dw), QCoreApplication::translate("ManagePasswd", "修改密码成功"));
        // The user's change (the program's own probes carry no "isByself").
        QJsonObject sent;
        // Keeps the last match. The other controller's request has no "isByself" either and is
        // passed over; if nothing matches, sent stays empty and the comparison with "theirs"
        // fails.
        for (const QJsonObject &o : requests(kBare, QStringLiteral("setPassword")))
            if (o.contains(QLatin1String("isByself")))
                sent = o;
        QCOMPARE(sent.value(QLatin1String("old")).toString(), QStringLiteral("theirs"));
        QCOMPARE(sent.value(QLatin1String("new")).toString(), QStringLiteral("mine"));
        QVERIFY(closeWindow(w));
    }

    // A fixed address given elsewhere: the window shows it with its mask, gateway and DNS, and
    // choosing Automatic puts the device back on automatic addressing.
    void fixedAddressGivenElsewhereIsShownAndUndone()
    {
        const QString ip = ipOf(kFixed);
        const QString gateway = ip.section(QLatin1Char('.'), 0, 2) + QStringLiteral(".1");
        // The address is the one the device has already, so it stays reachable; what changes is
        // that it is now fixed. The /24 must come back as the mask 255.255.255.0.
        QVERIFY(otherControllerSends(kFixed,
                                     QJsonObject{{"devId", kFixed},
                                                 {"dns", gateway},
                                                 {"fixedIp", "1"},
                                                 {"gw", gateway},
                                                 {"ip", ip + QStringLiteral("/24")},
                                                 {"ops", "setIp"}},
                                     9994));
        QPointer<DevWin> w = open(kFixed);
        QVERIFY(w);
        DeviceWindow *dw = w->deviceWindow();
        const DeviceWindowForm &ui = dw->form();
        // Index 1 is the fixed address, index 0 automatic. Only the combo box is waited for, so
        // the four fields must be filled by the time it changes.
        QVERIFY(DevsimRun::waitFor([&] { return ui.choose_ip_comb->currentIndex() == 1; }, WaitLimits::kGenerousMs));
        QCOMPARE(ui.ip_le->text(), ip);
        QCOMPARE(ui.netmask_le->text(), QStringLiteral("255.255.255.0"));
        QCOMPARE(ui.gateway_le->text(), gateway);
        QCOMPARE(ui.dns_le->text(), gateway);

        const int before = requests(kFixed, QStringLiteral("setIp")).size();
        // Must exist before the key is pressed, because the choice raises a question that it
        // answers and records. Exactly one is expected.
        DialogAnswerer answerer;
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w, WaitLimits::generousMs()));
        ui.choose_ip_comb->setFocus(Qt::TabFocusReason);
        // A key press counts as the user's choice: QComboBox emits activated() for it, which
        // setCurrentIndex() would not do. Up moves from index 1 to 0.
        QTest::keyClick(ui.choose_ip_comb, Qt::Key_Up);
        QCOMPARE(ui.choose_ip_comb->currentIndex(), 0);
        QVERIFY(DevsimRun::waitFor([&] { return requests(kFixed, QStringLiteral("setIp")).size() > before; },
                                   WaitLimits::kGenerousMs));
        QCOMPARE(answerer.questions.size(), 1);
        QCOMPARE(requests(kFixed, QStringLiteral("setIp")).last().value(QLatin1String("fixedIp")).toString(),
                 QStringLiteral("0"));
        QVERIFY(closeWindow(w));
    }

    // The stream DSCP set to 40 elsewhere: the maintenance page shows 40, and 46 typed by the user
    // goes to the device; the value the device holds already is not sent, and the user is told.
    void streamDscpSetElsewhere()
    {
        QVERIFY(otherControllerSends(kDscp, QJsonObject{{"ops", "setDscp"}, {"dscp", "40"}}, 9991));
        QPointer<DevWin> w = open(kDscp);
        QVERIFY(w);
        DeviceWindow *dw = w->deviceWindow();
        dw->form().test_bt->click();
        devtest *page = dw->devtestPage();
        auto *label = qobject_cast<QLabel *>(page->child("lab_dscppriority"));
        QVERIFY(label);
        QVERIFY(DevsimRun::waitFor([&] { return label->text() == QLatin1String("Stream DSCP Priority: 40"); },
                                   WaitLimits::kGenerousMs));

        const auto typeDscp = [&](const QString &value) {
            auto *button = qobject_cast<QPushButton *>(page->child("pb_modify_dscp"));
            during([&] { QTest::mouseClick(button, Qt::LeftButton); },
                   [&] {
                       FormDevtest *box = nullptr;
                       // The page can have several such boxes as children; the visible one is the
                       // one just opened.
                       for (FormDevtest *d : page->findChildren<FormDevtest *>()) {
                           if (d->isVisible())
                               box = d;
                       }
                       QVERIFY(box);
                       QSpinBox *spin = box->dscpSpinBox();
                       spin->setFocus();
                       // Selecting the old value makes the typed digits replace it instead of
                       // joining it.
                       spin->selectAll();
                       QTest::keyClicks(spin, value);
                       QTest::mouseClick(box->parts().ok, Qt::LeftButton);
                   });
        };
        typeDscp(QStringLiteral("46"));
        // The last entry is compared as well, because a setDscp with 40 from the other controller
        // came before it.
        QVERIFY(DevsimRun::waitFor([&] { return !requests(kDscp, QStringLiteral("setDscp")).isEmpty() &&
                                                requests(kDscp, QStringLiteral("setDscp")).last().value("dscp") ==
                                                    QLatin1String("46"); },
                                   WaitLimits::kGenerousMs));
        // The device announces what it took.
        QVERIFY(DevsimRun::waitFor([&] { return label->text() == QLatin1String("Stream DSCP Priority: 46"); },
                                   WaitLimits::kGenerousMs));

        // Back to 40 with the page still open. The user's own last value was 46, so typing 40 next
        // shows that the comparison is with what the device holds and not with what was last sent
        // from here.
        QVERIFY(otherControllerSends(kDscp, QJsonObject{{"ops", "setDscp"}, {"dscp", "40"}}, 9991));
        QVERIFY(DevsimRun::waitFor([&] { return label->text() == QLatin1String("Stream DSCP Priority: 40"); },
                                   WaitLimits::kGenerousMs));
        // Counted once the label shows 40, so the other controller's request is already in the
        // number.
        const int sent = requests(kDscp, QStringLiteral("setDscp")).size();
        typeDscp(QStringLiteral("40"));
        QCOMPARE(toastText(dw), QStringLiteral("The device holds this value already; nothing was sent"));
        // Under Xvfb with TL_SCREENSHOT=<png stem>: the page with the message.
        const QString shot = qEnvironmentVariable("TL_SCREENSHOT");
        if (!shot.isEmpty()) {
            QTest::qWait(400); // the message slides in
            QVERIFY(grabScreen(shot + QStringLiteral("-dscp-told.png")));
        }
        // Leaves time for a request sent by mistake to reach the log before the count is compared.
        QTest::qWait(300);
        QCOMPARE(requests(kDscp, QStringLiteral("setDscp")).size(), sent);
        QVERIFY(closeWindow(w));
    }

    // A channel renamed elsewhere: the volume page opened afterwards shows the new name, and the
    // old one typed back goes to the device.
    void channelRenamedElsewhere()
    {
        QVERIFY(otherControllerSends(kNames, QJsonObject{{"ops", "setChNameRx"}, {"id", "0"}, {"name", "Pulpit"}},
                                     9991));
        QPointer<DevWin> w = open(kNames);
        QVERIFY(w);
        DeviceWindow *dw = w->deviceWindow();
        dw->pageButtons()->button(4)->click();
        channelVoice *voice = dw->voicePage();
        // The strips must exist before the first input is looked up below.
        QVERIFY(waitForStrips(*voice));
        QVERIFY(DevsimRun::waitFor([&] { return voice->inputItems().at(0)->name == QLatin1String("Pulpit"); },
                                   WaitLimits::kGenerousMs));

        const int before = requests(kNames, QStringLiteral("setChNameRx")).size();
        // Without an active window the fields would not get the focus changes that the renaming
        // depends on.
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w, WaitLimits::generousMs()));
        QLineEdit *name = voice->strip(false, 0)->nameEdit();
        name->setFocus(Qt::MouseFocusReason);
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("Lectern"));
        // No Enter is typed: moving the focus to the next strip's field ends the editing, as
        // QLineEdit emits editingFinished() when it loses focus.
        voice->strip(false, 1)->nameEdit()->setFocus(Qt::MouseFocusReason);
        QVERIFY(DevsimRun::waitFor(
            [&] { return requests(kNames, QStringLiteral("setChNameRx")).size() > before; }, WaitLimits::kGenerousMs));
        QCOMPARE(requests(kNames, QStringLiteral("setChNameRx")).last().value(QLatin1String("name")).toString(),
                 QStringLiteral("Lectern"));
        // The request alone is not enough; the controller's own record must also go from "Pulpit"
        // back to "Lectern".
        QVERIFY(DevsimRun::waitFor([&] { return getDevDetail(kNames).rxChNameList.value(0) == QLatin1String("Lectern"); },
                                   WaitLimits::kGenerousMs));
        QVERIFY(closeWindow(w));
    }
};

// Creates the application object and runs the slots. The .moc file is included after it because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestDeviceReadsE2e)
#include "tst_devicereads_e2e.moc"
