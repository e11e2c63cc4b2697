#pragma once
// The one place through which the toolkit calls every event handler. An exception that
// leaves a handler never reaches Qt's event loop: it is shown in the application's
// error box (its message for a standard exception, the whole Message() for an Exception,
// an empty message otherwise).
#include <functional>
#include <utility>

void run_handler(const std::function<void()> &body);

// Calls handler with args through run_handler; an unbound handler is skipped.
template <typename Handler, typename... Args>
void fire(const Handler &handler, Args &&...args)
{
    if (!handler)
        return;
    run_handler([&] { handler(std::forward<Args>(args)...); });
}
