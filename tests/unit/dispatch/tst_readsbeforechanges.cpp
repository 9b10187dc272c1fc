// A DSP fader read answers with no request id: one that left before a change of the same value
// may tell the value from before the change, even after the change's own answer. It never reaches
// the pages then; the read goes out again once the change is answered.

#include "core/coreevents.h"
#include "core/deviceports.h"
#include "core/replydispatcher.h"
#include "dispatchfixture.h"
#include "pvo_lib/libhooks.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

namespace {

const QString kDev = QStringLiteral("192.0.2.10");

void send(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    sendUdp(bytes.constData(), bytes.size(), ipOf("192.0.2.10"), DevicePorts::kDsp);
}

QString readRequest(const QString &ops)
{
    return ops.contains(QLatin1String("Batch"))
               ? QStringLiteral(R"({"idStart":"0","ops":"%1","uiTag":"dspUiTag"})").arg(ops)
               : QStringLiteral(R"({"ops":"%1","uiTag":"dspUiTag"})").arg(ops);
}

QString readAnswer(const QString &ops)
{
    return ops.contains(QLatin1String("Batch"))
               ? QStringLiteral(R"({"ops":"%1","uiTag":"dspUiTag","idStart":"0","arr":["1","0"],"result":"succ"})")
                     .arg(ops)
               : QStringLiteral(R"({"ops":"%1","uiTag":"dspUiTag","inArr":["1","0"],"result":"succ"})").arg(ops);
}

// The read's answer once the device holds the change (channel 0 muted no more).
QString changedAnswer(const QString &ops)
{
    return readAnswer(ops).replace(QLatin1String(R"(["1","0"])"), QLatin1String(R"(["0","0"])"));
}

const QString kChange = QStringLiteral(R"({"inArr":[{"index":"0","val":"0"}],"ops":"setMute","uiTag":"dspUiTag"})");
const QString kChangeAnswer =
    QStringLiteral(R"({"inArr":[{"index":"0","val":"0"}],"ops":"setMute","uiTag":"dspUiTag","result":"succ"})");

} // namespace

class TestReadsBeforeChanges : public QObject
{
    Q_OBJECT

private:
    DispatchFixture *m_fixture = nullptr;

private slots:
    void init()
    {
        m_fixture = new DispatchFixture;
        DispatchFixture::addDevice(QStringLiteral("D1"), kDev);
        m_fixture->clearSent();
    }

    void cleanup()
    {
        delete m_fixture;
    }

    // Steps: R sends the read, C the change, a answers the change, r answers the read (the
    // device's value from before the change when the read left first).
    void readFromBeforeAChange_data()
    {
        QTest::addColumn<QString>("readOps");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<int>("readAgainAfter"); // the step after which the read goes again; -1: never
        QTest::newRow("no change") << "getMute" << "Rr" << true << -1;
        QTest::newRow("change answered, then the read") << "getMute" << "RCar" << false << 3;
        QTest::newRow("read answered before the change") << "getMute" << "RCra" << false << 3;
        QTest::newRow("windowed read") << "getMuteBatchIn" << "RCar" << false << 3;
        QTest::newRow("read left after the change") << "getMute" << "CRar" << true << -1;
        QTest::newRow("another value changed") << "getGainDb" << "RCar" << true << -1;
    }

    void readFromBeforeAChange()
    {
        QFETCH(QString, readOps);
        QFETCH(QString, steps);
        QFETCH(bool, shown);
        QFETCH(int, readAgainAfter);
        QSignalSpy messages(coreEvents(), &CoreEvents::signal_recv_message);
        int readAgainAt = -1;
        for (int i = 0; i < steps.size(); ++i) {
            switch (steps.at(i).toLatin1()) {
            case 'R':
                send(readRequest(readOps));
                break;
            case 'C':
                send(kChange);
                break;
            case 'a':
                DispatchFixture::reply(kChangeAnswer, kDev);
                break;
            default:
                DispatchFixture::reply(readAnswer(readOps), kDev);
                break;
            }
            if (steps.at(i).isLower()) {
                for (const SentDatagram &d : m_fixture->sent()) {
                    if (d.text == readRequest(readOps) && readAgainAt < 0)
                        readAgainAt = i;
                }
            }
            m_fixture->clearSent();
        }
        int readsShown = 0;
        for (const QList<QVariant> &args : messages) {
            const QJsonObject o = QJsonDocument::fromJson(args.first().toString().toUtf8()).object();
            readsShown += o.value(QLatin1String("ops")).toString() == readOps;
        }
        QCOMPARE(readsShown, shown ? 1 : 0);
        QCOMPARE(readAgainAt, readAgainAfter);
        if (readAgainAt >= 0) {
            // The read sent again left after the change: its answer is shown.
            const int before = messages.count();
            DispatchFixture::reply(changedAnswer(readOps), kDev);
            QCOMPARE(messages.count(), before + 1);
            const QJsonObject last = QJsonDocument::fromJson(messages.last().first().toString().toUtf8()).object();
            QCOMPARE(last.value(QLatin1String("ops")).toString(), readOps);
        }
    }

    // The network delivers answers twice. Steps: R sends the read, C the change, a answers the
    // change, o answers a read with the value from before the change, n with the value after it.
    // shown: the values the pages were given, in order; reads: those the controller sent again.
    void repeatedAnswers_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("reads");
        QTest::newRow("copy of a doubted answer after the read again left") << "RCaoon" << "n" << 2;
        QTest::newRow("copy of a doubted answer before the change's answer") << "RCoaon" << "n" << 2;
        QTest::newRow("copy of an answer from before the change") << "RoCaRon" << "on" << 1;
        QTest::newRow("copy from before the change, reads out of step") << "RRoCaoRn" << "on" << 1;
        QTest::newRow("three reads from before, each answered twice") << "RRRCaoooooon" << "n" << 6;
        QTest::newRow("the device holds the value from before") << "RCaooo" << "o" << 2;
        QTest::newRow("no change: copies are shown") << "Roo" << "oo" << 0;
        QTest::newRow("read after the change") << "CaRnn" << "nn" << 0;
        // The first read's copy takes the second read's place before the change: the second
        // read's answer and its copy pass for newer reads' after the change's answer.
        QTest::newRow("copy took a read's place before the change") << "RoRoCaoon" << "oon" << 2;
    }

    void repeatedAnswers()
    {
        QFETCH(QString, steps);
        QSignalSpy messages(coreEvents(), &CoreEvents::signal_recv_message);
        const QString ops = QStringLiteral("getMute");
        int reads = 0;
        for (const QChar step : steps) {
            switch (step.toLatin1()) {
            case 'R':
                send(readRequest(ops));
                break;
            case 'C':
                send(kChange);
                break;
            case 'a':
                DispatchFixture::reply(kChangeAnswer, kDev);
                break;
            case 'o':
                DispatchFixture::reply(readAnswer(ops), kDev);
                break;
            default:
                DispatchFixture::reply(changedAnswer(ops), kDev);
                break;
            }
            if (step.isLower()) {
                for (const SentDatagram &d : m_fixture->sent())
                    reads += d.text == readRequest(ops);
            }
            m_fixture->clearSent();
        }
        QString shown;
        for (const QList<QVariant> &args : messages) {
            const QJsonObject o = QJsonDocument::fromJson(args.first().toString().toUtf8()).object();
            if (o.value(QLatin1String("ops")).toString() != ops)
                continue;
            const QString first = o.value(QLatin1String("inArr")).toArray().first().toString();
            shown += first == QLatin1String("1") ? QLatin1Char('o') : QLatin1Char('n');
        }
        QTEST(shown, "shown");
        QTEST(reads, "reads");
    }
};

QTEST_GUILESS_MAIN(TestReadsBeforeChanges)
#include "tst_readsbeforechanges.moc"
