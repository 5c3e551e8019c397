#pragma once

#include "Core/AI/HTTPTransport.h"
#include "Core/Support/Cancellation.h"

#include <QList>
#include <QObject>
#include <algorithm>
#include <coroutine>
#include <functional>
#include <memory>
#include <utility>

// A vendor transport that records every request and, while `holding` is set, keeps each call open
// until the test releases it, so that a test sees how many calls are in flight at once. A held call
// ends with `Cancelled` when its stop token is stopped (from the event loop, as the real transport
// does). Answers come from `respond`, computed when the call ends.
class HeldTransport final : public Corvelle::HTTPTransport
{
public:
    using Responder = std::function<Corvelle::HTTPResult(const Corvelle::HTTPRequest&)>;

    explicit HeldTransport(Responder responder) : respond(std::move(responder)) {}

    QCoro::Task<Corvelle::HTTPResult> send(Corvelle::HTTPRequest request, std::stop_token stop) override
    {
        Corvelle::throwIfStopped(stop);
        requests.append(request);
        if (!holding)
            co_return respond(request);

        auto call = std::make_shared<Call>();
        call->request = request;
        m_held.append(call);
        ++inFlight;
        maxInFlight = std::max(maxInFlight, inFlight);
        {
            std::stop_callback onStop(
                stop, [this, call] { Corvelle::deferAbort(&m_context, [call] { call->end(true); }); });
            // A named awaiter: g++ 12 destroys a braced temporary in a co_await expression twice.
            Wait wait{call};
            co_await wait;
        }
        --inFlight;
        if (call->cancelled)
            throw Corvelle::Cancelled{};
        co_return respond(request);
    }

    // Ends the first `count` calls still held, in the order they arrived, from the event loop.
    void release(int count)
    {
        for (qsizetype i = 0; i < m_held.size() && count > 0; ++i) {
            const std::shared_ptr<Call> call = m_held.at(i);
            if (call->releasing || call->ended)
                continue;
            call->releasing = true;
            --count;
            Corvelle::deferAbort(&m_context, [call] { call->end(false); });
        }
    }
    void releaseAll() { release(int(m_held.size())); }

    // Ends the first call still held whose request `which` picks, from the event loop; false when none
    // is held. Calls made in one order may reach the transport in another (each reads its key off the
    // window's thread first), so a test that means one message's call names it.
    bool releaseWhere(const std::function<bool(const Corvelle::HTTPRequest&)>& which)
    {
        for (const std::shared_ptr<Call>& call : std::as_const(m_held)) {
            if (call->releasing || call->ended || !which(call->request))
                continue;
            call->releasing = true;
            Corvelle::deferAbort(&m_context, [call] { call->end(false); });
            return true;
        }
        return false;
    }

    Responder respond;
    bool holding = true;
    QList<Corvelle::HTTPRequest> requests;
    int inFlight = 0;
    int maxInFlight = 0;

private:
    struct Call
    {
        Corvelle::HTTPRequest request;
        std::coroutine_handle<> waiter;
        bool releasing = false;
        bool ended = false;
        bool cancelled = false;

        void end(bool cancel)
        {
            if (ended)
                return;
            ended = true;
            cancelled = cancel;
            if (waiter)
                std::exchange(waiter, {}).resume();
        }
    };
    struct Wait
    {
        std::shared_ptr<Call> call;
        bool await_ready() const { return call->ended; }
        void await_suspend(std::coroutine_handle<> handle) { call->waiter = handle; }
        void await_resume() const {}
    };

    QObject m_context;
    QList<std::shared_ptr<Call>> m_held;
};
