/*
 * Declares a block whose whole state beyond the base class is one integer, reached through slot 1
 * and stored without a range check.
 */
#pragma once

#include "dsp/model/cbaseitem.h"

// Feedback eliminator. paramInt1 freqShift (the level; the editor offers 3, 5 and 7).
class CFbeItem : public CBaseItem
{
public:
    CFbeItem();

    CBaseItem *clone() const override;
    void copyParamsFrom(const CBaseItem &other) override;
    QString toString() const override;
    int wireType() const override { return 3; }
    void writeConfigParams(JsonTextWriter &w) const override;
    void readConfigParams(const JsonRef &obj) override;

    int paramInt1() const override { return m_freqShift; }
    void setParamInt1(int v) override { m_freqShift = v; }

protected:
    QJsonObject messageParams(bool forRequest) override;

private:
    // A new block starts at 1, which is not among the editor's levels.
    int m_freqShift = 1;
};
