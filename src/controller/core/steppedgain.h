#pragma once

#include <QString>

// A gain field the user types into and also steps (Up/Down, PageUp/PageDown, the wheel). A step
// is a change from what the device holds: its value, the one the field shows after it, is sent at
// once, so the device ends where the field shows even when no focus-out follows (a wheel turn over
// a field that never had the focus). Leaving the field (focus out, Enter) sends only a value typed
// since the last send: Enter on the value as the device or a step left it sends nothing.
class SteppedGain
{
public:
    explicit SteppedGain(double minDb = -60.0, double maxDb = 12.0, double stepDb = 0.1);

    // Single steps of a key: +1/-1 for Up/Down, +10/-10 for PageUp/PageDown, 0 for any other.
    static int keySteps(int key);
    // Single steps of a wheel turn (120 a notch); a high-resolution wheel's part notches add up.
    int wheelSteps(int angleDelta);

    // The field was typed into.
    void typed() { m_typed = true; }
    bool isTyped() const { return m_typed; }

    // The value after steps single steps from the field's text (no number reads 0), held to the
    // range; what nothing typed waits for any more.
    double step(const QString &text, int steps);
    // Leaving the field: true, with the value to send, when it was typed into since the last send.
    bool leave(const QString &text, double *value);

    // The text as a gain: no number reads 0, held to the range.
    double valueOf(const QString &text) const;
    // The shortest text of a gain, at most 6 significant digits, never "-0".
    static QString text(double v);

private:
    double m_min;
    double m_max;
    double m_step;
    bool m_typed = false;
    int m_wheelRest = 0;
};
