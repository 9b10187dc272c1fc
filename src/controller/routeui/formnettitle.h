#pragma once

#include <QWidget>

class QComboBox;
class QLabel;

// Header row of the network page, with the sort box (Default, Ascending, Descending by uptime).
class FormNetTitle : public QWidget
{
    Q_OBJECT

public:
    explicit FormNetTitle(QWidget *parent = nullptr);

    // The sort box back to its first entry; the signal follows only when the index changes.
    void resetSort();
    // The sort box is hidden in offline mode.
    void updateSortVisibility();
    QComboBox *sortBox() const { return m_sort; }

signals:
    void sendSortIndex(int);

public slots:
    void on_sort_comboBox_currentIndexChanged(int index);

protected:
    bool event(QEvent *event) override;

private:
    void initStyle();
    void retranslate();
    // Width and place of the sort box for the texts it shows.
    void fitSortBox();

    QList<QLabel *> m_titles;
    QComboBox *m_sort;
};
