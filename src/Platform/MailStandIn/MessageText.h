#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

// Just enough RFC 822 / MIME reading for the stand-in to answer what Mail's scripting answers about a
// message (its Message-ID, subject, sender, reply-to and plain-text content), and the RFC 2047
// encoding the stand-in uses when it writes drafts.
namespace Corvelle::MailStandIn::MessageText {

// The header block of a raw message (up to the first empty line), line ends as they are.
QByteArray headerBlock(const QByteArray& raw);
// The unfolded raw value of the first header with that name (case-insensitive); nullopt when absent.
std::optional<QByteArray> rawHeader(const QByteArray& headers, const QByteArray& name);
// The header value with RFC 2047 encoded words decoded; empty when absent.
QString header(const QByteArray& headers, const QByteArray& name);
// The message's bytes as Mail's "source" property gives them: UTF-8, or Latin-1 when they are not.
QString sourceText(const QByteArray& raw);
// The Message-ID as the application reads it (MessageIdentity::ofSource of the source text); empty when
// absent.
QString messageId(const QByteArray& headers);
// The date of the topmost Received: header (after its last ";"), in UTC; nullopt when the message has
// no Received: header or its date cannot be read.
std::optional<QDateTime> receivedDate(const QByteArray& headers);
// An RFC 5322 date-time, obsolete forms included (two-digit years, named zones, comments); nullopt when
// it is not one.
std::optional<QDateTime> parseDate(const QByteArray& text);
// The message's text: the first text/plain part (or the text/html part with tags removed), transfer
// encoding and charset decoded; line ends as LF.
QString plainText(const QByteArray& raw);

// Decodes RFC 2047 encoded words in a header value.
QString decodeWords(const QByteArray& value);
// The text as one or more RFC 2047 "B" encoded words in UTF-8 (plain ASCII text is left as it is).
QByteArray encodeWords(const QString& text);
// Quoted-printable body encoding (RFC 2045): lines of at most 76 characters, CRLF line ends.
QByteArray encodeQuotedPrintable(const QByteArray& bytes);

} // namespace Corvelle::MailStandIn::MessageText
