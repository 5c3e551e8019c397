/*
 * Takes raw message bytes apart to answer for their headers, dates, identifier and readable text,
 * and encodes text for writing. Reading goes in layers: layout() separates headers from body,
 * rawHeader() unfolds one value still as bytes, and decodeWords() or parseDate() interprets it.
 * plainText() walks the MIME tree through textOf(), which undoes the transfer encoding before the
 * charset, since the charset describes the decoded bytes. The functions share no changing state,
 * so they can be called in any order; what cannot be read comes back as an empty or nullopt
 * result, or in a fallback reading.
 */
#include "Platform/MailStandIn/MessageText.h"

#include "Core/Mail/MIMEBody.h"
#include "Core/Mail/MessageIdentity.h"

#include <QList>
#include <QRegularExpression>
#include <QStringDecoder>

namespace Corvelle::MailStandIn::MessageText {

namespace {

// Where a raw message's header block ends (its last line end included) and where its body starts: at
// the first empty line, CRLF or LF; without one, the whole message is header block.
struct Layout
{
    qsizetype headerEnd;
    qsizetype bodyStart;
};

Layout layout(const QByteArray& raw)
{
    const qsizetype crlf = raw.indexOf("\r\n\r\n");
    const qsizetype lf = raw.indexOf("\n\n");
    // Whichever blank line comes first wins, so a CRLF message whose body holds a bare LF pair
    // still splits after its headers. In "A: 1\r\n\r\nB" the match is at 4: the header block ends
    // at 6, its own CRLF included, and the body starts at 8.
    if (crlf >= 0 && (lf < 0 || crlf < lf))
        return {crlf + 2, crlf + 4};
    if (lf >= 0)
        return {lf + 1, lf + 2};
    return {raw.size(), raw.size()};
}

QString decodeCharset(const QByteArray& bytes, const QByteArray& charset)
{
    if (!charset.isEmpty()) {
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid())
            return decoder.decode(bytes);
    }
    // Undeclared (or unknown) 8-bit text: UTF-8 when it reads as such, otherwise Latin-1, which reads
    // any byte. Decoding it as ASCII would turn every accented letter into a replacement character.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    // A stateless decoder also reports a sequence cut off at the end, so bytes ending in half a
    // character are read as Latin-1 as a whole.
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

QByteArray decodeTransfer(const QByteArray& body, const QByteArray& encoding)
{
    const QByteArray e = encoding.trimmed().toLower();
    if (e == "base64")
        return QByteArray::fromBase64(body);
    if (e == "quoted-printable")
        return MIMEBody::decodeQuotedPrintable(body);
    // 7bit, 8bit, binary and unknown encodings fall through to here with their bytes unchanged.
    return body;
}

// The value of a parameter ("charset", "boundary") of a structured header.
QByteArray parameter(const QByteArray& value, const QByteArray& name)
{
    // The name must follow the start or a semicolon, so it does not match the tail of a longer
    // parameter name. Group 2 is the inside of a quoted value, which may hold semicolons and
    // spaces; an unquoted value ends at either.
    const QRegularExpression re(QStringLiteral("(?:^|;)\\s*") + QString::fromLatin1(name) +
                                    QStringLiteral("\\s*=\\s*(\"([^\"]*)\"|[^;\\s]+)"),
                                QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(QString::fromLatin1(value));
    if (!m.hasMatch())
        return {};
    // Group 2 is empty both for an unquoted value and for "", so the leading quote tells them
    // apart: charset="" gives an empty value, not the two quote characters.
    return (m.capturedLength(2) > 0 || m.captured(1).startsWith(QLatin1Char('"')) ? m.captured(2)
                                                                                  : m.captured(1))
        .toLatin1();
}

QString stripHtml(const QString& html)
{
    QString text = html;
    // Line-breaking tags must become line feeds before the general tag removal below deletes them
    // with the rest.
    text.replace(
        QRegularExpression(QStringLiteral("<(br|/p|/div)[^>]*>"), QRegularExpression::CaseInsensitiveOption),
        QStringLiteral("\n"));
    text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    text.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    // Ampersands come last: "&amp;lt;" stands for the text "&lt;", and decoding them first would
    // turn it into "<". Entities as a whole wait until the tags are gone, so an escaped "<b>"
    // survives as text.
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text;
}

struct Part
{
    QString text;
    bool isHtml = false;
    // Tells a part whose text is empty from one with no text at all; textOf() keeps searching only
    // in the second case.
    bool found = false;
};

// Reads one message or MIME part and calls itself for the parts of a multipart, each being laid
// out like a message with headers, blank line and body. A missing Content-Type counts as
// text/plain.
Part textOf(const QByteArray& raw, int depth)
{
    const Layout split = layout(raw);
    const QByteArray headers = raw.left(split.headerEnd);
    const QByteArray body = raw.mid(split.bodyStart);
    const QByteArray type = rawHeader(headers, "Content-Type").value_or(QByteArray("text/plain")).trimmed();
    const QByteArray mime =
        type.left(type.indexOf(';') < 0 ? type.size() : type.indexOf(';')).trimmed().toLower();
    // Bounds the recursion on nested input: multiparts are opened at depths 0 to 7, and one at
    // depth 8 reaches the "text/" test below and counts as having no text.
    if (mime.startsWith("multipart/") && depth < 8) {
        const QByteArray boundary = parameter(type, "boundary");
        if (boundary.isEmpty())
            return {};
        const QByteArray marker = "--" + boundary;
        Part html;
        qsizetype at = body.indexOf(marker);
        while (at >= 0) {
            qsizetype start = at + marker.size();
            // Two dashes right after the marker make the closing delimiter; what follows it is not
            // a part.
            if (body.mid(start, 2) == "--")
                break;
            start = body.indexOf('\n', start);
            if (start < 0)
                break;
            ++start;
            const qsizetype next = body.indexOf(marker, start);
            // Without a further marker the part runs to the end of the body, so a message cut
            // short still gives its text.
            QByteArray part = body.mid(start, next < 0 ? -1 : next - start);
            // The line end before a delimiter belongs to the delimiter, not to the part's content.
            if (part.endsWith("\r\n"))
                part.chop(2);
            else if (part.endsWith('\n'))
                part.chop(1);
            const Part p = textOf(part, depth + 1);
            // Plain text wins wherever it stands; the first HTML part is only remembered, and
            // returned once no plain part has turned up.
            if (p.found && !p.isHtml)
                return p;
            if (p.found && !html.found)
                html = p;
            at = next;
        }
        return html;
    }
    if (!mime.startsWith("text/"))
        return {};
    const QByteArray decoded =
        decodeTransfer(body, rawHeader(headers, "Content-Transfer-Encoding").value_or(QByteArray()));
    Part p;
    p.found = true;
    p.isHtml = mime == "text/html";
    p.text = decodeCharset(decoded, parameter(type, "charset"));
    if (p.isHtml)
        p.text = stripHtml(p.text);
    p.text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return p;
}

} // namespace

QByteArray headerBlock(const QByteArray& raw)
{
    return raw.left(layout(raw).headerEnd);
}

std::optional<QByteArray> rawHeader(const QByteArray& headers, const QByteArray& name)
{
    const QList<QByteArray> lines = headers.split('\n');
    // With the colon included, asking for "Received" does not match "Received-SPF:".
    const QByteArray wanted = name.toLower() + ':';
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray line = lines.at(i);
        if (line.endsWith('\r'))
            line.chop(1);
        // Compared in place: the folder scan reads two headers of every message.
        if (line.size() < wanted.size() ||
            qstrnicmp(line.constData(), wanted.constData(), size_t(wanted.size())) != 0)
            continue;
        QByteArray value = line.mid(wanted.size());
        for (qsizetype j = i + 1; j < lines.size(); ++j) {
            QByteArray next = lines.at(j);
            if (next.endsWith('\r'))
                next.chop(1);
            if (next.isEmpty() || (next.at(0) != ' ' && next.at(0) != '\t'))
                break;
            // The continuation keeps its leading blank, which separates its first word from the
            // last one of the line before.
            value += next;
        }
        return value.trimmed();
    }
    return std::nullopt;
}

QString header(const QByteArray& headers, const QByteArray& name)
{
    const std::optional<QByteArray> raw = rawHeader(headers, name);
    return raw ? decodeWords(*raw) : QString();
}

QString sourceText(const QByteArray& raw)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(raw);
    if (utf8.hasError())
        text = QString::fromLatin1(raw);
    return text;
}

QString messageId(const QByteArray& headers)
{
    // Read as the application reads the source Mail hands over, so that a look-up by Message-ID
    // compares the very identifier the reading gave the message.
    return MessageIdentity::ofSource(sourceText(headers));
}

std::optional<QDateTime> receivedDate(const QByteArray& headers)
{
    const std::optional<QByteArray> received = rawHeader(headers, "Received");
    if (!received)
        return std::nullopt;
    const qsizetype semicolon = received->lastIndexOf(';');
    if (semicolon < 0)
        return std::nullopt;
    // The date follows the last semicolon because the trace clauses before it may contain others.
    return parseDate(received->mid(semicolon + 1));
}

std::optional<QDateTime> parseDate(const QByteArray& text)
{
    // Comments removed (they nest), then words split at white space and commas.
    QByteArray plain;
    // Nesting level of the parentheses: text is kept only at level 0, and a stray ")" there is
    // kept as an ordinary character.
    int depth = 0;
    for (const char c : text) {
        if (c == '(')
            ++depth;
        else if (c == ')' && depth > 0)
            --depth;
        else if (depth == 0)
            plain.append(c == ',' || c == '\t' || c == '\r' || c == '\n' ? ' ' : c);
    }
    QList<QByteArray> words = plain.simplified().split(' ');
    words.removeAll(QByteArray());
    static const char* const days[] = {"mon", "tue", "wed", "thu", "fri", "sat", "sun"};
    if (!words.isEmpty() && words.first().size() >= 3) {
        // The weekday is optional and is dropped without being checked against the date. Commas
        // are already blanks, so "Tue,5 Mar" also splits properly.
        for (const char* d : days) {
            if (words.first().toLower().startsWith(d)) {
                words.removeFirst();
                break;
            }
        }
    }
    if (words.size() < 4)
        return std::nullopt;
    static const char* const months[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                         "jul", "aug", "sep", "oct", "nov", "dec"};
    bool ok = false;
    const int day = words.at(0).toInt(&ok);
    if (!ok)
        return std::nullopt;
    int month = 0;
    for (int m = 0; m < 12; ++m) {
        if (words.at(1).toLower() == months[m])
            month = m + 1;
    }
    int year = words.at(2).toInt(&ok);
    if (!ok || month == 0 || words.at(2).size() < 2)
        return std::nullopt;
    // Two digits pivot at 50: "49" is 2049 and "50" is 1950. Three digits count from 1900, so
    // "124" is 2024.
    if (words.at(2).size() == 2)
        year += year < 50 ? 2000 : 1900;
    else if (words.at(2).size() == 3)
        year += 1900;
    const QList<QByteArray> clock = words.at(3).split(':');
    if (clock.size() < 2 || clock.size() > 3)
        return std::nullopt;
    int hms[3] = {0, 0, 0};
    for (qsizetype k = 0; k < clock.size(); ++k) {
        hms[k] = clock.at(k).toInt(&ok);
        if (!ok || clock.at(k).size() != 2)
            return std::nullopt;
    }
    const QDate date(year, month, day);
    const QTime time(hms[0], hms[1], std::min(hms[2], 59)); // a leap second reads as :59
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    // The zone: a numeric offset, or a name of the obsolete syntax; a missing or unknown one is UTC,
    // as the syntax says of military zones.
    int offsetMinutes = 0;
    const QByteArray zone = words.size() > 4 ? words.at(4).toUpper() : QByteArray();
    if (zone.size() == 5 && (zone.at(0) == '+' || zone.at(0) == '-')) {
        const int hhmm = zone.mid(1).toInt(&ok);
        // The last two digits are minutes and must stay below 60. "-0530" gives 530, so 5 * 60 +
        // 30 = 330 minutes, then negated.
        if (!ok || hhmm % 100 > 59)
            return std::nullopt;
        offsetMinutes = (hhmm / 100) * 60 + hhmm % 100;
        if (zone.at(0) == '-')
            offsetMinutes = -offsetMinutes;
    } else {
        static const std::pair<const char*, int> named[] = {{"EDT", -4}, {"EST", -5}, {"CDT", -5},
                                                            {"CST", -6}, {"MDT", -6}, {"MST", -7},
                                                            {"PDT", -7}, {"PST", -8}};
        for (const auto& [name, hours] : named) {
            if (zone == name)
                offsetMinutes = hours * 60;
        }
    }
    const QDateTime at(date, time, Qt::UTC);
    // The clock was read as if in UTC, so the offset is taken away: 10:00 +0200 becomes 08:00, and
    // 10:00 -0500 becomes 15:00.
    return at.addSecs(-qint64(offsetMinutes) * 60);
}

QString plainText(const QByteArray& raw)
{
    return textOf(raw, 0).text;
}

QString decodeWords(const QByteArray& value)
{
    static const QRegularExpression word(QStringLiteral("=\\?([^?]+)\\?([bBqQ])\\?([^?]*)\\?="));
    const QString text = QString::fromLatin1(value);
    QString out;
    qsizetype last = 0;
    bool previousWasWord = false;
    auto it = word.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        const QString between = text.mid(last, m.capturedStart() - last);
        // White space between two encoded words is dropped.
        if (!(previousWasWord && between.trimmed().isEmpty()))
            out += QString::fromUtf8(between.toLatin1());
        QByteArray charset = m.captured(1).toLatin1();
        const qsizetype star = charset.indexOf('*');
        // An encoded word may carry a language after the charset, as in "UTF-8*fr"; the decoder
        // needs the name alone.
        if (star >= 0)
            charset.truncate(star);
        const QByteArray payload = m.captured(3).toLatin1();
        // Underscores become blanks before the decoding, so that an escaped "=5F" still ends up as
        // a real underscore.
        const QByteArray bytes = m.captured(2).compare(QLatin1String("b"), Qt::CaseInsensitive) == 0
                                     ? QByteArray::fromBase64(payload)
                                     : MIMEBody::decodeQuotedPrintable(QByteArray(payload).replace('_', ' '));
        out += decodeCharset(bytes, charset);
        last = m.capturedEnd();
        previousWasWord = true;
    }
    out += QString::fromUtf8(text.mid(last).toLatin1());
    return out;
}

QByteArray encodeWords(const QString& text)
{
    bool ascii = true;
    for (const QChar c : text) {
        if (c.unicode() > 0x7E || (c.unicode() < 0x20 && c != QLatin1Char('\t')))
            ascii = false;
    }
    // Text containing "=?" is encoded although it is ASCII, since a reader could take it for an
    // encoded word. Control characters other than tab, line ends among them, were ruled out above
    // and are encoded as well.
    if (ascii && !text.contains(QLatin1String("=?")))
        return text.toLatin1();
    // Encoded words stay under 76 characters: cut the text into pieces of at most 45 UTF-8 bytes,
    // never inside a character.
    QList<QByteArray> words;
    QByteArray piece;
    for (qsizetype i = 0; i < text.size(); ++i) {
        qsizetype width = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const QByteArray bytes = text.mid(i, width).toUtf8();
        // 45 bytes make exactly 60 Base64 characters; with the 12 of "=?UTF-8?B?" and "?=" a word
        // has at most 72.
        if (piece.size() + bytes.size() > 45) {
            words.append(piece);
            piece.clear();
        }
        piece += bytes;
        i += width - 1;
    }
    if (!piece.isEmpty())
        words.append(piece);
    QByteArray out;
    for (qsizetype i = 0; i < words.size(); ++i) {
        // The folding blank between two words is not part of the text: decodeWords() drops it when
        // reading.
        if (i > 0)
            out += "\r\n ";
        out += "=?UTF-8?B?" + words.at(i).toBase64() + "?=";
    }
    return out;
}

QByteArray encodeQuotedPrintable(const QByteArray& bytes)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray normalized = bytes;
    // Line ends become single LFs so that the split sees them all; a CR standing alone stays in
    // its line and is written "=0D".
    normalized.replace("\r\n", "\n");
    QByteArray out;
    const QList<QByteArray> lines = normalized.split('\n');
    for (qsizetype l = 0; l < lines.size(); ++l) {
        const QByteArray& line = lines.at(l);
        qsizetype width = 0;
        for (qsizetype i = 0; i < line.size(); ++i) {
            const uchar c = uchar(line.at(i));
            const bool last = i == line.size() - 1;
            QByteArray token;
            // A blank or tab at the end of a line is escaped, because transports may strip
            // trailing white space. Other bytes outside printable ASCII, and "=" itself, become
            // "=" and two hex digits: 0xE9 is "=E9".
            if ((c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !last))
                token = QByteArray(1, char(c));
            else
                token = QByteArray("=") + hex[c >> 4] + hex[c & 15];
            // 75 leaves room for the "=" of the soft break, which makes 76. The test looks at a
            // whole token, so an escape is never cut in two.
            if (width + token.size() > 75) {
                out += "=\r\n";
                width = 0;
            }
            out += token;
            width += token.size();
        }
        if (l < lines.size() - 1)
            out += "\r\n";
    }
    return out;
}

} // namespace Corvelle::MailStandIn::MessageText
