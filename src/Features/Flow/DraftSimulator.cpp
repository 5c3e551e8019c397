/*
 * Assembles a fixed French reply from an item's fields, without asking a model. draft() joins a
 * greeting, one body chosen by the intent and a closing line, with a blank line between them. The
 * body quotes the subject or names the dossier, and puts a bracketed placeholder where a piece is
 * missing. The helpers only read their arguments and share no state.
 */
#include "Features/Flow/DraftSimulator.h"

#include "Core/Support/Text.h"

namespace Corvelle::DraftSimulator {

namespace {

QString greeting(const WorkItem& item)
{
    // Without a sender name the greeting stays impersonal, so no stray space is left before the
    // comma.
    if (item.senderName.isEmpty())
        return QStringLiteral("Bonjour,");
    return QStringLiteral("Bonjour ") % item.firstName() % QLatin1Char(',');
}

QString subjectPhrase(const WorkItem& item)
{
    return QStringLiteral("« ") % item.subject % QStringLiteral(" »");
}

// A confirmed dossier is named as it stands; without one the subject stands in for it.
QString dossierPhrase(const WorkItem& item)
{
    return item.dossier.confirmed.has_value() ? *item.dossier.confirmed : subjectPhrase(item);
}

QString body(ReplyIntent intent, const WorkItem& item, const QString& slots)
{
    switch (intent) {
    case ReplyIntent::acknowledge:
        return QStringLiteral("Nous avons bien reçu votre message concernant ") % subjectPhrase(item) %
               QLatin1Char('.');
    case ReplyIntent::requestDocument:
        // A missing-information text that is present but empty still counts as present.
        if (item.missingInfo.has_value())
            return QStringLiteral("Merci pour votre dossier concernant ") % dossierPhrase(item) %
                   QStringLiteral(". Pour le compléter, pourriez-vous nous transmettre ") %
                   *item.missingInfo % QStringLiteral(" ?");
        return QStringLiteral("Merci pour votre message concernant ") % dossierPhrase(item) %
               QStringLiteral(". Pour avancer, pourriez-vous nous transmettre [pièce à préciser] ?");
    case ReplyIntent::proposeSlots: {
        const QString trimmed = Text::trimWhitespaceAndNewlines(slots);
        // Slots made only of blanks count as none and give the placeholder, while " lundi 10 h "
        // is offered as "lundi 10 h".
        const QString offered = trimmed.isEmpty() ? QStringLiteral("[créneaux à valider]") : trimmed;
        return QStringLiteral("Pour ") % subjectPhrase(item) %
               QStringLiteral(", nous pouvons vous proposer : ") % offered %
               QStringLiteral(". Merci de nous indiquer celui qui vous convient.");
    }
    case ReplyIntent::followUp:
        return QStringLiteral("Je me permets de revenir vers vous au sujet de ") % subjectPhrase(item) %
               QStringLiteral(". Avez-vous pu avancer de votre côté ?");
    }
    // Reached only by a value outside the four intents; the draft then keeps its greeting and
    // closing around an empty body.
    return {};
}

} // namespace

QString draft(ReplyIntent intent, const WorkItem& item, const QString& slots)
{
    return greeting(item) % QStringLiteral("\n\n") % body(intent, item, slots) %
           QStringLiteral("\n\nCordialement,");
}

} // namespace Corvelle::DraftSimulator
