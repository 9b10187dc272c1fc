#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The program's message box: a message and one OK button on a frameless dark panel. Enter, Return,
// Space on OK and Escape close it.
class InformationDialog : public QDialog
{
    Q_OBJECT

public:
    explicit InformationDialog(QWidget *parent = nullptr);

    void setText(const QString &text);
    QLabel *label() const { return m_label; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private slots:
    void on_ok_bt_clicked();
    void on_close_bt_clicked();

private:
    void retranslate();

    QWidget *m_titleBar = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_label = nullptr;
    QPushButton *m_ok = nullptr;
};
