#pragma once

#include <QMutex>
#include <QWaitCondition>

#include <atomic>
#include <memory>

// Told by the owner of a pool job that the job is to end: the job checks it between steps and
// waits on it instead of sleeping, so a cancel wakes it at once. Shared by the owner and the job
// (JobCancel::Ptr), so neither outlives the other's copy.
class JobCancel
{
public:
    using Ptr = std::shared_ptr<JobCancel>;
    static Ptr make() { return std::make_shared<JobCancel>(); }

    // Any thread; wakes every wait().
    void cancel();
    bool isCancelled() const { return m_cancelled.load(); }
    // Waits ms (none when ms <= 0); false, at once, when cancelled before or meanwhile.
    bool wait(int ms) const;

private:
    std::atomic<bool> m_cancelled{false};
    mutable QMutex m_mutex;
    mutable QWaitCondition m_wake;
};
