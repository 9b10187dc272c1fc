#pragma once

#include <QVector>

#include <functional>

// The window of pooled rows (or columns) that the routing grid draws, and how it follows the
// scroll position. The pool is cut into blocks of ten; scrolling past a threshold moves the
// block at one edge to the other edge instead of creating anything, and a long jump re-places
// every block at once. All positions are pixels of the grid's scene.
class ScrollAxis
{
public:
    // blocks: 6 for the rows, 10 for the columns. upStopInclusive: whether a scroll back to
    // exactly 10 cells past the window's origin still moves a block up (rows) or not (columns).
    ScrollAxis(int blocks, bool upStopInclusive);

    void setCellSize(int cellSize);
    int cellSize() const { return m_cs; }
    // The window at the top (left), blocks in order, last value 0.
    void reset();

    // Follows a new scroll value. moved() runs after each block move and once after a jump, so
    // the caller can refill what the pool shows.
    void scrollTo(int value, const std::function<void()> &moved);

    int blocks() const { return m_blocks; }
    // Cells the window spans (60 or 100).
    int span() const { return m_blocks * 10; }
    // Pixel offset of the first pooled line; a multiple of ten cells, never negative.
    int origin() const { return m_origin; }
    // origin() in blocks (topBlock / leftBlock).
    int firstBlock() const { return m_firstBlock; }
    int firstLine() const { return m_firstBlock * 10; }
    int lastValue() const { return m_last; }
    const QVector<int> &order() const { return m_order; }
    // Displacement of pool block b.
    int blockOffset(int b) const { return m_offset.value(b); }
    // The grid line shown by pooled line i (0 .. span()-1).
    int lineOfPool(int i) const;
    // Scene position of pooled line i's header button along this axis (rows start at 0,
    // columns one cell on because their buttons are turned about their top-left corner).
    int buttonPosition(int i, bool columns) const;

private:
    void shiftForward();
    void shiftBack();
    void jump(int value);
    void place(int offset);

    int m_blocks;
    bool m_upStopInclusive;
    int m_cs = 16;
    int m_origin = 0;
    int m_firstBlock = 0;
    int m_last = 0;
    QVector<int> m_order;
    QVector<int> m_offset;
};
