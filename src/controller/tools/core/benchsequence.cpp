// The signal test page's procedure: bench calibration and the channel test. The level checks and
// request texts are ChannelTest's; this file sends, waits and reports.

#include "benchsequence.h"

#include "core/devrequests.h"
#include "core/udprequestsync.h"
#include "tools/core/channeltestrules.h"

#include <QDebug>

using ChannelTest::LevelKind;

namespace {

// Waits in milliseconds before waitMs() applies the setup's scale.
constexpr int kRouteWaitMs = 2000;
constexpr int kSweepWaitMs = 300;
constexpr int kTestWaitMs = 200;
// The answer of a request that found no device to go to; never shown alone.
const char kNotConnected[] = "ERR:Not Connected";

// Per level list of the device under test: its failure texts in the channel test.
struct TestedList
{
    // Both texts take the channel as %1 and the device's reply as %2.
    LevelKind kind;
    const char *onlyChannelText;
    const char *rangeText;
};

// testChannel() checks the lists in this order and reports only the first that fails. The texts
// are merely marked for translation here and are translated when used.
const TestedList kTestedLists[] = {
    {LevelKind::NetIn,
     QT_TRANSLATE_NOOP("TestSignalDialog", "通道%1=>测试设备有路由时，网络输入唯一通道电平测试异常%2"),
     QT_TRANSLATE_NOOP("TestSignalDialog", "通道%1=>测试设备有路由时，网络输入通道电平异常%2")},
    {LevelKind::AnalogIn,
     QT_TRANSLATE_NOOP("TestSignalDialog", "通道%1=>测试设备有路由时，模拟输入唯一通道电平测试异常%2"),
     QT_TRANSLATE_NOOP("TestSignalDialog", "通道%1=>测试设备有路由时，模拟输入通道电平异常%2")},
    {LevelKind::NetOut,
     QT_TRANSLATE_NOOP("TestSignalDialog", "通道%1=>测试设备有路由时，网络输出唯一通道电平测试异常%2"),
     QT_TRANSLATE_NOOP("TestSignalDialog", "通道%1=>测试设备有路由时，网络输出通道电平异常%2")},
    {LevelKind::AnalogOut,
     QT_TRANSLATE_NOOP("TestSignalDialog", "通道%1=>测试设备有路由时，模拟输出唯一通道电平测试异常%2"),
     QT_TRANSLATE_NOOP("TestSignalDialog", "通道%1=>测试设备有路由时，模拟输出通道电平异常%2")},
};

} // namespace

BenchSequence::BenchSequence(const Setup &setup, JobCancel::Ptr cancel, BenchReport *report)
    : m_setup(setup)
    , m_cancel(std::move(cancel))
    , m_report(report)
{}

// ---- exchanges and reports --------------------------------------------------------------------------

QString BenchSequence::notConnectedText(const QString &hostName)
{
    return tr("%1：未连接，未发送").arg(hostName);
}

QString BenchSequence::exchange(const QString &request, const QString &hostName, quint16 port, bool clearing)
{
    // After a cancel nothing more goes to a device; the rest of the run ends at once on this
    // answer.
    if (cancelled())
        return QString::fromLatin1(UdpRequestSync::kSendFail);
    // Once one device could not be found, only requests that clear routes still go out, so the
    // other device is not left with the routes of this run.
    if (!m_notFound.isEmpty() && !clearing)
        return QString::fromLatin1(kNotConnected);
    // Asked now, not at the start: the device may have moved since, and another device may
    // answer at the address it had.
    const uint32_t ip = m_setup.addressOf ? m_setup.addressOf(hostName) : 0;
    if (ip == 0) {
        // Reported once per host name, though clearing may ask for the same device again. The
        // signal is emitted directly because failure() says nothing once stopped() holds.
        if (!m_notFound.contains(hostName)) {
            m_notFound.insert(hostName);
            qInfo().noquote() << "bench:" << hostName << "has no address now; nothing sent, the run ends";
            emit m_report->signal_failure(notConnectedText(hostName));
        }
        return QString::fromLatin1(kNotConnected);
    }
    const QString reply = sendUdpRequestSync(request, ip, port);
    // An answer from an address its device no longer holds is another host's.
    if (!UdpRequestSync::isError(reply) && m_setup.addressOf(hostName) != ip) {
        qInfo().noquote() << "bench:" << hostName
                          << "left its address while it answered; the answer is not taken";
        // Returned as an error so that it is not read as levels. The host is not added to
        // m_notFound, so the next request looks up its address afresh.
        return QString::fromLatin1(UdpRequestSync::kNoReturn);
    }
    return reply;
}

void BenchSequence::waitMs(int ms)
{
    // At least 1 ms is waited, even where a small scale would truncate to 0: 200 at 0.001 is 0.2,
    // which becomes 1.
    if (!stopped())
        m_cancel->wait(qMax(1, int(ms * m_setup.waitScale)));
}

void BenchSequence::failure(const QString &text)
{
    if (!stopped())
        emit m_report->signal_failure(text);
}

void BenchSequence::passed(const QString &text)
{
    if (!stopped())
        emit m_report->signal_passed(text);
}

void BenchSequence::toastIfError(const QString &reply)
{
    // Only errors are of interest for set and clear requests; the text of a good reply is not
    // used.
    if (UdpRequestSync::isError(reply) && !stopped())
        emit m_report->signal_commError();
}

// ---- requests ---------------------------------------------------------------------------------------

QString BenchSequence::levels(const QString &devId, int kind)
{
    // An error is not announced here as it is for the other requests; it goes back as the reply,
    // for the caller's level check to judge.
    return exchange(ChannelTest::levelRequest(LevelKind(kind)), devId, ChannelTest::kLevelPort);
}

void BenchSequence::sendRoute(const QString &toId, const QString &srcDevId, int srcCh, int dstCh)
{
    // The request goes to the receiving device, toId, and names the sender and its channel; dstCh
    // is the receiver's own channel.
    toastIfError(exchange(msgSetUcastRx(srcDevId, srcCh, dstCh), toId, ChannelTest::kLevelPort));
}

void BenchSequence::sendClear(const QString &toId, int dstCh, bool clearing)
{
    toastIfError(exchange(msgClrRxCh(dstCh), toId, ChannelTest::kLevelPort, clearing));
}

void BenchSequence::sendDelay(int delay)
{
    toastIfError(exchange(ChannelTest::delayRequest(delay), m_setup.srcId, ChannelTest::kDelayPort));
}

void BenchSequence::routeTestChannel(int ch)
{
    // Closes a loop: channel 0 of the source feeds channel ch of the device under test, whose
    // channel ch goes back to channel 0 of the source. Channels count from 0.
    sendRoute(m_setup.testId, m_setup.srcId, 0, ch);
    sendRoute(m_setup.srcId, m_setup.testId, ch, 0);
    waitMs(kRouteWaitMs);
}

void BenchSequence::clearTestRoutes(int ch)
{
    // Undoes both halves of routeTestChannel(); a clear needs only the receiving channel.
    sendClear(m_setup.testId, ch);
    sendClear(m_setup.srcId, 0);
}

void BenchSequence::checkRange(const QString &reply, int entry, const QString &failText)
{
    // A level out of range is reported but does not end the run; calibrate() goes on to its next
    // check.
    if (!ChannelTest::inGoodRange(ChannelTest::parseLevelArray(reply), entry))
        failure(failText);
}

int BenchSequence::runSweep(double *lowest, const char *label)
{
    ChannelTest::Sweep sweep;
    // Each delay is set, given time to act, and then judged by the source's analog output. The
    // source is left on the last delay tried, not the best one, which is why testChannel() sends
    // the delay again.
    for (int d = ChannelTest::kSweepFirst; d <= ChannelTest::kSweepLast && !stopped(); ++d) {
        sendDelay(d);
        waitMs(kSweepWaitMs);
        sweep.add(d, ChannelTest::parseLevelArray(levels(m_setup.srcId, int(LevelKind::AnalogOut))));
    }
    qDebug() << label << sweep.best() << ", dB:" << sweep.lowest();
    *lowest = sweep.lowest();
    // A sweep cut short still returns the best so far, so callers must check stopped() before
    // keeping it.
    return sweep.best();
}

// ---- calibration ------------------------------------------------------------------------------------

void BenchSequence::calibrate()
{
    // The checks in S1 and S2 only report. Whether the calibration passes is decided by the lowest
    // level of the sweeps.
    const QString &src = m_setup.srcId;
    const QString &test = m_setup.testId;
    const double reduceValidVal = m_setup.reduceValidVal;

    // S1: the source alone.
    const QList<double> srcNetIn = ChannelTest::parseLevelArray(levels(src, int(LevelKind::NetIn)));
    // No route has been set by this run yet, so the source's first network input must be below the
    // signal threshold. No reading counts as a failure, and the negated comparison makes a NaN
    // fail too.
    if (srcNetIn.isEmpty() || !(srcNetIn.first() < m_setup.hasSignalValidVal))
        failure(tr("S1=>信号源网络输入1电平异常"));
    checkRange(levels(src, int(LevelKind::AnalogOut)), 0, tr("S1=>信号源模拟输出1电平异常"));
    checkRange(levels(src, int(LevelKind::NetOut)), 0, tr("S1=>信号源网络输出1电平异常"));

    // S2: the loop through channel 1 of the device under test.
    sendRoute(test, src, 0, 0);
    // The second half of the loop; without it the source's network input would have nothing coming
    // back to measure.
    sendRoute(src, test, 0, 0);
    waitMs(kRouteWaitMs);
    checkRange(levels(src, int(LevelKind::NetIn)), 0, tr("S2=>信号源网络输入1电平异常"));
    checkRange(levels(test, int(LevelKind::AnalogIn)), 0, tr("S2=>测试设备模拟输入1电平异常"));
    checkRange(levels(test, int(LevelKind::NetIn)), 0, tr("S2=>测试设备网络输入1电平异常"));
    checkRange(levels(test, int(LevelKind::AnalogOut)), 0, tr("S2=>测试设备模拟输出1电平异常"));
    checkRange(levels(test, int(LevelKind::NetOut)), 0, tr("S2=>测试设备网络输出1电平异常"));

    double lowest = 0.0;
    const int best = runSweep(&lowest, "AnalogOut1 Min Level dots:");
    // A failed calibration keeps the delays of the last good one. A cancelled sweep is no result.
    if (lowest < reduceValidVal && !stopped()) {
        m_setup.dots = best;
        emit m_report->signal_delayFound(false, best);
    }
    // Cleared before the second sweep, which feeds the same source channel from another channel.
    sendClear(test, 0);
    sendClear(src, 0);

    const int k = ChannelTest::secondSweepChannel(m_setup.testType);
    // The second sweep runs only after a good first one, and only for a test type that has a
    // second channel (k above 0).
    if (lowest < reduceValidVal && k > 0) {
        sendRoute(test, src, 0, k);
        sendRoute(src, test, k, 0);
        waitMs(kRouteWaitMs);
        const QString kText = QString::number(k);
        checkRange(levels(src, int(LevelKind::NetIn)), 0, tr("S2=>信号源网络输入1电平异常"));
        checkRange(levels(test, int(LevelKind::AnalogIn)), k,
                   tr("S2=>测试设备模拟输入%1电平异常").arg(kText));
        checkRange(levels(test, int(LevelKind::NetIn)), k, tr("S2=>测试设备网络输入%1电平异常").arg(kText));
        checkRange(levels(test, int(LevelKind::AnalogOut)), k,
                   tr("S2=>测试设备模拟输出%1电平异常").arg(kText));
        checkRange(levels(test, int(LevelKind::NetOut)), k, tr("S2=>测试设备网络输出%1电平异常").arg(kText));
        // Overwrites lowest, so from here on the verdict rests on the second sweep.
        const int best2 = runSweep(&lowest, "AnalogOut1 Min Level dots2:");
        if (lowest < reduceValidVal && !stopped()) {
            m_setup.dots2 = best2;
            emit m_report->signal_delayFound(true, best2);
        }
        sendClear(test, k);
        sendClear(src, 0);
    }

    // Reached with the result of the last sweep run. If that was the second, the first had already
    // passed, so one comparison covers both.
    if (!(lowest < reduceValidVal)) {
        failure(tr("设备校准不正常, 抵消后最低电平: ") + QString::number(lowest, 'g', 6) +
                QStringLiteral("dB"));
    } else {
        passed(tr("DelayDots=%1，DelayDots2=%2，校准通过").arg(m_setup.dots).arg(m_setup.dots2));
    }
    // Sent after a cancel as well, when failure() and passed() may be silent, so the receiver
    // learns that the run is over. The second value is false for a calibration; channelTest() uses
    // it for its result.
    emit m_report->signal_finished(cancelled(), false);
}

// ---- channel test -----------------------------------------------------------------------------------

bool BenchSequence::testChannel(int ch, int n)
{
    // 0 keeps the delay already set, 1 asks for the first calibrated delay, and another value for
    // the second.
    const int delay = ChannelTest::delayBeforeChannel(ch, n);
    if (delay != 0) {
        sendDelay(delay == 1 ? m_setup.dots : m_setup.dots2);
        waitMs(kTestWaitMs);
    }
    // This already waits for the routes; the wait after it comes on top, 2000 + 200 ms at a scale
    // of 1.
    routeTestChannel(ch);
    waitMs(kTestWaitMs);

    const QString channel = QString::number(ch + 1);
    // Kept from the loop for the level named in the final message.
    QList<double> analogOut;
    for (const TestedList &list : kTestedLists) {
        const QString reply = levels(m_setup.testId, int(list.kind));
        const QList<double> values = ChannelTest::parseLevelArray(reply);
        QString failText;
        if (!ChannelTest::onlyChannelHasSignal(ch, values, ChannelTest::kRoutedLeast,
                                               m_setup.hasSignalValidVal))
            failText = tr(list.onlyChannelText);
        else if (!ChannelTest::inGoodRange(values, ch))
            failText = tr(list.rangeText);
        if (!failText.isEmpty()) {
            // Both markers are filled in one call, so a percent sign with a digit inside the reply
            // is not taken for a marker.
            failure(failText.arg(channel, reply));
            // Each way out of the test from here on clears the routes first, so that this
            // channel's signal does not reach a later test.
            clearTestRoutes(ch);
            return false;
        }
        if (list.kind == LevelKind::AnalogOut)
            analogOut = values;
    }
    const double out = analogOut.value(ch);

    // The cancellation at the source: the loop's signal against the inverted original.
    QString reply;
    double cancelledLevel = 0.0;
    bool cancelOk = false;
    // The level may need time to fall, so it is read up to kCancelReadings times with a wait after
    // each miss. One good reading is enough, and an empty one counts as a miss.
    for (int reading = 0; reading < ChannelTest::kCancelReadings && !cancelOk; ++reading) {
        reply = levels(m_setup.srcId, int(LevelKind::AnalogOut));
        const QList<double> values = ChannelTest::parseLevelArray(reply);
        cancelOk = !values.isEmpty() && values.first() < m_setup.reduceValidVal;
        cancelledLevel = values.value(0, 0.0);
        if (!cancelOk)
            waitMs(kSweepWaitMs);
    }
    if (!cancelOk) {
        // Shows the reply of the last reading, not of the earlier misses.
        failure(tr("通道%1=>信号源输出通道1电平异常%2").arg(channel, reply));
        clearTestRoutes(ch);
        return false;
    }
    clearTestRoutes(ch);
    passed(tr("通道%1=>输入电平:%2dBFS，反相抵消后电平:%3dbFS, 测试通过.")
               .arg(channel, QString::number(out, 'f', 2), QString::number(cancelledLevel, 'f', 2)));
    return true;
}

void BenchSequence::channelTest()
{
    // Old routes are removed first: a signal left on another channel would fail the check that
    // only the tested channel carries one.
    const int n = ChannelTest::channelCount(m_setup.testType);
    // Routes of an earlier run, not this one's: not cleared once a device is missing.
    sendClear(m_setup.srcId, 0, false);
    for (int ch = 0; ch < n; ++ch)
        sendClear(m_setup.testId, ch, false);

    int passedChannels = 0;
    for (int ch = 0; ch < n && !stopped(); ++ch) {
        // The first channel that fails ends the test; the channels after it are not tried.
        if (!testChannel(ch, n))
            break;
        ++passedChannels;
    }
    // The test counts as passed only when each of the n channels did, so a run that ended early
    // reports false here.
    emit m_report->signal_finished(cancelled(), passedChannels == n);
}
