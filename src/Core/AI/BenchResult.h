#pragma once

#include "Core/AI/FlowAnalysis.h"
#include "Core/AI/ModelUsage.h"
#include "Core/AI/ReferenceSet.h"
#include "Core/Models/PriorityLevel.h"
#include "Core/Models/WorkItemVocabulary.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace Corvelle {

// One answered reference message of a benchmark run.
struct CaseOutcome
{
    QString id;
    QString subject;
    MailNature nature = MailNature::unclassified; // as answered
    PriorityLevel level = PriorityLevel::unknown; // from the answered urgency
    bool natureOK = false;
    bool levelOK = false;
    QString note; // "URGENCE MANQUÉE", "FAUSSE ALERTE" or empty

    bool operator==(const CaseOutcome&) const = default;
};

enum class BenchVerdict
{
    acceptable,
    insufficient
};

// "Acceptable" / "Insuffisant", looked up in the translation table.
QString benchVerdictLabel(BenchVerdict verdict);

// The score of one analysis setting over the reference set; identified by `config.label`.
struct BenchResult
{
    AnalysisConfig config;
    int total = 0; // cases taken and not cancelled
    int natureOK = 0;
    int levelOK = 0;
    int urgentExpected = 0; // answered cases marked urgent
    int urgentFound = 0;    // of those, answered now or today
    int falseAlarms = 0;    // cases not urgent answered now
    int failures = 0;
    int escalations = 0;      // cases that got a second opinion
    QList<ModelUsage> usages; // every call of the answered cases, in order
    double duration = 0;      // seconds from the setting's start to its last processed case
    QStringList errors;       // the first three failures: "<id> : <description>"
    QStringList missedUrgent; // ids
    QList<CaseOutcome> cases; // one per answered case, in case order
    std::optional<QString> cacheCheck;

    bool operator==(const BenchResult&) const = default;

    // Scores one answer: nature and level against the accepted ones, urgencies found and missed,
    // false critical alarms; appends the case's outcome.
    static void score(const FlowAnalysis& analysis, const ReferenceCase& reference, BenchResult& result);

    // None until every reference case was taken (a setting stopped early gets none); then acceptable
    // with no failure, every urgency found, no false alarm and at least 90 % of the levels right.
    std::optional<BenchVerdict> verdict() const;

    // What the answered calls cost in dollars; none when a model has no listed price.
    std::optional<double> realCost() const;
    // The real cost scaled to 1000 messages: none without a real cost, 0 before any case.
    std::optional<double> costPerThousand() const;
};

} // namespace Corvelle
