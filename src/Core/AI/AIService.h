#pragma once

#include "Core/AI/AIProvider.h"
#include "Core/Security/SecretStore.h"

#include <QCoroTask>
#include <QMap>
#include <memory>
#include <stop_token>
#include <utility>

namespace Corvelle {

// The gateway of every model call: finds the vendor client of a kind and the user's key for it.
// A value: copies share the same clients and store. Keys are never cached; every call reads the store.
// Synchronous calls block on the store (a keychain call).
class AIService
{
public:
    // At most one provider of each kind: a second one throws std::logic_error (a programming error).
    AIService(QList<std::shared_ptr<const AIProvider>> providers, std::shared_ptr<SecretStore> secrets);

    // Whether a key is stored (an empty text counts); a store error answers false.
    bool hasKey(AIProviderKind kind) const;
    // Trims white space and line breaks at both ends and stores the key; store errors propagate.
    void saveKey(const QString& key, AIProviderKind kind) const;
    // The provider and its key as stored. missingKey when no provider, no key or an empty key;
    // a store read error propagates unchanged.
    std::pair<std::shared_ptr<const AIProvider>, QString> resolve(AIProviderKind kind) const;
    // One model call: resolve() for `kind`, then the provider's complete(). Errors pass on unchanged:
    // those of resolve() (nothing is sent then) and those of the provider. The running call keeps its
    // own copy of the service, so this value may go away meanwhile; `stop` goes to the provider.
    QCoro::Task<AIResponse> complete(AIProviderKind kind, AIRequest request, std::stop_token stop = {}) const;

    const std::shared_ptr<SecretStore>& secrets() const { return m_secrets; }
    std::shared_ptr<const AIProvider> provider(AIProviderKind kind) const { return m_providers.value(kind); }

private:
    static QCoro::Task<AIResponse> send(AIService ai, AIProviderKind kind, AIRequest request,
                                        std::stop_token stop);

    QMap<AIProviderKind, std::shared_ptr<const AIProvider>> m_providers;
    std::shared_ptr<SecretStore> m_secrets;
};

} // namespace Corvelle
