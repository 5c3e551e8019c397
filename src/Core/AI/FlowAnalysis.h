#pragma once

#include "Core/AI/AIProviderKind.h"
#include "Core/AI/ModelUsage.h"
#include "Core/Models/WorkItemVocabulary.h"

#include <QHashFunctions>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace Corvelle {

// One message's triage analysis, as the parser produces it and as the analysis cache keeps it.
struct FlowAnalysis
{
    MailNature nature = MailNature::unclassified;
    ExpectedAction action = ExpectedAction::toDetermine;
    Urgency urgency = Urgency::unspecified;
    UrgencyReason reason;
    std::optional<Deadline> deadline;
    QString summary;
    std::optional<QString> missingInfo;
    // The model's own doubt followed by the parser's checking notes.
    std::optional<QString> uncertainty;
    // 0 to 1; absent when the model gave none.
    std::optional<double> confidence;

    bool operator==(const FlowAnalysis&) const = default;

    // Keys are the field names; "deadline", "missingInfo", "uncertainty" and "confidence" are left out
    // when absent. The urgency is its integer, nature and action their identifiers.
    QJsonObject toJson() const;
    // Requires nature, action, urgency, reason and summary of the right types and naming a case; the
    // other keys may be missing or null; unknown keys are ignored. Throws Json::DecodeError.
    static FlowAnalysis fromJson(const QJsonValue& value);
};

// How to analyse: provider, models, effort, schema use, body limit and the second-opinion rule.
struct AnalysisConfig
{
    QString label;
    AIProviderKind provider = AIProviderKind::openAI;
    QString model;
    std::optional<QString> effort;
    bool structured = true;
    int maxBodyCharacters = 0;
    std::optional<QString> escalationModel;
    double escalationThreshold = 0;

    bool operator==(const AnalysisConfig&) const = default;
};

inline size_t qHash(const AnalysisConfig& c, size_t seed = 0)
{
    return qHashMulti(seed, c.label, int(c.provider), c.model, c.effort.value_or(QString()),
                      c.effort.has_value(), c.structured, c.maxBodyCharacters,
                      c.escalationModel.value_or(QString()), c.escalationModel.has_value(),
                      c.escalationThreshold);
}

// The result of one analysis: the analysis kept and what each call spent, first call first.
struct AnalysisOutcome
{
    FlowAnalysis analysis;
    QList<ModelUsage> usages;
    bool escalated = false;

    bool operator==(const AnalysisOutcome&) const = default;
};

} // namespace Corvelle
