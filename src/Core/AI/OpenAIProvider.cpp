#include "Core/AI/OpenAIProvider.h"

#include "Core/AI/AIError.h"
#include "Core/AI/AIHTTP.h"
#include "Core/AI/VendorConstants.h"
#include "Core/Support/Json.h"

#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>

namespace Corvelle {

namespace V = Vendor::OpenAI;

OpenAIProvider::OpenAIProvider(std::shared_ptr<HTTPTransport> transport, QUrl baseURL)
    : m_transport(std::move(transport)), m_baseURL(std::move(baseURL))
{
}

HTTPRequest OpenAIProvider::request(const QString& path, const QString& apiKey) const
{
    AIHTTP::checkKeyForHeader(apiKey);
    HTTPRequest http;
    http.url = AIHTTP::endpoint(m_baseURL, path);
    http.timeoutSeconds = Vendor::requestTimeoutSeconds;
    http.headers.append({QByteArray(V::authorizationHeader), QByteArrayLiteral("Bearer ") + apiKey.toUtf8()});
    return http;
}

QByteArray OpenAIProvider::body(const AIRequest& request)
{
    QJsonObject root{
        {QStringLiteral("input"), request.untrustedContent},
        {QStringLiteral("instructions"), request.system},
        {QStringLiteral("max_output_tokens"), request.maxOutputTokens},
        {QStringLiteral("model"), request.model},
        {QStringLiteral("store"), false},
    };
    if (request.effort)
        root.insert(QStringLiteral("reasoning"), QJsonObject{{QStringLiteral("effort"), *request.effort}});
    if (const auto schema = request.schemaObject()) {
        root.insert(QStringLiteral("text"),
                    QJsonObject{{QStringLiteral("format"),
                                 QJsonObject{
                                     {QStringLiteral("name"), request.schemaName},
                                     {QStringLiteral("schema"), *schema},
                                     {QStringLiteral("strict"), true},
                                     {QStringLiteral("type"), QStringLiteral("json_schema")},
                                 }}});
    }
    return Json::compact(root);
}

QCoro::Task<QList<AIModelInfo>> OpenAIProvider::listModels(QString apiKey, std::stop_token stop) const
{
    // Each frame keeps the transport alive until its exchange ends; nothing of `this` is used after it.
    const std::shared_ptr<HTTPTransport> transport = m_transport;
    HTTPRequest http = request(QString(V::modelsPath), apiKey);
    const HTTPResult result = co_await transport->send(std::move(http), stop);
    AIHTTP::validate(result.body, result.response, std::nullopt);

    struct Entry
    {
        QString id;
        qint64 created;
    };
    QList<Entry> entries;
    try {
        const QJsonObject root = Json::parseObject(result.body);
        for (const QJsonValue& value : Json::requireArray(root, QStringLiteral("data"))) {
            const QJsonObject model = Json::asObject(value);
            entries.append(Entry{Json::requireString(model, QStringLiteral("id")),
                                 Json::optionalInt(model, QStringLiteral("created")).value_or(0)});
        }
    } catch (const Json::DecodeError&) {
        throw AIError::invalidResponse();
    }

    entries.removeIf([](const Entry& entry) {
        return std::any_of(
            V::nonTextMarkers().cbegin(), V::nonTextMarkers().cend(),
            [&](const QString& marker) { return entry.id.contains(marker, Qt::CaseSensitive); });
    });
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.created > b.created; });

    QList<AIModelInfo> models;
    models.reserve(entries.size());
    for (const Entry& entry : entries)
        models.append(AIModelInfo{entry.id, entry.id});
    co_return models;
}

QCoro::Task<void> OpenAIProvider::verifyAccess(QString apiKey, std::optional<QString> model,
                                               std::stop_token stop) const
{
    const std::shared_ptr<HTTPTransport> transport = m_transport;
    HTTPRequest http = request(model ? AIHTTP::modelPath(*model) : QString(V::modelsPath), apiKey);
    const HTTPResult result = co_await transport->send(std::move(http), stop);
    AIHTTP::validate(result.body, result.response, model);
}

QCoro::Task<AIResponse> OpenAIProvider::complete(AIRequest aiRequest, QString apiKey,
                                                 std::stop_token stop) const
{
    const std::shared_ptr<HTTPTransport> transport = m_transport;
    HTTPRequest http = request(QString(V::responsesPath), apiKey);
    http.method = "POST";
    http.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")});
    http.body = body(aiRequest);

    const HTTPResult result = co_await transport->send(std::move(http), stop);
    AIHTTP::validate(result.body, result.response, aiRequest.model);

    AIResponse response;
    response.provider = AIProviderKind::openAI;
    bool refused = false;
    std::optional<QString> incompleteReason;
    try {
        const QJsonObject root = Json::parseObject(result.body);
        response.model = Json::requireString(root, QStringLiteral("model"));
        const QJsonArray output = Json::requireArray(root, QStringLiteral("output"));
        if (const auto usage = Json::optionalObject(root, QStringLiteral("usage"))) {
            response.usage.inputTokens = Json::optionalInt(*usage, QStringLiteral("input_tokens"));
            response.usage.outputTokens = Json::optionalInt(*usage, QStringLiteral("output_tokens"));
        }
        if (const auto incomplete = Json::optionalObject(root, QStringLiteral("incomplete_details")))
            incompleteReason = Json::optionalString(*incomplete, QStringLiteral("reason"));

        // Every item and part is decoded (a malformed one fails the whole answer); only the parts of
        // "message" items count. When the messages carry a phase, the commentary that may come before
        // the final answer is not part of the reply: only the "final_answer" messages give the text.
        struct Message
        {
            std::optional<QString> phase;
            QString text;
        };
        QList<Message> messages;
        bool phased = false;
        for (const QJsonValue& value : output) {
            const QJsonObject item = Json::asObject(value);
            const QString type = Json::requireString(item, QStringLiteral("type"));
            const auto phase = Json::optionalString(item, QStringLiteral("phase"));
            const auto content = Json::optionalArray(item, QStringLiteral("content"));
            if (!content)
                continue;
            Message message{phase, {}};
            for (const QJsonValue& partValue : *content) {
                const QJsonObject part = Json::asObject(partValue);
                const QString partType = Json::requireString(part, QStringLiteral("type"));
                const auto text = Json::optionalString(part, QStringLiteral("text"));
                if (type != QStringLiteral("message"))
                    continue;
                if (partType == QStringLiteral("refusal"))
                    refused = true;
                else if (partType == QStringLiteral("output_text") && text)
                    message.text += *text;
            }
            if (type == QStringLiteral("message")) {
                phased = phased || phase.has_value();
                messages.append(std::move(message));
            }
        }
        for (const Message& message : messages) {
            if (!phased || message.phase == QStringLiteral("final_answer"))
                response.text += message.text;
        }
    } catch (const Json::DecodeError&) {
        throw AIError::invalidResponse();
    }
    if (refused)
        throw AIError::refused();
    if (response.text.isEmpty())
        throw AIError::invalidResponse();
    response.truncated = incompleteReason == QStringLiteral("max_output_tokens");
    co_return response;
}

} // namespace Corvelle
