// SIGTERM, SIGINT and the end of the session ask the quit guard like the menu does.
#include "App/QuitSignals.h"

#include "App/AppDelegate.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace Corvelle {

namespace {

// The handler has no object to reach, so the pipe is global; it stays open after destruction, and
// a later instance reuses it.
int g_pipe[2] = {-1, -1};
struct sigaction g_previousTerm;
struct sigaction g_previousInt;

void onSignal(int signal)
{
    // The write may change errno while the interrupted code is about to read its own value.
    const int saved = errno;
    const char byte = char(signal);
    // The pipe is non-blocking: when full, the byte is lost without stalling, and those already
    // queued still wake drain().
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

} // namespace

QuitSignals::QuitSignals(AppDelegate& delegate, QObject* parent) : QObject(parent), m_delegate(delegate)
{
    // The pipe comes before the handlers, so a signal arriving right after sigaction has somewhere
    // to write.
    if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        return;
    }
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (::sigaction(SIGTERM, &action, &g_previousTerm) != 0 ||
        ::sigaction(SIGINT, &action, &g_previousInt) != 0)
        return;
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignals::drain);

#if QT_CONFIG(sessionmanager)
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
            const AppDelegate::Blocker& blocker = AppDelegate::terminationBlocker();
            // With no blocker, or one that returns false, the session's end goes on untouched.
            if (!blocker || !blocker())
                return;
            // The alert may be shown only when the session manager lets the application interact.
            if (manager.allowsInteraction()) {
                m_delegate.applicationShouldTerminate();
                manager.release();
            }
            manager.cancel();
        });
    }
#endif
}

QuitSignals::~QuitSignals()
{
    // The notifier exists only once both handlers are installed, so both saved actions are filled
    // in below.
    if (!m_notifier)
        return;
    ::sigaction(SIGTERM, &g_previousTerm, nullptr);
    ::sigaction(SIGINT, &g_previousInt, nullptr);
}

void QuitSignals::drain()
{
    char bytes[16];
    bool asked = false;
    // Reads until the empty pipe makes read fail: 20 queued bytes take reads of 16 and 4, then a
    // failing one.
    while (::read(g_pipe[0], bytes, sizeof bytes) > 0)
        asked = true;
    // Several signals in a row are one request.
    if (asked)
        m_delegate.requestQuit();
}

} // namespace Corvelle
