/*
 * Counts wanted and built strips per tab, index 1 for output, so plan() comes before next() and
 * each batch is reported back through built().
 */
#include "stripbatches.h"

#include <QtGlobal>

StripBatches::StripBatches(int batch)
    : m_batch(qMax(1, batch))
{
}

void StripBatches::plan(bool output, int wanted)
{
    const int k = output ? 1 : 0;
    if (m_wanted[k] > 0)
        return;
    m_wanted[k] = qMax(0, wanted);
}

StripBatches::Step StripBatches::next() const
{
    for (bool output : {m_shownOutput, !m_shownOutput}) {
        const int left = missing(output);
        if (left > 0)
            return Step{output, qMin(left, m_batch)};
    }
    return Step{};
}

void StripBatches::built(bool output, int count)
{
    const int k = output ? 1 : 0;
    // The bound keeps missing() from going below 0: 5 wanted, 4 built and 2 reported gives 5.
    m_built[k] = qBound(0, m_built[k] + qMax(0, count), m_wanted[k]);
}

int StripBatches::missing(bool output) const
{
    const int k = output ? 1 : 0;
    return m_wanted[k] - m_built[k];
}
