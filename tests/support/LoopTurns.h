#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>

namespace Testing {

// Counts the turns of the test's event loop as a window's repaints would: a timer firing every
// `interval` from construction on. A loop held up by a call on its own thread counts none. at() runs
// an action once the count reaches a given turn (a held store let through at the third, say).
class LoopTurns
{
public:
    explicit LoopTurns(std::chrono::milliseconds interval)
    {
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            ++m_count;
            if (m_action && m_count == m_actionTurn)
                m_action();
        });
        m_timer.start(interval);
    }
    LoopTurns(const LoopTurns&) = delete;
    LoopTurns& operator=(const LoopTurns&) = delete;

    int count() const { return m_count; }
    void at(int turn, std::function<void()> action)
    {
        m_actionTurn = turn;
        m_action = std::move(action);
    }

private:
    QTimer m_timer;
    int m_count = 0;
    int m_actionTurn = 0;
    std::function<void()> m_action;
};

} // namespace Testing
