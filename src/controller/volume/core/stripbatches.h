#pragma once

// Which channel strips the volume page builds next. Each of the page's two tabs needs up to a
// window of strips; built all in one event they hold the GUI thread for a quarter of a second,
// so they come a few at a time from the event loop: the shown tab's first, then the other's.
// What a tab needs is fixed once it is planned with any: a page filled again for another device
// keeps the strips it has (and the ones still to come).
class StripBatches
{
public:
    static constexpr int DefaultBatch = 2;

    struct Step
    {
        bool output = false;
        int count = 0; // 0: nothing left to build
    };

    explicit StripBatches(int batch = DefaultBatch);

    int batch() const { return m_batch; }
    // The strips a tab needs in all (negative counts as 0); a tab planned with strips before keeps
    // its plan.
    void plan(bool output, int wanted);
    bool planned(bool output) const { return m_wanted[output ? 1 : 0] > 0; }
    void setShownTab(bool output) { m_shownOutput = output; }
    // The next strips to build: at most a batch, of the shown tab while it lacks any.
    Step next() const;
    // Strips of a tab built (by the page, as next() said).
    void built(bool output, int count);
    int missing(bool output) const;
    int wanted(bool output) const { return m_wanted[output ? 1 : 0]; }
    bool done() const { return missing(false) == 0 && missing(true) == 0; }

private:
    int m_batch;
    int m_wanted[2] = {0, 0};
    int m_built[2] = {0, 0};
    bool m_shownOutput = false;
};
