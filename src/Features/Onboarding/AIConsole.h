#pragma once

#include "Core/AI/AIProviderKind.h"

#include <QUrl>

namespace Corvelle {

// The pages of each vendor's developer console that the onboarding and the AI settings page link to.
// Built from fixed texts, so the addresses are always valid.
namespace AIConsole {
// Where API keys are created.
QUrl keys(AIProviderKind provider);
// Billing and spending limits.
QUrl billing(AIProviderKind provider);
} // namespace AIConsole

} // namespace Corvelle
