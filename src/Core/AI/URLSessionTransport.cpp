#include "Core/AI/URLSessionTransport.h"

#include "Core/AI/AIError.h"
#include "Core/AI/CurlExchange.h"
#include "Core/AI/CurlSession.h"
#include "Core/Support/Cancellation.h"

#include <QCoreApplication>

namespace Corvelle {

namespace {

using Ending = CurlExchange::Ending;

QString timedOutText()
{
    return QCoreApplication::translate("URLSessionTransport", "La requête a expiré.");
}

QString noLibraryText()
{
    return QCoreApplication::translate(
               "URLSessionTransport",
               "la bibliothèque %1 (libcurl 7.87 ou plus récente) manque ou ne peut pas "
               "servir.")
        .arg(QLatin1String(Libcurl::libraryName));
}

QString tooLargeText()
{
    return QCoreApplication::translate(
               "URLSessionTransport",
               "La réponse du fournisseur dépasse %1 Mo : le transfert a été interrompu.")
        .arg(URLSessionTransport::maxBodyBytes / (1024 * 1024));
}

// Qt's own description of a network failure, in the interface language through Qt's translation table
// (which the application loads): the texts users read after "Réseau indisponible : " stay the ones Qt's
// network access gave.
QString qtNetworkText(const char* source)
{
    return QCoreApplication::translate("QHttp", source);
}

bool isTLSFailure(CURLcode code)
{
    switch (code) {
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
        return true;
    default:
        return false;
    }
}

// Failures that happen before a connection to the vendor carries the request: the name does not
// resolve, nobody listens, the TLS handshake or the proxy refuses. Any later failure (a closed
// connection, a time-out) may follow a request the vendor received.
bool failedBeforeSending(const CurlExchange& exchange)
{
    if (exchange.anyLegAnswered())
        return false; // an earlier leg of the exchange reached the vendor
    if (exchange.legNeverStarted())
        return true;
    if (exchange.proxyStatus() >= 300)
        return true; // the proxy refused the tunnel
    switch (exchange.code()) {
    case CURLE_URL_MALFORMAT:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_PROXY:
        return true;
    default:
        return isTLSFailure(exchange.code());
    }
}

QString describe(const CurlExchange& exchange)
{
    const CURLcode code = exchange.code();
    if (exchange.proxyStatus() == 407)
        return qtNetworkText("Proxy requires authentication");
    if (isTLSFailure(code))
        return qtNetworkText("SSL handshake failed") + QStringLiteral(": ") + exchange.detail();
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return qtNetworkText("Host %1 not found").arg(exchange.host());
    case CURLE_COULDNT_CONNECT:
        return qtNetworkText("Connection refused");
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
        return qtNetworkText("Connection closed");
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_UNSUPPORTED_PROTOCOL: // an answer that is not HTTP/1.x
    case CURLE_BAD_CONTENT_ENCODING:
        return qtNetworkText("Data corrupted");
    case CURLE_TOO_MANY_REDIRECTS:
        return qtNetworkText("Too many redirects");
    default:
        return exchange.detail();
    }
}

bool isHTTPAddress(const QUrl& url)
{
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
}

} // namespace

URLSessionTransport::URLSessionTransport() : URLSessionTransport(Timeouts{}) {}

URLSessionTransport::URLSessionTransport(Timeouts timeouts)
    : m_session(std::make_shared<CurlSession>()), m_timeouts(timeouts)
{
}

URLSessionTransport::~URLSessionTransport() = default;

QCoro::Task<HTTPResult> URLSessionTransport::send(HTTPRequest request, std::stop_token stop)
{
    throwIfStopped(stop);
    if (!isHTTPAddress(request.url))
        throw AIError::unreachable(qtNetworkText("Unknown protocol specified"));

    const std::chrono::milliseconds inactivity =
        m_timeouts.inactivity.value_or(std::chrono::milliseconds(qint64(request.timeoutSeconds) * 1000));
    // The exchange holds the session, which thus outlives it.
    CurlExchange exchange(m_session, std::move(request), {inactivity, m_timeouts.total, maxBodyBytes});

    // The callback may run inside request_stop() on any call stack: only post the cancellation.
    std::stop_callback onStop(stop,
                              [&exchange] { deferAbort(&exchange, [&exchange] { exchange.cancel(); }); });
    exchange.start();
    co_await exchange.ended();

    if (exchange.ending() == Ending::cancelled || stop.stop_requested())
        throw Cancelled{};
    switch (exchange.ending()) {
    case Ending::answered:
        break;
    case Ending::timedOut:
        throw AIError::network(timedOutText());
    case Ending::bodyTooLarge:
        throw AIError::network(tooLargeText());
    case Ending::headersTooLarge:
        throw AIError::invalidResponse();
    case Ending::noLibrary:
        throw AIError::unreachable(noLibraryText());
    case Ending::failed:
        if (failedBeforeSending(exchange))
            throw AIError::unreachable(describe(exchange));
        throw AIError::network(describe(exchange));
    case Ending::running:
    case Ending::cancelled:
        throw Cancelled{};
    }
    if (exchange.status() <= 0)
        throw AIError::invalidResponse();

    HTTPResult result;
    result.body = exchange.takeBody();
    result.response.statusCode = exchange.status();
    result.response.headers = exchange.headers();
    co_return result;
}

} // namespace Corvelle
