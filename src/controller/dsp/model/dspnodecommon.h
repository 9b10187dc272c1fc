#pragma once

// The lead that echo-cancellation and automixer nodes share: mute, gain and phase inversion.
class DspNodeCommon
{
public:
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
