/*
 * Scores the answers of one setting and derives its verdict and cost. score() updates the counters
 * of an answered case, while the caller keeps total, failures and usages; verdict() and the cost
 * methods read both kinds, so they depend on the caller having counted each case.
 */
#include "Core/AI/BenchResult.h"

#include "Core/AI/AnalysisEstimate.h"

#include <QCoreApplication>

namespace Corvelle {

QString benchVerdictLabel(BenchVerdict verdict)
{
    switch (verdict) {
    case BenchVerdict::acceptable:
        return QCoreApplication::translate("ClassificationBench", "Acceptable");
    case BenchVerdict::insufficient:
        return QCoreApplication::translate("ClassificationBench", "Insuffisant");
    }
    // Reached only by a value outside the enumeration; with no default label, compilers can warn
    // about an unhandled verdict.
    return {};
}

void BenchResult::score(const FlowAnalysis& analysis, const ReferenceCase& reference, BenchResult& result)
{
    CaseOutcome outcome;
    outcome.id = reference.id;
    outcome.subject = reference.subject;
    outcome.nature = analysis.nature;
    outcome.level = PriorityLevels::fromUrgency(analysis.urgency);
    outcome.natureOK = reference.natures.contains(outcome.nature);
    outcome.levelOK = reference.levels.contains(outcome.level);
    if (outcome.natureOK)
        ++result.natureOK;
    if (outcome.levelOK)
        ++result.levelOK;

    // The two tests differ on purpose: "today" is enough to find an urgent case, but only "now"
    // makes a false alarm.
    const bool answeredUrgent = analysis.urgency == Urgency::now || analysis.urgency == Urgency::today;
    if (reference.urgent) {
        ++result.urgentExpected;
        if (answeredUrgent) {
            ++result.urgentFound;
        } else {
            result.missedUrgent.append(reference.id);
            outcome.note = QStringLiteral("URGENCE MANQUÉE");
        }
    } else if (analysis.urgency == Urgency::now) {
        ++result.falseAlarms;
        outcome.note = QStringLiteral("FAUSSE ALERTE");
    }
    result.cases.append(std::move(outcome));
}

std::optional<BenchVerdict> BenchResult::verdict() const
{
    if (total != ReferenceSet::cases().size())
        return std::nullopt;
    // Integer form of the 90 % rule: of 28 cases, 26 right pass (260 >= 252) and 25 fail (250).
    const bool acceptable =
        failures == 0 && urgentFound == urgentExpected && falseAlarms == 0 && levelOK * 10 >= total * 9;
    return acceptable ? BenchVerdict::acceptable : BenchVerdict::insufficient;
}

std::optional<double> BenchResult::realCost() const
{
    return AnalysisEstimate::cost(usages);
}

std::optional<double> BenchResult::costPerThousand() const
{
    const std::optional<double> cost = realCost();
    if (!cost)
        return std::nullopt;
    if (total < 1)
        return 0.0;
    // A cost of 0.056 over 28 cases gives 2 dollars per thousand.
    return *cost / total * 1000;
}

} // namespace Corvelle
