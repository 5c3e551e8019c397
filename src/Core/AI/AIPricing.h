#pragma once

#include "Core/AI/AIProviderKind.h"

#include <QString>
#include <optional>

namespace Corvelle {

// The price of one model, in US dollars per million tokens.
struct AIPrice
{
    double input = 0;
    double output = 0;
    // Only indicative; false for every price of the built-in table.
    bool isIndicative = false;

    bool operator==(const AIPrice&) const = default;
};

namespace AIPricing {

// The built-in price of `model` for `provider`. The id is matched exactly and per provider: an
// Anthropic id asked for OpenAI has no price.
std::optional<AIPrice> price(AIProviderKind provider, const QString& model);

} // namespace AIPricing

} // namespace Corvelle
