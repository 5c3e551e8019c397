/*
 * Holds the written content of the demonstration inbox: seven functions each return a list that
 * pairs French mails with a simulated analysis. Nothing is read from outside or worked out from
 * the mail, so the analysis fields stay right only if edited along with the body. Joined in the
 * order of definition, the lists have 6, 8, 6, 8, 7, 7 and 8 entries, 50 in all. An entry leaves
 * out the fields it has no value for, and Entry's defaults apply. Where a quote is given, its
 * words stand verbatim in that entry's body, and so does the second text of a deadline.
 */
#include "Features/Flow/DemoMailboxEntries.h"

namespace Corvelle::DemoMailboxEntries {

namespace {

// The line that closes every automatic notification.
QString automatic(const QString& sentence)
{
    // Here % is Qt's string builder operator: the parts are joined in one allocation when the
    // expression becomes the QString that is returned. The literal opens with two line breaks, so
    // the closing sentence forms its own paragraph and the argument needs no line break at its
    // end. For example, "Rappel." gives "Rappel.", an empty line, then the closing sentence. An
    // empty argument is not treated apart and would give a body that starts with blank lines. The
    // six bodies of notifications() pass through here, so a change of wording reaches them all at
    // once.
    return sentence % QStringLiteral("\n\nCe message est envoyé automatiquement.");
}

} // namespace

// Six rental applications that each lack one document; they become demo-01 to demo-06.
// Organisation, urgency and explanation are the same throughout, and what varies is the missing
// document. That document is named in the body, the quote, the summary and missingInfo, so
// replacing it means changing four texts. In the first entry, "le bulletin de salaire de mars"
// appears in all four. missingInfo starts with a lower-case article and has no full stop, which
// lets it read as part of a sentence. No other list sets this field, so these entries are the
// mailbox's examples of missing information.
QList<Entry> rentalApplications()
{
    // Designated initialisers must follow the order in which Entry declares its members: a new
    // entry may skip fields but not reorder them. Neither nature nor action is given here, so both
    // rest on Entry's defaults, and changing those defaults would change these six items too. Long
    // bodies are cut into adjacent literals that the compiler joins without adding anything, so
    // the space at the end of a piece is part of the text. Without the one after "Il manque" in
    // the first body, two words would run together and the quote would no longer match.
    return {
        {.org = Org::agency,
         .senderName = QStringLiteral("Claire Dumas"),
         .senderAddress = QStringLiteral("claire.dumas@example.com"),
         .subject = QStringLiteral("Candidature appartement rue des Lavandières"),
         .body =
             QStringLiteral("Bonjour,\n\nVoici mon dossier pour l'appartement rue des Lavandières. Il manque "
                            "encore le bulletin de salaire de mars, je vous l'envoie dès réception.\n\n"
                            "Bien cordialement,\nClaire Dumas"),
         .receivedLabel = QStringLiteral("Hier, 9 h 10"),
         .urgency = Urgency::today,
         .explanation = QStringLiteral("Un dossier de location incomplet bloque la candidature."),
         .quote = QStringLiteral("Il manque encore le bulletin de salaire de mars"),
         .dossiers = {kFlat},
         .summary = QStringLiteral("Dossier incomplet : il manque le bulletin de salaire de mars."),
         .missingInfo = QStringLiteral("le bulletin de salaire de mars")},
        {.org = Org::agency,
         .senderName = QStringLiteral("Mehdi Rahal"),
         .senderAddress = QStringLiteral("m.rahal@example.net"),
         .subject = QStringLiteral("Dossier pour le studio quai des Haleurs"),
         .body =
             QStringLiteral("Bonjour,\n\nJe vous transmets ma candidature pour le studio quai des Haleurs. "
                            "Je n'ai pas encore l'avis d'imposition 2025, il manque donc à mon dossier.\n\n"
                            "Cordialement,\nMehdi Rahal"),
         .receivedLabel = QStringLiteral("Hier, 10 h 11"),
         .urgency = Urgency::today,
         .explanation = QStringLiteral("Un dossier de location incomplet bloque la candidature."),
         .quote = QStringLiteral("Je n'ai pas encore l'avis d'imposition 2025"),
         .dossiers = {kStudio},
         .summary = QStringLiteral("Dossier incomplet : l'avis d'imposition 2025 manque."),
         .missingInfo = QStringLiteral("l'avis d'imposition 2025")},
        {.org = Org::agency,
         .senderName = QStringLiteral("Sophie Garnier"),
         .senderAddress = QStringLiteral("sophie.garnier@example.org"),
         .subject = QStringLiteral("Candidature maison chemin des Gravelles"),
         .body = QStringLiteral("Bonjour,\n\nVous trouverez ci-joint notre dossier pour la maison chemin des "
                                "Gravelles. Seule manque l'attestation de l'employeur, demandée lundi.\n\n"
                                "Merci d'avance,\nSophie Garnier"),
         .receivedLabel = QStringLiteral("Hier, 11 h 12"),
         .urgency = Urgency::today,
         .explanation = QStringLiteral("Un dossier de location incomplet bloque la candidature."),
         .quote = QStringLiteral("Seule manque l'attestation de l'employeur"),
         .dossiers = {kHouse},
         .summary = QStringLiteral("Dossier incomplet : l'attestation de l'employeur manque."),
         .missingInfo = QStringLiteral("l'attestation de l'employeur")},
        {.org = Org::agency,
         .senderName = QStringLiteral("Thomas Lebreton"),
         .senderAddress = QStringLiteral("t.lebreton@example.com"),
         .subject = QStringLiteral("Dossier location appartement, garant"),
         .body =
             QStringLiteral("Bonjour,\n\nJe complète mon dossier pour l'appartement avec les papiers de mon "
                            "garant. Il manque la pièce d'identité du garant, je la demande à mon père.\n\n"
                            "Cordialement,\nThomas Lebreton"),
         .receivedLabel = QStringLiteral("Hier, 12 h 13"),
         .urgency = Urgency::today,
         .explanation = QStringLiteral("Un dossier de location incomplet bloque la candidature."),
         .quote = QStringLiteral("Il manque la pièce d'identité du garant"),
         .dossiers = {kFlat},
         .summary = QStringLiteral("Dossier incomplet : la pièce d'identité du garant manque."),
         .missingInfo = QStringLiteral("la pièce d'identité du garant")},
        {.org = Org::agency,
         .senderName = QStringLiteral("Inès Carvalho"),
         .senderAddress = QStringLiteral("ines.carvalho@example.net"),
         .subject = QStringLiteral("Studio quai des Haleurs : mon dossier"),
         .body = QStringLiteral(
             "Bonjour,\n\nVoici mon dossier pour le studio, complet sauf l'avis de taxe "
             "foncière du garant, que ma mère doit retrouver.\n\nBonne journée,\nInès Carvalho"),
         .receivedLabel = QStringLiteral("Hier, 13 h 14"),
         .urgency = Urgency::today,
         .explanation = QStringLiteral("Un dossier de location incomplet bloque la candidature."),
         .quote = QStringLiteral("sauf l'avis de taxe foncière du garant"),
         .dossiers = {kStudio},
         .summary = QStringLiteral("Dossier incomplet : l'avis de taxe foncière du garant manque."),
         .missingInfo = QStringLiteral("l'avis de taxe foncière du garant")},
        {.org = Org::agency,
         .senderName = QStringLiteral("Julien Marchal"),
         .senderAddress = QStringLiteral("julien.marchal@example.org"),
         .subject = QStringLiteral("Candidature pour la maison des Gravelles"),
         .body = QStringLiteral(
             "Bonjour,\n\nJe souhaite louer la maison chemin des Gravelles et vous adresse mon "
             "dossier. Il me manque un justificatif de domicile récent, je le cherche.\n\n"
             "Cordialement,\nJulien Marchal"),
         .receivedLabel = QStringLiteral("Hier, 14 h 15"),
         .urgency = Urgency::today,
         .explanation = QStringLiteral("Un dossier de location incomplet bloque la candidature."),
         .quote = QStringLiteral("Il me manque un justificatif de domicile récent"),
         .dossiers = {kHouse},
         .summary = QStringLiteral("Dossier incomplet : il manque un justificatif de domicile récent."),
         .missingInfo = QStringLiteral("un justificatif de domicile récent")},
    };
}

// Three incidents, one advertisement and four invoices; they become demo-07 to demo-14. The
// incidents are the only entries of the mailbox at Urgency::now, so the highest level would stand
// empty without them. Each has its own ground: water on an electrical panel, a person who may be
// shut in a lift, a car park left open after break-ins. The advertisement comes right after them
// as the counterexample: its subject and body shout "URGENT", yet it sets no urgency and expects
// no action. Its quote cites that very word and its explanation says why it does not count.
QList<Entry> incidentsAndInvoices()
{
    // A Deadline here holds two texts, a short label and the words of the mail it comes from;
    // neither is a parsed date. The first invoice has "15 janvier" and "avant le 15 janvier",
    // while in the third both texts are "31 janvier 2027", because the mail states the bare date.
    // The last invoice shows the opposite case: its mail gives no due date and no building, so it
    // has no deadline, quote or urgency, but two candidate dossiers and an uncertainty that
    // explains both gaps. Each amount stands in the body and again in the summary, so change them
    // together.
    return {
        {.org = Org::management,
         .senderName = QStringLiteral("Odile Fournier"),
         .senderAddress = QStringLiteral("odile.fournier@example.com"),
         .subject = QStringLiteral("Fuite d'eau sur le tableau électrique"),
         .body =
             QStringLiteral("Bonjour,\n\nDe l'eau coule du plafond sur le tableau électrique du hall, "
                            "bâtiment B. Ça grésille, il faut intervenir tout de suite.\n\nOdile Fournier"),
         .receivedLabel = QStringLiteral("Aujourd'hui, 7 h 42"),
         .nature = MailNature::incident,
         .action = ExpectedAction::call,
         .urgency = Urgency::now,
         .explanation =
             QStringLiteral("De l'eau sur une installation électrique présente un danger immédiat."),
         .quote = QStringLiteral("De l'eau coule du plafond sur le tableau électrique du hall"),
         .dossiers = {kHautsPres},
         .summary =
             QStringLiteral("De l'eau coule sur le tableau électrique du hall B, à traiter tout de suite.")},
        {.org = Org::management,
         .senderName = QStringLiteral("Bernard Lefèvre"),
         .senderAddress = QStringLiteral("bernard.lefevre@example.net"),
         .subject = QStringLiteral("Ascenseur bloqué entre deux étages"),
         .body = QStringLiteral("Bonjour,\n\nL'ascenseur est bloqué entre le 3e et le 4e étage. J'ai entendu "
                                "frapper, quelqu'un est peut-être à l'intérieur.\n\nMerci de faire vite,\n"
                                "Bernard Lefèvre"),
         .receivedLabel = QStringLiteral("Aujourd'hui, 8 h 05"),
         .nature = MailNature::incident,
         .action = ExpectedAction::call,
         .urgency = Urgency::now,
         .explanation = QStringLiteral("Une personne est peut-être enfermée dans l'ascenseur."),
         .quote = QStringLiteral("quelqu'un est peut-être à l'intérieur"),
         .dossiers = {kBelvedere},
         .summary =
             QStringLiteral("Ascenseur bloqué entre deux étages, quelqu'un est peut-être à l'intérieur.")},
        {.org = Org::management,
         .senderName = QStringLiteral("Nadia Benali"),
         .senderAddress = QStringLiteral("nadia.benali@example.org"),
         .subject = QStringLiteral("Porte du parking restée ouverte"),
         .body =
             QStringLiteral("Bonjour,\n\nLa porte du parking reste ouverte depuis ce matin. Après les "
                            "effractions du mois dernier, il faudrait envoyer quelqu'un aujourd'hui même.\n\n"
                            "Cordialement,\nNadia Benali"),
         .receivedLabel = QStringLiteral("Aujourd'hui, 6 h 58"),
         .nature = MailNature::incident,
         .action = ExpectedAction::delegate,
         .urgency = Urgency::now,
         .explanation = QStringLiteral("Le parking reste ouvert à tous après des effractions récentes."),
         .quote = QStringLiteral("La porte du parking reste ouverte depuis ce matin"),
         .dossiers = {kHautsPres},
         .summary =
             QStringLiteral("La porte du parking reste ouverte depuis ce matin, après des effractions.")},
        {.org = Org::agency,
         .senderName = QStringLiteral("Mobilier Ardoise"),
         .senderAddress = QStringLiteral("offres@mobilier-ardoise.example"),
         .subject = QStringLiteral("URGENT : -50 % sur tout le mobilier de bureau"),
         .body = QStringLiteral(
             "URGENT ! Notre grande vente de mobilier de bureau se termine bientôt : -50 % sur "
             "les fauteuils, bureaux et rangements. Commandez vite sur notre boutique en ligne."),
         .receivedLabel = QStringLiteral("Aujourd'hui, 5 h 00"),
         .nature = MailNature::advertising,
         .action = ExpectedAction::none,
         .explanation = QStringLiteral("Le mot « URGENT » est publicitaire : le message ne demande rien."),
         .quote = QStringLiteral("URGENT !"),
         .summary = QStringLiteral("Publicité pour du mobilier de bureau à -50 %.")},
        {.org = Org::management,
         .senderName = QStringLiteral("Plomberie Vautrin"),
         .senderAddress = QStringLiteral("factures@plomberie-vautrin.example"),
         .subject = QStringLiteral("Facture F-2026-118, colonne d'eau"),
         .body = QStringLiteral(
             "Bonjour,\n\nVoici notre facture F-2026-118 de 1 240,00 € pour la réparation de la "
             "colonne d'eau, Résidence Les Hauts-Prés. Règlement à effectuer avant le 15 "
             "janvier.\n\nPlomberie Vautrin"),
         .receivedLabel = QStringLiteral("Lundi, 10 h 20"),
         .nature = MailNature::invoice,
         .action = ExpectedAction::verify,
         .urgency = Urgency::planned,
         .explanation = QStringLiteral("La facture fixe une échéance de paiement encore éloignée."),
         .quote = QStringLiteral("Règlement à effectuer avant le 15 janvier"),
         .dossiers = {kHautsPres},
         .summary = QStringLiteral("Facture F-2026-118 de 1 240,00 € pour la colonne d'eau."),
         .deadline = Deadline{QStringLiteral("15 janvier"), QStringLiteral("avant le 15 janvier")}},
        {.org = Org::management,
         .senderName = QStringLiteral("Ascenseurs Delorme"),
         .senderAddress = QStringLiteral("facturation@ascenseurs-delorme.example"),
         .subject = QStringLiteral("Facture 2026-0457, maintenance ascenseur"),
         .body = QStringLiteral(
             "Bonjour,\n\nCi-joint la facture 2026-0457 de 685,40 € pour la maintenance "
             "trimestrielle de l'ascenseur, Résidence Le Belvédère. Merci de la régler avant le "
             "20 janvier.\n\nAscenseurs Delorme"),
         .receivedLabel = QStringLiteral("Lundi, 11 h 20"),
         .nature = MailNature::invoice,
         .action = ExpectedAction::verify,
         .urgency = Urgency::planned,
         .explanation = QStringLiteral("La facture fixe une échéance de paiement encore éloignée."),
         .quote = QStringLiteral("Merci de la régler avant le 20 janvier"),
         .dossiers = {kBelvedere},
         .summary = QStringLiteral("Facture de 685,40 € pour la maintenance de l'ascenseur."),
         .deadline = Deadline{QStringLiteral("20 janvier"), QStringLiteral("avant le 20 janvier")}},
        {.org = Org::management,
         .senderName = QStringLiteral("Espaces Verts Morel"),
         .senderAddress = QStringLiteral("compta@espaces-verts-morel.example"),
         .subject = QStringLiteral("Facture EV-889, entretien des espaces verts"),
         .body = QStringLiteral(
             "Bonjour,\n\nNotre facture EV-889 de 912,00 € couvre l'entretien des espaces verts "
             "de décembre, Résidence Les Hauts-Prés. Échéance de paiement : 31 janvier 2027.\n\n"
             "Espaces Verts Morel"),
         .receivedLabel = QStringLiteral("Lundi, 12 h 20"),
         .nature = MailNature::invoice,
         .action = ExpectedAction::verify,
         .urgency = Urgency::planned,
         .explanation = QStringLiteral("La facture fixe une échéance de paiement encore éloignée."),
         .quote = QStringLiteral("Échéance de paiement : 31 janvier 2027"),
         .dossiers = {kHautsPres},
         .summary = QStringLiteral("Facture EV-889 de 912,00 € pour l'entretien des espaces verts."),
         .deadline = Deadline{QStringLiteral("31 janvier 2027"), QStringLiteral("31 janvier 2027")}},
        {.org = Org::management,
         .senderName = QStringLiteral("Nettoyage Clairval"),
         .senderAddress = QStringLiteral("contact@nettoyage-clairval.example"),
         .subject = QStringLiteral("Facture de nettoyage des parties communes"),
         .body = QStringLiteral(
             "Bonjour,\n\nVeuillez trouver ci-joint notre facture de 540,00 € pour le nettoyage "
             "des parties communes en décembre.\n\nCordialement,\nNettoyage Clairval"),
         .receivedLabel = QStringLiteral("Mardi, 15 h 02"),
         .nature = MailNature::invoice,
         .action = ExpectedAction::verify,
         .explanation = QStringLiteral("La facture n'indique aucune date d'échéance."),
         .dossiers = {kHautsPres, kBelvedere},
         .summary = QStringLiteral("Facture de 540,00 € pour le nettoyage des parties communes en décembre."),
         .uncertainty =
             QStringLiteral("La facture ne précise ni la résidence concernée ni la date d'échéance.")},
    };
}

// Six automatic messages that call for nothing; they become demo-15 to demo-20. They set no
// urgency, quote, dossier or deadline, and their action is none. The two organisations alternate,
// starting with the management firm, so both accounts receive three. Four sender addresses say not
// to reply, in three different spellings, while the calendar and the mail system use ordinary
// looking names: what marks the group as notifications is the nature given to each entry, not a
// pattern in the address. The third one has "Incident" in its subject and is still a notification,
// because its body reports the problem as solved.
QList<Entry> notifications()
{
    // One text serves as the explanation of all six entries, so an edit here changes them
    // together. QString shares its data implicitly: each entry's copy adds a reference to the same
    // characters instead of duplicating them. An entry that needs its own reason should get its
    // own literal rather than a change to this one.
    const QString noAction = QStringLiteral("Notification automatique d'information, sans action attendue.");
    // The bodies are given without their closing line, which automatic() appends; writing it here
    // as well would show it twice. The summaries restate the sentence alone and leave that line
    // out. Figures are repeated by hand: the rent report has 14 and 2 in both its body and its
    // summary. Times in the texts are relative and fixed, so the reminder of a meeting "demain à 9
    // h" reads the same on whatever day the demonstration runs. The received labels are likewise
    // plain text, one hour apart from 4 h 30 to 9 h 30.
    return {
        {.org = Org::management,
         .senderName = QStringLiteral("Banque Sorelle"),
         .senderAddress = QStringLiteral("no-reply@banque-sorelle.example"),
         .subject = QStringLiteral("Votre relevé de compte est disponible"),
         .body =
             automatic(QStringLiteral("Le relevé de décembre du compte de la copropriété est disponible dans "
                                      "votre espace client.")),
         .receivedLabel = QStringLiteral("Aujourd'hui, 4 h 30"),
         .nature = MailNature::notification,
         .action = ExpectedAction::none,
         .explanation = noAction,
         .summary = QStringLiteral("Le relevé de décembre du compte de la copropriété est disponible.")},
        {.org = Org::agency,
         .senderName = QStringLiteral("Loyers en ligne"),
         .senderAddress = QStringLiteral("noreply@loyers-en-ligne.example"),
         .subject = QStringLiteral("Récapitulatif hebdomadaire des loyers"),
         .body =
             automatic(QStringLiteral("Cette semaine, 14 loyers ont été encaissés et 2 restent en attente de "
                                      "paiement.")),
         .receivedLabel = QStringLiteral("Aujourd'hui, 5 h 30"),
         .nature = MailNature::notification,
         .action = ExpectedAction::none,
         .explanation = noAction,
         .summary = QStringLiteral("14 loyers encaissés cette semaine, 2 encore en attente de paiement.")},
        {.org = Org::management,
         .senderName = QStringLiteral("Service client Hydralis"),
         .senderAddress = QStringLiteral("ne-pas-repondre@hydralis.example"),
         .subject = QStringLiteral("Incident résolu sur votre réseau d'eau"),
         .body =
             automatic(QStringLiteral("L'incident de pression signalé sur le réseau d'eau de la Résidence Le "
                                      "Belvédère est résolu.")),
         .receivedLabel = QStringLiteral("Aujourd'hui, 6 h 30"),
         .nature = MailNature::notification,
         .action = ExpectedAction::none,
         .explanation = noAction,
         .summary = QStringLiteral("L'incident de pression sur le réseau d'eau du Belvédère est résolu.")},
        {.org = Org::agency,
         .senderName = QStringLiteral("Agenda Lorvanne"),
         .senderAddress = QStringLiteral("agenda@lorvanne.example"),
         .subject = QStringLiteral("Rappel : réunion d'équipe demain à 9 h"),
         .body =
             automatic(QStringLiteral("Rappel : la réunion d'équipe de l'agence a lieu demain à 9 h en salle "
                                      "de réunion.")),
         .receivedLabel = QStringLiteral("Aujourd'hui, 7 h 30"),
         .nature = MailNature::notification,
         .action = ExpectedAction::none,
         .explanation = noAction,
         .summary = QStringLiteral("La réunion d'équipe de l'agence a lieu demain à 9 h.")},
        {.org = Org::management,
         .senderName = QStringLiteral("SignaturePro"),
         .senderAddress = QStringLiteral("noreply@signaturepro.example"),
         .subject = QStringLiteral("Document signé : contrat de maintenance"),
         .body =
             automatic(QStringLiteral("Le contrat de maintenance des portes de garage a été signé par toutes "
                                      "les parties.")),
         .receivedLabel = QStringLiteral("Aujourd'hui, 8 h 30"),
         .nature = MailNature::notification,
         .action = ExpectedAction::none,
         .explanation = noAction,
         .summary = QStringLiteral("Le contrat de maintenance des portes de garage est signé.")},
        {.org = Org::agency,
         .senderName = QStringLiteral("Système de messagerie"),
         .senderAddress = QStringLiteral("mailer-daemon@lorvanne.example"),
         .subject = QStringLiteral("Message non distribué : relance locataire"),
         .body = automatic(
             QStringLiteral("Votre message à l'adresse ancien.locataire@example.com n'a pas pu être "
                            "distribué.")),
         .receivedLabel = QStringLiteral("Aujourd'hui, 9 h 30"),
         .nature = MailNature::notification,
         .action = ExpectedAction::none,
         .explanation = noAction,
         .summary = QStringLiteral("Un message à un ancien locataire n'a pas pu être distribué.")},
    };
}

// Eight requests that become demo-21 to demo-28. The first four hold special cases: a reply
// address that differs from the sender, two possible dossiers for one sender, a mail that does not
// say which property it means, and an analysis that failed. The other four are appointments that
// differ in how firmly they fix a time, from a given day to a yearly service with no date. The
// failed entry is the only one in the mailbox to set failure, and the first entry the only one to
// set replyTo; removing either takes its case out of the demonstration.
QList<Entry> requestsAndAppointments()
{
    // The portal writes from a no-reply address, so the visitor's own address goes into replyTo,
    // in the form of a name followed by the address in angle brackets; senderAddress holds a bare
    // address. The failed entry has no summary, explanation, quote or urgency, since no analysis
    // gave any, but it does set nature, action and a dossier, and itemOf() copies those whatever
    // the status. Its failure text is the reason passed to ProcessingStatus::failed. "Avant la fin
    // du mois" is kept as a quote and an uncertainty rather than as a deadline, whereas "le 12
    // janvier" gives one.
    return {
        {.org = Org::agency,
         .senderName = QStringLiteral("Portail Habitéo"),
         .senderAddress = QStringLiteral("ne-pas-repondre@habiteo.example"),
         .subject = QStringLiteral("Demande de visite : studio quai des Haleurs"),
         .body = QStringLiteral("Lucas Perrin souhaite visiter le studio quai des Haleurs cette semaine, de "
                                "préférence jeudi en fin de journée. Répondez à ce message pour joindre "
                                "directement cette personne."),
         .receivedLabel = QStringLiteral("Aujourd'hui, 9 h 14"),
         .nature = MailNature::appointment,
         .urgency = Urgency::today,
         .explanation = QStringLiteral("La visite est souhaitée dans les jours qui viennent."),
         .quote = QStringLiteral("de préférence jeudi en fin de journée"),
         .dossiers = {kStudio},
         .summary =
             QStringLiteral("Lucas Perrin veut visiter le studio quai des Haleurs, jeudi en fin de journée."),
         .replyTo = QStringLiteral("Lucas Perrin <lucas.perrin@example.com>")},
        {.org = Org::management,
         .senderName = QStringLiteral("Gérard Morvan"),
         .senderAddress = QStringLiteral("gerard.morvan@example.net"),
         .subject = QStringLiteral("Question sur la régularisation des charges"),
         .body = QStringLiteral(
             "Bonjour,\n\nJe ne comprends pas la régularisation de charges reçue ce mois-ci : le "
             "montant a doublé par rapport à l'an dernier. Pouvez-vous m'expliquer ?\n\n"
             "Cordialement,\nGérard Morvan"),
         .receivedLabel = QStringLiteral("Mardi, 11 h 40"),
         .urgency = Urgency::planned,
         .explanation = QStringLiteral("Une demande d'explication sans échéance particulière."),
         .dossiers = {QStringLiteral("Morvan — Résidence Les Hauts-Prés, lot 14"),
                      QStringLiteral("Morvan — Résidence Le Belvédère, lot 3")},
         .summary = QStringLiteral("M. Morvan conteste le doublement de sa régularisation de charges.")},
        {.org = Org::agency,
         .senderName = QStringLiteral("Élodie Vasseur"),
         .senderAddress = QStringLiteral("elodie.vasseur@example.org"),
         .subject = QStringLiteral("Suite à ma visite de la semaine dernière"),
         .body = QStringLiteral(
             "Bonjour,\n\nSuite à ma visite de la semaine dernière, le bien m'intéresse toujours. "
             "Est-il encore disponible ?\n\nBien à vous,\nÉlodie Vasseur"),
         .receivedLabel = QStringLiteral("Lundi, 17 h 22"),
         .explanation = QStringLiteral("La prospecte n'indique aucun délai."),
         .dossiers = {kFlat, kHouse},
         .summary = QStringLiteral("Une prospecte demande si le bien visité la semaine dernière est libre."),
         .uncertainty = QStringLiteral("Le message ne dit pas quel bien la prospecte a visité.")},
        {.org = Org::management,
         .senderName = QStringLiteral("Conseil syndical Les Hauts-Prés"),
         .senderAddress = QStringLiteral("conseil.hautspres@example.com"),
         .subject = QStringLiteral("Procès-verbal de l'assemblée générale"),
         .body =
             QStringLiteral("Bonjour,\n\nVoici le procès-verbal de l'assemblée générale du 4 décembre et ses "
                            "annexes : budget, devis de ravalement et feuille de présence.\n\n"
                            "Pour le conseil syndical,\nAnne Rivière"),
         .receivedLabel = QStringLiteral("Hier, 21 h 03"),
         .nature = MailNature::administrative,
         .action = ExpectedAction::verify,
         .dossiers = {kHautsPres},
         .failure = QStringLiteral("Analyse simulée en échec : contenu trop long pour la démonstration")},
        {.org = Org::agency,
         .senderName = QStringLiteral("Paul Girard"),
         .senderAddress = QStringLiteral("paul.girard@example.com"),
         .subject = QStringLiteral("Visite de la maison chemin des Gravelles"),
         .body = QStringLiteral("Bonjour,\n\nJe souhaiterais visiter la maison chemin des Gravelles. Je suis "
                                "disponible la semaine prochaine, plutôt en matinée.\n\nMerci,\nPaul Girard"),
         .receivedLabel = QStringLiteral("Lundi, 9 h 05"),
         .nature = MailNature::appointment,
         .urgency = Urgency::planned,
         .explanation = QStringLiteral("La visite est souhaitée la semaine prochaine, sans urgence."),
         .quote = QStringLiteral("Je suis disponible la semaine prochaine"),
         .dossiers = {kHouse},
         .summary =
             QStringLiteral("Paul Girard souhaite visiter la maison la semaine prochaine, en matinée.")},
        {.org = Org::agency,
         .senderName = QStringLiteral("Amandine Roux"),
         .senderAddress = QStringLiteral("amandine.roux@example.net"),
         .subject = QStringLiteral("État des lieux de sortie le 12 janvier"),
         .body = QStringLiteral(
             "Bonjour,\n\nJe quitte l'appartement rue des Lavandières et souhaite fixer l'état "
             "des lieux de sortie le 12 janvier. Pouvez-vous me confirmer l'heure ?\n\n"
             "Cordialement,\nAmandine Roux"),
         .receivedLabel = QStringLiteral("Lundi, 10 h 05"),
         .nature = MailNature::appointment,
         .urgency = Urgency::today,
         .explanation = QStringLiteral("La date approche et la locataire attend une confirmation."),
         .quote = QStringLiteral("Pouvez-vous me confirmer l'heure ?"),
         .dossiers = {kFlat},
         .summary = QStringLiteral("État des lieux de sortie souhaité le 12 janvier, heure à confirmer."),
         .deadline = Deadline{QStringLiteral("12 janvier"),
                              QStringLiteral("l'état des lieux de sortie le 12 janvier")}},
        {.org = Org::agency,
         .senderName = QStringLiteral("Marc Delaunay"),
         .senderAddress = QStringLiteral("marc.delaunay@example.org"),
         .subject = QStringLiteral("Estimation de la maison chemin des Gravelles"),
         .body = QStringLiteral(
             "Bonjour,\n\nPropriétaire de la maison chemin des Gravelles, je souhaite la faire "
             "estimer avant la fin du mois. Quand pourriez-vous passer ?\n\n"
             "Cordialement,\nMarc Delaunay"),
         .receivedLabel = QStringLiteral("Lundi, 11 h 05"),
         .nature = MailNature::appointment,
         .urgency = Urgency::planned,
         .explanation = QStringLiteral("L'estimation est attendue dans le mois, sans date fixe."),
         .quote = QStringLiteral("avant la fin du mois"),
         .dossiers = {kHouse},
         .summary = QStringLiteral("Le propriétaire de la maison veut une estimation avant la fin du mois."),
         .uncertainty = QStringLiteral("« Avant la fin du mois » ne fixe pas de date précise.")},
        {.org = Org::agency,
         .senderName = QStringLiteral("Hélène Bouvier"),
         .senderAddress = QStringLiteral("helene.bouvier@example.com"),
         .subject = QStringLiteral("Entretien annuel de la chaudière"),
         .body = QStringLiteral(
             "Bonjour,\n\nL'entretien annuel de la chaudière de l'appartement est à prévoir. Je "
             "suis présente les mardis et jeudis après-midi.\n\nBonne journée,\nHélène Bouvier"),
         .receivedLabel = QStringLiteral("Lundi, 12 h 05"),
         .nature = MailNature::appointment,
         .urgency = Urgency::planned,
         .explanation = QStringLiteral("Un entretien annuel se planifie sans urgence."),
         .quote = QStringLiteral("L'entretien annuel de la chaudière de l'appartement est à prévoir"),
         .dossiers = {kFlat},
         .summary =
             QStringLiteral("Entretien de la chaudière à planifier, un mardi ou un jeudi après-midi.")},
    };
}

// Three mails that set a date or a time limit, then four where someone else has to act first; they
// become demo-29 to demo-35. In the first group the urgency follows the distance of the deadline:
// five days counted from the message gives today, while 2 February and 25 January are described as
// still far off and give planned. The five-day limit is written "5 jours après réception" instead
// of a calendar date, because the received label, "Mercredi, 10 h 00", names a weekday without a
// date and leaves nothing to count from.
QList<Entry> deadlinesAndWaiting()
{
    // The last four entries set both ExpectedAction::wait and WorkState::waiting. The two are
    // separate fields that itemOf() copies as they are, so neither follows from the other and a
    // new waiting entry has to give both. Their mails do mention times, such as "lundi", "sous
    // huitaine" or "d'ici trois semaines", but these are promises made by the sender, so they
    // appear in the quote or the summary and not as a deadline. The accountant's mail uses a
    // literal dossier name because it concerns the firm's own accounts and not one of the shared
    // buildings or properties.
    return {
        {.org = Org::management,
         .senderName = QStringLiteral("Assurances Mirabelle"),
         .senderAddress = QStringLiteral("sinistres@assurances-mirabelle.example"),
         .subject = QStringLiteral("Sinistre 2026-7781 : pièces à fournir"),
         .body = QStringLiteral(
             "Bonjour,\n\nPour le sinistre 2026-7781 (dégât des eaux, Résidence Les Hauts-Prés), "
             "merci de nous adresser les factures et les photos sous cinq jours à compter de ce "
             "message.\n\nService sinistres"),
         .receivedLabel = QStringLiteral("Mercredi, 10 h 00"),
         .nature = MailNature::administrative,
         .action = ExpectedAction::verify,
         .urgency = Urgency::today,
         .explanation = QStringLiteral("Le délai de cinq jours court depuis la réception du message."),
         .quote = QStringLiteral("merci de nous adresser les factures et les photos"),
         .dossiers = {kHautsPres},
         .summary = QStringLiteral("L'assureur attend les factures et les photos du dégât des eaux."),
         .deadline = Deadline{QStringLiteral("5 jours après réception"),
                              QStringLiteral("sous cinq jours à compter de ce message")}},
        {.org = Org::management,
         .senderName = QStringLiteral("Façades Berthier"),
         .senderAddress = QStringLiteral("chantiers@facades-berthier.example"),
         .subject = QStringLiteral("Rappel : ravalement de façade au Belvédère"),
         .body = QStringLiteral(
             "Bonjour,\n\nNous vous rappelons que le ravalement de la façade de la Résidence Le "
             "Belvédère débute le 2 février. Merci d'en informer les résidents.\n\n"
             "Cordialement,\nFaçades Berthier"),
         .receivedLabel = QStringLiteral("Mercredi, 11 h 00"),
         .nature = MailNature::administrative,
         .action = ExpectedAction::verify,
         .urgency = Urgency::planned,
         .explanation = QStringLiteral("Les résidents sont à prévenir avant un chantier encore éloigné."),
         .quote = QStringLiteral("Merci d'en informer les résidents"),
         .dossiers = {kBelvedere},
         .summary = QStringLiteral("Le ravalement de façade du Belvédère débute le 2 février."),
         .deadline = Deadline{QStringLiteral("2 février"), QStringLiteral("débute le 2 février")}},
        {.org = Org::management,
         .senderName = QStringLiteral("Cabinet Aubriot"),
         .senderAddress = QStringLiteral("contact@aubriot-expertise.example"),
         .subject = QStringLiteral("Clôture annuelle : documents à transmettre"),
         .body = QStringLiteral(
             "Bonjour,\n\nPour la clôture de l'exercice, merci de nous transmettre les relevés "
             "bancaires et les factures fournisseurs avant le 25 janvier.\n\n"
             "Bien cordialement,\nCabinet Aubriot"),
         .receivedLabel = QStringLiteral("Mercredi, 12 h 00"),
         .nature = MailNature::administrative,
         .action = ExpectedAction::verify,
         .urgency = Urgency::planned,
         .explanation = QStringLiteral("Les pièces sont attendues à une date encore éloignée."),
         .quote =
             QStringLiteral("merci de nous transmettre les relevés bancaires et les factures fournisseurs"),
         .dossiers = {QStringLiteral("Comptabilité du cabinet")},
         .summary = QStringLiteral("Le comptable attend relevés et factures pour la clôture de l'exercice."),
         .deadline = Deadline{QStringLiteral("25 janvier"), QStringLiteral("avant le 25 janvier")}},
        {.org = Org::agency,
         .senderName = QStringLiteral("Romain Chevalier"),
         .senderAddress = QStringLiteral("romain.chevalier@example.net"),
         .subject = QStringLiteral("Travaux du studio : devis en attente"),
         .body = QStringLiteral(
             "Bonjour,\n\nJ'attends encore le devis du peintre pour le studio quai des Haleurs. "
             "Je reviens vers vous dès que je l'ai reçu.\n\nCordialement,\nRomain Chevalier"),
         .receivedLabel = QStringLiteral("Vendredi, 9 h 10"),
         .action = ExpectedAction::wait,
         .urgency = Urgency::planned,
         .explanation = QStringLiteral("Le propriétaire reviendra vers l'agence avec le devis."),
         .quote = QStringLiteral("Je reviens vers vous dès que je l'ai reçu"),
         .dossiers = {kStudio},
         .summary = QStringLiteral("Le propriétaire attend le devis du peintre pour le studio."),
         .state = WorkState::waiting},
        {.org = Org::agency,
         .senderName = QStringLiteral("Laura Mercier"),
         .senderAddress = QStringLiteral("laura.mercier@example.com"),
         .subject = QStringLiteral("Maison des Gravelles : réponse lundi"),
         .body = QStringLiteral(
             "Bonjour,\n\nNous hésitons encore pour la maison chemin des Gravelles : je dois en "
             "parler avec mon mari et je vous rappelle lundi.\n\nBonne soirée,\nLaura Mercier"),
         .receivedLabel = QStringLiteral("Vendredi, 10 h 10"),
         .action = ExpectedAction::wait,
         .urgency = Urgency::planned,
         .explanation = QStringLiteral("La candidate rappellera après en avoir parlé à son mari."),
         .quote = QStringLiteral("je vous rappelle lundi"),
         .dossiers = {kHouse},
         .summary = QStringLiteral("La candidate consulte son mari et rappelle lundi pour la maison."),
         .state = WorkState::waiting},
        {.org = Org::management,
         .senderName = QStringLiteral("Menuiserie Pélissier"),
         .senderAddress = QStringLiteral("atelier@menuiserie-pelissier.example"),
         .subject = QStringLiteral("Intervention fenêtres du hall à confirmer"),
         .body = QStringLiteral(
             "Bonjour,\n\nNous devons confirmer la date d'intervention sur les fenêtres du hall "
             "avec notre équipe. Nous revenons vers vous sous huitaine.\n\n"
             "Menuiserie Pélissier"),
         .receivedLabel = QStringLiteral("Vendredi, 11 h 10"),
         .nature = MailNature::administrative,
         .action = ExpectedAction::wait,
         .urgency = Urgency::planned,
         .explanation = QStringLiteral("L'entreprise doit d'abord confirmer sa date d'intervention."),
         .quote = QStringLiteral("Nous revenons vers vous sous huitaine"),
         .dossiers = {kHautsPres},
         .summary =
             QStringLiteral("La menuiserie confirmera sous huitaine la date des travaux aux fenêtres."),
         .state = WorkState::waiting},
        {.org = Org::management,
         .senderName = QStringLiteral("Crédit Hestia"),
         .senderAddress = QStringLiteral("credit.copro@hestia-finance.example"),
         .subject = QStringLiteral("Prêt travaux de toiture : dossier à l'étude"),
         .body = QStringLiteral(
             "Bonjour,\n\nVotre demande de prêt pour les travaux de toiture de la Résidence Le "
             "Belvédère est à l'étude. Nous vous répondrons d'ici trois semaines.\n\n"
             "Crédit Hestia"),
         .receivedLabel = QStringLiteral("Vendredi, 12 h 10"),
         .nature = MailNature::administrative,
         .action = ExpectedAction::wait,
         .urgency = Urgency::planned,
         .explanation = QStringLiteral("La banque donnera sa réponse dans quelques semaines."),
         .quote = QStringLiteral("Nous vous répondrons d'ici trois semaines"),
         .dossiers = {kBelvedere},
         .summary = QStringLiteral(
             "Le prêt pour la toiture du Belvédère est à l'étude, réponse sous trois semaines."),
         .state = WorkState::waiting},
    };
}

// Three messages already dealt with and four commercial offers; they become demo-36 to demo-42.
// Both groups expect no action, but only the first sets WorkState::done: having nothing to do and
// being finished are kept apart, and the offers rest on Entry's default state. These three are the
// mailbox's only done items, so changing their state would leave that state without an example.
// The group also splits by organisation, with the finished messages at the management firm and the
// offers at the agency. None of the seven sets an urgency, a quote or a deadline.
QList<Entry> doneAndOffers()
{
    // Shared by the three finished messages: a thank-you, a payment notice and an acknowledgement
    // of receipt. Each tells something and asks for nothing, which is why one reason fits all
    // three.
    const QString information = QStringLiteral("Message d'information, aucune suite à donner.");
    // Shared by the four offers below. The advertisement in incidentsAndInvoices() does not use it
    // and has its own explanation, because there the reason has to deal with the word "URGENT".
    const QString promotion = QStringLiteral("Offre commerciale, sans demande ni échéance.");
    // The finished messages each name one building as their dossier, while the offers have none,
    // since they concern no property or building that is managed. Two offers do contain dates, a
    // fair "du 3 au 5 mars" and an enrolment "avant la fin du mois"; they are not turned into
    // deadlines, in line with the shared explanation that says there is neither request nor due
    // date. The offers also differ in form from the letters: their bodies have no greeting and no
    // signature, so the sender is known from senderName alone.
    return {
        {.org = Org::management,
         .senderName = QStringLiteral("Yvette Marchand"),
         .senderAddress = QStringLiteral("yvette.marchand@example.org"),
         .subject = QStringLiteral("Merci pour la réparation de l'interphone"),
         .body =
             QStringLiteral("Bonjour,\n\nMerci pour la réparation rapide de l'interphone, tout fonctionne à "
                            "nouveau.\n\nBien à vous,\nYvette Marchand"),
         .receivedLabel = QStringLiteral("Jeudi, 9 h 30"),
         .action = ExpectedAction::none,
         .explanation = information,
         .dossiers = {kHautsPres},
         .summary = QStringLiteral("Une résidente remercie pour la réparation de l'interphone."),
         .state = WorkState::done},
        {.org = Org::management,
         .senderName = QStringLiteral("Karim Haddad"),
         .senderAddress = QStringLiteral("karim.haddad@example.com"),
         .subject = QStringLiteral("Appel de fonds réglé par virement"),
         .body =
             QStringLiteral("Bonjour,\n\nJe vous informe que j'ai réglé l'appel de fonds du trimestre par "
                            "virement ce matin.\n\nCordialement,\nKarim Haddad"),
         .receivedLabel = QStringLiteral("Jeudi, 10 h 30"),
         .action = ExpectedAction::none,
         .explanation = information,
         .dossiers = {kBelvedere},
         .summary = QStringLiteral("M. Haddad a réglé l'appel de fonds du trimestre par virement."),
         .state = WorkState::done},
        {.org = Org::management,
         .senderName = QStringLiteral("Chantal Lemaire"),
         .senderAddress = QStringLiteral("chantal.lemaire@example.net"),
         .subject = QStringLiteral("Règlement de copropriété bien reçu"),
         .body = QStringLiteral(
             "Bonjour,\n\nMerci pour l'envoi du règlement de copropriété, je l'ai bien reçu.\n\n"
             "Chantal Lemaire"),
         .receivedLabel = QStringLiteral("Jeudi, 11 h 30"),
         .action = ExpectedAction::none,
         .explanation = information,
         .dossiers = {kHautsPres},
         .summary = QStringLiteral("Mme Lemaire a bien reçu le règlement de copropriété."),
         .state = WorkState::done},
        {.org = Org::agency,
         .senderName = QStringLiteral("GérImmo"),
         .senderAddress = QStringLiteral("info@gerimmo.example"),
         .subject = QStringLiteral("Gérez vos locations en un clic"),
         .body =
             QStringLiteral("Découvrez GérImmo, le logiciel de gestion locative pensé pour les agences : "
                            "quittances, relances et états des lieux dans un seul outil. Essai gratuit de 30 "
                            "jours."),
         .receivedLabel = QStringLiteral("Mardi, 7 h 45"),
         .nature = MailNature::advertising,
         .action = ExpectedAction::none,
         .explanation = promotion,
         .summary = QStringLiteral("Publicité pour un logiciel de gestion locative.")},
        {.org = Org::agency,
         .senderName = QStringLiteral("Salon pro de l'habitat"),
         .senderAddress = QStringLiteral("invitations@salon-habitat-pro.example"),
         .subject = QStringLiteral("Votre badge gratuit pour le salon"),
         .body = QStringLiteral(
             "Le Salon professionnel de l'habitat ouvre ses portes du 3 au 5 mars. Réservez dès "
             "maintenant votre badge gratuit et rencontrez plus de 200 exposants."),
         .receivedLabel = QStringLiteral("Mardi, 8 h 45"),
         .nature = MailNature::advertising,
         .action = ExpectedAction::none,
         .explanation = promotion,
         .summary = QStringLiteral("Invitation à un salon professionnel de l'habitat du 3 au 5 mars.")},
        {.org = Org::agency,
         .senderName = QStringLiteral("Formations Immo Plus"),
         .senderAddress = QStringLiteral("contact@immoplus-formation.example"),
         .subject = QStringLiteral("Formation gestion locative : places limitées"),
         .body = QStringLiteral(
             "Formation de deux jours en gestion locative pour les agents immobiliers, éligible "
             "au financement professionnel. Inscrivez-vous avant la fin du mois."),
         .receivedLabel = QStringLiteral("Mardi, 9 h 45"),
         .nature = MailNature::advertising,
         .action = ExpectedAction::none,
         .explanation = promotion,
         .summary = QStringLiteral("Publicité pour une formation de deux jours en gestion locative.")},
        {.org = Org::agency,
         .senderName = QStringLiteral("Imprimerie Fabrègue"),
         .senderAddress = QStringLiteral("commandes@imprimerie-fabregue.example"),
         .subject = QStringLiteral("Vos cartes de visite à prix réduit"),
         .body = QStringLiteral(
             "Cartes de visite, flyers et panneaux « À louer » : profitez de 20 % de remise sur "
             "votre première commande d'impression professionnelle."),
         .receivedLabel = QStringLiteral("Mardi, 10 h 45"),
         .nature = MailNature::advertising,
         .action = ExpectedAction::none,
         .explanation = promotion,
         .summary = QStringLiteral("Publicité d'un imprimeur : 20 % de remise sur une première commande.")},
    };
}

// Eight short mails with one plain request or piece of news each; they become demo-43 to demo-50
// and close the mailbox. The organisations alternate, starting with the management firm, so each
// account gets four. Seven are planned; the fifth, about bulky waste, is at today because access
// to the bins is blocked for all residents. Like the rental applications, these entries give
// neither nature nor action and rely on Entry's defaults. As this list is joined last, an entry
// added at its end takes the next number, 51, and leaves the existing ids as they are.
QList<Entry> shortRequests()
{
    // Each quote is the passage that supports the explanation next to it, not simply the start of
    // the mail: for the noise complaint it is "tous les soirs après minuit depuis deux semaines",
    // which shows a lasting nuisance. A quote taken from the middle of a sentence keeps its
    // lower-case first letter, as in "je suis prêt à faire une offre d'achat", so that it still
    // matches the body character for character. Each entry has exactly one dossier, a rental
    // property for the agency or a building for the management firm. The received labels run from
    // "Hier, 13 h 10" to "Hier, 20 h 17".
    return {
        {.org = Org::management,
         .senderName = QStringLiteral("Jean-Luc Perret"),
         .senderAddress = QStringLiteral("jl.perret@example.net"),
         .subject = QStringLiteral("Bruit répété au-dessus de chez moi"),
         .body = QStringLiteral(
             "Bonjour,\n\nMon voisin du dessus fait du bruit tous les soirs après minuit depuis "
             "deux semaines. Pouvez-vous lui rappeler le règlement ?\n\nMerci,\nJean-Luc Perret"),
         .receivedLabel = QStringLiteral("Hier, 13 h 10"),
         .urgency = Urgency::planned,
         .explanation = QStringLiteral("Une nuisance durable, sans danger immédiat."),
         .quote = QStringLiteral("tous les soirs après minuit depuis deux semaines"),
         .dossiers = {kBelvedere},
         .summary = QStringLiteral("Un résident se plaint du bruit de son voisin du dessus après minuit.")},
        {.org = Org::agency,
         .senderName = QStringLiteral("Fanny Collin"),
         .senderAddress = QStringLiteral("fanny.collin@example.org"),
         .subject = QStringLiteral("Demande d'attestation de loyer"),
         .body =
             QStringLiteral("Bonjour,\n\nPourriez-vous m'envoyer une attestation de loyer pour mon dossier "
                            "d'aide au logement ?\n\nMerci d'avance,\nFanny Collin"),
         .receivedLabel = QStringLiteral("Hier, 14 h 11"),
         .urgency = Urgency::planned,
         .explanation = QStringLiteral("Une demande de document courante, sans date imposée."),
         .quote = QStringLiteral("Pourriez-vous m'envoyer une attestation de loyer"),
         .dossiers = {kStudio},
         .summary = QStringLiteral("Une locataire demande une attestation de loyer.")},
        {.org = Org::management,
         .senderName = QStringLiteral("Denis Caron"),
         .senderAddress = QStringLiteral("denis.caron@example.com"),
         .subject = QStringLiteral("Badge du parking perdu"),
         .body = QStringLiteral(
             "Bonjour,\n\nJ'ai perdu mon badge d'accès au parking. Comment puis-je en obtenir un "
             "nouveau ?\n\nMerci,\nDenis Caron"),
         .receivedLabel = QStringLiteral("Hier, 15 h 12"),
         .urgency = Urgency::planned,
         .explanation = QStringLiteral("Une demande pratique, sans délai indiqué."),
         .quote = QStringLiteral("J'ai perdu mon badge d'accès au parking"),
         .dossiers = {kHautsPres},
         .summary = QStringLiteral("Un résident a perdu son badge de parking et en demande un nouveau.")},
        {.org = Org::agency,
         .senderName = QStringLiteral("Manon Lefort"),
         .senderAddress = QStringLiteral("manon.lefort@example.net"),
         .subject = QStringLiteral("Préavis de départ, appartement"),
         .body = QStringLiteral(
             "Bonjour,\n\nJe souhaite donner mon préavis pour l'appartement rue des Lavandières. "
             "Quelle durée dois-je respecter ?\n\nMerci,\nManon Lefort"),
         .receivedLabel = QStringLiteral("Hier, 16 h 13"),
         .urgency = Urgency::planned,
         .explanation = QStringLiteral("Une question sur le préavis, sans date de départ fixée."),
         .quote = QStringLiteral("Je souhaite donner mon préavis"),
         .dossiers = {kFlat},
         .summary = QStringLiteral("Une locataire veut donner son préavis et demande sa durée.")},
        {.org = Org::management,
         .senderName = QStringLiteral("Pascale Dufour"),
         .senderAddress = QStringLiteral("pascale.dufour@example.org"),
         .subject = QStringLiteral("Encombrants dans la cour"),
         .body = QStringLiteral(
             "Bonjour,\n\nDes encombrants bloquent l'accès aux poubelles dans la cour depuis hier. "
             "Pouvez-vous les faire enlever ?\n\nMerci,\nPascale Dufour"),
         .receivedLabel = QStringLiteral("Hier, 17 h 14"),
         .urgency = Urgency::today,
         .explanation = QStringLiteral("L'accès aux poubelles est bloqué pour tous les résidents."),
         .quote = QStringLiteral("Des encombrants bloquent l'accès aux poubelles"),
         .dossiers = {kBelvedere},
         .summary = QStringLiteral("Des encombrants bloquent l'accès aux poubelles dans la cour.")},
        {.org = Org::agency,
         .senderName = QStringLiteral("Antoine Brun"),
         .senderAddress = QStringLiteral("antoine.brun@example.com"),
         .subject = QStringLiteral("Offre d'achat pour la maison des Gravelles"),
         .body = QStringLiteral(
             "Bonjour,\n\nSi la maison chemin des Gravelles est à vendre, je suis prêt à faire une "
             "offre d'achat. Pouvons-nous en parler ?\n\nMerci,\nAntoine Brun"),
         .receivedLabel = QStringLiteral("Hier, 18 h 15"),
         .urgency = Urgency::planned,
         .explanation = QStringLiteral("Une proposition d'achat sans délai annoncé."),
         .quote = QStringLiteral("je suis prêt à faire une offre d'achat"),
         .dossiers = {kHouse},
         .summary = QStringLiteral("Un acheteur est prêt à faire une offre sur la maison des Gravelles.")},
        {.org = Org::management,
         .senderName = QStringLiteral("Bruno Lacombe"),
         .senderAddress = QStringLiteral("bruno.lacombe@example.net"),
         .subject = QStringLiteral("Changement de coordonnées bancaires"),
         .body =
             QStringLiteral("Bonjour,\n\nVoici mes nouvelles coordonnées bancaires pour le prélèvement des "
                            "charges, à compter du prochain appel de fonds.\n\nMerci,\nBruno Lacombe"),
         .receivedLabel = QStringLiteral("Hier, 19 h 16"),
         .urgency = Urgency::planned,
         .explanation = QStringLiteral("Le changement vaut pour le prochain appel de fonds."),
         .quote = QStringLiteral("à compter du prochain appel de fonds"),
         .dossiers = {kHautsPres},
         .summary =
             QStringLiteral("Un copropriétaire change ses coordonnées pour le prélèvement des charges.")},
        {.org = Org::agency,
         .senderName = QStringLiteral("Clémence Robin"),
         .senderAddress = QStringLiteral("clemence.robin@example.com"),
         .subject = QStringLiteral("Copie de mon bail, s'il vous plaît"),
         .body = QStringLiteral(
             "Bonjour,\n\nPourriez-vous m'envoyer une copie de mon bail ? Je ne retrouve plus le "
             "mien.\n\nMerci beaucoup,\nClémence Robin"),
         .receivedLabel = QStringLiteral("Hier, 20 h 17"),
         .urgency = Urgency::planned,
         .explanation = QStringLiteral("Une demande de copie, sans délai indiqué."),
         .quote = QStringLiteral("Pourriez-vous m'envoyer une copie de mon bail ?"),
         .dossiers = {kStudio},
         .summary = QStringLiteral("Une locataire demande une copie de son bail.")},
    };
}

} // namespace Corvelle::DemoMailboxEntries
