#pragma once

#include <QWidget>

class CustomButton;
class QCheckBox;
class QHBoxLayout;
class QLabel;
class QPushButton;

// Row header of one matrix input: a name button and its signal lamp.
class FormRecvList : public QWidget
{
    Q_OBJECT

public:
    explicit FormRecvList(QWidget *parent = nullptr);

    QWidget *horizontalWidget = nullptr;
    QPushButton *pushButton = nullptr;
    QPushButton *signal_bt = nullptr;
};

// Column header of one matrix output: a turned name button, gain sharing, "Set 0" and the lamp.
class FormSendList : public QWidget
{
    Q_OBJECT

public:
    explicit FormSendList(QWidget *parent = nullptr);

    QPushButton *getSignalBt() const { return signal_bt; }

    CustomButton *pushButton = nullptr;
    QLabel *label = nullptr;
    QCheckBox *checkBox = nullptr;
    QPushButton *set0_bt = nullptr;
    QPushButton *signal_bt = nullptr;
};

// One line of a channel-program list: number and name.
class ChannelItemForm : public QWidget
{
    Q_OBJECT

public:
    explicit ChannelItemForm(QWidget *parent = nullptr);

    void setNum(int n);
    void setName(const QString &name);
    QString getName() const;

private:
    QLabel *num_lab = nullptr;
    QLabel *name_lab = nullptr;
};
