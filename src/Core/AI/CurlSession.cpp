#include "Core/AI/CurlSession.h"

#include <QSocketNotifier>
#include <algorithm>
#include <limits>
#include <vector>

namespace Corvelle {

namespace {

// A notifier that goes away: off at once (its socket may be closed and its number reused by the
// next socket), deleted from the event loop (it may be the one whose signal is being handled).
void retire(QSocketNotifier* notifier)
{
    if (!notifier)
        return;
    notifier->setEnabled(false);
    notifier->deleteLater();
}

QString multiFailure(const Libcurl& curl, CURLMcode code)
{
    return QStringLiteral("libcurl: ") + QString::fromLocal8Bit(curl.multiStrerror(code));
}

} // namespace

CurlSession::CurlSession()
{
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { act(CURL_SOCKET_TIMEOUT, 0); });
}

CurlSession::~CurlSession()
{
    // The transfers hold the session while they run, so none is left here.
    if (m_multi)
        m_curl->multiCleanup(m_multi);
    for (auto& [socket, watch] : m_watches) {
        delete watch.read;
        delete watch.write;
    }
}

QString CurlSession::open(const Libcurl& curl)
{
    CURLM* multi = curl.multiInit();
    if (!multi)
        return multiFailure(curl, CURLM_OUT_OF_MEMORY);
    CURLMcode code = curl.multiSetopt(multi, CURLMOPT_SOCKETFUNCTION, &CurlSession::onSocket);
    if (code == CURLM_OK)
        code = curl.multiSetopt(multi, CURLMOPT_SOCKETDATA, static_cast<void*>(this));
    if (code == CURLM_OK)
        code = curl.multiSetopt(multi, CURLMOPT_TIMERFUNCTION, &CurlSession::onTimer);
    if (code == CURLM_OK)
        code = curl.multiSetopt(multi, CURLMOPT_TIMERDATA, static_cast<void*>(this));
    if (code != CURLM_OK) {
        // Without its callbacks the handle would never be driven: the next transfer tries again.
        curl.multiCleanup(multi);
        return multiFailure(curl, code);
    }
    m_curl = &curl;
    m_multi = multi;
    return {};
}

QString CurlSession::start(const Libcurl& curl, CURL* easy)
{
    if (!m_multi) {
        if (QString failure = open(curl); !failure.isEmpty())
            return failure;
    }
    // libcurl asks for its first time-out from inside this call; the transfer begins from the event loop.
    if (const CURLMcode code = m_curl->multiAddHandle(m_multi, easy); code != CURLM_OK)
        return multiFailure(*m_curl, code);
    m_running.insert(easy);
    return {};
}

void CurlSession::stop(CURL* easy)
{
    if (m_running.erase(easy) == 0)
        return;
    // An unfinished transfer's connection is closed, not kept for reuse. Removing a handle this session
    // runs fails only inside a libcurl callback, which this is never called from.
    [[maybe_unused]] const CURLMcode code = m_curl->multiRemoveHandle(m_multi, easy);
    Q_ASSERT(code == CURLM_OK);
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
    if (!m_multi)
        return;
    int running = 0;
    const CURLMcode code = m_curl->multiSocketAction(m_multi, socket, events, &running);
    reportEnded();
    if (code != CURLM_OK)
        failAll(code);
}

void CurlSession::reportEnded()
{
    int queued = 0;
    while (CURLMsg* message = m_curl->multiInfoRead(m_multi, &queued)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        CURL* easy = message->easy_handle;
        const CURLcode code = message->data.result;
        // The message lives only until the handle leaves the session.
        stop(easy);
        char* owner = nullptr;
        m_curl->easyGetinfo(easy, CURLINFO_PRIVATE, &owner);
        if (owner)
            reinterpret_cast<CurlTransfer*>(owner)->transferEnded(easy, code, QString());
    }
}

// libcurl could not go on driving the transfers (it ran out of memory, say): none of them would ever
// end by itself, so each ends now with the session's failure.
void CurlSession::failAll(CURLMcode code)
{
    const QString failure = multiFailure(*m_curl, code);
    const std::vector<CURL*> running(m_running.cbegin(), m_running.cend());
    for (CURL* easy : running) {
        if (!m_running.contains(easy))
            continue; // an earlier one's end stopped it
        stop(easy);
        char* owner = nullptr;
        m_curl->easyGetinfo(easy, CURLINFO_PRIVATE, &owner);
        if (owner)
            reinterpret_cast<CurlTransfer*>(owner)->transferEnded(easy, CURLE_FAILED_INIT, failure);
    }
}

} // namespace Corvelle
