/*
 * Builds three of the demonstration mailbox's lists, each as a literal table of entries. The
 * functions take no input, keep no state and read only the shared dossier names from the header,
 * so they can be called in any order and every call returns a new list that belongs to the caller.
 * An entry pairs the text of a message with the analysis it is meant to have received, so both
 * halves have to be edited together. Fields an entry leaves out fall back to the initialisers in
 * Entry, which makes those defaults part of the data here.
 */
#include "Features/Flow/DemoMailboxEntries.h"

namespace Corvelle::DemoMailboxEntries {

// Returns seven entries in two runs, demo-29 to demo-31 and demo-32 to demo-35. The first three
// ask for something by a date: they use ExpectedAction::verify, carry a deadline and keep the
// default state toDecide. The last four have a correspondent who promises to come back, so
// ExpectedAction::wait goes with WorkState::waiting and the deadline stays nullopt, even where the
// message mentions a delay, such as the three weeks in demo-35. The action does not set the state:
// an entry given wait without its own state line would still be toDecide.
QList<Entry> deadlinesAndWaiting()
{
    // Each quote, and the second string of each Deadline, repeats words of the body exactly, with
    // the same case and accents; change one and the other must follow. The body is split into
    // adjacent literals that the compiler joins without adding anything, so the space at the end
    // of a fragment counts. In demo-29 "à compter de ce " and "message" join to give "sous cinq
    // jours à compter de ce message", the deadline's second string. Its first string is a shorter
    // wording, "5 jours après réception". That entry alone is Urgency::today, as its five days run
    // from reception; the other six are planned.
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

// Returns seven entries that expect no action, again in two runs. demo-36 to demo-38 are thanks, a
// payment notice and an acknowledgement; they set WorkState::done and keep the default nature
// clientRequest. demo-39 to demo-42 are offers with MailNature::advertising, and they leave the
// state at its default, so they are toDecide although their action is none. Code that looks for
// finished items through the state therefore finds three of the seven here, while a search through
// the action finds them all. None sets an urgency, so it stays unspecified throughout.
QList<Entry> doneAndOffers()
{
    // Explanation shared by demo-36 to demo-38, the entries marked done. Each entry holds its own
    // QString made from this local, so the returned list stays valid once the function has ended;
    // Qt's implicit sharing keeps such copies cheap. Editing the sentence changes all three
    // analyses at once, so it has to stay true of each message: it says that nothing remains to be
    // done, which agrees with ExpectedAction::none. An entry that needs a reason of its own should
    // be given a separate literal instead.
    const QString information = QStringLiteral("Message d'information, aucune suite à donner.");
    // Explanation shared by the four offers, demo-39 to demo-42. It states that there is neither a
    // request nor a deadline, and the entries agree with it by leaving quote empty and deadline at
    // nullopt. Dates in the advertising text are not turned into deadlines: demo-40 mentions a
    // fair from 3 to 5 March and demo-41 asks for enrolment before the end of the month, yet
    // neither sets one. An offer that was given a deadline could no longer use this sentence.
    const QString promotion = QStringLiteral("Offre commerciale, sans demande ni échéance.");
    // The designated initialisers have to follow the order in which Entry declares its members;
    // C++ lets a member be skipped but not moved, so state comes after summary and dossiers before
    // it. Position matters in the list as well: Entry has no id, and the header's numbering relies
    // on the order, so the first element is demo-36 and the seventh demo-42. Inserting or removing
    // one shifts those after it and puts the header's ranges out of step. The three done messages
    // are tied to a residence, while the offers concern no dossier and leave that list empty.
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

// Returns eight entries, demo-43 to demo-50, that lean on the defaults of Entry more than the
// other two lists do. None sets a nature, an action or a state, so each one is a clientRequest
// that expects a reply and is still toDecide. Changing one of those three initialisers in the
// header would alter all eight without any edit here. The urgency does have to be written out,
// because its default is unspecified. No deadline is given, as no message names a date by which
// the answer is due; demo-49 only says from when a change applies.
QList<Entry> shortRequests()
{
    // The organisation alternates, starting with management, and the dossier follows it:
    // management entries name one of the two residences, agency entries one of the three lettings.
    // A new entry should keep that pairing. demo-47 is the only one marked today, because the
    // blocked access affects all the residents; the other seven are planned. The reception label
    // is ready-made text, not a date, so "Hier" reads the same on whatever day the list is built.
    // The times rise by one hour and one minute per entry, from 13 h 10 to 20 h 17, which keeps
    // each label distinct and in list order.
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
