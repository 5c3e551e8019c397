#pragma once

#include "Core/AI/CurlSession.h"
#include "Core/AI/HTTPTransport.h"

#include <QObject>
#include <QTimer>
#include <chrono>
#include <coroutine>
#include <memory>

namespace Corvelle {

// One HTTP exchange on a CurlSession: the request, then the same-origin redirects it is given, each as
// a transfer of its own (a leg), under one total time-out and each leg under an inactivity time-out.
//
// What is received is bounded where it is received: libcurl hands the body over one read buffer at a
// time and the body's buffer never grows past `maxBodyBytes`; a piece that would pass it ends the
// exchange there, the connection closed. The header block of a leg is bounded the same way.
//
// A request to this machine never goes through a proxy of the environment: on a plain http address
// the proxy would receive the whole request, key included, in clear.
//
// Ends once, reported from the event loop (`co_await ended()`), never inside the call that ended it.
class CurlExchange final : public QObject, private CurlTransfer
{
public:
    struct Limits
    {
        std::chrono::milliseconds inactivity; // zero: none
        std::chrono::milliseconds total;
        qint64 maxBodyBytes;
    };

    enum class Ending
    {
        running,
        answered,        // a complete HTTP answer, whatever its status
        failed,          // libcurl's failure: `code()`
        noLibrary,       // libcurl cannot be loaded (Libcurl::get() is null)
        cancelled,       // cancel()
        timedOut,        // either time-out
        bodyTooLarge,    // the body would have passed maxBodyBytes
        headersTooLarge, // a leg's header block passed maxHeaderBytes, or a line libcurl's own bound
    };

    static constexpr qint64 maxHeaderBytes = 256 * 1024;
    static constexpr int maxRedirects = 50;

    CurlExchange(std::shared_ptr<CurlSession> session, HTTPRequest request, Limits limits);
    ~CurlExchange() override;

    void start();
    // Ends a running exchange as cancelled. Call it from the event loop (see deferAbort).
    void cancel();

    // Awaits the report of the end.
    auto ended()
    {
        struct Awaiter
        {
            CurlExchange* exchange;
            bool await_ready() const noexcept { return exchange->m_reported; }
            void await_suspend(std::coroutine_handle<> waiter) noexcept { exchange->m_waiter = waiter; }
            void await_resume() const noexcept {}
        };
        return Awaiter{this};
    }

    Ending ending() const { return m_ending; }
    CURLcode code() const { return m_code; }
    // libcurl's own description of the failure, when it gave one.
    QString detail() const { return m_detail; }
    // The host of the leg that ended.
    QString host() const { return m_url.host(); }
    // The proxy's answer to a tunnel request, 0 when none was made.
    long proxyStatus() const { return m_proxyStatus; }
    bool anyLegAnswered() const { return m_anyLegAnswered; }
    // The failed leg never started: libcurl refused to set it up, so nothing was sent.
    bool legNeverStarted() const { return m_legNeverStarted; }
    // The answer (Ending::answered).
    int status() const { return m_status; }
    const QList<std::pair<QByteArray, QByteArray>>& headers() const { return m_headers; }
    QByteArray takeBody() { return std::move(m_body); }

private:
    void startLeg();
    CURLcode setUpLeg(CURL* easy);
    void failLeg(CURLcode code, QString detail);
    void transferEnded(CURL* easy, CURLcode code, const QString& sessionFailure) override;
    // The next leg's request when the answer is a redirect this exchange follows.
    bool followRedirect(CURL* easy);
    void abort(Ending why);
    void finish(Ending why);
    void touch();
    void releaseHandle();

    static size_t onBody(char* data, size_t size, size_t count, void* exchange);
    static size_t onHeader(char* data, size_t size, size_t count, void* exchange);
    static int onProgress(void* exchange, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded);

    std::shared_ptr<CurlSession> m_session;
    const Libcurl* m_curl = nullptr;
    Limits m_limits;
    QUrl m_url;
    QByteArray m_method;
    QList<std::pair<QByteArray, QByteArray>> m_requestHeaders;
    QByteArray m_requestBody;
    int m_redirects = 0;

    CURL* m_easy = nullptr;
    curl_slist* m_headerList = nullptr;
    char m_errorBuffer[CURL_ERROR_SIZE] = {};
    qint64 m_headerBytes = 0;
    bool m_interimAnswer = false; // the header block under way is a 1xx one
    bool m_headersEnded = false;  // the leg's final header block ended
    curl_off_t m_progress = -1;
    std::chrono::steady_clock::time_point m_lastActivity;
    Ending m_overflow = Ending::running; // set by a callback that refused what it was given

    QTimer m_total;
    QTimer m_idle;

    Ending m_ending = Ending::running;
    bool m_reported = false;
    std::coroutine_handle<> m_waiter;
    CURLcode m_code = CURLE_OK;
    QString m_detail;
    long m_proxyStatus = 0;
    bool m_anyLegAnswered = false;
    bool m_legNeverStarted = false;
    int m_status = 0;
    QList<std::pair<QByteArray, QByteArray>> m_headers;
    QByteArray m_body;
};

} // namespace Corvelle
