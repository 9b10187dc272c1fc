// A walk through the controller as an installer meets it: simulated devices of every family (an
// interface with DSP, one without, a large-matrix host with its unit, a model with a second
// address) that route to each other, every main page, each device's window on each of its pages
// and the DSP window's four pages, in both languages. One picture each.
//
// Run by tests/tools/tour.sh under Xvfb: TL_SCREENSHOT=<png stem> with QT_QPA_PLATFORM=xcb
// (TL_SCREEN applies the program's scaling for that screen); without them every case skips.

#include "app/appglobals.h"
#include "app/settingskeys.h"
#include "bedfixture.h"
#include "core/deviceregistry.h"
#include "devicewindow/devicewindow.h"
#include "devicewindow/devicewindowform.h"
#include "devicewindow/devwin.h"
#include "dsp/window/devdspdialog.h"
#include "dsp/window/devdspdialogform.h"
#include "ipaddr.h"
#include "mainwindow.h"
#include "platform/fontsubstitutes.h"
#include "shell/appstartup.h"
#include "shell/managerbt.h"
#include "shell/topmenuform.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

namespace {

const QString kDsp = QStringLiteral("KVR-0101");     // interface with DSP
const QString kPlain = QStringLiteral("PYX-0202");   // interface without DSP
const QString kHost = QStringLiteral("Q128-0303");   // large-matrix host
const QString kHostUnit = QStringLiteral("QU-0304"); // its unit
const QString kSecond = QStringLiteral("KVRP-0405"); // model with a second address
const QString kSecondUnit = QStringLiteral("KU-0406");

struct Family
{
    QString devId;
    const char *tag;
};

const Family kFamilies[] = {{kDsp, "dsp"}, {kPlain, "plain"}, {kHost, "host"}, {kSecond, "second"}};

QString langTag(bool chinese)
{
    return chinese ? QStringLiteral("chs") : QStringLiteral("en");
}

} // namespace

class TestTourE2e : public QObject
{
    Q_OBJECT

private:
    DevsimRun m_sim;
    MainWindow *m_window = nullptr;
    QString m_stem;

    bool grab(const QString &name)
    {
        return grabScreen(m_stem + QLatin1Char('-') + name + QStringLiteral(".png"));
    }

    void setLanguage(bool chinese)
    {
        if (chinese)
            m_window->topMenuForm()->on_chinese_bt_clicked();
        else
            m_window->topMenuForm()->on_english_bt_clicked();
    }

    void closeDevWin(const QString &devId)
    {
        if (DevWin *w = m_window->devWindow(devId))
            w->close();
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->devWindow(devId), 5000);
    }

private slots:
    void initTestCase()
    {
        m_stem = qEnvironmentVariable("TL_SCREENSHOT");
        if (m_stem.isEmpty() || QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("the tour runs only under Xvfb with TL_SCREENSHOT (tests/tools/tour.sh)");
        if (!DevsimRun::inBed())
            QSKIP("needs the network test bed (tests/bed/netbed.sh)");
        AppStartup::applyScreenScale();
        installFontSubstitutes();
        const QStringList ips = DevsimRun::deviceAddresses();
        QVERIFY(ips.size() >= 6);
        const auto device = [](const QString &id, const QString &ip, const char *name, const char *model,
                               const QString &source) {
            return QJsonObject{{"devId", id},
                               {"ip", ip},
                               {"name", name},
                               {"model", model},
                               {"firmware", "3.1.10"},
                               {"announce", true},
                               {"announceMs", 1000},
                               {"ptpMs", 500},
                               {"routeSrcDevId", source},
                               {"levelsMove", true},
                               {"phyChNumRx", 8},
                               {"phyChNumTx", 8}};
        };
        const auto unit = [](const QString &id, const QString &ip, const QString &owner) {
            return QJsonObject{
                {"devId", id},     {"ip", ip},        {"hostname", QStringLiteral("e") + owner},
                {"phyChNumRx", 8}, {"phyChNumTx", 8}, {"levelsMove", true}};
        };
        QString error;
        QVERIFY2(m_sim.start({device(kDsp, ips.at(0), "Stage box", "kvr232", kPlain),
                              device(kPlain, ips.at(1), "Wall panel", "pyx2", kDsp),
                              device(kHost, ips.at(2), "Matrix host", "q128c0d", kDsp),
                              unit(kHostUnit, ips.at(3), kHost),
                              device(kSecond, ips.at(4), "Amplifier", "kvr1616p", kHost),
                              unit(kSecondUnit, ips.at(5), kSecond)},
                             &error),
                 qPrintable(error));
        SettingsKeys::writeLanguage(true);
        CanSwitchLanguage = true;
        CanShowVolume = true;
        m_window = new MainWindow;
        m_window->show();
        QVERIFY(DevsimRun::waitFor(
            [] {
                for (const Family &f : kFamilies) {
                    if (getDevDetail(f.devId).version != QLatin1String("3.1.10"))
                        return false;
                }
                return true;
            },
            20000));
        QWriteLocker locker(&g_deviceRegistry->lock);
        g_deviceRegistry->companionIpMap.insert(kSecond, ipStringToU32(ips.at(5).toLatin1().constData()));
    }

    void cleanupTestCase()
    {
        delete m_window;
        m_window = nullptr;
        m_sim.stop();
    }

    void mainPages()
    {
        // The menu's own buttons, so that the menu shows the page as chosen.
        const char *const pages[][2] = {
            {"route", "pbRoute"}, {"clock", "pbClock"}, {"net", "pbNetwork"}, {"level", "pbVolume"}};
        for (const bool chinese : {true, false}) {
            setLanguage(chinese);
            for (const auto &page : pages) {
                if (auto *b = m_window->topMenuForm()->findChild<QPushButton *>(QLatin1String(page[1])))
                    b->click();
                QTest::qWait(2500);
                QVERIFY(grab(QStringLiteral("main-%1-%2").arg(QLatin1String(page[0]), langTag(chinese))));
            }
        }
        if (auto *b = m_window->topMenuForm()->findChild<QPushButton *>(QStringLiteral("pbRoute")))
            b->click();
    }

    void deviceWindows()
    {
        for (const bool chinese : {true, false}) {
            setLanguage(chinese);
            for (const Family &f : kFamilies) {
                m_window->slot_showDevWindow(f.devId);
                QPointer<DevWin> win = m_window->devWindow(f.devId);
                QVERIFY(win);
                win->raise();
                win->activateWindow();
                DeviceWindow *dw = win->deviceWindow();
                // Every page the device shows, but the DSP window and the hidden maintenance page,
                // which have pictures of their own.
                for (QAbstractButton *b : dw->pageButtons()->buttons()) {
                    const int id = dw->pageButtons()->id(b);
                    if (id == 3 || id == 7 || !b->isVisible() || !b->isEnabled())
                        continue;
                    b->click();
                    QTest::qWait(2000);
                    QVERIFY(grab(QStringLiteral("devwin-%1-%2-%3")
                                     .arg(QLatin1String(f.tag), b->objectName(), langTag(chinese))));
                }
                dw->pageButtons()->button(0)->click();
                closeDevWin(f.devId);
            }
        }
    }

    void dspWindowPages()
    {
        for (const bool chinese : {true, false}) {
            setLanguage(chinese);
            m_window->slot_showDevWindow(kDsp);
            QPointer<DevWin> win = m_window->devWindow(kDsp);
            QVERIFY(win);
            DeviceWindow *dw = win->deviceWindow();
            QVERIFY(dw->form().dsp_bt->isVisible());
            dw->form().dsp_bt->click();
            QPointer<DevDspDialog> dsp = dw->dspWindow();
            QVERIFY(dsp);
            QVERIFY(DevsimRun::waitFor([&] { return !dsp->form().lab_cpuusage->text().isEmpty(); }, 10000));
            DevDspDialogForm &form = dsp->form();
            const QList<QPair<const char *, QPushButton *>> pages{{"diagram", form.pb_diagram},
                                                                  {"mixer", form.pb_channelvoice},
                                                                  {"matrix", form.pb_matrix},
                                                                  {"program", form.pb_program}};
            for (const auto &page : pages) {
                page.second->click();
                QTest::qWait(2000);
                QVERIFY(
                    grab(QStringLiteral("dspwin-%1-%2").arg(QLatin1String(page.first), langTag(chinese))));
            }
            form.pb_diagram->click();
            dsp->close();
            closeDevWin(kDsp);
        }
    }
};

QTEST_MAIN(TestTourE2e)
#include "tst_tour_e2e.moc"
