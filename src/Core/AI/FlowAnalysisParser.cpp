/*
 * Turns a model's raw answer into a checked FlowAnalysis. The JSON object is first cut out of the
 * answer and decoded into plain texts, then the identifiers are mapped to enum values and the
 * quotations looked up in the message. An unusable identifier or summary stops the parse with an
 * error, whereas an unconfirmed quotation or deadline is only dropped and leaves a note for the
 * reader. Texts are shortened after these checks, so a quotation is compared in full.
 */
#include "Core/AI/FlowAnalysisParser.h"

#include "Core/Support/Json.h"
#include "Core/Support/Text.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextBoundaryFinder>
#include <array>
#include <utility>

namespace Corvelle {

// A translation must keep the %1, which receives the field name as it stands in the JSON,
// untranslated.
QString FlowAnalysisError::description() const
{
    switch (m_case) {
    case Case::invalidField:
        return QCoreApplication::translate("FlowAnalysisError", "Réponse de l'IA invalide (champ « %1 »).")
            .arg(m_field);
    case Case::notJSON:
        return QCoreApplication::translate("FlowAnalysisError", "Réponse de l'IA illisible (JSON attendu).");
    }
    return {};
}

namespace FlowAnalysisParser {

namespace {

// The JSON object the model must return.
struct Raw
{
    // Still the model's own words: parse turns nature, action and urgency into enum values and
    // rejects unknown ones.
    QString nature;
    QString action;
    QString urgency;
    QString reason;
    std::optional<QString> reasonQuote;
    std::optional<QString> deadline;
    std::optional<QString> deadlineQuote;
    QString summary;
    std::optional<QString> missingInfo;
    std::optional<QString> uncertainty;
    std::optional<double> confidence;
};

// The keys are those of the prompt's schema, in snake_case, and differ from the camelCase ones
// FlowAnalysis is stored under ("missing_info" here, "missingInfo" there). Any decoding failure
// surfaces as Json::DecodeError, which parse converts.
Raw decodeRaw(const QString& json)
{
    const QJsonObject o = Json::parseObject(json.toUtf8());
    Raw raw;
    raw.nature = Json::requireString(o, QStringLiteral("nature"));
    raw.action = Json::requireString(o, QStringLiteral("action"));
    raw.urgency = Json::requireString(o, QStringLiteral("urgency"));
    raw.reason = Json::requireString(o, QStringLiteral("reason"));
    raw.reasonQuote = Json::optionalString(o, QStringLiteral("reason_quote"));
    raw.deadline = Json::optionalString(o, QStringLiteral("deadline"));
    raw.deadlineQuote = Json::optionalString(o, QStringLiteral("deadline_quote"));
    raw.summary = Json::requireString(o, QStringLiteral("summary"));
    raw.missingInfo = Json::optionalString(o, QStringLiteral("missing_info"));
    raw.uncertainty = Json::optionalString(o, QStringLiteral("uncertainty"));
    raw.confidence = Json::optionalDouble(o, QStringLiteral("confidence"));
    return raw;
}

std::optional<MailNature> natureOf(const QString& id)
{
    const auto nature = MailNatures::fromId(id);
    if (nature == MailNature::unclassified)
        return std::nullopt; // the model may never leave a message unclassified
    return nature;
}

// "toDetermine" is our starting value and not an answer the prompt offers, so it is refused like
// an unknown identifier.
std::optional<ExpectedAction> actionOf(const QString& id)
{
    const auto action = ExpectedActions::fromId(id);
    if (action == ExpectedAction::toDetermine)
        return std::nullopt;
    return action;
}

// Here "unspecified" is a legitimate answer, unlike the default nature and action. The match is
// exact: "Now" gives nullopt.
std::optional<Urgency> urgencyOf(const QString& id)
{
    static const std::array<std::pair<QString, Urgency>, 4> table{{
        {QStringLiteral("now"), Urgency::now},
        {QStringLiteral("today"), Urgency::today},
        {QStringLiteral("planned"), Urgency::planned},
        {QStringLiteral("unspecified"), Urgency::unspecified},
    }};
    for (const auto& [name, urgency] : table) {
        if (name == id)
            return urgency;
    }
    return std::nullopt;
}

// Trimmed of white space and line breaks; none when absent or nothing is left.
std::optional<QString> nonEmpty(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    QString trimmed = Text::trimWhitespaceAndNewlines(*text);
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

// Reduces both sides of a comparison to one form, since a model often changes case, line breaks or
// apostrophes when it copies. A space is put only between pieces, so leading and trailing blanks
// vanish: "  L’offre\n expire " becomes "l'offre expire".
QString norm(const QString& text)
{
    const QString lower = text.toLower();
    QStringList pieces;
    QString current;
    for (qsizetype i = 0; i < lower.size(); ++i) {
        const QChar c = lower.at(i);
        if (Text::isWhitespaceOrNewline(c.unicode())) {
            if (!current.isEmpty())
                pieces.append(std::exchange(current, QString()));
        } else {
            current.append(c);
        }
    }
    if (!current.isEmpty())
        pieces.append(current);
    return pieces.join(QLatin1Char(' ')).replace(QChar(0x2019), QLatin1Char('\''));
}

} // namespace

bool contains(const QString& body, const QString& quote)
{
    // Canonically equivalent texts have the same NFC form; a match must also start and end on
    // character boundaries, so that "e" is not found inside "e" followed by a combining accent.
    const QString haystack = norm(body).normalized(QString::NormalizationForm_C);
    const QString needle = norm(quote).normalized(QString::NormalizationForm_C);
    // A blank quotation counts as found. That is why parse passes its quotations through nonEmpty
    // first and treats a missing one on its own.
    if (needle.isEmpty())
        return true;
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, haystack);
    // Advances by one unit after a rejected match, so a later or overlapping one is still tried.
    // Take "x", a combining circumflex and "x", searched for "x": the match at 0 ends at 1, inside
    // a character, and is refused; the one at 2 ends at 3 and is accepted. Word limits are not
    // checked, so "mar" is found in "mardi".
    for (qsizetype at = haystack.indexOf(needle); at >= 0; at = haystack.indexOf(needle, at + 1)) {
        boundaries.setPosition(at);
        if (!boundaries.isAtBoundary())
            continue;
        boundaries.setPosition(at + needle.size());
        if (boundaries.isAtBoundary())
            return true;
    }
    return false;
}

FlowAnalysis parse(const QString& answer, const QString& body)
{
    const auto slice = Json::objectSlice(answer);
    if (!slice)
        throw FlowAnalysisError::notJSON();

    Raw raw;
    // Keeps the promise that callers see only FlowAnalysisError, whichever way the decoding fails.
    try {
        raw = decodeRaw(*slice);
    } catch (const Json::DecodeError&) {
        throw FlowAnalysisError::notJSON();
    }

    // The checks run in a fixed order and the first failure is the one reported, even if several
    // fields are bad.
    const auto nature = natureOf(raw.nature);
    if (!nature)
        throw FlowAnalysisError::invalidField(QStringLiteral("nature"));
    const auto action = actionOf(raw.action);
    if (!action)
        throw FlowAnalysisError::invalidField(QStringLiteral("action"));
    const auto urgency = urgencyOf(raw.urgency);
    if (!urgency)
        throw FlowAnalysisError::invalidField(QStringLiteral("urgency"));
    const QString summary = Text::trimWhitespaceAndNewlines(raw.summary);
    if (summary.isEmpty())
        throw FlowAnalysisError::invalidField(QStringLiteral("summary"));

    // Collects what will become the uncertainty text: the model's doubt first, then the checking
    // notes.
    QStringList notes;
    // The model's doubt is cut like its other texts; the checking notes that follow it are ours.
    if (const auto doubt = nonEmpty(raw.uncertainty))
        notes.append(Text::graphemePrefix(*doubt, 300));

    // An absent quotation is accepted without a note; only one that was given and can't be found
    // raises doubt. The reason itself is kept either way.
    QString quote = nonEmpty(raw.reasonQuote).value_or(QString());
    if (!quote.isEmpty() && !contains(body, quote)) {
        notes.append(QStringLiteral("Citation de l'IA introuvable dans le message : raison à vérifier."));
        quote.clear();
    }

    std::optional<Deadline> deadline;
    // A deadline is kept only with a quotation found in the message; a missing quotation drops it
    // just like a false one. The deadline's own wording is not searched for, as the model may
    // rephrase it.
    if (const auto text = nonEmpty(raw.deadline)) {
        const auto deadlineQuote = nonEmpty(raw.deadlineQuote);
        if (deadlineQuote && contains(body, *deadlineQuote)) {
            // Checked whole against the message, kept cut like the reason's quotation.
            deadline = Deadline{Text::graphemePrefix(*text, 80), Text::graphemePrefix(*deadlineQuote, 300)};
        } else {
            notes.append(QStringLiteral("Échéance « ") + Text::graphemePrefix(*text, 60) +
                         QStringLiteral(" » non retrouvée dans le message : ignorée."));
        }
    }

    FlowAnalysis analysis;
    analysis.nature = *nature;
    analysis.action = *action;
    analysis.urgency = *urgency;
    // The reason may end up empty, whereas an empty summary was refused above.
    analysis.reason = {Text::graphemePrefix(Text::trimWhitespaceAndNewlines(raw.reason), 300),
                       Text::graphemePrefix(quote, 300)};
    analysis.deadline = deadline;
    analysis.summary = Text::graphemePrefix(summary, 300);
    if (const auto missing = nonEmpty(raw.missingInfo))
        analysis.missingInfo = Text::graphemePrefix(*missing, 200);
    // With no doubt and no note the field stays absent, not empty.
    if (!notes.isEmpty())
        analysis.uncertainty = notes.join(QLatin1Char(' '));
    // A confidence of 1.7 becomes 1.0 and -0.2 becomes 0.0; a missing one stays missing and isn't
    // read as zero.
    if (raw.confidence)
        analysis.confidence = qBound(0.0, *raw.confidence, 1.0);
    return analysis;
}

} // namespace FlowAnalysisParser

} // namespace Corvelle
