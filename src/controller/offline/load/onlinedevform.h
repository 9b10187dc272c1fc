#pragma once

#include "offline/load/core/archivematch.h"

#include <QWidget>

class QComboBox;
class QLabel;

// One row of the load dialog: an archived device and the online device chosen for it.
class OnlineDevForm : public QWidget
{
    Q_OBJECT

public:
    explicit OnlineDevForm(QWidget *parent = nullptr);

    void setArchived(const ArchivedRow &row);
    QString offlineDevId() const { return m_offlineDevId; }
    QString onlineDevId() const { return m_onlineDevId; }
    // Replaces the choices ("无" first) without a signal and shows current (empty = "无").
    void setOptions(const QList<OnlineCandidate> &options, const QString &current);
    QComboBox *comboBox() const { return m_combo; }

signals:
    void signal_currentTextChanged(QString onlineDevId, QString offlineDevId, QString oldOnlineDevId);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void on_online_dev_cb_currentTextChanged(const QString &text);

    QLabel *m_label = nullptr;
    QComboBox *m_combo = nullptr;
    QString m_offlineDevId;
    QString m_onlineDevId;
};
