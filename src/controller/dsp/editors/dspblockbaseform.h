#pragma once

#include "dsp/editors/core/blockeditorrules.h"

#include <QWidget>

#include <memory>

class CBaseItem;
class CDeviceDspData;
class DspCpuUsage;
class QAbstractButton;
class QAbstractSlider;
class QJsonObject;
class QLabel;

// Base of every editor of one block of one DSP channel. The editor shares the configuration
// with the diagram and looks its block up afresh each time it needs it, so a block that has
// gone is never touched. Online a change is sent at once; offline it is made in place.
class DspBlockBaseForm : public QWidget
{
    Q_OBJECT

public:
    DspBlockBaseForm(QWidget *parent, CDeviceDspData *dspData, int chIndex, int procIndex, bool isInput);
    // For editors whose id is not one block's (the EQ and crossover editor).
    DspBlockBaseForm(QWidget *parent, QString objectName);
    ~DspBlockBaseForm() override;

    virtual void updateUI() = 0;

    // The DSP window's load record; switching on is refused above 90 % of it.
    void setCpuUsage(const DspCpuUsage *usage) { m_cpuUsage = usage; }
    int loadAverage() const;

    CDeviceDspData *data() const { return dspData; }
    int getNodeId() const { return nodeId; }
    int getChIndex() const { return chIndex; }
    int getProcIndex() const { return procIndex; }
    bool getIsInput() const { return isInput; }
    QString getBlockFlag() const { return blockFlag; }
    BlockEditorIdentity identity() const;

public slots:
    virtual void handleMessage(QString msg) = 0;
    virtual void slot_getVolumeTimeout();
    // Virtual for the EQ and crossover editor, which answers for three blocks.
    virtual void slot_updateUI(bool isInput, int chIndex, int blockIndex);
    // The device did not answer the block changes sent in time: the block and the controls show
    // what it last confirmed again; an answer that still comes puts the newest change back.
    void slot_changesNotAnswered();

signals:
    void signal_sendMsg(QString msg);
    void signal_sendTcpMsg(QString msg);
    void signal_showTips(QString msg, bool isSucc);
    void signal_syncLinkChannel(bool isInput, int chIndex, int blockIndex);

protected:
    // The edited block, or null when the configuration no longer holds it.
    CBaseItem *block() const;
    // A parameter already written into the block: sent online, synced to links offline.
    void sendParams(const QJsonObject &params);
    // The BYPASS toggle: refused for load, sent online, set at once offline.
    void requestBypass(bool bypass);
    // Before the user's change touches the block: what the device holds is kept until it answers.
    void noteBeforeChange();
    // The block as sent (after noteBeforeChange): the newest change waiting for its answer.
    void noteSent(const CBaseItem &sent);
    // The conventions every editor shares for one reply; returns what was decided.
    BlockEditorRules::ReplyAction handleBaseReply(const QString &msg);
    // Optional controls the base keeps right: the BYPASS toggle and the two meters.
    void setBypassButton(QAbstractButton *button) { m_bypassButton = button; }
    void setLevelMeter(QAbstractSlider *meter, QLabel *label);
    void setReductionMeter(QAbstractSlider *meter, QLabel *label);
    bool offline() const;

    CDeviceDspData *dspData = nullptr;
    int nodeId = 0;
    int chIndex = -1;
    int procIndex = -1;
    bool isInput = true;
    QString blockFlag;

private:
    void buildForm();

    const DspCpuUsage *m_cpuUsage = nullptr;
    QAbstractButton *m_bypassButton = nullptr;
    QAbstractSlider *m_levelMeter = nullptr;
    QLabel *m_levelLabel = nullptr;
    QAbstractSlider *m_reductionMeter = nullptr;
    QLabel *m_reductionLabel = nullptr;
    std::unique_ptr<CBaseItem> m_confirmed; // the block as the device last confirmed it
    std::unique_ptr<CBaseItem> m_sent;      // the newest change sent and not answered
    bool m_putBack = false;                 // the block shows m_confirmed since a give-up
};
