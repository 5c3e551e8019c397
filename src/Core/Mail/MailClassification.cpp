/*
 * Checks a model's answer field by field and turns it into a MailClassification, or throws a
 * ClassificationError that says why it was rejected. `parse` cuts the JSON object out of the
 * answer, `decodeRaw` copies its fields unchecked into a Raw, and the result is filled only after
 * every check has passed, so no partial classification gets out. The priority functions convert
 * between the enumeration, its JSON spelling and its displayed name.
 */
#include "Core/Mail/MailClassification.h"

#include "Core/Support/Json.h"
#include "Core/Support/Text.h"

#include <QCoreApplication>
#include <cmath>

namespace Corvelle {

namespace MailPriorities {

const QList<MailPriority>& allCases()
{
    // `fromRawValue` searches this list, so a priority added to the enumeration but not here would
    // never be recognised in an answer.
    static const QList<MailPriority> cases{MailPriority::low, MailPriority::normal, MailPriority::high,
                                           MailPriority::urgent};
    return cases;
}

QString rawValue(MailPriority priority)
{
    switch (priority) {
    case MailPriority::low:
        return QStringLiteral("low");
    case MailPriority::normal:
        return QStringLiteral("normal");
    case MailPriority::high:
        return QStringLiteral("high");
    case MailPriority::urgent:
        return QStringLiteral("urgent");
    }
    // Reached only by a value outside the enumeration. With no default case, the compiler can warn
    // when a new priority is not handled.
    return {};
}

std::optional<MailPriority> fromRawValue(const QString& raw)
{
    // Searches through `rawValue` instead of a second table, so the two directions cannot
    // disagree.
    for (MailPriority priority : allCases()) {
        if (rawValue(priority) == raw)
            return priority;
    }
    return std::nullopt;
}

QString displayName(MailPriority priority)
{
    switch (priority) {
    case MailPriority::low:
        // The French text is also the lookup key: changing it detaches existing translations, and
        // it is shown as is when none is found.
        return QCoreApplication::translate("MailPriority", "Basse");
    case MailPriority::normal:
        return QCoreApplication::translate("MailPriority", "Normale");
    case MailPriority::high:
        return QCoreApplication::translate("MailPriority", "Haute");
    case MailPriority::urgent:
        return QCoreApplication::translate("MailPriority", "Urgente");
    }
    return {};
}

} // namespace MailPriorities

QString ClassificationError::description() const
{
    switch (m_case) {
    case Case::unknownCategory:
        // The payload is inserted after the lookup, so a translation has to keep the %1.
        return QCoreApplication::translate(
                   "ClassificationError",
                   "L'IA a proposé une catégorie qui n'existe pas (« %1 »). Résultat rejeté.")
            .arg(m_text);
    case Case::invalidField:
        return QCoreApplication::translate("ClassificationError",
                                           "Résultat de l'IA invalide (champ « %1 »). Résultat rejeté.")
            .arg(m_text);
    case Case::notJSON:
        return QCoreApplication::translate(
            "ClassificationError",
            "L'IA n'a pas renvoyé un résultat exploitable. Réessayez, ou changez de modèle.");
    }
    return {};
}

namespace ClassificationParser {

namespace {

// Lengths are counted in graphemes, so an accented letter written as two code points counts once.
// The limits differ in effect: this one shortens the name quoted in an error, the summary and
// language limits reject, and the suggested action is cut.
constexpr qsizetype kCategoryEcho = 60;
constexpr qsizetype kMaxSummary = 1000;
constexpr qsizetype kMinLanguage = 2;
constexpr qsizetype kMaxLanguage = 12;
constexpr qsizetype kMaxSuggestedAction = 300;

// The JSON object the classification prompt asks for.
struct Raw
{
    QString category;
    QString priority;
    double confidence = 0;
    QString language;
    QString summary;
    bool actionRequired = false;
    std::optional<QString> suggestedAction;
};

Raw decodeRaw(const QString& json)
{
    // The reads only establish presence and type; ranges, lengths and allowed values are left to
    // `parse`.
    const QJsonObject o = Json::parseObject(json.toUtf8());
    Raw raw;
    raw.category = Json::requireString(o, QStringLiteral("category"));
    raw.priority = Json::requireString(o, QStringLiteral("priority"));
    raw.confidence = Json::requireDouble(o, QStringLiteral("confidence"));
    raw.language = Json::requireString(o, QStringLiteral("language"));
    raw.summary = Json::requireString(o, QStringLiteral("summary"));
    raw.actionRequired = Json::requireBool(o, QStringLiteral("action_required"));
    raw.suggestedAction = Json::optionalString(o, QStringLiteral("suggested_action"));
    return raw;
}

// The first allowed name equal to `proposed` once both are folded for case and diacritics.
std::optional<QString> matchCategory(const QString& proposed, const QStringList& allowed)
{
    // With "École" allowed, a proposed "ecole" matches and "École" is returned, so the result
    // carries the list's spelling. If two allowed names fold alike, the earlier one wins.
    const QString folded = Text::fold(proposed);
    for (const QString& name : allowed) {
        if (Text::fold(name) == folded)
            return name;
    }
    return std::nullopt;
}

} // namespace

MailClassification parse(const QString& answer, const QStringList& allowed)
{
    const auto slice = Json::objectSlice(answer);
    if (!slice)
        throw ClassificationError::notJSON();
    Raw raw;
    try {
        raw = decodeRaw(*slice);
    } catch (const Json::DecodeError&) {
        // A missing or mistyped key therefore ends as notJSON; invalidField is kept for values of
        // the right type that fail a check below.
        throw ClassificationError::notJSON();
    }

    // Trimmed here because the comparison trims nothing itself.
    const QString proposed = Text::trimWhitespaceAndNewlines(raw.category);
    const auto category = matchCategory(proposed, allowed);
    if (!category)
        throw ClassificationError::unknownCategory(Text::graphemePrefix(proposed, kCategoryEcho));

    // Lower-casing lets "HIGH" through, but blanks are not removed, so " high" is rejected.
    const auto priority = MailPriorities::fromRawValue(raw.priority.toLower());
    if (!priority)
        throw ClassificationError::invalidField(QStringLiteral("priority"));

    // NaN compares false with both bounds and would pass the range test alone. 0 and 1 are
    // accepted; 85 is rejected, not read as 0.85.
    if (!std::isfinite(raw.confidence) || raw.confidence < 0 || raw.confidence > 1)
        throw ClassificationError::invalidField(QStringLiteral("confidence"));

    // Measured after trimming, so a summary of blanks counts as empty; 1000 graphemes pass and
    // 1001 are rejected.
    const QString summary = Text::trimWhitespaceAndNewlines(raw.summary);
    if (summary.isEmpty() || Text::graphemeCount(summary) > kMaxSummary)
        throw ClassificationError::invalidField(QStringLiteral("summary"));

    const QString language = Text::trimWhitespaceAndNewlines(raw.language).toLower();
    // " FR " becomes "fr", length 2, and passes. Only the length is checked, not whether the
    // language exists.
    const qsizetype languageLength = Text::graphemeCount(language);
    if (languageLength < kMinLanguage || languageLength > kMaxLanguage)
        throw ClassificationError::invalidField(QStringLiteral("language"));

    MailClassification result;
    result.category = *category;
    result.priority = *priority;
    result.confidence = raw.confidence;
    result.language = language;
    result.summary = summary;
    result.actionRequired = raw.actionRequired;
    // Optional, so it never causes a rejection: absent gives an empty string and a long one is
    // cut. Trimming first keeps leading blanks from using up the 300.
    result.suggestedAction = Text::graphemePrefix(
        Text::trimWhitespaceAndNewlines(raw.suggestedAction.value_or(QString())), kMaxSuggestedAction);
    return result;
}

} // namespace ClassificationParser

} // namespace Corvelle
