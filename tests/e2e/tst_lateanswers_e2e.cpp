// Changes the device takes while their answers are lost or come late: the program tells them as
// not answered when their time is up, and then what the device says after (a late answer, its
// announcements) wins: the controls show what it holds and the message says it was set. A block
// change told as not answered shows in its editor what the device last confirmed, and the notice
// is shown once.
// The time a change waits for its answer is cut short here, so that the rows do not wait half a
// minute each.

#include "app/settingskeys.h"
#include "bedfixture.h"
#include "core/deviceregistry.h"
#include "core/unansweredchanges.h"
#include "devicewindow/devicewindow.h"
#include "devicewindow/devicewindowform.h"
#include "devicewindow/devwin.h"
#include "dsp/diagram/dspdiagramform.h"
#include "dsp/editors/dspcompressform.h"
#include "dsp/model/ccompressitem.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/model/cinputchannel.h"
#include "dspwindowbed.h"
#include "mainwindow.h"
#include "platform/fontsubstitutes.h"
#include "shell/mysnackbar.h"
#include "waitlimits.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSlider>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

namespace {

const QString kNoAnswer = QStringLiteral("No answer from the device, not set");
const QString kLost = QStringLiteral("LAT-01");
const QString kLate = QStringLiteral("LAT-02");
const QString kDsp = QStringLiteral("LAT-03");
const QString kSlowMute = QStringLiteral("LAT-04");

// Ten inputs and outputs (two analog, eight network each); the first two inputs with a
// compressor switched on.
QJsonObject compressorConfig()
{
    CDeviceDspData d;
    d.deviceInfo()->chNumIn = 10;
    d.deviceInfo()->chNumOut = 10;
    d.buildDefaultChannels();
    for (int i = 0; i < 2; ++i) {
        auto *block = new CCompressItem;
        block->setBypass(false);
        d.getInputChannels().at(i)->insertItem(block, 0);
    }
    return QJsonDocument::fromJson(d.toJson().toUtf8()).object().value(QLatin1String("config")).toObject();
}

QJsonObject device(const QString &id, const QString &ip, bool announcesAsStarted)
{
    // Both answers are kept: never sent (lost), or sent when the test says (late).
    return QJsonObject{{"devId", id},          {"ip", ip},
                       {"name", "lc"},         {"model", "pyx4"},
                       {"firmware", "3.1.10"}, {"announce", true},
                       {"announceMs", 1000},   {"announceAsStarted", announcesAsStarted},
                       {"sampleByteNum", "3"},
                       {"chNumRx", "8"},       {"chNumTx", "8"},
                       {"phyChNumRx", "2"},    {"phyChNumTx", "2"},
                       {"holdAnswers", QJsonObject{{"setDevName", "never"}, {"setSampleByteNum", "never"}}}};
}

bool ready(const QString &devId)
{
    const s_dev_detail d = getDevDetail(devId);
    return d.version == QLatin1String("3.1.10") && d.rxChNameList.size() == 8;
}

// The toasts of every open window that show text now.
QList<MySnackbar *> shownToasts(const QString &text)
{
    QList<MySnackbar *> out;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        for (MySnackbar *s : top->findChildren<MySnackbar *>()) {
            if (s->isVisible() && s->button()->text() == text)
                out << s;
        }
    }
    return out;
}

} // namespace

class TestLateAnswersE2e : public QObject
{
    Q_OBJECT

private:
    DevsimRun m_sim;
    MainWindow *m_window = nullptr;

    int received(const QString &devId, const QString &ops) const
    {
        int n = 0;
        for (const QJsonObject &e : m_sim.entries(QStringLiteral("in"), devId)) {
            const QJsonObject r =
                QJsonDocument::fromJson(e.value(QLatin1String("text")).toString().toUtf8()).object();
            n += r.value(QLatin1String("ops")).toString() == ops ? 1 : 0;
        }
        return n;
    }

private slots:
    void initTestCase()
    {
        if (!DevsimRun::inBed())
            QSKIP("needs the network test bed (tests/bed/netbed.sh)");
        installFontSubstitutes();
        const QStringList ips = DevsimRun::deviceAddresses();
        QVERIFY(ips.size() >= 4);
        QString error;
        QJsonObject dsp = device(kDsp, ips.at(2), false);
        dsp.insert(QStringLiteral("model"), QStringLiteral("kvr208"));
        dsp.insert(QStringLiteral("dspConfig"), compressorConfig());
        // It takes block changes and their answers are lost.
        dsp.insert(QStringLiteral("silent"), QJsonArray{QStringLiteral("setBorderProc")});
        QJsonObject slow = device(kSlowMute, ips.at(3), false);
        slow.insert(QStringLiteral("model"), QStringLiteral("kvr208"));
        slow.insert(QStringLiteral("dspConfig"), compressorConfig());
        // Its mute answers come well after the give-up below.
        slow.insert(QStringLiteral("mixerDelayMs"), QJsonObject{{"setMute", WaitLimits::generousMs()}});
        QVERIFY2(m_sim.start(QJsonArray{slow, device(kLost, ips.at(0), false),
                                            // Its announcements say nothing new: the late answer tells.
                                            device(kLate, ips.at(1), true), dsp}, &error),
                 qPrintable(error));
        // A few seconds: long enough for any answer that is not kept back.
        UnansweredChanges::setLostMs(WaitLimits::generousMs() / 4);
        SettingsKeys::writeLanguage(false);
        m_window = new MainWindow;
        m_window->show();
        QVERIFY(DevsimRun::waitFor([] { return ready(kLost) && ready(kLate) && ready(kDsp) && ready(kSlowMute); }, WaitLimits::kGenerousMs));
    }

    void cleanupTestCase()
    {
        UnansweredChanges::setLostMs(UnansweredChanges::kLostMs);
        delete m_window;
        m_window = nullptr;
        m_sim.stop();
    }

    void takenButNotAnswered_data()
    {
        QTest::addColumn<QString>("devId");
        QTest::newRow("answers lost, announcements tell") << kLost;
        QTest::newRow("answers late") << kLate;
    }

    void blockChangeNotAnswered();
    void muteAnsweredLate();

    // A new name typed with Enter and a sample width chosen; the device takes both.
    void takenButNotAnswered()
    {
        QFETCH(QString, devId);
        m_window->slot_showDevWindow(devId);
        QPointer<DevWin> w = m_window->devWindow(devId);
        QVERIFY(w);
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w, WaitLimits::generousMs()));
        DeviceWindow *dw = w->deviceWindow();
        QLineEdit *name = dw->form().devname_le;
        QComboBox *width = dw->form().combo_sampleByteNum;
        QCOMPARE(name->text(), QStringLiteral("lc"));
        QCOMPARE(width->currentText(), QStringLiteral("24 Bits"));

        QTest::mouseClick(name, Qt::LeftButton);
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("nLC_986"));
        QTest::keyClick(name, Qt::Key_Return);
        width->setFocus();
        QTest::keyClick(width, Qt::Key_Up); // "16 Bits"
        QVERIFY(DevsimRun::waitFor(
            [&] { return received(devId, QStringLiteral("setDevName")) == 1 && received(devId, QStringLiteral("setSampleByteNum")) == 1; },
            WaitLimits::kGenerousMs));

        bool toldNotSet = false;
        if (devId == kLate) {
            // No answer in time and nothing else heard of them: told, and the controls show what
            // the program last knew. Then the answers come.
            QVERIFY(DevsimRun::waitFor(
                [&] {
                    return dw->toastBar()->button()->text() == kNoAnswer && name->text() == QStringLiteral("lc") &&
                           width->currentText() == QStringLiteral("24 Bits");
                },
                WaitLimits::kGenerousMs));
            // Once, in one place.
            QCOMPARE(shownToasts(kNoAnswer).size(), 1);
            QString error;
            QVERIFY2(m_sim.command(QStringLiteral("release %1").arg(devId), &error), qPrintable(error));
        }
        // What the device says after wins: the page, the title and the record follow it.
        QVERIFY2(DevsimRun::waitFor(
                     [&] {
                         const s_dev_detail d = getDevDetail(devId);
                         toldNotSet = toldNotSet || (devId == kLost && dw->toastBar()->isVisible() &&
                                                     dw->toastBar()->button()->text() == kNoAnswer);
                         return name->text() == QStringLiteral("nLC_986") &&
                                width->currentText() == QStringLiteral("16 Bits") &&
                                d.name == QStringLiteral("nLC_986") && d.sampleByteNum == 2 &&
                                w->titleLabel()->text().contains(QStringLiteral("nLC_986"));
                     },
                     WaitLimits::kGenerousMs),
                 qPrintable(name->text() + QLatin1Char(' ') + width->currentText() + QLatin1Char(' ') +
                            getDevDetail(devId).name));
        // Announced as taken when the answers are due: never told as not set.
        QVERIFY(!toldNotSet);
        // The last word is that it was set.
        QVERIFY2(DevsimRun::waitFor(
                     [&] {
                         const QString said = dw->toastBar()->button()->text();
                         return said == QCoreApplication::translate("DeviceWindow", "设置成功") ||
                                said == QCoreApplication::translate("DeviceWindow", "Set Sample Bit Depth Succ!");
                     },
                     WaitLimits::kGenerousMs),
                 qPrintable(dw->toastBar()->button()->text()));
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->devWindow(devId), WaitLimits::generousMs());
    }
};


// Declared here, after the class's own slots, so the rows above stay together.
void TestLateAnswersE2e::blockChangeNotAnswered()
{
    DspDiagramForm *page = DspWindowBed::openDiagram(m_window, kDsp, [](DspDiagramForm *p) {
        return p->dspData()->getInputChannels().size() == 10 && !p->inputBlockBts.isEmpty() &&
               p->inputBlockBts.at(0).size() == 1;
    });
    QVERIFY(page);
    auto *form = DspWindowBed::openBlockEditor<DspCompressForm>(page, 0, 0);
    QVERIFY(form);
    QDoubleSpinBox *threshold = form->findChild<QDoubleSpinBox *>(QStringLiteral("ds_threshold"));
    QVERIFY(threshold);
    const double before = threshold->value();
    QSlider *slider = form->thresholdSlider();
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_Up);
    QVERIFY(threshold->value() != before);
    QVERIFY(DevsimRun::waitFor(
        [&] { return !DspWindowBed::receivedRequests(m_sim, kDsp, "setBorderProc").isEmpty(); },
        WaitLimits::kGenerousMs));
    // Not answered: said once, beside an editor that shows what the device last confirmed.
    QVERIFY(DevsimRun::waitFor([&] { return !shownToasts(kNoAnswer).isEmpty(); }, WaitLimits::kGenerousMs));
    QCOMPARE(shownToasts(kNoAnswer).size(), 1);
    QCOMPARE(threshold->value(), before);
    const CBaseItem *held = page->dspData()->getInputChannels().at(0)->getItem(0);
    QCOMPARE(double(held->paramFloat1()), before);
    QVERIFY(DspWindowBed::closeDevWindow(m_window, kDsp));
}

// A strip mute on the diagram whose answer comes after the give-up, while the page reads the
// device's mutes: told as set, and the button shows the device's mute.
void TestLateAnswersE2e::muteAnsweredLate()
{
    DspDiagramForm *page = DspWindowBed::openDiagram(m_window, kSlowMute, [](DspDiagramForm *p) {
        return p->dspData()->getInputChannels().size() == 10 && !p->inputForms.isEmpty();
    });
    QVERIFY(page);
    auto *mute = page->findChild<QPushButton *>(QStringLiteral("muteBt:In:1"));
    QVERIFY(mute);
    const QString unmuted = mute->styleSheet();
    QTest::mouseClick(mute, Qt::LeftButton);
    QVERIFY(mute->styleSheet() != unmuted); // a change on its way
    // What the device says after the give-up (its mute read back, or its late answer) wins: the
    // button shows it muted and the last word is that it was set, one notice at a time.
    int most = 0;
    QVERIFY(DevsimRun::waitFor(
        [&] {
            const int set = shownToasts(QStringLiteral("Set successfully")).size();
            most = qMax(most, set + int(shownToasts(kNoAnswer).size()));
            return set > 0 && page->dspData()->getInputChannels().at(1)->isMute() &&
                   mute->styleSheet() != unmuted && !mute->styleSheet().contains(QLatin1String("yellow"));
        },
        2 * WaitLimits::kGenerousMs));
    QCOMPARE(most, 1);
    QVERIFY(DspWindowBed::closeDevWindow(m_window, kSlowMute));
}

QTEST_MAIN(TestLateAnswersE2e)
#include "tst_lateanswers_e2e.moc"
