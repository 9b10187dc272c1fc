#pragma once

#include "dsp/editors/blockeditorconventions.h"

class QComboBox;
class QPushButton;

// Editor of one feedback eliminator block: three strengths and the bypass. Unlike the other
// editors the block takes a new strength only when the device confirms it.
class DspFbeForm : public BlockEditorConventions
{
    Q_OBJECT

public:
    DspFbeForm(QWidget *parent, CDeviceDspData *dspData, int chIndex, int procIndex, bool isInput);
    ~DspFbeForm() override;

    void updateUI() override;

    QComboBox *levelList() const { return comboBox; }
    QPushButton *bypassButton() const { return pushButton; }

public slots:
    void handleMessage(QString msg) override;
    void on_comboBox_currentIndexChanged(int index);
    void on_pushButton_toggled(bool checked);

private:
    QWidget *widget = nullptr;
    QPushButton *pushButton = nullptr;
    QComboBox *comboBox = nullptr;
};
