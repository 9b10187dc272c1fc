/*
 * Holds the settings of one signal generator block behind the numbered slots of the base class.
 * The setters store values as given, and a mode outside the listed ones is not turned away here.
 */
#pragma once

#include "dsp/model/cbaseitem.h"

// Signal generator. paramInt1 mode (0 sine, 1 white noise, 2 pink noise), paramFloat2 gainDb,
// paramFloat3 freq.
class CSignalGen : public CBaseItem
{
public:
    CSignalGen();

    CBaseItem *clone() const override;
    void copyParamsFrom(const CBaseItem &other) override;
    QString toString() const override;
    int wireType() const override { return 9; }
    void writeConfigParams(JsonTextWriter &w) const override;
    void readConfigParams(const JsonRef &obj) override;

    int paramInt1() const override { return m_p.mode; }
    void setParamInt1(int v) override { m_p.mode = v; }
    float paramFloat2() const override { return m_p.gainDb; }
    void setParamFloat2(float v) override { m_p.gainDb = v; }
    float paramFloat3() const override { return m_p.freq; }
    void setParamFloat3(float v) override { m_p.freq = v; }

protected:
    QJsonObject messageParams(bool forRequest) override;

private:
    // Copied as a whole by copyParamsFrom(); a new field still needs its line in the JSON writer
    // and reader.
    struct Params
    {
        int mode = 0;
        float gainDb = -20.0f;
        float freq = 1000.0f;
    } m_p;
};
