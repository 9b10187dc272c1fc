#pragma once

#include <QMainWindow>

// The controller's main window: hosts the pages and relays device events and requests.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;
};
