#pragma once

#include <QWidget>

class ClockForm;
class QLabel;
class QPushButton;

// What one row of the clock page shows. The page keeps these for every device and builds a row
// widget only for a row in view: a thousand hidden rows of widgets cost far more than the texts.
// A null text leaves the widget's own.
struct ClockRowRecord
{
    QString devName;
    QString model;
    QString devId;
    QString ip;
    QString sync;
    QString ppm;
    QString masterSlave;
    QString priority;
    QString bandwidth;
    bool offline = false;
    bool editable = false;
    bool tipShown = false;
    int tipType = 0;
    QString tipMsg;
};

// One row of the clock page: name, type, id, address, sync state, PPM, role, priority with its
// edit button, bandwidth estimate and warning button.
class ClockItemForm : public QWidget
{
    Q_OBJECT

public:
    explicit ClockItemForm(ClockForm *parent);

    // Shows the record of the page's row at index (the edit button carries the index).
    void showRecord(const ClockRowRecord &r, int index);
    QPushButton *editButton() const { return m_edit; }
    QPushButton *tipButton() const { return m_tip; }

    QString text(const char *labelName) const;

private:
    QLabel *m_devName;
    QLabel *m_model;
    QLabel *m_devId;
    QLabel *m_ip;
    QLabel *m_sync;
    QLabel *m_ppm;
    QLabel *m_master;
    QLabel *m_priority;
    QLabel *m_bandwidth;
    QPushButton *m_edit;
    QPushButton *m_tip;
};
