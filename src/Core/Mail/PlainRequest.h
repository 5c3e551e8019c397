#pragma once

#include "Core/AI/AITypes.h"

// A model call that answers in free text (a classification read by its own parser, a reply, a
// retouch): no reasoning effort, no JSON schema, and the schema name "reponse", which only the
// OpenAI client sends.
namespace Corvelle::PlainRequest {

inline AIRequest make(QString model, QString system, QString untrustedContent, int maxOutputTokens)
{
    AIRequest request;
    request.model = std::move(model);
    request.system = std::move(system);
    request.untrustedContent = std::move(untrustedContent);
    request.maxOutputTokens = maxOutputTokens;
    request.schemaName = QStringLiteral("reponse");
    return request;
}

} // namespace Corvelle::PlainRequest
