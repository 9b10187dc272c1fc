/*
 * Times the gaps between beats of a timer on the thread that constructs the sampler, and collects
 * that thread's stacks during the long ones. The timer stores its beat in m_beatNs; run(), on its
 * own thread, opens a stall when the beat grows old, adds to it through sample(), and moves it to
 * m_stalls once a fresh beat is seen. The signal handler passes each stack to sample() through
 * m_frames, m_depth and m_taken. setPhase(), longestIn() and report() share m_phase and m_stalls
 * with the watcher under m_lock. The constructing thread has to run its event loop, or no beat
 * comes and one endless stall is seen.
 */
#pragma once

// Finds what holds the GUI thread: a 5 ms timer on that thread beats; a watcher thread, once the
// beat is older than the threshold, samples the GUI thread every 10 ms (its call stack, taken by a
// signal sent to it, and its kernel wait channel) until it beats again. Each stall is kept with the
// phase it fell in (setPhase); report() prints the longest stalls with the functions seen most in
// their samples (addresses named by addr2line once the measuring is over).

#include <QTimer>

#include <cerrno>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace bench {

// One object at a time: s_self and the signal's handler belong to the whole process, so a second
// object would take over the first one's samples.
class StallSampler
{
public:
    struct Stall
    {
        // Stays 0 while the stall is open; run() fills it in when the stall ends.
        double ms = 0;
        std::string phase;
        int samples = 0;
        // Kernel wait channel to number of looks. A look whose stack did not arrive still counts
        // here, so the sum can exceed samples.
        std::map<std::string, int> waits;
        std::map<void *, int> frames; // inclusive: samples holding the address
        std::vector<std::vector<void *>> stacks;
    };

    // The threshold has to stay well above the 5 ms beat, or ordinary gaps between two beats would
    // count as stalls.
    explicit StallSampler(int thresholdMs = 100) : m_thresholdNs(int64_t(thresholdMs) * 1000000)
    {
        s_self = this;
        // The kernel's thread id, which both tgkill and the /proc path need; a pthread_t would
        // serve for neither.
        m_tid = pid_t(syscall(SYS_gettid));
        m_wchanPath = "/proc/self/task/" + std::to_string(m_tid) + "/wchan";
        char exe[4096];
        // readlink does not end the text with a zero, hence the string built from the returned
        // length.
        const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
        m_exe = n > 0 ? std::string(exe, size_t(n)) : std::string();
        void *warm[4];
        backtrace(warm, 4); // loads the unwinder outside the signal handler
        struct sigaction sa;
        std::memset(&sa, 0, sizeof sa);
        sa.sa_handler = &StallSampler::onSignal;
        // Lets many system calls that a sample interrupts carry on instead of failing with EINTR,
        // so sampling disturbs the measured code less.
        sa.sa_flags = SA_RESTART;
        sigemptyset(&sa.sa_mask);
        sigaction(kSignalNo(), &sa, nullptr);
        QObject::connect(&m_tick, &QTimer::timeout, [this] { m_beatNs = clockNs(); });
        // A first beat has to be there before the watcher starts. With m_beatNs still 0 the age
        // would be the whole monotonic clock reading, a stall at once.
        m_beatNs = clockNs();
        m_tick.start(5);
        m_thread = std::thread([this] { run(); });
    }
    ~StallSampler()
    {
        // The watcher is joined before the handler is removed, because the default action of a
        // real-time signal ends the process. A stall still open at this point is not stored.
        m_stop = true;
        m_thread.join();
        signal(kSignalNo(), SIG_DFL);
        s_self = nullptr;
    }

    void setPhase(const std::string &phase)
    {
        std::lock_guard<std::mutex> l(m_lock);
        m_phase = phase;
    }

    // The longest stall (ms) of a phase so far, 0 without one over the threshold.
    double longestIn(const std::string &phase)
    {
        // A stall counts only after the timer has beaten again and the watcher has woken to store
        // it. Asked straight after blocking work, without running the event loop first, this
        // misses that stall.
        std::lock_guard<std::mutex> l(m_lock);
        double ms = 0;
        for (const Stall &s : m_stalls)
            if (s.phase == phase)
                ms = std::max(ms, s.ms);
        return ms;
    }

    // Every stall over the threshold by phase (count, longest), then the longest `detail` stalls
    // (of `onlyPhase` when given) with their waits and the `frames` functions seen in most of
    // their samples.
    void report(int detail = 3, int frames = 18, const std::string &onlyPhase = std::string())
    {
        // Works on a copy, so that the slow addr2line runs below do not hold m_lock, which the
        // watcher needs to open and close stalls.
        std::vector<Stall> stalls;
        {
            std::lock_guard<std::mutex> l(m_lock);
            stalls = m_stalls;
        }
        if (!onlyPhase.empty()) {
            stalls.erase(std::remove_if(stalls.begin(), stalls.end(),
                                        [&](const Stall &s) { return s.phase != onlyPhase; }),
                         stalls.end());
            std::printf("the longest stalls of \"%s\":\n", onlyPhase.c_str());
        }
        std::map<std::string, std::pair<int, double>> byPhase;
        for (const Stall &s : stalls) {
            auto &p = byPhase[s.phase];
            ++p.first;
            p.second = std::max(p.second, s.ms);
        }
        if (onlyPhase.empty()) {
            std::printf("GUI thread stalls over %lld ms, by phase:\n", (long long)(m_thresholdNs / 1000000));
            for (const auto &p : byPhase)
                std::printf("  %-40s %4d, longest %8.1f ms\n", p.first.c_str(), p.second.first, p.second.second);
        }
        std::sort(stalls.begin(), stalls.end(), [](const Stall &a, const Stall &b) { return a.ms > b.ms; });
        for (int i = 0; i < int(stalls.size()) && i < detail; ++i) {
            const Stall &s = stalls[size_t(i)];
            std::printf("stall %.1f ms in \"%s\", %d samples; waiting in:", s.ms, s.phase.c_str(), s.samples);
            for (const auto &w : s.waits)
                std::printf(" %s %d", w.first.c_str(), w.second);
            std::printf("\n");
            std::vector<std::pair<int, std::string>> named;
            // Several addresses can resolve to the same function and line, and one sample may hold
            // more than one of them. The larger count is taken, not the sum: 30 and 50 of 60
            // samples print as 83%, where adding them would give 133%.
            std::map<std::string, int> byName;
            for (const auto &f : s.frames) {
                const std::string n = name(f.first);
                byName[n] = std::max(byName[n], f.second);
            }
            for (const auto &n : byName)
                named.emplace_back(n.second, n.first);
            // Stable, so names with equal counts stay in the alphabetical order of the map.
            std::stable_sort(named.begin(), named.end(),
                             [](const std::pair<int, std::string> &a, const std::pair<int, std::string> &b) {
                                 return a.first > b.first;
                             });
            int shown = 0;
            // The sampler's own handler and the signal return frame come with the sampling and say
            // nothing about the stall; they do not use up the frames limit either.
            for (const auto &n : named) {
                if (n.second.find("StallSampler") != std::string::npos || n.second.rfind("__restore_rt", 0) == 0)
                    continue;
                if (shown++ >= frames)
                    break;
                std::printf("  %3d%%  %s\n", n.first * 100 / std::max(1, s.samples), n.second.substr(0, 150).c_str());
            }
            // One whole stack from the middle of the stall, innermost first.
            if (!s.stacks.empty()) {
                std::printf("  a stack from its middle:\n");
                // The middle of the stacks kept. As sample() keeps only the first 400, for a very
                // long stall this lies nearer its beginning.
                const auto &st = s.stacks[s.stacks.size() / 2];
                for (size_t k = 0; k < st.size() && k < 40; ++k)
                    std::printf("    %s\n", name(st[k]).substr(0, 150).c_str());
            }
        }
        std::fflush(stdout);
    }

private:
    // A function because SIGRTMIN is not a compile-time constant in glibc; it is a call made at
    // run time.
    static int kSignalNo() { return SIGRTMIN + 5; }
    static constexpr int kDepth = 64;

    static int64_t clockNs()
    {
        // The monotonic clock does not jump when the system time is set, which would otherwise
        // fake or hide a stall.
        timespec ts;
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
    }

    // Runs on the watched thread, in the middle of whatever it was doing, so it writes only into
    // preallocated members. errno is put back because the interrupted code may be about to read
    // it.
    static void onSignal(int)
    {
        StallSampler *self = s_self;
        if (!self)
            return;
        const int saved = errno;
        self->m_depth = backtrace(self->m_frames, kDepth);
        // Set last: the atomic store makes the depth and the frames written before it visible to
        // the watcher.
        self->m_taken = true;
        errno = saved;
    }

    void sample(Stall &stall)
    {
        // The wait channel is read before the signal goes out, since handling the signal takes the
        // thread out of its wait.
        std::ifstream f(m_wchanPath);
        std::string wchan;
        std::getline(f, wchan);
        ++stall.waits[wchan.empty() || wchan == "0" ? std::string("running") : wchan];
        // Cleared before sending, so that the flag of the previous sample does not end the wait
        // below at once.
        m_taken = false;
        if (syscall(SYS_tgkill, getpid(), m_tid, kSignalNo()) != 0)
            return;
        // Waits for the handler for 200 rounds of at least 100 us, some 20 ms, then gives this
        // sample up without counting it in samples.
        for (int i = 0; i < 200 && !m_taken; ++i)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        if (!m_taken)
            return;
        ++stall.samples;
        std::vector<void *> stack(m_frames, m_frames + m_depth);
        // A set, so that a recursive function counts once per sample and no address gets more
        // counts than there are samples.
        std::set<void *> seen(stack.begin(), stack.end());
        for (void *a : seen)
            ++stall.frames[a];
        if (stall.stacks.size() < 400)
            stall.stacks.push_back(stack);
    }

    // Only this thread touches the open stall, so it is sampled without the lock; m_lock is taken
    // just to read the phase and to store the finished stall.
    void run()
    {
        Stall open;
        bool stalled = false;
        int64_t start = 0;
        while (!m_stop) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            const int64_t beat = m_beatNs;
            const int64_t now = clockNs();
            if (now - beat < m_thresholdNs) {
                if (stalled) {
                    // Measured from the last beat before the stall to the newest beat seen after
                    // it: beats at 1000 ms and 1350 ms give 350 ms. The timer may have beaten more
                    // than once before the watcher looks, which adds a few milliseconds.
                    open.ms = double(beat - start) / 1e6;
                    std::lock_guard<std::mutex> l(m_lock);
                    // Bounds the memory; stalls after the first 2000 are dropped and appear in no
                    // report.
                    if (m_stalls.size() < 2000)
                        m_stalls.push_back(open);
                }
                stalled = false;
                continue;
            }
            if (!stalled) {
                stalled = true;
                // The stall began at the last beat, not now, when the threshold has already
                // passed.
                start = beat;
                open = Stall();
                std::lock_guard<std::mutex> l(m_lock);
                // The phase is the one set when the stall is noticed. With a threshold of 100 ms,
                // a phase set 40 ms into the stall is the one recorded.
                open.phase = m_phase;
            }
            sample(open);
        }
    }

    // "function (file:line)" by addr2line for the module holding the address.
    std::string name(void *address)
    {
        // Each new address costs a process start, so results are kept, failures included. Only
        // report() leads here, which is why m_names is used without m_lock.
        auto it = m_names.find(address);
        if (it != m_names.end())
            return it->second;
        Dl_info info;
        std::string result;
        if (dladdr(address, &info) && info.dli_fname) {
            // A return address points after the call.
            const uintptr_t a = uintptr_t(address) - 1;
            const uintptr_t base = uintptr_t(info.dli_fbase);
            // A module based at 0x400000 is looked up by the address itself, any other by its
            // offset: base 0x7f0000000000 and return address 0x7f0000001235 give 0x1234.
            const bool exec = base == 0x400000;
            // The program itself may be named by a path relative to a directory left since.
            const std::string file = info.dli_fname[0] == '/' ? std::string(info.dli_fname) : m_exe;
            char cmd[1024];
            std::snprintf(cmd, sizeof cmd, "addr2line -C -f -e '%s' 0x%lx 2>/dev/null", file.c_str(),
                          (unsigned long)(exec ? a : a - base));
            if (FILE *p = popen(cmd, "r")) {
                char line[4096];
                std::string fn;
                std::string where;
                // With -f, addr2line prints two lines per address, the function and then
                // file:line.
                if (fgets(line, sizeof line, p))
                    fn = line;
                if (fgets(line, sizeof line, p))
                    where = line;
                pclose(p);
                while (!fn.empty() && fn.back() == '\n')
                    fn.pop_back();
                while (!where.empty() && where.back() == '\n')
                    where.pop_back();
                const size_t slash = where.rfind('/');
                if (slash != std::string::npos)
                    where = where.substr(slash + 1);
                if (!fn.empty() && fn != "??")
                    result = fn + "  (" + where + ")";
            }
            // Without a usable answer from addr2line, the nearest exported symbol and the module's
            // file name stand in, or "?" for the symbol.
            if (result.empty()) {
                const char *mod = std::strrchr(info.dli_fname, '/');
                result = std::string(info.dli_sname ? info.dli_sname : "?") + " in " + (mod ? mod + 1 : info.dli_fname);
            }
        } else {
            result = "?";
        }
        m_names[address] = result;
        return result;
    }

    // A signal handler gets no user pointer, so it finds the object through this.
    static inline StallSampler *s_self = nullptr;
    int64_t m_thresholdNs;
    pid_t m_tid = 0;
    std::string m_wchanPath;
    std::string m_exe;
    QTimer m_tick;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int64_t> m_beatNs{0};
    // Guards m_phase and m_stalls.
    std::mutex m_lock;
    std::string m_phase;
    std::vector<Stall> m_stalls;
    std::map<void *, std::string> m_names;
    // Written by the handler and read by the watcher once m_taken is set; the fixed size spares
    // the handler any allocation, and deeper stacks are cut at kDepth.
    void *m_frames[kDepth];
    volatile int m_depth = 0;
    std::atomic<bool> m_taken{false};
};

} // namespace bench
