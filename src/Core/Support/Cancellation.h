#pragma once

#include "Core/Support/Errors.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <stop_token>

// Cancellation convention.
//
// - Every cancellable operation takes a `std::stop_token` by value as its last parameter.
// - The owner of the operation (usually a screen model) keeps the `std::stop_source` beside its
//   generation number; `request_stop()` cancels.
// - An operation checks the token before it starts any outside work (no request, no process when
//   already stopped) and after every suspension; a stopped token ends it with `Cancelled`.
// - Work in flight is interrupted from a `std::stop_callback`. The callback can run synchronously
//   inside `request_stop()`, so it never touches the operation directly: it posts the abort with
//   `deferAbort`, and the coroutine resumes later from the event loop, never inside `cancel()`.
namespace Corvelle {

inline void throwIfStopped(const std::stop_token& token)
{
    if (token.stop_requested())
        throw Cancelled{};
}

// Queues `fn` to run on `target`'s thread once control returns to the event loop; does nothing if
// `target` is gone by then.
template <typename Fn> void deferAbort(QObject* target, Fn fn)
{
    QPointer<QObject> guard(target);
    QMetaObject::invokeMethod(
        target,
        [guard, fn = std::move(fn)]() mutable {
            if (guard)
                fn();
        },
        Qt::QueuedConnection);
}

} // namespace Corvelle
