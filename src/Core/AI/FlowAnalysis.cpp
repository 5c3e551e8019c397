/*
 * Converts a triage analysis to JSON and back, using the same key constants in both directions so
 * that what toJson writes, fromJson can find. Reading is strict on the five required members and
 * treats a null optional member like a missing one.
 */
#include "Core/AI/FlowAnalysis.h"

#include "Core/Support/Json.h"

namespace Corvelle {

namespace {

const QString kNature = QStringLiteral("nature");
const QString kAction = QStringLiteral("action");
const QString kUrgency = QStringLiteral("urgency");
const QString kReason = QStringLiteral("reason");
const QString kDeadline = QStringLiteral("deadline");
const QString kSummary = QStringLiteral("summary");
const QString kMissingInfo = QStringLiteral("missingInfo");
const QString kUncertainty = QStringLiteral("uncertainty");
const QString kConfidence = QStringLiteral("confidence");

// A present, non-null member or nullopt.
std::optional<QJsonValue> member(const QJsonObject& o, const QString& key)
{
    // Null counts as absent here, so required rejects it and an optional deadline is skipped.
    const auto it = o.constFind(key);
    if (it == o.constEnd() || it->isNull() || it->isUndefined())
        return std::nullopt;
    return *it;
}

// The error carries the key, which tells which member was missing.
QJsonValue required(const QJsonObject& o, const QString& key)
{
    auto value = member(o, key);
    if (!value)
        throw Json::DecodeError(key);
    return *value;
}

} // namespace

// Absent optionals are omitted, not written as null; an empty but present text is still written.
QJsonObject FlowAnalysis::toJson() const
{
    QJsonObject o;
    o.insert(kNature, MailNatures::toJson(nature));
    o.insert(kAction, ExpectedActions::toJson(action));
    o.insert(kUrgency, Urgencies::toJson(urgency));
    o.insert(kReason, reason.toJson());
    if (deadline)
        o.insert(kDeadline, deadline->toJson());
    o.insert(kSummary, summary);
    if (missingInfo)
        o.insert(kMissingInfo, *missingInfo);
    if (uncertainty)
        o.insert(kUncertainty, *uncertainty);
    if (confidence)
        o.insert(kConfidence, *confidence);
    return o;
}

// Fills a local value and returns it only at the end, so a throw midway leaves the caller no
// half-read analysis.
FlowAnalysis FlowAnalysis::fromJson(const QJsonValue& value)
{
    const QJsonObject o = Json::asObject(value);
    FlowAnalysis a;
    a.nature = MailNatures::fromJson(required(o, kNature));
    a.action = ExpectedActions::fromJson(required(o, kAction));
    a.urgency = Urgencies::fromJson(required(o, kUrgency));
    a.reason = UrgencyReason::fromJson(required(o, kReason));
    a.summary = Json::requireString(o, kSummary);
    // A deadline that is present must decode; only a missing or null one leaves the field empty.
    if (const auto d = member(o, kDeadline))
        a.deadline = Deadline::fromJson(*d);
    a.missingInfo = Json::optionalString(o, kMissingInfo);
    a.uncertainty = Json::optionalString(o, kUncertainty);
    a.confidence = Json::optionalDouble(o, kConfidence);
    return a;
}

} // namespace Corvelle
