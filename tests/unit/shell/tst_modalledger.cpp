// The ledger of modal loops on the stack: a window closed while a loop runs for something inside
// it is deleted only once the last such loop has returned, and stays "closing" until then.

#include "core/modalledger.h"

#include <QCoreApplication>
#include <QPointer>
#include <QtTest>

namespace {

// Runs the deletions the ledger asked for, as returning to the event loop would.
void runDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestModalLedger : public QObject
{
    Q_OBJECT

private slots:
    // Where the loop's owner lies decides whether the closing of root waits for it.
    void closingWaitsForTheLoopsInside_data()
    {
        QTest::addColumn<QString>("owner");
        QTest::addColumn<bool>("waits");
        QTest::newRow("the root itself") << "root" << true;
        QTest::newRow("a child") << "child" << true;
        QTest::newRow("a grandchild") << "grandchild" << true;
        QTest::newRow("another window") << "other" << false;
        QTest::newRow("nobody") << "" << false;
    }

    void closingWaitsForTheLoopsInside()
    {
        QFETCH(QString, owner);
        QFETCH(bool, waits);
        ModalLedger ledger;
        auto *root = new QObject;
        auto *child = new QObject(root);
        auto *grandchild = new QObject(child);
        QObject other;
        QPointer<QObject> alive(root);
        QObject *owners[] = {root, child, grandchild, &other, nullptr};
        const QStringList names = {"root", "child", "grandchild", "other", ""};
        QObject *loopOwner = owners[names.indexOf(owner)];

        int ends = 0;
        const ModalLedger::Token t = ledger.open(loopOwner, nullptr, [&] { ++ends; });
        QCOMPARE(ledger.deferDelete(root), waits);
        QCOMPARE(ends, waits ? 1 : 0);
        if (!waits) {
            QVERIFY(!ledger.closing(grandchild));
            ledger.close(t);
            delete root;
            return;
        }
        QVERIFY(ledger.closing(grandchild));
        QVERIFY(!ledger.closing(&other));
        QVERIFY(ledger.deferDelete(root)); // asked again: still held
        runDeferredDeletes();
        QVERIFY(alive);

        ledger.close(t);
        // Deleted on the way back to the event loop, not under the frame that closed the loop;
        // until then it still counts as closing.
        QVERIFY(alive);
        QVERIFY(ledger.closing(child));
        runDeferredDeletes();
        QVERIFY(alive.isNull());
        QCOMPARE(ledger.pendingCount(), 0);
        QCOMPARE(ledger.openCount(), 0);
    }

    // A box without parent run by a loop inside root, and a loop that the box's own code runs:
    // both are ended, the box counts as closing, and root waits for the outer loop too.
    void loopsOfAHeldBoxAreInside()
    {
        ModalLedger ledger;
        auto *root = new QObject;
        auto *child = new QObject(root);
        QObject box;
        QPointer<QObject> alive(root);
        QStringList ended;
        const ModalLedger::Token outer = ledger.open(child, &box, [&] { ended << "outer"; });
        const ModalLedger::Token inner = ledger.open(&box, nullptr, [&] { ended << "inner"; });
        QVERIFY(ledger.deferDelete(root));
        QCOMPARE(ended, (QStringList{"inner", "outer"})); // the innermost first
        QVERIFY(ledger.closing(&box));
        ledger.close(inner);
        runDeferredDeletes();
        QVERIFY(alive);
        ledger.close(outer);
        runDeferredDeletes();
        QVERIFY(alive.isNull());
    }

    // Nothing runs inside: the caller deletes as it always did, and nothing is held.
    void idleRootIsLeftToItsCaller()
    {
        ModalLedger ledger;
        QObject root;
        QObject other;
        const ModalLedger::Token t = ledger.open(&other, nullptr, [] {});
        QVERIFY(!ledger.deferDelete(&root));
        QVERIFY(!ledger.closing(&root));
        QCOMPARE(ledger.pendingCount(), 0);
        ledger.close(t);
    }

    // A held window deleted by someone else meanwhile is forgotten; its loops close unharmed.
    void rootDeletedElsewhere()
    {
        ModalLedger ledger;
        auto *root = new QObject;
        auto *child = new QObject(root);
        const ModalLedger::Token t = ledger.open(child, nullptr, [] {});
        QVERIFY(ledger.deferDelete(root));
        delete root;
        QCOMPARE(ledger.pendingCount(), 0);
        ledger.close(t);
        runDeferredDeletes();
        QCOMPARE(ledger.openCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TestModalLedger)
#include "tst_modalledger.moc"
