/*
 * Holds the settings of one noise gate block behind the numbered slots of the base class; the
 * setters store values as given, without a range check.
 */
#pragma once

#include "dsp/model/cbaseitem.h"

// Noise gate. paramFloat1 trigDb, paramInt2 openMs, paramInt3 closeMs.
class CNoisegateItme : public CBaseItem
{
public:
    CNoisegateItme();

    CBaseItem *clone() const override;
    void copyParamsFrom(const CBaseItem &other) override;
    QString toString() const override;
    int wireType() const override { return 7; }
    void writeConfigParams(JsonTextWriter &w) const override;
    void readConfigParams(const JsonRef &obj) override;

    float paramFloat1() const override { return m_p.trigDb; }
    void setParamFloat1(float v) override { m_p.trigDb = v; }
    int paramInt2() const override { return m_p.openMs; }
    void setParamInt2(int v) override { m_p.openMs = v; }
    int paramInt3() const override { return m_p.closeMs; }
    void setParamInt3(int v) override { m_p.closeMs = v; }

protected:
    QJsonObject messageParams(bool forRequest) override;

private:
    // copyParamsFrom() copies this struct as a whole, so a new field needs no line there, only in
    // the JSON writer and reader.
    struct Params
    {
        float trigDb = -90.0f;
        int openMs = 10;
        int closeMs = 10;
    } m_p;
};
