#pragma once

#include "Core/AI/AIPricing.h"
#include "Core/AI/ModelUsage.h"
#include "Core/Models/WorkItem.h"

#include <QList>
#include <optional>

namespace Corvelle {

// What a triage analysis of a set of messages is expected to send and receive, and what calls
// already made cost.
struct AnalysisEstimate
{
    qint64 messages = 0;
    // Characters sent: the system text and the framed message of each item, as the analysis sends them.
    qint64 characters = 0;
    qint64 inputTokens = 0;
    qint64 outputTokensLow = 0;
    qint64 outputTokensHigh = 0;
    // The price of the model that will be used; none when it has no listed price.
    std::optional<AIPrice> price;

    bool operator==(const AnalysisEstimate&) const = default;

    // `maxBody` is the body limit of the analysis settings (the same cut as the analysis applies).
    static AnalysisEstimate make(const QList<WorkItem>& items, std::optional<AIPrice> price, int maxBody);
    // The cost in dollars of the usages; none as soon as one usage's model has no listed price.
    static std::optional<double> cost(const QList<ModelUsage>& usages);
};

} // namespace Corvelle
