#pragma once

#include "Core/AI/AIProviderKind.h"

#include <QHashFunctions>
#include <QJsonValue>
#include <QString>
#include <optional>

namespace Corvelle {

// One model call.
struct AIRequest
{
    QString model;
    QString system;
    QString untrustedContent;
    int maxOutputTokens = 0;
    std::optional<QString> effort;
    std::optional<QString> jsonSchema;
    QString schemaName;

    // `jsonSchema` parsed as JSON; present only when it is a JSON object or array at the top level.
    // A schema that does not parse is dropped silently: the request then goes out without one.
    std::optional<QJsonValue> schemaObject() const;

    bool operator==(const AIRequest&) const = default;
};

struct AIUsage
{
    std::optional<qint64> inputTokens;
    std::optional<qint64> outputTokens;
    bool operator==(const AIUsage&) const = default;
};

struct AIResponse
{
    QString text;
    QString model;
    AIProviderKind provider = AIProviderKind::openAI;
    AIUsage usage;
    bool truncated = false;
    bool operator==(const AIResponse&) const = default;
};

struct AIModelInfo
{
    QString id;
    QString displayName;
    bool operator==(const AIModelInfo&) const = default;
};

// Hashed by both fields, like its equality, so model lists can go into QSet and QHash.
inline size_t qHash(const AIModelInfo& model, size_t seed = 0) noexcept
{
    return qHashMulti(seed, model.id, model.displayName);
}

} // namespace Corvelle
