// The signal test page: bench calibration, the channel test and the finishing reboot. The level
// checks and request texts are ChannelTest's; this file sends, waits and reports.

#include "testsignaldialog.h"
#include "testsignaldialog_form.h"

#include "app/settingskeys.h"
#include "core/devrequests.h"
#include "core/udprequestsync.h"
#include "tools/core/channeltestrules.h"
#include "tools/core/factorytestlog.h"

#include <QComboBox>
#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTextEdit>

using ChannelTest::LevelKind;

namespace {

constexpr int kRouteWaitMs = 2000;
constexpr int kSweepWaitMs = 300;
constexpr int kTestWaitMs = 200;

// Per level list of the device under test: its failure texts in the channel test.
struct TestedList
{
    LevelKind kind;
    const char *onlyChannelText;
    const char *rangeText;
};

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

// ---- requests ---------------------------------------------------------------------------------------

QString TestSignalDialog::levels(const QString &devId, int kind)
{
    return sendUdpAndWait(ChannelTest::levelRequest(LevelKind(kind)), ipOfDevice(devId),
                          ChannelTest::kLevelPort);
}

void TestSignalDialog::sendRoute(const QString &toId, const QString &srcDevId, int srcCh, int dstCh)
{
    toastIfError(
        sendUdpAndWait(msgSetUcastRx(srcDevId, srcCh, dstCh), ipOfDevice(toId), ChannelTest::kLevelPort));
}

void TestSignalDialog::sendClear(const QString &toId, int dstCh)
{
    toastIfError(sendUdpAndWait(msgClrRxCh(dstCh), ipOfDevice(toId), ChannelTest::kLevelPort));
}

void TestSignalDialog::sendDelay(int delay)
{
    toastIfError(
        sendUdpAndWait(ChannelTest::delayRequest(delay), ipOfDevice(mSrcDevId), ChannelTest::kDelayPort));
}

void TestSignalDialog::routeTestChannel(int ch)
{
    sendRoute(mTestDevId, mSrcDevId, 0, ch);
    sendRoute(mSrcDevId, mTestDevId, ch, 0);
    waitMs(kRouteWaitMs);
}

void TestSignalDialog::clearTestRoutes(int ch)
{
    sendClear(mTestDevId, ch);
    sendClear(mSrcDevId, 0);
}

void TestSignalDialog::checkRange(const QString &reply, int entry, const QString &failText)
{
    if (!ChannelTest::inGoodRange(ChannelTest::parseLevelArray(reply), entry))
        showResultError(failText);
}

int TestSignalDialog::runSweep(double *lowest, const char *label)
{
    ChannelTest::Sweep sweep;
    for (int d = ChannelTest::kSweepFirst; d <= ChannelTest::kSweepLast; ++d) {
        sendDelay(d);
        waitMs(kSweepWaitMs);
        sweep.add(d, ChannelTest::parseLevelArray(levels(mSrcDevId, int(LevelKind::AnalogOut))));
    }
    qDebug() << label << sweep.best() << ", dB:" << sweep.lowest();
    *lowest = sweep.lowest();
    return sweep.best();
}

// ---- calibration ------------------------------------------------------------------------------------

void TestSignalDialog::on_pb_checkSignal_clicked()
{
    qDebug() << "on_pb_checkSignal_clicked";
    if (m_checkBusy || m_testBusy)
        return;
    // A stale id of an earlier discovery counts as none: nothing goes to address 0.
    if (mSrcDevId.isEmpty() || mTestDevId.isEmpty() || ipOfDevice(mSrcDevId) == 0 ||
        ipOfDevice(mTestDevId) == 0) {
        toast(tr("请选择信号源或待测设备"), false);
        return;
    }
    m_checkBusy = true;
    ui->pb_checkSignal->setEnabled(false);
    ui->te_record->clear();

    // S1: the source alone.
    const QList<double> srcNetIn = ChannelTest::parseLevelArray(levels(mSrcDevId, int(LevelKind::NetIn)));
    if (srcNetIn.isEmpty() || !(srcNetIn.first() < mHasSignalValidVal))
        showResultError(tr("S1=>信号源网络输入1电平异常"));
    checkRange(levels(mSrcDevId, int(LevelKind::AnalogOut)), 0, tr("S1=>信号源模拟输出1电平异常"));
    checkRange(levels(mSrcDevId, int(LevelKind::NetOut)), 0, tr("S1=>信号源网络输出1电平异常"));

    // S2: the loop through channel 1 of the device under test.
    sendRoute(mTestDevId, mSrcDevId, 0, 0);
    sendRoute(mSrcDevId, mTestDevId, 0, 0);
    waitMs(kRouteWaitMs);
    checkRange(levels(mSrcDevId, int(LevelKind::NetIn)), 0, tr("S2=>信号源网络输入1电平异常"));
    checkRange(levels(mTestDevId, int(LevelKind::AnalogIn)), 0, tr("S2=>测试设备模拟输入1电平异常"));
    checkRange(levels(mTestDevId, int(LevelKind::NetIn)), 0, tr("S2=>测试设备网络输入1电平异常"));
    checkRange(levels(mTestDevId, int(LevelKind::AnalogOut)), 0, tr("S2=>测试设备模拟输出1电平异常"));
    checkRange(levels(mTestDevId, int(LevelKind::NetOut)), 0, tr("S2=>测试设备网络输出1电平异常"));

    double lowest = 0.0;
    const int best = runSweep(&lowest, "AnalogOut1 Min Level dots:");
    // A failed calibration keeps the delays of the last good one.
    if (lowest < mReduceValidVal) {
        mTestingDelayDots = best;
        writeSetting(SettingsKeys::TestDots, QString::number(best));
    }
    sendClear(mTestDevId, 0);
    sendClear(mSrcDevId, 0);

    const int k = ChannelTest::secondSweepChannel(mTestType);
    if (lowest < mReduceValidVal && k > 0) {
        sendRoute(mTestDevId, mSrcDevId, 0, k);
        sendRoute(mSrcDevId, mTestDevId, k, 0);
        waitMs(kRouteWaitMs);
        const QString kText = QString::number(k);
        checkRange(levels(mSrcDevId, int(LevelKind::NetIn)), 0, tr("S2=>信号源网络输入1电平异常"));
        checkRange(levels(mTestDevId, int(LevelKind::AnalogIn)), k,
                   tr("S2=>测试设备模拟输入%1电平异常").arg(kText));
        checkRange(levels(mTestDevId, int(LevelKind::NetIn)), k,
                   tr("S2=>测试设备网络输入%1电平异常").arg(kText));
        checkRange(levels(mTestDevId, int(LevelKind::AnalogOut)), k,
                   tr("S2=>测试设备模拟输出%1电平异常").arg(kText));
        checkRange(levels(mTestDevId, int(LevelKind::NetOut)), k,
                   tr("S2=>测试设备网络输出%1电平异常").arg(kText));
        const int best2 = runSweep(&lowest, "AnalogOut1 Min Level dots2:");
        if (lowest < mReduceValidVal) {
            mTestingDelayDots2 = best2;
            writeSetting(SettingsKeys::TestDots2, QString::number(best2));
        }
        sendClear(mTestDevId, k);
        sendClear(mSrcDevId, 0);
    }

    ui->pb_checkSignal->setEnabled(true);
    m_checkBusy = false;
    if (!(lowest < mReduceValidVal)) {
        showResultError(tr("设备校准不正常, 抵消后最低电平: ") + QString::number(lowest, 'g', 6) +
                        QStringLiteral("dB"));
        return;
    }
    appendRecord(tr("DelayDots=%1，DelayDots2=%2，校准通过").arg(mTestingDelayDots).arg(mTestingDelayDots2),
                 "green");
}

// ---- channel test -----------------------------------------------------------------------------------

bool TestSignalDialog::testChannel(int ch, int n)
{
    const int delay = ChannelTest::delayBeforeChannel(ch, n);
    if (delay != 0) {
        sendDelay(delay == 1 ? mTestingDelayDots : mTestingDelayDots2);
        waitMs(kTestWaitMs);
    }
    mChannelOk = true;
    routeTestChannel(ch);
    waitMs(kTestWaitMs);

    const QString channel = QString::number(ch + 1);
    QList<double> analogOut;
    for (const TestedList &list : kTestedLists) {
        const QString reply = levels(mTestDevId, int(list.kind));
        const QList<double> values = ChannelTest::parseLevelArray(reply);
        QString failure;
        if (!ChannelTest::onlyChannelHasSignal(ch, values, ChannelTest::kRoutedLeast, mHasSignalValidVal))
            failure = tr(list.onlyChannelText);
        else if (!ChannelTest::inGoodRange(values, ch))
            failure = tr(list.rangeText);
        if (!failure.isEmpty()) {
            showResultError(failure.arg(channel, reply));
            clearTestRoutes(ch);
            return false;
        }
        if (list.kind == LevelKind::AnalogOut)
            analogOut = values;
    }
    const double out = analogOut.value(ch);

    // The cancellation at the source: the loop's signal against the inverted original.
    QString reply;
    double cancelled = 0.0;
    bool cancelOk = false;
    for (int reading = 0; reading < ChannelTest::kCancelReadings && !cancelOk; ++reading) {
        reply = levels(mSrcDevId, int(LevelKind::AnalogOut));
        const QList<double> values = ChannelTest::parseLevelArray(reply);
        cancelOk = !values.isEmpty() && values.first() < mReduceValidVal;
        cancelled = values.value(0, 0.0);
        if (!cancelOk)
            waitMs(kSweepWaitMs);
    }
    if (!cancelOk) {
        showResultError(tr("通道%1=>信号源输出通道1电平异常%2").arg(channel, reply));
        clearTestRoutes(ch);
        return false;
    }
    clearTestRoutes(ch);
    appendRecord(tr("通道%1=>输入电平:%2dBFS，反相抵消后电平:%3dbFS, 测试通过.")
                     .arg(channel, QString::number(out, 'f', 2), QString::number(cancelled, 'f', 2)),
                 "green");
    return true;
}

void TestSignalDialog::on_pb_startTest_clicked()
{
    writeResultLog(FactoryTestLog::testedEntry(mTestDevId));
    qDebug() << "on_pb_startTest_clicked";
    if (m_testBusy || m_checkBusy)
        return;
    if (mTestState != 0) {
        QMessageBox::information(nullptr, tr("提示"), tr("检测到没有刷新设备，请先刷新设备"));
        return;
    }
    if (mSrcDevId.isEmpty() || mTestDevId.isEmpty() || ipOfDevice(mSrcDevId) == 0 ||
        ipOfDevice(mTestDevId) == 0) {
        toast(tr("请选择信号源或待测设备"), false);
        return;
    }
    m_testBusy = true;
    const QList<QWidget *> controls{ui->cb_testDevId, ui->pb_checkSignal, ui->pb_refreshDev, ui->pb_startTest,
                                    ui->pb_restart};
    for (QWidget *w : controls)
        w->setEnabled(false);
    ui->pb_startTest->setText(tr("测试中..."));
    ui->lab_result->setStyleSheet(QStringLiteral("color: rgb(0, 0, 0);"));
    ui->lab_result->setText(QStringLiteral("..."));
    ui->te_record->clear();

    const int n = ChannelTest::channelCount(mTestType);
    sendClear(mSrcDevId, 0);
    for (int ch = 0; ch < n; ++ch)
        sendClear(mTestDevId, ch);

    int passed = 0;
    for (int ch = 0; ch < n; ++ch) {
        if (!testChannel(ch, n))
            break;
        ++passed;
    }

    if (passed != n) {
        ui->lab_result->setStyleSheet(QStringLiteral("color: rgb(170, 0, 0);"));
        ui->lab_result->setText(tr("测试失败"));
    } else {
        mTestState = 1;
        if (mTestStep == 0) {
            mPassedDevIds.insert(mTestDevId);
            writeResultLog(FactoryTestLog::passedEntry(mTestDevId));
            updateCheckCount();
        }
        ui->lab_result->setStyleSheet(QStringLiteral("color: rgb(0, 170, 0);"));
        ui->lab_result->setText(tr("测试通过"));
    }
    for (QWidget *w : controls)
        w->setEnabled(true);
    m_testBusy = false;
    ui->pb_startTest->setText(tr("②开始测试"));
}

// ---- finishing step ---------------------------------------------------------------------------------

void TestSignalDialog::on_pb_restart_clicked()
{
    qDebug() << "on_pb_restart_clicked";
    if (mTestDevId.isEmpty() || m_testBusy)
        return;
    if (mTestStep == 0) {
        showResultError(tr("初检不需要点击步骤③"));
        return;
    }
    if (mTestState == 0) {
        QMessageBox::information(nullptr, tr("提示"), tr("检测到测试没有通过，请重新测试"));
        return;
    }
    mTestState = 2;
    if (mTestStep == 1) {
        mPassedDevIds.insert(mTestDevId);
        writeResultLog(FactoryTestLog::passedEntry(mTestDevId));
        updateCheckCount();
    }
    const QJsonObject request{{QStringLiteral("devId"), mTestDevId},
                              {QStringLiteral("ops"), QStringLiteral("reboot")}};
    m_rebootPending.sent(QStringLiteral("reboot/") + mTestDevId);
    emit sendChangedata(QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact)));
}
