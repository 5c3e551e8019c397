#pragma once

#include "Core/AI/HTTPTransport.h"

#include <QNetworkAccessManager>
#include <QPointer>
#include <chrono>
#include <memory>

namespace Corvelle {

// The HTTP transport over QNetworkAccessManager, one per vendor client.
//
// - Ephemeral: no cookies are kept, nothing is cached on disk.
// - Time-outs: each request's own inactivity time-out (60 s by default, `HTTPRequest::timeoutSeconds`)
//   and a total time-out per exchange (180 s). Both end the call with AIError::network, never with
//   `Cancelled`. The two can be shortened for tests with `setTimeouts`.
// - Answer size: a body past `maxBodyBytes` (far above any model answer) aborts the exchange at once,
//   which fails with AIError::network. The body's buffer never grows past the cap and the reply holds
//   at most a small read buffer, so memory stays near the cap whatever the peer sends.
// - Redirects are followed only within the same origin, so the key headers never reach another host;
//   a redirect elsewhere comes back as its 3xx answer.
// - Threading: lives on the thread that created it (the GUI thread) and is used only from there.
class URLSessionTransport final : public HTTPTransport
{
public:
    URLSessionTransport();
    ~URLSessionTransport() override;

    QCoro::Task<HTTPResult> send(HTTPRequest request, std::stop_token stop) override;

    static constexpr qint64 maxBodyBytes = 32 * 1024 * 1024;

    // Overrides the time-outs (tests). `inactivity` replaces every request's own time-out.
    void setTimeouts(std::chrono::milliseconds inactivity, std::chrono::milliseconds total);

private:
    std::unique_ptr<QNetworkAccessManager> m_manager;
    std::optional<std::chrono::milliseconds> m_inactivityOverride;
    std::chrono::milliseconds m_total{180'000};
};

} // namespace Corvelle
