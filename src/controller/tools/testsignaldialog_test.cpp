// The signal test page: bench calibration, the channel test and the finishing reboot. The
// procedure (BenchSequence) runs off the GUI thread; this file starts it, shows what it reports
// and keeps the buttons.

#include "testsignaldialog.h"
#include "testsignaldialog_form.h"

#include "app/settingskeys.h"
#include "core/offguithread.h"
#include "tools/core/benchsequence.h"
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

// ---- the procedure ----------------------------------------------------------------------------------

void TestSignalDialog::startBench(bool channelTest, const std::function<void(bool, bool)> &finished)
{
    // All the worker needs is copied into setup here, on the GUI thread. Later changes to the
    // dialog's members therefore do not reach a run that has already started.
    BenchSequence::Setup setup;
    setup.srcId = mSrcDevId;
    setup.testId = mTestDevId;
    // A copy for the worker: each request asks it where its device is as it leaves.
    const BenchDiscovery::Addresses addresses = m_addresses;
    setup.addressOf = [addresses](const QString &hostName) { return addresses.addressOf(hostName); };
    setup.reduceValidVal = mReduceValidVal;
    setup.hasSignalValidVal = mHasSignalValidVal;
    setup.testType = mTestType;
    setup.dots = mTestingDelayDots;
    setup.dots2 = mTestingDelayDots2;
    setup.waitScale = m_waitScale;

    // The report's signals come from the worker: queued, and dropped once this dialog is gone.
    auto report = std::make_shared<BenchReport>();
    // The job below holds the report too, so it lives until the worker has finished with it.
    // Queued calls arrive in the order they were emitted, so the messages of a run are shown
    // before its finished callback.
    connect(report.get(), &BenchReport::signal_failure, this, &TestSignalDialog::showResultError,
            Qt::QueuedConnection);
    connect(
        report.get(), &BenchReport::signal_passed, this,
        [this](const QString &text) { appendRecord(text, "green"); }, Qt::QueuedConnection);
    connect(
        report.get(), &BenchReport::signal_commError, this, [this] { toast(tr("通信错误"), false); },
        Qt::QueuedConnection);
    connect(
        report.get(), &BenchReport::signal_delayFound, this,
        [this](bool second, int dots) {
            // A delay that was found is kept in the member, which the next startBench() passes on,
            // and in the settings. This is how a calibration reaches the channel test that follows
            // it.
            if (second) {
                mTestingDelayDots2 = dots;
                writeSetting(SettingsKeys::TestDots2, QString::number(dots));
            } else {
                mTestingDelayDots = dots;
                writeSetting(SettingsKeys::TestDots, QString::number(dots));
            }
        },
        Qt::QueuedConnection);
    connect(report.get(), &BenchReport::signal_finished, this, finished, Qt::QueuedConnection);

    // Each run gets a new cancel handle, so a cancelled earlier run cannot stop this one. The job
    // captures the handle and not the dialog.
    m_benchCancel = JobCancel::make();
    const JobCancel::Ptr cancel = m_benchCancel;
    QtConcurrent::run(OffGuiThread::pool(), [setup, cancel, report, channelTest] {
        BenchSequence sequence(setup, cancel, report.get());
        if (channelTest)
            sequence.channelTest();
        else
            sequence.calibrate();
    });
}

// Asks the latest run to stop and returns without waiting for it. Before the first run there is no
// handle, and nothing happens.
void TestSignalDialog::stopBench()
{
    if (m_benchCancel)
        m_benchCancel->cancel();
}

// When it returns false the user has already been told, by a toast or in the record, so callers
// simply return.
bool TestSignalDialog::benchChosen()
{
    // A stale id of an earlier discovery counts as none.
    if (mSrcDevId.isEmpty() || mTestDevId.isEmpty() || !mDevIdList.contains(mSrcDevId) ||
        !mDevIdList.contains(mTestDevId)) {
        toast(tr("请选择信号源或待测设备"), false);
        return false;
    }
    // A chosen device that cannot be found now gets nothing, and the record says so.
    for (const QString &id : {mSrcDevId, mTestDevId}) {
        // The source is looked up first, so if both devices are gone only the source is reported.
        if (ipOfDevice(id) == 0) {
            ui->te_record->clear();
            showResultError(BenchSequence::notConnectedText(id));
            return false;
        }
    }
    return true;
}

// ---- calibration ------------------------------------------------------------------------------------

void TestSignalDialog::on_pb_checkSignal_clicked()
{
    qDebug() << "on_pb_checkSignal_clicked";
    // Calibration and channel test use the same two devices, so either one blocks both.
    if (m_checkBusy || m_testBusy)
        return;
    if (!benchChosen())
        return;
    // Set only after benchChosen() has agreed; a refusal would otherwise leave the page busy with
    // no run to release it.
    m_checkBusy = true;
    ui->pb_checkSignal->setEnabled(false);
    ui->te_record->clear();
    // Both results are ignored: the button comes back after a pass, a failure and a cancel alike.
    startBench(false, [this](bool, bool) {
        ui->pb_checkSignal->setEnabled(true);
        m_checkBusy = false;
    });
}

// ---- channel test -----------------------------------------------------------------------------------

void TestSignalDialog::on_pb_startTest_clicked()
{
    writeResultLog(FactoryTestLog::testedEntry(mTestDevId));
    qDebug() << "on_pb_startTest_clicked";
    if (m_testBusy || m_checkBusy)
        return;
    // A passed test sets the state to 1 and the reboot step sets it to 2, so both call for a
    // device refresh before the next test. A failed test leaves it at 0 and may be repeated at
    // once.
    if (mTestState != 0) {
        QMessageBox::information(nullptr, tr("提示"), tr("检测到没有刷新设备，请先刷新设备"));
        return;
    }
    if (!benchChosen())
        return;
    m_testBusy = true;
    // The callback gets a copy of this list, so exactly the controls switched off here are
    // switched on again.
    const QList<QWidget *> controls{ui->cb_testDevId, ui->pb_checkSignal, ui->pb_refreshDev, ui->pb_startTest,
                                    ui->pb_restart};
    for (QWidget *w : controls)
        w->setEnabled(false);
    ui->pb_startTest->setText(tr("测试中..."));
    ui->lab_result->setStyleSheet(QStringLiteral("color: rgb(0, 0, 0);"));
    ui->lab_result->setText(QStringLiteral("..."));
    ui->te_record->clear();

    startBench(true, [this, controls](bool cancelled, bool allPassed) {
        if (cancelled) {
            // Closed during the test: no result.
            ui->lab_result->clear();
        } else if (!allPassed) {
            ui->lab_result->setStyleSheet(QStringLiteral("color: rgb(170, 0, 0);"));
            ui->lab_result->setText(tr("测试失败"));
        } else {
            mTestState = 1;
            // At step 0 the pass is recorded here. At step 1 it is recorded in
            // on_pb_restart_clicked(), once the reboot is asked for.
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
    });
}

// ---- finishing step ---------------------------------------------------------------------------------

void TestSignalDialog::on_pb_restart_clicked()
{
    qDebug() << "on_pb_restart_clicked";
    if (mTestDevId.isEmpty() || m_testBusy)
        return;
    // Tested before the state, so at step 0 the user reads that this button is not needed, whether
    // or not a test has passed.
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
    // Noted before the request is emitted, so that even a quick answer finds its entry.
    m_rebootPending.sent(QStringLiteral("reboot/") + mTestDevId);
    emit sendChangedata(QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact)));
}
