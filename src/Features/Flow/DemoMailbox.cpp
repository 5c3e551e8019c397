/*
 * Turns the demonstration entries into work items. items() gathers seven themed lists in a fixed
 * order, and itemOf() copies each entry, then adds what is the same for the whole set. An item's
 * id comes from its place in the joined list, so the order of the lists matters.
 */
#include "Features/Flow/DemoMailbox.h"

#include "Features/Flow/DemoMailboxEntries.h"

namespace Corvelle::DemoMailbox {

namespace {

using DemoMailboxEntries::Entry;
using DemoMailboxEntries::Org;

QString accountOf(Org org)
{
    // Any value other than agency gets the management label, a new Org value included.
    return org == Org::agency ? QStringLiteral("Lorvanne Immobilier (démo)")
                              : QStringLiteral("Castelbrune Gestion (démo)");
}

WorkItem itemOf(const Entry& entry, int rank)
{
    WorkItem item;
    // Two digits, padded with a zero: rank 1 gives demo-01, rank 50 gives demo-50.
    item.id = QStringLiteral("demo-%1").arg(rank, 2, 10, QLatin1Char('0'));
    item.account = accountOf(entry.org);
    item.folder = QStringLiteral("Réception");
    item.senderName = entry.senderName;
    item.senderAddress = entry.senderAddress;
    item.replyTo = entry.replyTo;
    item.subject = entry.subject;
    item.receivedLabel = entry.receivedLabel;
    item.body = entry.body;
    item.nature = entry.nature;
    item.action = entry.action;
    item.urgency = entry.urgency;
    item.urgencyReason = UrgencyReason{entry.explanation, entry.quote};
    item.deadline = entry.deadline;
    item.dossier.candidates = entry.dossiers;
    item.missingInfo = entry.missingInfo;
    item.uncertainty = entry.uncertainty;
    item.summary = entry.summary;
    item.state = entry.state;
    // The presence of a failure text alone decides the status; the other analysis fields are
    // copied either way.
    item.processing = entry.failure ? ProcessingStatus::failed(*entry.failure) : ProcessingStatus::analysed();
    item.threadVersion = 1;
    item.isReal = false;
    return item;
}

} // namespace

QList<WorkItem> items()
{
    using namespace DemoMailboxEntries;
    QList<Entry> entries;
    // Inserting or moving an entry renumbers those after it.
    entries << rentalApplications() << incidentsAndInvoices() << notifications() << requestsAndAppointments()
            << deadlinesAndWaiting() << doneAndOffers() << shortRequests();
    QList<WorkItem> result;
    result.reserve(entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i)
        result.append(itemOf(entries.at(i), int(i) + 1));
    return result;
}

} // namespace Corvelle::DemoMailbox
