#pragma once

#include "Core/AI/AIProvider.h"
#include "Core/AI/HTTPTransport.h"

#include <QUrl>
#include <memory>

namespace Corvelle {

// The client of Anthropic's API (model list, model lookup, messages). Immutable; the transport is
// shared, and a running call holds it and nothing else of the client, so the client value may go
// away meanwhile.
class AnthropicProvider final : public AIProvider
{
public:
    AnthropicProvider(std::shared_ptr<HTTPTransport> transport, QUrl baseURL);

    AIProviderKind kind() const override { return AIProviderKind::anthropic; }
    QCoro::Task<QList<AIModelInfo>> listModels(QString apiKey, std::stop_token stop) const override;
    QCoro::Task<void> verifyAccess(QString apiKey, std::optional<QString> model,
                                   std::stop_token stop) const override;
    QCoro::Task<AIResponse> complete(AIRequest request, QString apiKey, std::stop_token stop) const override;

    // The request body of a completion: compact JSON, keys sorted.
    static QByteArray body(const AIRequest& request);

    const QUrl& baseURL() const { return m_baseURL; }

private:
    static HTTPRequest makeRequest(const QUrl& baseURL, const QString& path,
                                   const QList<std::pair<QString, QString>>& query, const QString& apiKey);
    static QCoro::Task<QList<AIModelInfo>> listPages(std::shared_ptr<HTTPTransport> transport, QUrl baseURL,
                                                     QString apiKey, std::stop_token stop);

    std::shared_ptr<HTTPTransport> m_transport;
    QUrl m_baseURL;
};

} // namespace Corvelle
