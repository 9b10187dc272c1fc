/*
 * Holds a single flag for a put-off draw: a load or redraw while hidden sets it, and the next draw
 * while shown clears it.
 */
#include "dsp/mixer/core/deferreddraw.h"

DeferredDraw::Action DeferredDraw::load(bool shown)
{
    m_due = !shown;
    return shown ? Action::Full : Action::None;
}

DeferredDraw::Action DeferredDraw::redraw(bool shown)
{
    if (!shown) {
        m_due = true;
        return Action::None;
    }
    return m_due ? this->shown() : Action::Changed;
}

DeferredDraw::Action DeferredDraw::shown()
{
    if (!m_due)
        return Action::None;
    m_due = false;
    return Action::Full;
}
