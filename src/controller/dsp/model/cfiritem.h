#pragma once

#include "dsp/model/cbaseitem.h"

#include <QJsonArray>

// FIR filter. paramInt1 firType (0 low-pass, 1 high-pass, 2 band-pass, 3 custom coefficients),
// paramInt2 winType, paramInt3 attDb, paramInt4 taps, paramInt5 maxTaps; the low edge freq0, the
// high edge freq1 and the custom coefficients as compact JSON array text.
class CFirItem : public CBaseItem
{
public:
    enum FirType { LowPass = 0, HighPass = 1, BandPass = 2, Custom = 3 };
    // Windows 0 rectangle .. 4 Kaiser; the stop-band attenuation choices in dB.
    static constexpr int kLastWindow = 4;
    static constexpr int kMinAttDb = 21;
    static constexpr int kMaxAttDb = 120;

    CFirItem();

    CBaseItem *clone() const override;
    void copyParamsFrom(const CBaseItem &other) override;
    QString toString() const override;
    int wireType() const override { return 5; }
    void writeConfigParams(JsonTextWriter &w) const override;
    void readConfigParams(const JsonRef &obj) override;

    int paramInt1() const override { return m_p.firType; }
    void setParamInt1(int v) override { m_p.firType = v; }
    int paramInt2() const override { return m_p.winType; }
    void setParamInt2(int v) override { m_p.winType = v; }
    int paramInt3() const override { return m_p.attDb; }
    void setParamInt3(int v) override { m_p.attDb = v; }
    int paramInt4() const override { return m_p.taps; }
    void setParamInt4(int v) override { m_p.taps = v; }
    int paramInt5() const override { return m_p.maxTaps; }
    void setParamInt5(int v) override { m_p.maxTaps = v; }

    float getFreq0() const { return m_p.freq0; }
    void setFreq0(float v) { m_p.freq0 = v; }
    float getFreq1() const { return m_p.freq1; }
    void setFreq1(float v) { m_p.freq1 = v; }
    QString getCoefString() const { return m_p.coef; }
    void setCoefString(const QString &coef) { m_p.coef = coef; }

protected:
    QJsonObject messageParams(bool forRequest) override;

private:
    // The coefficient text as a JSON array; empty when the text is not one.
    QJsonArray coefArray() const;
    // The same as compact text, the numbers spelt as the coefficient text spells them.
    QByteArray coefArrayText() const;

    struct Params
    {
        int firType = LowPass;
        int winType = 0;
        int attDb = 21;
        int taps = 127;
        int maxTaps = 512;
        float freq0 = 500.0f;
        float freq1 = 10000.0f;
        QString coef;
    } m_p;
};
