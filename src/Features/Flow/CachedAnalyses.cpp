#include "Features/Flow/CachedAnalyses.h"

#include "Core/Persistence/AnalysisCache.h"
#include "Features/Flow/FlowContext.h"
#include "Features/Flow/FlowModel.h"

namespace Corvelle {

int applyCachedAnalyses(FlowModel& flow, AnalysisCache& cache)
{
    // A copy: apply() changes the items as we go.
    const QList<WorkItem> items = flow.items();
    int applied = 0;
    for (const WorkItem& item : items) {
        if (!item.isReal || item.processing.isAnalysed())
            continue;
        if (const std::optional<FlowAnalysis> analysis = cache.analysis(item.contentHash))
            applied += flow.apply(*analysis, item.id, item.contentHash) ? 1 : 0;
    }
    return applied;
}

void applyCachedAnalysesWhenReady(const FlowContext& context)
{
    if (!context.analysisCache || !context.flowModel || !context.isAlive())
        return;
    if (context.analysisCache->isReady()) {
        applyCachedAnalyses(*context.flowModel, *context.analysisCache);
        return;
    }
    // The coroutine frame keeps itself alive until it ends (a discarded task is detached); the key
    // store's answer may come long after, when the flow holds other items (they are matched by content).
    [](FlowContext context) -> QCoro::Task<void> {
        co_await context.analysisCache->ready();
        if (context.isAlive())
            applyCachedAnalyses(*context.flowModel, *context.analysisCache);
    }(context);
}

} // namespace Corvelle
