/*
 * Checks a key and builds addresses for vendor requests, then turns an unsuccessful response into
 * a thrown AIError. The functions share no state. For a response the status decides first; the
 * JSON error body and the wait header only refine the result, so an unreadable body or header
 * costs detail and never hides the failure.
 */
#include "Core/AI/AIHTTP.h"

#include "Core/AI/AIError.h"
#include "Core/Support/Json.h"
#include "Core/Support/Text.h"

#include <QJsonObject>

namespace Corvelle::AIHTTP {

namespace {

struct ErrorEnvelope
{
    std::optional<QString> type;
    std::optional<QString> code;
    std::optional<QString> message;
};

// A DecodeError from any step drops the whole envelope, and validate() then goes by the status
// alone.
std::optional<ErrorEnvelope> decodeEnvelope(const QByteArray& body)
{
    try {
        const QJsonObject root = Json::parseObject(body);
        const QJsonObject error = Json::requireObject(root, QStringLiteral("error"));
        ErrorEnvelope envelope;
        envelope.type = Json::optionalString(error, QStringLiteral("type"));
        envelope.code = Json::optionalString(error, QStringLiteral("code"));
        envelope.message = Json::optionalString(error, QStringLiteral("message"));
        return envelope;
    } catch (const Json::DecodeError&) {
        return std::nullopt;
    }
}

// An optional sign and digits; a negative wait means nothing, and a number too large for 64 bits
// gives none either. Any other wait is shown as the vendor wrote it, however long.
std::optional<qint64> retrySeconds(const HTTPResponse& response)
{
    const auto header = response.header("retry-after");
    if (!header)
        return std::nullopt;
    // HTTP also allows a date in this header; it is not a plain number, so it gives no wait. "0"
    // is kept as a wait of zero.
    const auto seconds = Text::parseStrictInt(QString::fromLatin1(*header));
    if (!seconds || *seconds < 0)
        return std::nullopt;
    return seconds;
}

} // namespace

void validate(const QByteArray& body, const HTTPResponse& response, const std::optional<QString>& model)
{
    const int status = response.statusCode;
    if (status >= 200 && status <= 299)
        return;

    const auto envelope = decodeEnvelope(body);
    const auto retry = retrySeconds(response);
    const QString insufficient = QStringLiteral("insufficient_quota");

    switch (status) {
    case 401:
        throw AIError::invalidKey();
    case 402:
        throw AIError::quotaExceeded();
    case 403:
        throw AIError::permissionDenied();
    case 404:
        throw AIError::modelUnavailable(model);
    // This status has two meanings. "insufficient_quota" in either field means the credit is used
    // up, so waiting would not help; an absent field compares unequal and leaves the rate limit
    // with its wait, if any.
    case 429:
        if (envelope && (envelope->code == insufficient || envelope->type == insufficient))
            throw AIError::quotaExceeded();
        throw AIError::rateLimited(retry);
    default:
        break;
    }
    // The statuses with a case of their own have already thrown. The code is tested before the
    // message, so a 400 with "model_not_found" names the model even when a message came along. A
    // 422 without a message gives "erreur 422".
    if (status >= 400 && status <= 499) {
        if (envelope && envelope->code == QStringLiteral("model_not_found"))
            throw AIError::modelUnavailable(model);
        if (envelope && envelope->message)
            throw AIError::badRequest(*envelope->message);
        throw AIError::badRequest(QStringLiteral("erreur ") + QString::number(status));
    }
    // Takes what is left, not only 5xx: a 304 ends here as server(304) too.
    throw AIError::server(status);
}

void checkKeyForHeader(const QString& apiKey)
{
    // Refuses the control ranges 0x00-0x1F and 0x7F-0x9F and the Unicode line and paragraph
    // separators. A space (0x20) and an empty key pass.
    for (const QChar c : apiKey) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F || (u >= 0x80 && u <= 0x9F) || u == 0x2028 || u == 0x2029)
            throw AIError::invalidKey();
    }
}

// `path` must already be percent-encoded and start without "/". The base path is read encoded and
// set back in strict mode, so an escape such as %2F is not decoded into a separator. A base path
// of "/proxy" or "/proxy/" with "v1/models" gives "/proxy/v1/models".
QUrl endpoint(const QUrl& base, const QString& path)
{
    QUrl url = base;
    QString basePath = url.path(QUrl::FullyEncoded);
    if (!basePath.endsWith(QLatin1Char('/')))
        basePath += QLatin1Char('/');
    url.setPath(basePath + path, QUrl::StrictMode);
    return url;
}

QString modelPath(const QString& model)
{
    // As a path segment these would name another endpoint ("v1/models/", its parent, ...).
    if (model.isEmpty() || model == u"." || model == u"..")
        throw AIError::modelUnavailable(model);
    // The encoding covers "/" as well: "a/b" becomes "v1/models/a%2Fb", still one segment.
    return QStringLiteral("v1/models/") + QString::fromLatin1(QUrl::toPercentEncoding(model));
}

} // namespace Corvelle::AIHTTP
