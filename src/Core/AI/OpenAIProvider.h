#pragma once

#include "Core/AI/AIProvider.h"
#include "Core/AI/HTTPTransport.h"

#include <QUrl>
#include <memory>

namespace Corvelle {

// The client of OpenAI's API (model list, model lookup, responses). Immutable; the transport is
// shared, and a running call holds it and nothing else of the client, so the client value may go
// away meanwhile.
class OpenAIProvider final : public AIProvider
{
public:
    OpenAIProvider(std::shared_ptr<HTTPTransport> transport, QUrl baseURL);

    AIProviderKind kind() const override { return AIProviderKind::openAI; }
    QCoro::Task<QList<AIModelInfo>> listModels(QString apiKey, std::stop_token stop) const override;
    QCoro::Task<void> verifyAccess(QString apiKey, std::optional<QString> model,
                                   std::stop_token stop) const override;
    QCoro::Task<AIResponse> complete(AIRequest request, QString apiKey, std::stop_token stop) const override;

    // The request body of a completion: compact JSON, keys sorted.
    static QByteArray body(const AIRequest& request);

    // A prepared GET of `path` (no query) with the key header.
    HTTPRequest request(const QString& path, const QString& apiKey) const;

    const QUrl& baseURL() const { return m_baseURL; }

private:
    std::shared_ptr<HTTPTransport> m_transport;
    QUrl m_baseURL;
};

} // namespace Corvelle
