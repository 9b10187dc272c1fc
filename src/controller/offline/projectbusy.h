#pragma once

#include <QObject>

#include <functional>

// Work that reads the whole offline project while the event loop runs (a save) or from a pool
// thread (a project job). Adding, copying and deleting devices wait until none runs, since they
// change the lists that work walks.
namespace ProjectBusy {

// Marks such work for its lifetime; scopes may nest and live in any thread.
class Scope
{
public:
    Scope();
    ~Scope();
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;
};

bool isBusy();

// Runs op now when the project is free, else polls every pollMs in the event loop and runs it
// once the project is free. A wait cannot block: a save further down the stack (its event loop
// delivered the request) only ends after the caller has returned. Dropped when context goes.
void whenFree(QObject *context, std::function<void()> op, int pollMs = 50);

} // namespace ProjectBusy
