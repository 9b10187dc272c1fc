#pragma once

#include <QtGlobal>

// Where index falls in a page of size entries that begins at start: its position in the page,
// or -1 when it lies outside. Starts and indices come from devices and files and may be any int
// (INT_MIN included): the difference is taken only once index is known to be at or past start,
// and in 64 bits, so it never overflows.
inline int positionInPage(qint64 index, qint64 start, int size)
{
    if (size <= 0 || index < start)
        return -1;
    const quint64 offset = quint64(index) - quint64(start);
    return offset < quint64(size) ? int(offset) : -1;
}
