/*
 * Declares the clock page's heading widget, whose member labels are the ones that get their texts
 * again on a language change.
 */
#pragma once

#include <QWidget>

class QLabel;

// Header row of the clock page.
class FormClockTitle : public QWidget
{
    Q_OBJECT

public:
    explicit FormClockTitle(QWidget *parent = nullptr);

protected:
    bool event(QEvent *event) override;

private:
    void retranslate();

    QLabel *m_devName;
    QLabel *m_model;
    QLabel *m_devId;
    QLabel *m_ip;
    QLabel *m_sync;
    QLabel *m_master;
    QLabel *m_priority;
    QLabel *m_bandwidth;
};
