#pragma once

#include <QObject>
#include <QTimer>
#include <curl/curl.h>
#include <unordered_map>

class QSocketNotifier;

namespace Corvelle {

// What a transfer run by a CurlSession is told when it ends.
class CurlTransfer
{
public:
    virtual ~CurlTransfer() = default;
    // The transfer of `easy` ended with `code`; the handle is already out of the session. Called from
    // the event loop, never inside a libcurl call, so the transfer may start another one from here.
    virtual void transferEnded(CURL* easy, CURLcode code) = 0;
};

// A libcurl multi handle driven by the Qt event loop of the thread that made it: a socket notifier per
// direction libcurl waits on and one timer, through curl_multi_socket_action. Nothing blocks: libcurl
// reads and writes only when a socket is ready, one buffer at a time, and resolves names on a thread
// of its own. Connections are reused between transfers of one session.
//
// Used only from the thread that created it.
class CurlSession final : public QObject
{
public:
    CurlSession();
    ~CurlSession() override;

    // Runs `easy`, whose CURLOPT_PRIVATE is the CurlTransfer told when it ends.
    // False when libcurl refuses the handle (nothing then runs).
    bool start(CURL* easy);
    // Stops `easy` at once if it runs; its transfer is not told. Never call it from a libcurl callback.
    void stop(CURL* easy);

private:
    struct Watch
    {
        QSocketNotifier* read = nullptr;
        QSocketNotifier* write = nullptr;
    };

    static int onSocket(CURL* easy, curl_socket_t socket, int what, void* session, void* socketData);
    static int onTimer(CURLM* multi, long timeoutMs, void* session);
    void watch(curl_socket_t socket, int what);
    void unwatch(curl_socket_t socket);
    void act(curl_socket_t socket, int events);
    void reportEnded();

    CURLM* m_multi = nullptr;
    QTimer m_timer;
    std::unordered_map<curl_socket_t, Watch> m_watches;
};

} // namespace Corvelle
