#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace Corvelle {

// The model vendor. Raw values are the identifiers stored in settings and keychain accounts.
enum class AIProviderKind
{
    openAI,
    anthropic
};

namespace AIProviderKinds {
// In declaration order: openAI, anthropic.
const QList<AIProviderKind>& allCases();
QString rawValue(AIProviderKind kind); // "openai" / "anthropic"
std::optional<AIProviderKind> fromRawValue(const QString& raw);
QString displayName(AIProviderKind kind); // "OpenAI" / "Anthropic"
// The keychain account of the provider's API key: "apikey." + raw value.
QString keyAccount(AIProviderKind kind);
} // namespace AIProviderKinds

} // namespace Corvelle
