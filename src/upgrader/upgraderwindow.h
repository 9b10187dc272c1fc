#pragma once

#include <QMainWindow>

// Main window of the firmware upgrade tool.
class UpgraderWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit UpgraderWindow(QWidget *parent = nullptr);
    ~UpgraderWindow() override;
};
