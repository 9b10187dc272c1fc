// The default DSP configuration editor, opened directly, against the DSP service of simulated
// devices in the network test bed: the sample commands reach the device byte for byte with
// "config" last, replies written in pieces (the first of 2 bytes) are read whole, and the outcome
// boxes, the restart offer and rebootSignal follow.
//
// Screenshots under Xvfb: TL_SCREENSHOT=<png stem> with QT_QPA_PLATFORM=xcb runs screenshotEditor
// (Chinese and English; TL_SCREEN=<w>x<h> for another screen), which otherwise skips.

#include "app/appglobals.h"
#include "bedfixture.h"
#include "core/deviceregistry.h"
#include "dialoganswerer.h"
#include "dsp/defaultconfig/core/topologycommands.h"
#include "dsp/defaultconfig/modifydefaultdspdialog.h"
#include "dsp/programs/core/programmessages.h"
#include "platform/fontsubstitutes.h"
#include "shell/appstartup.h"
#include "waitlimits.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTextEdit>
#include <QTranslator>
#include <QtTest>

namespace {

const QString kPieces = QStringLiteral("DEF-0101");
const QString kRefuses = QStringLiteral("DEF-0202");
const QString kSilent = QStringLiteral("DEF-0303");
// The position in this array is the device index used throughout: openEditor() takes both the
// address, m_ips.at(i), and the id from it, and initTestCase() configures the simulator in the
// same order. Reordering one without the others sends a test to a device with the wrong behaviour.
const QString kDevices[] = {kPieces, kRefuses, kSilent};

// The sample commands, with a non-ASCII name so the UTF-8 bytes are compared too.
const QString kCommands =
    QStringLiteral(R"(comm#in#0-3#{"gainDb":"0","mute":"1","inverse":"0","groupId":"-1","name":"话筒"})"
                   "@proc#out#0,1#[]"
                   "@matrix#(0,0);(1,1);[2-5,4-7]"
                   "@gainShared#0-1"
                   "@core#in#0-7#1");

// Text that is not a JSON object gives an empty object, so a damaged frame shows up as missing
// values in the comparisons rather than as an error here.
QJsonObject parse(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// The address as a number in host byte order; text that is not an IPv4 address gives 0.
quint32 ipv4(const QString &ip)
{
    return QHostAddress(ip).toIPv4Address();
}

} // namespace

// One simulator run serves all the tests and its log keeps growing, so frame counts carry over
// from one test to the next. sampleCommandsAndRestart() expects absolute counts of 1 and then 2
// for kPieces, so no other test may send to that device before it; outcomes() counts from a
// starting value instead, because its rows share a device.
class TestDefaultConfigE2e : public QObject
{
    Q_OBJECT

private:
    DevsimRun m_sim;
    QStringList m_ips;

    // The frames a device took ("tcp-in") or wrote ("tcp-out"), as the bytes on the wire.
    QList<QByteArray> frames(const QString &dir, const QString &devId) const
    {
        // The log text carries one character per byte, so toLatin1() gives the bytes back
        // unchanged. toUtf8() here would encode the non-ASCII name a second time and the byte
        // comparison would fail.
        QList<QByteArray> out;
        for (const QJsonObject &e : m_sim.entries(dir, devId))
            out << e.value(QLatin1String("text")).toString().toLatin1();
        return out;
    }

    // Opens the editor without blocking and hands it to the caller, who must delete it; the tests
    // hold it in a QScopedPointer.
    ModifyDefaultDspDialog *openEditor(int deviceIndex, const QString &commands)
    {
        auto *editor = new ModifyDefaultDspDialog;
        // The channel counts add up in pairs: 2 + 4 gives the 6 inputs and 2 + 6 the 8 outputs
        // that sampleCommandsAndRestart() passes to makeTopologyConfig(). Change them together.
        editor->showChannelInfo(2, 4, 2, 6, 48000);
        editor->setIntValue(ipv4(m_ips.at(deviceIndex)));
        editor->setDevId(kDevices[deviceIndex]);
        editor->findChild<QTextEdit *>(QStringLiteral("te_cmd"))->setPlainText(commands);
        editor->show();
        return editor;
    }

    // Goes through the real button, and click() does nothing on a disabled one, so a second send
    // works only once the first exchange has enabled the button again.
    static void clickSend(ModifyDefaultDspDialog *editor)
    {
        editor->findChild<QPushButton *>(QStringLiteral("pb_setDefault"))->click();
    }

private slots:
    void initTestCase()
    {
        if (!DevsimRun::inBed())
            QSKIP("needs the network test bed (tests/bed/netbed.sh)");
        // The expected box texts are the Chinese ones, compared literally.
        g_isChinese = true;
        m_ips = DevsimRun::deviceAddresses();
        QVERIFY(m_ips.size() >= 3);
        // The pauses between the pieces make a reader that takes its first read for the whole
        // reply fail on this device.
        QJsonObject pieces{{"devId", kPieces}, {"ip", m_ips.at(0)}};
        pieces.insert(QStringLiteral("dspTcpFirstPiece"), 2);
        pieces.insert(QStringLiteral("dspTcpPieces"), 3);
        pieces.insert(QStringLiteral("dspTcpPauseMs"), 80);
        // The refusing and the silent device differ in what the editor gets back: the first
        // answers with a failure, the second takes the request and never replies, so the editor
        // has to run into its own timeout.
        QJsonObject refuses{{"devId", kRefuses}, {"ip", m_ips.at(1)}};
        refuses.insert(QStringLiteral("fail"), QJsonArray{QStringLiteral("setFactoryConfig")});
        QJsonObject silent{{"devId", kSilent}, {"ip", m_ips.at(2)}};
        silent.insert(QStringLiteral("silent"), QJsonArray{QStringLiteral("setFactoryConfig")});
        QString error;
        QVERIFY2(m_sim.start(QJsonArray{pieces, refuses, silent}, &error), qPrintable(error));
        // The editor names its device; the registry says where it is (no receive thread here).
        for (int i = 0; i < 3; ++i) {
            s_dev_detail record;
            record.devId = kDevices[i];
            record.ip = ipv4(m_ips.at(i));
            g_deviceRegistry->insertDevDetail(record);
        }
    }

    void cleanupTestCase() { m_sim.stop(); }

    void sampleCommandsAndRestart()
    {
        DialogAnswerer answerer;
        answerer.answers << false << true; // restart later, then now
        QScopedPointer<ModifyDefaultDspDialog> editor(openEditor(0, kCommands));
        QSignalSpy reboot(editor.data(), &ModifyDefaultDspDialog::rebootSignal);

        // The exchange waits on the device off the GUI thread: the click returns at once, and
        // the button waits for the answer.
        clickSend(editor.data());
        // No events are processed between the click and this check, so an empty list shows that
        // the click did not wait for the exchange.
        QVERIFY(answerer.questions.isEmpty());
        QVERIFY(!editor->findChild<QPushButton *>(QStringLiteral("pb_setDefault"))->isEnabled());
        const QString restart = QStringLiteral("设置成功,重启后生效,是否立刻重启？");
        // The whole list is compared, so an unexpected additional box fails the test as well.
        QTRY_COMPARE_WITH_TIMEOUT(answerer.questions, QStringList{restart}, WaitLimits::generousMs());
        QVERIFY(editor->findChild<QPushButton *>(QStringLiteral("pb_setDefault"))->isEnabled());
        QCOMPARE(reboot.count(), 0);
        QVERIFY(editor->isVisible());

        // What the device took is the request built from the same commands, byte for byte.
        TopologyTables tables;
        QVERIFY(parseTopologyCommands(kCommands, &tables));
        // The expected bytes come from the program's own builder, so the literal checks further
        // down are what tie the format to fixed text.
        const QString expected = makeSetFactoryConfigMsg(makeTopologyConfig(tables, 6, 8, 48000), 48000);
        QList<QByteArray> in = frames(QStringLiteral("tcp-in"), kPieces);
        QCOMPARE(in.size(), 1);
        QCOMPARE(in.first(), expected.toUtf8());
        // The member order is checked on the raw bytes because QJsonObject keeps its keys sorted:
        // after parsing, "config" would come first whatever was sent.
        QVERIFY(in.first().startsWith(
            R"({"ops":"setFactoryConfig","sampleRate":"48000","uiTag":"dspUiTag","config":{)"));
        // The two closing braces end "config" and then the request, which shows that no member
        // follows "config".
        QVERIFY(in.first().endsWith(R"("version":"4"}})"));
        // And it says what the commands say.
        const QJsonObject config =
            parse(QString::fromUtf8(in.first())).value(QLatin1String("config")).toObject();
        const QJsonArray nodes = config.value(QLatin1String("nodeArr")).toArray();
        QCOMPARE(nodes.size(), 3);
        // Ranges include both ends. The command for inputs 0-3 names and mutes input 3, the last
        // it covers, while input 4 of the 6 keeps its unmuted "0".
        const QJsonArray inComm = nodes.at(0).toObject().value(QLatin1String("commArr")).toArray();
        QCOMPARE(inComm.size(), 6);
        QCOMPARE(inComm.at(3).toObject().value(QLatin1String("name")).toString(), QStringLiteral("话筒"));
        QCOMPARE(inComm.at(4).toObject().value(QLatin1String("mute")).toString(), QStringLiteral("0"));
        const QJsonArray rows = nodes.at(1)
                                    .toObject()
                                    .value(QLatin1String("obj"))
                                    .toObject()
                                    .value(QLatin1String("portArr"))
                                    .toArray();
        // One row for each of the 8 outputs, with the inputs as columns. The block [2-5,4-7] opens
        // inputs 2 to 5 on outputs 4 to 7, so its far corner is row 7, column 5, where the mute
        // must be "0".
        QCOMPARE(rows.size(), 8);
        QCOMPARE(rows.at(7).toObject().value(QLatin1String("muteArr")).toArray().at(5).toString(),
                 QStringLiteral("0"));
        QCOMPARE(rows.at(1).toObject().value(QLatin1String("mode")).toString(), QStringLiteral("1"));
        // The reply went out as one frame, written in pieces.
        QCOMPARE(frames(QStringLiteral("tcp-out"), kPieces).size(), 1);

        // This click gets the second prepared answer, yes: the configuration is sent again, the
        // signal fires once and the dialog closes as accepted.
        clickSend(editor.data());
        QTRY_COMPARE_WITH_TIMEOUT(answerer.questions, (QStringList{restart, restart}), WaitLimits::generousMs());
        QCOMPARE(reboot.count(), 1);
        QVERIFY(!editor->isVisible());
        QCOMPARE(editor->result(), int(QDialog::Accepted));
        QCOMPARE(frames(QStringLiteral("tcp-in"), kPieces).size(), 2);
    }

    // An empty question means that no box may appear; "sent" is the number of frames the row adds
    // to the device's log. The silent device still counts 1, since it logs what it takes even
    // though it does not answer.
    void outcomes_data()
    {
        QTest::addColumn<int>("device");
        QTest::addColumn<QString>("commands");
        QTest::addColumn<QString>("question");
        QTest::addColumn<int>("sent");

        QTest::newRow("refused") << 1 << QString() << QStringLiteral("设置失败") << 1;
        QTest::newRow("no answer") << 2 << QString() << QStringLiteral("等待数据超时 ") << 1;
        QTest::newRow("parse error sends nothing") << 1 << QStringLiteral("core#in#2#1") << QString() << 0;
    }

    void outcomes()
    {
        QFETCH(int, device);
        QFETCH(QString, commands);
        QFETCH(QString, question);
        QFETCH(int, sent);

        // Maps just the indices 1 and 2 used by the rows; a row for device 0 would need its own
        // case here, or the silent device's log would be counted.
        const QString devId = device == 1 ? kRefuses : kSilent;
        // The refusing device serves two rows. After "refused" its log holds one frame, so the
        // parse-error row starts from 1 and expects 1 + 0.
        const int before = frames(QStringLiteral("tcp-in"), devId).size();
        DialogAnswerer answerer;
        QStringList parseErrors;
        // The parse-error window is closed as it opens.
        QTimer closer;
        connect(&closer, &QTimer::timeout, this, [&parseErrors] {
            QWidget *w = QApplication::activeModalWidget();
            if (w && w->objectName() == QLatin1String("parseErrorWindow")) {
                parseErrors << w->findChild<QPlainTextEdit *>()->toPlainText();
                w->close();
            }
        });
        // Must run before the click: a modal window with its own event loop keeps the click from
        // returning, and then only a timer can close it.
        closer.start(20);
        QScopedPointer<ModifyDefaultDspDialog> editor(openEditor(device, commands));
        QSignalSpy reboot(editor.data(), &ModifyDefaultDspDialog::rebootSignal);
        clickSend(editor.data());
        // A device that does not answer holds nothing up meanwhile.
        QVERIFY(answerer.questions.isEmpty());

        QTRY_COMPARE_WITH_TIMEOUT(answerer.questions, question.isEmpty() ? QStringList() : QStringList{question},
                                  WaitLimits::generousMs());
        // The error window has to show the rejected command text itself. Empty commands are valid
        // input and open no such window.
        QCOMPARE(parseErrors, commands.isEmpty() ? QStringList() : QStringList{commands});
        QCOMPARE(reboot.count(), 0);
        QVERIFY(editor->isVisible());
        // Compares for equality, so a frame too many fails just like a missing one.
        QVERIFY(DevsimRun::waitFor(
            [&] { return frames(QStringLiteral("tcp-in"), devId).size() == before + sent; },
            WaitLimits::kGenerousMs));
        // last() needs a non-empty list, which the wait above guarantees when a frame was
        // expected.
        if (sent) {
            // 0 and 0 channels: the nodes go out with empty arrays.
            const QJsonObject config =
                parse(QString::fromUtf8(frames(QStringLiteral("tcp-in"), devId).last()))
                    .value(QLatin1String("config"))
                    .toObject();
            QCOMPARE(config.value(QLatin1String("nodeArr")).toArray().size(), 3);
        }
    }

    // Writes four pictures: a stem of "x" gives x-chs.png, x-chs-preview.png, x-en.png and
    // x-en-preview.png. It never presses the send button, so the frame counts of the other tests
    // stay as they are.
    void screenshotEditor()
    {
        const QString shot = qEnvironmentVariable("TL_SCREENSHOT");
        if (shot.isEmpty())
            QSKIP("set TL_SCREENSHOT=<png stem> and run under Xvfb with QT_QPA_PLATFORM=xcb");
        installFontSubstitutes();
        AppStartup::applyScreenScale();
        const auto grab = grabScreen;
        for (const bool chinese : {true, false}) {
            QTranslator translator;
            const QString qm = QCoreApplication::applicationDirPath() +
                               (chinese ? QStringLiteral("/qt_cn.qm") : QStringLiteral("/qt_en.qm"));
            // A missing translation file stops the run and names its path, instead of producing
            // pictures in the wrong language.
            QVERIFY2(translator.load(qm), qPrintable(qm));
            QCoreApplication::installTranslator(&translator);
            g_isChinese = chinese;
            for (const bool withPreview : {false, true}) {
                // A new editor for each picture, created after the translator and g_isChinese are
                // set and destroyed before the translator is removed.
                QScopedPointer<ModifyDefaultDspDialog> editor(openEditor(0, kCommands));
                // Replaces the text openEditor() put in: each "@" starts a new line, while the
                // added proc command carries on the last one.
                editor->findChild<QTextEdit *>(QStringLiteral("te_cmd"))
                    ->setPlainText(
                        QString(kCommands).replace(QLatin1Char('@'), QStringLiteral("\n@")) +
                        QStringLiteral(
                            R"(@proc#in#1#[{"type":"0","obj":{"eqArr":[]}},{"type":"1","obj":{}}])"));
                if (withPreview)
                    editor->findChild<QRadioButton *>(QStringLiteral("rb_preview"))->click();
                // Runs the event loop so that the window is laid out and painted before the grab.
                QTest::qWait(700);
                QVERIFY(grab(shot + (chinese ? QStringLiteral("-chs") : QStringLiteral("-en")) +
                             (withPreview ? QStringLiteral("-preview.png") : QStringLiteral(".png"))));
            }
            QCoreApplication::removeTranslator(&translator);
        }
        // Back to the language that initTestCase() set for the literal comparisons.
        g_isChinese = true;
    }
};

QTEST_MAIN(TestDefaultConfigE2e)
#include "tst_defaultconfig_e2e.moc"
