#pragma once

#include "core/devdetail.h"

#include <QDialog>
#include <QList>

#include <functional>

class NetItemForm;
class QLabel;
class QPushButton;
class QScrollArea;

// The adapter chooser: lists the usable local IPv4 addresses and reports a choice by writing the
// registry's curIp and emitting updateNetInterafceSignal(). With exactly one usable address the
// choice is made without asking.
class SelectNetDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SelectNetDialog(QWidget *parent = nullptr);

    // Exactly one usable address: it becomes curIp and true; otherwise false. Emits nothing.
    bool autoSelectNet();
    // The 5 s check: a changed adapter set with one address switches to it, with two or more the
    // chooser opens, with none nothing happens. While another program is the one in use (the
    // upgrade tool, say) the chooser does not come up over it and take its clicks: it opens when
    // the user comes back to this program.
    void checkNetChange();
    // Whether this program is the one in use; the application's state unless a test set one.
    void setProgramActiveSource(std::function<bool()> source) { m_programActive = std::move(source); }
    bool waitsForTheUser() const { return m_waitingForUser; }
    // Offline mode: the address becomes 127.0.0.1 and no row stays checked.
    void setOfflineAddress();

    QString selectedIp() const { return m_selectedIp; }
    QList<NetItemForm *> rows() const { return m_rows; }

public slots:
    // Rebuilds the local adapter list and, when it changed, the rows (flag not used).
    void recv_changeLanguage_signal(bool flag = false);
    void on_check_changed(QString ip);
    void on_ok_bt_clicked();
    void on_cancel_bt_clicked();
    void on_close_bt_clicked();

signals:
    void updateNetInterafceSignal();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    bool programActive() const;
    void comeForward();
    void onApplicationStateChanged(Qt::ApplicationState state);

    QString m_selectedIp;
    QList<s_local_adapter> m_shownAdapters;
    QList<NetItemForm *> m_rows;
    QWidget *m_titleBar = nullptr;
    QLabel *m_title = nullptr;
    QScrollArea *m_listArea = nullptr;
    QWidget *m_listContents = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    std::function<bool()> m_programActive;
    bool m_waitingForUser = false;
};
