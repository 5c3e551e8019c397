/*
 * Turns a message or a draft into one model request and passes it to the AI service. The static
 * builders only assemble the request from their arguments, boundary included, so the same input
 * frames the same way; the two operations add a fresh UUID as boundary and return the service's
 * task.
 */
#include "Core/Mail/ReplyService.h"

#include "Core/Mail/PlainRequest.h"
#include "Core/Support/Text.h"

namespace Corvelle {

namespace {

// Shared by both builders: changing it moves the limit for replies and retouches alike.
constexpr int kMaxOutputTokens = 8192;

} // namespace

AIRequest ReplyService::replyRequest(const MailMessageSnapshot& to, ReplyTone tone,
                                     const QString& instructions, const QString& model,
                                     const QString& boundary)
{
    // The user's instructions go into the system text; the received message travels only as
    // untrusted content, inside the frame.
    return PlainRequest::make(model, EmailPrompt::replySystem(tone, instructions),
                              EmailPrompt::wrap(to, boundary), kMaxOutputTokens);
}

AIRequest ReplyService::transformRequest(const QString& draft, ReplyTransform transform, const QString& model,
                                         const QString& boundary)
{
    return PlainRequest::make(model, EmailPrompt::transformSystem(transform),
                              EmailPrompt::wrapDraft(draft, boundary), kMaxOutputTokens);
}

// Every request draws its own boundary, so a message or a draft cannot close its own frame.

QCoro::Task<AIResponse> ReplyService::draftReply(MailMessageSnapshot to, ReplyTone tone, QString instructions,
                                                 AIProviderKind provider, QString model,
                                                 std::stop_token stop) const
{
    // Not a coroutine: the parameters end when this returns, before the task need have finished,
    // so nothing may keep a reference to them.
    return m_ai.complete(provider, replyRequest(to, tone, instructions, model, Text::upperUuid()),
                         std::move(stop));
}

QCoro::Task<AIResponse> ReplyService::transformDraft(QString draft, ReplyTransform transform,
                                                     AIProviderKind provider, QString model,
                                                     std::stop_token stop) const
{
    return m_ai.complete(provider, transformRequest(draft, transform, model, Text::upperUuid()),
                         std::move(stop));
}

} // namespace Corvelle
