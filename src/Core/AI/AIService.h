#pragma once

#include "Core/AI/AIProvider.h"
#include "Core/Security/SecretWorker.h"

#include <QCoroTask>
#include <QMap>
#include <memory>
#include <stop_token>
#include <utility>

namespace Corvelle {

// The gateway of every model call: finds the vendor client of a kind and the user's key for it.
// A value: copies share the same clients and key-store worker. Keys are never cached; every call reads
// the store.
//
// Every key operation is a task that reaches the store through the key-store worker (SecretWorker):
// off the window's thread, within the worker's time limit. The application hands the service its one
// worker.
class AIService
{
public:
    // At most one provider of each kind: a second one throws std::logic_error (a programming error).
    AIService(QList<std::shared_ptr<const AIProvider>> providers, std::shared_ptr<SecretWorker> keys);

    // Whether a key is stored (an empty text counts). The store's error passes on: a locked keyring
    // is not "no key".
    QCoro::Task<bool> hasKeyAsync(AIProviderKind kind) const;
    // Trims white space and line breaks at both ends and stores the key; store errors propagate.
    QCoro::Task<void> saveKeyAsync(QString key, AIProviderKind kind) const;
    // The provider and its key as stored. missingKey when no provider, no key or an empty key;
    // a store read error propagates unchanged.
    QCoro::Task<std::pair<std::shared_ptr<const AIProvider>, QString>>
    resolveAsync(AIProviderKind kind) const;
    // Deletes the vendor's key; an absent key is no error.
    QCoro::Task<void> deleteKeyAsync(AIProviderKind kind) const;

    // One model call: resolveAsync() for `kind`, then the provider's complete(). Errors pass on unchanged:
    // those of resolveAsync() (nothing is sent then) and those of the provider. The running call keeps its
    // own copy of the service, so this value may go away meanwhile; `stop` goes to the provider.
    QCoro::Task<AIResponse> complete(AIProviderKind kind, AIRequest request, std::stop_token stop = {}) const;

    // The key-store worker, shared by every copy.
    const std::shared_ptr<SecretWorker>& keyStore() const { return m_keys; }

private:
    static QCoro::Task<AIResponse> send(AIService ai, AIProviderKind kind, AIRequest request,
                                        std::stop_token stop);

    static QCoro::Task<std::pair<std::shared_ptr<const AIProvider>, QString>>
    resolveWith(std::shared_ptr<const AIProvider> provider, std::shared_ptr<SecretWorker> keys,
                AIProviderKind kind);

    QMap<AIProviderKind, std::shared_ptr<const AIProvider>> m_providers;
    std::shared_ptr<SecretWorker> m_keys;
};

} // namespace Corvelle
