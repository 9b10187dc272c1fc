#pragma once

#include <QWidget>

class QPushButton;

// The small delete / copy pop-up of the offline device list; a pop-up window placed at the pointer.
class FormCustomContextMenu : public QWidget
{
    Q_OBJECT

public:
    explicit FormCustomContextMenu(QWidget *parent = nullptr);

    QPushButton *deleteButton() const { return m_del; }
    QPushButton *copyButton() const { return m_copy; }

signals:
    void signal_del_bt_clicked();
    void signal_copy_bt_clicked();

public slots:
    void on_del_bt_clicked();
    void on_copy_dt_clicked();

protected:
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void retranslate();

    QPushButton *m_del = nullptr;
    QPushButton *m_copy = nullptr;
};
