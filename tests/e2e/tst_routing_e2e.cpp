// The routing grid against simulated devices in the network test bed: the devices' routes on
// the grid and a device's identify request, which marks its headers for 400 receive-thread ticks.
//
// Screenshots under Xvfb: TL_SCREENSHOT=<png stem> with QT_QPA_PLATFORM=xcb runs screenshotGrid
// (collapsed, expanded and a search hit, in Chinese and English), which otherwise skips.

#include "app/appglobals.h"
#include "app/settingskeys.h"
#include "bedfixture.h"
#include "core/deviceregistry.h"
#include "mainwindow.h"
#include "platform/fontsubstitutes.h"
#include "routing/cellrouteform.h"
#include "shell/appstartup.h"
#include "shell/topmenuform.h"
#include "waitlimits.h"

#include <QCompleter>
#include <QElapsedTimer>
#include <QGraphicsRectItem>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QStringListModel>
#include <QtTest>

namespace {

const QString kStage = QStringLiteral("SB-0101");
const QString kAmp = QStringLiteral("AMP-0202");
const QString kMixer = QStringLiteral("MIX-0303");
const QString kCaller = QStringLiteral("ID-0404");

bool identified(QPushButton *b)
{
    return b && b->styleSheet().contains(QLatin1String("rgb(0, 0, 255)"));
}

} // namespace

class TestRoutingE2e : public QObject
{
    Q_OBJECT

private:
    DevsimRun m_sim;
    MainWindow *m_window = nullptr;
    CellRouteForm *m_grid = nullptr;
    QElapsedTimer m_clock;
    qint64 m_lastBlink = -1;
    qint64 m_lastUnblink = -1;

    // The pooled button of a device's own header on one side, or null.
    QPushButton *deviceButton(const QString &devId, bool tx) const
    {
        const RouteGridModel &m = m_grid->model();
        const int n = tx ? m.rowCount() : m.columnCount();
        for (int i = 0; i < n; ++i) {
            const RouteHeader &h = tx ? m.txHeaders().at(i) : m.rxHeaders().at(i);
            if (h.channel == 0 && h.key == devId)
                return tx ? m_grid->txButtonForRow(i) : m_grid->rxButtonForColumn(i);
        }
        return nullptr;
    }

    // The grid row (column) of a device's channel header, or -1.
    int headerIndex(const QString &devId, int channel, bool tx) const
    {
        const RouteGridModel &m = m_grid->model();
        const int n = tx ? m.rowCount() : m.columnCount();
        for (int i = 0; i < n; ++i) {
            const RouteHeader &h = tx ? m.txHeaders().at(i) : m.rxHeaders().at(i);
            if (h.channel == channel && h.key == devId)
                return i;
        }
        return -1;
    }

private slots:
    void initTestCase()
    {
        if (!DevsimRun::inBed())
            QSKIP("needs the network test bed (tests/bed/netbed.sh)");
        const QStringList ips = DevsimRun::deviceAddresses();
        QVERIFY(ips.size() >= 4);
        const auto device = [](const QString &id, const QString &ip, const QString &name,
                               const QString &source) {
            return QJsonObject{{"devId", id},
                               {"ip", ip},
                               {"name", name},
                               {"model", "kvr232"},
                               {"announce", true},
                               {"announceMs", 1000},
                               {"routeSrcDevId", source},
                               {"mcastNumRx", 0},
                               {"ucastNumRx", 0}};
        };
        QJsonObject caller = device(kCaller, ips.at(3), QStringLiteral("Identify me"), kStage);
        caller.insert(QStringLiteral("blinkMs"), 20000);
        QString error;
        QVERIFY2(m_sim.start({device(kStage, ips.at(0), QStringLiteral("Stage box"), kMixer),
                              device(kAmp, ips.at(1), QStringLiteral("Amplifier"), kStage),
                              device(kMixer, ips.at(2), QStringLiteral("Mixer"), kStage), caller},
                             &error),
                 qPrintable(error));
        SettingsKeys::writeLanguage(false);
        if (!qEnvironmentVariableIsEmpty("TL_SCREENSHOT")) {
            AppStartup::applyScreenScale(); // pictures at the size and fonts the program gives itself
            installFontSubstitutes();
        }
        m_clock.start();
        m_window = new MainWindow;
        connect(
            m_window, &MainWindow::signal_blinkingDev, this, [this] { m_lastBlink = m_clock.elapsed(); },
            Qt::QueuedConnection);
        connect(
            m_window, &MainWindow::signal_unBlinkingDev, this, [this] { m_lastUnblink = m_clock.elapsed(); },
            Qt::QueuedConnection);
        m_window->show();
        m_grid = qobject_cast<CellRouteForm *>(m_window->pageWidget(0));
        QVERIFY(m_grid);
        QVERIFY(DevsimRun::waitFor(
            [] {
                for (const QString &id : {kStage, kAmp, kMixer, kCaller}) {
                    if (getDevDetail(id).devId.isEmpty())
                        return false;
                }
                return true;
            },
            WaitLimits::kGenerousMs));
    }

    void cleanupTestCase()
    {
        delete m_window;
        m_window = nullptr;
        m_sim.stop();
    }

    // Amplifier takes the Stage box's channels one to one.
    void devicesRoutesShowOnTheGrid()
    {
        if (m_grid->sendListButton()->text().startsWith(QLatin1Char('+')))
            m_grid->on_pb_sendList_clicked();
        if (m_grid->recvListButton()->text().startsWith(QLatin1Char('+')))
            m_grid->on_pb_recvList_clicked();
        QVERIFY(DevsimRun::waitFor(
            [this] {
                const int row = headerIndex(kStage, 3, true);
                const int column = headerIndex(kAmp, 3, false);
                if (row < 0 || column < 0)
                    return false;
                // Streams announced meanwhile come above the devices: the row is brought on screen.
                m_grid->pageVerticalBar()->setValue(m_grid->cellSize() * row);
                m_grid->pageHorizontalBar()->setValue(m_grid->cellSize() * column);
                m_grid->drawCells();
                const QGraphicsRectItem *rect = m_grid->rectForCell(row, column);
                return rect && rect->data(2).toString() == QLatin1String("checked");
            },
            WaitLimits::kGenerousMs));
        const QGraphicsRectItem *off =
            m_grid->rectForCell(headerIndex(kStage, 3, true), headerIndex(kAmp, 4, false));
        QVERIFY(off);
        QCOMPARE(off->data(2).toString(), QString());
        m_grid->pageVerticalBar()->setValue(0);
        m_grid->pageHorizontalBar()->setValue(0);
    }

    void identifyRequestMarksTheHeadersFor400Ticks()
    {
        m_grid->on_pb_sendList_clicked(); // collapse: every device header on screen
        m_grid->on_pb_recvList_clicked();
        QVERIFY(DevsimRun::waitFor([this] { return identified(deviceButton(kCaller, true)); }, 30000));
        QVERIFY(identified(deviceButton(kCaller, false)));
        QVERIFY(!identified(deviceButton(kStage, true)));
        const qint64 blink = m_lastBlink;
        QVERIFY(blink >= 0);
        // Device events rebuild the grid meanwhile; the mark stays until the countdown ends (which
        // a starved machine may reach within these 3 s: the countdown runs on the receive thread).
        QTest::qWait(3000);
        QCoreApplication::processEvents();
        QVERIFY(identified(deviceButton(kCaller, true)) || m_lastUnblink > blink);
        QVERIFY(DevsimRun::waitFor([&] { return m_lastUnblink > blink; }, WaitLimits::kGenerousMs));
        const qint64 lasted = m_lastUnblink - m_lastBlink;
        // checked limit: the countdown's length
        QVERIFY2(lasted >= 7900 && lasted <= DevsimRun::scaledMs(12000), qPrintable(QString::number(lasted)));
        // The grid hears of the end with the next batch of events, a moment after this test.
        QVERIFY(DevsimRun::waitFor(
            [&] {
                return !identified(deviceButton(kCaller, true)) && !identified(deviceButton(kCaller, false));
            },
            WaitLimits::kGenerousMs));
    }

    void screenshotGrid()
    {
        const QString shot = qEnvironmentVariable("TL_SCREENSHOT");
        if (shot.isEmpty())
            QSKIP("set TL_SCREENSHOT=<png stem> and run under Xvfb with QT_QPA_PLATFORM=xcb");
        CanSwitchLanguage = true;
        // Every device's two streams announced, as rows above the devices.
        QVERIFY(DevsimRun::waitFor(
            [] {
                QReadLocker locker(&g_deviceRegistry->lock);
                return g_deviceRegistry->mcastStreamList.size() >= 8;
            },
            WaitLimits::kGenerousMs));
        const auto grab = grabScreen;
        for (const bool chinese : {true, false}) {
            if (chinese)
                m_window->topMenuForm()->on_chinese_bt_clicked();
            else
                m_window->topMenuForm()->on_english_bt_clicked();
            const QString lang = chinese ? QStringLiteral("-chs") : QStringLiteral("-en");
            if (m_grid->sendListButton()->text().startsWith(QLatin1Char('-')))
                m_grid->on_pb_sendList_clicked();
            if (m_grid->recvListButton()->text().startsWith(QLatin1Char('-')))
                m_grid->on_pb_recvList_clicked();
            QTest::qWait(800);
            QVERIFY(grab(shot + lang + QStringLiteral("-collapsed.png")));
            m_grid->on_pb_sendList_clicked();
            m_grid->on_pb_recvList_clicked();
            // The devices' rows, where their routes are.
            m_grid->pageVerticalBar()->setValue(m_grid->cellSize() * headerIndex(kMixer, 0, true));
            QTest::qWait(800);
            QVERIFY(grab(shot + lang + QStringLiteral("-expanded.png")));
            m_grid->pageVerticalBar()->setValue(0);
            // A search on the receive side, as the user picks it from the list.
            m_grid->on_pb_recvList_clicked();
            const auto *entries = qobject_cast<QStringListModel *>(m_grid->rxSearchCompleter()->model());
            QVERIFY(entries);
            const QString entry = entries->stringList().filter(QStringLiteral("Mixer:")).value(4);
            QVERIFY(!entry.isEmpty());
            m_grid->rxSearchEdit()->setText(entry);
            emit m_grid->rxSearchCompleter()->activated(entry);
            QTest::qWait(800);
            QVERIFY(grab(shot + lang + QStringLiteral("-search.png")));
            m_grid->rxSearchEdit()->clear();
        }
    }
};

QTEST_MAIN(TestRoutingE2e)
#include "tst_routing_e2e.moc"
