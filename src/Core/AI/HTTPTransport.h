#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QUrl>
#include <optional>
#include <stop_token>
#include <utility>

namespace Corvelle {

// A fully prepared HTTP request.
struct HTTPRequest
{
    QUrl url;
    QByteArray method = "GET";
    QList<std::pair<QByteArray, QByteArray>> headers; // in the order they are set
    QByteArray body;
    int timeoutSeconds = 60; // inactivity time-out of this request

    bool operator==(const HTTPRequest&) const = default;
};

// The HTTP answer: status and headers; the body travels beside it.
struct HTTPResponse
{
    int statusCode = 0;
    QList<std::pair<QByteArray, QByteArray>> headers;

    // Header lookup, whatever the case of the name; nullopt when absent.
    std::optional<QByteArray> header(const QByteArray& name) const;
};

struct HTTPResult
{
    QByteArray body;
    HTTPResponse response;
};

// Sends one HTTP exchange. Never looks at the status.
//
// Failures: AIError::network for every transport failure (including a time-out), AIError::invalidResponse
// for an answer that is not HTTP, `Cancelled` when `stop` is stopped before or during the exchange (the
// exchange is then aborted). The transport must outlive the calls it runs.
class HTTPTransport
{
public:
    virtual ~HTTPTransport() = default;
    virtual QCoro::Task<HTTPResult> send(HTTPRequest request, std::stop_token stop) = 0;
};

} // namespace Corvelle
