// Work that waits runs off the calling thread; its result comes back to the context's thread, or
// not at all once the context is gone.

#include "core/offguithread.h"
#include "waitlimits.h"

#include <QSemaphore>
#include <QThread>
#include <QtTest>

#include <atomic>

class TestOffGuiThread : public QObject
{
    Q_OBJECT

private slots:
    void resultComesBackToTheContextThread()
    {
        QObject context;
        QSemaphore release;
        Qt::HANDLE workThread = nullptr;
        Qt::HANDLE doneThread = nullptr;
        QString got;
        OffGuiThread::run<QString>(
            &context,
            [&] {
                workThread = QThread::currentThreadId();
                // Waits until the caller has gone on: the call itself never waits for the work.
                release.acquire();
                return QStringLiteral("answer");
            },
            [&](const QString &r) {
                doneThread = QThread::currentThreadId();
                got = r;
            });
        QVERIFY(got.isEmpty());
        release.release();
        QTRY_COMPARE_WITH_TIMEOUT(got, QStringLiteral("answer"), WaitLimits::generousMs());
        QVERIFY(workThread != QThread::currentThreadId());
        QCOMPARE(doneThread, QThread::currentThreadId());
    }

    void resultDroppedOnceTheContextIsGone()
    {
        auto *context = new QObject;
        QSemaphore release;
        std::atomic<bool> finished{false};
        bool called = false;
        OffGuiThread::run<int>(
            context,
            [&] {
                release.acquire();
                finished = true;
                return 1;
            },
            [&](const int &) { called = true; });
        delete context;
        release.release();
        QTRY_VERIFY_WITH_TIMEOUT(finished.load(), WaitLimits::generousMs());
        OffGuiThread::pool()->waitForDone(WaitLimits::generousMs());
        QCoreApplication::processEvents();
        QTest::qWait(50);
        QVERIFY(!called);
    }
};

QTEST_GUILESS_MAIN(TestOffGuiThread)
#include "tst_offguithread.moc"
