/*
 * Drives the matrix mixer page through its own widgets and checks the results in the controls, in
 * the configuration object and in what is handed to the network. A typical case puts a device
 * record in the global registry, builds a configuration, binds a page to both with initUI() and
 * refreshData(), then clicks controls or feeds JSON replies to handleMessage(). The model is
 * indexed rows()[output][input], while crossButton() and crossEdit() take the input first and
 * count from the top left of the scrolled window. Work mode, language and registry are global
 * state shared by all cases, and the configuration must outlive the page or be released from it
 * first.
 */
#include "app/appglobals.h"
#include "core/appmode.h"
#include "core/deviceaddress.h"
#include "core/devicesend.h"
#include "core/deviceregistry.h"
#include "dispatchfixture.h"
#include "dsp/mixer/core/matrixbatch.h"
#include "dsp/mixer/dspmatrixform.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/model/matrixnodedata.h"
#include "platform/fontsubstitutes.h"
#include "pvo_lib/libhooks.h"
#include "shell/informationdialog.h"
#include "shell/mysnackbar.h"
#include "shell/notsentnotice.h"
#include "screenscales.h"
#include "waitlimits.h"

#include <QCheckBox>
#include <QLabel>
#include <QTranslator>
#include <QDoubleSpinBox>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QtTest>

#include <memory>

namespace {

// Needs at least 6 inputs and 2 outputs, because the USB and network counts are what remains after
// the fixed ones. config(30, 30) gives inputs 2 + 4 + 24 and outputs 2 + 28; config(8, 4) gives
// inputs 2 + 4 + 2 and outputs 2 + 2.
std::unique_ptr<CDeviceDspData> config(int inputs, int outputs)
{
    auto d = std::make_unique<CDeviceDspData>();
    d->deviceInfo()->chNumIn = inputs;
    d->deviceInfo()->chNumOut = outputs;
    // The totals are set first, as the channels are built from the device information; the split
    // into kinds follows.
    d->buildDefaultChannels();
    d->setI2sChInNum(2);
    d->setNetChInNum(4);
    d->setUsbChInNum(inputs - 6);
    d->setI2sChOutNum(2);
    d->setNetChOutNum(outputs - 2);
    return d;
}

// Stores a record that initUI() can find by its id. The version decides which controls the page
// offers. Records are not removed between cases, so cases mostly use ids of their own.
void addRecord(const QString &devId, const QString &version)
{
    s_dev_detail d;
    d.devId = devId;
    // All records share this address. The cases that announce another device at the same address
    // rely on that to take it away from the record under test.
    d.ip = QHostAddress(QStringLiteral("192.0.2.31")).toIPv4Address();
    d.model = QStringLiteral("kvr208");
    d.devModel = d.model;
    d.version = version;
    d.phyRxChNameList = QStringList{"mic1", "mic2"};
    d.rxChNameList = QStringList{"net1", "net2", "net3", "net4"};
    d.phyTxChNameList = QStringList{"line1", "line2"};
    d.txChNameList = QStringList{"tx1"};
    g_deviceRegistry->insertDevDetail(d);
}

// Replies reach the page as text, so the objects built in the cases are serialised the way a
// datagram would carry them.
QString text(const QJsonObject &o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// Colour found in the style sheet of a routed crosspoint. It is matched as plain text, so a change
// in the spacing or notation of the page's style breaks these checks.
const char *const kOn = "rgba(0, 98, 255, 1)";

} // namespace

class TstMatrixPage : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each case and each data row, so a case that switched to mode 3 does not leave
    // the next one offline.
    void init() { g_workMode = 0; }

    // Covers the scrolled window: 12 inputs by 23 outputs fit, so a 30 x 30 matrix leaves 30 - 12
    // = 18 vertical and 30 - 23 = 7 horizontal steps.
    void windowAndReplies()
    {
        addRecord(QStringLiteral("M1"), QStringLiteral("10.0.0"));
        auto data = config(30, 30);
        DspMatrixForm page;
        page.initLock();
        page.initUI(QStringLiteral("M1"));
        page.refreshData(data.get());
        QCOMPARE(page.verScrollBar()->maximum(), 18);
        QCOMPARE(page.horScrollBar()->maximum(), 7);
        QVERIFY(!page.verScrollBar()->isHidden());
        QVERIFY(!page.resetButton()->isHidden()); // "10.0.0" compares as a number, above 3.1.0
        QVERIFY(!page.crossEdit(0, 0)->isHidden());
        page.horScrollBar()->setValue(5);
        // Crosspoint buttons keep the name of their place in the window after scrolling, whereas
        // the gain-share box is renamed to the output it now stands for, here 5.
        QCOMPARE(page.crossButton(0, 0)->objectName(), QStringLiteral("bt:inIndex:0:outIndex:0"));
        QVERIFY(page.findChild<QObject *>(QStringLiteral("checkBox:5")));
        // The numbers travel as strings. With the bar at 5, output 5 is the first column shown, so
        // this reply must land in column 0 of the window.
        QJsonObject reply{{"ops", "getMatrix"}, {"result", "succ"}, {"outIndex", "5"}, {"uiTag", "dspUiTag"}};
        // A mute of 0 means routed: input 0 comes on and input 1 stays off.
        reply.insert(QStringLiteral("muteArr"), QJsonArray{"0", "1"});
        reply.insert(QStringLiteral("gainArr"), QJsonArray{"4", "52"});
        page.handleMessage(text(reply));
        QVERIFY(data->getMatrix()->rows()[5][0].isOn());
        QVERIFY(page.crossButton(0, 0)->styleSheet().contains(QLatin1String(kOn)));
        // Gain code 52 stands for -1 dB, and it belongs to input 1, the second element of the
        // array.
        QCOMPARE(page.crossEdit(1, 0)->text(), QStringLiteral("-1"));
        // Out-of-range replies change nothing.
        reply.insert(QStringLiteral("outIndex"), QStringLiteral("99"));
        page.handleMessage(text(reply));
        page.handleMessage(QStringLiteral("{not json"));
        // Jump: out of range keeps the window; in range moves it.
        page.jumpInEdit()->setText(QStringLiteral("31"));
        page.on_jump_in_le_returnPressed();
        // There are 30 inputs, so 31 is refused and the bar stays where it was.
        QCOMPARE(page.verScrollBar()->value(), 0);
        page.jumpInEdit()->setText(QStringLiteral("30"));
        page.on_jump_in_le_returnPressed();
        // Input 30 has index 29, past the end of the bar, so the position is held to 18 and inputs
        // 19 to 30 fill the window.
        QCOMPARE(page.verScrollBar()->value(), 18);
    }

    // Each output's header names its controls (its Set 0 button, the gain-share box) and, as
    // the crosspoints' gains, shows them whole at the 1920 x 1080 and 1366 x 768 scalings, in both
    // languages.
    void headersAndGainsShowWhole_data()
    {
        ScreenScales::addRows();
    }

    // Measures text against the room the style really gives it, rather than comparing widget
    // sizes, so text that would be cut off at a given scale fails the case.
    void headersAndGainsShowWhole()
    {
        QFETCH(double, scale);
        QFETCH(bool, chinese);
        // Comes before the page, whose texts are compared below with the ones of this language.
        const ScaledScreen screen(scale, chinese);
        QVERIFY(screen.textsLoaded());
        addRecord(QStringLiteral("M1"), QStringLiteral("10.0.0"));
        auto data = config(30, 30);
        {
            DspMatrixForm page;
            page.initLock();
            page.initUI(QStringLiteral("M1"));
            page.refreshData(data.get());
            page.show();
            // Geometry is read only after the window is exposed, when the layouts have given the
            // widgets their final sizes.
            QVERIFY(QTest::qWaitForWindowExposed(&page));
            auto *set0 = page.findChild<QPushButton *>(QStringLiteral("0")); // named after its output
            auto *share = page.findChild<QLabel *>(QStringLiteral("shareLabel:0"));
            QVERIFY(set0 && share);
            QCOMPARE(set0->text(), chinese ? QStringLiteral("置0") : QStringLiteral("Set 0"));
            QCOMPARE(share->text(), chinese ? QStringLiteral("增益共享") : QStringLiteral("Gain sharing"));
            QVERIFY(set0->isVisible() && share->isVisible());
            QStyleOptionButton button;
            // initFrom() copies the rectangle, state and font metrics but not the caption, which
            // is why the text is set separately.
            button.initFrom(set0);
            button.text = set0->text();
            const QRect set0Room = set0->style()->subElementRect(QStyle::SE_PushButtonContents, &button, set0);
            QVERIFY2(set0->fontMetrics().horizontalAdvance(set0->text()) <= set0Room.width() &&
                         set0->fontMetrics().height() <= set0Room.height(),
                     qPrintable(QStringLiteral("%1 px high text in %2").arg(set0->fontMetrics().height()).arg(set0Room.height())));
            // The label wraps, so its text is laid out at the label's own width with 1000 px of
            // height to spare. The result is the height the wrapped lines need, which is then held
            // against the label's contents.
            const QRect needs = share->fontMetrics().boundingRect(
                QRect(0, 0, share->width(), 1000), Qt::AlignCenter | Qt::TextWordWrap, share->text());
            QVERIFY2(needs.width() <= share->contentsRect().width() && needs.height() <= share->contentsRect().height(),
                     qPrintable(QStringLiteral("%1x%2 in %3x%4")
                                    .arg(needs.width()).arg(needs.height())
                                    .arg(share->contentsRect().width()).arg(share->contentsRect().height())));
            QLineEdit *gain = page.crossEdit(0, 0);
            gain->setText(QStringLiteral("-72.75")); // the widest a gain shows
            // Where the line edit draws the digits: its line centred in its contents.
            const QFontMetrics fm = gain->fontMetrics();
            QStyleOptionFrame frame;
            frame.initFrom(gain);
            frame.rect = gain->rect();
            frame.lineWidth = gain->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, gain);
            // The edit's text area: inside its frame, less the 2 px it keeps on each side.
            const QRect room = gain->style()
                                   ->subElementRect(QStyle::SE_LineEditContents, &frame, gain)
                                   .adjusted(2, 1, -2, -1);
            // Adding 1 before halving rounds an odd remainder up. With a room of 20 px from top 3,
            // a font height of 15 and an ascent of 12, the baseline is 3 + (20 - 15 + 1) / 2 + 12
            // = 18.
            const int baseline = room.top() + (room.height() - fm.height() + 1) / 2 + fm.ascent();
            // tightBoundingRect() is relative to the baseline, with a negative top, so it is moved
            // down to where the line is drawn.
            const QRect digits = fm.tightBoundingRect(gain->text()).translated(0, baseline);
            // The width is checked by the advance but the height by the ink of the digits. A font
            // line taller than the room still passes as long as no digit is clipped.
            QVERIFY2(fm.horizontalAdvance(gain->text()) <= room.width() && digits.top() >= room.top() &&
                         digits.bottom() <= room.bottom(),
                     qPrintable(QStringLiteral("digits from %1 to %2 in %3 to %4")
                                    .arg(digits.top()).arg(digits.bottom()).arg(room.top()).arg(room.bottom())));
        }
    }

    // A page shorter than the 1920 x 1080 layout keeps the output scroll bar whole inside it.
    void outputBarStaysInsideAShortPage()
    {
        addRecord(QStringLiteral("M1"), QStringLiteral("10.0.0"));
        auto data = config(30, 30);
        QWidget window;
        window.resize(1400, 600);
        // As a child at the window's origin the page becomes visible together with the window and
        // needs no show() of its own.
        DspMatrixForm page(&window);
        page.initLock();
        page.initUI(QStringLiteral("M1"));
        page.refreshData(data.get());
        page.resize(window.size());
        window.show();
        QVERIFY(page.horScrollBar()->isVisible());
        const QRect bar = page.horScrollBar()->geometry();
        // QRect::bottom() is the last pixel row inside the rectangle, so in a window 600 px high
        // 599 passes and 600 fails.
        QVERIFY2(bar.bottom() < window.height(), qPrintable(QString::number(bar.bottom())));
        // A bar squeezed to nothing would satisfy the check above, hence the minimum height.
        QVERIFY(bar.height() > 1);
    }

    // The reset button and the gain fields appear for versions strictly above 3.1.0. An empty
    // version counts as too old, and 10.0.0 guards against comparing as text, where it would sort
    // before 3.1.
    void versionGates_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("shown");
        QTest::newRow("3.1") << "3.1" << false;
        QTest::newRow("3.1.0") << "3.1.0" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("3.1.1") << "3.1.1" << true;
        QTest::newRow("10.0.0") << "10.0.0" << true;
    }
    void versionGates()
    {
        QFETCH(QString, version);
        QFETCH(bool, shown);
        // Each row writes the same id again with its own version, so the page has to go by the
        // record stored last.
        addRecord(QStringLiteral("M2"), version);
        auto data = config(8, 4);
        DspMatrixForm page;
        page.initUI(QStringLiteral("M2"));
        page.refreshData(data.get());
        QCOMPARE(!page.resetButton()->isHidden(), shown);
        QCOMPARE(!page.crossEdit(0, 0)->isHidden(), shown);
        // 8 x 4 fits the window, so there is nothing to scroll.
        QVERIFY(page.verScrollBar()->isHidden());
        // The button for place 8 exists even with 8 inputs, whose last index is 7; places beyond
        // the matrix are hidden, not missing.
        QVERIFY(page.crossButton(8, 0)->isHidden());
    }

    // With no device behind the page, edits go straight into the configuration: no reply has to
    // arrive before the model is checked.
    void offlineEdits()
    {
        g_workMode = 3;
        auto data = config(8, 4);
        DspMatrixForm page;
        page.setOfflineDev(nullptr);
        page.refreshData(data.get());
        page.crossButton(1, 2)->click();
        QVERIFY(data->getMatrix()->rows()[2][1].isOn());
        // Points the gain box at input 1, output 2; the value set next goes to that crosspoint.
        page.selectEdit(1, 2);
        // Gains move in half decibels: -3.3 is 0.2 from -3.5 and 0.3 from -3.0, so -3.5 is stored.
        page.gainSpinBox()->setValue(-3.3);
        QCOMPARE(data->getMatrix()->rows()[2][1].getGainDb(), -3.5f);
        page.clearButton()->click();
        QVERIFY(!data->getMatrix()->rows()[2][1].isOn());
        page.gainShareButton()->click();
        // Output 3 is the last of four, which shows that the button reached the end of the list.
        QVERIFY(data->getMatrix()->modeAt(3));
    }

    // The device's address taken by another device: a change on the page leaves nothing, the
    // page says so, and its controls show the device's values again (no pending look left).
    void changeNotSentIsToldAndUndone_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("crosspoint") << "cross";
        QTest::newRow("crosspoint gain") << "gain";
        QTest::newRow("gain share") << "share";
        QTest::newRow("output to 0 dB") << "set0";
        QTest::newRow("clear all") << "clear";
        QTest::newRow("reset all") << "reset";
        QTest::newRow("share all") << "shareAll";
    }
    // Each row makes one change by its own control, then the same checks follow: no batch running,
    // nothing sent, the notice shown, the controls as before and the configuration unchanged.
    void changeNotSentIsToldAndUndone()
    {
        QFETCH(QString, change);
        DispatchFixture fixture;
        // The notice is compared with its English text below, so the language is fixed here.
        g_isChinese = false;
        addRecord(QStringLiteral("MQ"), QStringLiteral("10.0.0"));
        auto data = config(8, 4);
        // A gain other than the -3.5 dB set later, so the gain row really changes something and a
        // value not put back would show.
        data->getMatrix()->rows()[2][1].setGainDb(-6.0f);
        DspMatrixForm page;
        page.initLock();
        page.initUI(QStringLiteral("MQ"));
        page.refreshData(data.get());
        // Must come before the announcement and before the snapshot: it binds the gain box to the
        // crosspoint, whose value is part of what is compared.
        page.selectEdit(1, 2);
        // The other device claims the record's address, after which no current address is left for
        // MQ; the next line proves this, so that a silent page is not mistaken for a refused
        // change.
        DispatchFixture::announce(QStringLiteral("INTRUDER"), QStringLiteral("192.0.2.31"));
        QCOMPARE(DeviceAddress::current(QStringLiteral("MQ")), 0u);
        auto *box = page.findChild<QCheckBox *>(QStringLiteral("checkBox:2"));
        auto *set0 = page.findChild<QPushButton *>(QStringLiteral("2"));
        QVERIFY(box && set0);
        // Gathers the five things a change could leave altered. It reads the widgets afresh at
        // each call, so one call before and one after the change can be compared directly.
        const auto shown = [&] {
            return QStringList{page.crossButton(1, 2)->styleSheet(), page.crossEdit(1, 2)->text(),
                               QString::number(page.gainSpinBox()->value()),
                               QString::number(box->isChecked()), page.gainShareButton()->text()};
        };
        const QStringList before = shown();
        const QString configBefore = data->toJson();
        // Drops what loading the page may have sent, so the emptiness checked later speaks for the
        // change alone.
        fixture.clearSent();

        if (change == QLatin1String("cross"))
            page.crossButton(1, 2)->click();
        else if (change == QLatin1String("gain"))
            page.gainSpinBox()->setValue(-3.5);
        else if (change == QLatin1String("share"))
            box->click();
        else if (change == QLatin1String("set0"))
            set0->click();
        else if (change == QLatin1String("clear"))
            page.clearButton()->click();
        else if (change == QLatin1String("reset"))
            page.resetButton()->click();
        else
            page.gainShareButton()->click();

        QVERIFY(!page.batchRunner()->isRunning());
        QVERIFY(fixture.sent().isEmpty());
        QCOMPARE(page.findChild<MySnackbar *>()->button()->text(), QStringLiteral("Not connected, not sent"));
        QCOMPARE(shown(), before);
        QVERIFY(!page.crossButton(1, 2)->styleSheet().contains(QLatin1String("yellow")));
        // Comparing the whole configuration as JSON also catches a change that went to a wrong
        // crosspoint or output.
        QCOMPARE(data->toJson(), configBefore);
    }

    // A crosspoint's change that left the page but waited for a busy network, then given up as
    // the device moved: the send path tells the page that made it, and the crosspoint shows the
    // device's value again instead of its pending look.
    void changeGivenUpLaterShowsTheDeviceValue_data()
    {
        QTest::addColumn<bool>("on");
        QTest::newRow("routed crosspoint") << true;
        QTest::newRow("cut crosspoint") << false;
    }
    // Follows one click through three stages: handed to the network, shown as pending, then given
    // up. Both starting states are tried, so restoring a fixed look instead of the model's value
    // would fail one row.
    void changeGivenUpLaterShowsTheDeviceValue()
    {
        QFETCH(bool, on);
        DispatchFixture fixture;
        g_isChinese = false;
        addRecord(QStringLiteral("MG"), QStringLiteral("10.0.0"));
        // A guarded pointer: it turns null by itself if the object it points to is destroyed.
        QPointer<QObject> madeBy;
        int handed = 0;
        // Stands in for the socket. It counts the datagrams, notes which page is recorded as the
        // sender while the call runs, and returns the full length so that the send counts as done.
        setSendUdpHook([&](const char *, int length, uint32_t, uint16_t) {
            ++handed;
            if (const DeviceSend::Sending *s = DeviceSend::sending())
                madeBy = s->page;
            return length;
        });
        auto data = config(8, 4);
        data->getMatrix()->rows()[2][1].setOn(on);
        DspMatrixForm page;
        page.initLock();
        page.initUI(QStringLiteral("MG"));
        page.refreshData(data.get());
        // Taken before the click, because afterwards the button carries the yellow pending look.
        const QString deviceLook = page.crossButton(1, 2)->styleSheet();
        page.crossButton(1, 2)->click();
        QCOMPARE(handed, 1);
        QVERIFY(page.crossButton(1, 2)->styleSheet().contains(QLatin1String("yellow")));
        // What the receive thread reports when it gives the datagram up.
        NotSentNotice notice;
        notice.addDevice(QStringLiteral("MG"), madeBy, true);
        // The notice takes effect through the event loop, so the look is polled until it changes
        // or the time limit ends.
        QTRY_VERIFY_WITH_TIMEOUT(!page.crossButton(1, 2)->styleSheet().contains(QLatin1String("yellow")),
                                 WaitLimits::generousMs());
        QCOMPARE(page.crossButton(1, 2)->styleSheet(), deviceLook);
        QCOMPARE(data->getMatrix()->rows()[2][1].isOn(), on);
        QCOMPARE(madeBy.data(), static_cast<QObject *>(&page));
        // Dialogs left open are top-level widgets without an owner in this case; they are deleted
        // here so they do not stay open into later ones. The loop walks a list returned by value,
        // so deleting does not disturb it.
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (qobject_cast<InformationDialog *>(w))
                delete w;
        }
    }

    // A clear of the whole matrix whose device loses its address after the first pass: the passes
    // stop, and the page says that the rest was not sent, not that the device failed to confirm.
    void batchCutShortSaysTheRestWasNotSent()
    {
        DispatchFixture fixture;
        addRecord(QStringLiteral("MB"), QStringLiteral("10.0.0"));
        auto data = config(8, 4);
        // Every crosspoint is routed, so clearing has work to do on all four outputs.
        for (auto &row : data->getMatrix()->rows())
            for (MatrixCell &c : row)
                c.setOn(true);
        DspMatrixForm page;
        page.initUI(QStringLiteral("MB"));
        page.refreshData(data.get());
        page.clearButton()->click();
        // The batch must still be running when the address goes, otherwise the case would test an
        // ordinary finish.
        QVERIFY(page.batchRunner()->isRunning());
        // The first pass is under way on the pool; whatever of it has not left yet goes nowhere.
        DispatchFixture::announce(QStringLiteral("INTRUDER"), QStringLiteral("192.0.2.31"));
        QTRY_VERIFY_WITH_TIMEOUT(!page.batchRunner()->isRunning(), WaitLimits::generousMs());
        // The expected text goes through translate() with the page's context, so the check holds
        // whichever language is loaded.
        QCOMPARE(page.findChild<MySnackbar *>()->button()->text(),
                 QCoreApplication::translate("DspMatrixForm", "只完成了一部分：设备已断开，其余更改未发送"));
    }

    // A live device's page still open in offline mode: a change is neither sent nor applied,
    // the page says so, and its controls show the device's values again.
    void liveDevicePageInOfflineMode_data() { changeNotSentIsToldAndUndone_data(); }
    // Unlike offlineEdits(), the page here was bound to a live device, so its edits must be
    // refused and not written to the configuration.
    void liveDevicePageInOfflineMode()
    {
        QFETCH(QString, change);
        DispatchFixture fixture;
        addRecord(QStringLiteral("MO"), QStringLiteral("10.0.0"));
        auto data = config(8, 4);
        data->getMatrix()->rows()[2][1].setGainDb(-6.0f);
        DspMatrixForm page;
        page.initLock();
        page.initUI(QStringLiteral("MO"));
        page.refreshData(data.get());
        page.selectEdit(1, 2);
        auto *box = page.findChild<QCheckBox *>(QStringLiteral("checkBox:2"));
        auto *set0 = page.findChild<QPushButton *>(QStringLiteral("2"));
        QVERIFY(box && set0);
        const auto shown = [&] {
            return QStringList{page.crossButton(1, 2)->styleSheet(), page.crossEdit(1, 2)->text(),
                               QString::number(page.gainSpinBox()->value()),
                               QString::number(box->isChecked()), page.gainShareButton()->text()};
        };
        const QStringList before = shown();
        const QString configBefore = data->toJson();
        // Switched after the page was loaded and the snapshot taken; set earlier, the page would
        // not have been opened as a live one.
        g_workMode = 3;
        fixture.clearSent();

        if (change == QLatin1String("cross"))
            page.crossButton(1, 2)->click();
        else if (change == QLatin1String("gain"))
            page.gainSpinBox()->setValue(-3.5);
        else if (change == QLatin1String("share"))
            box->click();
        else if (change == QLatin1String("set0"))
            set0->click();
        else if (change == QLatin1String("clear"))
            page.clearButton()->click();
        else if (change == QLatin1String("reset"))
            page.resetButton()->click();
        else
            page.gainShareButton()->click();

        QVERIFY(!page.batchRunner()->isRunning());
        QVERIFY(fixture.sent().isEmpty());
        // This message is looked up in the context of DspChannelPage, not of the matrix page; with
        // the wrong context translate() would return the source text.
        QCOMPARE(page.findChild<MySnackbar *>()->button()->text(),
                 QCoreApplication::translate("DspChannelPage", "离线模式下不能改动在线设备"));
        QCOMPARE(shown(), before);
        QCOMPARE(data->toJson(), configBefore);
    }

    // Destroys the page in the middle of a clear. The page sits in a unique_ptr so that the case
    // chooses the moment.
    void closeDuringClear()
    {
        addRecord(QStringLiteral("M3"), QStringLiteral("3.2"));
        auto data = config(30, 30);
        for (auto &row : data->getMatrix()->rows())
            for (MatrixCell &c : row)
                c.setOn(true);
        auto page = std::make_unique<DspMatrixForm>();
        page->initUI(QStringLiteral("M3"));
        page->refreshData(data.get());
        page->clearButton()->click();
        QVERIFY(page->batchRunner()->isRunning());
        // Runs the event loop briefly so the pass gets going before the page is destroyed.
        QTest::qWait(5);
        page.reset(); // no reply ever came; the pass ends with the page
        // The configuration goes after the page, because the page and its pass were working on it.
        data.reset();
        // Gives work queued by the pass a chance to arrive when both objects are gone; a late
        // access would show up here.
        QTest::qWait(50);
    }

    // The window deletes its configuration before the page goes: a hover that reaches the
    // page afterwards (widgets hidden under the mouse while torn down) touches nothing.
    void hoverAfterConfigurationDeleted()
    {
        addRecord(QStringLiteral("M5"), QStringLiteral("3.2"));
        auto data = config(30, 30);
        data->getMatrix()->rows()[2][1].setOn(true);
        DspMatrixForm page;
        page.initUI(QStringLiteral("M5"));
        page.refreshData(data.get());
        // sendEvent() does not take ownership, so one event on the stack can serve both sends.
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(page.crossButton(1, 4), &enter);
        // Has to come before the configuration is deleted: it makes the page drop its pointer,
        // which reads null afterwards.
        page.releaseData();
        data.reset();
        QVERIFY(!page.dspData());
        QCoreApplication::sendEvent(page.crossButton(3, 3), &enter);
        page.handleMessage(QStringLiteral("{\"ops\":\"setMatrixMute\",\"result\":\"succ\",\"outIndex\":\"2\","
                                          "\"inIndex\":\"1\",\"mute\":\"1\"}"));
        // Hover, reply and clear are the three ways in that are tried without a configuration.
        page.on_clearBt_clicked();
    }

    // Behind another page the matrix takes loads and replies into the model only; opened, it
    // shows the last configuration with what the replies changed. A whole-matrix pass ends with
    // the configuration it was started on, and one can run on the new one once the page is open.
    void hiddenPageDrawsWhenOpened_data()
    {
        QTest::addColumn<bool>("windowShown");
        QTest::addColumn<bool>("openedBefore");
        QTest::newRow("window not shown") << false << false;
        QTest::newRow("window shown") << true << false;
        QTest::newRow("opened before the loads") << true << true;
    }
    // Loads two configurations into a page that is not the current one and checks the model first,
    // then the widgets once the page is opened. The first has all crosspoints routed and the last
    // only two, so anything left over from the first is visible.
    void hiddenPageDrawsWhenOpened()
    {
        QFETCH(bool, windowShown);
        QFETCH(bool, openedBefore);
        addRecord(QStringLiteral("M6"), QStringLiteral("3.2"));
        auto first = config(30, 30);
        for (auto &row : first->getMatrix()->rows())
            for (MatrixCell &c : row)
                c.setOn(true);
        auto last = config(8, 4);
        last->getMatrix()->rows()[2][1].setOn(true);
        last->getMatrix()->rows()[3][7].setOn(true);
        // Declared after both configurations, so it is destroyed before them and takes the pages
        // it owns along.
        QStackedWidget window;
        window.resize(1920, 900);
        // The first widget added becomes the current one, which leaves the matrix page hidden
        // until it is chosen.
        auto *diagram = new QWidget;
        auto *page = new DspMatrixForm;
        window.addWidget(diagram);
        window.addWidget(page);
        page->initUI(QStringLiteral("M6"));
        if (windowShown)
            window.show();
        if (openedBefore) {
            page->refreshData(first.get());
            window.setCurrentWidget(page);
            QVERIFY(!page->verScrollBar()->isHidden());
            page->clearButton()->click();
            QVERIFY(page->batchRunner()->isRunning());
            window.setCurrentWidget(diagram);
        }
        page->refreshData(first.get());
        page->refreshData(last.get());
        // Loading a configuration ended the pass that was clearing the previous one.
        QVERIFY(!page->batchRunner()->isRunning());
        QCOMPARE(page->dspData(), last.get());
        // The crosspoint widgets are made by the first draw, so they are still null unless the
        // page was opened earlier.
        QCOMPARE(page->crossButton(0, 0) != nullptr, openedBefore);
        QVERIFY(page->refreshTimer() && page->refreshTimer()->isActive());

        // Output 0 read while hidden: input 3 routed at -1 dB (code 52), the rest off.
        QJsonObject read{{"ops", "getMatrix"}, {"result", "succ"}, {"outIndex", "0"}, {"uiTag", "dspUiTag"}};
        read.insert(QStringLiteral("muteArr"), QJsonArray{"1", "1", "1", "0", "1", "1", "1", "1"});
        read.insert(QStringLiteral("gainArr"), QJsonArray{"0", "0", "0", "52", "0", "0", "0", "0"});
        page->handleMessage(text(read));
        page->handleSignal(3, 0, true); // a lamp of widgets not shown: nothing to light
        QVERIFY(last->getMatrix()->rows()[0][3].isOn());

        window.setCurrentWidget(page);
        QVERIFY(page->verScrollBar()->isHidden());
        QVERIFY(page->horScrollBar()->isHidden());
        // The hint follows the last configuration, which has 8 inputs, not the first with 30.
        QCOMPARE(page->jumpInEdit()->placeholderText(), QStringLiteral("1-8"));
        QVERIFY(page->crossButton(3, 0)->styleSheet().contains(QLatin1String(kOn)));
        QCOMPARE(page->crossEdit(3, 0)->text(), QStringLiteral("-1"));
        QVERIFY(page->crossButton(1, 2)->styleSheet().contains(QLatin1String(kOn)));
        QVERIFY(page->crossButton(7, 3)->styleSheet().contains(QLatin1String(kOn)));
        // Input 0 is routed to output 0 in the first configuration and off in the last, so this
        // fails if the old drawing remained.
        QVERIFY(!page->crossButton(0, 0)->styleSheet().contains(QLatin1String(kOn)));
        QVERIFY(page->crossButton(8, 0)->isHidden());
        QVERIFY(page->crossButton(0, 4)->isHidden());
        // Shown, a reply draws its crosspoint at once.
        read.insert(QStringLiteral("muteArr"), QJsonArray{"0", "1", "1", "1", "1", "1", "1", "1"});
        page->handleMessage(text(read));
        QVERIFY(page->crossButton(0, 0)->styleSheet().contains(QLatin1String(kOn)));
        QVERIFY(!page->crossButton(3, 0)->styleSheet().contains(QLatin1String(kOn)));
        page->clearButton()->click();
        QVERIFY(page->batchRunner()->isRunning());
        // Ends the pass while the page and its configuration still exist.
        page->stopBatches();
    }

    // TL_SCREENSHOT=<png>: a 30 x 30 matrix with some routes and gains, scrolled to input 3.
    void screenshot()
    {
        // Produces a picture on request and is skipped in a normal run.
        const QString shot = qEnvironmentVariable("TL_SCREENSHOT");
        if (shot.isEmpty())
            QSKIP("set TL_SCREENSHOT=<png>");
        addRecord(QStringLiteral("M4"), QStringLiteral("3.2"));
        auto data = config(30, 30);
        for (int o = 0; o < 30; ++o) {
            data->getMatrix()->rows()[o][o].setOn(true);
            // The modulo wraps the offset at the end: output 28 takes its gain at input (28 + 3) %
            // 30 = 1.
            data->getMatrix()->rows()[o][(o + 3) % 30].setGainDb(-3.5f);
        }
        DspMatrixForm page;
        page.initUI(QStringLiteral("M4"));
        page.resize(1920, 900);
        page.show();
        page.refreshData(data.get());
        page.verScrollBar()->setValue(3);
        page.handleSignal(4, 0, true);
        page.handleSignal(2, 1, true);
        // Leaves time for layout and painting before the page is grabbed.
        QTest::qWait(300);
        // QPixmap takes the image format from the file suffix; an unknown suffix or a path that
        // cannot be written fails the case.
        QVERIFY(page.grab().save(shot));
    }
};

// These cases create widgets, so the runner must set up a full QApplication.
QTEST_MAIN(TstMatrixPage)
#include "tst_matrixpage.moc"
