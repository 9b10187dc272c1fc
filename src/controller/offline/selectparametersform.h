#pragma once

#include <QString>
#include <QWidget>

// The dialog that chooses devices and parameter groups: export mode writes online devices into a
// project file, import mode takes devices of a project file into the offline project.
class SelectParametersForm : public QWidget
{
    Q_OBJECT

public:
    explicit SelectParametersForm(QWidget *parent = nullptr);

    // mode 0 import, any other export; centred over host, raised and shown.
    void showMode(QWidget *host, int mode);
    void clearSelection();
    // Whether new device rows start selected.
    void setCheckAllDevices(bool checked);
    // Device tree from the online devices.
    void refreshOnlineDevList();
    // Group titles from the catalogue's type list.
    void loadTypeList();
    // Keeps an archive text and builds the device tree from it.
    void loadArchiveDevices(const QString &text);

signals:
    void signal_closeAllWindow();
    // An import was applied to the offline project.
    void signal_import();
    // An import starts.
    void showLoading(int seconds, QString text);
    // An export starts.
    void signal_showLoading(int seconds, QString text);
    void signal_hideLoading();
    void signal_upDateLoadingText(QString text);
    void signal_upDateProgressBar(int value);
    void signal_setMaxProgressBar(int value);
};
