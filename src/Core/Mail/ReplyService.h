#pragma once

#include "Core/AI/AIService.h"
#include "Core/AI/AITypes.h"
#include "Core/AI/EmailPrompt.h"
#include "Core/Mail/MailTypes.h"

#include <QCoroTask>
#include <stop_token>

namespace Corvelle {

// The two writing operations on the model: drafting a reply to a message and retouching a draft.
//
// A plain value holding an AIService; copies are interchangeable and any number of calls may run at
// once. A running call keeps its own copy of the service, so the value may go away meanwhile. Stopping
// `stop` cancels the exchange (the call ends with `Cancelled`).
//
// The answer is returned as it came: an empty or cut text (see AIResponse::truncated) is the caller's
// to judge. Neither operation looks at the reply target: refusing an automatic no-reply address
// (ReplySafety) is the caller's guard and the draft creation's in Mail. Errors, unchanged: those of
// AIService::resolve (AIError::missingKey or the secret store's own error; nothing is sent then) and
// of the provider (AIError). Nothing is retried.
class ReplyService
{
public:
    explicit ReplyService(AIService ai) : m_ai(std::move(ai)) {}

    // A reply to `to` in `tone`, under the user's standing `instructions` (may be empty).
    QCoro::Task<AIResponse> draftReply(MailMessageSnapshot to, ReplyTone tone, QString instructions,
                                       AIProviderKind provider, QString model,
                                       std::stop_token stop = {}) const;
    // `draft` retouched by `transform`; the draft is framed as it is given.
    QCoro::Task<AIResponse> transformDraft(QString draft, ReplyTransform transform, AIProviderKind provider,
                                           QString model, std::stop_token stop = {}) const;

    // The requests of those two operations, framed with `boundary`: at most 8192 output tokens, no
    // effort, no JSON schema.
    static AIRequest replyRequest(const MailMessageSnapshot& to, ReplyTone tone, const QString& instructions,
                                  const QString& model, const QString& boundary);
    static AIRequest transformRequest(const QString& draft, ReplyTransform transform, const QString& model,
                                      const QString& boundary);

private:
    AIService m_ai;
};

} // namespace Corvelle
