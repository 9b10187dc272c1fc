/*
 * Keeps one count of running work, raised and lowered by Scope. whenFree tests it and, while it is
 * above zero, tries again through a single-shot timer.
 */
#include "offline/projectbusy.h"

#include <QTimer>

#include <atomic>

namespace ProjectBusy {

namespace {
std::atomic<int> g_busy{0};
}

Scope::Scope()
{
    ++g_busy;
}

Scope::~Scope()
{
    --g_busy;
}

bool isBusy()
{
    return g_busy.load() > 0;
}

void whenFree(QObject *context, std::function<void()> op, int pollMs)
{
    if (!isBusy()) {
        op();
        return;
    }
    QTimer::singleShot(pollMs, context, [context, op = std::move(op), pollMs]() mutable {
        whenFree(context, std::move(op), pollMs);
    });
}

} // namespace ProjectBusy
