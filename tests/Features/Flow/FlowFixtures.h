#pragma once

#include "Core/Mail/ReadMessage.h"
#include "Core/Models/WorkItem.h"

#include <QDateTime>
#include <QStringList>
#include <QTimeZone>
#include <initializer_list>

// Small work items and read messages for the flow model's tests.
namespace Corvelle::FlowFixtures {

inline QStringList list(std::initializer_list<const char*> texts)
{
    QStringList out;
    for (const char* text : texts)
        out << QString::fromUtf8(text);
    return out;
}

// An analysed demonstration-like item: in toProcess, and in quickReplies for action reply.
inline WorkItem item(const QString& id, Urgency urgency = Urgency::planned,
                     ExpectedAction action = ExpectedAction::reply)
{
    WorkItem w;
    w.id = id;
    w.account = QStringLiteral("Agence");
    w.folder = QStringLiteral("INBOX");
    w.senderName = QStringLiteral("Sender ") + id;
    w.senderAddress = id + QStringLiteral("@example.com");
    w.subject = QStringLiteral("Subject ") + id;
    w.summary = QStringLiteral("Summary ") + id;
    w.body = QStringLiteral("Body ") + id;
    w.action = action;
    w.urgency = urgency;
    w.processing = ProcessingStatus::analysed();
    return w;
}

// A real analysed item (with a content hash) as the merge and the drafting see it.
inline WorkItem realItem(const QString& id, Urgency urgency = Urgency::planned)
{
    WorkItem w = item(id, urgency);
    w.isReal = true;
    w.contentHash = QStringLiteral("hash-") + id;
    w.mailMessageID = id + QStringLiteral("@mail");
    return w;
}

// Three items of falling urgency: a now, b today, c planned.
inline QList<WorkItem> sample()
{
    return {item(QStringLiteral("a"), Urgency::now), item(QStringLiteral("b"), Urgency::today),
            item(QStringLiteral("c"), Urgency::planned)};
}

inline QDateTime at(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute), QTimeZone::systemTimeZone());
}

// A read message of account "Acc", folder "INBOX", identity "mail:Acc|INBOX|<messageID>".
inline ReadMessage message(const char* messageID, const QString& body = QStringLiteral("Hello there"),
                           qint64 ageSeconds = 3600)
{
    ReadMessage m;
    m.mailID = 1;
    m.messageID = QString::fromUtf8(messageID);
    m.account = QStringLiteral("Acc");
    m.mailbox = QStringLiteral("INBOX");
    m.sender = QStringLiteral("Anne <anne@example.com>");
    m.subject = QStringLiteral("About ") + m.messageID;
    m.body = body;
    m.ageSeconds = ageSeconds;
    return m;
}

} // namespace Corvelle::FlowFixtures
