#pragma once

#include <QTimer>
#include <QtTest>

#include <functional>

// Runs step while run() is inside a dialog's own event loop.
inline void during(const std::function<void()> &run, const std::function<void()> &step)
{
    bool stepped = false;
    QTimer::singleShot(0, [&] {
        step();
        stepped = true;
    });
    run();
    QVERIFY(stepped);
}
