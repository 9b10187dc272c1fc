#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QtConcurrent>

#include <functional>

class QThreadPool;

// Work that waits on a socket or a connection (the blocking request helpers) runs on a pool of
// its own, never on the GUI thread. Its result comes back to the context's thread as an event;
// when the context is gone by then (its window closed), the result is dropped.
namespace OffGuiThread {

QThreadPool *pool();

template<class R>
void run(QObject *context, std::function<R()> work, std::function<void(const R &)> done)
{
    auto *watcher = new QFutureWatcher<R>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context, [watcher, done] {
        const R result = watcher->result();
        watcher->deleteLater();
        done(result);
    });
    watcher->setFuture(QtConcurrent::run(pool(), std::move(work)));
}

} // namespace OffGuiThread
