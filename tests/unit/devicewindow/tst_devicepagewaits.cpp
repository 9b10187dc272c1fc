// A device window's pages against a device in the library and registry (no network): what they
// wait for. A change refused because the device has no address waits for nothing and is told
// once; the window ending its waits (the device went or moved) ends every wait of the stream page,
// so nothing late is said or acted on.

#include "app/appglobals.h"
#include "core/appmode.h"
#include "core/deviceaccount.h"
#include "core/deviceaddress.h"
#include "core/deviceeventhandler.h"
#include "core/deviceregistry.h"
#include "core/coreevents.h"
#include "core/heldchanges.h"
#include "core/requestdispatcher.h"
#include "ipaddr.h"
#include "core/devicewaitscope.h"
#include "devicewindow/devicewindow.h"
#include "devicewindow/formdevtest.h"
#include "devicewindow/pagejournal.h"
#include "dialoganswerer.h"
#include "dispatchfixture.h"
#include "inputanswerer.h"
#include "offline/offlinedata.h"
#include "overview/newdelaycounter.h"
#include "pvo_lib/DevManager.h"
#include "routing/formmcast.h"
#include "routing/formstream.h"
#include "routing/formstreamroute.h"
#include "routing/stream.h"
#include "shell/customlistwidget.h"
#include "shell/managerbt.h"
#include "shell/mysnackbar.h"
#include "tools/devtest.h"
#include "waitlimits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTimer>
#include <QTranslator>
#include <QtTest>

namespace {

const QString kId = QStringLiteral("SB-0201");
const QString kIp = QStringLiteral("127.0.3.201");
const QString kGroup = QStringLiteral("239.69.1.2");
constexpr int kRoutedChannel = 2;

const QJsonObject &tables()
{
    static const QJsonObject t{{QStringLiteral("model"), QStringLiteral("pyx2")},
                               {QStringLiteral("pFrameNum"), QStringLiteral("12")},
                               {QStringLiteral("chNumRx"), QStringLiteral("4")},
                               {QStringLiteral("chNumTx"), QStringLiteral("4")},
                               {QStringLiteral("mcastNumTx"), QStringLiteral("4")}};
    return t;
}

// The device as the window finds it, its tables as a read left them: one multicast stream it
// sends and one receive channel routed.
void addDevice()
{
    DispatchFixture::addDevice(kId, kIp, tables());
    updateDevDetail(kId, [](s_dev_detail &d) {
        d.model = QStringLiteral("pyx2");
        d.version = QStringLiteral("3.1.10");
        d.sampleByteNum = 3;
    });
    s_lib_dev *d = userCallLib_getDevById(kId.toUtf8().constData());
    QVERIFY(d);
    s_lib_tx_stream &s = d->mcastTxTable[0];
    s.sdp = s_sdp{ipOf(kIp.toLatin1().constData()), ipOf(kGroup.toLatin1().constData()), 5004, 1, 3, 0};
    std::fill(std::begin(s.srcChIdArr), std::end(s.srcChIdArr), -1);
    s.srcChIdArr[0] = 0;
    qstrncpy(s.name, "Hall", sizeof s.name);
    d->validEntries[LibMcastTx].store(1);
    for (int ch = 0; ch < 4; ++ch)
        d->rxChMap[ch] = ch == kRoutedChannel ? 1 : -1;
    d->validEntries[LibRxCh].store(4);
}

QStringList texts(const QSignalSpy &spy)
{
    QStringList out;
    for (const QList<QVariant> &args : spy)
        out << args.first().toString();
    return out;
}

QStringList opsOf(const QSignalSpy &spy)
{
    QStringList out;
    for (const QString &t : texts(spy))
        out << QJsonDocument::fromJson(t.toUtf8()).object().value(QLatin1String("ops")).toString();
    return out;
}

} // namespace

class TestDevicePageWaits : public QObject
{
    Q_OBJECT

private:
    DispatchFixture *m_fixture = nullptr;

    // The page's changes as the user makes them.
    static void create(stream *page)
    {
        page->findChild<QLineEdit *>(QStringLiteral("stream_name_le"))->setText(QStringLiteral("Stage"));
        auto *channels = page->findChild<CustomListWidget *>(QStringLiteral("listWidget"));
        QVERIFY(channels && channels->count() > 0);
        qobject_cast<FormStream *>(channels->itemWidget(channels->item(1)))->uiWidgetAt2()->setChecked(true);
        page->findChild<QPushButton *>(QStringLiteral("creat_bt"))->click();
    }

    static void deleteFirstStream(stream *page)
    {
        QCOMPARE(page->streamList()->count(), 1);
        page->streamList()->setCurrentRow(0);
        page->setSelectedRows({0});
        page->findChild<QPushButton *>(QStringLiteral("send_del_bt_1"))->click();
    }

    static void clearRoute(stream *page)
    {
        auto *cell =
            page->findChild<QPushButton *>(QStringLiteral("listinfo_rxIdArr_%1").arg(kRoutedChannel));
        QVERIFY(cell);
        QTest::mouseDClick(cell, Qt::LeftButton);
    }

    static void setRoute(stream *page)
    {
        FormStreamRoute *dialog = page->routeDialog();
        QVERIFY(dialog);
        dialog->findChild<QLineEdit *>(QStringLiteral("ucast_devId"))->setText(QStringLiteral("SB-0999"));
        dialog->findChild<QLineEdit *>(QStringLiteral("ucast_srcChId"))->setText(QStringLiteral("0"));
        dialog->findChild<QLineEdit *>(QStringLiteral("ucast_dstChId"))->setText(QStringLiteral("3"));
        dialog->uiWidgetAt26()->click();
    }

    static void change(stream *page, const QString &which)
    {
        if (which == QLatin1String("setMcastTx"))
            create(page);
        else if (which == QLatin1String("clrMcastTx"))
            deleteFirstStream(page);
        else if (which == QLatin1String("clrRxCh"))
            clearRoute(page);
        else
            setRoute(page);
    }

    // Every message the user was shown, on the page's bar and on the window's.
    static QStringList told(const QSignalSpy &pageToasts, DeviceWindow &dw)
    {
        QStringList out = texts(pageToasts);
        if (!dw.toastBar()->button()->text().isEmpty())
            out << dw.toastBar()->button()->text();
        return out;
    }

private slots:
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
        g_isChinese = false;
        g_workMode = 0;
        OfflineData::destroyInstance();
    }

    // A change made on the page while the device has no address (gone, or heard at a second
    // address too) is not sent, waits for nothing and is told once, on the page, in the user's
    // language; so no "no answer" follows once the answer would have been due.
    void changeWithoutAddressWaitsForNothing_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("inQuestion"); // else gone from the registry
        QTest::addColumn<bool>("chinese");
        for (const char *ops : {"setMcastTx", "clrMcastTx", "clrRxCh", "setUcastRx"}) {
            QTest::addRow("%s, address in question", ops) << ops << true << false;
            QTest::addRow("%s, gone", ops) << ops << false << false;
        }
        QTest::newRow("clrMcastTx, gone, Chinese") << "clrMcastTx" << false << true;
    }

    void changeWithoutAddressWaitsForNothing()
    {
        QFETCH(QString, change);
        QFETCH(bool, inQuestion);
        QFETCH(bool, chinese);
        g_isChinese = chinese;
        addDevice();
        DeviceWindow dw;
        QSignalSpy sent(&dw, &DeviceWindow::sendChangeData);
        dw.copyData(kId);
        stream *page = dw.streamPage();
        QSignalSpy pageToasts(page, &stream::toastShown);
        page->setReplyLimitMs(50);
        if (inQuestion) {
            DispatchFixture::announce(kId, QStringLiteral("127.0.4.77"), tables());
            QCOMPARE(getDevDetail(kId).devId, kId);
        } else {
            QVERIFY(DeviceEventHandler::removeDevice(kId));
        }
        QCOMPARE(DeviceAddress::current(kId), 0u);
        sent.clear();
        m_fixture->clearSent();

        DialogAnswerer answerer;
        answerer.answers = {true};
        this->change(page, change);
        if (change.startsWith(QLatin1String("clr")))
            QTRY_COMPARE_WITH_TIMEOUT(answerer.questions.size(), 1, WaitLimits::generousMs());

        QVERIFY(!page->waiting());
        QTest::qWait(300); // a lower bound, well past the page's reply limit
        QVERIFY(!page->waiting());
        // In question, what is true is said: the address is being confirmed.
        const QString notSent = inQuestion ? QStringLiteral("The address is being confirmed; try again in a few seconds")
                                : chinese  ? QStringLiteral("连接已断开，未发送")
                                           : QStringLiteral("Not connected, not sent");
        QCOMPARE(told(pageToasts, dw), QStringList{notSent});
        QCOMPARE(page->streamList()->count(), 1);
        QVERIFY2(!opsOf(sent).contains(change), qPrintable(texts(sent).join(' ')));
        for (const SentDatagram &d : m_fixture->sent())
            QVERIFY2(!d.text.contains(change), qPrintable(d.text));
    }

    // Two streams deleted at once; the device loses its address after the first request left:
    // the second is not sent and waits for nothing, the user is told once, and the first one's
    // answer still takes its row away.
    void deletionStopsWhereTheAddressWent()
    {
        addDevice();
        s_lib_dev *d = userCallLib_getDevById(kId.toUtf8().constData());
        d->mcastTxTable[1] = d->mcastTxTable[0];
        d->mcastTxTable[1].sdp.dstIp = ipOf("239.69.1.3");
        qstrncpy(d->mcastTxTable[1].name, "Foyer", sizeof d->mcastTxTable[1].name);
        d->validEntries[LibMcastTx].store(2);
        DeviceWindow dw;
        QSignalSpy sent(&dw, &DeviceWindow::sendChangeData);
        dw.copyData(kId);
        stream *page = dw.streamPage();
        QCOMPARE(page->streamList()->count(), 2);
        QSignalSpy pageToasts(page, &stream::toastShown);
        DialogAnswerer answerer;
        page->streamList()->setCurrentRow(0);
        page->setSelectedRows({0, 1});
        page->findChild<QPushButton *>(QStringLiteral("send_del_bt_1"))->click();
        QCOMPARE(opsOf(sent).count(QStringLiteral("clrMcastTx")), 1);

        DispatchFixture::announce(kId, QStringLiteral("127.0.4.77"), tables());
        QCOMPARE(DeviceAddress::current(kId), 0u);
        QTRY_COMPARE_WITH_TIMEOUT(pageToasts.size(), 1, WaitLimits::generousMs());
        // Heard at a second address: its address is being confirmed.
        QCOMPARE(texts(pageToasts),
                 QStringList{QStringLiteral("The address is being confirmed; try again in a few seconds")});
        QVERIFY(dw.toastBar()->button()->text().isEmpty());
        QCOMPARE(opsOf(sent).count(QStringLiteral("clrMcastTx")), 1);
        QCOMPARE(page->pendingDeleteIps(), QStringList{QString::number(ipOf(kGroup.toLatin1().constData()))});

        dw.recvBackData(QStringLiteral(R"({"devId":"%1","ops":"clrMcastTx","result":"succ","dstIp":"%2"})")
                            .arg(kId, page->pendingDeleteIps().value(0)));
        QCOMPARE(page->streamList()->count(), 1);
        auto *row = qobject_cast<FormMcast *>(page->streamList()->itemWidget(page->streamList()->item(0)));
        QCOMPARE(row->uiWidgetAt3()->text(), QStringLiteral("Foyer"));
        QCOMPARE(page->lastToast(), QCoreApplication::translate("stream", "删除成功"));
        QVERIFY(!page->waiting());
    }

    // The maintenance page's value boxes (0..63 each) send only what the user changed: a device
    // value the box cannot show (a domain of 100 another tool set, or -1 not yet known) shows as
    // the nearest, and OK on it sends nothing; a digit that would pass 63 is not taken.
    void valueBoxSendsOnlyWhatTheUserChanged_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("deviceValue");
        QTest::addColumn<int>("typed");    // -1: the user leaves the box as shown
        QTest::addColumn<QString>("sent"); // the value sent, empty: nothing
        QTest::newRow("domain 100, untouched") << "setPtpDomain" << 100 << -1 << "";
        QTest::newRow("domain unknown, untouched") << "setPtpDomain" << -1 << -1 << "";
        QTest::newRow("domain 100, typed 63") << "setPtpDomain" << 100 << 63 << "63";
        QTest::newRow("domain 3, typed 64") << "setPtpDomain" << 3 << 64 << "64";
        QTest::newRow("domain 3, typed 128") << "setPtpDomain" << 3 << 128 << "12"; // the 8 is refused
        QTest::newRow("domain 200, untouched") << "setPtpDomain" << 200 << -1 << "";
        QTest::newRow("stream DSCP 3, typed 64") << "setDscp" << 3 << 64 << "6"; // the 4 is refused
        QTest::newRow("domain 3, typed 12") << "setPtpDomain" << 3 << 12 << "12";
        QTest::newRow("domain 3, typed 3") << "setPtpDomain" << 3 << 3 << "";
        QTest::newRow("stream DSCP unknown, untouched") << "setDscp" << -1 << -1 << "";
        QTest::newRow("stream DSCP 34, typed 46") << "setDscp" << 34 << 46 << "46";
        QTest::newRow("PTP DSCP unknown, untouched") << "setPtpDscp" << -1 << -1 << "";
        QTest::newRow("PTP DSCP unknown, typed 0") << "setPtpDscp" << -1 << 0 << "0";
    }

    void valueBoxSendsOnlyWhatTheUserChanged()
    {
        QFETCH(QString, change);
        QFETCH(int, deviceValue);
        QFETCH(int, typed);
        QFETCH(QString, sent);
        addDevice();
        updateDevDetail(kId, [&](s_dev_detail &d) {
            (change == QLatin1String("setPtpDomain") ? d.ptpDomain
             : change == QLatin1String("setDscp")    ? d.dscp
                                                     : d.ptpDscp) = deviceValue;
        });
        // The stream DSCP is the one the device announces.
        if (change == QLatin1String("setDscp")) {
            s_lib_dev *lib = userCallLib_getDevById(kId.toUtf8().constData());
            QVERIFY(lib);
            lib->dscp = deviceValue;
        }
        DeviceWindow dw;
        QSignalSpy requests(&dw, &DeviceWindow::sendChangeData);
        dw.copyData(kId);
        devtest *maintenance = dw.devtestPage();
        QTRY_COMPARE_WITH_TIMEOUT(maintenance->devId(), kId, WaitLimits::generousMs());
        QTimer valueBox;
        connect(&valueBox, &QTimer::timeout, this, [&] {
            auto *box = maintenance->findChild<FormDevtest *>();
            if (!box || box->isHidden())
                return;
            valueBox.stop();
            QSpinBox *spin = change == QLatin1String("setPtpDomain") ? box->domainSpinBox()
                             : change == QLatin1String("setDscp")    ? box->dscpSpinBox()
                                                                     : box->ptpDscpSpinBox();
            // A DSCP is 0..63, a PTP domain 0..127.
            const int highest = change == QLatin1String("setPtpDomain") ? 127 : 63;
            const bool fits = spin->maximum() == highest;
            const bool shown = spin->value() == qBound(0, deviceValue, highest);
            if (!fits || !shown)
                box->on_cancel_bt_clicked();
            QCOMPARE(spin->maximum(), highest);
            QCOMPARE(spin->value(), qBound(0, deviceValue, highest));
            if (typed >= 0) {
                // Typed as a user types: the whole text replaced, then Enter.
                spin->selectAll();
                QTest::keyClicks(spin, QString::number(typed));
                QTest::keyClick(spin, Qt::Key_Return);
            }
            box->on_ok_bt_clicked();
        });
        valueBox.start(20);
        requests.clear();
        if (change == QLatin1String("setPtpDomain"))
            maintenance->on_pb_modify_ptpdomain_clicked();
        else if (change == QLatin1String("setDscp"))
            maintenance->on_pb_modify_dscp_clicked();
        else
            maintenance->on_pb_modify_ptpdscp_clicked();
        QVERIFY(!valueBox.isActive());
        QStringList values;
        for (const QString &t : texts(requests)) {
            const QJsonObject o = QJsonDocument::fromJson(t.toUtf8()).object();
            if (o.value("ops").toString() == change)
                values << o.value(change == QLatin1String("setDscp") ? "dscp" : "val").toString();
        }
        QCOMPARE(values, sent.isEmpty() ? QStringList() : QStringList{sent});
    }

    // The maintenance and delay statistics pages: a change whose device has no address by the
    // time it would leave (the address went while the page's box was open, or before the click)
    // is not sent, waits for nothing, and the window's bar says so once.
    void otherPagesChangeWithoutAddressWaitsForNothing_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("inQuestion"); // else gone from the registry
        for (const char *change : {"setDscp", "setPtpDscp", "setPtpDomain", "setCfg", "clrDelayStatUcast"}) {
            QTest::addRow("%s, address in question", change) << change << true;
            QTest::addRow("%s, gone", change) << change << false;
        }
    }

    void otherPagesChangeWithoutAddressWaitsForNothing()
    {
        QFETCH(QString, change);
        QFETCH(bool, inQuestion);
        addDevice();
        g_workMode = 2; // the base configuration is written in this mode only
        DeviceWindow dw;
        QSignalSpy sent(&dw, &DeviceWindow::sendChangeData);
        dw.copyData(kId);
        devtest *maintenance = dw.devtestPage();
        QTRY_COMPARE_WITH_TIMEOUT(maintenance->devId(), kId, WaitLimits::generousMs()); // filled once up
        NewDelayCounter *delay = dw.delayPage();
        delay->refreshChannels(kId);
        delay->on_comboBox_activated(QStringLiteral("ucast:3 192.168.1.20->192.168.1.31"));
        QSignalSpy info(maintenance, &devtest::signal_info);
        const auto loseAddress = [inQuestion] {
            if (inQuestion)
                DispatchFixture::announce(kId, QStringLiteral("127.0.4.77"), tables());
            else
                QVERIFY(DeviceEventHandler::removeDevice(kId));
            QCOMPARE(DeviceAddress::current(kId), 0u);
        };
        // The value boxes: the address goes while the user picks the value.
        QTimer valueBox;
        connect(&valueBox, &QTimer::timeout, this, [&] {
            // Shown over a window that is itself not on screen here.
            auto *box = maintenance->findChild<FormDevtest *>();
            if (!box || box->isHidden())
                return;
            valueBox.stop();
            loseAddress();
            // The user's choice.
            box->dscpSpinBox()->setValue(46);
            box->ptpDscpSpinBox()->setValue(46);
            box->domainSpinBox()->setValue(9);
            box->on_ok_bt_clicked();
        });
        valueBox.start(20);
        InputAnswerer code;
        sent.clear();
        if (change == QLatin1String("setDscp")) {
            maintenance->on_pb_modify_dscp_clicked();
        } else if (change == QLatin1String("setPtpDscp")) {
            maintenance->on_pb_modify_ptpdscp_clicked();
        } else if (change == QLatin1String("setPtpDomain")) {
            maintenance->on_pb_modify_ptpdomain_clicked();
        } else if (change == QLatin1String("setCfg")) {
            // The address goes while the access code is typed.
            code.texts << QStringLiteral("5230");
            code.onBox = loseAddress;
            qobject_cast<QPlainTextEdit *>(maintenance->child("te_oemcfg"))
                ->setPlainText(QStringLiteral("a=1\n"));
            qobject_cast<QPushButton *>(maintenance->child("pb_modifycfg"))->click();
            QCOMPARE(code.presets.size(), 1);
        } else {
            loseAddress();
            delay->clearButton()->click();
        }
        QCOMPARE(DeviceAddress::current(kId), 0u);
        QVERIFY(!maintenance->waiting());
        QVERIFY(!delay->waiting());
        QVERIFY2(!opsOf(sent).contains(change), qPrintable(texts(sent).join(' ')));
        QVERIFY(info.size() <= 1);
        // In question, what is true is said: the address is being confirmed.
        QCOMPARE(dw.toastBar()->button()->text(),
                 inQuestion ? QStringLiteral("The address is being confirmed; try again in a few seconds")
                            : QStringLiteral("Not connected, not sent"));
    }

    // The window's own settings: a change refused while the device's address is in question
    // leaves the wait of the one sent before alone, so that one's answer, once the device is
    // heard at its own address again, is taken.
    void refusedSettingLeavesTheEarlierOneWaiting_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::newRow("device name") << "setDevName";
        QTest::newRow("sample rate") << "setSampleRate";
    }

    void refusedSettingLeavesTheEarlierOneWaiting()
    {
        QFETCH(QString, setting);
        addDevice();
        DeviceWindow dw;
        QSignalSpy sent(&dw, &DeviceWindow::sendChangeData);
        dw.copyData(kId);
        DialogAnswerer answerer; // the sample rate's restart questions
        const auto change = [&](const QString &value) {
            if (setting == QLatin1String("setDevName")) {
                dw.form().devname_le->setText(value);
                dw.applyDevName();
            } else {
                dw.on_samplerate_comb_activated(value);
            }
        };
        const QString first =
            setting == QLatin1String("setDevName") ? QStringLiteral("Alpha") : QStringLiteral("96000");
        change(first);
        QCOMPARE(opsOf(sent).count(setting), 1);
        // Another device announces from its address: it holds none (not one in question, where a
        // change waits for it).
        DispatchFixture::announce(QStringLiteral("SB-0909"), kIp, tables());
        QCOMPARE(DeviceAddress::current(kId), 0u);
        change(setting == QLatin1String("setDevName") ? QStringLiteral("Beta") : QStringLiteral("44100"));
        QCOMPARE(opsOf(sent).count(setting), 1);
        QCOMPARE(dw.toastBar()->button()->text(), QStringLiteral("Not connected, not sent"));
        DispatchFixture::announce(kId, kIp, tables());
        QVERIFY(DeviceAddress::current(kId) != 0);

        dw.recvBackData(QStringLiteral(R"({"devId":"%1","ops":"%2","result":"succ"})").arg(kId, setting));
        if (setting == QLatin1String("setDevName"))
            QCOMPARE(dw.devName(), first); // the record is written by the reply dispatcher
        else
            QCOMPARE(opsOf(sent).count(QStringLiteral("reboot")), 1);
    }

    // A rename typed while the device is heard at another address as well (in question) waits:
    // nothing is sent or told; once it is settled (here heard at its own again) it goes.
    void renameWaitsWhileInQuestion()
    {
        addDevice();
        DeviceWindow dw;
        QSignalSpy sent(&dw, &DeviceWindow::sendChangeData);
        dw.copyData(kId);
        dw.toastBar()->button()->setText(QString());
        DispatchFixture::announce(kId, QStringLiteral("127.0.4.78"), tables());
        QCOMPARE(int(DeviceAccounts::state(kId)), int(DeviceAccounts::State::Questioned));
        dw.form().devname_le->setText(QStringLiteral("Gamma"));
        dw.applyDevName();
        QCOMPARE(opsOf(sent).count(QStringLiteral("setDevName")), 0);
        QCOMPARE(dw.toastBar()->button()->text(), QString());
        dw.followDevice(); // still in question: it waits on
        QCOMPARE(opsOf(sent).count(QStringLiteral("setDevName")), 0);
        DispatchFixture::announce(kId, kIp, tables());
        QVERIFY(DeviceAddress::current(kId) != 0);
        dw.followDevice(); // as its frame does when the address state changes
        QCOMPARE(opsOf(sent).count(QStringLiteral("setDevName")), 1);
        QVERIFY(sent.last().value(0).toString().contains(QLatin1String("Gamma")));
    }

    // A change the window refuses for want of an address says what is true: while the address is
    // in question (heard at a second one) that it is being confirmed and a retry in a few seconds
    // will do; gone, that it is not connected. In the user's language.
    void refusalWhileInQuestionSaysTheAddressIsBeingConfirmed_data()
    {
        QTest::addColumn<bool>("inQuestion");
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QString>("told");
        QTest::newRow("in question") << true << false
                                     << "The address is being confirmed; try again in a few seconds";
        QTest::newRow("in question, Chinese") << true << true << "设备地址正在确认中，请几秒后再试";
        QTest::newRow("gone") << false << false << "Not connected, not sent";
    }

    void refusalWhileInQuestionSaysTheAddressIsBeingConfirmed()
    {
        QFETCH(bool, inQuestion);
        QFETCH(bool, chinese);
        QFETCH(QString, told);
        g_isChinese = chinese;
        addDevice();
        DeviceWindow dw;
        QSignalSpy sent(&dw, &DeviceWindow::sendChangeData);
        dw.copyData(kId);
        dw.show();
        QVERIFY(QTest::qWaitForWindowActive(&dw, WaitLimits::generousMs()));
        if (inQuestion) {
            DispatchFixture::announce(kId, QStringLiteral("127.0.4.79"), tables());
            QCOMPARE(int(DeviceAccounts::state(kId)), int(DeviceAccounts::State::Questioned));
        } else {
            QVERIFY(DeviceEventHandler::removeDevice(kId));
        }
        QCOMPARE(DeviceAddress::current(kId), 0u);
        dw.toastBar()->button()->setText(QString());
        // The user picks another network delay by keys.
        QComboBox *delay = dw.form().netdelay_comb;
        QVERIFY(delay->count() > 1);
        delay->setFocus(Qt::TabFocusReason);
        const int was = delay->currentIndex();
        QTest::keyClick(delay, was + 1 < delay->count() ? Qt::Key_Down : Qt::Key_Up);
        QCOMPARE(dw.toastBar()->button()->text(), told);
        // A picture of the window with its bar (TL_SCREENSHOT=<png stem>).
        const QString shot = qEnvironmentVariable("TL_SCREENSHOT");
        if (!shot.isEmpty()) {
            QTest::qWait(600); // the bar slides in
            QVERIFY(dw.grab().save(QStringLiteral("%1-%2.png").arg(shot, QString::fromUtf8(QTest::currentDataTag()))));
        }
        QVERIFY(!opsOf(sent).contains(QStringLiteral("setDelayUs")));
        QCOMPARE(delay->currentIndex(), was);
    }

    // A rename typed while the device is in question, its window closed before the address is
    // settled (the IP page closes its own window then; or the user closes it): the rename outlives
    // the window and goes once the address is settled, to where the device is then.
    void heldRenameOutlivesItsWindow_data()
    {
        QTest::addColumn<QString>("settledAt");
        QTest::newRow("back at its own address") << kIp;
        QTest::newRow("moved to the new address") << QStringLiteral("127.0.4.78");
    }

    void heldRenameOutlivesItsWindow()
    {
        QFETCH(QString, settledAt);
        addDevice();
        auto *dw = new DeviceWindow;
        dw->copyData(kId);
        dw->show();
        QVERIFY(QTest::qWaitForWindowActive(dw, WaitLimits::generousMs()));
        DispatchFixture::announce(kId, QStringLiteral("127.0.4.78"), tables());
        QCOMPARE(int(DeviceAccounts::state(kId)), int(DeviceAccounts::State::Questioned));
        m_fixture->clearSent();
        QLineEdit *field = dw->form().devname_le;
        field->setFocus(Qt::MouseFocusReason);
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("Gamma"));
        QTest::keyClick(field, Qt::Key_Return);
        const auto renames = [this] {
            QStringList out;
            for (const SentDatagram &d : m_fixture->sent()) {
                if (d.text.contains(QLatin1String("setDevName")))
                    out << QStringLiteral("%1 %2").arg(QLatin1String(ipToText(d.ip)), d.text);
            }
            return out;
        };
        QCOMPARE(renames(), QStringList());
        delete dw;
        QSignalSpy told(coreEvents(), &CoreEvents::signal_showToast);
        if (settledAt != kIp)
            DispatchFixture::silence(kId);
        DispatchFixture::announce(kId, settledAt, tables());
        // As the main window does on the library's notice.
        DeviceEventHandler::updateDevice(kId);
        QVERIFY(DeviceAddress::current(kId) == ipOf(settledAt.toLatin1().constData()));
        QTRY_VERIFY_WITH_TIMEOUT(!renames().isEmpty(), WaitLimits::generousMs());
        QCOMPARE(renames(), QStringList{settledAt + QStringLiteral(" {\"name\":\"Gamma\",\"ops\":\"setDevName\"}")});
        QCOMPARE(told.count(), 0);
    }

    // The library drops a device in question (the IP page's answer comes while it is heard at its
    // lease as well) before the registry follows: it has no address, not the registry's old one,
    // so a rename held meanwhile waits on instead of going where the device was.
    void droppedWhileInQuestionHasNoAddress()
    {
        addDevice();
        DispatchFixture::announce(kId, QStringLiteral("127.0.4.80"), tables());
        QCOMPARE(int(DeviceAccounts::state(kId)), int(DeviceAccounts::State::Questioned));
        DeviceAccounts::readdressed(kId);
        DeviceAccounts::forget(kId);
        QCOMPARE(getDevDetail(kId).ip, ipOf(kIp.toLatin1().constData()));
        QCOMPARE(DeviceAddress::current(kId), 0u);
    }

    // Changes still held when their window closed wait on: once the address is settled they are
    // sent; not settled in their time, or settled with no address, they are told on the main
    // window (once per device, in the user's language), and nothing is sent.
    void changesHeldAfterTheirWindow_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<bool>("sent");
        QTest::newRow("settled") << "settled" << false << true;
        QTest::newRow("settled, renamed again in a window opened meanwhile") << "renamed again" << false << true;
        QTest::newRow("not settled in time") << "time" << false << false;
        QTest::newRow("not settled in time, Chinese") << "time" << true << false;
        QTest::newRow("the device went") << "went" << false << false;
    }

    void changesHeldAfterTheirWindow()
    {
        QFETCH(QString, event);
        QFETCH(bool, chinese);
        QFETCH(bool, sent);
        g_isChinese = chinese;
        QTranslator texts;
        if (chinese) {
            QVERIFY(texts.load(QCoreApplication::applicationDirPath() + QStringLiteral("/qt_cn.qm")));
            QCoreApplication::installTranslator(&texts);
        }
        const auto english = qScopeGuard([&texts] { QCoreApplication::removeTranslator(&texts); });
        addDevice();
        DispatchFixture::announce(kId, QStringLiteral("127.0.4.78"), tables());
        QCOMPARE(int(DeviceAccounts::state(kId)), int(DeviceAccounts::State::Questioned));
        HeldChanges *held = HeldChanges::instance();
        QStringList left;
        QStringList told;
        held->setSend([&left](const QString &request) { left << request; });
        held->setTell([&told](const QString &text) { told << text; });
        const auto restore = qScopeGuard([held] {
            held->clear();
            held->setSend([](const QString &request) { RequestDispatcher::dispatch(request); });
            held->setTell([](const QString &text) { emit coreEvents()->signal_showToast(text, false); });
        });
        const QStringList requests{QStringLiteral(R"({"devId":"SB-0201","name":"Gamma","ops":"setDevName"})"),
                                   QStringLiteral(R"({"devId":"SB-0201","ops":"setDelayUs","us":"2000"})")};
        // The window had waited most of its time already.
        held->adopt(kId, QStringLiteral("Stage box"), requests, 9900, 10000);
        QCOMPARE(held->waiting(kId), 2);
        if (event == QLatin1String("settled")) {
            DispatchFixture::announce(kId, kIp, tables());
            held->look(kId);
        } else if (event == QLatin1String("renamed again")) {
            // The newer rename waits in its own window; the older one is never sent after it.
            DeviceWindow dw;
            dw.copyData(kId);
            dw.show();
            QVERIFY(QTest::qWaitForWindowActive(&dw, WaitLimits::generousMs()));
            QLineEdit *field = dw.form().devname_le;
            field->setFocus(Qt::MouseFocusReason);
            field->selectAll();
            QTest::keyClicks(field, QStringLiteral("Delta"));
            QTest::keyClick(field, Qt::Key_Return);
            QCOMPARE(held->waiting(kId), 1);
            DispatchFixture::announce(kId, kIp, tables());
            held->look(kId);
        } else if (event == QLatin1String("went")) {
            // Another device takes both its addresses: it holds none, and is in question no more.
            DispatchFixture::announce(QStringLiteral("SB-0299"), QStringLiteral("127.0.4.78"), tables());
            DispatchFixture::announce(QStringLiteral("SB-0299"), kIp, tables());
            QVERIFY(DeviceAddress::current(kId) == 0);
            held->look(kId);
        }
        QTRY_VERIFY_WITH_TIMEOUT(held->waiting(kId) == 0, WaitLimits::generousMs());
        if (event == QLatin1String("renamed again")) {
            // The newer window closed with its rename held as well: that one waits on instead.
            QCOMPARE(left.size(), 2);
            QCOMPARE(left.at(0), requests.at(1));
            QVERIFY2(left.at(1).contains(QLatin1String("\"Delta\"")), qPrintable(left.at(1)));
        } else {
            QCOMPARE(left, sent ? requests : QStringList());
        }
        const QString text = chinese ? QStringLiteral("Stage box：地址确认期间所做的更改未发送")
                                     : QStringLiteral("Stage box: a change made while its address was being confirmed was not sent");
        QCOMPARE(told, sent ? QStringList() : QStringList{HeldChanges::notSentText(QStringLiteral("Stage box"))});
        if (!sent && chinese)
            QCOMPARE(told.value(0), text);
    }

    // The message bars keep a readable text on a screen scaled by a fraction: a style sheet size
    // in fractional pixels is dropped, which left the bar's tiny default font.
    void messagesKeepTheirSizeOnAScaledScreen()
    {
        const double was = newAdjScale;
        newAdjScale = 0.68;
        const auto restore = qScopeGuard([was] { newAdjScale = was; });
        DeviceWindow dw;
        const auto pixels = [](QPushButton *b) {
            b->ensurePolished();
            return b->font().pixelSize();
        };
        dw.streamPage()->showToast(QStringLiteral("Not connected, not sent"), false);
        QCOMPARE(pixels(dw.streamPage()->findChild<MySnackbar *>()->button()), 12);
        dw.showResultToast(QStringLiteral("Not connected, not sent"), false);
        QCOMPARE(pixels(dw.toastBar()->button()), 12);
    }

    // The page waits for a creation, a deletion and a route clearing when the window ends its
    // waits: every one of them ends with its timer, so no "no answer" comes, and their answers,
    // coming late, change no row and say nothing.
    void windowEndingItsWaitsEndsEveryWaitOfThePage_data()
    {
        QTest::addColumn<QString>("event");
        QTest::newRow("device went") << "went";
        QTest::newRow("device moved") << "moved";
        QTest::newRow("device moved, told by its next reply") << "moved, not told";
    }

    void windowEndingItsWaitsEndsEveryWaitOfThePage()
    {
        QFETCH(QString, event);
        addDevice();
        DeviceWindow dw;
        QSignalSpy sent(&dw, &DeviceWindow::sendChangeData);
        dw.copyData(kId);
        stream *page = dw.streamPage();
        DialogAnswerer answerer;
        answerer.answers = {true, true};
        create(page);
        deleteFirstStream(page);
        clearRoute(page);
        QTRY_COMPARE_WITH_TIMEOUT(answerer.questions.size(), 2, WaitLimits::generousMs());
        const QStringList changes{"setMcastTx", "clrMcastTx", "clrRxCh"};
        QStringList changesSent = opsOf(sent);
        changesSent.erase(std::remove_if(changesSent.begin(), changesSent.end(),
                                         [&](const QString &ops) { return !changes.contains(ops); }),
                          changesSent.end());
        QCOMPARE(changesSent, changes);
        QVERIFY(page->waiting());

        QSignalSpy pageToasts(page, &stream::toastShown);
        const uint32_t from = ipOf(kIp.toLatin1().constData());
        const uint32_t to = ipOf("127.0.3.202");
        if (event == QLatin1String("went")) {
            QVERIFY(DeviceEventHandler::removeDevice(kId));
        } else {
            QVERIFY(updateDevDetail(kId, [to](s_dev_detail &d) { d.ip = to; }));
            deviceWaitScope()->deviceMoved(kId, from, to);
        }
        if (event != QLatin1String("moved, not told"))
            QVERIFY(!page->waiting());

        const QString group = QString::number(ipOf(kGroup.toLatin1().constData()));
        for (const QString &answer :
             {QStringLiteral(R"({"devId":"%1","ops":"setMcastTx","result":"succ"})").arg(kId),
              QStringLiteral(R"({"devId":"%1","ops":"clrMcastTx","result":"succ","dstIp":"%2"})")
                  .arg(kId, group),
              QStringLiteral(R"({"devId":"%1","ops":"clrRxCh","result":"succ","dstChId":"%2"})")
                  .arg(kId)
                  .arg(kRoutedChannel)}) {
            dw.recvBackData(answer);
        }
        QVERIFY(!page->waiting());
        QVERIFY(texts(pageToasts).isEmpty());
        QCOMPARE(page->streamList()->count(), 1);
        auto *row = qobject_cast<FormMcast *>(page->streamList()->itemWidget(page->streamList()->item(0)));
        QCOMPARE(row->uiWidgetAt3()->text(), QStringLiteral("Hall"));
    }
};

QTEST_MAIN(TestDevicePageWaits)
#include "tst_devicepagewaits.moc"
