/*
 * Keeps the current and the reserved length of a delay block and offers them through the base
 * class accessors.
 */
#pragma once

#include "dsp/model/cbaseitem.h"

// Delay, in samples. paramInt1 delayNum, paramInt2 maxNum (the length the block reserves).
class CDelayItem : public CBaseItem
{
public:
    CDelayItem();

    CBaseItem *clone() const override;
    void copyParamsFrom(const CBaseItem &other) override;
    QString toString() const override;
    // The JSON "type" is 1, although getType gives 3 for a delay.
    int wireType() const override { return 1; }
    void writeConfigParams(JsonTextWriter &w) const override;
    void readConfigParams(const JsonRef &obj) override;

    int paramInt1() const override { return m_p.delayNum; }
    void setParamInt1(int v) override { m_p.delayNum = v; }
    int paramInt2() const override { return m_p.maxNum; }
    void setParamInt2(int v) override { m_p.maxNum = v; }

protected:
    QJsonObject messageParams(bool forRequest) override;

private:
    struct Params
    {
        int delayNum = 0;
        // 48000 samples are one second at a 48000 Hz sample rate.
        int maxNum = 48000;
    } m_p;
};
