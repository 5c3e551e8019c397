#pragma once

#include "Core/AI/HTTPTransport.h"

#include <chrono>
#include <memory>
#include <optional>

namespace Corvelle {

class CurlSession;

// The HTTP transport of the vendor clients, one per client, over libcurl's multi interface driven by
// the event loop (CurlSession, CurlExchange).
//
// - Ephemeral: no cookies are kept, nothing is cached; connections are reused between calls.
// - Time-outs: each request's own inactivity time-out (60 s by default, `HTTPRequest::timeoutSeconds`)
//   and a total time-out per exchange (180 s). Both end the call with AIError::network, never with
//   `Cancelled`. Both can be given at construction (Timeouts).
// - Answer size: what is received is bounded where it is received. The body is read one buffer at a
//   time into a buffer that never grows past `maxBodyBytes` (far above any model answer); a piece that
//   would pass it aborts the exchange at once (AIError::network), the connection closed. A call holds
//   at most the cap and a read buffer, whatever the peer sends and whatever the method.
// - Redirects are followed only within the same origin, so the key headers never reach another host;
//   a redirect elsewhere comes back as its 3xx answer.
// - Proxies come from the environment (http_proxy, https_proxy, all_proxy, no_proxy), except for an
//   address of this machine (localhost, 127.0.0.0/8, ::1), which is always reached directly; the peer's
//   certificate and name are verified; HTTP/1.1 only.
// - libcurl is loaded at the first call (Libcurl); when it cannot be, every call fails with
//   AIError::unreachable saying so.
// - The request goes as it is given: its headers in their order, its body, and of the transport's own
//   headers only Host and Content-Length.
// - Threading: lives on the thread that created it (the GUI thread) and is used only from there.
class URLSessionTransport final : public HTTPTransport
{
public:
    // The time-outs of every exchange: `inactivity`, when given, replaces each request's own;
    // `total` bounds the whole exchange.
    struct Timeouts
    {
        std::optional<std::chrono::milliseconds> inactivity;
        std::chrono::milliseconds total{180'000};
    };

    URLSessionTransport();
    explicit URLSessionTransport(Timeouts timeouts);
    ~URLSessionTransport() override;

    QCoro::Task<HTTPResult> send(HTTPRequest request, std::stop_token stop) override;

    static constexpr qint64 maxBodyBytes = 32 * 1024 * 1024;

private:
    std::shared_ptr<CurlSession> m_session;
    Timeouts m_timeouts;
};

} // namespace Corvelle
