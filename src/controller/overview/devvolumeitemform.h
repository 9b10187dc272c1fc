#pragma once

#include <QStringList>
#include <QWidget>

class QLabel;

// What one row of the level page shows. The page keeps these for every device and builds a row
// widget only for a row in view. A level cell not reported is empty.
struct DevVolumeRowRecord
{
    struct Levels
    {
        bool reported = false;
        QStringList values;
    };
    QString devName; // null: the widget's own
    Levels phyIn;
    Levels netIn;
    Levels phyOut;
    Levels netOut;
};

// One row of the level overview page: the device name and four texts of channel levels.
class DevVolumeItemForm : public QWidget
{
    Q_OBJECT

public:
    explicit DevVolumeItemForm(QWidget *parent = nullptr);

    void showRecord(const DevVolumeRowRecord &r);
    // The label's pixel size for that many values.
    static void fitLevelFont(QLabel *label, int count);

    QLabel *label(const char *name) const;

private:
    void setLevels(QLabel *label, const QStringList &values);

    QLabel *m_devName;
    QLabel *m_analogIn;
    QLabel *m_netIn;
    QLabel *m_analogOut;
    QLabel *m_netOut;
};
