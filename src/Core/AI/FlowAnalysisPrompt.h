#pragma once

#include <QString>

namespace Corvelle::FlowAnalysisPrompt {

// The system text of the triage analysis, in the interface language read at the first call of the
// process (the first analysis or estimate); later language changes apply after a restart only.
// Safe against concurrent first calls; never rebuilt.
const QString& system();

// The system text with "LANGUE_INTERFACE" replaced for `displayLanguage` ("en" gives "anglais",
// anything else "français").
QString build(const QString& displayLanguage);

// Appended to the system text, with nothing between, when the answer is not constrained by a schema.
QString fieldsText();

// The JSON schema of the answer, as the text of a JSON object.
QString schema();

// The name under which the schema is sent.
QString schemaName(); // "analyse_email"

} // namespace Corvelle::FlowAnalysisPrompt
