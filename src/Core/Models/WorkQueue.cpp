/*
 * Sorts work items into queues and gives them their order. Membership is not stored: `contains`
 * works it out from the item's current fields at each call, so one item can match several queues
 * and leaves one as soon as its fields change. The quick reply rule relies on `replyTarget` for
 * the address it tests. `flowOrderBefore` compares two items whatever their queue and suits a
 * sort.
 */
#include "Core/Models/WorkQueue.h"

#include "Core/Mail/MailSafety.h"

#include <QCoreApplication>

namespace Corvelle {

namespace WorkQueues {

const QList<WorkQueue>& allCases()
{
    static const QList<WorkQueue> cases{WorkQueue::toProcess, WorkQueue::priority,    WorkQueue::quickReplies,
                                        WorkQueue::toVerify,  WorkQueue::draftsReady, WorkQueue::waiting,
                                        WorkQueue::noAction,  WorkQueue::done,        WorkQueue::all};
    return cases;
}

QString label(WorkQueue queue)
{
    switch (queue) {
    case WorkQueue::toProcess:
        return QCoreApplication::translate("WorkQueue", "À traiter");
    case WorkQueue::priority:
        return QCoreApplication::translate("WorkQueue", "Prioritaires");
    case WorkQueue::quickReplies:
        return QCoreApplication::translate("WorkQueue", "Réponses rapides");
    case WorkQueue::toVerify:
        return QCoreApplication::translate("WorkQueue", "À vérifier");
    case WorkQueue::draftsReady:
        return QCoreApplication::translate("WorkQueue", "Brouillons prêts");
    case WorkQueue::waiting:
        return QCoreApplication::translate("WorkQueue", "En attente");
    case WorkQueue::noAction:
        return QCoreApplication::translate("WorkQueue", "Sans action");
    case WorkQueue::done:
        return QCoreApplication::translate("WorkQueue", "Traités");
    case WorkQueue::all:
        return QCoreApplication::translate("WorkQueue", "Tous les messages");
    }
    // Reached only by a value outside the enumerators, which gets an empty label.
    return {};
}

bool contains(WorkQueue queue, const WorkItem& item)
{
    const bool toDecide = item.state == WorkState::toDecide;
    switch (queue) {
    case WorkQueue::toProcess:
        // Together with `noAction` this splits the undecided items by expected action: each is in
        // exactly one of the two.
        return toDecide && item.action != ExpectedAction::none;
    case WorkQueue::priority:
        return toDecide && item.urgency == Urgency::now;
    case WorkQueue::quickReplies:
        // The no-reply test looks at the address an answer would go to, so a no-reply sender with
        // an ordinary `replyTo` can still qualify. A failed or uncertain item is kept out here and
        // lands in `toVerify`.
        return toDecide && item.action == ExpectedAction::reply &&
               !ReplySafety::isNoReply(replyTarget(item)) && !item.processing.isFailed() &&
               item.dossier.isResolved() && !item.uncertainty.has_value();
    case WorkQueue::toVerify:
        return toDecide &&
               (item.processing.isFailed() || item.dossier.isAmbiguous() || item.uncertainty.has_value());
    case WorkQueue::draftsReady:
        return item.state == WorkState::draftReady;
    case WorkQueue::waiting:
        return item.state == WorkState::waiting;
    case WorkQueue::noAction:
        return toDecide && item.action == ExpectedAction::none;
    case WorkQueue::done:
        return item.state == WorkState::done;
    case WorkQueue::all:
        return true;
    }
    return false;
}

} // namespace WorkQueues

QString replyTarget(const WorkItem& item)
{
    return item.replyTo.isEmpty() ? item.senderAddress : item.replyTo;
}

bool flowOrderBefore(const WorkItem& a, const WorkItem& b)
{
    // Relies on `Urgency` being declared from most to least urgent.
    if (a.urgency != b.urgency)
        return a.urgency < b.urgency;
    // Comparing by date only when both sides have one and by id otherwise is not transitive once
    // dated and undated items mix (a cycle is easy to build), and sorting with such a comparison is
    // undefined. Dated items therefore come before undated ones; ties fall through to the id.
    const bool aDated = a.receivedAt.has_value();
    const bool bDated = b.receivedAt.has_value();
    // The cycle in numbers: id 1 dated Monday, id 2 undated, id 3 dated Tuesday. By id 1 comes
    // before 2 and 2 before 3, yet by date 3 comes before 1. Here the order is 3, 1, 2.
    if (aDated != bDated)
        return aDated;
    // Both flags are equal at this point, so testing one covers both dereferences.
    if (aDated && *a.receivedAt != *b.receivedAt)
        return *a.receivedAt > *b.receivedAt;
    return a.id < b.id;
}

} // namespace Corvelle
