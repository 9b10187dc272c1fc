/*
 * Keeps a fixed pool of ten-line blocks around the scroll position by changing their pixel
 * offsets. scrollTo() chooses between single block shifts, each reported through moved(), and a
 * jump that re-places the whole pool. m_order lists the pool blocks from the window's first to its
 * last, so it must change together with m_offset, m_origin and m_firstBlock.
 */
#include "scrollaxis.h"

ScrollAxis::ScrollAxis(int blocks, bool upStopInclusive)
    : m_blocks(blocks)
    , m_upStopInclusive(upStopInclusive)
{
    reset();
}

void ScrollAxis::setCellSize(int cellSize)
{
    // At least 1, because lineOfPool() and place() divide by the cell size.
    m_cs = qMax(1, cellSize);
}

void ScrollAxis::reset()
{
    m_origin = 0;
    m_firstBlock = 0;
    m_last = 0;
    m_order.resize(m_blocks);
    m_offset.fill(0, m_blocks);
    for (int b = 0; b < m_blocks; ++b)
        m_order[b] = b;
}

int ScrollAxis::lineOfPool(int i) const
{
    return i + (m_offset.value(i / 10) / (10 * m_cs)) * 10;
}

int ScrollAxis::buttonPosition(int i, bool columns) const
{
    return m_offset.value(i / 10) + m_cs * (columns ? i + 1 : i);
}

void ScrollAxis::shiftForward()
{
    const int b = m_order.takeFirst();
    m_offset[b] += span() * m_cs;
    m_order.append(b);
    m_origin += 10 * m_cs;
    ++m_firstBlock;
}

void ScrollAxis::shiftBack()
{
    if (m_origin < 10 * m_cs)
        return;
    const int b = m_order.takeLast();
    m_offset[b] -= span() * m_cs;
    m_order.prepend(b);
    m_origin -= 10 * m_cs;
    --m_firstBlock;
}

void ScrollAxis::place(int offset)
{
    m_offset.fill(offset, m_blocks);
    m_firstBlock = offset / (10 * m_cs);
    for (int b = 0; b < m_blocks; ++b)
        m_order[b] = b;
    m_origin = offset;
}

void ScrollAxis::jump(int value)
{
    const int d = value - m_last;
    if (d == 0)
        return;
    const int whole = span() * m_cs;
    int base;
    bool atTop = false;
    if (d > 0) {
        base = value - value % whole;
    } else if (value < 10 * m_cs) {
        base = 0;
        atTop = true;
    } else {
        // Below one span the walk back starts a full span down: with 6 blocks and 16-pixel cells,
        // value 500 starts at 960 and ends with the origin at 320.
        base = value < whole ? whole : value - value % whole;
    }
    place(base);
    m_last = value;
    if (atTop)
        return;
    if (value - base >= 20 * m_cs) {
        while (value - m_origin >= 20 * m_cs)
            shiftForward();
    } else if (value - base <= 10 * m_cs) {
        while (value - m_origin <= 10 * m_cs && m_origin > 0)
            shiftBack();
    }
}

void ScrollAxis::scrollTo(int value, const std::function<void()> &moved)
{
    const int cs = m_cs;
    const int whole = span() * cs;
    if (value > m_last) {
        while (value - m_origin >= 20 * cs && value - m_origin < whole) {
            shiftForward();
            moved();
        }
        if (value - m_origin >= whole) {
            jump(value);
            moved();
        }
    } else if (value < m_last) {
        const auto backAgain = [&] {
            const int past = value - m_origin;
            return (m_upStopInclusive ? past <= 10 * cs : past < 10 * cs) && past > -whole && m_origin > 0;
        };
        while (backAgain()) {
            shiftBack();
            moved();
        }
        if (value - m_origin <= -whole) {
            jump(value);
            moved();
        }
    }
    // Set last, because the branches above and jump() need the previous value to tell the
    // direction.
    m_last = value;
}
