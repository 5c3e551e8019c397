/*
 * Holds the tables behind the work item vocabulary: case order, identifiers, labels and JSON
 * forms. For natures and actions, a decoder checks the JSON type, then searches the case list for
 * the value whose id() equals the text, so writing and reading share one set of names. Urgency
 * travels as an integer and is checked by range instead. Labels are translated at the time of the
 * call and play no part in decoding. Work states have labels but no JSON form.
 */
#include "Core/Models/WorkItemVocabulary.h"

#include "Core/Support/Json.h"

#include <QCoreApplication>

namespace Corvelle {

namespace {

// Linear search that calls idOf on the listed cases, so no second table of names has to be kept in
// step. The comparison is exact: "Invoice" does not find "invoice" and gives nullopt.
template <typename E> std::optional<E> findById(const QList<E>& cases, QString (*idOf)(E), const QString& id)
{
    for (E value : cases) {
        if (idOf(value) == id)
            return value;
    }
    return std::nullopt;
}

} // namespace

namespace MailNatures {

const QList<MailNature>& allCases()
{
    // fromId searches this list, so a nature missing from it could be written by toJson but not
    // read back. A new nature has to be added here as well as to the two switches below.
    static const QList<MailNature> cases{
        MailNature::clientRequest, MailNature::incident,       MailNature::invoice,
        MailNature::document,      MailNature::appointment,    MailNature::notification,
        MailNature::advertising,   MailNature::administrative, MailNature::unclassified,
    };
    return cases;
}

// These texts are what toJson writes. Renaming one makes values already written under the old name
// fail to decode.
QString id(MailNature nature)
{
    switch (nature) {
    case MailNature::clientRequest:
        return QStringLiteral("clientRequest");
    case MailNature::incident:
        return QStringLiteral("incident");
    case MailNature::invoice:
        return QStringLiteral("invoice");
    case MailNature::document:
        return QStringLiteral("document");
    case MailNature::appointment:
        return QStringLiteral("appointment");
    case MailNature::notification:
        return QStringLiteral("notification");
    case MailNature::advertising:
        return QStringLiteral("advertising");
    case MailNature::administrative:
        return QStringLiteral("administrative");
    case MailNature::unclassified:
        return QStringLiteral("unclassified");
    }
    // Only a value outside the enumeration gets here; the empty text it yields matches no case in
    // fromId.
    return {};
}

std::optional<MailNature> fromId(const QString& value)
{
    // The argument is named value because a parameter called id would hide the function whose
    // address is passed here.
    return findById(allCases(), &id, value);
}

// The French text is itself the lookup key, within the "MailNature" context. Rewording it without
// updating the translations makes translate() fall back to the French source text.
QString label(MailNature nature)
{
    switch (nature) {
    case MailNature::clientRequest:
        return QCoreApplication::translate("MailNature", "Demande client");
    case MailNature::incident:
        return QCoreApplication::translate("MailNature", "Incident");
    case MailNature::invoice:
        return QCoreApplication::translate("MailNature", "Facture");
    case MailNature::document:
        return QCoreApplication::translate("MailNature", "Document");
    case MailNature::appointment:
        return QCoreApplication::translate("MailNature", "Rendez-vous");
    case MailNature::notification:
        return QCoreApplication::translate("MailNature", "Notification");
    case MailNature::advertising:
        return QCoreApplication::translate("MailNature", "Publicité");
    case MailNature::administrative:
        return QCoreApplication::translate("MailNature", "Administratif");
    case MailNature::unclassified:
        return QCoreApplication::translate("MailNature", "Non classé");
    }
    return {};
}

QJsonValue toJson(MailNature nature)
{
    return id(nature);
}

MailNature fromJson(const QJsonValue& value)
{
    // Two separate failures are covered: asString handles a value that is not a string, and the
    // test below rejects a string that names no nature.
    const auto nature = fromId(Json::asString(value, QStringLiteral("nature")));
    if (!nature)
        throw Json::DecodeError(QStringLiteral("nature"));
    return *nature;
}

} // namespace MailNatures

namespace ExpectedActions {

const QList<ExpectedAction>& allCases()
{
    // Also the search table of fromId, so an action left out here could no longer be decoded.
    static const QList<ExpectedAction> cases{
        ExpectedAction::reply, ExpectedAction::verify, ExpectedAction::call,        ExpectedAction::delegate,
        ExpectedAction::wait,  ExpectedAction::none,   ExpectedAction::toDetermine,
    };
    return cases;
}

// Like the nature ids, these are the stored form and must stay distinct, because findById returns
// the first match.
QString id(ExpectedAction action)
{
    switch (action) {
    case ExpectedAction::reply:
        return QStringLiteral("reply");
    case ExpectedAction::verify:
        return QStringLiteral("verify");
    case ExpectedAction::call:
        return QStringLiteral("call");
    case ExpectedAction::delegate:
        return QStringLiteral("delegate");
    case ExpectedAction::wait:
        return QStringLiteral("wait");
    case ExpectedAction::none:
        return QStringLiteral("none");
    case ExpectedAction::toDetermine:
        return QStringLiteral("toDetermine");
    }
    return {};
}

std::optional<ExpectedAction> fromId(const QString& value)
{
    return findById(allCases(), &id, value);
}

QString label(ExpectedAction action)
{
    switch (action) {
    case ExpectedAction::reply:
        return QCoreApplication::translate("ExpectedAction", "Répondre");
    case ExpectedAction::verify:
        return QCoreApplication::translate("ExpectedAction", "Vérifier");
    case ExpectedAction::call:
        return QCoreApplication::translate("ExpectedAction", "Appeler");
    case ExpectedAction::delegate:
        return QCoreApplication::translate("ExpectedAction", "Déléguer");
    case ExpectedAction::wait:
        return QCoreApplication::translate("ExpectedAction", "Attendre");
    // A real answer, that nothing needs doing, unlike toDetermine, which is the value a work item
    // starts with.
    case ExpectedAction::none:
        return QCoreApplication::translate("ExpectedAction", "Aucune");
    case ExpectedAction::toDetermine:
        return QCoreApplication::translate("ExpectedAction", "À déterminer");
    }
    return {};
}

QJsonValue toJson(ExpectedAction action)
{
    return id(action);
}

ExpectedAction fromJson(const QJsonValue& value)
{
    // An unknown action raises an error rather than becoming toDetermine, so the caller can tell
    // bad data from an undecided action.
    const auto action = fromId(Json::asString(value, QStringLiteral("action")));
    if (!action)
        throw Json::DecodeError(QStringLiteral("action"));
    return *action;
}

} // namespace ExpectedActions

namespace Urgencies {

const QList<Urgency>& allCases()
{
    // Here the position in the list equals the integer id, from now at 0 to unspecified at 3.
    static const QList<Urgency> cases{Urgency::now, Urgency::today, Urgency::planned, Urgency::unspecified};
    return cases;
}

int id(Urgency urgency)
{
    return static_cast<int>(urgency);
}

std::optional<Urgency> fromId(qint64 value)
{
    // The range is tested on the full 64-bit value before the cast. Narrowed first, 4294967296
    // would turn into 0 and pass for now. The upper bound is written out, so it must grow with the
    // enumeration.
    if (value < 0 || value > 3)
        return std::nullopt;
    return static_cast<Urgency>(value);
}

QString label(Urgency urgency)
{
    switch (urgency) {
    case Urgency::now:
        return QCoreApplication::translate("Urgency", "À examiner maintenant");
    case Urgency::today:
        return QCoreApplication::translate("Urgency", "Aujourd'hui");
    case Urgency::planned:
        return QCoreApplication::translate("Urgency", "Planifié");
    case Urgency::unspecified:
        return QCoreApplication::translate("Urgency", "Non indiquée");
    }
    return {};
}

QJsonValue toJson(Urgency urgency)
{
    // Becomes a JSON number, not a string, so today is written as 1. Renumbering the enumeration
    // would change the meaning of values already written.
    return id(urgency);
}

Urgency fromJson(const QJsonValue& value)
{
    // asInt deals with values that are not integers; an integer such as 4 gets past it and is
    // refused by fromId, which leads to the throw below.
    const auto urgency = fromId(Json::asInt(value, QStringLiteral("urgency")));
    if (!urgency)
        throw Json::DecodeError(QStringLiteral("urgency"));
    return *urgency;
}

} // namespace Urgencies

namespace WorkStates {

const QList<WorkState>& allCases()
{
    static const QList<WorkState> cases{WorkState::toDecide, WorkState::draftReady, WorkState::waiting,
                                        WorkState::done};
    return cases;
}

QString label(WorkState state)
{
    switch (state) {
    case WorkState::toDecide:
        return QCoreApplication::translate("WorkState", "À décider");
    case WorkState::draftReady:
        return QCoreApplication::translate("WorkState", "Brouillon prêt");
    case WorkState::waiting:
        return QCoreApplication::translate("WorkState", "En attente");
    case WorkState::done:
        return QCoreApplication::translate("WorkState", "Traité");
    }
    return {};
}

} // namespace WorkStates

QJsonObject UrgencyReason::toJson() const
{
    // Both keys are written even when the texts are empty, because fromJson requires them to be
    // present.
    return QJsonObject{{QStringLiteral("explanation"), explanation},
                       {QStringLiteral("sourceQuote"), sourceQuote}};
}

UrgencyReason UrgencyReason::fromJson(const QJsonValue& value)
{
    const QJsonObject o = Json::asObject(value, QStringLiteral("urgencyReason"));
    // The braces fill the fields in declaration order. Both are QString, so a swap would compile
    // and exchange the explanation with the quote. The name given to asObject above identifies
    // this value in a decoding error.
    return UrgencyReason{Json::requireString(o, QStringLiteral("explanation")),
                         Json::requireString(o, QStringLiteral("sourceQuote"))};
}

QJsonObject Deadline::toJson() const
{
    // This label is the deadline's own text and is stored as it stands, unlike the enumeration
    // labels, which are translated and never written.
    return QJsonObject{{QStringLiteral("label"), label}, {QStringLiteral("sourceQuote"), sourceQuote}};
}

Deadline Deadline::fromJson(const QJsonValue& value)
{
    const QJsonObject o = Json::asObject(value, QStringLiteral("deadline"));
    // Both texts are required, so a deadline is decoded whole or not at all: an exception leaves
    // no half-filled value behind.
    return Deadline{Json::requireString(o, QStringLiteral("label")),
                    Json::requireString(o, QStringLiteral("sourceQuote"))};
}

} // namespace Corvelle
