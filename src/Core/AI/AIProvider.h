#pragma once

#include "Core/AI/AITypes.h"

#include <QCoroTask>
#include <QList>
#include <optional>
#include <stop_token>

namespace Corvelle {

// A model vendor's client.
//
// Every failure is an AIError, except a cancellation (the stop token was stopped: `Cancelled`) and an
// error of the JSON writer while building a body (passed on). Implementations are immutable after
// construction: any number of calls may run at once. The provider must outlive the calls it starts;
// the application keeps its providers in AIService for the life of the process.
class AIProvider
{
public:
    virtual ~AIProvider() = default;

    virtual AIProviderKind kind() const = 0;
    virtual QCoro::Task<QList<AIModelInfo>> listModels(QString apiKey, std::stop_token stop) const = 0;
    virtual QCoro::Task<void> verifyAccess(QString apiKey, std::optional<QString> model,
                                           std::stop_token stop) const = 0;
    virtual QCoro::Task<AIResponse> complete(AIRequest request, QString apiKey,
                                             std::stop_token stop) const = 0;
};

} // namespace Corvelle
