#pragma once

#include <QWidget>

class QLabel;

// One row of the level overview page: the device name and four texts of channel levels.
class DevVolumeItemForm : public QWidget
{
    Q_OBJECT

public:
    explicit DevVolumeItemForm(QWidget *parent = nullptr);

    void setDevName(const QString &name);
    void setPhyInLevels(const QStringList &values);
    void setPhyOutLevels(const QStringList &values);
    void setNetInLevels(const QStringList &values);
    void setNetOutLevels(const QStringList &values);
    // Empties the four level texts (the row now stands for another device).
    void clearLevels();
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
