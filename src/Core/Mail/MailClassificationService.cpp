/*
 * Turns a message and a list of categories into a model request, awaits the answer and parses it.
 * `classify` prepares everything as an ordinary function and passes it by value to the static
 * coroutine `run`, which sends the request and parses the reply against the category names
 * gathered beforehand.
 */
#include "Core/Mail/MailClassificationService.h"

#include "Core/AI/EmailPrompt.h"
#include "Core/Mail/PlainRequest.h"
#include "Core/Support/Text.h"

namespace Corvelle {

namespace {

constexpr int kMaxOutputTokens = 4096;

} // namespace

AIRequest MailClassificationService::request(const MailMessageSnapshot& message,
                                             const QList<MailCategory>& categories, const QString& model,
                                             const QString& boundary)
{
    return PlainRequest::make(model, EmailPrompt::classificationSystem(categories),
                              EmailPrompt::wrap(message, boundary), kMaxOutputTokens);
}

QCoro::Task<std::pair<MailClassification, AIResponse>>
MailClassificationService::classify(MailMessageSnapshot message, QList<MailCategory> categories,
                                    AIProviderKind provider, QString model, std::stop_token stop) const
{
    // These names come from the same list as the system text, so the parser works with the
    // categories the model was offered.
    QStringList allowed;
    allowed.reserve(categories.size());
    for (const MailCategory& category : categories)
        allowed.append(category.name);
    // Every request draws its own boundary, so a message cannot close its own frame.
    AIRequest req = request(message, categories, model, Text::upperUuid());
    // Not a coroutine itself: the running call owns a copy of the service, not `this`.
    return run(m_ai, provider, std::move(req), std::move(allowed), std::move(stop));
}

QCoro::Task<std::pair<MailClassification, AIResponse>>
MailClassificationService::run(AIService ai, AIProviderKind provider, AIRequest request, QStringList allowed,
                               std::stop_token stop)
{
    AIResponse response = co_await ai.complete(provider, std::move(request), std::move(stop));
    // Parsing comes before the move below, while `response` still holds its text. An exception
    // from the parser leaves here, and the caller then gets no pair at all.
    MailClassification classification = ClassificationParser::parse(response.text, allowed);
    co_return std::pair{std::move(classification), std::move(response)};
}

} // namespace Corvelle
