#pragma once

#include "app/jobcancel.h"

#include <QCoreApplication>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>

// What the bench's procedure has to show. It is made and connected (queued) by the dialog on the
// GUI thread and then belongs to the procedure on its worker: the worker never holds the dialog,
// and what it sends after the dialog has gone reaches no one.
class BenchReport : public QObject
{
    Q_OBJECT

signals:
    // A failed check: a toast and a red line of the record.
    void signal_failure(const QString &text);
    // A passed step: a green line of the record.
    void signal_passed(const QString &text);
    // An exchange that gave an "ERR:" text.
    void signal_commError();
    // A calibration sweep found the delay to keep (second: the sweep of the second channel).
    void signal_delayFound(bool second, int dots);
    // The last signal of a run; allPassed tells whether every channel of a test passed.
    void signal_finished(bool cancelled, bool allPassed);
};

// The factory bench's calibration and channel test as one blocking sequence, for a worker
// thread: each exchange waits for its answer on a socket of its own, the pauses sleep. It works
// on a copy of what it needs, taken before it starts. Each request asks where its device is as it
// leaves: a device that cannot be found then gets nothing, is reported not connected, and the run
// ends, clearing on the devices still there the routes it set. Once cancelled it sends nothing
// more, its pauses end at once and it reports nothing but its end.
class BenchSequence
{
    Q_DECLARE_TR_FUNCTIONS(TestSignalDialog)

public:
    struct Setup
    {
        QString srcId; // host names, as the discovery gave them and the routes name them
        QString testId;
        // Where a request to a host name goes now, asked on the worker as each request leaves;
        // 0: nothing may be sent to it.
        std::function<uint32_t(const QString &hostName)> addressOf;
        double reduceValidVal = -38;
        double hasSignalValidVal = -60;
        int testType = 0;
        int dots = 0;
        int dots2 = 0;
        double waitScale = 1.0; // level and route waits are multiplied by this
    };

    BenchSequence(const Setup &setup, JobCancel::Ptr cancel, BenchReport *report);

    // The report of a device that was not found when a request to it was to leave.
    static QString notConnectedText(const QString &hostName);

    // Run on the worker; both end with signal_finished.
    void calibrate();
    void channelTest();

private:
    bool cancelled() const { return m_cancel->isCancelled(); }
    // Cancelled, or a device was not found: only the clearing of routes goes on.
    bool stopped() const { return cancelled() || !m_notFound.isEmpty(); }
    QString exchange(const QString &request, const QString &hostName, quint16 port, bool clearing = false);
    void waitMs(int ms);

    void failure(const QString &text);
    void passed(const QString &text);
    void toastIfError(const QString &reply);

    QString levels(const QString &devId, int kind);
    void sendRoute(const QString &toId, const QString &srcDevId, int srcCh, int dstCh);
    void sendClear(const QString &toId, int dstCh, bool clearing = true);
    void sendDelay(int delay);
    void routeTestChannel(int ch);
    void clearTestRoutes(int ch);
    void checkRange(const QString &reply, int entry, const QString &failText);
    int runSweep(double *lowest, const char *label);
    bool testChannel(int ch, int n);

    Setup m_setup;
    JobCancel::Ptr m_cancel;
    BenchReport *m_report;
    QSet<QString> m_notFound; // reported not connected in this run
};
