#pragma once

#include <QThread>

#include <atomic>

// The upgrade worker: sends one upgrade command to every selected device of g_linkDevTable, then
// reads the devices' status answers into the table until stopRequested is set.
class MyThread : public QThread
{
    Q_OBJECT

public:
    explicit MyThread(QObject *parent = nullptr);

    std::atomic<bool> stopRequested{false};

protected:
    void run() override;
};
