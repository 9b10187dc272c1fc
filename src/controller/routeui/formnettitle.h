#pragma once

#include <QWidget>

// Header row of the network page, with the sort box.
class FormNetTitle : public QWidget
{
    Q_OBJECT

public:
    explicit FormNetTitle(QWidget *parent = nullptr);

    // The sort box back to its first entry.
    void resetSort();
    // The sort box is hidden in offline mode.
    void updateSortVisibility();

signals:
    void sendSortIndex(int);
};
