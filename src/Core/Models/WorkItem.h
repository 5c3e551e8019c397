#pragma once

#include "Core/Models/PriorityLevel.h"
#include "Core/Models/WorkItemVocabulary.h"

#include <QDateTime>
#include <QPair>
#include <QString>
#include <optional>

namespace Corvelle {

struct ReadMessage;

// One message of the triage flow with its analysis, the user's decisions and the bookkeeping the
// folder merge, the batch analysis and the reply drafts rely on. A plain value; lives in memory only.
struct WorkItem
{
    QString id;         // "mail:<account>|<folder>|<Message-ID>", "id-<n>", or "demo-01"…
    QString account;    // empty for the local folders
    QString folder;     // full folder path, components joined with "/"
    QString senderName; // may be empty
    QString senderAddress;
    QString replyTo;       // the whole reply-to text, kept only when it names another address
    QString subject;       // "(sans objet)" when the message has none
    QString receivedLabel; // computed once, when the item is built
    QString body;          // followed by the truncation marker when the reading cut it
    MailNature nature = MailNature::unclassified;
    ExpectedAction action = ExpectedAction::toDetermine;
    Urgency urgency = Urgency::unspecified; // in force: analysed or corrected by the user
    UrgencyReason urgencyReason;
    std::optional<Urgency> urgencyCorrectedFrom; // the analysed urgency while a correction is in force
    std::optional<Deadline> deadline;
    DossierProposal dossier;
    std::optional<QString> missingInfo;
    std::optional<QString> uncertainty; // present (even empty) means the analysis left something open
    QString summary;
    WorkState state = WorkState::toDecide;
    ProcessingStatus processing;
    int threadVersion = 1;
    QString contentHash; // lower-case hex SHA-256 of the read content; empty for demonstration items
    bool isReal = false;
    std::optional<QDateTime> receivedAt;
    QString mailMessageID;
    // Mail's numeric id of the message read (0 for demonstration items): the reply draft goes to that
    // message, never to another holding the same Message-ID.
    qint64 mailID = 0;

    bool operator==(const WorkItem&) const = default;

    // An unanalysed real item built from a message read in bulk; `now` dates a message read without
    // a reading time. Never fails.
    static WorkItem fromReading(const ReadMessage& message, const QDateTime& now);

    // `senderName` + " <" + `senderAddress` + ">", or the bare address without a name.
    QString sender() const;
    // The first space-separated word of `senderName`; `senderName` itself when it holds no word.
    QString firstName() const;
    // Derived each time: unknown until analysed (or while a real item's analysis failed) unless
    // the user corrected the urgency.
    PriorityLevel priorityLevel() const;

    // Splits a raw From text into (display name, address). Never fails.
    static QPair<QString, QString> splitSender(const QString& raw);
    // Time of day in the interface language: "9 h 05" in French, the en_US short time in English.
    static QString clock(const QDateTime& date);
    // "Date inconnue" for a negative age; otherwise today / yesterday / day and month, with the time.
    // (Named apart from the field of the same name.)
    static QString receivedLabelFor(qint64 ageSeconds, const QDateTime& now);
    // The same label from the reception instant itself, so that no rounding of an age moves it.
    static QString receivedLabelAt(const QDateTime& received, const QDateTime& now);
};

// Trims the platform's "whitespaces" set from both ends: tab and every space separator (Unicode Zs,
// such as U+0020, U+00A0, U+2003), never line breaks.
QString trimWhitespaces(const QString& text);

} // namespace Corvelle
