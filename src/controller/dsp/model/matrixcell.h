#pragma once

// One crosspoint of the DSP matrix: its gain and whether it passes signal.
class MatrixCell
{
public:
    float getGainDb() const { return m_gainDb; }
    void setGainDb(float gainDb) { m_gainDb = gainDb; }
    bool isOn() const { return m_on; }
    void setOn(bool on) { m_on = on; }

private:
    float m_gainDb = 0.0f;
    bool m_on = false;
};
