/*
 * Pairs a vendor's client with the user's stored key and runs model calls with them. The
 * constructor fixes the clients and the key-store worker; a call then resolves both and passes the
 * key to the client. The public methods only start tasks, and those tasks hold their own shared
 * pointers or a copy of the service, so they do not depend on the object they were started from.
 */
#include "Core/AI/AIService.h"

#include "Core/AI/AIError.h"
#include "Core/Support/Text.h"

#include <stdexcept>

namespace Corvelle {

AIService::AIService(QList<std::shared_ptr<const AIProvider>> providers, std::shared_ptr<SecretWorker> keys)
    : m_keys(std::move(keys))
{
    if (!m_keys)
        throw std::logic_error("AIService: no key store");
    for (auto& provider : providers) {
        // A null entry is skipped; its kind then resolves to missingKey unless another entry
        // supplies it.
        if (!provider)
            continue;
        // One client per vendor: a second one is a wiring mistake, never a silent replacement.
        if (m_providers.contains(provider->kind()))
            throw std::logic_error("AIService: two providers of the kind " +
                                   AIProviderKinds::rawValue(provider->kind()).toStdString());
        m_providers.insert(provider->kind(), provider);
    }
}

namespace {

// The worker is taken by value so that the coroutine's frame keeps it alive until the read ends. A
// reference could dangle once the service is gone.
QCoro::Task<bool> holdsKey(std::shared_ptr<SecretWorker> keys, QString account)
{
    co_return (co_await keys->read(std::move(account))).has_value();
}

} // namespace

// Not coroutines themselves: a running call owns the worker, not `this`.
QCoro::Task<bool> AIService::hasKeyAsync(AIProviderKind kind) const
{
    return holdsKey(m_keys, AIProviderKinds::keyAccount(kind));
}

QCoro::Task<void> AIService::saveKeyAsync(QString key, AIProviderKind kind) const
{
    return m_keys->save(Text::trimWhitespaceAndNewlines(key), AIProviderKinds::keyAccount(kind));
}

QCoro::Task<std::pair<std::shared_ptr<const AIProvider>, QString>>
AIService::resolveAsync(AIProviderKind kind) const
{
    // An unknown kind yields a null pointer here, which resolveWith() turns into missingKey.
    return resolveWith(m_providers.value(kind), m_keys, kind);
}

// Static, with its arguments by value, so nothing in it refers to the service after a suspension.
// Being a coroutine, it delivers its errors when the task is awaited, not at the call. The client
// is checked first: without one the key store is not read.
QCoro::Task<std::pair<std::shared_ptr<const AIProvider>, QString>>
AIService::resolveWith(std::shared_ptr<const AIProvider> provider, std::shared_ptr<SecretWorker> keys,
                       AIProviderKind kind)
{
    if (!provider)
        throw AIError::missingKey(kind);
    const auto key = co_await keys->read(AIProviderKinds::keyAccount(kind));
    if (!key || key->isEmpty())
        throw AIError::missingKey(kind);
    co_return std::pair{provider, *key};
}

QCoro::Task<void> AIService::deleteKeyAsync(AIProviderKind kind) const
{
    return m_keys->remove(AIProviderKinds::keyAccount(kind));
}

QCoro::Task<AIResponse> AIService::complete(AIProviderKind kind, AIRequest request,
                                            std::stop_token stop) const
{
    // Not a coroutine itself: the running call owns a copy of the service, not `this`.
    return send(*this, kind, std::move(request), std::move(stop));
}

// `ai` is a copy held in the coroutine's frame. The `provider` pointer lives there too, through
// the second wait, which keeps the client alive for as long as its call runs. If resolving throws,
// complete() is never started and nothing is sent.
QCoro::Task<AIResponse> AIService::send(AIService ai, AIProviderKind kind, AIRequest request,
                                        std::stop_token stop)
{
    const auto [provider, apiKey] = co_await ai.resolveAsync(kind);
    co_return co_await provider->complete(std::move(request), apiKey, std::move(stop));
}

} // namespace Corvelle
