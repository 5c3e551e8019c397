#pragma once

#include "Core/AI/FlowAnalysis.h"
#include "Core/Support/Errors.h"

#include <QString>

namespace Corvelle {

// A model answer to the triage request that cannot be used. The description is shown to the user
// (the message is marked as failed with it) and looked up in the translation table.
class FlowAnalysisError final : public Error
{
public:
    enum class Case
    {
        invalidField,
        notJSON
    };

    // An identifier outside the allowed ones, or a blank summary; `field` is "nature", "action",
    // "urgency" or "summary".
    static FlowAnalysisError invalidField(QString field)
    {
        return FlowAnalysisError(Case::invalidField, field);
    }
    // No JSON object, or one with a missing required key or a value of the wrong type.
    static FlowAnalysisError notJSON() { return FlowAnalysisError(Case::notJSON, {}); }

    Case kind() const { return m_case; }
    const QString& field() const { return m_field; }
    QString description() const override;

    bool operator==(const FlowAnalysisError& other) const
    {
        return m_case == other.m_case && m_field == other.m_field;
    }

private:
    FlowAnalysisError(Case c, QString field) : m_case(c), m_field(std::move(field)) {}

    Case m_case;
    QString m_field;
};

namespace FlowAnalysisParser {

// Turns the answer's text into an analysis: lenient about what surrounds the JSON object (prose, code
// fences), strict about its fields. Quotations are checked against `body` (the whole message, not the
// cut one that was sent): a reason quotation or a deadline that cannot be found there is dropped with
// a note in the uncertainty. Long texts are cut and the confidence is clamped to 0...1.
// Throws FlowAnalysisError.
FlowAnalysis parse(const QString& answer, const QString& body);

// Whether `quote` occurs in `body` once both are lower-cased, their white-space runs collapsed to
// single spaces, "’" read as "'", and canonically equivalent characters taken as equal.
bool contains(const QString& body, const QString& quote);

} // namespace FlowAnalysisParser

} // namespace Corvelle
