#pragma once

#include "Core/Models/WorkItem.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The fictional messages of the demonstration mailbox and their simulated analyses, in the order of
// their ids. The texts are data, shown as they stand like any message read from Mail, never looked up
// in the translation table.
namespace Corvelle::DemoMailboxEntries {

enum class Org
{
    agency,
    management
};

// One message and its simulated analysis; everything a demonstration item does not share with the
// others. Every member has an initialiser, so that an entry names only what it sets.
struct Entry
{
    Org org = Org::agency;
    QString senderName = {};
    QString senderAddress = {};
    QString subject = {};
    QString body = {};
    QString receivedLabel = {};
    MailNature nature = MailNature::clientRequest;
    ExpectedAction action = ExpectedAction::reply;
    Urgency urgency = Urgency::unspecified;
    QString explanation = {};
    QString quote = {};
    QStringList dossiers = {};
    QString summary = {};
    std::optional<Deadline> deadline = std::nullopt;
    std::optional<QString> missingInfo = std::nullopt;
    std::optional<QString> uncertainty = std::nullopt;
    WorkState state = WorkState::toDecide;
    QString replyTo = {};
    std::optional<QString> failure = std::nullopt;
};

// The agency's three lettings and the firm's two managed residences.
inline const QString kFlat = QStringLiteral("Appartement rue des Lavandières");
inline const QString kStudio = QStringLiteral("Studio quai des Haleurs");
inline const QString kHouse = QStringLiteral("Maison chemin des Gravelles");
inline const QString kHautsPres = QStringLiteral("Résidence Les Hauts-Prés");
inline const QString kBelvedere = QStringLiteral("Résidence Le Belvédère");

// demo-01 … demo-06: rental applications, each missing one supporting document.
QList<Entry> rentalApplications();
// demo-07 … demo-14: incidents, a false urgency and supplier invoices.
QList<Entry> incidentsAndInvoices();
// demo-15 … demo-20: automatic notifications.
QList<Entry> notifications();
// demo-21 … demo-28: a portal's visit request, questions, the failed analysis, appointments.
QList<Entry> requestsAndAppointments();
// demo-29 … demo-35: administrative deadlines and correspondents who will come back.
QList<Entry> deadlinesAndWaiting();
// demo-36 … demo-42: thanks already dealt with and commercial offers.
QList<Entry> doneAndOffers();
// demo-43 … demo-50: short requests from residents and clients.
QList<Entry> shortRequests();

} // namespace Corvelle::DemoMailboxEntries
