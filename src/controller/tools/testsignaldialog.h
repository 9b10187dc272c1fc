#pragma once

#include "app/jobcancel.h"
#include "core/newestrequests.h"
#include "tools/core/benchdiscovery.h"
#include "tools/core/provisioningrun.h"

#include <QDialog>
#include <QGroupBox>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class MySnackbar;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTextEdit;
class QUdpSocket;

// The production-line dialog, opened by an access code from the main window: the signal test page
// (calibration, channel test, finishing reboot, result log) and the provisioning page. The rules
// and the bench procedure live in tools/core; this class holds the form, the device lists and the
// waits. The procedure runs off the GUI thread and the provisioning tool is driven by its signals;
// closing the dialog stops either.
class TestSignalDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TestSignalDialog(QWidget *parent = nullptr);
    ~TestSignalDialog() override;

    // true hides the device-type tab; false leaves it as it is (a hidden tab stays hidden).
    void setModifyTypeHidden(bool hidden);
    bool isModifyTypeHidden() const { return m_modifyTypeHidden; }

    // Folder of the result logs; the program folder unless a test points it elsewhere.
    void setLogFolder(const QString &folder) { m_logFolder = folder; }
    // Level and route waits are multiplied by this (tests shorten them; 1 in the program).
    void setWaitScale(double scale) { m_waitScale = scale; }

    // Where a request to the device of that host name goes at this moment: looked up by the
    // device's id as each request leaves, never the address of the discovery; 0 when it cannot
    // be found now (or the host name is not in the list).
    uint32_t ipOfDevice(const QString &id) const;
    static QString ipU32ToText(uint32_t ip);
    static QString localIpv4Address();

    const QStringList &devIds() const { return mDevIdList; }
    QString srcDevId() const { return mSrcDevId; }
    QString testDevId() const { return mTestDevId; }
    int passedCount() const { return int(mPassedDevIds.size()); }
    int testState() const { return mTestState; }
    // A discovery waits for the answers a while; the lists change when it ends.
    bool isDiscovering() const { return m_refreshBusy; }

public slots:
    void handleMessage(QString msg);

    void on_cb_srcChId_currentIndexChanged(int index);
    void on_cb_srcDevId_currentIndexChanged(int index);
    void on_cb_testDevId_currentIndexChanged(int index);
    void on_cb_testType_currentIndexChanged(int index);
    void on_cb_testStep_currentIndexChanged(int index);
    void on_ds_reduceValidVal_valueChanged(double value);
    void on_ds_hasSignalValidVal_valueChanged(double value);
    void on_pb_checkSignal_clicked();
    void on_pb_lock_clicked();
    void on_pb_refreshDev_clicked();
    void on_pb_startTest_clicked();
    void on_pb_restart_clicked();
    void on_pb_tab_test_clicked();
    void on_pb_tab_modifytype_clicked();
    void on_rb_modifyi2s_toggled();
    void on_rb_modifydsp_toggled();
    void on_rb_fixdeviceid_toggled();
    void on_pb_tab_mt_refresh_clicked();
    void on_pb_tab_mt_refresh_cfg_clicked();
    void on_pb_tab_mt_refresh_dsp_clicked();
    void on_pb_tab_mt_lock_clicked();
    void on_pb_tab_mt_modify_clicked();
    void on_pb_tab_mt_restart_clicked();
    void on_cb_tab_mt_devices_currentIndexChanged(int index);
    void on_cb_tab_mt_type_currentIndexChanged(int index);

signals:
    void sendChangedata(QString);

protected:
    void changeEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    struct Form; // the widgets, built in code (testsignaldialog_form.cpp)

    void buildForm();
    void connectSlots();
    void retranslateForm();
    void readSettings();
    void writeSetting(const char *key, const QString &value);

    void showResultError(const QString &text);
    void appendRecord(const QString &text, const char *colour);
    void toast(const QString &text, bool ok);
    void writeResultLog(const QString &entry);
    void updateCheckCount();

    // Calibration and channel test (testsignaldialog_test.cpp): the procedure on a worker, with
    // the current choice and thresholds; finished(cancelled, allPassed) comes last.
    void startBench(bool channelTest, const std::function<void(bool, bool)> &finished);
    void stopBench();
    // Source and device under test chosen from the list and found now; else says why (false).
    bool benchChosen();

    // Discovery and provisioning (testsignaldialog_devices.cpp).
    void discoverDevices();
    void collectDiscovery(QUdpSocket *socket);
    void runTool(const QList<Provisioning::Step> &steps, int pauseMs);
    void provisioningFinished(bool ok, const QString &failText);
    void stopProvisioning();
    QStringList listFolder(const QString &folder) const;

    Form *ui = nullptr;
    MySnackbar *m_toast = nullptr;
    QStringList mDevIdList;
    QList<uint32_t> mDevIpList; // where each answered the discovery; shown, never sent to
    // Where each discovered device is now, by the id of the registered device it was.
    BenchDiscovery::Addresses m_addresses;
    double mReduceValidVal = -38;
    double mHasSignalValidVal = -60;
    int mTestingDelayDots = 0;
    int mTestingDelayDots2 = 0;
    QString mSrcDevId;
    int mSrcChId = 0;
    QString mTestDevId;
    // The restarts sent after a test, one per device, waiting for their answer however late it
    // comes, until the dialog closes: only such an answer is shown.
    NewestRequests m_rebootPending;
    // The running procedure's cancel; the procedure holds no pointer to this dialog.
    JobCancel::Ptr m_benchCancel;
    int mTestType = 0;
    int mTestStep = 0;
    int mTestState = 0;
    QSet<QString> mPassedDevIds;
    QGroupBox mTabGroupBox;
    int mModifyDevIndex = -1;
    // The provisioning page's tool runs; m_restarting tells a restart from a modification.
    ProvisioningRun m_provisioning;
    bool m_restarting = false;

    bool m_modifyTypeHidden = false;
    bool m_refreshBusy = false;
    bool m_checkBusy = false;
    bool m_testBusy = false;
    QString m_logFolder;
    double m_waitScale = 1.0;
};
