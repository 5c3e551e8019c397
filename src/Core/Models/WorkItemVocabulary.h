#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <compare>
#include <optional>

// The small fixed vocabulary in which a work item describes its analysis and its progress.
//
// Enumerations list their cases in declaration order; `allCases()` gives that order (menus and the
// sidebar use it). Identifiers are the case names (an integer for Urgency) and are compared exactly.
// Labels are French source texts looked up in the translation table each time they are read.
//
// The JSON forms exist for the analysis cache only. Decoders throw Json::DecodeError for a value of
// the wrong type or an identifier that is not in the table.
namespace Corvelle {

enum class MailNature
{
    clientRequest,
    incident,
    invoice,
    document,
    appointment,
    notification,
    advertising,
    administrative,
    unclassified,
};

enum class ExpectedAction
{
    reply,
    verify,
    call,
    delegate,
    wait,
    none,
    toDetermine
};

// Ordered by integer: `now` is the most urgent and sorts first, `unspecified` last.
enum class Urgency
{
    now = 0,
    today = 1,
    planned = 2,
    unspecified = 3
};

// The user's decision on an item. Never stored.
enum class WorkState
{
    toDecide,
    draftReady,
    waiting,
    done
};

namespace MailNatures {
const QList<MailNature>& allCases();
QString id(MailNature nature);
std::optional<MailNature> fromId(const QString& id);
QString label(MailNature nature);
QJsonValue toJson(MailNature nature);
MailNature fromJson(const QJsonValue& value);
} // namespace MailNatures

namespace ExpectedActions {
const QList<ExpectedAction>& allCases();
QString id(ExpectedAction action);
std::optional<ExpectedAction> fromId(const QString& id);
QString label(ExpectedAction action);
QJsonValue toJson(ExpectedAction action);
ExpectedAction fromJson(const QJsonValue& value);
} // namespace ExpectedActions

namespace Urgencies {
const QList<Urgency>& allCases();
int id(Urgency urgency);
// Only 0 to 3 give a value.
std::optional<Urgency> fromId(qint64 id);
QString label(Urgency urgency);
QJsonValue toJson(Urgency urgency);
// A JSON number with an integral value 0 to 3.
Urgency fromJson(const QJsonValue& value);
} // namespace Urgencies

namespace WorkStates {
const QList<WorkState>& allCases();
QString label(WorkState state);
} // namespace WorkStates

// Why the analysis chose the urgency; both texts empty before an analysis.
struct UrgencyReason
{
    QString explanation;
    QString sourceQuote;

    bool operator==(const UrgencyReason&) const = default;

    // {"explanation": ..., "sourceQuote": ...}, both keys required.
    QJsonObject toJson() const;
    static UrgencyReason fromJson(const QJsonValue& value);
};

// A deadline found in the message.
struct Deadline
{
    QString label;
    QString sourceQuote;

    bool operator==(const Deadline&) const = default;

    // {"label": ..., "sourceQuote": ...}, both keys required.
    QJsonObject toJson() const;
    static Deadline fromJson(const QJsonValue& value);
};

// The dossier (case file) a message belongs to. Never stored.
struct DossierProposal
{
    QStringList candidates;
    std::optional<QString> confirmed;

    bool operator==(const DossierProposal&) const = default;

    // Nothing confirmed and two or more candidates.
    bool isAmbiguous() const { return !confirmed.has_value() && candidates.size() >= 2; }
    bool isResolved() const { return !isAmbiguous(); }
};

// Whether the model has analysed an item; `failed` carries the reason shown to the user.
class ProcessingStatus
{
public:
    enum class Kind
    {
        notAnalysed,
        analysed,
        failed
    };

    ProcessingStatus() = default;
    static ProcessingStatus notAnalysed() { return ProcessingStatus(Kind::notAnalysed, {}); }
    static ProcessingStatus analysed() { return ProcessingStatus(Kind::analysed, {}); }
    static ProcessingStatus failed(QString reason)
    {
        return ProcessingStatus(Kind::failed, std::move(reason));
    }

    Kind kind() const { return m_kind; }
    bool isNotAnalysed() const { return m_kind == Kind::notAnalysed; }
    bool isAnalysed() const { return m_kind == Kind::analysed; }
    bool isFailed() const { return m_kind == Kind::failed; }
    // The reason of a failure; empty for the other cases.
    const QString& reason() const { return m_reason; }

    bool operator==(const ProcessingStatus&) const = default;

private:
    ProcessingStatus(Kind kind, QString reason) : m_kind(kind), m_reason(std::move(reason)) {}

    Kind m_kind = Kind::notAnalysed;
    QString m_reason;
};

} // namespace Corvelle
