/*
 * Turns a vendor kind and the settings into the client that calls that vendor. The API root is
 * resolved once, when the client is made, and handed to it together with the transport. A setting
 * that cannot serve does not fail here: it gives a client whose calls each return a task that
 * throws the stored error, so callers meet the problem where they already handle a failed call.
 */
#include "Core/AI/VendorClients.h"

#include "Core/AI/AnthropicProvider.h"
#include "Core/AI/OpenAIProvider.h"
#include "Core/AI/VendorConstants.h"

namespace Corvelle {

namespace {

// The coroutines of a client that refuses every call with `problem`.
QCoro::Task<QList<AIModelInfo>> refuseListing(AIError problem)
{
    throw problem;
    // Not reached, yet this line makes the function a coroutine: without it the throw would leave
    // the plain call instead of being kept in the task and rethrown at co_await.
    co_return {};
}

QCoro::Task<void> refuseCheck(AIError problem)
{
    throw problem;
    co_return;
}

QCoro::Task<AIResponse> refuseCompletion(AIError problem)
{
    throw problem;
    co_return {};
}

// A vendor whose address setting cannot serve: every call fails with the setting's error.
class UnusableAddressClient final : public AIProvider
{
public:
    UnusableAddressClient(AIProviderKind kind, AIError problem) : m_kind(kind), m_problem(std::move(problem))
    {
    }

    AIProviderKind kind() const override { return m_kind; }
    QCoro::Task<QList<AIModelInfo>> listModels(QString, std::stop_token) const override
    {
        return refuseListing(m_problem);
    }
    QCoro::Task<void> verifyAccess(QString, std::optional<QString>, std::stop_token) const override
    {
        return refuseCheck(m_problem);
    }
    QCoro::Task<AIResponse> complete(AIRequest, QString, std::stop_token) const override
    {
        return refuseCompletion(m_problem);
    }

private:
    AIProviderKind m_kind;
    AIError m_problem;
};

} // namespace

std::shared_ptr<const AIProvider>
makeVendorClient(AIProviderKind kind, std::shared_ptr<HTTPTransport> transport, const Defaults& defaults)
{
    Vendor::BaseAddress address = Vendor::baseAddress(kind, defaults);
    if (address.problem)
        return std::make_shared<UnusableAddressClient>(kind, std::move(*address.problem));
    switch (kind) {
    case AIProviderKind::openAI:
        return std::make_shared<OpenAIProvider>(std::move(transport), std::move(address.url));
    case AIProviderKind::anthropic:
        return std::make_shared<AnthropicProvider>(std::move(transport), std::move(address.url));
    }
    // Reached only when `kind` matches neither case; the caller then holds a null pointer.
    return nullptr;
}

} // namespace Corvelle
