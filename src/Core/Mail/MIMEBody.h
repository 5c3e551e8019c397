#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

// Decoding of raw mail sources as Mail hands them over: header values with encoded words, the
// base64 and quoted-printable transfer encodings, a few character sets with fallbacks, the walk
// through nested multiparts and a plain HTML-to-text conversion.
//
// Everything here is pure and never throws: malformed or cut input (sources are capped before they
// reach us) degrades to a defined result. Every operation that splits a source into header block
// and body first turns CR LF into LF.
namespace Corvelle::MIMEBody {

// Lower-case header name (as written before the first ":", not trimmed) -> value.
using HeaderMap = QHash<QString, QString>;

struct Parameters
{
    QString type;                   // lower-cased, trimmed
    QHash<QString, QString> params; // lower-cased names; values trimmed, one pair of quotes dropped
};

// Decoded header values of a whole message.
HeaderMap headers(const QString& source);
// A structured header value such as Content-Type.
Parameters parseParameters(const QString& value);
// The raw parts of a multipart body, as slices of it: the lines before the first delimiter (the
// preamble) are dropped, the closing delimiter ends the walk, and without one the last part runs to
// the end of the body (so a body that ends on a delimiter line ends with an empty part). Delimiter
// lines are compared trimmed of spaces and tabs. `closed`, when given, says whether the closing
// delimiter ended the walk. With `crLfPending`, the body's CR LF are still to be turned into LF: a CR
// before an LF belongs neither to a delimiter line nor to the end of a part, and the parts keep the
// others for their reader to turn.
QList<QStringView> splitMultipart(QStringView body, QStringView boundary, bool* closed = nullptr,
                                  bool crLfPending = false);
// Bytes to text: the charset's encoding first, then UTF-8, then ISO Latin-1. Never fails.
QString string(const QByteArray& bytes, const std::optional<QString>& charset);
// Quoted-printable decoding of the text's UTF-8 bytes.
QByteArray decodeQuotedPrintable(QStringView text);
// Quoted-printable decoding of bytes: "=" and exactly two hexadecimal digits is one byte, "=" before a
// line end is a soft line break; any other "=" stays as it is.
QByteArray decodeQuotedPrintable(const QByteArray& bytes);
// The value of an ASCII hexadecimal digit (either case); -1 for any other character.
constexpr int hexDigitValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}
// Re-reads text whose UTF-8 bytes arrived one character per byte.
QString repairUTF8(const QString& text);
// HTML to plain text (white space is left for `clean`).
QString htmlToText(QString html);
// Tidies line ends, trailing white space and runs of blank lines; trims both ends.
QString clean(QString text);
// Decodes the RFC 2047 encoded words of a header value.
QString decodeHeaderValue(const QString& value);

// Base64 with characters outside the alphabet ignored. `complete` is false when the input ends in
// the middle of a four-character group or holds data after the padding; the result then holds the
// bytes of the complete groups before that point.
QByteArray decodeBase64(QStringView text, bool* complete);

// The readable text of a raw source, through `clean` (what the bulk reading keeps as a message's
// body): the text part a reader would show, a multipart's parts taken with `splitMultipart`.
// `sourceWasCut` says the source was cut at the size cap: the part that runs to its end then loses a
// character the cut split, wherever the cut fell.
QString readableText(const QString& source, bool sourceWasCut = false);

} // namespace Corvelle::MIMEBody
