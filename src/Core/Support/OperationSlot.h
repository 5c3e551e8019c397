#pragma once

#include <QtGlobal>
#include <memory>
#include <stop_token>

// The one running operation of an owner (a screen model's read, analysis, test or listing).
//
// `start()` stops the operation under way, if any, and hands out a `Ticket` for the new one. The
// ticket goes into the coroutine by value, with its `token()` passed down to the work; after every
// suspension the coroutine asks `ticket.current()` before it touches its owner. A ticket stops being
// current when
//   - a later `start()` replaced it,
//   - `stop()` was called, or
//   - the slot itself was destroyed (with its owner): a ticket never needs a QPointer to learn that.
// `interrupt()` asks the operation to wind down without dropping it: its ticket stops being current
// but stays `held()`, so the operation can still report how far it got.
// A late answer of an operation that is no longer current is dropped by its coroutine.
//
// Lifetime and threading: the slot and its tickets live on the owner's thread. Destroying the slot
// stops its operation. `stop()` runs the operation's stop callbacks synchronously (they must defer
// their abort, see `deferAbort`).
namespace Corvelle {

class OperationSlot
{
    struct State
    {
        quint64 generation = 0;
        std::stop_source source{std::nostopstate};
        bool running = false;
    };

public:
    class Ticket
    {
    public:
        Ticket() = default;

        // The token handed to the work; stopped by a later start(), stop() or the slot's end.
        std::stop_token token() const { return m_token; }
        quint64 generation() const { return m_generation; }

        // True while this is the slot's operation and nobody stopped it.
        bool current() const
        {
            const auto state = m_state.lock();
            return state && state->generation == m_generation && !m_token.stop_requested();
        }

        // This is still the slot's operation (not replaced, not stopped, the slot alive); unlike
        // current(), it stays true after interrupt().
        bool held() const
        {
            const auto state = m_state.lock();
            return state && state->generation == m_generation;
        }

        // The slot, and so its owner, still exists, whatever became of this operation: for work of
        // the owner that no start() or stop() may drop (a call that must still be counted out).
        bool slotAlive() const { return !m_state.expired(); }

        // Marks the operation as ended; nothing happens when a later one has replaced it. Returns
        // whether it was current.
        bool finish() const
        {
            const auto state = m_state.lock();
            if (!state || state->generation != m_generation)
                return false;
            state->running = false;
            return !m_token.stop_requested();
        }

    private:
        friend class OperationSlot;
        std::weak_ptr<State> m_state;
        quint64 m_generation = 0;
        std::stop_token m_token;
    };

    OperationSlot() = default;
    OperationSlot(const OperationSlot&) = delete;
    OperationSlot& operator=(const OperationSlot&) = delete;
    ~OperationSlot() { stop(); }

    // Stops the operation under way and starts a new one.
    Ticket start()
    {
        stop();
        m_state->source = std::stop_source{};
        m_state->running = true;
        Ticket ticket;
        ticket.m_state = m_state;
        ticket.m_generation = m_state->generation;
        ticket.m_token = m_state->source.get_token();
        return ticket;
    }

    // Stops the operation under way: its ticket is no longer current and its token is stopped.
    void stop()
    {
        ++m_state->generation;
        m_state->running = false;
        if (m_state->source.stop_possible())
            m_state->source.request_stop();
    }

    // Asks the operation under way to wind down: its token is stopped, it stays the slot's operation.
    void interrupt()
    {
        if (m_state->source.stop_possible())
            m_state->source.request_stop();
    }

    // An operation was started and has neither finished nor been stopped.
    bool running() const { return m_state->running; }
    quint64 generation() const { return m_state->generation; }

private:
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace Corvelle
