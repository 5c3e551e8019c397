#pragma once

#include "Core/AI/AIProviderKind.h"
#include "Core/Support/Errors.h"

#include <QString>
#include <optional>

namespace Corvelle {

// The failure of a model call. `description()` is the French sentence shown to the user; the
// sentences without a variable part are looked up in the translation table.
class AIError final : public Error
{
public:
    static AIError missingKey(AIProviderKind kind) { return AIError(Case::missingKey, kind); }
    static AIError missingModel(AIProviderKind kind) { return AIError(Case::missingModel, kind); }
    static AIError rateLimited(std::optional<qint64> retryAfterSeconds);
    static AIError modelUnavailable(std::optional<QString> model);
    static AIError badRequest(QString text);
    static AIError server(int status);
    static AIError network(QString text);
    // A transport failure before any request left for the provider (unknown host, connection refused,
    // failed TLS handshake, proxy refusal): nothing reached the vendor.
    static AIError unreachable(QString text);
    static AIError invalidKey() { return AIError(Case::invalidKey); }
    static AIError permissionDenied() { return AIError(Case::permissionDenied); }
    static AIError quotaExceeded() { return AIError(Case::quotaExceeded); }
    static AIError invalidResponse() { return AIError(Case::invalidResponse); }
    static AIError refused() { return AIError(Case::refused); }
    // The settings give the vendor's API root an address that cannot serve (not an address, a plain
    // http address of another machine, …); the payload is the setting's key. Nothing was sent.
    static AIError unusableBaseURL(QString settingKey);

    AIProviderKind provider() const { return m_provider; }
    std::optional<qint64> retryAfterSeconds() const { return m_number; }
    std::optional<QString> model() const { return m_text; }
    QString text() const { return m_text.value_or(QString()); }
    int status() const { return int(m_number.value_or(0)); }

    // False when the call ended before any request reached the provider: no key or no model to send
    // with, or a transport failure before the request was written (unreachable()). True for every
    // other failure, time-outs included, since the provider may have received the request.
    bool reachedProvider() const;

    QString description() const override;

    bool operator==(const AIError& other) const
    {
        return m_case == other.m_case && m_provider == other.m_provider && m_number == other.m_number &&
               m_text == other.m_text && m_unsent == other.m_unsent;
    }

private:
    enum class Case
    {
        missingKey,
        missingModel,
        rateLimited,
        modelUnavailable,
        badRequest,
        server,
        network,
        invalidKey,
        permissionDenied,
        quotaExceeded,
        invalidResponse,
        refused,
        unusableBaseURL,
    };

    explicit AIError(Case c, AIProviderKind provider = AIProviderKind::openAI)
        : m_case(c), m_provider(provider)
    {
    }

    Case m_case;
    AIProviderKind m_provider;
    std::optional<qint64> m_number;
    std::optional<QString> m_text;
    bool m_unsent = false; // a network failure before the request was written
};

} // namespace Corvelle
