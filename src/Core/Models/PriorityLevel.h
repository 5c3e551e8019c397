#pragma once

#include "Core/Models/WorkItemVocabulary.h"

#include <QList>
#include <QString>

namespace Corvelle {

// The priority level of a work item, derived from its urgency and processing status; never stored.
// Integer identifiers in picker and bar order.
enum class PriorityLevel
{
    critical = 0,
    medium = 1,
    low = 2,
    unknown = 3
};

namespace PriorityLevels {
const QList<PriorityLevel>& allCases();
// "Critique", "Moyenne", "Faible", "Non évaluée", looked up in the translation table.
QString label(PriorityLevel level);
int id(PriorityLevel level);
// now -> critical, today -> medium, planned and unspecified -> low.
PriorityLevel fromUrgency(Urgency urgency);
} // namespace PriorityLevels

} // namespace Corvelle
