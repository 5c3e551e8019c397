#include "Core/AI/FlowAnalysisService.h"

#include "Core/AI/EmailPrompt.h"
#include "Core/AI/FlowAnalysisParser.h"
#include "Core/AI/FlowAnalysisPrompt.h"
#include "Core/Support/Text.h"

namespace Corvelle {

namespace {

constexpr int kMaxOutputTokens = 4096;
constexpr int kCutThreshold = 600;
constexpr int kTailCharacters = 500;

} // namespace

QString FlowAnalysisService::cutBody(const QString& body, int maxBodyCharacters)
{
    if (maxBodyCharacters <= kCutThreshold || Text::graphemeCount(body) <= maxBodyCharacters)
        return body;
    return Text::graphemePrefix(body, maxBodyCharacters - kTailCharacters) +
           QStringLiteral("\n[… texte coupé …]\n") + Text::graphemeSuffix(body, kTailCharacters);
}

MailMessageSnapshot FlowAnalysisService::snapshot(const WorkItem& item, const QString& body)
{
    MailMessageSnapshot s;
    s.messageID = item.id;
    s.subject = item.subject;
    s.sender = item.sender();
    s.accountName = item.account;
    s.mailboxName = item.folder;
    s.body = body;
    s.bodyWasTruncated = false; // the cut is marked inside the body
    s.selectedCount = 1;
    return s;
}

AIRequest FlowAnalysisService::request(const WorkItem& item, const AnalysisConfig& config,
                                       const QString& model, const QString& boundary)
{
    AIRequest r;
    r.model = model;
    r.system = FlowAnalysisPrompt::system();
    if (!config.structured)
        r.system += FlowAnalysisPrompt::fieldsText();
    r.untrustedContent =
        EmailPrompt::wrap(snapshot(item, cutBody(item.body, config.maxBodyCharacters)), boundary);
    r.maxOutputTokens = kMaxOutputTokens;
    r.effort = config.effort;
    if (config.structured)
        r.jsonSchema = FlowAnalysisPrompt::schema();
    r.schemaName = FlowAnalysisPrompt::schemaName();
    return r;
}

bool FlowAnalysisService::needsSecondOpinion(const FlowAnalysis& first, const AnalysisConfig& config)
{
    if (!config.escalationModel)
        return false;
    if (first.uncertainty)
        return true;
    if (first.confidence && *first.confidence < config.escalationThreshold)
        return true;
    return first.urgency == Urgency::now;
}

QCoro::Task<AnalysisOutcome> FlowAnalysisService::analyse(WorkItem item, AnalysisConfig config,
                                                          std::stop_token stop) const
{
    // Not a coroutine itself: the running analysis owns a copy of the service, not `this`.
    return run(m_ai, std::move(item), std::move(config), std::move(stop));
}

QCoro::Task<AnalysisOutcome> FlowAnalysisService::run(AIService ai, WorkItem item, AnalysisConfig config,
                                                      std::stop_token stop)
{
    CallResult first = co_await call(ai, item, config, config.model, stop);
    if (!needsSecondOpinion(first.analysis, config))
        co_return AnalysisOutcome{first.analysis, {first.usage}, false};

    CallResult second = co_await call(ai, item, config, *config.escalationModel, stop);
    co_return AnalysisOutcome{second.analysis, {first.usage, second.usage}, true};
}

QCoro::Task<FlowAnalysisService::CallResult> FlowAnalysisService::call(AIService ai, WorkItem item,
                                                                       AnalysisConfig config, QString model,
                                                                       std::stop_token stop)
{
    const AIRequest req = request(item, config, model, Text::upperUuid());
    const AIResponse response = co_await ai.complete(config.provider, req, stop);
    // Quotations are looked for in the whole body, also in a middle part the cut left out.
    FlowAnalysis analysis = FlowAnalysisParser::parse(response.text, item.body);
    co_return CallResult{std::move(analysis),
                         ModelUsage{config.provider, model, response.usage.inputTokens.value_or(0),
                                    response.usage.outputTokens.value_or(0)}};
}

} // namespace Corvelle
