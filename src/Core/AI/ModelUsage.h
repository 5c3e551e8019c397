#pragma once

#include "Core/AI/AIProviderKind.h"

#include <QHashFunctions>
#include <QString>

namespace Corvelle {

// What one model call spent. `model` is the id that was requested, not the one the vendor reports;
// a token count the vendor did not report is 0.
struct ModelUsage
{
    AIProviderKind provider = AIProviderKind::openAI;
    QString model;
    qint64 input = 0;
    qint64 output = 0;

    bool operator==(const ModelUsage&) const = default;
};

inline size_t qHash(const ModelUsage& usage, size_t seed = 0)
{
    return qHashMulti(seed, int(usage.provider), usage.model, usage.input, usage.output);
}

} // namespace Corvelle
