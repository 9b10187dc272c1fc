// Channel names read page by page: each list's page read is waited for on its own, a chain given
// up under load starts again once the device is heard, and a page read before a rename never
// undoes the rename.

#include "core/deviceports.h"
#include "core/namepageaccount.h"
#include "core/deviceregistry.h"
#include "core/replydispatcher.h"
#include "dispatchfixture.h"
#include "pvo_lib/DevManager.h"
#include "pvo_lib/libhooks.h"

#include <QDeadlineTimer>
#include <QtTest>

namespace {

const QString kDev = QStringLiteral("192.0.2.10");

QString pageRead(const QString &ops, int idStart)
{
    return QStringLiteral(R"({"idStart":"%1","ops":"%2"})").arg(idStart).arg(ops);
}

// A page answer with names prefix<id> for ids start..next-1.
QString page(const QString &ops, int start, int next, const QString &prefix)
{
    QString arr;
    for (int i = start; i < next; ++i)
        arr += QStringLiteral(R"(%1{"id":"%2","name":"%3"})")
                   .arg(arr.isEmpty() ? "" : ",")
                   .arg(i)
                   .arg(prefix + QString::number(i));
    return QStringLiteral(R"({"ops":"%1","idStart":"%2","idNext":"%3","arr":[%4]})")
        .arg(ops)
        .arg(start)
        .arg(next)
        .arg(arr);
}

void send(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    sendUdp(bytes.constData(), bytes.size(), ipOf("192.0.2.10"), DevicePorts::kDevice);
}

QStringList rxNames()
{
    return getDevDetail(QStringLiteral("D1")).rxChNameList;
}

// The record's list of a channel rename ("setChNameRx"...).
QStringList namesOf(const QString &renameOps)
{
    const s_dev_detail d = getDevDetail(QStringLiteral("D1"));
    if (renameOps == QLatin1String("setChNameTx"))
        return d.txChNameList;
    if (renameOps == QLatin1String("setPhyChNameRx"))
        return d.phyRxChNameList;
    if (renameOps == QLatin1String("setPhyChNameTx"))
        return d.phyTxChNameList;
    return d.rxChNameList;
}

// The page read of a rename's list.
QString readOpsOf(const QString &renameOps)
{
    return QString(renameOps).replace(QLatin1String("set"), QLatin1String("getAll"));
}

} // namespace

class TestNamePages : public QObject
{
    Q_OBJECT

private:
    DispatchFixture *m_fixture = nullptr;

    QStringList takeSent()
    {
        QStringList list;
        for (const SentDatagram &d : m_fixture->sent())
            list << d.text;
        m_fixture->clearSent();
        return list;
    }

    // The device is heard: it answers a request of ours.
    void hear()
    {
        send(QStringLiteral(R"({"ops":"getDebugInfo"})"));
        DispatchFixture::reply(QStringLiteral(R"({"ops":"getDebugInfo","model":"m","temp":"40","result":"succ"})"),
                               kDev);
        m_fixture->clearSent();
    }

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

    // Page reads in flight at once ("ops:idStart", in the order sent), one answered: only that
    // one's wait ends, a lost read of another list or of another chain of the same list is asked
    // again.
    void eachListWaitsForItsOwnPage_data()
    {
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<QString>("answered");
        QTest::addColumn<QString>("lost"); // empty: none
        QTest::newRow("two lists at once") << QStringList{"getAllChNameRx:0", "getAllChNameTx:0"}
                                           << "getAllChNameTx:0" << "getAllChNameRx:0";
        QTest::newRow("the list's chain started again")
            << QStringList{"getAllChNameRx:5", "getAllChNameRx:0"} << "getAllChNameRx:5" << "getAllChNameRx:0";
        QTest::newRow("the one page answered") << QStringList{"getAllPhyChNameTx:0"} << "getAllPhyChNameTx:0"
                                               << QString();
    }

    void eachListWaitsForItsOwnPage()
    {
        QFETCH(QStringList, asked);
        QFETCH(QString, answered);
        QFETCH(QString, lost);
        const int64_t t = QDeadlineTimer::current().deadline();
        for (const QString &read : asked)
            send(pageRead(read.section(QLatin1Char(':'), 0, 0), read.section(QLatin1Char(':'), 1).toInt()));
        const QString answeredOps = answered.section(QLatin1Char(':'), 0, 0);
        const int answeredStart = answered.section(QLatin1Char(':'), 1).toInt();
        // The list's last page: the chain goes on with the next list.
        DispatchFixture::reply(page(answeredOps, answeredStart, 8, QStringLiteral("n")), kDev);
        m_fixture->clearSent();
        ReplyDispatcher::resendLostNamePages(t + 2500);
        const QStringList again = takeSent();
        QVERIFY2(!again.contains(pageRead(answeredOps, answeredStart)), qPrintable(again.join(' ')));
        if (!lost.isEmpty()) {
            const QString lostRead =
                pageRead(lost.section(QLatin1Char(':'), 0, 0), lost.section(QLatin1Char(':'), 1).toInt());
            QVERIFY2(again.contains(lostRead), qPrintable(again.join(' ')));
        }
    }

    // A page still lost after its retries is asked again once the device is heard after a rest
    // (heavy load may have passed), a bounded number of times; a device never heard is not.
    void chainGivenUpStartsAgainWhenTheDeviceIsHeard()
    {
        const QString rx0 = pageRead(QStringLiteral("getAllChNameRx"), 0);
        int64_t t = QDeadlineTimer::current().deadline();
        send(rx0);
        m_fixture->clearSent();
        int rounds = 0;
        for (;; ++rounds) {
            // Three retries, then given up.
            int sentAgain = 0;
            for (const int64_t at : {t + 2500, t + 6600, t + 14700, t + 100000}) {
                ReplyDispatcher::resendLostNamePages(at);
                sentAgain += takeSent().count(rx0);
            }
            QCOMPARE(sentAgain, 3);
            t += 100000;
            // Not heard: nothing, however long.
            ReplyDispatcher::resendLostNamePages(t + 60000);
            QCOMPARE(takeSent(), QStringList());
            // Heard, but not rested yet: later.
            hear();
            ReplyDispatcher::resendLostNamePages(t + 1000);
            QCOMPARE(takeSent(), QStringList());
            ReplyDispatcher::resendLostNamePages(t + 100000);
            const QStringList sent = takeSent();
            if (sent.isEmpty())
                break;
            QCOMPARE(sent, QStringList{rx0});
            t += 100000;
            QVERIFY(rounds < 8);
        }
        QCOMPARE(rounds, NamePageAccount::kRounds);
        // Once answered, the chain goes on as usual.
        DispatchFixture::reply(page(QStringLiteral("getAllChNameRx"), 0, 8, QStringLiteral("in")), kDev);
        QCOMPARE(rxNames().value(1), QStringLiteral("in1"));
    }

    // A page read that left before a rename of one of its channels, answered after the rename
    // was sent: that channel's name in it is the device's from before the rename and is not
    // believed, unless the rename was refused. A rename refused after the page came is read again.
    void pageReadBeforeARenameNeverUndoesIt_data()
    {
        QTest::addColumn<QString>("order"); // "r": rename answer, "p": page answer
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("readAgain");
        QTest::newRow("rename answered first") << "rp" << false << "Kick" << false;
        QTest::newRow("page answered first") << "pr" << false << "Kick" << false;
        QTest::newRow("refused first") << "rp" << true << "old2" << false;
        QTest::newRow("refused after the page") << "pr" << true << "" << true;
    }

    void pageReadBeforeARenameNeverUndoesIt()
    {
        QFETCH(QString, order);
        QFETCH(bool, refused);
        QFETCH(QString, shown);
        QFETCH(bool, readAgain);
        const QString before = rxNames().value(2);
        send(pageRead(QStringLiteral("getAllChNameRx"), 0));
        send(QStringLiteral(R"({"ops":"setChNameRx","id":"2","name":"Kick"})"));
        m_fixture->clearSent();
        for (const QChar step : order) {
            if (step == QLatin1Char('r')) {
                DispatchFixture::reply(refused ? QStringLiteral(R"({"ops":"setChNameRx","id":"2","name":"Kick","result":"fail"})")
                                               : QStringLiteral(R"({"ops":"setChNameRx","id":"2","name":"Kick","result":"succ"})"),
                                       kDev);
            } else {
                DispatchFixture::reply(page(QStringLiteral("getAllChNameRx"), 0, 4, QStringLiteral("old")), kDev);
            }
        }
        QCOMPARE(rxNames().value(1), QStringLiteral("old1"));
        QCOMPARE(rxNames().value(2), shown.isEmpty() ? before : shown);
        const QStringList sent = takeSent();
        QCOMPARE(sent.contains(pageRead(QStringLiteral("getAllChNameRx"), 2)), readAgain);
        if (readAgain) {
            DispatchFixture::reply(page(QStringLiteral("getAllChNameRx"), 2, 4, QStringLiteral("now")), kDev);
            QCOMPARE(rxNames().value(2), QStringLiteral("now2"));
        }
    }

    // Renames of one channel answered repeated, late, out of order, without their name, or the
    // newest refused after older ones: the channel's page is read back, and the record ends on
    // the name that read tells. For every list and both DSP tags (a device may answer with
    // either).
    void renamesTheAnswersCannotTellApartReadTheNameBack_data()
    {
        QTest::addColumn<QString>("ops");
        QTest::addColumn<QString>("tag");         // the request's, empty: none
        QTest::addColumn<QString>("answerTag");   // the answers'
        QTest::addColumn<int>("renames");         // G1 .. Gn sent
        QTest::addColumn<QStringList>("answers"); // "succ:Gk", "fail:Gk"; "succ:" carries no name
        QTest::addColumn<QString>("held");        // the device's name, told by the page read back
        const QStringList refusedAfterOne{"succ:G1", "fail:G2"};
        for (const char *ops : {"setChNameRx", "setChNameTx", "setPhyChNameRx", "setPhyChNameTx"}) {
            QTest::addRow("%s, the newest refused", ops) << ops << ""
                                                         << "" << 2 << refusedAfterOne << "G1";
            QTest::addRow("%s, DSP, the newest refused", ops) << ops << "dspUiTag"
                                                              << "dspUiTag" << 2 << refusedAfterOne << "G1";
            QTest::addRow("%s, DSP answered with the matrix tag", ops)
                << ops << "dspUiTag"
                << "superMatrixUiTag" << 2 << refusedAfterOne << "G1";
        }
        QTest::newRow("refusal first, the older success late")
            << "setChNameRx"
            << ""
            << "" << 2 << QStringList{"fail:G2", "succ:G1"} << "G1";
        QTest::newRow("older success repeated, then the refusal")
            << "setChNameRx"
            << ""
            << "" << 2 << QStringList{"succ:G1", "succ:G1", "fail:G2", "succ:G1"} << "G1";
        QTest::newRow("answers without the name") << "setChNameTx"
                                                  << ""
                                                  << "" << 2 << QStringList{"succ:", "fail:"} << "G1";
        QTest::newRow("DSP answers without the name")
            << "setChNameTx"
            << "dspUiTag"
            << "superMatrixUiTag" << 2 << QStringList{"succ:", "fail:"} << "G1";
        QStringList fifty;
        for (int i = 1; i < 50; ++i)
            fifty << QStringLiteral("succ:G%1").arg(i);
        fifty << QStringLiteral("fail:G50");
        QTest::newRow("the newest of 50 refused") << "setChNameRx"
                                                  << ""
                                                  << "" << 50 << fifty << "G49";
        QTest::newRow("the newest of 50 refused, DSP") << "setChNameRx"
                                                       << "dspUiTag"
                                                       << "dspUiTag" << 50 << fifty << "G49";
    }

    void renamesTheAnswersCannotTellApartReadTheNameBack()
    {
        QFETCH(QString, ops);
        QFETCH(QString, tag);
        QFETCH(QString, answerTag);
        QFETCH(int, renames);
        QFETCH(QStringList, answers);
        QFETCH(QString, held);
        const int channel = 1;
        const QString tagField = tag.isEmpty() ? QString() : QStringLiteral(R"(,"uiTag":"%1")").arg(tag);
        for (int i = 1; i <= renames; ++i)
            send(QStringLiteral(R"({"id":"%1","name":"G%2","ops":"%3"%4})")
                     .arg(channel)
                     .arg(i)
                     .arg(ops, tagField));
        m_fixture->clearSent();
        const QString answerTagField =
            answerTag.isEmpty() ? QString() : QStringLiteral(R"(,"uiTag":"%1")").arg(answerTag);
        for (const QString &a : answers) {
            const QString result = a.section(QLatin1Char(':'), 0, 0);
            const QString name = a.section(QLatin1Char(':'), 1);
            const QString nameField =
                name.isEmpty() ? QString() : QStringLiteral(R"(,"name":"%1")").arg(name);
            DispatchFixture::reply(QStringLiteral(R"({"id":"%1","ops":"%2","result":"%3"%4%5})")
                                       .arg(channel)
                                       .arg(ops, result, nameField, answerTagField),
                                   kDev);
        }
        const QString readBack = pageRead(readOpsOf(ops), channel);
        const QStringList sent = takeSent();
        QVERIFY2(sent.contains(readBack), qPrintable(sent.join(' ')));
        DispatchFixture::reply(
            QStringLiteral(R"({"ops":"%1","idStart":"%2","idNext":"2","arr":[{"id":"%2","name":"%3"}]})")
                .arg(readOpsOf(ops))
                .arg(channel)
                .arg(held),
            kDev);
        QCOMPARE(namesOf(ops).value(channel), held);
    }

    // More renames of one channel in flight than the taken names kept, each answered again later
    // while the newest still waits: a repeat that can no longer be told from the newest's answer
    // is not believed; the page is read back, and the newest's own answer decides.
    void renamesPastTheTakenNamesKept()
    {
        const int count = 80;
        for (int i = 1; i <= count; ++i)
            send(QStringLiteral(R"({"id":"1","name":"Hun%1","ops":"setChNameRx"})").arg(i));
        const auto answer = [](int i) {
            DispatchFixture::reply(
                QStringLiteral(R"({"id":"1","ops":"setChNameRx","result":"succ","name":"Hun%1"})").arg(i),
                kDev);
        };
        for (int i = 1; i < count; ++i)
            answer(i);
        m_fixture->clearSent();
        const QString before = rxNames().value(1);
        for (int i = 1; i < count; ++i) {
            answer(i);
            QCOMPARE(rxNames().value(1), before);
        }
        const QStringList sent = takeSent();
        QCOMPARE(sent.count(pageRead(QStringLiteral("getAllChNameRx"), 1)), 1);
        answer(count);
        QCOMPARE(rxNames().value(1), QStringLiteral("Hun80"));
    }

    // The device moves while a page of its names is lost: the page is asked again at its new
    // address.
    void lostPageFollowsTheDeviceToItsNewAddress()
    {
        const int64_t t = QDeadlineTimer::current().deadline();
        send(pageRead(QStringLiteral("getAllChNameTx"), 4));
        m_fixture->clearSent();
        DispatchFixture::silence(QStringLiteral("D1"));
        DispatchFixture::announce(QStringLiteral("D1"), QStringLiteral("192.0.2.11"));
        QCOMPARE(userCallLib_getDevById("D1")->ip, ipOf("192.0.2.11"));
        m_fixture->clearSent();
        ReplyDispatcher::resendLostNamePages(t + 2500);
        bool atNew = false;
        for (const SentDatagram &d : m_fixture->sent()) {
            QVERIFY2(d.ip != ipOf("192.0.2.10"), qPrintable(d.text));
            atNew = atNew ||
                    (d.ip == ipOf("192.0.2.11") && d.text == pageRead(QStringLiteral("getAllChNameTx"), 4));
        }
        QVERIFY(atNew);
        // Its answer from there goes on with the chain.
        m_fixture->clearSent();
        DispatchFixture::reply(page(QStringLiteral("getAllChNameTx"), 4, 8, QStringLiteral("t")),
                               QStringLiteral("192.0.2.11"));
        QCOMPARE(getDevDetail(QStringLiteral("D1")).txChNameList.value(5), QStringLiteral("t5"));
    }
};

QTEST_GUILESS_MAIN(TestNamePages)
#include "tst_namepages.moc"
