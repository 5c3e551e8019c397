/*
 * Talks to Anthropic's HTTP API to list models, check a key and complete one prompt. Each exchange
 * takes the same path: makeRequest() builds the address and headers, the transport sends the
 * request, and AIHTTP::validate() sees the reply before any of it is decoded. Replies that do not
 * have the expected shape end as AIError::invalidResponse(). The coroutines keep what they need
 * after a suspension in their own frames.
 */
#include "Core/AI/AnthropicProvider.h"

#include "Core/AI/AIError.h"
#include "Core/AI/AIHTTP.h"
#include "Core/AI/VendorConstants.h"
#include "Core/Support/Json.h"

#include <QJsonArray>
#include <QJsonObject>

namespace Corvelle {

namespace V = Vendor::Anthropic;

AnthropicProvider::AnthropicProvider(std::shared_ptr<HTTPTransport> transport, QUrl baseURL)
    : m_transport(std::move(transport)), m_baseURL(std::move(baseURL))
{
}

// Static, so that listPages() can build further requests without a client object. The method is
// left at the default of HTTPRequest; complete() changes it to POST.
HTTPRequest AnthropicProvider::makeRequest(const QUrl& baseURL, const QString& path,
                                           const QList<std::pair<QString, QString>>& query,
                                           const QString& apiKey)
{
    AIHTTP::checkKeyForHeader(apiKey);
    HTTPRequest request;
    QUrl url = AIHTTP::endpoint(baseURL, path);
    if (!query.isEmpty()) {
        // Each value is encoded whole ("%", "+", "&", "=" included): a cursor comes back as it was given.
        QByteArray encoded;
        // Pairs keep the order of the list. A cursor "a+b&c" goes out as after_id=a%2Bb%26c, so
        // its "&" cannot start a new parameter.
        for (const auto& [name, value] : query) {
            if (!encoded.isEmpty())
                encoded += '&';
            encoded += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
        }
        // Percent-encoded text is plain ASCII, so Latin-1 loses nothing. StrictMode takes the text
        // as already encoded and does not try to repair it.
        url.setQuery(QString::fromLatin1(encoded), QUrl::StrictMode);
    }
    request.url = url;
    request.timeoutSeconds = Vendor::requestTimeoutSeconds;
    request.headers.append({QByteArray(V::keyHeader), apiKey.toUtf8()});
    request.headers.append({QByteArray(V::versionHeader), QByteArray(V::version)});
    return request;
}

QByteArray AnthropicProvider::body(const AIRequest& request)
{
    // The untrusted content goes only into the user message; the system text travels in a field of
    // its own, so the two are not joined into one string.
    QJsonObject message{
        {QStringLiteral("content"), request.untrustedContent},
        {QStringLiteral("role"), QStringLiteral("user")},
    };
    QJsonObject root{
        {QStringLiteral("max_tokens"), request.maxOutputTokens},
        {QStringLiteral("messages"), QJsonArray{message}},
        {QStringLiteral("model"), request.model},
        {QStringLiteral("system"), request.system},
    };
    // Collects the optional settings so that the key is left out altogether when there are none.
    // Effort "low" without a usable schema gives {"effort":"low"}.
    QJsonObject outputConfig;
    if (request.effort)
        outputConfig.insert(QStringLiteral("effort"), *request.effort);
    if (const auto schema = request.schemaObject()) {
        outputConfig.insert(QStringLiteral("format"),
                            QJsonObject{
                                {QStringLiteral("schema"), *schema},
                                {QStringLiteral("type"), QStringLiteral("json_schema")},
                            });
    }
    if (!outputConfig.isEmpty())
        root.insert(QStringLiteral("output_config"), outputConfig);
    return Json::compact(root);
}

QCoro::Task<QList<AIModelInfo>> AnthropicProvider::listModels(QString apiKey, std::stop_token stop) const
{
    // Not a coroutine itself: the pages are asked after suspensions, so the running listing holds the
    // transport and the address, not `this`.
    return listPages(m_transport, m_baseURL, std::move(apiKey), std::move(stop));
}

// The parameters are taken by value because they must outlive each suspension. Pages are asked one
// after the other, as each cursor comes from the page before, and a failure on a later page loses
// the whole list.
QCoro::Task<QList<AIModelInfo>> AnthropicProvider::listPages(std::shared_ptr<HTTPTransport> transport,
                                                             QUrl baseURL, QString apiKey,
                                                             std::stop_token stop)
{
    QList<AIModelInfo> models;
    std::optional<QString> cursor;
    int page = 0;
    const QString limit = QString::number(V::pageLimit);
    for (;;) {
        QList<std::pair<QString, QString>> query{{QStringLiteral("limit"), limit}};
        if (cursor)
            query.append({QStringLiteral("after_id"), *cursor});
        HTTPRequest request = makeRequest(baseURL, QString(V::modelsPath), query, apiKey);
        const HTTPResult result = co_await transport->send(std::move(request), stop);
        AIHTTP::validate(result.body, result.response, std::nullopt);

        std::optional<bool> hasMore;
        std::optional<QString> lastId;
        // Only decoding is inside the try block, so errors from the transport or from validate()
        // reach the caller unchanged.
        try {
            const QJsonObject root = Json::parseObject(result.body);
            const QJsonArray data = Json::requireArray(root, QStringLiteral("data"));
            hasMore = Json::optionalBool(root, QStringLiteral("has_more"));
            lastId = Json::optionalString(root, QStringLiteral("last_id"));
            QList<AIModelInfo> pageModels;
            for (const QJsonValue& entry : data) {
                const QJsonObject model = Json::asObject(entry);
                const QString id = Json::requireString(model, QStringLiteral("id"));
                const auto name = Json::optionalString(model, QStringLiteral("display_name"));
                // A model without a display name is shown under its id.
                pageModels.append(AIModelInfo{id, name.value_or(id)});
            }
            models.append(pageModels);
        } catch (const Json::DecodeError&) {
            throw AIError::invalidResponse();
        }

        // Another page needs both has_more and a last_id; without a cursor the same page would be
        // asked again. Pages count from 0, so with a limit of 3 the pages 0, 1 and 2 are fetched,
        // and the list gathered so far is returned without an error even if more remain.
        if (hasMore.value_or(false) && lastId && page < V::maxPages - 1) {
            ++page;
            cursor = lastId;
            continue;
        }
        co_return models;
    }
}

// The body of the reply is not decoded here: access counts as verified when neither the transport
// nor validate() throws.
QCoro::Task<void> AnthropicProvider::verifyAccess(QString apiKey, std::optional<QString> model,
                                                  std::stop_token stop) const
{
    // The frame keeps the transport alive until the exchange ends; nothing of `this` is used after it.
    const std::shared_ptr<HTTPTransport> transport = m_transport;
    // With a model, that one model is looked up, which tests the key and the model together.
    // Without one, a listing limited to a single entry is enough to test the key.
    HTTPRequest request = model ? makeRequest(m_baseURL, AIHTTP::modelPath(*model), {}, apiKey)
                                : makeRequest(m_baseURL, QString(V::modelsPath),
                                              {{QStringLiteral("limit"), QStringLiteral("1")}}, apiKey);
    const HTTPResult result = co_await transport->send(std::move(request), stop);
    AIHTTP::validate(result.body, result.response, model);
}

QCoro::Task<AIResponse> AnthropicProvider::complete(AIRequest request, QString apiKey,
                                                    std::stop_token stop) const
{
    // The frame keeps the transport alive until the exchange ends; nothing of `this` is used after it.
    const std::shared_ptr<HTTPTransport> transport = m_transport;
    // Kept apart from `request`, whose model name is still needed after the exchange to validate
    // the reply.
    HTTPRequest http = makeRequest(m_baseURL, QString(V::messagesPath), {}, apiKey);
    http.method = "POST";
    http.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")});
    http.body = body(request);

    const HTTPResult result = co_await transport->send(std::move(http), stop);
    AIHTTP::validate(result.body, result.response, request.model);

    AIResponse response;
    response.provider = AIProviderKind::anthropic;
    std::optional<QString> stopReason;
    try {
        const QJsonObject root = Json::parseObject(result.body);
        // The model name comes from the reply, so it may differ from the one that was asked for.
        response.model = Json::requireString(root, QStringLiteral("model"));
        const QJsonArray content = Json::requireArray(root, QStringLiteral("content"));
        stopReason = Json::optionalString(root, QStringLiteral("stop_reason"));
        // Without a usage object both counts stay empty, which keeps "not reported" distinct from
        // zero tokens.
        if (const auto usage = Json::optionalObject(root, QStringLiteral("usage"))) {
            response.usage.inputTokens = Json::optionalInt(*usage, QStringLiteral("input_tokens"));
            response.usage.outputTokens = Json::optionalInt(*usage, QStringLiteral("output_tokens"));
        }
        for (const QJsonValue& value : content) {
            const QJsonObject block = Json::asObject(value);
            const QString type = Json::requireString(block, QStringLiteral("type"));
            const auto text = Json::optionalString(block, QStringLiteral("text"));
            // Blocks of other types are skipped and text blocks are joined without a separator, so
            // "{\"a\":" followed by "1}" gives one intact JSON text.
            if (type == QStringLiteral("text") && text)
                response.text += *text;
        }
    } catch (const Json::DecodeError&) {
        throw AIError::invalidResponse();
    }
    // Tested before the empty text, since a refusal may carry no text and would otherwise be
    // reported as an invalid response.
    if (stopReason == QStringLiteral("refusal"))
        throw AIError::refused();
    if (response.text.isEmpty())
        throw AIError::invalidResponse();
    // A reply cut at the token limit is still returned, with this flag set for the caller. A
    // missing stop reason counts as not truncated.
    response.truncated = stopReason == QStringLiteral("max_tokens");
    co_return response;
}

} // namespace Corvelle
