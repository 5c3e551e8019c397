#pragma once

#include "support/HangBound.h"

#include <QCoroTask>
#include <QEventLoop>
#include <QTimer>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>

// Runs a task to completion in a nested event loop, for tests. Unlike QCoro::waitFor, an exception
// thrown by the task is rethrown here (QCoro::waitFor never returns in that case), and a task that does
// not finish within `deadlineMs` fails with std::runtime_error instead of hanging the test.
namespace Testing {

namespace detail {

template <typename T> struct State
{
    QEventLoop loop;
    bool done = false;
    std::optional<T> result;
    std::exception_ptr error;
};

struct VoidState
{
    QEventLoop loop;
    bool done = false;
    std::exception_ptr error;
};

// The state is shared so that a task outliving a missed deadline still writes somewhere valid.
template <typename T> QCoro::Task<void> drive(QCoro::Task<T> task, std::shared_ptr<State<T>> state)
{
    try {
        state->result.emplace(co_await std::move(task));
    } catch (...) {
        state->error = std::current_exception();
    }
    state->done = true;
    state->loop.quit();
}

inline QCoro::Task<void> driveVoid(QCoro::Task<void> task, std::shared_ptr<VoidState> state)
{
    try {
        co_await std::move(task);
    } catch (...) {
        state->error = std::current_exception();
    }
    state->done = true;
    state->loop.quit();
}

inline void runLoop(QEventLoop& loop, const bool& done, int deadlineMs)
{
    if (done)
        return;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&loop] { loop.quit(); });
    deadline.start(deadlineMs);
    loop.exec();
    if (!done)
        throw std::runtime_error("task did not finish before its deadline");
}

} // namespace detail

template <typename T> T await(QCoro::Task<T> task, int deadlineMs = hangBoundMs)
{
    auto state = std::make_shared<detail::State<T>>();
    auto driver = detail::drive<T>(std::move(task), state);
    detail::runLoop(state->loop, state->done, deadlineMs);
    if (state->error)
        std::rethrow_exception(state->error);
    return std::move(*state->result);
}

inline void await(QCoro::Task<void> task, int deadlineMs = hangBoundMs)
{
    auto state = std::make_shared<detail::VoidState>();
    auto driver = detail::driveVoid(std::move(task), state);
    detail::runLoop(state->loop, state->done, deadlineMs);
    if (state->error)
        std::rethrow_exception(state->error);
}

} // namespace Testing
