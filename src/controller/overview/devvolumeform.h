#pragma once

#include <QWidget>

// The level overview page: every device's levels, polled once a second while the page is visible.
// The meters come with the overview pages; the main window already wires the page.
class DevVolumeForm : public QWidget
{
    Q_OBJECT

public:
    explicit DevVolumeForm(QWidget *parent = nullptr);

public slots:
    // Every datagram text of the receive thread.
    void handleMessage(QString msg);

signals:
    void sendChangedata(QString);
    void signal_showDevWindow(QString devId);
};
