#pragma once

#include "Core/AI/AIError.h"
#include "Core/AI/AIProviderKind.h"

#include <QLatin1StringView>
#include <QStringList>
#include <QUrl>
#include <optional>

namespace Corvelle {

class Defaults;

// Every constant of the two vendors' HTTP APIs, in one place.
namespace Vendor {

namespace Anthropic {
inline constexpr QLatin1StringView defaultBaseURL{"https://api.anthropic.com/"};
inline constexpr QLatin1StringView modelsPath{"v1/models"};
inline constexpr QLatin1StringView messagesPath{"v1/messages"};
inline constexpr char keyHeader[] = "x-api-key";
inline constexpr char versionHeader[] = "anthropic-version";
inline constexpr char version[] = "2026-10-21";
inline constexpr int pageLimit = 100;
inline constexpr int maxPages = 10;
} // namespace Anthropic

namespace OpenAI {
inline constexpr QLatin1StringView defaultBaseURL{"https://api.openai.com/"};
inline constexpr QLatin1StringView modelsPath{"v1/models"};
inline constexpr QLatin1StringView responsesPath{"v1/responses"};
inline constexpr char authorizationHeader[] = "Authorization";
// Model identifiers holding one of these (exact, case-sensitive) do not produce text.
const QStringList& nonTextMarkers();
} // namespace OpenAI

inline constexpr int requestTimeoutSeconds = 60;

// Settings keys of the API root addresses, so a user can point a vendor at a compatible server.
QString baseURLKey(AIProviderKind kind); // "ai.baseURL.openai" / "ai.baseURL.anthropic"
QUrl defaultBaseURL(AIProviderKind kind);

// Whether requests carrying the key may go to `url`: an absolute https address, or a plain http one
// only to this machine (localhost, 127.0.0.0/8, ::1), so the key never crosses a network in clear.
bool isUsableBaseURL(const QUrl& url);
// Whether `host` (as QUrl::host() gives it) names this machine: localhost, 127.0.0.0/8 or ::1.
bool isThisMachine(const QString& host);

// The API root that the settings give a vendor: the vendor's public root when the setting is absent,
// the setting's address when it is usable as written (no trimming, no guessed scheme), and otherwise
// no address but the error to report for every call (AIError::unusableBaseURL naming the setting).
struct BaseAddress
{
    QUrl url;
    std::optional<AIError> problem;
};
BaseAddress baseAddress(AIProviderKind kind, const Defaults& defaults);

} // namespace Vendor

// The pages of each vendor's developer console that the onboarding and the AI settings page link to.
// Built from fixed texts, so the addresses are always valid.
namespace AIConsole {
// Where API keys are created.
QUrl keys(AIProviderKind provider);
// Billing and spending limits.
QUrl billing(AIProviderKind provider);
} // namespace AIConsole

} // namespace Corvelle
