#include "Core/AI/CurlSession.h"

#include <QSocketNotifier>
#include <algorithm>
#include <limits>
#include <mutex>

namespace Corvelle {

namespace {

void initialiseLibcurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A notifier that goes away: off at once (its socket may be closed and its number reused by the
// next socket), deleted from the event loop (it may be the one whose signal is being handled).
void retire(QSocketNotifier* notifier)
{
    if (!notifier)
        return;
    notifier->setEnabled(false);
    notifier->deleteLater();
}

} // namespace

CurlSession::CurlSession()
{
    initialiseLibcurlOnce();
    m_multi = curl_multi_init();
    if (!m_multi)
        qFatal("libcurl: no multi handle");
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETFUNCTION, &CurlSession::onSocket);
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERFUNCTION, &CurlSession::onTimer);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERDATA, this);
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { act(CURL_SOCKET_TIMEOUT, 0); });
}

CurlSession::~CurlSession()
{
    // The transfers hold the session while they run, so none is left here.
    curl_multi_cleanup(m_multi);
    for (auto& [socket, watch] : m_watches) {
        delete watch.read;
        delete watch.write;
    }
}

bool CurlSession::start(CURL* easy)
{
    // libcurl asks for its first time-out from inside this call; the transfer begins from the event loop.
    return curl_multi_add_handle(m_multi, easy) == CURLM_OK;
}

void CurlSession::stop(CURL* easy)
{
    // An unfinished transfer's connection is closed, not kept for reuse.
    curl_multi_remove_handle(m_multi, easy);
}

int CurlSession::onSocket(CURL*, curl_socket_t socket, int what, void* session, void*)
{
    auto* self = static_cast<CurlSession*>(session);
    if (what == CURL_POLL_REMOVE)
        self->unwatch(socket);
    else
        self->watch(socket, what);
    return 0;
}

int CurlSession::onTimer(CURLM*, long timeoutMs, void* session)
{
    auto* self = static_cast<CurlSession*>(session);
    if (timeoutMs < 0)
        self->m_timer.stop();
    else
        self->m_timer.start(int(std::min<long>(timeoutMs, std::numeric_limits<int>::max())));
    return 0;
}

void CurlSession::watch(curl_socket_t socket, int what)
{
    Watch& watch = m_watches[socket];
    auto ensure = [this, socket](QSocketNotifier*& notifier, QSocketNotifier::Type type, int event) {
        if (notifier)
            return;
        notifier = new QSocketNotifier(socket, type, this);
        QObject::connect(notifier, &QSocketNotifier::activated, this,
                         [this, socket, event] { act(socket, event); });
    };
    if (what & CURL_POLL_IN)
        ensure(watch.read, QSocketNotifier::Read, CURL_CSELECT_IN);
    if (what & CURL_POLL_OUT)
        ensure(watch.write, QSocketNotifier::Write, CURL_CSELECT_OUT);
    if (watch.read)
        watch.read->setEnabled(what & CURL_POLL_IN);
    if (watch.write)
        watch.write->setEnabled(what & CURL_POLL_OUT);
}

void CurlSession::unwatch(curl_socket_t socket)
{
    const auto it = m_watches.find(socket);
    if (it == m_watches.end())
        return;
    retire(it->second.read);
    retire(it->second.write);
    m_watches.erase(it);
}

void CurlSession::act(curl_socket_t socket, int events)
{
    int running = 0;
    curl_multi_socket_action(m_multi, socket, events, &running);
    reportEnded();
}

void CurlSession::reportEnded()
{
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(m_multi, &queued)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        CURL* easy = message->easy_handle;
        const CURLcode code = message->data.result;
        // The message lives only until the handle leaves the session.
        curl_multi_remove_handle(m_multi, easy);
        char* owner = nullptr;
        curl_easy_getinfo(easy, CURLINFO_PRIVATE, &owner);
        if (owner)
            reinterpret_cast<CurlTransfer*>(owner)->transferEnded(easy, code);
    }
}

} // namespace Corvelle
