#pragma once

namespace Corvelle {

class AnalysisCache;
class FlowModel;

// Writes into every real item of the flow that is not analysed yet (or whose analysis failed) the
// analysis the cache holds for its content, and returns how many were applied. An item whose content
// changed has another hash and finds nothing.
int applyCachedAnalyses(FlowModel& flow, AnalysisCache& cache);

} // namespace Corvelle
