#pragma once

#include "dsp/model/cbaseitem.h"

#include <QList>

class CEqItem;

// Parametric EQ of N bands; owns its bands. paramInt1 is the band count (fixed).
class CEqBlockItem : public CBaseItem
{
public:
    // N bands spread over the EQ band frequencies; N <= 0 gives a block without bands.
    explicit CEqBlockItem(int bandCount);
    ~CEqBlockItem() override;

    CBaseItem *clone() const override;
    void copyParamsFrom(const CBaseItem &other) override;
    QString toString() const override;
    int wireType() const override { return 0; }
    void writeConfigParams(JsonTextWriter &w) const override;
    // Band bypass from "bypassArr" and band values from "eqArr", for the bands this block has.
    void readConfigParams(const JsonRef &obj) override;

    int paramInt1() const override { return m_bands.size(); }

    // The bands stay the block's.
    QList<CEqItem *> getEqItems() const { return m_bands; }
    // Band i, or null when there is no band i.
    CEqItem *getEqItem(int i) const { return (i >= 0 && i < m_bands.size()) ? m_bands.at(i) : nullptr; }

protected:
    QJsonObject messageParams(bool forRequest) override;

private:
    QList<CEqItem *> m_bands;
};
