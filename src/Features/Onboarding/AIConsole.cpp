/*
 * Joins a vendor's console host and a page path, each chosen from the same provider value, into
 * the key and billing addresses.
 */
#include "Features/Onboarding/AIConsole.h"

namespace Corvelle::AIConsole {

namespace {

QString consoleHost(AIProviderKind provider)
{
    switch (provider) {
    case AIProviderKind::anthropic:
        return QStringLiteral("https://console.anthropic.com");
    case AIProviderKind::openAI:
        return QStringLiteral("https://platform.openai.com");
    }
    // Both enumerators return above, so this serves a value outside them and yields a null host.
    return {};
}

} // namespace

QUrl keys(AIProviderKind provider)
{
    // Any provider other than anthropic takes the second path, here and in billing().
    const QString path = provider == AIProviderKind::anthropic ? QStringLiteral("/settings/keys")
                                                               : QStringLiteral("/api-keys");
    return QUrl(consoleHost(provider) + path);
}

QUrl billing(AIProviderKind provider)
{
    const QString path = provider == AIProviderKind::anthropic
                             ? QStringLiteral("/settings/billing")
                             : QStringLiteral("/settings/organization/billing/overview");
    return QUrl(consoleHost(provider) + path);
}

} // namespace Corvelle::AIConsole
