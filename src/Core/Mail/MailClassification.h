#pragma once

#include "Core/Support/Errors.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The classification of one message by the model: the validated result, its priority scale, the
// rejections of an unusable answer and the parser that reads the answer.
namespace Corvelle {

enum class MailPriority
{
    low,
    normal,
    high,
    urgent
};

namespace MailPriorities {
// low, normal, high, urgent.
const QList<MailPriority>& allCases();
// "low", "normal", "high", "urgent".
QString rawValue(MailPriority priority);
// Exactly one of the raw values (case-sensitive, no trimming).
std::optional<MailPriority> fromRawValue(const QString& raw);
// "Basse", "Normale", "Haute", "Urgente", looked up in the translation table.
QString displayName(MailPriority priority);
} // namespace MailPriorities

// A classification the parser accepted.
struct MailClassification
{
    QString category; // one of the allowed names, written exactly as in the allowed list
    MailPriority priority = MailPriority::normal;
    double confidence = 0; // finite, 0...1, as the model gave it
    QString language;      // trimmed, lower case, 2 to 12 characters
    QString summary;       // trimmed, 1 to 1000 characters
    bool actionRequired = false;
    QString suggestedAction; // trimmed, at most 300 characters; empty when the model gave none

    bool operator==(const MailClassification&) const = default;
};

// A model answer to the classification request that cannot be used; the whole answer is rejected.
// The description is shown to the user and looked up in the translation table.
class ClassificationError final : public Error
{
public:
    static ClassificationError unknownCategory(QString proposed)
    {
        return ClassificationError(Case::unknownCategory, std::move(proposed));
    }
    static ClassificationError invalidField(QString key)
    {
        return ClassificationError(Case::invalidField, std::move(key));
    }
    static ClassificationError notJSON() { return ClassificationError(Case::notJSON, {}); }

    QString description() const override;

    bool operator==(const ClassificationError& other) const
    {
        return m_case == other.m_case && m_text == other.m_text;
    }

private:
    enum class Case
    {
        unknownCategory, // payload: the proposed name, cut to 60 characters
        invalidField,    // payload: the field's JSON key
        notJSON,
    };

    ClassificationError(Case c, QString text) : m_case(c), m_text(std::move(text)) {}

    Case m_case;
    QString m_text;
};

namespace ClassificationParser {

// Reads the model's answer: lenient about what surrounds the JSON object (prose, code fences), strict
// about its fields, checked in this order: the object itself (every key but "suggested_action"
// required, with its type), the category (matched against `allowed` ignoring case and diacritics),
// the priority, the confidence, the summary, the language. Throws ClassificationError at the first
// failure; nothing is clamped.
MailClassification parse(const QString& answer, const QStringList& allowed);

} // namespace ClassificationParser

} // namespace Corvelle
