#pragma once

#include <QPushButton>

// A tab button of the device window's header: a click highlights it and restyles its sibling tabs
// (the first, "devinit_bt", and the last, "test_bt", keep their outer corners rounded).
class managerbt : public QPushButton
{
    Q_OBJECT

public:
    explicit managerbt(QWidget *parent = nullptr);

public slots:
    void btclicked();
};
