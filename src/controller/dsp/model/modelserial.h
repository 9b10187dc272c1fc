#pragma once

#include <QtGlobal>

#include <atomic>

// A number no other block or node of this run has had: tells a new one from one that took a
// freed one's memory.
inline quint64 nextModelSerial()
{
    static std::atomic<quint64> next{0};
    return ++next;
}
