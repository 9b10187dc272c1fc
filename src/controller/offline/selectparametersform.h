#pragma once

#include "app/jobcancel.h"
#include "offline/offlinedata.h"
#include "offline/projectbusy.h"

#include <QFutureWatcher>
#include <QMap>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

class DetailDialog;
class MySnackbar;
class OnlineExportRun;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class TitleWidgetForm;
struct ExportResult;

// The dialog that chooses devices and parameter groups: export mode writes online devices (or the
// offline project's) into a project file, import mode takes devices of a project file into the
// offline project. The export's rules live in offline/export; this class shows and starts them.
class SelectParametersForm : public QWidget
{
    Q_OBJECT

public:
    explicit SelectParametersForm(QWidget *parent = nullptr);
    ~SelectParametersForm() override;

    // mode 0 import, 1 export; centred over host, raised and shown.
    void showMode(QWidget *host, int mode);
    void clearSelection();
    // Whether new device rows start selected.
    void setCheckAllDevices(bool checked);
    // Device tree from the online devices (online) or the offline project's devices (offline).
    void refreshOnlineDevList();
    // Group titles from the catalogue's type list.
    void loadTypeList();
    // Keeps an archive text and builds the device tree from it.
    void loadArchiveDevices(const QString &text);
    // Selected devices whose model has a DSP service.
    int getCanUseDspDevNum() const;
    // Ends a running import or export and waits for its pool task (a moment); it reports nothing
    // more. Called before the offline project or the dialog goes.
    void stopJobs();

    const SelectedParams &selectedParams() const { return mSelectedParams; }
    const QStringList &selectedDevIds() const { return mSelectedDevIds; }
    bool isExporting() const { return mIsExporting; }
    DetailDialog *detailDialog() const { return mDetailDialog; }
    QListWidget *deviceTree() const;
    QListWidget *parameterTree() const;

public slots:
    void on_export_bt_clicked();
    void on_cancel_bt_clicked();
    void on_close_bt_clicked();
    void slot_showChild(bool isShow, int type);
    void slot_selectAllDevChild(bool isCheck, int type);
    void slot_showParameterChild(bool isShow, int type);
    void slot_selectAllChild(bool isCheck, int type);
    void slot_detail_checkBox_clicked(bool isChecked, int titleType, int contentType);
    void slot_dev_checkBox_clicked(QString devId, bool isCheck);

signals:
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
    void signal_finish();
    void signal_appendDetailLog(QString res, bool isLog);
    void signal_showDetailLog();
    void signal_clearDetailLog();
    void signal_closeAllWindow();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct Form;

    void buildForm();
    void placeHeaderButtons();
    void initStyle();
    void setTexts();
    void initParameterTree();
    void clearTrees();
    void clearListWidget(QListWidget *list);
    TitleWidgetForm *addParameterTitle(int type, const QString &text);
    void addParameterItem(int titleType, int contentType, const QString &text, bool checked);
    void addDeviceTitle(int type, const QString &text, bool expanded, int row);
    QListWidgetItem *addDeviceRow(const QString &devId, const QString &devModel, const QString &devName,
                                  int type, int sourcePos, int row);
    void placeGroupedDevice(const QString &devId, const QString &devModel, const QString &devName, int type,
                            int sourcePos);
    int findDeviceRow(const QString &devModel, const QString &devId, int type) const;
    void connectOfflineData();
    void showToast(const QString &text, bool ok);
    void startOnlineExport();
    void startOfflineExport();
    void startImport();
    void onExportFinished(const ExportResult &result);
    void onWatchdogFailed();
    void finishImport();
    // Selected devices the export can no longer find where they were listed.
    QStringList goneDevices() const;
    void reportGone(const QStringList &gone);

    Form *ui;
    MySnackbar *mSnackbar = nullptr;
    int mMode = 1;
    QMap<int, QList<QListWidgetItem *>> mDeviceGroups;
    QMap<int, QListWidgetItem *> mDeviceGroupTitles;
    QList<QListWidgetItem *> mParamRows[5];
    QStringList mSelectedDevIds;
    QStringList mCheckedDevIds;
    QString mArchiveText;
    SelectedParams mSelectedParams;
    QString mFilePath;
    DetailDialog *mDetailDialog = nullptr;
    QPointer<OfflineData> mConnectedData;
    bool mCheckAllDevices = true;
    bool mGroupAllChecked = true;
    bool mIsExporting = false;
    QString mLastDirPath;
    OnlineExportRun *mExportRun = nullptr;
    QFutureWatcher<void> mJobWatcher;
    JobCancel::Ptr mJobCancel;
    // The project an import fills on the pool; the offline project takes its devices at the end.
    std::unique_ptr<OfflineData> mStaged;
    std::unique_ptr<ProjectBusy::Scope> mImportBusy;
    bool mImporting = false;
    QString mOfflineWriteError;
    bool mOfflineWritten = false;
    // Offline: selected devices left out of the file, the project no longer having them.
    int mOfflineGone = 0;
    // The work mode the device tree was listed in (-1: none listed).
    int mListedMode = -1;
};
