/*
 * Turns keys, wheel turns and field text into gains held to a range. typed() sets a flag that
 * step() clears and leave() consumes, so leaving the field yields a value only if typing came
 * after the last step or leave.
 */
#include "core/steppedgain.h"

#include <Qt>

#include <cmath>

SteppedGain::SteppedGain(double minDb, double maxDb, double stepDb)
    : m_min(minDb)
    , m_max(maxDb)
    , m_step(stepDb)
{}

int SteppedGain::keySteps(int key)
{
    switch (key) {
    case Qt::Key_Up:
        return 1;
    case Qt::Key_Down:
        return -1;
    case Qt::Key_PageUp:
        return 10;
    case Qt::Key_PageDown:
        return -10;
    default:
        return 0;
    }
}

int SteppedGain::wheelSteps(int angleDelta)
{
    // A turn the other way starts afresh.
    if ((m_wheelRest > 0 && angleDelta < 0) || (m_wheelRest < 0 && angleDelta > 0))
        m_wheelRest = 0;
    m_wheelRest += angleDelta;
    // Turns of 50 and 80 make 130: one step, with 10 kept. Division truncates toward zero, so -130
    // gives -1 and keeps -10.
    const int steps = m_wheelRest / 120;
    m_wheelRest -= steps * 120;
    return steps;
}

double SteppedGain::valueOf(const QString &text) const
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return qBound(m_min, ok && std::isfinite(v) ? v : 0.0, m_max);
}

double SteppedGain::step(const QString &text, int steps)
{
    m_typed = false;
    bool ok = false;
    double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        v = 0.0;
    // Thousandths kept exact, so 0.1 + 0.2 is 0.3 and 11.95 + 0.1 reaches 12.
    return qBound(m_min, std::round((v + steps * m_step) * 1000.0) / 1000.0, m_max);
}

bool SteppedGain::leave(const QString &text, double *value)
{
    if (!m_typed)
        return false;
    m_typed = false;
    *value = valueOf(text);
    return true;
}

QString SteppedGain::text(double v)
{
    // -0.0 compares equal to 0.0, so this drops the sign.
    if (v == 0.0)
        v = 0.0; // no "-0"
    return QString::number(v, 'g', 6);
}
