#pragma once

#include "dsp/model/modelserial.h"

// The lead that echo-cancellation and automixer nodes share: mute, gain and phase inversion.
class DspNodeCommon
{
public:
    DspNodeCommon() = default;
    // A copy is another node: it gets a serial of its own.
    DspNodeCommon(const DspNodeCommon &o)
        : m_mute(o.m_mute)
        , m_gainDb(o.m_gainDb)
        , m_inverse(o.m_inverse)
    {}
    DspNodeCommon &operator=(const DspNodeCommon &o)
    {
        m_mute = o.m_mute;
        m_gainDb = o.m_gainDb;
        m_inverse = o.m_inverse;
        return *this;
    }

    quint64 serial() const { return m_serial; }
    bool isMute() const { return m_mute; }
    void setMute(bool mute) { m_mute = mute; }
    float getGainDb() const { return m_gainDb; }
    void setGainDb(float gainDb) { m_gainDb = gainDb; }
    bool isInverse() const { return m_inverse; }
    void setInverse(bool inverse) { m_inverse = inverse; }

private:
    bool m_mute = false;
    float m_gainDb = 0.0f;
    bool m_inverse = false;
    quint64 m_serial = nextModelSerial();
};

// For code that holds a node of either kind.
inline bool nodeMute(const DspNodeCommon *node)
{
    return node && node->isMute();
}
inline float nodeGainDb(const DspNodeCommon *node)
{
    return node ? node->getGainDb() : 0.0f;
}
inline void setNodeMute(DspNodeCommon *node, bool mute)
{
    if (node)
        node->setMute(mute);
}
inline void setNodeGainDb(DspNodeCommon *node, float gainDb)
{
    if (node)
        node->setGainDb(gainDb);
}
