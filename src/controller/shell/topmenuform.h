#pragma once

#include "offline/offlinetypes.h"

#include <QList>
#include <QTranslator>
#include <QWidget>

class QMenu;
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

    // Project jobs and offline project (filled with the offline project work).
    void isShowLoading();
    void refreshDevName(const QString &devId);
    void reloadOfflineProject();
    void resetAddDevForm();
    void updateAutoSaveTimer();
    void updateWorkMode();

    // Feature switches of the main window.
    void hideEnterOffline();
    void hideLanguageButton();

    // Widgets the main window and tests look at.
    QPushButton *pageButton(int index) const;
    QPushButton *languageButton() const;
    QMenu *dropMenu() const { return m_menu; }
    QList<QPushButton *> menuButtons() const { return m_menuButtons; }
    QString lastCfgDirPath() const { return m_lastCfgDirPath; }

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
    void closeDevWinSignal();
    void signal_showDialog(QString text, bool flag);
    void signal_refreshData();
    void signal_addDev(QString devId);
    void signal_delDev(QString devId);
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
    void initSize();
    void initButtons();
    void initMenu();
    QPushButton *addMenuButton(const QString &text);
    void retranslateMenu();
    // The highlighted style on one page button, the normal style on the other three.
    void highlightPage(QPushButton *current);

    Ui::TopMenuForm *ui;
    QTranslator translatorCn;
    QTranslator translatorEn;
    bool canLoadCn = true;
    bool canLoadEn = true;
    QMenu *m_menu = nullptr;
    QList<QWidgetAction *> m_menuActions;
    QList<QPushButton *> m_menuButtons;
    QString btnStyle;
    QTimer *autoSaveTimer = nullptr;
    bool isSaving = false;
    QString m_lastCfgDirPath;
};
