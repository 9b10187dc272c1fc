#pragma once

#include <QDialog>

class QGraphicsDropShadowEffect;
class QLabel;
class QPushButton;

// Asks, when offline mode is left, whether the project is saved first. Save, don't save or close;
// it records the answer and saves nothing itself. Run with exec(), then read the two flags.
class OfflineTips : public QDialog
{
    Q_OBJECT

public:
    explicit OfflineTips(QWidget *parent = nullptr);
    ~OfflineTips() override;

    // As the question box sets its text: one step larger in English, word wrap on.
    void setText(const QString &text);
    // Save or don't save was pressed (not the close button, not Escape).
    bool isAccepted() const { return mAccepted; }
    bool isSave() const { return mSave; }
    QLabel *label() const { return m_label; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private slots:
    void on_save_bt_clicked();
    void on_unSave_bt_clicked();
    void on_close_bt_clicked();

private:
    void initStyle();
    void fitButtons();
    void retranslate();

    bool mAccepted = false;
    bool mSave = false;
    QGraphicsDropShadowEffect *mShadow = nullptr;
    QWidget *m_titleBar = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_label = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_unSave = nullptr;
};
