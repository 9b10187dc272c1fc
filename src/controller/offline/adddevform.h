#pragma once

#include <QList>
#include <QString>
#include <QWidget>

// The catalogue dialog that adds offline devices to the project, opened from the device list's
// type titles. The top menu creates it for every new project and carries out its add requests.
class AddDevForm : public QWidget
{
    Q_OBJECT

public:
    explicit AddDevForm(QWidget *parent = nullptr);

    // The dialog's own loading overlay.
    void showLoading(int seconds, const QString &text);
    void hideLoading();
    // Opens the catalogue on a device type, centred over host.
    void showForType(QWidget *host, int type);
    // One more (add true) or one fewer device of a model in the counts shown.
    void changeTypeCount(const QString &model, bool add);
    // Counts the project's devices per model again.
    void refreshDevCounts();

signals:
    // The user adds a model: its catalogue entry and its DSP program texts.
    void signal_addDev(int type, QString jsonString, QList<QString> dspStringList);
};
