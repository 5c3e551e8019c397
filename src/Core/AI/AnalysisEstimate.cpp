/*
 * Sizes a triage run before it is sent and prices calls already made. make() frames each item as
 * the analysis would and counts graphemes, while cost() works from recorded token counts.
 */
#include "Core/AI/AnalysisEstimate.h"

#include "Core/AI/EmailPrompt.h"
#include "Core/AI/FlowAnalysisPrompt.h"
#include "Core/AI/FlowAnalysisService.h"
#include "Core/Support/Text.h"

namespace Corvelle {

AnalysisEstimate AnalysisEstimate::make(const QList<WorkItem>& items, std::optional<AIPrice> price,
                                        int maxBody)
{
    AnalysisEstimate estimate;
    estimate.price = price;
    if (items.isEmpty())
        return estimate; // the system text is not built for nothing

    // Only the system text itself: the fields text of unstructured settings is not counted.
    const qint64 systemLength = Text::graphemeCount(FlowAnalysisPrompt::system());
    for (const WorkItem& item : items) {
        const auto snapshot =
            FlowAnalysisService::snapshot(item, FlowAnalysisService::cutBody(item.body, maxBody));
        // The system text is added for each item, because each message goes out with its own copy.
        estimate.characters +=
            systemLength + Text::graphemeCount(EmailPrompt::wrap(snapshot, Text::upperUuid()));
    }
    estimate.messages = items.size();
    // Three characters are taken as one token, rounded down: 10000 characters give 3333.
    estimate.inputTokens = estimate.characters / 3;
    estimate.outputTokensLow = 150 * estimate.messages;
    estimate.outputTokensHigh = 1200 * estimate.messages;
    return estimate;
}

std::optional<double> AnalysisEstimate::cost(const QList<ModelUsage>& usages)
{
    double total = 0;
    for (const ModelUsage& usage : usages) {
        const auto price = AIPricing::price(usage.provider, usage.model);
        if (!price)
            return std::nullopt;
        // Prices are per million tokens: 2000 in at 3 and 400 out at 15 add 0.012.
        total += (double(usage.input) * price->input + double(usage.output) * price->output) / 1'000'000.0;
    }
    return total;
}

} // namespace Corvelle
