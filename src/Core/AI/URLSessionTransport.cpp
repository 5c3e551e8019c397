#include "Core/AI/URLSessionTransport.h"

#include "Core/AI/AIError.h"
#include "Core/Support/Cancellation.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QCoroTimer>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <algorithm>

namespace Corvelle {

namespace {

// Keeps no cookie at all: the session is ephemeral.
class NoCookieJar final : public QNetworkCookieJar
{
public:
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
    QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
};

enum class AbortReason
{
    none,
    cancelled,
    totalTimeout,
    bodyTooLarge
};

struct ReplyDeleter
{
    void operator()(QNetworkReply* reply) const
    {
        if (reply)
            reply->deleteLater();
    }
};

QString timedOutText()
{
    return QCoreApplication::translate("URLSessionTransport", "La requête a expiré.");
}

constexpr qint64 readBufferBytes = 1024 * 1024;

QString tooLargeText()
{
    return QCoreApplication::translate(
               "URLSessionTransport",
               "La réponse du fournisseur dépasse %1 Mo : le transfert a été interrompu.")
        .arg(URLSessionTransport::maxBodyBytes / (1024 * 1024));
}

// Moves what the reply holds into `body`, unless that would take the body past the cap: then nothing is
// read and the answer is false. The buffer grows by doubling but never beyond the cap, so a body near
// the cap costs its own size, not twice it.
bool takeAvailable(QNetworkReply* reply, QByteArray& body)
{
    const qint64 available = reply->bytesAvailable();
    if (available <= 0)
        return true;
    const qint64 held = body.size();
    if (held + available > URLSessionTransport::maxBodyBytes)
        return false;
    if (held + available > body.capacity())
        body.reserve(qsizetype(std::min(std::max(held + available, 2 * qint64(body.capacity())),
                                        URLSessionTransport::maxBodyBytes)));
    body.resize(qsizetype(held + available));
    const qint64 read = reply->read(body.data() + held, available);
    body.resize(qsizetype(held + std::max<qint64>(read, 0)));
    return true;
}

bool isTransportFailure(QNetworkReply::NetworkError error)
{
    // Network-layer and proxy errors. HTTP statuses map to the content, protocol and server groups and
    // are answers, not failures. A redirect to another origin is refused by policy and comes back as
    // its own 3xx answer.
    if (error == QNetworkReply::InsecureRedirectError)
        return false;
    return (error >= QNetworkReply::ConnectionRefusedError && error <= QNetworkReply::UnknownNetworkError) ||
           (error >= QNetworkReply::ProxyConnectionRefusedError && error <= QNetworkReply::UnknownProxyError);
}

// Failures that happen before a connection to the vendor carries the request: the name does not
// resolve, nobody listens, the TLS handshake or the proxy refuses. Any later failure (a closed
// connection, a time-out) may follow a request the vendor received.
bool failsBeforeSending(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return true;
    default:
        return false;
    }
}

} // namespace

URLSessionTransport::URLSessionTransport() : m_manager(std::make_unique<QNetworkAccessManager>())
{
    m_manager->setCookieJar(new NoCookieJar);
    m_manager->setCache(nullptr);
    m_manager->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

URLSessionTransport::~URLSessionTransport() = default;

void URLSessionTransport::setTimeouts(std::chrono::milliseconds inactivity, std::chrono::milliseconds total)
{
    m_inactivityOverride = inactivity;
    m_total = total;
}

QCoro::Task<HTTPResult> URLSessionTransport::send(HTTPRequest request, std::stop_token stop)
{
    throwIfStopped(stop);

    QNetworkRequest netRequest(request.url);
    const std::chrono::milliseconds inactivity =
        m_inactivityOverride.value_or(std::chrono::milliseconds(qint64(request.timeoutSeconds) * 1000));
    netRequest.setTransferTimeout(int(inactivity.count()));
    netRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                            QNetworkRequest::SameOriginRedirectPolicy);
    netRequest.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    netRequest.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    netRequest.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    for (const auto& [name, value] : request.headers)
        netRequest.setRawHeader(name, value);

    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(
        request.body.isEmpty() && request.method == "GET"
            ? m_manager->get(netRequest)
            : m_manager->sendCustomRequest(netRequest, request.method, request.body));
    QNetworkReply* raw = reply.get();

    auto why = std::make_shared<AbortReason>(AbortReason::none);

    QTimer total;
    total.setSingleShot(true);
    QObject::connect(&total, &QTimer::timeout, raw, [raw, why] {
        if (*why == AbortReason::none)
            *why = AbortReason::totalTimeout;
        raw->abort();
    });
    total.start(m_total);

    // The body is taken as it arrives into a buffer that never grows past the cap; the network thread
    // waits while the reply holds `readBufferBytes` unread. Data that would pass the cap is not read:
    // the exchange is aborted there and then, so nothing more is received whatever the peer sends.
    raw->setReadBufferSize(readBufferBytes);
    auto body = std::make_shared<QByteArray>();
    QObject::connect(raw, &QIODevice::readyRead, raw, [raw, why, body] {
        if (*why != AbortReason::none)
            return;
        if (!takeAvailable(raw, *body)) {
            *why = AbortReason::bodyTooLarge;
            *body = QByteArray();
            raw->abort(); // the coroutine resumes later, through `resume` below
        }
    });

    // The callback may run inside request_stop() on any call stack: only post the abort.
    std::stop_callback onStop(stop, [raw, why] {
        deferAbort(raw, [raw, why] {
            if (*why == AbortReason::none)
                *why = AbortReason::cancelled;
            raw->abort();
        });
    });

    // The reply may finish inside a call that aborts it (the cap above, the total time-out): the
    // coroutine waits one turn of the event loop before it goes on, never inside that call.
    if (!raw->isFinished())
        co_await qCoro(raw, &QNetworkReply::finished);
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    total.stop();

    if (*why == AbortReason::cancelled || stop.stop_requested())
        throw Cancelled{};
    if (*why == AbortReason::totalTimeout)
        throw AIError::network(timedOutText());
    if (*why == AbortReason::bodyTooLarge)
        throw AIError::network(tooLargeText());

    const QNetworkReply::NetworkError error = raw->error();
    if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError)
        throw AIError::network(timedOutText()); // the inactivity time-out aborted the reply
    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (isTransportFailure(error)) {
        if (failsBeforeSending(error))
            throw AIError::unreachable(raw->errorString());
        throw AIError::network(raw->errorString());
    }
    if (!status.isValid())
        throw AIError::invalidResponse();

    HTTPResult result;
    if (!takeAvailable(raw, *body))
        throw AIError::network(tooLargeText());
    result.body = std::move(*body);
    result.response.statusCode = status.toInt();
    for (const auto& pair : raw->rawHeaderPairs())
        result.response.headers.append({pair.first, pair.second});
    co_return result;
}

} // namespace Corvelle
