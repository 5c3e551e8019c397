#pragma once

#include "Core/Models/PriorityLevel.h"
#include "Core/Models/WorkItem.h"
#include "Core/Models/WorkItemVocabulary.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace Corvelle {

// One fictional message of the benchmark's reference set, with the answers that count as right.
struct ReferenceCase
{
    QString id;     // "01" to "28", in set order
    QString sender; // "Name <address>", the address under the reserved .example domain
    QString subject;
    QString body;                // plain text with line feeds
    QList<MailNature> natures;   // accepted natures, at least one
    QList<PriorityLevel> levels; // accepted priority levels, at least one, never unknown
    bool urgent = false;         // must be answered with urgency now or today

    bool operator==(const ReferenceCase&) const = default;

    // The case as a real, unanalysed work item of the local folder "Référence", received one hour
    // before `now`: Mail id = the id as a decimal number, Message-ID "reference-<id>@…", body whole.
    WorkItem item(const QDateTime& now) const;
};

// The benchmark's fixed set: 28 messages of a small estate and letting agency, all invented, eight of
// them hard cases (ids 21 to 28). Compiled in; nothing in it comes from the user's mail.
namespace ReferenceSet {

// The 28 cases in id order, built once per process on first use.
const QList<ReferenceCase>& cases();

// The domain of the reference Message-IDs.
QString messageIdDomain();

} // namespace ReferenceSet

} // namespace Corvelle
