// The stream page offline: it opens on the multicast tab without overlays or dialogs, creation
// adds the stream to the device and the project, and deletion leaves the view and the project in
// agreement, also when a row's stream has gone from the project meanwhile. And the small views:
// the chooser's scrolling keeps the checks, the detail view of an offline stream, centerInParent.

#include "app/appglobals.h"
#include "core/appmode.h"
#include "dialoganswerer.h"
#include "offline/offlinedata.h"
#include "routing/centerinparent.h"
#include "routing/formmcast.h"
#include "routing/formstream.h"
#include "routing/mcastwidget.h"
#include "routing/stream.h"
#include "shell/customlistwidget.h"
#include "shell/myverticalscrollbar.h"
#include "waitlimits.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QtTest>

namespace {

// Builds a device whose transmit channels are named from 1: chNumTx 8 gives "tx1" to "tx8". The
// pointer goes to the project and comes back to the test, which reads through it and never deletes
// it.
Device_t *addDevice(const QString &id, int chNumTx)
{
    auto *d = new Device_t;
    d->devId = id;
    d->devName = id + QStringLiteral(" name");
    d->chNumTx = chNumTx;
    for (int i = 0; i < chNumTx; ++i)
        d->txChNameList << QStringLiteral("tx%1").arg(i + 1);
    // The current count as index puts the new device after those already in the project.
    OfflineData::instance()->insertDevice(d, OfflineData::instance()->deviceCount());
    return d;
}

} // namespace

class TestStreamPage : public QObject
{
    Q_OBJECT

private:
    // Turns each row of the page's list into "name|ip/port", read from the row widget's labels.
    // projectStreams() builds the same form, so the two lists compare directly, order included.
    QStringList rows(const stream &page) const
    {
        QStringList out;
        CustomListWidget *list = page.streamList();
        for (int r = 0; r < list->count(); ++r) {
            auto *f = qobject_cast<FormMcast *>(list->itemWidget(list->item(r)));
            out << f->uiWidgetAt3()->text() + QLatin1Char('|') + f->uiWidgetAt4()->text();
        }
        return out;
    }

    // Same text as rows(), but taken from the project's own stream list, so a difference between
    // view and project shows up as a failed comparison.
    QStringList projectStreams() const
    {
        QStringList out;
        for (const OfflineMcast *m : *OfflineData::instance()->mcastList())
            out << m->mcastName + QLatin1Char('|') + m->ip + QLatin1Char('/') + QString::number(m->port);
        return out;
    }

    // The row is a position in the visible chooser, not a channel number: once the chooser has
    // scrolled, the same row stands for another channel. Setting the state instead of clicking
    // keeps a row that is already ticked as it is.
    void check(stream &page, int row)
    {
        auto *list = page.findChild<CustomListWidget *>(QStringLiteral("listWidget"));
        qobject_cast<FormStream *>(list->itemWidget(list->item(row)))->uiWidgetAt2()->setChecked(true);
    }

    // Fills in the form and presses the create button. It needs four octets and leaves the port
    // box alone, so a test that wants another port sets it before the call. Row 0 is ticked on
    // each call, so a creation never depends on what the one before left checked.
    void create(stream &page, const QString &name, const QStringList &octets)
    {
        page.findChild<QLineEdit *>(QStringLiteral("stream_name_le"))->setText(name);
        const char *boxes[] = {"ip_le_0", "ip_le_1", "ip_le_2", "ip_le_3"};
        for (int i = 0; i < 4; ++i)
            page.findChild<QLineEdit *>(QLatin1String(boxes[i]))->setText(octets.at(i));
        check(page, 0);
        page.findChild<QPushButton *>(QStringLiteral("creat_bt"))->click();
    }

private slots:
    // The globals are set before a page exists. English is chosen because several toasts are
    // compared with literal English texts, and dropping the project keeps devices and streams of
    // one test out of the next.
    void init()
    {
        g_workMode = 3;
        g_isChinese = false;
        OfflineData::destroyInstance();
    }

    // Runs after the test function has returned, so its local page is already destroyed when the
    // project goes.
    void cleanup()
    {
        OfflineData::destroyInstance();
        g_workMode = 1;
    }

    void offlineCreationAndDeletion()
    {
        Device_t *dev = addDevice(QStringLiteral("KVR208-1"), 8);
        // Declared before the page so that it is there when the first dialog appears and outlives
        // the page.
        DialogAnswerer answerer;
        stream page;
        page.copyData(dev->devId);
        QVERIFY(!page.routeDialog());
        QVERIFY(!page.infoDialog());
        QCOMPARE(page.findChild<QStackedWidget *>(QStringLiteral("stackedWidget_stream"))->currentIndex(), 1);
        page.findChild<QRadioButton *>(QStringLiteral("byself_rad_bt"))->click();
        // The message is awaited by polling, since it need not be there when click() returns.
        // Exactly one is expected.
        QTRY_COMPARE_WITH_TIMEOUT(answerer.messages.size(), 1, WaitLimits::generousMs());

        create(page, QStringLiteral("A"), {"239", "1", "1", "1"});
        // The expected text goes through the same translation lookup as the page's, so the
        // comparison holds with or without a loaded translation.
        QCOMPARE(page.lastToast(), QCoreApplication::translate("stream", "创建成功"));
        create(page, QStringLiteral("B"), {"239", "1", "1", "2"});
        create(page, QStringLiteral("C"), {"239", "1", "1", "3"});
        // Refused: the address of A, then a first octet outside the groups.
        create(page, QStringLiteral("D"), {"239", "1", "1", "1"});
        QCOMPARE(page.lastToast(),
                 QStringLiteral("The multicast address conflict with the existing network"));
        create(page, QStringLiteral("D"), {"240", "1", "1", "4"});
        QCOMPARE(page.lastToast(), QStringLiteral("Wrong IP, range: 224.0.0.0~239.255.255.255"));
        // Neither attempt at D left a row. The port is the one the page starts with, because
        // create() does not set it.
        QCOMPARE(rows(page), (QStringList{"A|239.1.1.1/5004", "B|239.1.1.2/5004", "C|239.1.1.3/5004"}));
        QCOMPARE(projectStreams(), rows(page));
        QCOMPARE(dev->mcastList.size(), 3);

        // B's stream leaves the project behind the page's back; deleting A and B still leaves
        // the view showing exactly what the project holds.
        OfflineMcast b = *dev->mcastList.at(1);
        // The argument is a copy, so it stays valid when the device's own entry is deleted on the
        // next line.
        OfflineData::instance()->removeMcast(b);
        // takeAt() only unlinks the pointer, so the entry has to be deleted here. The view is not
        // told and still shows three rows.
        delete dev->mcastList.takeAt(1);
        page.streamList()->setCurrentRow(0);
        // Rows 0 and 1 are A and B, as the view still counts them. B no longer has a stream behind
        // it.
        page.setSelectedRows({0, 1});
        // One prepared answer is enough: deleting two rows asks a single question, which is
        // checked below.
        answerer.answers = {true};
        page.findChild<QPushButton *>(QStringLiteral("send_del_bt_1"))->click();
        QCOMPARE(answerer.questions.size(), 1);
        QCOMPARE(rows(page), QStringList{"C|239.1.1.3/5004"});
        QCOMPARE(projectStreams(), rows(page));
        QCOMPARE(page.streamCount(), 1);
        QCOMPARE(page.findChild<QLabel *>(QStringLiteral("total_lab"))->text(),
                 QCoreApplication::translate("stream", "组播流总数：") + QStringLiteral("1"));
    }

    void offlinePortBeyond16BitsIsRefused()
    {
        Device_t *dev = addDevice(QStringLiteral("KVR208-2"), 2);
        DialogAnswerer answerer;
        stream page;
        page.copyData(dev->devId);
        page.findChild<QRadioButton *>(QStringLiteral("byself_rad_bt"))->click();
        QLineEdit *port = page.findChild<QLineEdit *>(QStringLiteral("port_le"));
        // The box's validator and length limit are lifted so that the text reaches the page's own
        // check unaltered.
        port->setValidator(nullptr);
        port->setMaxLength(6);
        port->setText(QStringLiteral("70000"));
        create(page, QStringLiteral("A"), {"239", "1", "1", "1"});
        QCOMPARE(page.lastToast(), QStringLiteral("Wrong Port, range: 0~65535"));
        QVERIFY(projectStreams().isEmpty());
        // 1023 lies below what the online check accepts, yet the project takes it. The single
        // entry found afterwards also shows that the refused attempt stored nothing.
        port->setText(QStringLiteral("1023"));
        create(page, QStringLiteral("A"), {"239", "1", "1", "1"});
        QCOMPARE(projectStreams(), QStringList{"A|239.1.1.1/1023"});
    }

    // The chooser has 8 rows for 20 channels, so the scroll position runs from 0 to 20 - 8 = 12.
    // refreshData(n) puts channel n in row 0, and a check belongs to the channel, not to the row.
    void chooserScrollKeepsChecks()
    {
        Device_t *dev = addDevice(QStringLiteral("KVR208-3"), 20);
        stream page;
        page.copyData(dev->devId);
        auto *list = page.findChild<CustomListWidget *>(QStringLiteral("listWidget"));
        auto *bar = page.findChild<MyVerticalScrollBar *>(QStringLiteral("verticalScrollBar"));
        QCOMPARE(list->count(), 8);
        QCOMPARE(bar->maximum(), 12);
        check(page, 1);
        page.refreshData(12);
        // Looks the box up afresh on each call, so the test does not rely on a row widget
        // surviving refreshData().
        const auto box = [&](int r) {
            return qobject_cast<FormStream *>(list->itemWidget(list->item(r)))->uiWidgetAt2();
        };
        QCOMPARE(box(0)->objectName(), QStringLiteral("channel_cb:12"));
        // Row 1 now stands for channel 13, which must not inherit the check made on channel 1.
        QVERIFY(!box(1)->isChecked());
        page.refreshData(0);
        QVERIFY(box(1)->isChecked());
        // A click on a row toggles its channel, whatever the row's box is named.
        page.resize(900, 700);
        page.show();
        // The click goes to a position taken from the row's rectangle, so the window has to be
        // exposed and laid out first.
        QVERIFY(QTest::qWaitForWindowExposed(&page, WaitLimits::generousMs()));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          list->visualItemRect(list->item(2)).center());
        QTRY_VERIFY_WITH_TIMEOUT(box(2)->isChecked(), WaitLimits::generousMs());
        page.refreshData(1);
        QVERIFY(box(1)->isChecked()); // channel 2 now shows in row 1
    }

    void offlineDetailView()
    {
        Device_t *dev = addDevice(QStringLiteral("KVR208-4"), 8);
        OfflineMcast m;
        m.mcastName = QStringLiteral("Hall");
        m.ip = QStringLiteral("239.69.10.20");
        m.port = 5004;
        // Channel ids count from 0 and the labels from 1, so 0 and 3 are shown as "out1 out4".
        m.srcChIdArr = {0, 3};
        m.srcDevId = dev->devId;
        OfflineData::instance()->addMcast(m);
        McastWidget w;
        w.setOfflineMcast(QStringLiteral("239.69.10.20"));
        QCOMPARE(w.nameLabel()->text(), QStringLiteral("Hall"));
        QCOMPARE(w.idLabel()->text(), dev->devId);
        QCOMPARE(w.addressLabel()->text(), QStringLiteral("239.69.10.20/5004"));
        QCOMPARE(w.channelLabel()->text(), QStringLiteral("out1 out4"));
        w.setOfflineMcast(QStringLiteral("239.1.1.1")); // not in the project: nothing changes
        QCOMPARE(w.nameLabel()->text(), QStringLiteral("Hall"));
    }

    void centerInParentHalvesTheDifference()
    {
        // The host is declared first so that the child is destroyed first. In the other order the
        // host would delete a child that lives on the stack.
        QWidget host;
        host.resize(701, 400);
        QWidget child(&host);
        child.resize(400, 500);
        centerInParent(&child, &host);
        // Across, (701 - 400) / 2 is 150 with the half pixel dropped. Down, (400 - 500) / 2 is
        // -50: a child taller than its host sticks out equally at both ends.
        QCOMPARE(child.pos(), QPoint(150, -50));
        // The host is never shown, so isVisible() would be false. This asks whether the child
        // would appear together with the host.
        QVERIFY(child.isVisibleTo(&host));
    }
};

// Widgets need a QApplication, which this macro creates. The moc file is included below because
// the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestStreamPage)
#include "tst_streampage.moc"
