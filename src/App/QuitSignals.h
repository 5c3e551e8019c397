#pragma once

#include <QObject>

class QSocketNotifier;

namespace Corvelle {

class AppDelegate;

// Routes the quit requests that come from outside the application to the quit guard: SIGTERM and
// SIGINT (through a self-pipe read on the event loop, so no Qt call happens in the signal handler),
// and the end of the desktop session (the session manager's commit request is cancelled while the
// guard refuses). The previous signal handlers come back when it is destroyed. One per process;
// main thread only.
class QuitSignals final : public QObject
{
    Q_OBJECT

public:
    explicit QuitSignals(AppDelegate& delegate, QObject* parent = nullptr);
    ~QuitSignals() override;

private:
    void drain();

    AppDelegate& m_delegate;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace Corvelle
