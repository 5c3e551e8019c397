#pragma once

#include "Core/AI/AIProviderKind.h"

#include <QLatin1StringView>
#include <QStringList>
#include <QUrl>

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
inline constexpr int resourceTimeoutSeconds = 180;

// Settings keys of the API root addresses, so a user can point a vendor at a compatible server.
QString baseURLKey(AIProviderKind kind); // "ai.baseURL.openai" / "ai.baseURL.anthropic"
QUrl defaultBaseURL(AIProviderKind kind);
// The setting when it holds an absolute http(s) URL, else the vendor's public root.
QUrl baseURL(AIProviderKind kind, const Defaults& defaults);

} // namespace Vendor
} // namespace Corvelle
