/*
 * Declares a block whose five values are stored in one struct and exposed through numbered slots,
 * 1 to 3 as floats and 4 and 5 as ints. The setters take values as given, without limits.
 */
#pragma once

#include "dsp/model/cbaseitem.h"

// Expander. paramFloat1 trigDb, paramFloat2 ratio, paramFloat3 kneeDb, paramInt4 attackMs,
// paramInt5 releaseMs. The device messages always carry knee 0; the configuration keeps it.
class CExpandItem : public CBaseItem
{
public:
    CExpandItem();

    CBaseItem *clone() const override;
    void copyParamsFrom(const CBaseItem &other) override;
    QString toString() const override;
    int wireType() const override { return 8; }
    void writeConfigParams(JsonTextWriter &w) const override;
    void readConfigParams(const JsonRef &obj) override;

    float paramFloat1() const override { return m_p.trigDb; }
    void setParamFloat1(float v) override { m_p.trigDb = v; }
    float paramFloat2() const override { return m_p.ratio; }
    void setParamFloat2(float v) override { m_p.ratio = v; }
    float paramFloat3() const override { return m_p.kneeDb; }
    void setParamFloat3(float v) override { m_p.kneeDb = v; }
    int paramInt4() const override { return m_p.attackMs; }
    void setParamInt4(int v) override { m_p.attackMs = v; }
    int paramInt5() const override { return m_p.releaseMs; }
    void setParamInt5(int v) override { m_p.releaseMs = v; }

protected:
    QJsonObject messageParams(bool forRequest) override;

private:
    // These values hold for a newly constructed block until a setter, a copy or a read replaces
    // them. The struct is copied whole, whereas the JSON methods and toString list each field, so
    // a new one must be added there too.
    struct Params
    {
        float trigDb = -20.0f;
        float ratio = 2.0f;
        float kneeDb = 0.0f;
        int attackMs = 50;
        int releaseMs = 100;
    } m_p;
};
