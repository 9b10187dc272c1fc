#pragma once

#include "dsp/model/dspdeviceinfo.h"
#include "dsp/model/dspgroupdata.h"
#include "dsp/model/micinfo.h"

#include <QList>
#include <QString>

class AecNodeData;
class AutomixNodeData;
class CInputChannel;
class COutputChannel;
class MatrixNodeData;

// One device's whole DSP setup. Owns every channel (and through it every block), every node and
// the matrix.
class CDeviceDspData
{
public:
    CDeviceDspData();
    ~CDeviceDspData();
    CDeviceDspData(const CDeviceDspData &) = delete;
    CDeviceDspData &operator=(const CDeviceDspData &) = delete;

    // Deletes channels, nodes, matrix and groups; sample rate back to 48000, node counts to 0.
    // Device information, counts by kind, version, name, index and custom text stay.
    void clear();
    // Makes target a copy of this configuration through its JSON text, with this device's
    // information and analog and network counts. When the text cannot be read the target stays
    // exactly as it was and the result is false.
    bool copyTo(CDeviceDspData *target) const;
    // Takes a text that toJson wrote for a copy of this configuration, as copyTo would; false
    // (nothing changed) when it cannot be read.
    bool takeCopyText(const QString &text);
    // Gives target this device's information and counts, then its default channels.
    void copyDeviceInfoTo(CDeviceDspData *target) const;
    // Appends 16 groups, the device's input and output channels and an empty matrix.
    void buildDefaultChannels();
    // Delay memory left, in ms at this configuration's sample rate, for a configuration of
    // other's model; 0 when the sample rate is below 1000 Hz.
    int freeDelayMs(const CDeviceDspData *other) const;
    bool hasRtc() const;
    bool hasAutomix() const;
    bool hasFir() const;
    // Debug dump of the whole configuration.
    void printData() const;

    // The DSP configuration JSON.
    QString toJson() const;
    // Replaces the configuration by the text's; on malformed text returns false, logs why and
    // keeps the configuration as it was. deviceVersion decides the automixer mask words.
    bool fromJson(const QString &text, const QString &deviceVersion);
    // Swaps in what fromJson read into another configuration (read away from this one's thread);
    // `loaded` is left with the old content.
    void takeLoaded(CDeviceDspData &loaded);
    // False when the text is not a configuration this device can take (see fromJson).
    bool checkConfigJson(const QString &text) const;
    // Reads a stored program's configuration of format versions 1 to 3 into this freshly
    // constructed configuration; false (nothing changed) when the text is not a JSON object.
    bool fromProgramJson(const QString &text);

    DspDeviceInfo *deviceInfo() { return &m_deviceInfo; }
    const DspDeviceInfo *deviceInfo() const { return &m_deviceInfo; }
    MicInfo *micInfo() { return &m_micInfo; }
    const MicInfo *micInfo() const { return &m_micInfo; }

    int getConfigVersion() const { return m_configVersion; }
    void setConfigVersion(int v) { m_configVersion = v; }
    int getSampleRate() const { return m_sampleRate; }
    void setSampleRate(int v) { m_sampleRate = v; }
    int getI2sChInNum() const { return m_i2sChInNum; }
    void setI2sChInNum(int v) { m_i2sChInNum = v; }
    int getNetChInNum() const { return m_netChInNum; }
    void setNetChInNum(int v) { m_netChInNum = v; }
    int getUsbChInNum() const { return m_usbChInNum; }
    void setUsbChInNum(int v) { m_usbChInNum = v; }
    int getI2sChOutNum() const { return m_i2sChOutNum; }
    void setI2sChOutNum(int v) { m_i2sChOutNum = v; }
    int getNetChOutNum() const { return m_netChOutNum; }
    void setNetChOutNum(int v) { m_netChOutNum = v; }
    int getUsbChOutNum() const { return m_usbChOutNum; }
    void setUsbChOutNum(int v) { m_usbChOutNum = v; }
    int getAecChNum() const { return m_aecChNum; }
    void setAecChNum(int v) { m_aecChNum = v; }
    int getAutoMixerChNum() const { return m_autoMixerChNum; }
    void setAutoMixerChNum(int v) { m_autoMixerChNum = v; }

    QList<CInputChannel *> getInputChannels() const { return m_inputChannels; }
    QList<COutputChannel *> getOutputChannels() const { return m_outputChannels; }
    // The node lists and groups for reading and changing; a node appended is handed over.
    QList<AecNodeData *> *aecNodes() { return &m_aecNodes; }
    const QList<AecNodeData *> *aecNodes() const { return &m_aecNodes; }
    QList<AutomixNodeData *> *automixNodes() { return &m_automixNodes; }
    const QList<AutomixNodeData *> *automixNodes() const { return &m_automixNodes; }
    QList<DspGroupData> *groups() { return &m_groups; }
    const QList<DspGroupData> *groups() const { return &m_groups; }
    // Nodes added and removed with their matrix columns: every other input and node keeps its
    // own crosspoints, the new node's column starts off at 0 dB. A node added is handed over;
    // remove* delete node k and are false when there is no node k.
    void addAecNode(AecNodeData *node);
    void addAutomixNode(AutomixNodeData *node);
    bool removeAecNode(int k);
    bool removeAutomixNode(int k);
    // Null on a new or cleared configuration and after reading a text without a matrix.
    MatrixNodeData *getMatrix() const { return m_matrix; }

    QString getConfigName() const { return m_configName; }
    void setConfigName(const QString &name) { m_configName = name; }
    int getConfigIndex() const { return m_configIndex; }
    void setConfigIndex(int index) { m_configIndex = index; }
    QString getCustomStr() const { return m_customStr; }
    // The device now runs a configuration of another channel layout than this one: what this
    // object holds is no longer the device's, and nothing may be changed on the device from it.
    // A mark of this object only: loads, copies and clears leave it as it is.
    bool deviceRunsOther() const { return m_deviceRunsOther; }
    void setDeviceRunsOther(bool v) { m_deviceRunsOther = v; }
    void setCustomStr(const QString &text) { m_customStr = text; }

private:
    friend class DspConfigJson;
    friend class DspProgramJson;

    // The device information and analog and network counts that copies carry.
    void copyDeviceFieldsTo(CDeviceDspData &target) const;
    // The matrix column of the first automixer: the inputs the configuration text carries.
    int firstNodeColumn() const;

    DspDeviceInfo m_deviceInfo;
    MicInfo m_micInfo;
    int m_configVersion = 0;
    int m_sampleRate = 48000;
    int m_i2sChInNum = 0;
    int m_netChInNum = 0;
    int m_usbChInNum = 0;
    int m_i2sChOutNum = 0;
    int m_netChOutNum = 0;
    int m_usbChOutNum = 0;
    int m_aecChNum = 0;
    int m_autoMixerChNum = 0;
    QList<CInputChannel *> m_inputChannels;
    QList<AecNodeData *> m_aecNodes;
    QList<AutomixNodeData *> m_automixNodes;
    QList<COutputChannel *> m_outputChannels;
    MatrixNodeData *m_matrix = nullptr;
    QList<DspGroupData> m_groups;
    QString m_configName;
    int m_configIndex = 0;
    QString m_customStr;
    bool m_deviceRunsOther = false;
};
