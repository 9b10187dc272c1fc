/*
 * Holds the threshold of a limiter block and offers it through the first float slot of the base
 * class. The setter stores the value without a range check, and a new item starts at -20.
 */
#pragma once

#include "dsp/model/cbaseitem.h"

// Limiter. paramFloat1 limitDb.
class CLimitItem : public CBaseItem
{
public:
    CLimitItem();

    CBaseItem *clone() const override;
    void copyParamsFrom(const CBaseItem &other) override;
    QString toString() const override;
    int wireType() const override { return 6; }
    void writeConfigParams(JsonTextWriter &w) const override;
    void readConfigParams(const JsonRef &obj) override;

    float paramFloat1() const override { return m_limitDb; }
    void setParamFloat1(float v) override { m_limitDb = v; }

protected:
    QJsonObject messageParams(bool forRequest) override;

private:
    float m_limitDb = -20.0f;
};
