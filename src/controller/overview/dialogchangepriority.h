#pragma once

#include <QDialog>

class QGraphicsDropShadowEffect;
class QLabel;
class QLineEdit;
class QPushButton;

// The panel in which the user types a new PTP clock priority (0 to 255). A frameless child of the
// clock page; it does not block the page.
class DialogChangePriority : public QDialog
{
    Q_OBJECT

public:
    explicit DialogChangePriority(QWidget *parent = nullptr);
    ~DialogChangePriority() override;

    QLineEdit *lineEdit() const { return m_edit; }

signals:
    // The accepted text.
    void changeData(QString);

public slots:
    void on_ok_bt_clicked();
    void on_cancel_bt_clicked();
    void on_close_bt_clicked();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;

private:
    void initStyle();
    void retranslate();
    // Sends the text when it is a priority; otherwise tells the user and stays open.
    void acceptValue();

    QWidget *m_panel;
    QWidget *m_titleBar;
    QLabel *m_title;
    QLabel *m_label;
    QLineEdit *m_edit;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    QPushButton *m_close;
    QGraphicsDropShadowEffect *m_shadow = nullptr;
};
