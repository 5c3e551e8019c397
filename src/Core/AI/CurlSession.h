#pragma once

#include "Core/AI/Libcurl.h"

#include <QObject>
#include <QTimer>
#include <unordered_map>
#include <unordered_set>

class QSocketNotifier;

namespace Corvelle {

// What a transfer run by a CurlSession is told when it ends.
class CurlTransfer
{
public:
    virtual ~CurlTransfer() = default;
    // The transfer of `easy` ended with `code`; the handle is already out of the session. Called from
    // the event loop, never inside a libcurl call, so the transfer may start another one from here.
    // `sessionFailure` is set when it was not the transfer that failed but the session under it (libcurl's
    // multi interface refused a call): every transfer of the session then ends with it.
    virtual void transferEnded(CURL* easy, CURLcode code, const QString& sessionFailure) = 0;
};

// A libcurl multi handle driven by the Qt event loop of the thread that made it: a socket notifier per
// direction libcurl waits on and one timer, through curl_multi_socket_action. Nothing blocks: libcurl
// reads and writes only when a socket is ready, one buffer at a time, and resolves names on a thread
// of its own. Connections are reused between transfers of one session.
//
// The multi handle is made at the first transfer, so a session nobody uses costs nothing of libcurl.
// Used only from the thread that created it.
class CurlSession final : public QObject
{
public:
    CurlSession();
    ~CurlSession() override;

    // Runs `easy` (made with `curl`, the loaded library), whose CURLOPT_PRIVATE is the CurlTransfer told
    // when it ends. An empty text when it runs; otherwise why libcurl refused it, and nothing runs.
    QString start(const Libcurl& curl, CURL* easy);
    // Stops `easy` at once if it runs; its transfer is not told. Never call it from a libcurl callback.
    void stop(CURL* easy);

private:
    struct Watch
    {
        QSocketNotifier* read = nullptr;
        QSocketNotifier* write = nullptr;
    };

    QString open(const Libcurl& curl);
    static int onSocket(CURL* easy, curl_socket_t socket, int what, void* session, void* socketData);
    static int onTimer(CURLM* multi, long timeoutMs, void* session);
    void watch(curl_socket_t socket, int what);
    void unwatch(curl_socket_t socket);
    void act(curl_socket_t socket, int events);
    void reportEnded();
    void failAll(CURLMcode code);

    const Libcurl* m_curl = nullptr;
    CURLM* m_multi = nullptr;
    QTimer m_timer;
    std::unordered_map<curl_socket_t, Watch> m_watches;
    std::unordered_set<CURL*> m_running;
};

} // namespace Corvelle
