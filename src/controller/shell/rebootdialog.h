#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The program's question box: a message with OK and cancel; isAccepted() tells whether OK (or Enter)
// closed it. Asked as YesNo it has a title and the buttons Yes and No (still "ok_bt" and
// "cancel_bt"), neither of them the default: Enter answers nothing, and no button has the focus
// until Tab gives it one (Space presses it); Escape is no.
class RebootDialog : public QDialog
{
    Q_OBJECT

public:
    enum class Kind { OkCancel, YesNo };

    explicit RebootDialog(QWidget *parent = nullptr, Kind kind = Kind::OkCancel);

    void setTitle(const QString &title);

    void setText(const QString &text);
    bool isAccepted() const { return m_accepted; }
    QLabel *label() const { return m_label; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private slots:
    void on_ok_bt_clicked();
    void on_cancel_bt_clicked();
    void on_close_bt_clicked();

private:
    void retranslate();

    Kind m_kind = Kind::OkCancel;
    bool m_accepted = false;
    QString m_commonStyle;
    QString m_highlightStyle;
    QWidget *m_titleBar = nullptr;
    QLabel *m_title = nullptr;
    bool m_titleGiven = false;
    QLabel *m_label = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};
