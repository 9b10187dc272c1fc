#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

// Asks the channel count of a new automixer. Only "确定" accepts: Escape, the title bar and
// "取消" all cancel.
class FormAutoMixer : public QDialog
{
    Q_OBJECT

public:
    explicit FormAutoMixer(QWidget *parent = nullptr);

    // Offers 4, 8, 16, ... channels, as far as limit - used allows.
    void setChannelRange(int used, int limit);
    // Centred on the parent, modal.
    void execCentred();
    // The chosen count; 0 when nothing is chosen.
    int channelCount() const;
    bool isAccepted() const { return m_accepted; }

    QLabel *label = nullptr;
    QPushButton *ok_bt = nullptr;
    QComboBox *channel_comb = nullptr;
    QPushButton *cancel_bt = nullptr;

public slots:
    void on_ok_bt_clicked();
    void on_cancel_bt_clicked();

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    void retranslate();

    bool m_accepted = false;
};
