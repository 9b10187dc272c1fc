#pragma once

#include "dsp/model/cbaseitem.h"

// Channel echo cancellation. paramByte1 hasAec, paramInt2 aecLevel, paramInt4 ansLevel,
// paramInt5 farCh (counted within the inputs or the outputs as the far-end flag says; negative
// = none), paramInt7 banMask (carried unchanged).
class CChAecItem : public CBaseItem
{
public:
    CChAecItem();

    CBaseItem *clone() const override;
    void copyParamsFrom(const CBaseItem &other) override;
    QString toString() const override;
    int wireType() const override { return 10; }
    void writeConfigParams(JsonTextWriter &w) const override;
    void readConfigParams(const JsonRef &obj) override;

    bool paramByte1() const override { return m_p.hasAec; }
    void setParamByte1(bool v) override { m_p.hasAec = v; }
    int paramInt2() const override { return m_p.aecLevel; }
    void setParamInt2(int v) override { m_p.aecLevel = v; }
    int paramInt4() const override { return m_p.ansLevel; }
    void setParamInt4(int v) override { m_p.ansLevel = v; }
    int paramInt5() const override { return m_p.farCh; }
    void setParamInt5(int v) override { m_p.farCh = v; }
    int paramInt7() const override { return m_p.banMask; }
    void setParamInt7(int v) override { m_p.banMask = v; }

    bool hasAgc() const { return m_p.hasAgc; }
    void setHasAgc(bool v) { m_p.hasAgc = v; }
    bool hasAns() const { return m_p.hasAns; }
    void setHasAns(bool v) { m_p.hasAns = v; }
    // True when the far-end reference channel is an input, false when it is an output.
    bool isFarInput() const { return m_p.farInput; }
    void setFarInput(bool v) { m_p.farInput = v; }

protected:
    QJsonObject messageParams(bool forRequest) override;
    void addJsonExtras(QJsonObject &obj) const override;

private:
    // "farFromOut" follows the far-end flag in every text, so the device hears the same thing
    // from the configuration, the block requests and the copied block.
    QString farFromOutText() const;

    struct Params
    {
        bool hasAec = false;
        int aecLevel = 1;
        bool hasAgc = false;
        bool hasAns = false;
        int ansLevel = 1;
        int farCh = -1;
        bool farInput = false;
        int banMask = 0;
    } m_p;
};
