#pragma once

#include "Core/AI/AIService.h"
#include "Core/AI/AITypes.h"
#include "Core/Mail/MailClassification.h"
#include "Core/Mail/MailTypes.h"
#include "Core/Models/MailCategory.h"

#include <QCoroTask>
#include <stop_token>
#include <utility>

namespace Corvelle {

// Classifies one message with the model: asks it to put the message into exactly one of the allowed
// categories, with a priority, a confidence, the message's language, a French summary and whether an
// action is required, then validates the answer.
//
// A plain value holding an AIService; copies are interchangeable and any number of calls may run at
// once. A running call keeps its own copy of the service, so the value may go away meanwhile. Stopping
// `stop` cancels the exchange (the call ends with `Cancelled`). Nothing is retried or stored.
class MailClassificationService
{
public:
    explicit MailClassificationService(AIService ai) : m_ai(std::move(ai)) {}

    // The parsed classification and the provider's answer unchanged (usage, truncation flag). The
    // answer is parsed whatever its truncation flag. Errors, unchanged: those of AIService::resolve
    // (AIError::missingKey or the secret store's own error; nothing is sent then), of the provider
    // (AIError) and of the parser (ClassificationError).
    QCoro::Task<std::pair<MailClassification, AIResponse>> classify(MailMessageSnapshot message,
                                                                    QList<MailCategory> categories,
                                                                    AIProviderKind provider, QString model,
                                                                    std::stop_token stop = {}) const;

    // The request of one classification, the message framed with `boundary`: the categories go into
    // the system text in the given order; at most 4096 output tokens, no effort, no JSON schema.
    static AIRequest request(const MailMessageSnapshot& message, const QList<MailCategory>& categories,
                             const QString& model, const QString& boundary);

private:
    static QCoro::Task<std::pair<MailClassification, AIResponse>>
    run(AIService ai, AIProviderKind provider, AIRequest request, QStringList allowed, std::stop_token stop);

    AIService m_ai;
};

} // namespace Corvelle
