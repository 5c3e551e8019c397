#pragma once

// TEMPORARY: stands in for DemoMailbox.h and DraftSimulator.h until they land; remove it then and
// include the two real headers where this one is included. Once they exist they are used instead.
#if __has_include("Features/Flow/DemoMailbox.h") && __has_include("Features/Flow/DraftSimulator.h")
#include "Features/Flow/DemoMailbox.h"
#include "Features/Flow/DraftSimulator.h"
#else
#include "Core/Models/FlowRecords.h"
#include "Core/Models/WorkItem.h"

#include <QList>
#include <QString>

namespace Corvelle {

namespace DemoMailbox {
inline QList<WorkItem> items()
{
    QList<WorkItem> items;
    for (int n = 1; n <= 50; ++n) {
        WorkItem item;
        item.id = QStringLiteral("demo-%1").arg(n, 2, 10, QLatin1Char('0'));
        item.account = QStringLiteral("Agence (démo)");
        item.folder = QStringLiteral("Réception");
        item.senderName = QStringLiteral("Camille Martin");
        item.senderAddress = QStringLiteral("camille%1@example.com").arg(n);
        item.subject = QStringLiteral("Demande %1").arg(n);
        item.summary = QStringLiteral("Résumé %1").arg(n);
        item.action = ExpectedAction::reply;
        item.urgency = Urgency::planned;
        item.processing = ProcessingStatus::analysed();
        items.append(item);
    }
    return items;
}
} // namespace DemoMailbox

namespace DraftSimulator {
inline QString draft(ReplyIntent intent, const WorkItem& item, const QString& slots)
{
    Q_UNUSED(intent);
    Q_UNUSED(slots);
    return QStringLiteral("Bonjour,\n\n« ") + item.subject + QStringLiteral(" »\n\nCordialement,");
}
} // namespace DraftSimulator

} // namespace Corvelle
#endif
