#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class AecNodeData;
class CDeviceDspData;
class DspCpuUsage;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QScrollArea;
class QTimer;
struct Device_t;

// Editor of one function (echo cancellation, AGC or noise suppression) of the AEC node. The echo
// cancellation editor also picks the near-end and far-end inputs. Every change sends the whole
// node; offline the diagram redraws from the changed node instead.
class DspAecForm : public QWidget
{
    Q_OBJECT

public:
    DspAecForm(QWidget *parent, CDeviceDspData *dspData, QString devId, int aecIndex, int funcIndex);
    ~DspAecForm() override;
    // Offline the editor works on the project device and sends nothing.
    void setOfflineDev(Device_t *dev);
    // The DSP window's load record; switching a function on is refused above 90 % of it.
    void setCpuUsage(const DspCpuUsage *usage) { m_cpuUsage = usage; }

    int aecIndex() const { return m_aecIndex; }
    int funcIndex() const { return m_funcIndex; }
    QString blockFlag() const { return m_blockFlag; }
    // The edited node, or null when the configuration has none at this index.
    AecNodeData *aecNode() const;

    QComboBox *aecList() const { return cb_aec; }
    QComboBox *agcList() const { return cb_agc; }
    QComboBox *ansList() const { return cb_ans; }
    // The check box of input i in the near-end (isNear) or far-end row; null when absent.
    QCheckBox *checkBox(bool isNear, int input) const;

signals:
    void signal_sendMsg(QString msg);
    void signal_sendTcpMsg(QString msg);
    void signal_showTips(QString msg, bool isSucc);
    void signal_refreshUi();

public slots:
    void checkBoxStateChanged(int state);
    void handleMessage(QString msg);
    void on_cb_aec_currentIndexChanged(int index);
    void on_cb_agc_currentIndexChanged(int index);
    void on_cb_ans_currentIndexChanged(int index);

private:
    void buildForm();
    void initUI();
    void sendNodeData();
    bool offline() const;
    // Switching a function on while the load average is above 90: tip, controls back from the
    // node, true.
    bool refused(bool wasOn, bool on);

    CDeviceDspData *m_dspData = nullptr;
    QString m_devId;
    int m_aecIndex = 0;
    int m_funcIndex = 0;
    QString m_blockFlag;
    Device_t *m_offlineDev = nullptr;
    const DspCpuUsage *m_cpuUsage = nullptr;
    QTimer *m_restyleTimer = nullptr;

    QWidget *widget = nullptr;
    QGroupBox *groupBox = nullptr;
    QScrollArea *scrollArea = nullptr;
    QWidget *sa_near = nullptr;
    QGroupBox *groupBox_2 = nullptr;
    QScrollArea *scrollArea_2 = nullptr;
    QWidget *sa_far = nullptr;
    QLabel *lab_aec = nullptr;
    QLabel *lab_agc = nullptr;
    QLabel *lab_ans = nullptr;
    QComboBox *cb_aec = nullptr;
    QComboBox *cb_agc = nullptr;
    QComboBox *cb_ans = nullptr;
    QList<QCheckBox *> m_nearBoxes;
    QList<QCheckBox *> m_farBoxes;
};
