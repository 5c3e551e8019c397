#pragma once

#include "Core/AI/AIService.h"
#include "Core/AI/AITypes.h"
#include "Core/AI/FlowAnalysis.h"
#include "Core/Mail/MailTypes.h"
#include "Core/Models/WorkItem.h"

#include <QCoroTask>
#include <stop_token>

namespace Corvelle {

// The triage analysis of one work item: builds the request (system text, the message framed as
// untrusted data, the JSON schema), sends it to the configured provider, parses and checks the answer
// and, when the configuration names a second model, asks it again for doubtful answers.
//
// A plain value holding an AIService; copies are interchangeable and any number of analyses may run
// at once. A running analysis keeps its own copy of the service, so the value may go away meanwhile.
// The service does not test for cancellation itself: `stop` goes to the provider, which ends a stopped
// call with `Cancelled`.
class FlowAnalysisService
{
public:
    explicit FlowAnalysisService(AIService ai) : m_ai(std::move(ai)) {}

    const AIService& ai() const { return m_ai; }

    // Errors, unchanged: those of AIService::resolve (AIError or the secret store's own error), of
    // the provider (AIError) and of the parser (FlowAnalysisError). A failing second opinion fails
    // the whole analysis.
    QCoro::Task<AnalysisOutcome> analyse(WorkItem item, AnalysisConfig config,
                                         std::stop_token stop = {}) const;

    // The body as sent: above `maxBodyCharacters` (when that is more than 600) the first N - 500
    // characters, a line feed, "[… texte coupé …]", a line feed and the last 500 characters.
    static QString cutBody(const QString& body, int maxBodyCharacters);
    // The frame's view of the item, with `body` as the body and no truncation line.
    static MailMessageSnapshot snapshot(const WorkItem& item, const QString& body);
    // The request of one call with `model`, framed with `boundary`.
    static AIRequest request(const WorkItem& item, const AnalysisConfig& config, const QString& model,
                             const QString& boundary);
    // Whether a first analysis asks for a second opinion under `config`.
    static bool needsSecondOpinion(const FlowAnalysis& first, const AnalysisConfig& config);

private:
    struct CallResult
    {
        FlowAnalysis analysis;
        ModelUsage usage;
    };

    static QCoro::Task<AnalysisOutcome> run(AIService ai, WorkItem item, AnalysisConfig config,
                                            std::stop_token stop);
    static QCoro::Task<CallResult> call(AIService ai, WorkItem item, AnalysisConfig config, QString model,
                                        std::stop_token stop);

    AIService m_ai;
};

} // namespace Corvelle
