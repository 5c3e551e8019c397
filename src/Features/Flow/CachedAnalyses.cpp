#include "Features/Flow/CachedAnalyses.h"

#include "Core/Persistence/AnalysisCache.h"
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

} // namespace Corvelle
