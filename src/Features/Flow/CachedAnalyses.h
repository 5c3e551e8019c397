#pragma once

namespace Corvelle {

class AnalysisCache;
class FlowModel;
struct FlowContext;

// Writes into every real item of the flow that is not analysed yet (or whose analysis failed) the
// analysis the cache holds for its content, and returns how many were applied. An item whose content
// changed has another hash and finds nothing.
int applyCachedAnalyses(FlowModel& flow, AnalysisCache& cache);

// The same for the flow and cache of `context`, never waiting on the key store: when the cache's key is
// still to come from the keyring (which may prompt, or not answer), the items show as they are and the
// cached analyses apply once the key arrives, if the application is still there. Nothing without a
// cache.
void applyCachedAnalysesWhenReady(const FlowContext& context);

} // namespace Corvelle
