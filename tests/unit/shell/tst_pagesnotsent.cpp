// A change the user makes on a page and the send path gives up (its backlog full: the network is
// busy): the user is told in the busy box over the window they are in, naming the device, and the
// control shows the device's value again, whatever the page.

#include "app/appglobals.h"
#include "busysendpath.h"
#include "core/appmode.h"
#include "core/deviceregistry.h"
#include "core/requestdispatcher.h"
#include "core/unansweredchanges.h"
#include "devicewindow/devicewindow.h"
#include "devicewindow/devwin.h"
#include "dispatchfixture.h"
#include "dsp/mixer/channel.h"
#include "dsp/mixer/dspgroupform.h"
#include "dsp/mixer/dspinchannelform.h"
#include "dsp/mixer/formgroup.h"
#include "dsp/mixer/formchannel.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/model/cinputchannel.h"
#include "voicestrips.h"
#include "waitlimits.h"

#include <QButtonGroup>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// The mixer pages get this id through setDevId and the device window through setDevInfo; the
// fixture registers the same id with kIp, which is the address the box must name.
const QString kId = QStringLiteral("SB-0303");
const QString kIp = QStringLiteral("192.0.2.10");

// Turns a JSON object into the compact UTF-8 text that handleMessage takes, so a device's answer
// can be written inline.
QString reply(const QJsonObject &o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// One page kind: opens its page for kId, returns the control's look and the user's change.
struct Page
{
    // Owns the page. The two functions below capture bare pointers to widgets inside it, so they
    // may be called only while this window lives.
    std::unique_ptr<QWidget> window;
    // Stays empty when the page could not be set up; the test checks it before going on.
    std::function<QString()> shown; // what the control shows
    std::function<void()> change;   // the user's change, by mouse and keys
};

// Kind "name" gives the name field of the settings page; any other kind gives the mute button of
// the first-listed strip lookup on the voice page. A strip that never appears returns early with
// shown and change empty, so the test fails on its check instead of calling through a null
// pointer.
Page deviceWindow(const QString &kind)
{
    Page p;
    auto *win = new DevWin;
    // Owned from here on, so the early returns below still delete the window.
    p.window.reset(win);
    // As the main window sends what the window asks, naming the window.
    QObject::connect(win, &DevWin::sendDataSignal, win, [win](QString text) { RequestDispatcher::dispatch(text, win); });
    // Called after the connection above, so that whatever the window asks for from now on reaches
    // the dispatcher.
    win->setDevInfo(kId);
    win->show();
    win->activateWindow();
    DeviceWindow *dw = win->deviceWindow();
    if (kind == QLatin1String("name")) {
        QLineEdit *field = dw->form().devname_le;
        p.shown = [field] { return field->text(); };
        p.change = [field] {
            QTest::mouseClick(field, Qt::LeftButton);
            // The typed text must replace the old name, not be added to it.
            field->selectAll();
            QTest::keyClicks(field, QStringLiteral("Stage left"));
            QTest::keyClick(field, Qt::Key_Return);
        };
        return p;
    }
    channelVoice *voice = dw->voicePage();
    QTest::mouseClick(dw->pageButtons()->button(4), Qt::LeftButton);
    if (!waitForStrips(*voice))
        return p;
    voice->stopLevelPolling();
    // Two unmuted entries, matching the two zeros init puts in the device's record, so the button
    // has a known value to go back to.
    QJsonArray zeros{"0", "0"};
    voice->handleMessage(reply({{"ops", "getAllPhyMute"}, {"inOrOut", "0"}, {"result", "succ"}, {"idNext", "2"},
                                {"arr", zeros}}));
    voice->refreshLists();
    FormChannelVoice *strip = voice->strip(false, 1);
    if (!strip)
        return p;
    QPushButton *mute = strip->muteButton();
    p.shown = [mute] { return mute->styleSheet(); };
    p.change = [mute] { QTest::mouseClick(mute, Qt::LeftButton); };
    return p;
}

// Kind "group" opens the group page, any other kind the input channel page; both hand back the
// mute button of one strip.
Page mixerChannel(const QString &kind)
{
    Page p;
    auto data = std::make_shared<CDeviceDspData>();
    data->deviceInfo()->chNumIn = 10;
    data->deviceInfo()->chNumOut = 4;
    data->buildDefaultChannels();
    data->setI2sChInNum(2);
    data->setNetChInNum(4);
    data->setUsbChInNum(4);
    data->setI2sChOutNum(2);
    data->setNetChOutNum(2);
    auto *page = new Channel;
    p.window.reset(page);
    page->initLocks();
    page->setDevId(kId);
    // The page is given a bare pointer, so data must outlive this function: the lambda connected
    // to destroyed below holds a second shared reference.
    page->refreshData(data.get());
    page->show();
    const bool group = kind == QLatin1String("group");
    QTest::mouseClick(page->findChild<QPushButton *>(group ? QStringLiteral("pb_group") : QStringLiteral("pb_inchannel")),
                      Qt::LeftButton);
    QPushButton *mute =
        group ? page->group()->strips().at(1)->getMuteBt() : page->inChannel()->strips().at(2)->getMuteBt();
    // The configuration lives as long as the page.
    QObject::connect(page, &QObject::destroyed, [data] {});
    // The style sheet stands for the mute state: the test compares it as plain text.
    p.shown = [mute] { return mute->styleSheet(); };
    p.change = [mute] { QTest::mouseClick(mute, Qt::LeftButton); };
    return p;
}

} // namespace

class TestPagesNotSent : public QObject
{
    Q_OBJECT

private:
    // Made in init and deleted in cleanup, so every data row starts with a fresh one.
    DispatchFixture *m_fixture = nullptr;

private slots:
    void init()
    {
        g_workMode = 0;
        g_isChinese = false;
        CanShowVolume = true;
        UnansweredChanges::clear();
        m_fixture = new DispatchFixture;
        DispatchFixture::addDevice(kId, kIp,
                                   {{"model", "kvr232"}, {"chNumRx", "8"}, {"chNumTx", "8"}, {"name", "Stage box"}});
        // Completes the record addDevice made.
        updateDevDetail(kId, [](s_dev_detail &d) {
            d.model = QStringLiteral("kvr232");
            d.version = QStringLiteral("3.1.10");
            d.rxPhyMuteArray = QList<int>{0, 0};
            d.txPhyMuteArray = QList<int>{0, 0};
        });
    }

    // Qt Test runs this after a failed row too, so unanswered changes do not carry over into the
    // next.
    void cleanup()
    {
        delete m_fixture;
        m_fixture = nullptr;
        UnansweredChanges::clear();
    }

    void changeGivenUpShowsTheDevicesValue_data()
    {
        QTest::addColumn<QString>("page");
        QTest::newRow("settings page, name") << "name";
        QTest::newRow("volume page, mute") << "volume";
        QTest::newRow("DSP mixer, input mute") << "mixer";
        QTest::newRow("DSP group page, mute") << "group";
    }

    // Twice, the box closed between.
    void changeGivenUpShowsTheDevicesValue()
    {
        QFETCH(QString, page);
        // Picks the builder: "mixer" and "group" go to mixerChannel, "name" and "volume" to
        // deviceWindow.
        const bool mixer = page == QLatin1String("mixer") || page == QLatin1String("group");
        Page p = mixer ? mixerChannel(page) : deviceWindow(page);
        QVERIFY(p.window && p.shown);
        QVERIFY(QTest::qWaitForWindowExposed(p.window.get(), WaitLimits::generousMs()));
        p.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(p.window.get(), WaitLimits::generousMs()));
        // Declared after the page, so it is destroyed before the page's window.
        BusySendPath busy;
        // The device's value is known.
        QTRY_VERIFY_WITH_TIMEOUT(!p.shown().contains(QLatin1String("yellow")), WaitLimits::generousMs());
        // Read only once no yellow is left in the look, as this is the value both rounds must
        // return to.
        const QString before = p.shown();
        for (int round = 0; round < 2; ++round) {
            // Counted afresh each round: if the first leaves one refusal, the second passes only
            // with at least two, so an old refusal cannot satisfy it.
            const int refused = busy.refused().size();
            p.change();
            QTRY_VERIFY_WITH_TIMEOUT(busy.refused().size() > refused, WaitLimits::generousMs());
            QTRY_VERIFY_WITH_TIMEOUT(!BusySendPath::boxTexts().isEmpty(), WaitLimits::generousMs());
            const QStringList texts = BusySendPath::boxTexts();
            QCOMPARE(texts.size(), 1);
            // The text is expected in Chinese although g_isChinese is false, since this test
            // installs no translator.
            QVERIFY2(texts.first().contains(QStringLiteral("网络繁忙")) &&
                         texts.first().contains(QStringLiteral("(192.0.2.10)")),
                     qPrintable(texts.first()));
            QTRY_COMPARE_WITH_TIMEOUT(p.shown(), before, WaitLimits::generousMs());
            // Nothing comes later to change it again.
            QTest::qWait(0);
            QCoreApplication::processEvents();
            QCOMPARE(p.shown(), before);
            // The user closes the box and tries again: told again.
            auto *box = qobject_cast<InformationDialog *>(QApplication::activeModalWidget());
            // Null if the active modal widget is missing or of another type.
            QVERIFY(box);
            QTest::mouseClick(box->findChild<QPushButton *>(), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(BusySendPath::boxTexts().isEmpty(), WaitLimits::generousMs());
            busy.boxClosed();
            // The box had the focus; the window must be active again before the next round's mouse
            // and key events.
            p.window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(p.window.get(), WaitLimits::generousMs()));
        }
    }
};

// The pages are widgets, so a full QApplication is needed, not the guiless main.
QTEST_MAIN(TestPagesNotSent)
#include "tst_pagesnotsent.moc"
