#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The program's question box: a message with OK and cancel; isAccepted() tells whether OK (or Enter)
// closed it.
class RebootDialog : public QDialog
{
    Q_OBJECT

public:
    explicit RebootDialog(QWidget *parent = nullptr);

    void setText(const QString &text);
    bool isAccepted() const { return m_accepted; }
    QLabel *label() const { return m_label; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private slots:
    void on_ok_bt_clicked();
    void on_cancel_bt_clicked();
    void on_close_bt_clicked();

private:
    void retranslate();

    bool m_accepted = false;
    QString m_commonStyle;
    QString m_highlightStyle;
    QWidget *m_titleBar = nullptr;
    QLabel *m_label = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};
