#pragma once

#include <QWidget>

// Header row of the level overview page.
class DevVolumeTitleForm : public QWidget
{
    Q_OBJECT

public:
    explicit DevVolumeTitleForm(QWidget *parent = nullptr);
};
