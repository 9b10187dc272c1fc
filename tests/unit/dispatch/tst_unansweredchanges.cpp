// A change of the user's is answered, or due to be told as not answered, whatever moment of its
// device's silence it was made at: on a clock of the test's own.

#include "core/unansweredchanges.h"

#include <QObject>
#include <QtTest>

namespace {

const uint32_t kX = 0xc000020a; // 192.0.2.10
const uint32_t kY = 0xc000020b; // 192.0.2.11
constexpr int64_t kStepMs = 250;
constexpr int64_t kPeriodMs = 2000; // the device announces this often while it is on

UnansweredChanges::Change change(QObject *page, const QString &ops, int64_t at, uint32_t ip = kX,
                                 const QString &tag = QString())
{
    return UnansweredChanges::Change{QStringLiteral("D1"), ops, tag, page, ip, at};
}

} // namespace

class TestUnansweredChanges : public QObject
{
    Q_OBJECT

private slots:
    void init() { UnansweredChanges::clear(); }
    void cleanup() { UnansweredChanges::clear(); }

    void silenceMoments_data();
    void silenceMoments();
    void answerMatchesItsKind();
    void notedOnlyWhileSending();
    void withdrawnAndBounded();
    void answeredAfterBeingTold();
};

void TestUnansweredChanges::silenceMoments_data()
{
    // offMs: how long before the change the device fell silent (-1: it never does);
    // backMs: when it is heard again after the change (-1: not within the run);
    // answerMs: when its answer comes (-1: never); dueMs: when the change is due (-1: never).
    QTest::addColumn<int64_t>("offMs");
    QTest::addColumn<int64_t>("backMs");
    QTest::addColumn<int64_t>("answerMs");
    QTest::addColumn<int64_t>("dueMs");
    const int64_t silent = UnansweredChanges::kSilentMs;
    const int64_t lost = UnansweredChanges::kLostMs;
    for (int64_t off : {0, 1000, 2000, 4000, 12000}) {
        const QByteArray at = QByteArray::number(qlonglong(off / 1000));
        QTest::newRow(("silent " + at + " s before, never back").constData()) << off << int64_t(-1) << int64_t(-1)
                                                                              << silent;
        QTest::newRow(("silent " + at + " s before, back at 3 s").constData()) << off << int64_t(3000)
                                                                             << int64_t(-1) << lost;
        QTest::newRow(("silent " + at + " s before, back and answering").constData())
            << off << int64_t(3000) << int64_t(3500) << int64_t(-1);
    }
    QTest::newRow("on, answered at once") << int64_t(-1) << int64_t(-1) << int64_t(10) << int64_t(-1);
    QTest::newRow("on, answered 12 s late") << int64_t(-1) << int64_t(-1) << int64_t(12000) << int64_t(-1);
    QTest::newRow("on, never answered") << int64_t(-1) << int64_t(-1) << int64_t(-1) << lost;
}

void TestUnansweredChanges::silenceMoments()
{
    QFETCH(int64_t, offMs);
    QFETCH(int64_t, backMs);
    QFETCH(int64_t, answerMs);
    QFETCH(int64_t, dueMs);
    QObject page;
    const auto on = [&](int64_t t) {
        if (offMs < 0)
            return true;
        return t < -offMs || (backMs >= 0 && t >= backMs);
    };
    int64_t told = -1;
    for (int64_t t = -20000; t <= 40000; t += kStepMs) {
        if (on(t) && t % kPeriodMs == 0)
            UnansweredChanges::heard(kX, t);
        if (t == 0)
            UnansweredChanges::expect(change(&page, QStringLiteral("setDevName"), 0));
        if (answerMs >= 0 && t >= answerMs && t < answerMs + kStepMs && on(t))
            UnansweredChanges::answered(kX, QStringLiteral("setDevName"), QString());
        const QList<UnansweredChanges::Change> due = UnansweredChanges::takeDue(t);
        if (!due.isEmpty()) {
            QCOMPARE(due.size(), 1);
            QCOMPARE(due.first().page.data(), &page);
            QCOMPARE(due.first().ops, QStringLiteral("setDevName"));
            QCOMPARE(told, int64_t(-1));
            told = t;
        }
    }
    QCOMPARE(told, dueMs);
    QCOMPARE(UnansweredChanges::count(), 0);
}

void TestUnansweredChanges::answerMatchesItsKind()
{
    QObject page;
    UnansweredChanges::expect(change(&page, QStringLiteral("setMute"), 0, kX, QStringLiteral("dspUiTag")));
    UnansweredChanges::expect(change(&page, QStringLiteral("setPhyChNameRx"), 0, kX, QStringLiteral("dspUiTag")));
    UnansweredChanges::expect(change(&page, QStringLiteral("setDevName"), 0, kY));
    // Another address's answer, or another kind's, ends nothing.
    UnansweredChanges::answered(kY, QStringLiteral("setMute"), QStringLiteral("dspUiTag"));
    UnansweredChanges::answered(kX, QStringLiteral("setDevName"), QString());
    QCOMPARE(UnansweredChanges::count(), 3);
    // The matrix's tag counts as the DSP window's, and an untagged answer as a tagged one's.
    UnansweredChanges::answered(kX, QStringLiteral("setMute"), QStringLiteral("superMatrixUiTag"));
    UnansweredChanges::answered(kX, QStringLiteral("setPhyChNameRx"), QString());
    QCOMPARE(UnansweredChanges::count(), 1);
    const QList<UnansweredChanges::Change> due = UnansweredChanges::takeDue(UnansweredChanges::kSilentMs);
    QCOMPARE(due.size(), 1);
    QCOMPARE(due.first().ip, kY);
}

void TestUnansweredChanges::notedOnlyWhileSending()
{
    // Outside a page's send (a poll, the library's reads) nothing is noted.
    QVERIFY(!UnansweredChanges::noteSent(R"({"ops":"setDevName","name":"x"})", kX, QStringLiteral("setDevName"),
                                         QString(), 0));
    QCOMPARE(UnansweredChanges::count(), 0);
}

void TestUnansweredChanges::withdrawnAndBounded()
{
    QObject page;
    QObject other;
    UnansweredChanges::expect(change(&page, QStringLiteral("setDevName"), 0));
    UnansweredChanges::expect(change(&other, QStringLiteral("setPhyMuteRx"), 0));
    // Told as not sent on page: not told again there, the other page's still waits.
    UnansweredChanges::withdraw(QStringLiteral("D1"), &page);
    QCOMPARE(UnansweredChanges::count(), 1);
    UnansweredChanges::clear();

    // Past the bound of an address the oldest are told at once, the newest still wait.
    const int extra = 3;
    for (int i = 0; i < UnansweredChanges::kMaxPerAddress + extra; ++i)
        UnansweredChanges::expect(change(&page, QStringLiteral("setPhyMuteRx"), 0));
    QCOMPARE(UnansweredChanges::count(), UnansweredChanges::kMaxPerAddress + extra);
    QCOMPARE(UnansweredChanges::takeDue(1).size(), extra);
    QCOMPARE(UnansweredChanges::count(), UnansweredChanges::kMaxPerAddress);
}

void TestUnansweredChanges::answeredAfterBeingTold()
{
    QObject page;
    const int64_t lost = UnansweredChanges::kLostMs;
    UnansweredChanges::expect(change(&page, QStringLiteral("setDevName"), 0));
    UnansweredChanges::expect(change(&page, QStringLiteral("setMute"), 0, kX, QStringLiteral("dspUiTag")));
    // Heard all along, never answered: told when their time is up.
    for (int64_t t = kPeriodMs; t < lost; t += kPeriodMs)
        UnansweredChanges::heard(kX, t);
    QCOMPARE(UnansweredChanges::takeDue(lost).size(), 2);
    QCOMPARE(UnansweredChanges::count(), 0);

    // The answer still comes: known as late, once, as the change it answers.
    UnansweredChanges::Change late;
    QVERIFY(!UnansweredChanges::answered(kY, QStringLiteral("setDevName"), QString(), &late, lost + 1000));
    QVERIFY(UnansweredChanges::answered(kX, QStringLiteral("setDevName"), QString(), &late, lost + 1000));
    QCOMPARE(late.ops, QStringLiteral("setDevName"));
    QCOMPARE(late.page.data(), &page);
    QVERIFY(!UnansweredChanges::answered(kX, QStringLiteral("setDevName"), QString(), &late, lost + 1100));
    // Past the time they are kept, an answer is nobody's late one.
    QVERIFY(!UnansweredChanges::answered(kX, QStringLiteral("setMute"), QStringLiteral("dspUiTag"), &late,
                                         lost + UnansweredChanges::kKeepToldMs + 1));

    // A shorter wait (tests): told sooner.
    UnansweredChanges::setLostMs(3000);
    UnansweredChanges::expect(change(&page, QStringLiteral("setDevName"), 0));
    UnansweredChanges::heard(kX, 2000);
    QCOMPARE(UnansweredChanges::takeDue(2999).size(), 0);
    QCOMPARE(UnansweredChanges::takeDue(3000).size(), 1);
    UnansweredChanges::setLostMs(UnansweredChanges::kLostMs);
    QCOMPARE(UnansweredChanges::lostMs(), lost);
}

QTEST_GUILESS_MAIN(TestUnansweredChanges)
#include "tst_unansweredchanges.moc"
