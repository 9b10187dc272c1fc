#pragma once

#include "app/jobcancel.h"
#include "offline/load/core/archiveloadjob.h"
#include "offline/load/core/archivematch.h"
#include "offline/offlinedata.h"

#include <QFuture>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QWidget>

class DetailDialog;
class MySnackbar;
class OnlineDevForm;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

// The dialog that maps the project's devices onto online devices and loads their settings.
class LoadOfflineDevForm : public QWidget
{
    Q_OBJECT

public:
    explicit LoadOfflineDevForm(QWidget *parent = nullptr);
    ~LoadOfflineDevForm() override;

    // Rows from the project, with their automatic choices.
    void refreshDevList();
    // Starts loadOfflineDev() on the global pool over a copy of the chosen archived devices, taken
    // now: the project may change or go while it runs. The dialog keeps the task; stopLoad() and
    // the destructor cancel it and wait for it (a moment). False when one is running already.
    bool startLoad();
    void stopLoad();
    bool isLoadRunning() const { return m_loadJob.isRunning(); }
    // Sends the copied settings to the mapped devices. Runs on a pool thread and reaches the
    // windows only through the queued signals below; clears g_archiveTransfer whichever way it ends.
    // A cancelled run reports nothing more.
    void loadOfflineDev();
    void showToast(const QString &text, bool ok);

    // What a load started now would use.
    QMap<QString, QString> devMap() const { return m_choices.devMap(); }
    const SelectedParams &selectedParams() const { return m_selectedParams; }
    bool isLoading() const { return m_loading; }
    DetailDialog *detailDialog() const { return m_detailDialog; }
    QList<OnlineDevForm *> rows() const;
    QListWidget *parameterList() const { return m_parameterList; }

signals:
    void signal_showDialog(QString text, bool flag);
    void signal_refreshData();
    // The user started the load.
    void signal_showLoading(int seconds, QString text);
    void signal_hideLoading();
    void signal_closeWindow();
    void signal_appendDetailLog(QString res, int port);
    void signal_showDetailLog();
    void signal_clearDetailLog();
    void signal_upDateLoadingText(QString text);
    void signal_upDateProgressBar(int value);
    void signal_setMaxProgressBar(int value);
    // The job ended (any way); the dialog's controls work again.
    void signal_loadFinished();

public slots:
    void on_loadBt_clicked();
    void on_refresh_bt_clicked();
    void on_closeBt_clicked();
    void on_cancelBt_clicked();
    void slot_showParameterChild(bool isShow, int type);
    void slot_selectAllChild(bool isCheck, int type);
    void slot_detail_checkBox_clicked(bool isChecked, int titleType, int contentType);
    void slot_currentTextChanged(QString onlineDevId, QString offlineDevId, QString oldOnlineDevId);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void buildForm();
    void buildParameterTree();
    void addTitleRow(const char *text, int type);
    void addContentRow(const char *text, QList<QListWidgetItem *> &rows, int titleType, int contentType);
    QList<QListWidgetItem *> *groupRows(int type);
    void setControlsEnabled(bool on);
    // The rows' lists from the choices; except: a row left as it is.
    void refreshOptions(int except = -1);
    // A text set through the translator, set again when the language changes.
    void setText(QWidget *widget, const char *source);
    void retranslate();

    QWidget *m_central = nullptr;
    QWidget *m_titleBar = nullptr;
    QLabel *m_title = nullptr;
    QPushButton *m_closeBt = nullptr;
    QListWidget *m_parameterList = nullptr;
    QListWidget *m_devList = nullptr;
    QPushButton *m_refreshBt = nullptr;
    QPushButton *m_cancelBt = nullptr;
    QPushButton *m_loadBt = nullptr;
    MySnackbar *m_snackbar = nullptr;
    DetailDialog *m_detailDialog = nullptr;

    QList<QListWidgetItem *> m_devInfoRows;
    QList<QListWidgetItem *> m_devParamRows;
    QList<QListWidgetItem *> m_networkRows;
    QList<QListWidgetItem *> m_routeRows;
    QList<QListWidgetItem *> m_dspRows;
    ArchiveChoices m_choices;
    SelectedParams m_selectedParams;
    // The choices a running job works with, copied when it starts.
    QMap<QString, QString> m_jobDevMap;
    SelectedParams m_jobParams;
    ArchivedDevices m_jobDevices;
    JobCancel::Ptr m_loadCancel = JobCancel::make();
    QFuture<void> m_loadJob;
    QList<QPair<QWidget *, const char *>> m_texts;
    bool m_loading = false;
    bool m_dragging = false;
    QPoint m_dragOffset;
};
