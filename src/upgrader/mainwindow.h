#pragma once

#include <QList>
#include <QMainWindow>
#include <QStringList>
#include <QTimer>

struct DeviceItemData;
struct NetAdapterRecord;
class DeviceItemForm;
class LateStatusListener;

namespace Ui {
class MainWindow;
}

// The upgrade tool's one window: adapter, firmware file, device list and the upgrade run.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    void applyLanguage();
    // Rebuilds the rows from g_linkDevTable and the name maps (the second half of a refresh).
    void rebuildDevList();

    const QList<NetAdapterRecord *> &netAdapters() const { return m_adapters; }
    QString lastPath() const { return m_lastPath; }
    // True while an upgrade runs (the file button is disabled exactly then).
    bool isUpgrading() const;

signals:
    void signal_refreshDevUi();

public slots:
    void on_cb_netadapter_currentIndexChanged(int index);
    void on_pb_file_clicked();
    void on_pb_refresh_clicked();
    void on_pb_upgrade_clicked();
    void on_cb_checkall_stateChanged(int state);
    void slot_checkChanged(int index, bool checked);
    void slot_refreshDevUi();
    void slot_networkStateChanged();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // Ticks "select all" exactly when every row is ticked.
    void followRows();
    friend void refreshNetAdapters(MainWindow *window);
    friend void scaleMainWindow(MainWindow *window);

    void startUpgrade();
    void endUpgrade();
    void markSilentDevices();
    void markUnfinishedDevices();
    void stopLateWords();
    // The devices of this run's rows no longer take an ended run's words.
    void handOverToNewRun();
    void setUpgradingUi(bool upgrading);
    void showInformation(const QString &text);
    // False, with the reason shown, when path is no firmware the server can send.
    bool acceptFirmware(const QString &path);
    void checkNetwork();

    Ui::MainWindow *ui;
    QList<NetAdapterRecord *> m_adapters;
    QList<DeviceItemData *> m_devItems;
    QList<DeviceItemForm *> m_devForms;
    QStringList m_shownHostnames;
    // Stands in for a network configuration watcher: a change of the adapters' state or addresses
    // counts as a network change.
    QTimer m_networkWatch;
    QString m_networkSignature;
    QString m_lastPath = QStringLiteral(".");
    // Counts started runs; a run whose start sequence was overtaken by a stop or a close (both can
    // happen while it waits) does not go on.
    int m_runId = 0;
    bool m_closing = false;
    // One per ended run that still waits for a device's last word; at most one per row, as a
    // device waits in one of them only. Until its devices have spoken, a newer run took them, or a refresh.
    QList<LateStatusListener *> m_lateWords;
};

// Rebuilds the window's adapter list and combo box and selects the first usable adapter.
void refreshNetAdapters(MainWindow *window);
// Scales the window and all its descendants by the tool's factors.
void scaleMainWindow(MainWindow *window);
// The text discovery into g_linkDevTable.
void refreshDevList();
// The JSON name probe into g_devNameMap and g_devModelMap.
void refreshDevNameList();
// Ends the HTTP file server and the upgrade worker.
void stopUpgradeService();
