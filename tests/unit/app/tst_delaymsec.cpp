#include "app/delaymsec.h"

#include <QtTest>

#include <ctime>

class TestDelayMsec : public QObject
{
    Q_OBJECT

private slots:
    // Waits the time, handles events meanwhile, and sleeps instead of spinning.
    void waitsProcessingEventsWithoutSpinning()
    {
        int fired = 0;
        QTimer::singleShot(50, this, [&] { ++fired; });
        QMetaObject::invokeMethod(
            this, [&] { ++fired; }, Qt::QueuedConnection);

        QElapsedTimer wall;
        wall.start();
        const std::clock_t cpu0 = std::clock();
        delayMsec(300);
        const double cpuMs = double(std::clock() - cpu0) * 1000.0 / CLOCKS_PER_SEC;
        const qint64 elapsed = wall.elapsed();

        QCOMPARE(fired, 2);
        QVERIFY2(elapsed >= 299 && elapsed < 1500, qPrintable(QString::number(elapsed)));
        QVERIFY2(cpuMs < 100, qPrintable(QString::number(cpuMs)));
    }

    void zeroAndNegativeReturnAtOnce()
    {
        bool fired = false;
        QMetaObject::invokeMethod(
            this, [&] { fired = true; }, Qt::QueuedConnection);
        QElapsedTimer wall;
        wall.start();
        delayMsec(0);
        delayMsec(-5);
        QVERIFY(wall.elapsed() < 500); // checked limit: no wait, with room for a slow turn of this thread
        QVERIFY(fired); // pending events still handled
    }

    // A wait that the application's quit interrupts returns instead of hanging on.
    void quitEndsTheWait()
    {
        QTimer::singleShot(30, [] { QCoreApplication::exit(0); });
        QElapsedTimer wall;
        wall.start();
        delayMsec(5000);
        QVERIFY(wall.elapsed() < 2000); // checked limit: the quit, not the 5 s, ended it
    }
};

QTEST_GUILESS_MAIN(TestDelayMsec)
#include "tst_delaymsec.moc"
