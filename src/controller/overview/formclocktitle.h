#pragma once

#include <QWidget>

// Header row of the clock page.
class FormClockTitle : public QWidget
{
    Q_OBJECT

public:
    explicit FormClockTitle(QWidget *parent = nullptr);
};
