/*
 * Maps each vendor kind to its stored identifier, its display name and its keychain account. The
 * lookup from text and the account name both build on rawValue(), so changing an identifier there
 * loses touch with settings and keys already stored.
 */
#include "Core/AI/AIProviderKind.h"

namespace Corvelle::AIProviderKinds {

const QList<AIProviderKind>& allCases()
{
    static const QList<AIProviderKind> cases{AIProviderKind::openAI, AIProviderKind::anthropic};
    return cases;
}

QString rawValue(AIProviderKind kind)
{
    switch (kind) {
    case AIProviderKind::openAI:
        return QStringLiteral("openai");
    case AIProviderKind::anthropic:
        return QStringLiteral("anthropic");
    }
    return {};
}

std::optional<AIProviderKind> fromRawValue(const QString& raw)
{
    // Searches allCases(), so a kind left out of that list is never recognised. The match is
    // exact: "OpenAI" gives nullopt.
    for (AIProviderKind kind : allCases()) {
        if (rawValue(kind) == raw)
            return kind;
    }
    return std::nullopt;
}

QString displayName(AIProviderKind kind)
{
    switch (kind) {
    case AIProviderKind::openAI:
        return QStringLiteral("OpenAI");
    case AIProviderKind::anthropic:
        return QStringLiteral("Anthropic");
    }
    return {};
}

QString keyAccount(AIProviderKind kind)
{
    return QStringLiteral("apikey.") + rawValue(kind);
}

} // namespace Corvelle::AIProviderKinds
