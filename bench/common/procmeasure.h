#pragma once

// Figures the benchmarks read of their own process, and a wait that runs the event loop.

#include <QEventLoop>
#include <QTimer>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>

namespace bench {

inline double threadCpuSeconds()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// A "Key:" line of /proc/self/status in kB (VmRSS, VmHWM), -1 when absent.
inline long statusKb(const char *key)
{
    std::ifstream f("/proc/self/status");
    std::string line;
    const std::string k(key);
    while (std::getline(f, line)) {
        if (line.compare(0, k.size(), k) == 0)
            return std::atol(line.c_str() + k.size() + 1);
    }
    return -1;
}

// The calling thread's event loop for a while, sleeping while nothing is due.
inline void runEvents(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace bench
