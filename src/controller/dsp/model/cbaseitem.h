#pragma once

#include "dsp/model/modelserial.h"

#include <QJsonObject>
#include <QString>

class JsonRef;
class JsonTextWriter;

// One processing block of a DSP channel chain. Plain record: the channel that holds it deletes it.
class CBaseItem
{
public:
    // Internal type codes (getType).
    enum Type {
        NoiseGate = 0,
        Eq = 1,
        Hlpf = 2,
        Delay = 3,
        Fbe = 4,
        Compress = 5,
        Limit = 6,
        Fir = 7,
        SignalGen = 8,
        Expand = 9,
        ChAec = 10,
        Ducker = 11,
    };

    explicit CBaseItem(int type);
    virtual ~CBaseItem();
    CBaseItem(const CBaseItem &) = delete;
    CBaseItem &operator=(const CBaseItem &) = delete;

    // A new block of the same class with this block's bypass and parameters (link group and
    // core -1), owned by the caller.
    virtual CBaseItem *clone() const = 0;
    // The block's JSON object as compact text (what the diagram copies).
    virtual QString toJson(int inputCount);
    virtual QString makeSetBorderProcMsg(int nodeId, int portIndex, int procIndex, const QString &blockFlag,
                                         int inputCount);
    virtual QString makeSetBypassMsg(int nodeId, int portIndex, int procIndex, bool bypass,
                                     const QString &blockFlag);
    // Takes over the other block's bypass and parameters; link group and core stay.
    virtual void copyParamsFrom(const CBaseItem &other) = 0;
    // One-line log text.
    virtual QString toString() const = 0;

    // Type code the block carries as "type" in its JSON objects; -1 for an EQ band.
    virtual int wireType() const = 0;
    // The members of the block's "obj" inside a configuration (keys in ascending order), and
    // their reading back.
    virtual void writeConfigParams(JsonTextWriter &w) const = 0;
    virtual void readConfigParams(const JsonRef &obj) = 0;

    bool isBypass() const { return m_bypass; }
    void setBypass(bool bypass) { m_bypass = bypass; }
    int getGroupId() const { return m_groupId; }
    void setGroupId(int groupId) { m_groupId = groupId; }
    int getCore() const { return m_core; }
    void setCore(int core) { m_core = core; }
    int getType() const { return m_type; }
    // Never the same for two blocks of a run, even where one took the other's freed memory.
    quint64 serial() const { return m_serial; }

    // Parameter accessors; each class maps them onto its own fields. Unmapped ones read 0 and
    // ignore writes.
    virtual int paramInt1() const { return 0; }
    virtual int paramInt2() const { return 0; }
    virtual int paramInt3() const { return 0; }
    virtual int paramInt4() const { return 0; }
    virtual int paramInt5() const { return 0; }
    virtual int paramInt6() const { return 0; }
    virtual int paramInt7() const { return 0; }
    virtual float paramFloat1() const { return 0.0f; }
    virtual float paramFloat2() const { return 0.0f; }
    virtual float paramFloat3() const { return 0.0f; }
    virtual float paramFloat4() const { return 0.0f; }
    virtual bool paramByte1() const { return false; }
    virtual void setParamInt1(int) {}
    virtual void setParamInt2(int) {}
    virtual void setParamInt3(int) {}
    virtual void setParamInt4(int) {}
    virtual void setParamInt5(int) {}
    virtual void setParamInt6(int) {}
    virtual void setParamInt7(int) {}
    virtual void setParamFloat1(float) {}
    virtual void setParamFloat2(float) {}
    virtual void setParamFloat3(float) {}
    virtual void setParamFloat4(float) {}
    virtual void setParamByte1(bool) {}

    // Same class, and for EQ, delay, FIR and high/low-pass the same band count, maxNum, maxTaps
    // or direction: the kind of block that may be pasted over or copied into the other.
    static bool sameKind(const CBaseItem *a, const CBaseItem *b);

protected:
    // The parameter object of the block's texts; forRequest marks the "setBorderProc" request.
    // A FIR block may raise its stored high edge here.
    virtual QJsonObject messageParams(bool forRequest) = 0;
    // Keys a class adds beside "obj" in its JSON object.
    virtual void addJsonExtras(QJsonObject &obj) const { Q_UNUSED(obj) }
    // The configuration's parameter object, as the request builders start from it.
    QJsonObject configParamsObject() const;
    // The common head of the log text: "isBypass=1, groupId=-1, core=-1".
    QString headText() const;
    void copyBypassFrom(const CBaseItem &other) { m_bypass = other.m_bypass; }

private:
    bool m_bypass = true;
    int m_groupId = -1;
    int m_core = -1;
    const int m_type;
    const quint64 m_serial = nextModelSerial();
};
