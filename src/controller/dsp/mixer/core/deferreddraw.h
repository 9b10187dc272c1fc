#pragma once

// When a mixer page's widgets follow its configuration. A page hidden behind another puts its
// drawing off until it is shown and then draws once, however many loads and redraws came
// meanwhile; until then its widgets are stale and replies change only the configuration.
class DeferredDraw
{
public:
    enum class Action {
        None,    // nothing to draw (now)
        Changed, // redraw what changed into widgets that follow the configuration
        Full,    // draw the whole page from the configuration (making its widgets if need be)
    };

    // A new configuration: Full when shown, otherwise put off.
    Action load(bool shown);
    // All of the configuration may have changed (a reply, a refresh): Changed when shown and
    // current, Full when shown after a put-off draw, otherwise put off.
    Action redraw(bool shown);
    // The page has been shown: Full when a draw was put off.
    Action shown();
    // Whether piecemeal updates (a level, one crosspoint) may go into the widgets.
    bool current() const { return !m_due; }

private:
    bool m_due = false;
};
