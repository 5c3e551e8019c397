/*
 * Gives the priority levels their order, translated labels and integer ids, and maps an urgency to
 * a level. The mapping never yields unknown: WorkItem::priorityLevel decides that case before it
 * calls fromUrgency.
 */
#include "Core/Models/PriorityLevel.h"

#include <QCoreApplication>

namespace Corvelle::PriorityLevels {

const QList<PriorityLevel>& allCases()
{
    static const QList<PriorityLevel> cases{PriorityLevel::critical, PriorityLevel::medium,
                                            PriorityLevel::low, PriorityLevel::unknown};
    return cases;
}

QString label(PriorityLevel level)
{
    switch (level) {
    case PriorityLevel::critical:
        return QCoreApplication::translate("PriorityLevel", "Critique");
    case PriorityLevel::medium:
        return QCoreApplication::translate("PriorityLevel", "Moyenne");
    case PriorityLevel::low:
        return QCoreApplication::translate("PriorityLevel", "Faible");
    case PriorityLevel::unknown:
        return QCoreApplication::translate("PriorityLevel", "Non évaluée");
    }
    return {};
}

int id(PriorityLevel level)
{
    return static_cast<int>(level);
}

PriorityLevel fromUrgency(Urgency urgency)
{
    switch (urgency) {
    case Urgency::now:
        return PriorityLevel::critical;
    case Urgency::today:
        return PriorityLevel::medium;
    case Urgency::planned:
    case Urgency::unspecified:
        return PriorityLevel::low;
    }
    // Reached only by a value outside the enumeration, for example one produced by a cast. As the
    // switch has no default, a compiler can warn when a new urgency has no case.
    return PriorityLevel::low;
}

} // namespace Corvelle::PriorityLevels
