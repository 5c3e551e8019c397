#include "Core/Mail/MIMEBody.h"

#include "Core/Mail/MIMEBodyInternal.h"
#include "Core/Support/Text.h"

#include <algorithm>

namespace Corvelle::MIMEBody {

namespace {

using detail::decodeQuotedPrintableText;
using detail::firstDecoding;
using detail::FirstDecoding;
using detail::repairUTF8;

bool isSpaceOrTab(QChar c)
{
    return c == u' ' || c == u'\t';
}

QStringView trimSpacesAndTabs(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isSpaceOrTab(text[begin]))
        ++begin;
    while (end > begin && isSpaceOrTab(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

// The first CR that starts a CR LF at or after `from`; -1 when none.
qsizetype nextCrLf(QStringView text, qsizetype from)
{
    qsizetype cr = text.indexOf(u'\r', from);
    while (cr >= 0 && (cr + 1 >= text.size() || text[cr + 1] != u'\n'))
        cr = text.indexOf(u'\r', cr + 1);
    return cr;
}

// Whether the text holds "\r\r\n", the one sequence that turning CR LF into LF leaves as a CR LF.
bool hasCrCrLf(QStringView text)
{
    qsizetype cr = nextCrLf(text, 0);
    while (cr >= 0 && !(cr > 0 && text[cr - 1] == u'\r'))
        cr = nextCrLf(text, cr + 2);
    return cr >= 0;
}

// The text with every CR LF turned into LF, in one pass from left to right (as a replacement of
// every non-overlapping match would: "\r\r\n" gives "\r\n"). The text itself when it holds no CR LF;
// otherwise the result is written into `storage`, which must not be the text's own string.
QStringView withLineFeeds(QStringView text, QString& storage)
{
    qsizetype cr = nextCrLf(text, 0);
    if (cr < 0)
        return text;
    storage.resize(text.size() - 1);
    QChar* out = storage.data();
    qsizetype written = 0;
    qsizetype copied = 0;
    while (cr >= 0) {
        std::copy(text.data() + copied, text.data() + cr, out + written);
        written += cr - copied;
        copied = cr + 1; // the LF goes with the next run
        cr = nextCrLf(text, cr + 2);
    }
    std::copy(text.data() + copied, text.data() + text.size(), out + written);
    written += text.size() - copied;
    storage.resize(written);
    return storage;
}

// The same turn of CR LF into LF, done in the string itself.
void withLineFeedsInPlace(QString& text)
{
    qsizetype cr = nextCrLf(text, 0);
    if (cr < 0)
        return;
    QChar* data = text.data();
    const QStringView view(data, text.size());
    qsizetype written = cr;
    qsizetype copied = cr + 1;
    cr = nextCrLf(view, cr + 2);
    while (cr >= 0) {
        std::copy(data + copied, data + cr, data + written);
        written += cr - copied;
        copied = cr + 1;
        cr = nextCrLf(view, cr + 2);
    }
    std::copy(data + copied, data + text.size(), data + written);
    written += text.size() - copied;
    text.truncate(written);
}

// Where the first blank line of a raw text (CR LF or LF line ends) begins and where the text after
// it starts, as if every CR LF had been turned into LF first: the LF that ends the last header line
// at `lf` is followed by an LF or a CR LF. -1 when there is none.
qsizetype findBlankLine(QStringView text, qsizetype* after)
{
    qsizetype lf = text.indexOf(u'\n');
    while (lf >= 0) {
        if (lf + 1 < text.size() && text[lf + 1] == u'\n') {
            *after = lf + 2;
            break;
        }
        if (lf + 2 < text.size() && text[lf + 1] == u'\r' && text[lf + 2] == u'\n') {
            *after = lf + 3;
            break;
        }
        lf = text.indexOf(u'\n', lf + 1);
    }
    if (lf < 0)
        return -1;
    // The header block ends before the line end, which is the LF or a CR LF.
    return lf > 0 && text[lf - 1] == u'\r' ? lf - 1 : lf;
}

// Bytes at the end that begin a UTF-8 sequence without finishing it (a cut in mid-character).
void dropIncompleteUtf8Tail(QByteArray& bytes)
{
    const qsizetype n = bytes.size();
    for (qsizetype back = 1; back <= 3 && back <= n; ++back) {
        const auto b = static_cast<unsigned char>(bytes[n - back]);
        if ((b & 0xC0) == 0x80)
            continue; // continuation byte: keep looking for the lead
        int need = 1;
        if ((b & 0xE0) == 0xC0)
            need = 2;
        else if ((b & 0xF0) == 0xE0)
            need = 3;
        else if ((b & 0xF8) == 0xF0)
            need = 4;
        if (need > back)
            bytes.chop(back);
        return;
    }
}

// Walks the lines of a header block: `onHeader(name, value)` for each line that opens a header, with
// the name and the text after the colon as written, `onFolded(line)` for each folded line of the open
// header. Empty lines, and lines that are neither (no colon), are passed over; whatever is open stays
// open. The walk stops when `onHeader` returns false. With `crLfPending`, the block may still hold
// CR LF line ends: a line followed by an LF loses one CR at its end, which is what turning CR LF into
// LF before the split would leave.
template <typename OnHeader, typename OnFolded>
void walkHeaderLines(QStringView text, bool crLfPending, OnHeader onHeader, OnFolded onFolded)
{
    bool open = false;
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        QStringView line = text.sliced(start, end - start);
        start = end + 1;
        if (crLfPending && end < text.size() && line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        if (open && isSpaceOrTab(line.front())) {
            onFolded(line);
            continue;
        }
        const qsizetype colon = line.indexOf(u':');
        if (colon < 0)
            continue;
        open = true;
        if (!onHeader(line.first(colon), line.sliced(colon + 1)))
            return;
    }
}

// Every header of a block by its lower-case name; the first occurrence of a name holds.
HeaderMap parseHeaderBlock(QStringView text, bool crLfPending = false)
{
    HeaderMap map;
    QString openName;
    QString openValue;
    bool open = false;
    auto close = [&] {
        if (open && !map.contains(openName)) {
            // Trimmed in place: a value may be as long as the whole block.
            qsizetype end = openValue.size();
            while (end > 0 && isSpaceOrTab(openValue[end - 1]))
                --end;
            openValue.truncate(end);
            qsizetype begin = 0;
            while (begin < end && isSpaceOrTab(openValue[begin]))
                ++begin;
            openValue.remove(0, begin);
            map.insert(openName, std::move(openValue));
            openValue = QString();
        }
        open = false;
    };

    walkHeaderLines(
        text, crLfPending,
        [&](QStringView name, QStringView value) {
            close();
            openName = name.toString().toLower();
            openValue = value.toString();
            open = true;
            return true;
        },
        [&](QStringView line) {
            openValue += u' ';
            openValue += trimSpacesAndTabs(line);
        });
    close();
    return map;
}

// An entity read in place: the body is a view into the text of the message or of a copy held by
// the caller. `bodyWasCut` says the body runs to the end of a source that was cut; with
// `crLfPending`, the body may still hold CR LF line ends, which count as LF (the turn is made only
// where the decoding needs it, and not at all for base64, which skips line ends).
struct EntityView
{
    HeaderMap headers;
    QStringView body;
    bool bodyWasCut = false;
    bool crLfPending = false;
};

// An entity's text (line feeds only): header block before the first blank line, body after it. A
// text that starts with its blank line (a part written without headers) has no header block; a
// text without a blank line is all header block.
void splitText(QStringView text, QStringView* block, QStringView* body, bool crLfPending = false)
{
    if (text.startsWith(u'\n')) {
        *block = QStringView();
        *body = text.sliced(1);
        return;
    }
    if (crLfPending) {
        if (text.startsWith(u"\r\n")) {
            *block = QStringView();
            *body = text.sliced(2);
            return;
        }
        qsizetype after = 0;
        const qsizetype cut = findBlankLine(text, &after);
        *block = cut < 0 ? text : text.first(cut);
        *body = cut < 0 ? QStringView() : text.sliced(after);
        return;
    }
    qsizetype cut = text.indexOf(u'\n');
    while (cut >= 0 && !(cut + 1 < text.size() && text[cut + 1] == u'\n'))
        cut = text.indexOf(u'\n', cut + 1);
    if (cut < 0) {
        *block = text;
        *body = QStringView();
        return;
    }
    *block = text.first(cut);
    *body = text.sliced(cut + 2);
}

// Whether a header name as written is `lowerName` (ASCII, lower case) whatever its case. No
// character outside ASCII lower-cases to a letter of the names asked for here.
bool isHeaderName(QStringView name, QLatin1StringView lowerName)
{
    if (name.size() != lowerName.size())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        char16_t c = name[i].unicode();
        if (c >= u'A' && c <= u'Z')
            c += 32;
        if (c != char16_t(lowerName[i].unicode()))
            return false;
    }
    return true;
}

// The value `parseHeaderBlock` gives the header `lowerName`, found without building the map.
std::optional<QString> headerValue(QStringView text, QLatin1StringView lowerName, bool crLfPending)
{
    bool mine = false; // the open header is the one asked for
    QString value;
    walkHeaderLines(
        text, crLfPending,
        [&](QStringView name, QStringView rest) {
            if (mine)
                return false; // its first occurrence is complete
            mine = isHeaderName(name, lowerName);
            if (mine)
                value = rest.toString();
            return true;
        },
        [&](QStringView line) {
            if (mine) {
                value += u' ';
                value += trimSpacesAndTabs(line);
            }
        });
    if (!mine)
        return std::nullopt;
    return trimSpacesAndTabs(value).toString();
}

// The two headers the reading of an entity consults, as `parseHeaderBlock` gives them: the other
// values (a recipient list may run to megabytes) are never copied.
HeaderMap readingHeaders(QStringView block, bool crLfPending)
{
    HeaderMap map;
    for (const QLatin1StringView name :
         {QLatin1StringView("content-type"), QLatin1StringView("content-transfer-encoding")}) {
        if (std::optional<QString> value = headerValue(block, name, crLfPending))
            map.insert(QString(name), *std::move(value));
    }
    return map;
}

// The type of a content type value, as `parseParameters` gives it.
QString contentType(QStringView value)
{
    bool quoted = false;
    qsizetype end = 0;
    for (; end < value.size(); ++end) {
        if (value[end] == u'"')
            quoted = !quoted;
        else if (value[end] == u';' && !quoted)
            break;
    }
    return trimSpacesAndTabs(value.first(end)).toString().toLower();
}

} // namespace

QList<QStringView> splitMultipart(QStringView text, QStringView boundary, bool* closed, bool crLfPending)
{
    const QString delimiter = QStringLiteral("--") + boundary;
    const QString closing = delimiter + QStringLiteral("--");
    QList<QStringView> parts;
    if (closed)
        *closed = false;

    // A part is a run of whole lines, so it is kept as one slice of the body.
    bool collecting = false;
    qsizetype partStart = 0;
    qsizetype partEnd = -1; // end of the last line collected; -1 while the part has no line

    auto addPart = [&] {
        if (!collecting)
            return;
        parts.append(partEnd < 0 ? QStringView() : text.sliced(partStart, partEnd - partStart));
    };

    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        const qsizetype lineStart = start;
        start = end + 1;
        if (crLfPending && end < text.size() && end > lineStart && text[end - 1] == u'\r')
            --end;

        // Only a line that starts with "-" after its spaces and tabs can be a delimiter.
        qsizetype first = lineStart;
        while (first < end && isSpaceOrTab(text[first]))
            ++first;
        if (first < end && text[first] == u'-') {
            const QStringView trimmed = trimSpacesAndTabs(text.sliced(first, end - first));
            if (trimmed.startsWith(delimiter)) {
                if (trimmed == closing) {
                    addPart();
                    if (closed)
                        *closed = true;
                    return parts;
                }
                if (trimmed == delimiter) {
                    addPart();
                    collecting = true;
                    partStart = start;
                    partEnd = -1;
                    continue;
                }
            }
        }
        if (collecting) {
            if (partEnd < 0)
                partStart = lineStart;
            partEnd = end;
        }
    }
    addPart();
    return parts;
}

namespace {

bool startsWithCI(QStringView text, QLatin1StringView lowerPrefix)
{
    return text.startsWith(lowerPrefix, Qt::CaseInsensitive);
}

QString decodedOf(const EntityView& entity, const QString* whole);

std::optional<QString> readableOf(const EntityView& entity, int depth, const QString* whole)
{
    if (depth >= 8)
        return std::nullopt;
    const auto ct = entity.headers.constFind(QStringLiteral("content-type"));
    const Parameters content =
        parseParameters(ct == entity.headers.cend() ? QStringLiteral("text/plain") : ct.value());

    const QString boundary = content.params.value(QStringLiteral("boundary"));
    if (content.type.startsWith(QLatin1String("multipart/")) && !boundary.isEmpty()) {
        // Each part's text has its line ends turned once more than the body it comes from. Only a
        // "\r\r\n" makes a second turn differ from the first: without one, the body is split as it
        // stands and its parts are read with their turn still pending.
        const bool pending = entity.crLfPending && !hasCrCrLf(entity.body);
        QString bodyStorage;
        const QStringView body =
            entity.crLfPending && !pending ? withLineFeeds(entity.body, bodyStorage) : entity.body;
        bool closed = false;
        const QList<QStringView> raw = splitMultipart(body, boundary, &closed, pending);
        // A part's text keeps its own copy only when it still holds a CR LF; the list never
        // reallocates under the views, and a moved string keeps its characters where they are.
        // Parts are first read for their type only: most are never decoded, and a message may hold
        // thousands of them.
        QList<QString> storage(raw.size());
        struct Part
        {
            QStringView block;
            QStringView body;
            QString type;
            bool bodyWasCut = false;

            bool crLfPending = false;

            EntityView entity() const
            {
                return EntityView{block.isNull() ? HeaderMap() : readingHeaders(block, crLfPending), body,
                                  bodyWasCut, crLfPending};
            }
        };
        QList<Part> parts;
        parts.reserve(raw.size());
        for (qsizetype i = 0; i < raw.size(); ++i) {
            Part part;
            part.crLfPending = pending;
            splitText(pending ? raw[i] : withLineFeeds(raw[i], storage[i]), &part.block, &part.body, pending);
            const std::optional<QString> disposition =
                headerValue(part.block, QLatin1StringView("content-disposition"), pending);
            if (disposition && startsWithCI(*disposition, QLatin1StringView("attachment")))
                continue;
            const std::optional<QString> type =
                headerValue(part.block, QLatin1StringView("content-type"), pending);
            part.type = type ? contentType(*type) : QStringLiteral("text/plain");
            part.bodyWasCut = entity.bodyWasCut && !closed && i == raw.size() - 1;
            parts.append(std::move(part));
        }
        for (const Part& part : parts) {
            if (part.type == u"text/plain")
                return decodedOf(part.entity(), nullptr);
        }
        if (content.type == u"multipart/alternative") {
            for (auto it = parts.crbegin(); it != parts.crend(); ++it) {
                if (it->type == u"text/html")
                    return htmlToText(decodedOf(it->entity(), nullptr));
            }
        }
        for (const Part& part : parts) {
            std::optional<QString> text = readableOf(part.entity(), depth + 1, nullptr);
            if (text && !text->isEmpty())
                return text;
        }
        return std::nullopt;
    }

    if (content.type == u"text/plain" || content.type.isEmpty())
        return decodedOf(entity, whole);
    if (content.type == u"text/html")
        return htmlToText(decodedOf(entity, whole));
    return std::nullopt;
}

// `whole`, when given, is a string whose characters are exactly the entity's body (so that an
// unchanged body is shared rather than copied).
QString decodedOf(const EntityView& entity, const QString* whole)
{
    const QString encoding =
        trimSpacesAndTabs(entity.headers.value(QStringLiteral("content-transfer-encoding")))
            .toString()
            .toLower();
    std::optional<QString> charset;
    const auto ct = entity.headers.constFind(QStringLiteral("content-type"));
    if (ct != entity.headers.cend()) {
        const Parameters content = parseParameters(ct.value());
        const auto cs = content.params.constFind(QStringLiteral("charset"));
        if (cs != content.params.cend())
            charset = cs.value().toLower();
    }

    if (encoding == u"base64") {
        bool complete = false;
        QByteArray bytes = decodeBase64(entity.body, &complete);
        if (!complete || entity.bodyWasCut) {
            // A block cut short (the source is capped before it reaches us), wherever the cut fell:
            // keep what decodes, and never let a character cut in half push the whole text into the
            // Latin-1 fallback.
            if (firstDecoding(charset) == FirstDecoding::utf8)
                dropIncompleteUtf8Tail(bytes);
        }
        return string(bytes, charset);
    }
    if (encoding == u"quoted-printable")
        return string(decodeQuotedPrintableText(entity.body, entity.crLfPending), charset);
    // The repair reads every character on its own and keeps CR and LF where they are, so the line
    // ends may as well be turned after it, in its result.
    QString text = (!charset || *charset == u"utf-8" || *charset == u"utf8")
                       ? repairUTF8(entity.body, whole)
                       : (whole ? *whole : entity.body.toString());
    if (entity.crLfPending)
        withLineFeedsInPlace(text);
    return text;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Headers

HeaderMap headers(const QString& source)
{
    const QStringView raw(source);
    qsizetype after = 0;
    const qsizetype cut = findBlankLine(raw, &after);
    HeaderMap map = parseHeaderBlock(cut < 0 ? raw : raw.first(cut), true);
    for (auto it = map.begin(); it != map.end(); ++it)
        it.value() = decodeHeaderValue(repairUTF8(it.value()));
    return map;
}

// ---------------------------------------------------------------------------------------------
// Structured values and multiparts

namespace {

// Splits at `separator` outside double quotes; a quote toggles the state and stays in the piece.
// There is always at least one piece, possibly empty.
QList<QStringView> splitOutsideQuotes(QStringView text, QChar separator)
{
    QList<QStringView> pieces;
    bool quoted = false;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'"')
            quoted = !quoted;
        else if (c == separator && !quoted) {
            pieces.append(text.sliced(start, i - start));
            start = i + 1;
        }
    }
    pieces.append(text.sliced(start));
    return pieces;
}

} // namespace

Parameters parseParameters(const QString& value)
{
    const QList<QStringView> pieces = splitOutsideQuotes(value, u';');

    Parameters result;
    result.type = trimSpacesAndTabs(pieces.front()).toString().toLower();
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        const QStringView piece = pieces[i];
        const qsizetype eq = piece.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString name = piece.first(eq).trimmed().toString().toLower();
        QStringView v = piece.sliced(eq + 1).trimmed();
        if (v.size() >= 2 && v.front() == u'"' && v.back() == u'"')
            v = v.sliced(1, v.size() - 2);
        result.params.insert(name, v.toString());
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// Tidying and the whole path

// In the string itself: every line it keeps lands at or before where it was read.
QString clean(QString text)
{
    withLineFeedsInPlace(text);
    const qsizetype size = text.size();
    QChar* data = size > 0 ? text.data() : nullptr;
    const QStringView view(data, size);
    qsizetype written = 0;
    bool lastKeptEmpty = false;
    bool keptAny = false;
    qsizetype start = 0;
    while (start <= size) {
        qsizetype end = view.indexOf(u'\n', start);
        if (end < 0)
            end = size;
        qsizetype len = end - start;
        while (len > 0 && view[start + len - 1].isSpace())
            --len;
        const qsizetype lineStart = start;
        start = end + 1;
        if (len == 0) {
            if (!keptAny || lastKeptEmpty)
                continue;
            data[written++] = u'\n';
            lastKeptEmpty = true;
            continue;
        }
        if (keptAny)
            data[written++] = u'\n';
        std::copy(data + lineStart, data + lineStart + len, data + written);
        written += len;
        keptAny = true;
        lastKeptEmpty = false;
    }
    // A blank line kept at the end goes, as the trim would drop it; what remains ends on a character
    // that is not white space, so only a text that starts with white space has anything to trim.
    if (written > 0 && data[written - 1] == u'\n')
        --written;
    text.truncate(written);
    if (!text.isEmpty() && text.front().isSpace())
        return Text::trimWhitespaceAndNewlines(text);
    return text;
}

QString readableText(const QString& source, bool sourceWasCut)
{
    const QStringView raw(source);
    qsizetype after = 0;
    const qsizetype cut = findBlankLine(raw, &after);
    EntityView message;
    message.headers = readingHeaders(cut < 0 ? raw : raw.first(cut), true);
    if (cut >= 0)
        message.body = raw.sliced(after);
    message.crLfPending = true;
    message.bodyWasCut = sourceWasCut;
    return clean(readableOf(message, 0, nullptr).value_or(QString()));
}

} // namespace Corvelle::MIMEBody
