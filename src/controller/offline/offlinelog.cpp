/*
 * Defines the log category and a per-thread cut count that only rises.
 */
#include "offline/offlinelog.h"

Q_LOGGING_CATEGORY(lcOffline, "tl.offline")

namespace {
thread_local int t_cuts = 0;
} // namespace

void countOfflineCut()
{
    ++t_cuts;
}

int offlineCuts()
{
    return t_cuts;
}
