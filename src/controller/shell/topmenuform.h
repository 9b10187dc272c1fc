#pragma once

#include "offline/autosavefile.h"
#include "offline/offlinetypes.h"
#include "qtowntexts.h"

#include <QList>
#include <QPointer>
#include <QTranslator>
#include <QWidget>

#include <functional>

class AddDevForm;
class CustomDevListWidget;
class FormCustomContextMenu;
class LoadOfflineDevForm;
class QAction;
class QMenu;
class SelectParametersForm;
class QPushButton;
class QTimer;
class QWidgetAction;

namespace Ui {
class TopMenuForm;
}

// The navigation column of the main window: the drop-down menu (refresh, adapter, upgrade tool,
// project load and export), the four page buttons, offline mode, the offline device list and the
// language button. Every user action becomes one of its signals; the main window connects them.
class TopMenuForm : public QWidget
{
    Q_OBJECT

public:
    explicit TopMenuForm(QWidget *parent = nullptr);
    ~TopMenuForm() override;

    // Language: installs the translator (once per switch), sets g_isChinese, writes "Langue" and
    // emits sendChangeLanguage. Called once at start-up by the main window, then by pbLanguage.
    void on_chinese_bt_clicked();
    void on_english_bt_clicked();

    // Menu entries.
    void on_action_refresh_clicked();
    void on_action_netSelect_clicked();
    void on_action_about_clicked();
    void on_action_tool_clicked();
    void on_action_load_clicked();
    void on_action_export_clicked();
    void on_action_save_clicked();

    // Asked last before offline mode is left (its device windows close): false keeps the mode.
    void setLeaveCheck(std::function<bool()> check) { m_leaveCheck = std::move(check); }

    // Starts the project-load worker on the global thread pool (once the load dialog exists and
    // no worker is running).
    void isShowLoading();
    // Whether the project-load worker runs.
    bool isProjectLoadRunning() const;
    // Ends the pool jobs of the load, import and export dialogs and waits for them (a moment);
    // they report nothing more. Before the main window drops the offline project on its way out.
    void stopJobs();
    // Passes the offline device of that id (if any) to the device list.
    void refreshDevName(const QString &devId);
    void reloadOfflineProject();
    void resetAddDevForm();
    void updateAutoSaveTimer();
    // Before the project goes on the way out: no tick saves from then on.
    void stopAutoSave();
    // Whether the offline project now in use was read from "config.dt" (false: started afresh,
    // or replaced by an import); decides what its saves may do to the file.
    void projectStarted(bool fromFile);
    void updateWorkMode();
    // Offline, the quit confirmed: the project is saved to the autosave file once no save or job
    // holds it, then signal_quitSaved. A failed save keeps the program open (its toast says why).
    void saveForQuit();

    // Feature switches of the main window.
    void hideEnterOffline();
    void hideLanguageButton();

    // Widgets the main window and tests look at.
    QPushButton *pageButton(int index) const;
    QPushButton *languageButton() const;
    QMenu *dropMenu() const { return m_menu; }
    QList<QPushButton *> menuButtons() const { return m_menuButtons; }
    QString lastCfgDirPath() const { return m_lastCfgDirPath; }
    // The last project file chosen, kept here and in "./Config.ini".
    void saveLastCfgPath(const QString &path);
    QTimer *autoSaveTimerForTest() const { return autoSaveTimer; }
    bool saving() const { return isSaving; }
    AddDevForm *addDeviceForm() const;
    SelectParametersForm *parametersForm() const;
    LoadOfflineDevForm *loadProjectForm() const;
    FormCustomContextMenu *deviceContextMenu() const { return contextMenu; }
    CustomDevListWidget *deviceList() const;

public slots:
    // A device window renamed an offline device.
    void refreshDevName(Device_t *dev);
    void on_pbRoute_clicked();
    void on_pbClock_clicked();
    void on_pbNetwork_clicked();
    void on_pbVolume_clicked();
    void on_pbLanguage_clicked();
    void on_icon_bt_clicked();
    void on_pbOffline_clicked();
    void on_import_bt_clicked();
    void on_export_bt_clicked();

signals:
    void btnClickSignal(int index);
    void sendChangeLanguage(bool);
    void exitOfflineSignal();
    void loadOfflineSignal();
    // The project is saved: the program may end.
    void signal_quitSaved();
    void closeDevWinSignal();
    void signal_showDialog(QString text, bool flag);
    void signal_refreshData();
    void signal_addDev(QString devId);
    void signal_delDev(QString devId);
    // An offline device is about to be deleted: its windows must close at once.
    void signal_closeDevWindows(QString devId);
    void signal_showLoading(int seconds = -1, QString text = QString());
    void signal_hideLoading();
    void signal_upDateProgressBar(int value);
    void signal_setMaxProgressBar(int value);
    void signal_upDateLoadingText(QString text);
    void showLoading(int seconds = -1, QString text = QString());
    void signal_closeAllWindow();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void on_pbEnterOffline_clicked();

private:
    bool mayLeave() const { return !m_leaveCheck || m_leaveCheck(); }
    void initSize();
    void initButtons();
    void initMenu();
    QPushButton *addMenuButton(const QString &text);
    // The highlight on the entry of the menu's current action, none on the others.
    void markMenuEntry(QAction *current);
    // The offline buttons checked as the mode is, after their questions.
    void showModeOnButtons();
    void retranslateMenu();
    // The highlighted style on one page button, the normal style on the other three.
    void highlightPage(QPushButton *current);
    // The widget two levels up: the project dialogs are its children and centred over it.
    QWidget *host();
    void initContextMenu();
    // Add-device steps for a model chosen in addDevForm.
    void addOfflineDevice(int type, const QString &jsonString, const QList<QString> &dspStringList);
    // The parameter dialog, created and connected on first use by whichever action needs it.
    SelectParametersForm *parametersDialog();
    // Reads a chosen project file; false (with a red toast) when it cannot be opened.
    bool readProjectFile(const QString &path, QString *text);
    // Asks for a project file; empty when the dialog was cancelled.
    QString chooseProjectFile();
    // Refuses (with a red toast) while the project-load worker runs.
    bool refuseWhileLoading();
    // The save itself; isSaving is held by the caller. False when the file was not written.
    bool saveProject();
    // A leave with "save" that had to wait for a running save.
    void leaveWithSave();

    Ui::TopMenuForm *ui;
    QTranslator translatorCn;
    QTranslator translatorEn;
    QtOwnTexts qtOwnTexts; // Qt's dialogs and standard buttons
    bool canLoadCn = true;
    bool canLoadEn = true;
    QMenu *m_menu = nullptr;
    QList<QWidgetAction *> m_menuActions;
    QList<QPushButton *> m_menuButtons;
    QString btnStyle;
    QTimer *autoSaveTimer = nullptr;
    bool isSaving = false;
    // Leave with "save" asked while a save ran: done once that save has ended.
    bool m_leaveAfterSave = false;
    std::function<bool()> m_leaveCheck;
    // Whether the last save wrote the file (a leave with "save" goes on only then).
    bool m_lastSaveOk = true;
    AutosaveFile::Session m_autosave;
    QString m_lastCfgDirPath;
    FormCustomContextMenu *contextMenu = nullptr;
    // Children of the host, which may delete them first.
    QPointer<AddDevForm> addDevForm;
    QPointer<SelectParametersForm> selectParamsForm;
    QPointer<LoadOfflineDevForm> loadOfflineForm;
};
