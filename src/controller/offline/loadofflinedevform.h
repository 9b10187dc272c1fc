#pragma once

#include <QString>
#include <QWidget>

// The dialog that maps the project's devices onto online devices and loads their settings.
class LoadOfflineDevForm : public QWidget
{
    Q_OBJECT

public:
    explicit LoadOfflineDevForm(QWidget *parent = nullptr);

    // Rows from the project.
    void refreshDevList();
    // Sends the project's settings to the mapped devices. Runs on a pool thread and reaches the
    // windows only through the queued signals below; clears g_archiveTransfer when it ends.
    void loadOfflineDev();

signals:
    // The user started the load.
    void signal_showLoading(int seconds, QString text);
    void signal_hideLoading();
    void signal_refreshData();
    void signal_upDateLoadingText(QString text);
    void signal_upDateProgressBar(int value);
    void signal_setMaxProgressBar(int value);
};
