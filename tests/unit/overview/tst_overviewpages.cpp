// The clock, level and network overview pages against the registry and library of a fake
// network: rows, requests, replies, the priority edit and the warnings.

#include "app/appglobals.h"
#include "core/appmode.h"
#include "core/deviceaddress.h"
#include "core/deviceregistry.h"
#include "dialoganswerer.h"
#include "dispatchfixture.h"
#include "offline/offlinedata.h"
#include "overview/clockform.h"
#include "overview/clockitemform.h"
#include "overview/devvolumeform.h"
#include "overview/devvolumeitemform.h"
#include "overview/dialogchangepriority.h"
#include "routeui/formnettitle.h"
#include "routeui/netstateform.h"
#include "routeui/netstateitemform.h"
#include "waitlimits.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleOptionComboBox>
#include <QTimer>
#include <QWindow>
#include <QAbstractButton>
#include <QtTest>

namespace {

QJsonObject parse(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

QStringList opsOf(const QList<SentDatagram> &sent)
{
    QStringList ops;
    for (const SentDatagram &d : sent)
        ops << parse(d.text).value(QLatin1String("ops")).toString();
    return ops;
}

// Names sort the registry: A, B, C.
void addThreeDevices()
{
    DispatchFixture::addDevice(QStringLiteral("DEV-A"), QStringLiteral("192.0.2.10"),
                               {{"name", "A box"}, {"pFrameNum", "12"}});
    DispatchFixture::addDevice(QStringLiteral("DEV-B"), QStringLiteral("192.0.2.11"),
                               {{"name", "B box"}, {"pFrameNum", "0"}});
    DispatchFixture::addDevice(QStringLiteral("DEV-C"), QStringLiteral("192.0.2.12"),
                               {{"name", "C box"}, {"model", "vPcmDock"}});
}

constexpr int kDevices = 120;

QString manyId(int i)
{
    return QStringLiteral("MANY-%1").arg(i, 3, 10, QLatin1Char('0'));
}

// kDevices devices, named "Box 000" and up in the order of their ids.
void addManyDevices()
{
    for (int i = 0; i < kDevices; ++i)
        DispatchFixture::addDevice(
            manyId(i), QStringLiteral("192.0.2.%1").arg(10 + i),
            {{"name", QStringLiteral("Box %1").arg(i, 3, 10, QLatin1Char('0'))}, {"pFrameNum", "12"}});
}

} // namespace

class TestOverviewPages : public QObject
{
    Q_OBJECT

private slots:
    // The sort selector shows its entries whole, at 1920 and at 1366 wide, and its list reads:
    // light grey on the dark of the page, not on a light frame.
    void sortSelectorShowsItsEntries_data()
    {
        QTest::addColumn<double>("scale"); // adjScale and adjFontScale of the screen width
        QTest::newRow("1920") << 1.5;
        QTest::newRow("1366") << 1.067;
    }
    void sortSelectorShowsItsEntries()
    {
        QFETCH(double, scale);
        const double scales[2] = {adjScale, adjFontScale};
        const auto restore = qScopeGuard([&] {
            adjScale = scales[0];
            adjFontScale = scales[1];
        });
        adjScale = adjFontScale = scale;
        FormNetTitle title;
        title.show();
        QVERIFY(QTest::qWaitForWindowExposed(&title));
        QComboBox *box = title.sortBox();
        const QRect placed = box->geometry();
        QStyleOptionComboBox option;
        option.initFrom(box);
        const QRect field =
            box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
        for (int i = 0; i < box->count(); ++i)
            QVERIFY2(box->fontMetrics().horizontalAdvance(box->itemText(i)) <= field.width(),
                     qPrintable(box->itemText(i)));
        QVERIFY(box->parentWidget()->rect().contains(placed));
        // A language switch (twice) leaves it where it was.
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(&title, &change);
        QCoreApplication::sendEvent(&title, &change);
        QCOMPARE(box->geometry(), placed);

        QTest::mouseClick(box, Qt::LeftButton);
        QAbstractItemView *list = box->view();
        QTRY_VERIFY_WITH_TIMEOUT(list->isVisible(), WaitLimits::generousMs());
        const QImage shown = list->window()->grab().toImage();
        qint64 sum = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                sum += qGray(shown.pixel(x, y));
        const int mean = int(sum / qMax(1, shown.width() * shown.height()));
        const int text = qGray(QColor(0xA9, 0xA9, 0xB7).rgb());
        QVERIFY2(text - mean > 80, qPrintable(QStringLiteral("list %1, text %2").arg(mean).arg(text)));
        box->hidePopup();
    }

    void clockRowsShowTheRegistryAndAskForVersions()
    {
        DispatchFixture net;
        addThreeDevices();
        ClockForm page;
        QSignalSpy requests(&page, &ClockForm::sendChangedata);
        page.refreshData();
        QCOMPARE(page.shownDeviceIds(), (QStringList{"DEV-A", "DEV-B", "DEV-C"}));
        QCOMPARE(requests.size(), 3);
        QCOMPARE(parse(requests.at(1).at(0).toString()),
                 (QJsonObject{{"ops", "getVersion"}, {"devId", "DEV-B"}}));
        ClockItemForm *a = page.row(0);
        QCOMPARE(a->text("lab_devName"), QStringLiteral("A box"));
        QCOMPARE(a->text("lab_ip"), QStringLiteral("192.0.2.10"));
        QCOMPARE(a->text("lab_priority"), QStringLiteral("—")); // not reported yet
        QCOMPARE(a->text("lab_bandwith"), QStringLiteral("0.0/0.0 Mbps"));
        QVERIFY(!a->editButton()->isHidden());
        QVERIFY(page.row(2)->editButton()->isHidden()); // the virtual card has no priority
        QCOMPARE(page.row(2)->text("lab_priority"), QStringLiteral("NA"));

        // One device fewer: its row stays, hidden.
        g_deviceRegistry->removeDevDetail(QStringLiteral("DEV-C"));
        page.refreshData();
        QCOMPARE(page.listWidget()->count(), 3);
        QVERIFY(page.listWidget()->item(2)->isHidden());
        QCOMPARE(page.row(2)->objectName(), QStringLiteral("item_2"));
    }

    void priorityEditSendsForTheRowsOwnDevice()
    {
        DispatchFixture net;
        addThreeDevices();
        ClockForm page;
        page.resize(1000, 600);
        page.show();
        page.refreshData();
        // The registry changes after the rows were drawn: row 1 still stands for DEV-B.
        g_deviceRegistry->removeDevDetail(QStringLiteral("DEV-A"));
        QSignalSpy requests(&page, &ClockForm::sendChangedata);
        page.row(1)->editButton()->click();
        QCOMPARE(page.selectedDeviceId(), QStringLiteral("DEV-B"));
        QVERIFY(page.priorityDialog()->isVisible());
        page.priorityDialog()->lineEdit()->setText(QStringLiteral("7"));
        page.priorityDialog()->findChild<QPushButton *>(QStringLiteral("ok_bt"))->click();
        QCOMPARE(requests.size(), 1);
        QCOMPARE(parse(requests.at(0).at(0).toString()),
                 (QJsonObject{{"ops", "setPtpPriority"}, {"val", "7"}, {"devId", "DEV-B"}}));
        QVERIFY(!page.priorityDialog()->isVisible());
    }

    // The priority panel opens with its field focused and takes every key of the page while it
    // is open: Tab goes round it, a key meant for a button behind it does nothing, Escape closes
    // it unsent, Return sends what was typed.
    void priorityPanelTakesTheKeys()
    {
        DispatchFixture net;
        addThreeDevices();
        ClockForm page;
        page.resize(1000, 600);
        page.show();
        page.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&page));
        page.refreshData();
        QSignalSpy requests(&page, &ClockForm::sendChangedata);
        QPushButton *edit = page.row(1)->editButton();
        QPushButton *other = page.row(0)->editButton();
        DialogChangePriority *panel = page.priorityDialog();
        const auto focusInPanel = [panel] {
            QWidget *f = QApplication::focusWidget();
            return f && (f == panel || panel->isAncestorOf(f));
        };
        QTest::mouseClick(edit, Qt::LeftButton);
        QVERIFY(panel->isVisible());
        QCOMPARE(QApplication::focusWidget(), panel->lineEdit());
        for (int i = 0; i < 6; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY(focusInPanel());
        }
        QSignalSpy otherClicks(other, &QAbstractButton::clicked);
        QTest::keyClick(other, Qt::Key_Space);
        QCOMPARE(otherClicks.size(), 0);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!panel->isVisible());
        QCOMPARE(requests.size(), 0);

        QTest::mouseClick(edit, Qt::LeftButton);
        QVERIFY(panel->isVisible());
        QCOMPARE(QApplication::focusWidget(), panel->lineEdit());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("7"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!panel->isVisible());
        QCOMPARE(requests.size(), 1);
        QCOMPARE(parse(requests.at(0).at(0).toString()).value(QLatin1String("val")).toString(),
                 QStringLiteral("7"));
    }

    // The open priority panel is modal for the mouse too: a click or double click on the page
    // behind it reaches nothing there (neither as the window gets it nor sent to the
    // widget itself); the panel's own buttons still work.
    void priorityPanelTakesEveryClick_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("throughWindow");
        QTest::newRow("click, window") << "click" << true;
        QTest::newRow("click, widget") << "click" << false;
        QTest::newRow("double click, window") << "double" << true;
        QTest::newRow("double click, widget") << "double" << false;
    }
    void priorityPanelTakesEveryClick()
    {
        QFETCH(QString, action);
        QFETCH(bool, throughWindow);
        DispatchFixture net;
        addThreeDevices();
        ClockForm page;
        page.resize(1000, 600);
        page.show();
        page.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&page));
        page.refreshData();
        QSignalSpy requests(&page, &ClockForm::sendChangedata);
        DialogChangePriority *panel = page.priorityDialog();
        QTest::mouseClick(page.row(1)->editButton(), Qt::LeftButton);
        QVERIFY(panel->isVisible());
        QCOMPARE(page.selectedDeviceId(), QStringLiteral("DEV-B"));
        QWidget *field = QApplication::focusWidget();
        QCOMPARE(field, panel->lineEdit());

        QList<QAbstractButton *> buttons;
        for (QAbstractButton *b : page.findChildren<QAbstractButton *>()) {
            if (b->isVisible() && b->isEnabled() && !panel->isAncestorOf(b) &&
                !panel->geometry().intersects(QRect(b->mapTo(&page, QPoint()), b->size())))
                buttons << b;
        }
        QVERIFY(buttons.size() > 1);
        QStringList clicked;
        for (QAbstractButton *b : buttons)
            connect(b, &QAbstractButton::clicked, this, [&clicked, b] { clicked << b->objectName(); });
        for (QAbstractButton *b : buttons) {
            const QPoint at = b->rect().center();
            if (throughWindow) {
                QWindow *window = page.windowHandle();
                const QPoint inWindow = window->mapFromGlobal(b->mapToGlobal(at));
                if (action == QLatin1String("double"))
                    QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, inWindow);
                QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, inWindow);
            } else {
                if (action == QLatin1String("double"))
                    QTest::mouseDClick(b, Qt::LeftButton, Qt::NoModifier, at);
                QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, at);
            }
            QVERIFY2(panel->isVisible(), qPrintable(b->objectName()));
        }
        QVERIFY2(clicked.isEmpty(), qPrintable(clicked.join(QLatin1Char(' '))));
        QCOMPARE(page.selectedDeviceId(), QStringLiteral("DEV-B"));
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), field, WaitLimits::generousMs());
        if (throughWindow) // stopped before Qt hands the focus to what was clicked
            QCOMPARE(page.row(0)->editButton()->hasFocus(), false);

        QTest::keyClicks(field, QStringLiteral("7"));
        QTest::mouseClick(panel->findChild<QPushButton *>(QStringLiteral("ok_bt")), Qt::LeftButton);
        QVERIFY(!panel->isVisible());
        QCOMPARE(requests.size(), 1);
        QCOMPARE(parse(requests.at(0).at(0).toString()).value(QLatin1String("devId")).toString(),
                 QStringLiteral("DEV-B"));
        // Closed, the page takes clicks again.
        QTest::mouseClick(page.row(0)->editButton(), Qt::LeftButton);
        QVERIFY(panel->isVisible());
        QCOMPARE(page.selectedDeviceId(), QStringLiteral("DEV-A"));
    }

    void priorityDialogRefusesEmptyAndOutOfRange_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("00") << "00";
        QTest::newRow("256") << "256";
    }
    void priorityDialogRefusesEmptyAndOutOfRange()
    {
        QFETCH(QString, text);
        DialogAnswerer answerer;
        DialogChangePriority dialog;
        QSignalSpy accepted(&dialog, &DialogChangePriority::changeData);
        dialog.show();
        dialog.lineEdit()->setText(text);
        QTest::keyClick(&dialog, Qt::Key_Return);
        QCOMPARE(accepted.size(), 0);
        QCOMPARE(answerer.messages, QStringList{QStringLiteral("请输入规定的数字,范围0-255")});
        QVERIFY(dialog.isVisible());
        // Letters are not taken, nor a fourth digit; every showing starts empty.
        QCOMPARE(dialog.lineEdit()->text(), text); // kept while the dialog stays open
        dialog.lineEdit()->clear();
        QTest::keyClicks(dialog.lineEdit(), QStringLiteral("a1234"));
        QCOMPARE(dialog.lineEdit()->text(), QStringLiteral("123"));
        dialog.hide();
        dialog.show();
        QVERIFY(dialog.lineEdit()->text().isEmpty());
    }

    void priorityRepliesUpdateTheRecordOrTellTheUser()
    {
        DispatchFixture net;
        addThreeDevices();
        DialogAnswerer answerer;
        ClockForm page;
        page.resize(1000, 600);
        page.show();
        page.refreshData();
        const int before = getDevDetail(QStringLiteral("DEV-A")).ptpPriority;
        const QString succ = QStringLiteral(R"({"ops":"setPtpPriority","result":"succ","val":"42","devId":"DEV-A"})");
        const auto edit = [&page](const QString &value) {
            page.row(0)->editButton()->click();
            QCOMPARE(page.selectedDeviceId(), QStringLiteral("DEV-A"));
            page.priorityDialog()->lineEdit()->setText(value);
            page.priorityDialog()->findChild<QPushButton *>(QStringLiteral("ok_bt"))->click();
        };
        // An answer to no change of this page writes nothing, nor does one for another device.
        page.handleMessage(succ);
        QCOMPARE(getDevDetail(QStringLiteral("DEV-A")).ptpPriority, before);
        edit(QStringLiteral("42"));
        page.handleMessage(
            QStringLiteral(R"({"ops":"setPtpPriority","result":"succ","val":"42","devId":"DEV-B"})"));
        QVERIFY(getDevDetail(QStringLiteral("DEV-B")).ptpPriority != 42);
        page.handleMessage(succ);
        QCOMPARE(getDevDetail(QStringLiteral("DEV-A")).ptpPriority, 42);
        QCOMPARE(page.row(0)->text("lab_priority"), QStringLiteral("42"));
        // DSP traffic is not for this page, even when it looks like a priority reply.
        page.handleMessage(QStringLiteral(
            R"({"ops":"setPtpPriority","result":"succ","val":"9","devId":"DEV-A","uiTag":"dspUiTag"})"));
        QCOMPARE(getDevDetail(QStringLiteral("DEV-A")).ptpPriority, 42);
        edit(QStringLiteral("9"));
        page.handleMessage(QStringLiteral(R"({"ops":"setPtpPriority","result":"fail","devId":"DEV-A"})"));
        // The box runs no loop of its own: the answerer finds it once the event loop runs.
        QTRY_COMPARE_WITH_TIMEOUT(answerer.messages, QStringList{QStringLiteral("修改失败")},
                                  WaitLimits::generousMs());
        QCOMPARE(getDevDetail(QStringLiteral("DEV-A")).ptpPriority, 42);
    }

    // The device's address taken by another device: the priority change leaves nothing, the
    // page says so once, the row keeps the device's priority, and a "succ" that comes anyway
    // answers no change of ours.
    void priorityChangeNotSentIsTold()
    {
        DispatchFixture net;
        g_isChinese = false;
        addThreeDevices();
        updateDevDetail(QStringLiteral("DEV-A"), [](s_dev_detail &d) { d.ptpPriority = 5; });
        DialogAnswerer answerer;
        ClockForm page;
        page.resize(1000, 600);
        page.show();
        page.refreshData();
        DispatchFixture::announce(QStringLiteral("INTRUDER"), QStringLiteral("192.0.2.10"));
        QCOMPARE(DeviceAddress::current(QStringLiteral("DEV-A")), 0u);
        QSignalSpy requests(&page, &ClockForm::sendChangedata);
        net.clearSent();
        page.row(0)->editButton()->click();
        page.priorityDialog()->lineEdit()->setText(QStringLiteral("42"));
        page.priorityDialog()->findChild<QPushButton *>(QStringLiteral("ok_bt"))->click();
        QCOMPARE(requests.size(), 0);
        QVERIFY(net.sent().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(answerer.messages, QStringList{QStringLiteral("Not connected, not sent")},
                                  WaitLimits::generousMs());
        QCOMPARE(page.row(0)->text("lab_priority"), QStringLiteral("5"));
        page.handleMessage(
            QStringLiteral(R"({"ops":"setPtpPriority","result":"succ","val":"42","devId":"DEV-A"})"));
        QCOMPARE(getDevDetail(QStringLiteral("DEV-A")).ptpPriority, 5);
        QCOMPARE(answerer.messages.size(), 1);
    }

    // The newest change to a device is the one an answer counts for; an answer without "val"
    // gives the value sent, and a device id holding the DSP tag's word is still this page's.
    void priorityAnswerCountsForTheNewestChange()
    {
        DispatchFixture net;
        addThreeDevices();
        updateDevDetail(QStringLiteral("DEV-A"), [](s_dev_detail &d) { d.ptpPriority = 1; });
        DialogAnswerer answerer;
        ClockForm page;
        page.resize(1000, 600);
        page.show();
        page.refreshData();
        const auto edit = [&page](const QString &value) {
            page.row(0)->editButton()->click();
            page.priorityDialog()->lineEdit()->setText(value);
            page.priorityDialog()->findChild<QPushButton *>(QStringLiteral("ok_bt"))->click();
        };
        const auto answer = [&page](const char *val) {
            QJsonObject o{{"ops", "setPtpPriority"}, {"result", "succ"}, {"devId", "DEV-A"}};
            if (val)
                o.insert(QStringLiteral("val"), QString::fromLatin1(val));
            page.handleMessage(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
        };
        edit(QStringLiteral("42"));
        edit(QStringLiteral("43"));
        answer("42"); // the replaced change's answer: 43 still waits
        QCOMPARE(getDevDetail(QStringLiteral("DEV-A")).ptpPriority, 1);
        answer(nullptr);
        QCOMPARE(getDevDetail(QStringLiteral("DEV-A")).ptpPriority, 43);
        answer("50"); // nothing of ours waits any more
        QCOMPARE(getDevDetail(QStringLiteral("DEV-A")).ptpPriority, 43);
        QVERIFY(answerer.messages.isEmpty());
    }

    void levelPagePollsWhileVisibleAndKeepsLevelsWithTheirDevice()
    {
        DispatchFixture net;
        addThreeDevices();
        DevVolumeForm page;
        page.slot_updateVolume();
        QVERIFY(net.sent().isEmpty()); // hidden: nothing

        page.show();
        page.slot_updateVolume();
        QCOMPARE(opsOf(net.sent()).mid(0, 4), (QStringList{"getAllPhyVolumeDbRx", "getAllVolumeDbRx",
                                                           "getAllPhyVolumeDbTx", "getAllVolumeDbTx"}));
        QCOMPARE(net.sent().size(), 12);
        QCOMPARE(net.sent().at(4).ip, ipOf("192.0.2.11"));
        QCOMPARE(net.sent().at(4).port, uint16_t(9998));

        page.handleMessage(QStringLiteral(
            R"({"ops":"getAllNetLevel","inOrOut":"1","result":"succ","devId":"DEV-B","arr":["-3","-inf"]})"));
        DevVolumeItemForm *b = page.row(1);
        QCOMPARE(b->label("lab_netout")->text(), QStringLiteral("-3/-"));
        for (const char *other : {"lab_netin", "lab_analogin", "lab_analogout"})
            QVERIFY(b->label(other)->text().isEmpty());
        // A failed reply and a reply of an unknown device change nothing.
        page.handleMessage(QStringLiteral(
            R"({"ops":"getAllNetLevel","inOrOut":"1","result":"fail","devId":"DEV-B","arr":["0"]})"));
        page.handleMessage(QStringLiteral(
            R"({"ops":"getAllPhyLevel","inOrOut":"0","result":"succ","devId":"X","arr":["0"]})"));
        QCOMPARE(b->label("lab_netout")->text(), QStringLiteral("-3/-"));

        // DEV-A leaves: row 1 now shows DEV-C and must not keep DEV-B's levels.
        g_deviceRegistry->removeDevDetail(QStringLiteral("DEV-A"));
        page.slot_updateVolume();
        QCOMPARE(page.shownDeviceIds(), (QStringList{"DEV-B", "DEV-C"}));
        QVERIFY(b->label("lab_netout")->text().isEmpty());
        QCOMPARE(b->label("lab_devName")->text(), QStringLiteral("C box"));
        QVERIFY(page.listWidget()->item(2)->isHidden());

        // Double click on row 1 opens DEV-C.
        QSignalSpy open(&page, &DevVolumeForm::signal_showDevWindow);
        page.on_listWidget_itemDoubleClicked(page.listWidget()->item(1));
        QCOMPARE(open.size(), 1);
        QCOMPARE(open.first().first().toString(), QStringLiteral("DEV-C"));
    }

    // A device heard at a second address while its own still announces is in question: the
    // level page's and the network page's polls send it nothing (its library record still holds
    // the first address, which may be another device's by now); the others are polled as before.
    void pollsSkipADeviceInQuestion_data()
    {
        QTest::addColumn<bool>("networkPage");
        QTest::newRow("level page") << false;
        QTest::newRow("network page") << true;
    }

    void pollsSkipADeviceInQuestion()
    {
        QFETCH(bool, networkPage);
        DispatchFixture net;
        addThreeDevices();
        DispatchFixture::announce(QStringLiteral("DEV-B"), QStringLiteral("192.0.2.40"),
                                  {{"name", "B box"}, {"pFrameNum", "0"}});
        QCOMPARE(DeviceAddress::current(QStringLiteral("DEV-B")), 0u);
        net.clearSent();
        DevVolumeForm levels;
        NetStateForm network;
        if (networkPage) {
            network.refreshData();
        } else {
            levels.show();
            net.clearSent();
            levels.slot_updateVolume();
        }
        QVERIFY(!net.sent().isEmpty());
        for (const SentDatagram &d : net.sent()) {
            QVERIFY2(d.ip != ipOf("192.0.2.11") && d.ip != ipOf("192.0.2.40"), qPrintable(d.text));
            QVERIFY(!d.text.contains(QLatin1String("DEV-B")));
        }
    }

    void networkRowsRequestsAndReplies()
    {
        DispatchFixture net;
        addThreeDevices();
        NetStateForm page;
        QSignalSpy rowTips(&page, &NetStateForm::signal_unusualTips);
        QSignalSpy globalTips(&page, &NetStateForm::signal_gobalTips);
        net.clearSent();
        page.refreshData();
        QCOMPARE(page.shownDeviceIds(), (QStringList{"DEV-A", "DEV-B", "DEV-C"}));
        QCOMPARE(net.sent().size(), 3);
        QCOMPARE(parse(net.sent().at(0).text),
                 (QJsonObject{{"ops", "getDebugInfo"}, {"devId", "DEV-A"}, {"devName", "A box"}}));
        QCOMPARE(net.sent().at(0).port, uint16_t(9994));
        NetStateItemForm *a = page.row(0);
        QCOMPARE(a->text("lab_packettime"), QStringLiteral("0.25ms"));
        QCOMPARE(page.row(1)->text("lab_packettime"), QStringLiteral("0.00ms")); // no frame count
        QCOMPARE(a->text("lab_elapsedtime"), QStringLiteral("——"));
        QCOMPARE(page.row(2)->text("lab_elapsedtime"), QStringLiteral("NA"));
        QCOMPARE(page.row(2)->text("lab_version"), QStringLiteral("NA"));

        page.handleMessage(QStringLiteral(
            R"({"ops":"getDebugInfo","result":"succ","devId":"DEV-A","temp":"85100","uptime":"3903.9"})"));
        QCOMPARE(a->text("lab_elapsedtime"), QStringLiteral("1:5:3"));
        QCOMPARE(a->text("lab_temperature"), QStringLiteral("85.1℃"));
        QCOMPARE(rowTips.size(), 1);
        QCOMPARE(rowTips.last().at(1).toInt(), 1);
        // The reply named no device: the warning names it by its record.
        QCOMPARE(rowTips.last().at(3).toString(),
                 QStringLiteral("A box temperature is abnormal, please check the equipment"));
        QCOMPARE(globalTips.last().at(0).toInt(), 1);

        // The constructor's refresh asked first; B and C never answer and warn at the fourth
        // request, A answered once and is three requests away from its warning.
        rowTips.clear();
        page.refreshData();
        QVERIFY(rowTips.isEmpty());
        // Each refresh asks again: uptime and temperature wait for the new answer.
        QCOMPARE(a->text("lab_elapsedtime"), QStringLiteral("——"));
        QCOMPARE(a->text("lab_temperature"), QStringLiteral("——"));
        page.refreshData();
        QStringList warned;
        for (const QList<QVariant> &args : rowTips)
            warned << args.at(0).toString() + (args.at(2).toBool() ? "+" : "-");
        QCOMPARE(warned, (QStringList{"DEV-B+", "DEV-C+", "DEV-C-"}));
        QCOMPARE(rowTips.first().at(3).toString(),
                 QStringLiteral("B box communication is abnormal, please check the network connection"));
        QCOMPARE(globalTips.last().at(0).toInt(), 0);
        QCOMPARE(globalTips.last().at(2).toString(), rowTips.first().at(3).toString());
        QCOMPARE(page.warnings().tip(QStringLiteral("DEV-B")).state, 3);

        // B leaves: A's heat is the global warning again.
        page.slot_removeDevId(QStringLiteral("DEV-B"));
        QCOMPARE(globalTips.last().at(0).toInt(), 1);
        QVERIFY(globalTips.last().at(2).toString().startsWith(QLatin1String("A box ")));
    }

    // A rename the device confirmed is in the record before the device announces it: the warnings
    // name the device as the program shows it, not as its last announcement or the reply did.
    void warningsNameARenamedDevice()
    {
        DispatchFixture net;
        addThreeDevices();
        NetStateForm page;
        QSignalSpy rowTips(&page, &NetStateForm::signal_unusualTips);
        QSignalSpy globalTips(&page, &NetStateForm::signal_gobalTips);
        page.refreshData();
        page.refreshData();
        page.refreshData(); // B's fourth request unanswered: warned
        QCOMPARE(globalTips.last().at(2).toString(),
                 QStringLiteral("B box communication is abnormal, please check the network connection"));
        updateDevDetail(QStringLiteral("DEV-B"), [](s_dev_detail &d) { d.name = QStringLiteral("Stage B"); });
        page.refreshData();
        QCOMPARE(globalTips.last().at(2).toString(),
                 QStringLiteral("Stage B communication is abnormal, please check the network connection"));
        QString rowOfB;
        for (const QList<QVariant> &args : rowTips) {
            if (args.at(0).toString() == QLatin1String("DEV-B"))
                rowOfB = args.at(3).toString();
        }
        QCOMPARE(rowOfB, QStringLiteral("Stage B communication is abnormal, please check the network connection"));

        updateDevDetail(QStringLiteral("DEV-A"), [](s_dev_detail &d) { d.name = QStringLiteral("Stage A"); });
        page.handleMessage(QStringLiteral(R"({"ops":"getDebugInfo","result":"succ","devId":"DEV-A",)"
                                          R"("devName":"A box","temp":"86000","uptime":"10"})"));
        QCOMPARE(rowTips.last().at(3).toString(),
                 QStringLiteral("Stage A temperature is abnormal, please check the equipment"));
    }

    // Many devices: a hidden page holds their texts, not a row of widgets each; shown, it builds
    // the rows in view, and each row shows what it would have shown all along.
    void hiddenPagesBuildNoRowsAndShownPagesOnlyTheRowsInView()
    {
        DispatchFixture net;
        addManyDevices();
        const auto id = manyId;
        const QString last = id(kDevices - 1);
        NetStateForm netPage;
        ClockForm clockPage;
        // The page's 5 s refresh asks again and clears uptime and temperature until the next reply,
        // which no device here sends: held, so the rows keep the one reply however slow the run.
        netPage.refreshTimer()->stop();
        netPage.refreshData();
        clockPage.refreshData();
        // While hidden: replies and warnings change the rows' texts only.
        netPage.handleMessage(QStringLiteral(R"({"ops":"getDebugInfo","result":"succ","devId":"%1",)"
                                             R"("temp":"41500","uptime":"3903.9"})")
                                  .arg(last));
        const QString warning = QStringLiteral("Box 119 communication is abnormal");
        netPage.showDeviceTips(last, 0, true, warning);
        clockPage.showDeviceTips(last, 1, true, warning);
        QCOMPARE(netPage.shownDeviceIds().size(), kDevices);
        QCOMPARE(clockPage.shownDeviceIds().size(), kDevices);
        QCOMPARE(netPage.findChildren<NetStateItemForm *>().size(), 0);
        QCOMPARE(clockPage.findChildren<ClockItemForm *>().size(), 0);

        for (QWidget *page : {static_cast<QWidget *>(&netPage), static_cast<QWidget *>(&clockPage)}) {
            page->resize(1000, 600);
            page->show();
            QVERIFY(QTest::qWaitForWindowExposed(page, WaitLimits::generousMs()));
        }
        const auto built = [&] {
            return netPage.findChildren<NetStateItemForm *>().size() +
                   clockPage.findChildren<ClockItemForm *>().size();
        };
        // The first rows, as many as fit.
        QTRY_VERIFY_WITH_TIMEOUT(netPage.listWidget()->itemWidget(netPage.listWidget()->item(0)),
                                 WaitLimits::generousMs());
        QTRY_VERIFY_WITH_TIMEOUT(clockPage.listWidget()->itemWidget(clockPage.listWidget()->item(0)),
                                 WaitLimits::generousMs());
        QVERIFY2(built() <= 2 * 20, qPrintable(QString::number(built())));
        QCOMPARE(
            qobject_cast<NetStateItemForm *>(netPage.listWidget()->itemWidget(netPage.listWidget()->item(0)))
                ->text("lab_devId"),
            id(0));

        // Scrolled to the end: the last rows come with their texts, warnings and edit button.
        for (QListWidget *list : {netPage.listWidget(), clockPage.listWidget()})
            list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        QListWidget *netList = netPage.listWidget();
        QListWidget *clockList = clockPage.listWidget();
        QTRY_VERIFY_WITH_TIMEOUT(netList->itemWidget(netList->item(kDevices - 1)), WaitLimits::generousMs());
        QTRY_VERIFY_WITH_TIMEOUT(clockList->itemWidget(clockList->item(kDevices - 1)),
                                 WaitLimits::generousMs());
        QVERIFY2(built() <= 2 * 40, qPrintable(QString::number(built())));
        auto *netRow = qobject_cast<NetStateItemForm *>(netList->itemWidget(netList->item(kDevices - 1)));
        QCOMPARE(netRow->objectName(), QStringLiteral("item_%1").arg(kDevices - 1));
        QCOMPARE(netRow->text("lab_devId"), last);
        QCOMPARE(netRow->text("lab_devName"), QStringLiteral("Box 119"));
        QCOMPARE(netRow->text("lab_packettime"), QStringLiteral("0.25ms"));
        QCOMPARE(netRow->text("lab_elapsedtime"), QStringLiteral("1:5:3"));
        QCOMPARE(netRow->text("lab_temperature"), QStringLiteral("41.5℃"));
        QVERIFY(netRow->tipButton()->isVisible());
        QCOMPARE(netRow->tipButton()->toolTip(), warning);
        auto *clockRow = qobject_cast<ClockItemForm *>(clockList->itemWidget(clockList->item(kDevices - 1)));
        QCOMPARE(clockRow->text("lab_devId"), last);
        QCOMPARE(clockRow->text("lab_ip"), QStringLiteral("192.0.2.%1").arg(10 + kDevices - 1));
        QCOMPARE(clockRow->text("lab_priority"), QStringLiteral("—"));
        QVERIFY(clockRow->editButton()->isVisible());
        QVERIFY(clockRow->tipButton()->isVisible());
        QCOMPARE(clockRow->tipButton()->toolTip(), warning);

        // The edit button and a double click still stand for the row's own device.
        QSignalSpy open(&clockPage, &ClockForm::signal_showDevWindow);
        clockPage.on_listWidget_itemDoubleClicked(clockList->item(kDevices - 1));
        QCOMPARE(open.size(), 1);
        QCOMPARE(open.first().first().toString(), last);
        clockRow->editButton()->click();
        QCOMPARE(clockPage.selectedDeviceId(), last);
        clockPage.priorityDialog()->hide();

        // Left for another page: the row widgets go, the texts stay.
        netPage.hide();
        clockPage.hide();
        QTRY_COMPARE_WITH_TIMEOUT(built(), 0, WaitLimits::generousMs());
        QCOMPARE(netPage.row(kDevices - 1)->text("lab_elapsedtime"), QStringLiteral("1:5:3"));
        QCOMPARE(clockPage.row(kDevices - 1)->tipButton()->toolTip(), warning);
    }

    // Rows are reused by index: removing a device moves the ones after it up a row, and each
    // warning must move with its device, not stay on the row.
    void warningsFollowTheirDeviceWhenRowsMove()
    {
        DispatchFixture net;
        constexpr int kTen = 10;
        for (int i = 0; i < kTen; ++i)
            DispatchFixture::addDevice(manyId(i), QStringLiteral("192.0.2.%1").arg(10 + i),
                                       {{"name", QStringLiteral("Box %1").arg(i)}, {"pFrameNum", "12"}});
        NetStateForm netPage;
        ClockForm clockPage;
        netPage.refreshData();
        clockPage.refreshData();
        const QString removed = manyId(5);
        const QString warned = manyId(6);
        const QString warning = QStringLiteral("Box 6 communication is abnormal");
        netPage.showDeviceTips(warned, 0, true, warning);
        clockPage.showDeviceTips(warned, 1, true, warning);
        for (int i = 0; i < kTen; ++i) {
            QVERIFY(netPage.row(i));
            QVERIFY(clockPage.row(i));
        }
        QVERIFY(!netPage.row(6)->tipButton()->isHidden());

        QVERIFY(g_deviceRegistry->removeDevDetail(removed));
        netPage.refreshData();
        clockPage.refreshData();
        for (int i = 0; i < kTen - 1; ++i) {
            const QString id = manyId(i < 5 ? i : i + 1);
            NetStateItemForm *netRow = netPage.row(i);
            ClockItemForm *clockRow = clockPage.row(i);
            QCOMPARE(netRow->text("lab_devId"), id);
            QCOMPARE(clockRow->text("lab_devId"), id);
            const bool shows = id == warned;
            QCOMPARE(!netRow->tipButton()->isHidden(), shows);
            QCOMPARE(!clockRow->tipButton()->isHidden(), shows);
            QCOMPARE(netRow->tipButton()->toolTip(), shows ? warning : QString());
            QCOMPARE(clockRow->tipButton()->toolTip(), shows ? warning : QString());
        }

        // Withdrawn, it leaves the device's new row.
        netPage.showDeviceTips(warned, 0, false, QString());
        clockPage.showDeviceTips(warned, 0, false, QString());
        QVERIFY(netPage.row(5)->tipButton()->isHidden());
        QVERIFY(clockPage.row(5)->tipButton()->isHidden());
    }

    void levelPageBuildsOnlyTheRowsInView()
    {
        DispatchFixture net;
        addManyDevices();
        DevVolumeForm page;
        page.resize(1000, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page, WaitLimits::generousMs()));
        page.slot_updateVolume();
        QCOMPARE(page.shownDeviceIds().size(), kDevices);
        QCOMPARE(net.sent().size(), 4 * kDevices);
        QListWidget *list = page.listWidget();
        QTRY_VERIFY_WITH_TIMEOUT(list->itemWidget(list->item(0)), WaitLimits::generousMs());
        QVERIFY(page.findChildren<DevVolumeItemForm *>().size() <= 20);
        // A reply for a row out of view shows once it is scrolled to.
        page.handleMessage(QStringLiteral(R"({"ops":"getAllNetLevel","inOrOut":"1","result":"succ",)"
                                          R"("devId":"%1","arr":["-3","-inf"]})")
                               .arg(manyId(kDevices - 1)));
        QVERIFY(!list->itemWidget(list->item(kDevices - 1)));
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        QTRY_VERIFY_WITH_TIMEOUT(list->itemWidget(list->item(kDevices - 1)), WaitLimits::generousMs());
        QVERIFY(page.findChildren<DevVolumeItemForm *>().size() <= 40);
        auto *last = qobject_cast<DevVolumeItemForm *>(list->itemWidget(list->item(kDevices - 1)));
        QCOMPARE(last->label("lab_devName")->text(), QStringLiteral("Box 119"));
        QCOMPARE(last->label("lab_netout")->text(), QStringLiteral("-3/-"));
        QVERIFY(last->label("lab_netin")->text().isEmpty());
        page.hide();
        QTRY_COMPARE_WITH_TIMEOUT(page.findChildren<DevVolumeItemForm *>().size(), 0,
                                  WaitLimits::generousMs());
    }

    void offlineRowsAndPriorityEditChangeTheProject()
    {
        DispatchFixture net;
        g_workMode = 3;
        OfflineData::destroyInstance();
        auto *kvr = new Device_t;
        kvr->devId = QStringLiteral("KVR208-1");
        kvr->devName = QStringLiteral("Desk");
        kvr->model = QStringLiteral("kvr208");
        kvr->oemModel = QStringLiteral("KVR208");
        kvr->ptpPriority = 300; // shown as it is offline
        kvr->pFrameNum = 0;     // an archive without frame count
        auto *card = new Device_t;
        card->devId = QStringLiteral("VPX-1");
        card->model = QStringLiteral("vPcmDock");
        card->ucastRouteList.append(new OfflineUcastRoute{QStringLiteral("KVR208-1"), 0, 0});
        OfflineData::instance()->insertDevice(kvr, 0);
        OfflineData::instance()->insertDevice(card, 1);

        ClockForm clock;
        QSignalSpy requests(&clock, &ClockForm::sendChangedata);
        clock.refreshOfflineData();
        QCOMPARE(clock.shownDeviceIds(), (QStringList{"KVR208-1", "VPX-1"}));
        QCOMPARE(clock.row(0)->text("lab_ip"), QStringLiteral("——"));
        QCOMPARE(clock.row(0)->text("lab_sync"), QStringLiteral("——"));
        QCOMPARE(clock.row(0)->text("lab_priority"), QStringLiteral("300"));
        QCOMPARE(clock.row(0)->text("lab_model"), QStringLiteral("KVR208"));
        QCOMPARE(clock.row(1)->text("lab_bandwith"), QStringLiteral("0.0/0.0 Mbps"));
        QVERIFY(clock.row(1)->editButton()->isHidden());
        clock.show();
        clock.row(0)->editButton()->click();
        clock.priorityDialog()->lineEdit()->setText(QStringLiteral("12"));
        clock.priorityDialog()->findChild<QPushButton *>(QStringLiteral("ok_bt"))->click();
        QCOMPARE(kvr->ptpPriority, 12);
        QCOMPARE(clock.row(0)->text("lab_priority"), QStringLiteral("12"));
        QVERIFY(requests.isEmpty());

        NetStateForm page;
        net.clearSent();
        page.refreshOfflineData();
        QCOMPARE(page.shownDeviceIds(), (QStringList{"KVR208-1", "VPX-1"}));
        QCOMPARE(page.row(0)->text("lab_type"), QStringLiteral("KVR208"));
        QCOMPARE(page.row(0)->text("lab_packettime"), QStringLiteral("0.25ms"));
        QCOMPARE(page.row(0)->text("lab_version"), QStringLiteral("——"));
        QCOMPARE(page.row(1)->text("lab_version"), QStringLiteral("NA"));
        QVERIFY(net.sent().isEmpty());
        OfflineData::destroyInstance();
        g_workMode = 0;
    }
};

QTEST_MAIN(TestOverviewPages)
#include "tst_overviewpages.moc"
