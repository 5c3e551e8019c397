#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace Corvelle {

// One message read in bulk from a Mail folder, decoded and ready for the flow.
struct ReadMessage
{
    qint64 mailID = 0;      // Mail's numeric id of the message
    QString messageID;      // MessageIdentity::fromHeaderValue() of the header; empty when missing
    QString account;        // empty for the local folders
    QString mailbox;        // folder path, components joined with "/"
    QString sender;         // decoded From, empty when missing
    QString replyTo;        // decoded Reply-To, empty when missing
    QString subject;        // decoded Subject, empty when missing
    qint64 ageSeconds = -1; // seconds since the date received when the index ran; -1 when unknown
    QString body;           // readable text, at most the requested number of characters
    bool bodyWasTruncated = false;
    std::optional<QDateTime> readAt; // the instant the ages were counted from; none out of the parser

    // "mail:<account>|<mailbox>|<messageID>", with "id-<mailID>" in place of an empty Message-ID.
    QString identity() const;
    // SHA-256 (lower-case hex) of sender, replyTo, subject and body joined with U+001F.
    QString contentHash() const;

    bool operator==(const ReadMessage&) const = default;
};

} // namespace Corvelle
