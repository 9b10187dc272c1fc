// The lock, password and maintenance value dialogs offscreen, against a device in the library and
// registry; what they send is recorded by the dispatch fixture instead of a socket.

#include "app/appglobals.h"
#include "core/appmode.h"
#include "core/coreevents.h"
#include "core/deviceregistry.h"
#include "devicewindow/devicewindow.h"
#include "devicewindow/devwin.h"
#include "devicewindow/formdevtest.h"
#include "devicewindow/managelock.h"
#include "devicewindow/managepasswd.h"
#include "devicewindow/translucentlock.h"
#include "devicewindow/transparentlock.h"
#include "dispatchfixture.h"
#include "duringloop.h"
#include "ipaddr.h"
#include "shell/mysnackbar.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

// Drives the dialogs through their own modal loops: during() opens one with its first callable and
// clicks or types in it with the second while that loop runs. init() prepares a device record, an
// empty list of sent datagrams and a host widget. The lock and password tests then compare the
// JSON sent, the device record and the messages shown. Answers come in through handleReply() on a
// dialog, or through DispatchFixture::reply() and recvBackData() on a window. A success counts
// only while a request of that dialog is waiting, so OK must be clicked before the answer is
// delivered.
const QString kId = QStringLiteral("LK-0101");
const char kIp[] = "192.0.2.10";

// Looks the text up in the translation context ManagePasswd, so the expected message follows
// whatever translator is installed. Without one, translate() returns the source text itself.
QString pw(const char *source)
{
    return QCoreApplication::translate("ManagePasswd", source);
}

// signal_information carries the text first and a success flag second. This takes the texts in the
// order of emission; tests that care about the flag read args.at(1) themselves.
QStringList messages(const QSignalSpy &spy)
{
    QStringList texts;
    for (const QList<QVariant> &args : spy)
        texts << args.at(0).toString();
    return texts;
}

// Has to live outside the test class because qInstallMessageHandler() takes a plain function
// pointer, which can carry no object. The log test clears it before use.
QStringList g_logged;

// While this handler is installed, messages are only collected and not passed on to the handler
// before it, so it should stay installed no longer than the code under observation needs.
void keepLog(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_logged << message;
}

} // namespace

// Qt Test calls the private slots by name: a function's _data slot first, then init(), the test
// and cleanup() for each row. Rows are therefore built before that test's fixture exists and must
// not use m_fixture or m_host.
class TestLockDialogs : public QObject
{
    Q_OBJECT

private:
    // Owned here and made anew for each test or row, so the datagrams recorded by one never count
    // in another.
    DispatchFixture *m_fixture = nullptr;
    // Parent of the dialogs that are tested without a device window, and the widget execCentered()
    // is given. The dialogs are locals of the test functions, so they are gone before cleanup()
    // deletes this.
    QWidget *m_host = nullptr;

    // The window of the device, shown, given its replies as the main window passes them on.
    void showWithReplies(DeviceWindow &dw)
    {
        // The record is copied in before the window is shown. The connection is what lets
        // DispatchFixture::reply() reach this window; tests that leave it out must call
        // recvBackData() or handleReply() themselves. It ends with dw, its receiver.
        dw.copyData(kId);
        dw.show();
        connect(coreEvents(), &CoreEvents::signal_recv_message, &dw, &DeviceWindow::recvBackData);
    }

    // What the dialogs sent: the window's own reads of the lock words, the password state and the
    // addressing are left out.
    QStringList sentTexts() const
    {
        // Filters by text and keeps the order of sending. Tests with a lone dialog can count
        // m_fixture->sent() directly, but once a device window is shown its own reads are in that
        // list too and would upset the counts.
        QStringList texts;
        for (const SentDatagram &d : m_fixture->sent()) {
            // "setPassword" alone does not tell a change from a state query: the dialog's own
            // request also carries "isByself", so {"isByself":"isByself","new":"abc",...} is kept
            // while the same operation without that key is dropped as a read. "setLock" matches
            // none of these tests and is kept.
            const bool read = d.text.contains(QLatin1String("\"getLock\"")) ||
                              d.text.contains(QLatin1String("\"getIp\"")) ||
                              (d.text.contains(QLatin1String("\"setPassword\"")) &&
                               !d.text.contains(QLatin1String("isByself")));
            if (!read)
                texts << d.text;
        }
        return texts;
    }

private slots:
    void init()
    {
        // These are program-wide globals, so they are set before the fixture and the widgets are
        // built. The tests expect English texts such as "Password error" and "Set successfully".
        g_workMode = 0;
        g_isChinese = false;
        m_fixture = new DispatchFixture;
        DispatchFixture::addDevice(kId, QLatin1String(kIp),
                                   {{QStringLiteral("model"), QStringLiteral("kvr208")}});
        // The model and this version together make the window treat the device as one with a DSP.
        // hasPassword is true so that the lock button leads to the lock dialog; tests of the first
        // password turn it off again.
        updateDevDetail(kId, [](s_dev_detail &d) {
            d.version = QStringLiteral("3.1.4");
            d.hasPassword = true;
        });
        // Drops whatever adding the device has sent, so that checks such as sent().size() == 1
        // count from zero.
        m_fixture->clearSent();
        m_host = new QWidget;
        m_host->resize(1200, 800);
        m_host->show();
    }

    void cleanup()
    {
        // Undoes init() in reverse order, so the host widget is gone while the fixture still
        // exists. The pointers are cleared because the object itself lives on for the next test.
        delete m_host;
        m_host = nullptr;
        delete m_fixture;
        m_fixture = nullptr;
    }

    // Modes here are 0 for setting a first password and 2 for changing one; mode 1, which asks for
    // the password of a lock change, is tested further down. The rows are chosen so that some
    // input breaks two rules at once, and the message then shows which check ran first.
    void passwordChecksInTheirOrder_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("fresh");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("message"); // empty: the request is sent
        QTest::addColumn<QString>("request");
        QTest::newRow("set: both empty") << 0 << ""
                                         << ""
                                         << "" << pw("密码不能为空") << "";
        // "abc" against an empty confirmation is also a mismatch, yet the message is the one for
        // an empty password: in mode 0 the emptiness check comes before the comparison.
        QTest::newRow("set: confirmation empty") << 0 << ""
                                                 << "abc"
                                                 << "" << pw("密码不能为空") << "";
        // Both texts hold spaces and they differ, by one space against two. Getting the mismatch
        // message shows that the comparison runs before the search for spaces.
        QTest::newRow("set: mismatch before space") << 0 << ""
                                                    << "a b"
                                                    << "a  b" << pw("两次密码输入不一致") << "";
        QTest::newRow("set: space") << 0 << ""
                                    << "a b"
                                    << "a b" << pw("密码中不能有空格") << "";
        // Only the space character is refused, so the tab goes out, escaped as \t in the JSON.
        // "ignored" is typed into the current-password field, which mode 0 hides, and the request
        // still has "old" empty.
        QTest::newRow("set: a tab is no space")
            << 0 << "ignored"
            << "a\tb"
            << "a\tb"
            << ""
            << "{\"isByself\":\"isByself\",\"new\":\"a\\tb\",\"old\":\"\",\"ops\":\"setPassword\"}";
        // The new password and its confirmation agree here, so the message can only come from the
        // missing current password.
        QTest::newRow("change: no current") << 2 << ""
                                            << "n"
                                            << "n" << pw("密码不能为空") << "";
        QTest::newRow("change: mismatch") << 2 << "cur"
                                          << "a"
                                          << "b" << pw("两次密码输入不一致") << "";
        QTest::newRow("change: space") << 2 << "cur"
                                       << "a b"
                                       << "a b" << pw("密码中不能有空格") << "";
        // In mode 2 an empty new password is allowed once the current one is given: the request
        // then carries "new" empty, which removes the password. The same empty pair is refused in
        // mode 0.
        QTest::newRow("change: removal")
            << 2 << "cur"
            << ""
            << ""
            << ""
            << "{\"isByself\":\"isByself\",\"new\":\"\",\"old\":\"cur\",\"ops\":\"setPassword\"}";
    }

    // Runs one row through a lone dialog: fill the fields, click OK, then cancel. An input that
    // passes the checks leads to exactly one datagram and no message; a refused one leads to
    // exactly one message and no datagram.
    void passwordChecksInTheirOrder()
    {
        QFETCH(int, mode);
        QFETCH(QString, current);
        QFETCH(QString, fresh);
        QFETCH(QString, confirm);
        QFETCH(QString, message);
        QFETCH(QString, request);
        ManagePasswd dialog(m_host);
        dialog.setDevId(kId);
        dialog.setMode(mode);
        QSignalSpy info(&dialog, &ManagePasswd::signal_information);
        // execCentered() does not return until the dialog closes, so the checks run inside its
        // loop, in the second callable. That callable has to close the dialog itself. A failed
        // QVERIFY or QCOMPARE in it leaves only the lambda, not the test function.
        during([&] { dialog.execCentered(m_host); },
               [&] {
                   QVERIFY(dialog.isVisible());
                   // The current password is asked for in modes 1 and 2 but not when the device
                   // has none yet, mode 0.
                   QCOMPARE(dialog.oldPasswordEdit()->isVisible(), mode != 0);
                   QVERIFY(dialog.passwordEdit()->isVisible());
                   dialog.oldPasswordEdit()->setText(current);
                   dialog.passwordEdit()->setText(fresh);
                   dialog.confirmEdit()->setText(confirm);
                   dialog.parts().ok->click();
                   // Refused or waiting for the device: the dialog stays open either way.
                   QVERIFY(dialog.isVisible());
                   dialog.parts().cancel->click();
               });
        QVERIFY(!dialog.isAccepted());
        if (message.isEmpty()) {
            QVERIFY(info.isEmpty());
            // The raw list is enough here: no device window exists that could add reads of its
            // own. Password requests go to port 9994, while the lock word of the device goes to
            // 9995.
            QCOMPARE(m_fixture->sent().size(), 1);
            const SentDatagram sent = m_fixture->sent().first();
            QCOMPARE(sent.text, request);
            QCOMPARE(sent.port, uint16_t(9994));
            QCOMPARE(sent.ip, ipOf(kIp));
        } else {
            QCOMPARE(messages(info), QStringList{message});
            QCOMPARE(info.first().at(1).toBool(), false);
            QVERIFY(m_fixture->sent().isEmpty());
        }
    }

    // The model decides the port of the DSP word alone: 8999 for kvr208, 9995 for 4917 and kPan.
    // The device word that follows goes to 9995 in all three rows.
    void lockChangeSendsTheDspWordFirst_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<int>("dspPort");
        QTest::newRow("DSP service") << "kvr208" << 8999;
        QTest::newRow("4917 on the lock port") << "4917" << 9995;
        QTest::newRow("kPan on the lock port") << "kPan" << 9995;
    }

    // A lock change on a device with a DSP takes two requests in turn. The DSP word is sent on OK,
    // and the device word only once the DSP word has been answered with "succ"; the dialog is
    // accepted on the success of the second. Any refusal in between leaves it open for another
    // try.
    void lockChangeSendsTheDspWordFirst()
    {
        QFETCH(QString, model);
        QFETCH(int, dspPort);
        updateDevDetail(kId, [&model](s_dev_detail &d) { d.model = model; });
        ManagePasswd dialog(m_host);
        dialog.setDevId(kId);
        dialog.setMode(1);
        dialog.setDspFlag(true);
        // The order here is route, detail, DSP, as the record at the end shows: routeLock 1,
        // devLock 2, dspLock 3. ManageLock::setLockModes() takes the detail code before the route
        // code, so arguments can't be copied from one dialog to the other.
        dialog.setLockModes(1, 2, 3);
        QSignalSpy info(&dialog, &ManagePasswd::signal_information);
        during(
            [&] { dialog.execCentered(m_host); },
            [&] {
                // Mode 1 needs only the existing password, so the field for the current one serves
                // and the fields for a new one stay hidden.
                QVERIFY(!dialog.passwordEdit()->isVisible());
                dialog.oldPasswordEdit()->setText(QStringLiteral("pw"));
                dialog.parts().ok->click();
                // One datagram only at this point. The "uiTag" field marks it as the DSP word, and
                // the device's answer brings the tag back, which is how the two kinds of "setLock"
                // answer are told apart.
                QCOMPARE(sentTexts(),
                         QStringList{QStringLiteral("{\"ops\":\"setLock\",\"password\":\"pw\","
                                                    "\"uiTag\":\"dspUiTag\",\"val\":\"0x1001f\"}")});
                QCOMPARE(int(m_fixture->sent().first().port), dspPort);

                // The DSP word taken: the record follows and the device word goes out.
                dialog.handleReply(QStringLiteral(
                    "{\"ops\":\"setLock\",\"result\":\"succ\",\"uiTag\":\"dspUiTag\",\"val\":\"0x1001f\"}"));
                // The DSP code is written as soon as its own answer arrives, before the device
                // word is answered. The route and detail codes wait for the second answer.
                QCOMPARE(getDevDetail(kId).dspLock, 3);
                QCOMPARE(m_fixture->sent().size(), 2);
                // The device word joins the route and detail codes. From the tests here: route 0
                // with detail 1 gives 0x2, route 0 with detail 2 gives 0x10002, route 1 with
                // detail 1 is read from 0x3, and route 1 with detail 2 gives 0x10003 as here.
                QCOMPARE(m_fixture->sent().at(1).text,
                         QStringLiteral("{\"ops\":\"setLock\",\"password\":\"pw\",\"val\":\"0x10003\"}"));
                QCOMPARE(m_fixture->sent().at(1).port, uint16_t(9995));
                QVERIFY(dialog.isVisible());
                QVERIFY(info.isEmpty());

                // A refused device word leaves the dialog open with the reason.
                dialog.handleReply(
                    QStringLiteral("{\"ops\":\"setLock\",\"reason\":\"mismatch\",\"result\":\"fail\"}"));
                // The reason "mismatch" is turned into this text for the user. The dialog does not
                // close, so the password can be typed again.
                QCOMPARE(messages(info), QStringList{QStringLiteral("Password error")});
                QVERIFY(dialog.isVisible());
                QCOMPARE(getDevDetail(kId).devLock, 0);

                // Another try: the DSP word again, its answer sends the device word, accepted now.
                dialog.parts().ok->click();
                dialog.handleReply(QStringLiteral(
                    "{\"ops\":\"setLock\",\"result\":\"succ\",\"uiTag\":\"dspUiTag\",\"val\":\"0x1001f\"}"));
                // Two tries with two words each: the second OK starts over with the DSP word
                // instead of going on from the device word that was refused.
                QCOMPARE(m_fixture->sent().size(), 4);
                dialog.handleReply(
                    QStringLiteral("{\"ops\":\"setLock\",\"result\":\"succ\",\"val\":\"0x10003\"}"));
            });
        QVERIFY(dialog.isAccepted());
        QVERIFY(!dialog.isVisible());
        QCOMPARE(messages(info).last(), QStringLiteral("Set successfully"));
        // The flag after the text tells the receiver that the last message reports a success; a
        // refused input emits false there.
        QCOMPARE(info.last().at(1).toBool(), true);
        const s_dev_detail d = getDevDetail(kId);
        QCOMPARE(d.routeLock, 1);
        QCOMPARE(d.devLock, 2);
    }

    // A DSP word "succ" that answers no request of the dialog sends no device word, nor does a
    // second copy of the answer to its own.
    void strayDspAnswerSendsNoDeviceWord()
    {
        ManagePasswd dialog(m_host);
        dialog.setDevId(kId);
        dialog.setMode(1);
        dialog.setDspFlag(true);
        dialog.setLockModes(1, 2, 3);
        const QString succ = QStringLiteral(
            "{\"ops\":\"setLock\",\"result\":\"succ\",\"uiTag\":\"dspUiTag\",\"val\":\"0x1001f\"}");
        during([&] { dialog.execCentered(m_host); },
               [&] {
                   dialog.oldPasswordEdit()->setText(QStringLiteral("pw"));
                   // OK has not been clicked, so no DSP word is waiting and this success is
                   // dropped, although the password has already been typed in.
                   dialog.handleReply(succ);
                   QVERIFY(m_fixture->sent().isEmpty());
                   dialog.parts().ok->click();
                   // The first copy uses up the wait for the DSP word and sends the device word.
                   // The second copy then finds no DSP word waiting; a device word sent for it as
                   // well would make three datagrams.
                   dialog.handleReply(succ);
                   dialog.handleReply(succ);
                   QCOMPARE(m_fixture->sent().size(), 2); // the DSP word and one device word
                   dialog.parts().cancel->click();
               });
    }

    void withoutDspOnlyTheDeviceWordIsSent()
    {
        ManagePasswd dialog(m_host);
        dialog.setDevId(kId);
        dialog.setMode(1);
        // The DSP code 3 is given but the DSP flag is not set, so no DSP word goes out. Route 0
        // with detail 1 makes the single device word 0x2.
        dialog.setLockModes(0, 1, 3);
        during([&] { dialog.execCentered(m_host); },
               [&] {
                   dialog.oldPasswordEdit()->setText(QStringLiteral("pw"));
                   QTest::keyClick(dialog.oldPasswordEdit(), Qt::Key_Return); // Enter acts as OK
                   QTest::keyClick(dialog.oldPasswordEdit(), Qt::Key_Escape); // Escape does nothing
                   QVERIFY(dialog.isVisible());
                   // The close button ends the loop like Cancel does: the request has already gone
                   // out, but without an answer the dialog does not count as accepted.
                   dialog.parts().closeButton->click();
               });
        QCOMPARE(sentTexts(),
                 QStringList{QStringLiteral("{\"ops\":\"setLock\",\"password\":\"pw\",\"val\":\"0x2\"}")});
        QCOMPARE(m_fixture->sent().first().port, uint16_t(9995));
        QVERIFY(!dialog.isAccepted());
    }

    // Only replies to the dialog's own requests close it or give a message.
    void repliesOfOthersAreLeftAlone()
    {
        ManagePasswd dialog(m_host);
        dialog.setDevId(kId);
        dialog.setMode(2);
        QSignalSpy info(&dialog, &ManagePasswd::signal_information);
        during([&] { dialog.execCentered(m_host); },
               [&] {
                   // The main window's probe has no "isByself".
                   dialog.handleReply(QStringLiteral("{\"new\":\"\",\"old\":\"\",\"ops\":\"setPassword\","
                                                     "\"reason\":\"mismatch\",\"result\":\"fail\"}"));
                   // A DSP answer to a read of the lock, "getLock", is not an answer to a change,
                   // even with "succ" and the DSP tag.
                   dialog.handleReply(QStringLiteral(
                       "{\"ops\":\"getLock\",\"result\":\"succ\",\"uiTag\":\"dspUiTag\",\"val\":\"0x1f\"}"));
                   // Text that does not parse as JSON has to pass without a message and without
                   // closing the dialog.
                   dialog.handleReply(QStringLiteral("not json at all"));
                   QVERIFY(info.isEmpty());
                   QVERIFY(dialog.isVisible());
                   // Both texts have the form of real answers to a password change, with
                   // "isByself". They are delivered first with nothing waiting and again after
                   // change(), so the only difference is whether a request is open.
                   const QString refused = QStringLiteral(
                       "{\"isByself\":\"isByself\",\"new\":\"n\",\"old\":\"o\","
                       "\"ops\":\"setPassword\",\"reason\":\"mismatch\",\"result\":\"fail\"}");
                   const QString accepted = QStringLiteral("{\"isByself\":\"isByself\",\"new\":\"n\",\"old\":\"o\","
                                                           "\"ops\":\"setPassword\",\"result\":\"succ\"}");
                   // Answers to no password change of this dialog.
                   dialog.handleReply(refused);
                   dialog.handleReply(accepted);
                   QVERIFY(info.isEmpty());
                   QVERIFY(dialog.isVisible());

                   // Makes one valid request: the current password is given, the new one matches
                   // its confirmation and none holds a space, so OK sends it and starts a wait.
                   const auto change = [&dialog] {
                       dialog.oldPasswordEdit()->setText(QStringLiteral("o"));
                       dialog.passwordEdit()->setText(QStringLiteral("n"));
                       dialog.confirmEdit()->setText(QStringLiteral("n"));
                       dialog.parts().ok->click();
                   };
                   // The refusal ends this wait with a message and leaves the dialog open, so the
                   // next success needs a second change() before it is taken. That is why two
                   // requests are counted at the end.
                   change();
                   dialog.handleReply(refused);
                   QCOMPARE(messages(info), QStringList{QStringLiteral("Password error")});
                   QVERIFY(dialog.isVisible());
                   change();
                   dialog.handleReply(accepted);
               });
        QVERIFY(dialog.isAccepted());
        QCOMPARE(messages(info).last(), pw("修改密码成功"));
        QCOMPARE(sentTexts().size(), 2);
    }

    // With the set-password form open, a password success nobody asked for neither closes it nor
    // tells the program that the device now has a password: the lock button still asks for one
    // first. A lock success nobody asked for writes no lock codes. The user's own password is
    // still taken.
    void strayPasswordSuccessLeavesTheFormOpen()
    {
        // Without a password on record, the password button and the lock button both open the
        // password dialog in mode 0.
        updateDevDetail(kId, [](s_dev_detail &d) { d.hasPassword = false; });
        DeviceWindow dw;
        dw.copyData(kId);
        dw.show();
        ManageLock *lock = dw.lockDialog();
        ManagePasswd *passwd = dw.passwdDialog();
        // The same text is delivered twice in this test: dropped while nothing has been asked,
        // taken once the user has clicked OK. "isByself" holds "1" here and not the word the
        // dialog sends, and the answer is still accepted.
        const char *stray = "{\"ops\":\"setPassword\",\"result\":\"succ\",\"isByself\":\"1\",\"new\":\"abc\","
                            "\"old\":\"\"}";
        const QString strayLock = QStringLiteral("{\"ops\":\"setLock\",\"result\":\"succ\",\"val\":\"0x10003\"}");
        during([&] { dw.form().pb_edit->click(); },
               [&] {
                   QVERIFY(passwd->isVisible());
                   QCOMPARE(passwd->mode(), 0);
                   // This window is not connected to coreEvents(), so the answer is delivered in
                   // two steps: reply() takes it through the program's own handling of datagrams,
                   // and recvBackData() hands it to the window. Neither way may write the record
                   // or close the form.
                   DispatchFixture::reply(QString::fromLatin1(stray), QLatin1String(kIp));
                   dw.recvBackData(QString::fromLatin1(stray));
                   DispatchFixture::reply(strayLock, QLatin1String(kIp));
                   dw.recvBackData(strayLock);
                   QVERIFY(passwd->isVisible());
                   // An empty toast button shows that the user was told nothing about the answers
                   // nobody asked for.
                   QVERIFY(dw.toastBar()->button()->text().isEmpty());
                   passwd->parts().cancel->click();
               });
        QVERIFY(!passwd->isAccepted());
        s_dev_detail d = getDevDetail(kId);
        QCOMPARE(d.hasPassword, false);
        QCOMPARE(d.devLock, 0);
        QCOMPARE(d.routeLock, 0);

        // The lock button is the check on the record from the user's side: had the stray success
        // been believed, the lock dialog would open here in place of the form for a first
        // password.
        during([&] { dw.form().pb_manage->click(); },
               [&] {
                   QVERIFY(!lock->isVisible());
                   QVERIFY(passwd->isVisible());
                   QCOMPARE(passwd->mode(), 0);
                   passwd->passwordEdit()->setText(QStringLiteral("abc"));
                   passwd->confirmEdit()->setText(QStringLiteral("abc"));
                   passwd->parts().ok->click();
                   QCOMPARE(sentTexts().filter(QStringLiteral("setPassword")).size(), 1);
                   DispatchFixture::reply(QString::fromLatin1(stray), QLatin1String(kIp));
                   dw.recvBackData(QString::fromLatin1(stray));
               });
        QVERIFY(passwd->isAccepted());
        QCOMPARE(dw.toastBar()->button()->text(), pw("修改密码成功"));
        QCOMPARE(getDevDetail(kId).hasPassword, true);
    }

    // A password is only a password: one holding the DSP tag's word is waited for and answered
    // like any other, the dialog closes with its message and the record learns of it.
    void passwordHoldingTheTagWordIsAnswered_data()
    {
        // Lock answers for the DSP are known by the tag "dspUiTag". One row only contains part of
        // that word and the other equals it, so a search through the whole text of an answer would
        // take either password for the tag.
        QTest::addColumn<QString>("password");
        QTest::newRow("word inside") << "xUiTag1";
        QTest::newRow("the whole DSP tag") << "dspUiTag";
    }

    void passwordHoldingTheTagWordIsAnswered()
    {
        QFETCH(QString, password);
        updateDevDetail(kId, [](s_dev_detail &d) { d.hasPassword = false; });
        DeviceWindow dw;
        dw.copyData(kId);
        dw.show();
        // Replies reach the window as the main window passes them on.
        connect(coreEvents(), &CoreEvents::signal_recv_message, &dw, &DeviceWindow::recvBackData);
        ManagePasswd *passwd = dw.passwdDialog();
        during([&] { dw.form().pb_edit->click(); },
               [&] {
                   QVERIFY(passwd->isVisible());
                   passwd->passwordEdit()->setText(password);
                   passwd->confirmEdit()->setText(password);
                   passwd->parts().ok->click();
                   const QStringList sent = sentTexts().filter(QStringLiteral("setPassword"));
                   QCOMPARE(sent.size(), 1);
                   // The device answers with the fields of the request.
                   QJsonObject answer = QJsonDocument::fromJson(sent.first().toUtf8()).object();
                   // Echoing the request puts the password back into the "new" field, which is
                   // where the tag's word appears in the answer. There is no "uiTag" field, so the
                   // answer must be handled as one to a password change.
                   answer.insert(QStringLiteral("result"), QStringLiteral("succ"));
                   DispatchFixture::reply(QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact)),
                                          QLatin1String(kIp));
               });
        QVERIFY(passwd->isAccepted());
        QCOMPARE(dw.toastBar()->button()->text(), pw("修改密码成功"));
        QCOMPARE(getDevDetail(kId).hasPassword, true);
    }

    // The typed text shows only while a mouse button is held on the row's eye.
    void eyeShowsThePasswordWhileHeld()
    {
        // Mode 2 is used because it shows the rows for the current, the new and the confirmed
        // password together.
        ManagePasswd dialog(m_host);
        dialog.setDevId(kId);
        dialog.setMode(2);
        during([&] { dialog.execCentered(m_host); },
               [&] {
                   // Pairs each eye label with the field it uncovers. findChild() matches the
                   // object name exactly, so "comfirm_view" must stay spelt as it is in the form.
                   const QPair<const char *, QLineEdit *> rows[] = {
                       {"old_passwd_view", dialog.oldPasswordEdit()},
                       {"passwd_view", dialog.passwordEdit()},
                       {"comfirm_view", dialog.confirmEdit()}};
                   for (const auto &row : rows) {
                       auto *eye = dialog.findChild<QLabel *>(QLatin1String(row.first));
                       QVERIFY(eye);
                       QTest::mousePress(eye, Qt::LeftButton);
                       // With one eye held, its own field shows plain text and the other two stay
                       // masked; this catches an eye wired to the wrong row.
                       for (const auto &other : rows)
                           QCOMPARE(other.second->echoMode(),
                                    other.second == row.second ? QLineEdit::Normal : QLineEdit::Password);
                       QTest::mouseRelease(eye, Qt::LeftButton);
                       QCOMPARE(row.second->echoMode(), QLineEdit::Password);
                   }
                   dialog.parts().cancel->click();
               });
    }

    void passwordsNeverReachTheLog()
    {
        const QString secret = QStringLiteral("Secr3t-pw");
        // Debug output of the lock category is switched on so that there are lines to search. With
        // it off, the search below could pass merely because nothing was logged.
        QLoggingCategory::setFilterRules(QStringLiteral("tl.devwin.lock.debug=true"));
        g_logged.clear();
        // The handler that was active before is kept and put back ahead of the checks below, since
        // a failing check returns from the function at once and would otherwise leave keepLog()
        // installed for later tests.
        const QtMessageHandler previous = qInstallMessageHandler(keepLog);
        for (int mode : {1, 2, 0}) {
            ManagePasswd dialog(m_host);
            dialog.setDevId(kId);
            dialog.setMode(mode);
            dialog.setDspFlag(true);
            during([&] { dialog.execCentered(m_host); },
                   [&] {
                       dialog.oldPasswordEdit()->setText(secret);
                       dialog.passwordEdit()->setText(secret + QLatin1Char('2'));
                       dialog.confirmEdit()->setText(secret + QLatin1Char('2'));
                       dialog.parts().ok->click();
                       // Only the lock change has a second step: the DSP answer makes the dialog
                       // send the device word, which carries the password again. The run thus
                       // covers that path too, giving two datagrams for mode 1 and one each for
                       // modes 2 and 0.
                       if (mode == 1)
                           dialog.handleReply(QStringLiteral("{\"ops\":\"setLock\",\"result\":\"succ\","
                                                             "\"uiTag\":\"dspUiTag\",\"val\":\"0x0\"}"));
                       dialog.parts().cancel->click();
                   });
        }
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
        QCOMPARE(m_fixture->sent().size(), 4); // DSP word, device word, two password changes
        // Makes sure the test has used the secret at all: it must be in the datagrams, and only
        // then does its absence from the log mean something.
        QVERIFY(sentTexts().join(QString()).contains(secret));
        QVERIFY(!g_logged.isEmpty());
        for (const QString &line : qAsConst(g_logged))
            QVERIFY2(!line.contains(secret), qPrintable(line));
    }

    void lockDialogShowsTheCodesAndPassesThemOn_data()
    {
        QTest::addColumn<bool>("dsp");
        QTest::newRow("with DSP") << true;
        QTest::newRow("without DSP") << false;
    }

    // Opens the lock dialog with known codes, changes one choice and confirms it. The codes that
    // come out must be the changed one together with the two left alone, whether or not the DSP
    // row is shown.
    void lockDialogShowsTheCodesAndPassesThemOn()
    {
        QFETCH(bool, dsp);
        ManageLock dialog(m_host);
        dialog.setShowDsp(dsp);
        // The order is detail, route, DSP: the 2 ends up checked in devGroup() and the 1 in
        // routeGroup(). Button ids are the lock codes themselves.
        dialog.setLockModes(2, 1, 3);
        QSignalSpy confirmed(&dialog, &ManageLock::signal_lockMode);
        during([&] { dialog.execCentered(m_host); },
               [&] {
                   QCOMPARE(dialog.routeGroup()->checkedId(), 1);
                   QCOMPARE(dialog.devGroup()->checkedId(), 2);
                   QCOMPARE(dialog.dspGroup()->checkedId(), 3);
                   // The label and the four choices of the DSP row are shown or hidden together.
                   for (const char *name : {"dsp_lab", "dsp_normal_cb", "dsp_readOnly_cb", "dspD_readOnly_cb",
                                            "dsp_unvisable_cb"})
                       QCOMPARE(dialog.findChild<QWidget *>(QLatin1String(name))->isVisible(), dsp);
                   QVERIFY(dialog.findChild<QWidget *>(QStringLiteral("dev_lab"))->isVisible());
                   // Escape must not close the dialog, whereas Key_Enter below confirms it like
                   // OK.
                   QTest::keyClick(&dialog, Qt::Key_Escape);
                   QVERIFY(dialog.isVisible());
                   dialog.devGroup()->button(0)->click();
                   QTest::keyClick(&dialog, Qt::Key_Enter);
               });
        // One confirmation gives exactly one signal_lockMode, which is the signal that starts the
        // password step; a second would ask for the password twice.
        QCOMPARE(confirmed.size(), 1);
        QVERIFY(!dialog.isVisible());
        // The hidden DSP row's code is passed on as it was.
        const ManageLock::LockModes modes = dialog.getLockModes();
        QCOMPARE(modes.routeLock, 1);
        QCOMPARE(modes.devLock, 0);
        QCOMPARE(modes.dspLock, 3);
    }

    void cancelledChoicesAreResetOnTheNextOpening()
    {
        ManageLock dialog(m_host);
        dialog.setLockModes(0, 0, 0);
        QSignalSpy confirmed(&dialog, &ManageLock::signal_lockMode);
        during([&] { dialog.execCentered(m_host); },
               [&] {
                   dialog.devGroup()->button(2)->click();
                   dialog.parts().cancel->click();
               });
        // getLockModes() returns the confirmed codes, not the buttons as they stand: detail 2 was
        // clicked but cancelled, so the answer is still 0.
        QCOMPARE(dialog.getLockModes().devLock, 0);
        during([&] { dialog.execCentered(m_host); },
               [&] {
                   QCOMPARE(dialog.devGroup()->checkedId(), 0);
                   dialog.parts().closeButton->click();
               });
        // Neither Cancel nor the close button emits the signal, so neither can start a lock
        // change.
        QVERIFY(confirmed.isEmpty());
    }

    // The window's side: the lock button opens the lock dialog when the device has a password,
    // else the password dialog to set one; a lock change without the password's success puts the
    // device's own codes back into the lock dialog.
    void windowRunsTheDialogsInTurn()
    {
        // Detail code 1 brings up the translucent overlay and code 2 the transparent one, so
        // starting at 1 and moving to 2 makes the change visible in the window.
        updateDevDetail(kId, [](s_dev_detail &d) {
            d.devLock = 1;
            d.routeLock = 0;
            d.dspLock = 2;
        });
        DeviceWindow dw;
        dw.copyData(kId);
        dw.show();
        QVERIFY(dw.translucentOverlay()->isVisible());
        ManageLock *lock = dw.lockDialog();
        ManagePasswd *passwd = dw.passwdDialog();
        // Set inside the inner loop and checked after both have ended. It shows that the password
        // step really ran, since the checks after it would also hold if no dialog had opened.
        bool passwordAsked = false;
        during([&] { dw.slot_lock(); },
               [&] {
                   QVERIFY(lock->isVisible());
                   QCOMPARE(lock->devGroup()->checkedId(), 1);
                   lock->devGroup()->button(2)->click();
                   // Confirming the lock dialog opens the password dialog from within that click,
                   // so click() returns only after the password dialog has closed. That is why a
                   // second during() is nested in the first.
                   during([&] { lock->parts().ok->click(); },
                          [&] {
                              QVERIFY(passwd->isVisible());
                              QCOMPARE(passwd->mode(), 1);
                              passwordAsked = true;
                              passwd->parts().cancel->click();
                          });
               });
        QVERIFY(passwordAsked);
        // Detail 2 was chosen and confirmed, but the password was cancelled. Both the stored code
        // and the checked button go back to the device's own 1.
        QCOMPARE(lock->getLockModes().devLock, 1);
        QCOMPARE(lock->devGroup()->checkedId(), 1);

        // Accepted this time: the overlays follow the device's new code.
        during([&] { dw.form().pb_manage->click(); },
               [&] {
                   lock->devGroup()->button(2)->click();
                   during([&] { lock->parts().ok->click(); },
                          [&] {
                              passwd->oldPasswordEdit()->setText(QStringLiteral("pw"));
                              passwd->parts().ok->click();
                              // The DSP flag follows the model (kvr208 at 3.1.4): DSP word first.
                              // (The window's own reads of the lock and password go out too.)
                              int words = 0;
                              for (const SentDatagram &d : m_fixture->sent())
                                  words += d.text.contains(QLatin1String("\"setLock\"")) ? 1 : 0;
                              QCOMPARE(words, 1);
                              // The answers go straight to the password dialog, as this window is
                              // not connected to coreEvents(). The first is the DSP success that
                              // releases the device word; the second, 0x10002, stands for route 0
                              // with detail 2 and completes the change.
                              passwd->handleReply(QStringLiteral("{\"ops\":\"setLock\",\"result\":\"succ\","
                                                                 "\"uiTag\":\"dspUiTag\",\"val\":\"0x1\"}"));
                              passwd->handleReply(QStringLiteral(
                                  "{\"ops\":\"setLock\",\"result\":\"succ\",\"val\":\"0x10002\"}"));
                          });
               });
        QVERIFY(!lock->isVisible());
        QVERIFY(dw.transparentOverlay()->isVisible());
        QVERIFY(!dw.translucentOverlay()->isVisible());

        // While the password dialog is open the password button leaves it in its mode.
        during([&] { dw.slot_lock(); },
               [&] {
                   during([&] { lock->parts().ok->click(); },
                          [&] {
                              QCOMPARE(passwd->mode(), 1);
                              // The password button normally opens this same dialog in mode 0 or
                              // 2. Changing the mode in the middle of a lock change would turn the
                              // user's OK into a different request.
                              dw.form().pb_edit->click();
                              QCOMPARE(passwd->mode(), 1);
                              QVERIFY(passwd->isVisible());
                              passwd->parts().cancel->click();
                          });
               });

        // Without a password the user sets one first.
        updateDevDetail(kId, [](s_dev_detail &d) { d.hasPassword = false; });
        during([&] { dw.slot_lock(); },
               [&] {
                   QVERIFY(!lock->isVisible());
                   QVERIFY(passwd->isVisible());
                   QCOMPARE(passwd->mode(), 0);
                   passwd->parts().cancel->click();
               });
    }

    // Cancel stops the waiting, not the change: an answer that comes after it still writes the
    // record, shows its message and moves the overlays; with a DSP the device word still follows
    // the DSP word's success.
    void answersAfterCancelAreHandled_data()
    {
        // Each row gives the answers that arrive after Cancel, then the message, the three codes
        // on record and the datagrams expected once they have been handled. In the successful rows
        // 0x10003 leaves routeLock 1 and devLock 2; a refusal leaves them at 0.
        QTest::addColumn<bool>("dsp");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("routeLock");
        QTest::addColumn<int>("devLock");
        QTest::addColumn<int>("dspLock");
        QTest::addColumn<QStringList>("sent");
        const QString dspWord = QStringLiteral(
            "{\"ops\":\"setLock\",\"password\":\"pw\",\"uiTag\":\"dspUiTag\",\"val\":\"0x1001f\"}");
        const QString devWord =
            QStringLiteral("{\"ops\":\"setLock\",\"password\":\"pw\",\"val\":\"0x10003\"}");
        QTest::newRow("device word") << false
                                     << QStringList{QStringLiteral(
                                            "{\"ops\":\"setLock\",\"result\":\"succ\",\"val\":\"0x10003\"}")}
                                     << "Set successfully" << 1 << 2 << 0 << QStringList{devWord};
        QTest::newRow("DSP word, then the device word")
            << true
            << QStringList{QStringLiteral("{\"ops\":\"setLock\",\"result\":\"succ\",\"uiTag\":\"dspUiTag\","
                                          "\"val\":\"0x1001f\"}"),
                           QStringLiteral("{\"ops\":\"setLock\",\"result\":\"succ\",\"val\":\"0x10003\"}")}
            << "Set successfully" << 1 << 2 << 3 << QStringList{dspWord, devWord};
        QTest::newRow("refused")
            << false
            << QStringList{QStringLiteral(
                   "{\"ops\":\"setLock\",\"reason\":\"mismatch\",\"result\":\"fail\",\"val\":\"0x0\"}")}
            << "Password error" << 0 << 0 << 0 << QStringList{devWord};
        // A refused DSP word ends the change there: the list of datagrams holds the DSP word
        // alone, and no device word follows it.
        QTest::newRow("DSP word refused")
            << true
            << QStringList{QStringLiteral("{\"ops\":\"setLock\",\"reason\":\"mismatch\",\"result\":\"fail\","
                                          "\"uiTag\":\"dspUiTag\",\"val\":\"0x0\"}")}
            << "Password error" << 0 << 0 << 0 << QStringList{dspWord};
    }

    // Confirms a lock change, sends it and cancels at once, so that every answer arrives with the
    // dialogs closed. What matters is that the wait outlives the dialog while isAccepted() stays
    // false.
    void answersAfterCancelAreHandled()
    {
        QFETCH(bool, dsp);
        QFETCH(QStringList, answers);
        QFETCH(QString, message);
        QFETCH(int, routeLock);
        QFETCH(int, devLock);
        QFETCH(int, dspLock);
        QFETCH(QStringList, sent);
        DeviceWindow dw;
        showWithReplies(dw);
        ManageLock *lock = dw.lockDialog();
        ManagePasswd *passwd = dw.passwdDialog();
        // The model would otherwise decide this for both dialogs, and kvr208 at 3.1.4 counts as
        // having a DSP. They are set alike: one decides whether the DSP choices are shown, the
        // other whether a DSP word is sent.
        lock->setShowDsp(dsp);
        passwd->setDspFlag(dsp);
        during([&] { dw.form().pb_manage->click(); },
               [&] {
                   lock->routeGroup()->button(1)->click();
                   lock->devGroup()->button(2)->click();
                   // click() works on a hidden button too, so code 3 is chosen even when the DSP
                   // row is not shown. In that case no DSP word is sent and the expected dspLock
                   // stays 0.
                   lock->dspGroup()->button(3)->click();
                   during([&] { lock->parts().ok->click(); },
                          [&] {
                              passwd->oldPasswordEdit()->setText(QStringLiteral("pw"));
                              passwd->parts().ok->click();
                              passwd->parts().cancel->click();
                          });
               });
        // Cancelling has already put the lock dialog back to the device's code, before any answer
        // has come.
        QCOMPARE(lock->devGroup()->checkedId(), 0);
        for (const QString &answer : qAsConst(answers))
            DispatchFixture::reply(answer, QLatin1String(kIp));

        // Compared only after the answers have been delivered, because with a DSP the device word
        // is sent in response to the first of them. The password typed before Cancel is still in
        // that word.
        QCOMPARE(sentTexts(), sent);
        QCOMPARE(dw.toastBar()->button()->text(), message);
        const s_dev_detail d = getDevDetail(kId);
        QCOMPARE(d.routeLock, routeLock);
        QCOMPARE(d.devLock, devLock);
        QCOMPARE(d.dspLock, dspLock);
        QCOMPARE(dw.transparentOverlay()->isVisible(), devLock == 2);
        // The lock dialog opens next time with what the device holds.
        QCOMPARE(lock->devGroup()->checkedId(), devLock);
        QVERIFY(!passwd->isVisible());
        QVERIFY(!passwd->isAccepted());
    }

    // A first password set, cancelled before the device answered: the answer still tells the
    // program that the device has a password, and the user.
    void passwordAnswerAfterCancel()
    {
        // With no password on record the password button opens mode 0, whose request has "old"
        // empty, and a success must turn the flag on again.
        updateDevDetail(kId, [](s_dev_detail &d) { d.hasPassword = false; });
        DeviceWindow dw;
        showWithReplies(dw);
        ManagePasswd *passwd = dw.passwdDialog();
        during([&] { dw.form().pb_edit->click(); },
               [&] {
                   QCOMPARE(passwd->mode(), 0);
                   passwd->passwordEdit()->setText(QStringLiteral("abc"));
                   passwd->confirmEdit()->setText(QStringLiteral("abc"));
                   passwd->parts().ok->click();
                   passwd->parts().cancel->click();
               });
        DispatchFixture::reply(QStringLiteral("{\"isByself\":\"isByself\",\"new\":\"abc\",\"old\":\"\","
                                              "\"ops\":\"setPassword\",\"result\":\"succ\"}"),
                               QLatin1String(kIp));
        QCOMPARE(dw.toastBar()->button()->text(), pw("修改密码成功"));
        QCOMPARE(getDevDetail(kId).hasPassword, true);
        QVERIFY(!passwd->isVisible());
        // The success is shown and recorded, but the dialog keeps the result of how it was closed,
        // by Cancel.
        QVERIFY(!passwd->isAccepted());
    }

    // Only the newest word counts: the late answer to a word the user replaced changes nothing, and
    // an answer to an earlier opening leaves the dialog now open as it is.
    void lateAnswersOfEarlierOpenings()
    {
        DeviceWindow dw;
        showWithReplies(dw);
        ManageLock *lock = dw.lockDialog();
        ManagePasswd *passwd = dw.passwdDialog();
        // Without the DSP step, one lock change is one datagram, which keeps the words and their
        // answers easy to match.
        lock->setShowDsp(false);
        passwd->setDspFlag(false);
        // The two answers differ in the detail code they stand for: 0x2 is detail 1 and 0x10002 is
        // detail 2, both with route 0.
        const QString readOnly = QStringLiteral("{\"ops\":\"setLock\",\"result\":\"succ\",\"val\":\"0x2\"}");
        const QString hidden =
            QStringLiteral("{\"ops\":\"setLock\",\"result\":\"succ\",\"val\":\"0x10002\"}");
        // Picks the detail code, confirms it and sends it with the password; then step().
        const auto change = [&](int devCode, const std::function<void()> &step) {
            // step() runs with the password dialog open and its word already sent. It has to end
            // that dialog, by Cancel or by an answer that is accepted, or the nested loops do not
            // finish.
            during([&] { dw.form().pb_manage->click(); },
                   [&] {
                       lock->devGroup()->button(devCode)->click();
                       during([&] { lock->parts().ok->click(); },
                              [&] {
                                  passwd->oldPasswordEdit()->setText(QStringLiteral("pw"));
                                  passwd->parts().ok->click();
                                  step();
                              });
                   });
        };
        // Leaves the word for detail 1 unanswered. The next change sends the word for detail 2,
        // which takes its place as the one waited for.
        change(1, [&] { passwd->parts().cancel->click(); });
        change(2, [&] {
            DispatchFixture::reply(readOnly, QLatin1String(kIp));
            QCOMPARE(getDevDetail(kId).devLock, 0);
            QVERIFY(passwd->isVisible());
            QVERIFY(dw.toastBar()->button()->text().isEmpty());
            DispatchFixture::reply(hidden, QLatin1String(kIp));
        });
        QVERIFY(passwd->isAccepted());
        QCOMPARE(getDevDetail(kId).devLock, 2);

        // Again a word for detail 1 is left waiting, but this time no newer one replaces it. The
        // toast text is cleared so that the message checked below can only come from the late
        // answer.
        change(1, [&] { passwd->parts().cancel->click(); });
        dw.toastBar()->button()->setText(QString());
        during([&] { dw.form().pb_manage->click(); },
               [&] {
                   during([&] { lock->parts().ok->click(); },
                          [&] {
                              // The password is typed but OK is not clicked, so the word from the
                              // earlier opening is still the newest. Its answer changes the
                              // record, the toast and the overlay, and must not touch the open
                              // dialog or the typed text.
                              passwd->oldPasswordEdit()->setText(QStringLiteral("typing"));
                              DispatchFixture::reply(readOnly, QLatin1String(kIp));
                              QCOMPARE(getDevDetail(kId).devLock, 1);
                              QCOMPARE(dw.toastBar()->button()->text(), QStringLiteral("Set successfully"));
                              QVERIFY(dw.translucentOverlay()->isVisible());
                              QVERIFY(passwd->isVisible());
                              QCOMPARE(passwd->oldPasswordEdit()->text(), QStringLiteral("typing"));
                              passwd->parts().cancel->click();
                          });
               });
        // The three calls of change() sent one word each; the last opening was cancelled before OK
        // and added none.
        QCOMPARE(sentTexts().size(), 3);

        // A device that left the network is asked nothing any more: its window keeps no wait.
        change(2, [&] { passwd->parts().cancel->click(); });
        // The word for detail 2 is waiting when the device goes. deviceGone() drops that wait, so
        // even a fitting success from the device's address leaves devLock at 1.
        dw.deviceGone();
        DispatchFixture::reply(hidden, QLatin1String(kIp));
        QCOMPARE(getDevDetail(kId).devLock, 1);
    }

    // While the user's lock change waits, another device sends a "succ" naming this device: its
    // sender is not this device, so the change stays open and nothing is written or veiled. The
    // answer from the device's own address then completes it.
    void anotherAddressNeverAnswersTheLockChange_data()
    {
        QTest::addColumn<bool>("dsp");
        QTest::newRow("device word") << false;
        QTest::newRow("DSP word first") << true;
    }

    void anotherAddressNeverAnswersTheLockChange()
    {
        QFETCH(bool, dsp);
        // The other sender is itself a device in the library, so its answer is refused for coming
        // from the wrong device and not for coming from an unknown one. Datagrams caused by adding
        // it are cleared as in init().
        DispatchFixture::addDevice(QStringLiteral("LK-0202"), QStringLiteral("192.0.2.11"),
                                   {{QStringLiteral("model"), QStringLiteral("kvr208")}});
        m_fixture->clearSent();
        // DevWin is used instead of a bare DeviceWindow because it is the part that takes only the
        // replies of its own device.
        DevWin win;
        win.setDevInfo(kId);
        win.show();
        // As the main window passes replies on: the window takes those of its device.
        connect(coreEvents(), &CoreEvents::signal_recv_message, &win, &DevWin::recvBackData);
        DeviceWindow &dw = *win.deviceWindow();
        ManageLock *lock = dw.lockDialog();
        ManagePasswd *passwd = dw.passwdDialog();
        lock->setShowDsp(dsp);
        passwd->setDspFlag(dsp);
        // The tag brings its own leading comma, so the answer below is valid JSON with or without
        // it.
        const QString tag = dsp ? QStringLiteral(R"(,"uiTag":"dspUiTag")") : QString();
        const QString succ =
            QStringLiteral(R"({"devId":"LK-0101","ops":"setLock","result":"succ","val":"0x3"%1})").arg(tag);
        during([&] { dw.form().pb_manage->click(); },
               [&] {
                   lock->devGroup()->button(1)->click();
                   during([&] { lock->parts().ok->click(); },
                          [&] {
                              passwd->oldPasswordEdit()->setText(QStringLiteral("pw"));
                              passwd->parts().ok->click();
                              QCOMPARE(sentTexts().size(), 1);
                              // The text names this device in "devId" and fits the waiting word,
                              // so the sender's address is the only thing that sets it apart from
                              // the real answer below.
                              DispatchFixture::reply(succ, QStringLiteral("192.0.2.11"));
                              QCOMPARE(getDevDetail(kId).devLock, 0);
                              QCOMPARE(getDevDetail(kId).routeLock, 0);
                              QVERIFY(!dw.translucentOverlay()->isVisible());
                              QVERIFY(passwd->isVisible());
                              // No device word follows a DSP word nobody here answered.
                              QCOMPARE(sentTexts().size(), 1);
                              // The very same text, now from the device's own address. Without a
                              // DSP this completes the change; with one it only answers the DSP
                              // word and sends the device word, which needs an answer of its own.
                              DispatchFixture::reply(succ, QLatin1String(kIp));
                              if (dsp) {
                                  QCOMPARE(sentTexts().size(), 2);
                                  DispatchFixture::reply(
                                      QStringLiteral(R"({"ops":"setLock","result":"succ","val":"0x3"})"),
                                      QLatin1String(kIp));
                              }
                          });
               });
        QVERIFY(passwd->isAccepted());
        QCOMPARE(getDevDetail(kId).devLock, 1);
        // The user clicked only the detail choice, and routeLock was 0 before. It becomes 1
        // because the record takes its codes from the answer's 0x3 and not from the buttons.
        QCOMPARE(getDevDetail(kId).routeLock, 1);
    }

    // The dialog names its device by id: a lock change goes where the device is as it leaves
    // (moved, or back elsewhere after it went); while it is gone nothing goes and the user is told.
    void lockChangeGoesWhereTheDeviceIsNow_data()
    {
        // In the rows the device takes a new address, disappears, or disappears and comes back at
        // another address, all after the dialog was given its id.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("expectedIp"); // empty: nothing sent
        QTest::newRow("moved") << "move"
                               << "192.0.2.12";
        QTest::newRow("gone") << "remove" << QString();
        QTest::newRow("back elsewhere") << "return"
                                        << "192.0.2.13";
    }

    // Changes the device between opening the dialog and clicking OK. The address must be looked up
    // by id at the moment of sending; one remembered from setDevId() would send the password to
    // where the device no longer is.
    void lockChangeGoesWhereTheDeviceIsNow()
    {
        QFETCH(QString, change);
        QFETCH(QString, expectedIp);
        ManagePasswd dialog(m_host);
        dialog.setDevId(kId);
        dialog.setMode(1);
        dialog.setLockModes(0, 1, 0);
        QSignalSpy info(&dialog, &ManagePasswd::signal_information);
        during([&] { dialog.execCentered(m_host); },
               [&] {
                   // The device changes while the dialog is open.
                   if (change == QLatin1String("move")) {
                       // Silent at its old address, it announces from the new one.
                       DispatchFixture::silence(kId);
                       DispatchFixture::announce(kId, expectedIp);
                   } else {
                       // Removing the record is common to "gone" and "return"; only "return" adds
                       // the device again under the same id.
                       QVERIFY(g_deviceRegistry->removeDevDetail(kId));
                       // Silent at its old address, it announces from the new one.
                       DispatchFixture::silence(kId);
                       if (change == QLatin1String("return"))
                           DispatchFixture::addDevice(kId, expectedIp,
                                                      {{QStringLiteral("model"), QStringLiteral("kvr208")}});
                   }
                   dialog.oldPasswordEdit()->setText(QStringLiteral("pw"));
                   dialog.parts().ok->click();
                   dialog.parts().cancel->click();
               });
        if (expectedIp.isEmpty()) {
            QVERIFY(m_fixture->sent().isEmpty());
            // With the device gone, OK gives this message at once in place of a request, so the
            // user is not left waiting for an answer.
            QCOMPARE(messages(info), QStringList{QStringLiteral("Not connected, not sent")});
            return;
        }
        QCOMPARE(sentTexts(),
                 QStringList{QStringLiteral("{\"ops\":\"setLock\",\"password\":\"pw\",\"val\":\"0x2\"}")});
        QCOMPARE(m_fixture->sent().first().ip, ipStringToU32(expectedIp.toLatin1().constData()));
        QVERIFY(info.isEmpty());
    }

    void maintenanceValueDialog_data()
    {
        // Rows 0 and 1 have widgets of their own; other numbers fall back to the domain widget,
        // which the -1 row covers for the case of no valid row.
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("shown");
        QTest::newRow("0: PTP DSCP") << 0 << "ptp_widget";
        QTest::newRow("1: stream DSCP") << 1 << "dscp_widget";
        QTest::newRow("2: domain") << 2 << "domain_widget";
        QTest::newRow("-1: domain") << -1 << "domain_widget";
    }

    void maintenanceValueDialog()
    {
        QFETCH(int, row);
        QFETCH(QString, shown);
        FormDevtest dialog(m_host);
        dialog.showRow(row);
        dialog.show();
        // Exactly one of the three widgets may be visible. isVisible() needs the dialog itself to
        // be shown, hence show() before the loop.
        for (const char *name : {"domain_widget", "ptp_widget", "dscp_widget"})
            QCOMPARE(dialog.findChild<QWidget *>(QLatin1String(name))->isVisible(),
                     shown == QLatin1String(name));
        dialog.close();
    }

    // Covers the limits of the three boxes, the difference between a value set by the program and
    // one changed by the user, and the result after each way of closing.
    void maintenanceValuesAndAnswer()
    {
        FormDevtest dialog(m_host);
        // The DSCP boxes are 0..63, the PTP domain's 0..127: a value beyond shows as the highest.
        dialog.setDomainValue(100);
        dialog.setPtpDscpValue(64);
        dialog.setDscpValue(63);
        QCOMPARE(dialog.domainSpinBox()->maximum(), 127);
        QCOMPARE(dialog.domainValue(), 100);
        dialog.setDomainValue(128);
        QCOMPARE(dialog.domainValue(), 127);
        // Setting values from code does not count as an edit, not even when the value was cut
        // down, as with 128 shown as 127.
        QVERIFY(!dialog.domainEdited() && !dialog.ptpDscpEdited() && !dialog.dscpEdited());
        // stepBy() acts like the arrow of the box, from 127 to 126, and counts as the user's
        // change. Setting the value from code afterwards clears the mark again.
        dialog.domainSpinBox()->stepBy(-1);
        QVERIFY(dialog.domainEdited());
        dialog.setDomainValue(5);
        QVERIFY(!dialog.domainEdited());
        QCOMPARE(dialog.ptpDscpValue(), 63);
        QCOMPARE(dialog.dscpValue(), 63);
        // false selects the stream DSCP widget and hides the PTP one. The dialog is not shown yet,
        // so isVisibleTo() asks whether the widget would be visible along with it.
        dialog.showDscpRow(false);
        QVERIFY(dialog.findChild<QWidget *>(QStringLiteral("dscp_widget"))->isVisibleTo(&dialog));
        QVERIFY(!dialog.findChild<QWidget *>(QStringLiteral("ptp_widget"))->isVisibleTo(&dialog));
        // The same dialog is opened three times. Cancel after an accepted opening must give false
        // again, so the result belongs to the latest opening and is not carried over.
        during([&] { dialog.exec(); }, [&] { dialog.parts().closeButton->click(); });
        QVERIFY(!dialog.isAccepted());
        during([&] { dialog.exec(); }, [&] { dialog.parts().ok->click(); });
        QVERIFY(dialog.isAccepted());
        during([&] { dialog.exec(); }, [&] { dialog.parts().cancel->click(); });
        QVERIFY(!dialog.isAccepted());
    }
};

// Supplies main() with the application object the widgets need and runs the slots above. The class
// is declared in a .cpp file, so its moc output has to be included after it.
QTEST_MAIN(TestLockDialogs)
#include "tst_lockdialogs.moc"
