#include "Core/Mail/MIMEBody.h"

#include "Core/Support/Text.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <array>

namespace Corvelle::MIMEBody {

namespace {

QString withLineFeeds(const QString& text)
{
    if (!text.contains(u'\r'))
        return text;
    QString copy = text;
    copy.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return copy;
}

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

// Strict UTF-8: nullopt when any sequence is invalid.
std::optional<QString> strictUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::optional<QString> strictNamed(const char* name, const QByteArray& bytes)
{
    QStringDecoder decoder(name, QStringDecoder::Flag::Stateless);
    if (!decoder.isValid())
        return std::nullopt;
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::optional<QString> strictAscii(const QByteArray& bytes)
{
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) > 0x7F)
            return std::nullopt;
    }
    return QString::fromLatin1(bytes);
}

// -1 for characters outside the base64 alphabet.
constexpr std::array<signed char, 128> base64Table()
{
    std::array<signed char, 128> table{};
    for (auto& v : table)
        v = -1;
    for (int i = 0; i < 26; ++i) {
        table[size_t('A' + i)] = static_cast<signed char>(i);
        table[size_t('a' + i)] = static_cast<signed char>(26 + i);
    }
    for (int i = 0; i < 10; ++i)
        table[size_t('0' + i)] = static_cast<signed char>(52 + i);
    table[size_t('+')] = 62;
    table[size_t('/')] = 63;
    return table;
}
constexpr std::array<signed char, 128> kBase64 = base64Table();

int base64Value(QChar c)
{
    const char16_t u = c.unicode();
    return u < 128 ? kBase64[u] : -1;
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

// The decoding `string` tries first for a (lower-cased) charset name; UTF-8 for any name it does
// not know.
enum class FirstDecoding
{
    utf8,
    latin1,
    windows1252,
    ascii,
    latin9
};

FirstDecoding firstDecoding(const std::optional<QString>& charset)
{
    if (!charset)
        return FirstDecoding::utf8;
    const QString& name = *charset;
    if (name == u"iso-8859-1" || name == u"latin1" || name == u"iso8859-1")
        return FirstDecoding::latin1;
    if (name == u"windows-1252" || name == u"cp1252")
        return FirstDecoding::windows1252;
    if (name == u"us-ascii" || name == u"ascii")
        return FirstDecoding::ascii;
    if (name == u"iso-8859-15")
        return FirstDecoding::latin9;
    return FirstDecoding::utf8;
}

// The header block and the body of an entity's text (line feeds only): split at the first blank
// line; without one, the whole text is the header block and the body is empty.
Entity splitAtBlankLine(const QString& text)
{
    Entity entity;
    const qsizetype cut = text.indexOf(QLatin1String("\n\n"));
    if (cut < 0) {
        entity.headers = Entity::parseHeaders(text);
        return entity;
    }
    entity.headers = Entity::parseHeaders(text.first(cut));
    entity.body = text.sliced(cut + 2);
    return entity;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Headers

HeaderMap Entity::parseHeaders(const QString& block)
{
    HeaderMap map;
    QString openName;
    QString openValue;
    bool open = false;
    auto close = [&] {
        if (open && !map.contains(openName))
            map.insert(openName, trimSpacesAndTabs(openValue).toString());
        open = false;
    };

    const QStringView text(block);
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        const QStringView line = text.sliced(start, end - start);
        start = end + 1;
        if (line.isEmpty())
            continue;
        if (open && isSpaceOrTab(line.front())) {
            openValue += u' ';
            openValue += trimSpacesAndTabs(line);
            continue;
        }
        const qsizetype colon = line.indexOf(u':');
        if (colon < 0)
            continue; // not a header line; whatever is open stays open
        close();
        openName = line.first(colon).toString().toLower();
        openValue = line.sliced(colon + 1).toString();
        open = true;
    }
    close();
    return map;
}

Entity Entity::fromText(const QString& rawText)
{
    const QString text = withLineFeeds(rawText);
    if (text.startsWith(u'\n')) {
        // A part written without headers starts with its blank line: the rest is its body.
        Entity entity;
        entity.body = text.sliced(1);
        return entity;
    }
    return splitAtBlankLine(text);
}

HeaderMap headers(const QString& source)
{
    const QString text = withLineFeeds(source);
    const qsizetype cut = text.indexOf(QLatin1String("\n\n"));
    HeaderMap map = Entity::parseHeaders(cut < 0 ? text : text.first(cut));
    for (auto it = map.begin(); it != map.end(); ++it)
        it.value() = decodeHeaderValue(repairUTF8(it.value()));
    return map;
}

QString decodeHeaderValue(const QString& value)
{
    if (!value.contains(QLatin1String("=?")))
        return value;
    static const QRegularExpression gap(QStringLiteral("\\?=\\s+=\\?"),
                                        QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression word(QStringLiteral("=\\?([^?]+)\\?([bBqQ])\\?([^?]*)\\?="));
    QString joined = value;
    joined.replace(gap, QStringLiteral("?==?"));

    QString out;
    qsizetype last = 0;
    QRegularExpressionMatchIterator it = word.globalMatch(joined);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(joined).sliced(last, m.capturedStart() - last);
        last = m.capturedEnd();
        const QString charset = m.captured(1).toLower();
        const QString mode = m.captured(2);
        const QString payload = m.captured(3);
        if (mode == u"b" || mode == u"B") {
            bool complete = false;
            const QByteArray bytes = decodeBase64(payload, &complete);
            if (!complete) {
                out += m.capturedView(0);
                continue;
            }
            out += string(bytes, charset);
        } else {
            QString q = payload;
            q.replace(u'_', u' ');
            out += string(decodeQuotedPrintable(q), charset);
        }
    }
    out += QStringView(joined).sliced(last);
    return out;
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

QStringList splitMultipart(const QString& body, const QString& boundary)
{
    const QString delimiter = QStringLiteral("--") + boundary;
    const QString closing = delimiter + QStringLiteral("--");
    QStringList parts;
    const QStringView text(body);

    // A part is a run of whole lines, so it is kept as one slice of the body.
    bool collecting = false;
    qsizetype partStart = 0;
    qsizetype partEnd = -1; // end of the last line collected; -1 while the part has no line

    auto addPart = [&] {
        if (!collecting)
            return;
        parts.append(partEnd < 0 ? QString() : text.sliced(partStart, partEnd - partStart).toString());
    };

    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        const QStringView line = text.sliced(start, end - start);
        const qsizetype lineStart = start;
        start = end + 1;

        const QStringView trimmed = trimSpacesAndTabs(line);
        if (trimmed.startsWith(u'-') && trimmed.startsWith(delimiter)) {
            if (trimmed == closing) {
                addPart();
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

QString typeOf(const Entity& entity)
{
    const auto it = entity.headers.constFind(QStringLiteral("content-type"));
    if (it == entity.headers.cend())
        return QStringLiteral("text/plain");
    return parseParameters(it.value()).type;
}

} // namespace

std::optional<QString> Entity::readableText(int depth) const
{
    if (depth >= 8)
        return std::nullopt;
    const auto ct = headers.constFind(QStringLiteral("content-type"));
    const Parameters content =
        parseParameters(ct == headers.cend() ? QStringLiteral("text/plain") : ct.value());

    const QString boundary = content.params.value(QStringLiteral("boundary"));
    if (content.type.startsWith(QLatin1String("multipart/")) && !boundary.isEmpty()) {
        QList<Entity> parts;
        for (const QString& raw : splitMultipart(body, boundary)) {
            Entity part = fromText(raw);
            if (part.headers.value(QStringLiteral("content-disposition"))
                    .toLower()
                    .startsWith(QLatin1String("attachment")))
                continue;
            parts.append(std::move(part));
        }
        for (const Entity& part : parts) {
            if (typeOf(part) == u"text/plain")
                return part.decodedText();
        }
        if (content.type == u"multipart/alternative") {
            for (auto it = parts.crbegin(); it != parts.crend(); ++it) {
                if (typeOf(*it) == u"text/html")
                    return htmlToText(it->decodedText());
            }
        }
        for (const Entity& part : parts) {
            std::optional<QString> text = part.readableText(depth + 1);
            if (text && !text->isEmpty())
                return text;
        }
        return std::nullopt;
    }

    if (content.type == u"text/plain" || content.type.isEmpty())
        return decodedText();
    if (content.type == u"text/html")
        return htmlToText(decodedText());
    return std::nullopt;
}

QString Entity::decodedText() const
{
    const QString encoding =
        trimSpacesAndTabs(headers.value(QStringLiteral("content-transfer-encoding"))).toString().toLower();
    std::optional<QString> charset;
    const auto ct = headers.constFind(QStringLiteral("content-type"));
    if (ct != headers.cend()) {
        const Parameters content = parseParameters(ct.value());
        const auto cs = content.params.constFind(QStringLiteral("charset"));
        if (cs != content.params.cend())
            charset = cs.value().toLower();
    }

    if (encoding == u"base64") {
        bool complete = false;
        QByteArray bytes = decodeBase64(body, &complete);
        if (!complete) {
            // A block cut short (the source is capped before it reaches us): keep what decodes, and
            // never let a character cut in half push the whole text into the Latin-1 fallback.
            if (firstDecoding(charset) == FirstDecoding::utf8)
                dropIncompleteUtf8Tail(bytes);
        }
        return string(bytes, charset);
    }
    if (encoding == u"quoted-printable")
        return string(decodeQuotedPrintable(body), charset);
    if (!charset || *charset == u"utf-8" || *charset == u"utf8")
        return repairUTF8(body);
    return body;
}

// ---------------------------------------------------------------------------------------------
// Transfer encodings and character sets

QByteArray decodeBase64(QStringView text, bool* complete)
{
    QByteArray out;
    out.reserve(text.size() / 4 * 3 + 3);
    quint32 acc = 0;
    int count = 0;
    qsizetype i = 0;
    const qsizetype n = text.size();
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'=')
            break;
        const int v = base64Value(c);
        if (v < 0)
            continue;
        acc = (acc << 6) | quint32(v);
        if (++count == 4) {
            out.append(char((acc >> 16) & 0xFF));
            out.append(char((acc >> 8) & 0xFF));
            out.append(char(acc & 0xFF));
            acc = 0;
            count = 0;
        }
    }
    bool ok = true;
    if (i < n) {
        // Padding: count the "=" signs, then nothing of the alphabet may follow.
        int pads = 0;
        for (; i < n; ++i) {
            const QChar c = text[i];
            if (c == u'=')
                ++pads;
            else if (base64Value(c) >= 0) {
                ok = false;
                break;
            }
        }
        if (count == 2 && pads >= 2)
            out.append(char((acc >> 4) & 0xFF));
        else if (count == 3 && pads >= 1) {
            out.append(char((acc >> 10) & 0xFF));
            out.append(char((acc >> 2) & 0xFF));
        } else
            ok = false;
    } else if (count != 0) {
        ok = false;
    }
    if (complete)
        *complete = ok;
    return out;
}

QByteArray decodeQuotedPrintable(QStringView text)
{
    return decodeQuotedPrintable(text.toUtf8());
}

QByteArray decodeQuotedPrintable(const QByteArray& in)
{
    QByteArray out;
    out.reserve(in.size());
    const char* p = in.constData();
    const qsizetype n = in.size();
    auto hex = [](char c) { return hexDigitValue(char16_t(uchar(c))); };
    for (qsizetype i = 0; i < n; ++i) {
        const char c = p[i];
        if (c != '=') {
            out.append(c);
            continue;
        }
        if (i + 1 < n && p[i + 1] == '\n') {
            i += 1;
            continue;
        }
        if (i + 2 < n && p[i + 1] == '\r' && p[i + 2] == '\n') {
            i += 2;
            continue;
        }
        if (i + 2 < n) {
            const int hi = hex(p[i + 1]);
            const int lo = hex(p[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.append(char(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.append('=');
    }
    return out;
}

QString string(const QByteArray& bytes, const std::optional<QString>& charset)
{
    std::optional<QString> text;
    switch (firstDecoding(charset)) {
    case FirstDecoding::utf8:
        break;
    case FirstDecoding::latin1:
        return QString::fromLatin1(bytes);
    case FirstDecoding::windows1252:
        text = strictNamed("windows-1252", bytes);
        break;
    case FirstDecoding::ascii:
        text = strictAscii(bytes);
        break;
    case FirstDecoding::latin9:
        text = strictNamed("ISO-8859-15", bytes);
        break;
    }
    if (text)
        return *text;
    if ((text = strictUtf8(bytes)))
        return *text;
    return QString::fromLatin1(bytes);
}

QString repairUTF8(const QString& text)
{
    bool high = false;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u > 0xFF)
            return text;
        if (u > 0x7F)
            high = true;
    }
    if (!high)
        return text;
    return strictUtf8(text.toLatin1()).value_or(text);
}

// ---------------------------------------------------------------------------------------------
// Tidying and the whole path

QString clean(const QString& rawText)
{
    const QString text = withLineFeeds(rawText);
    QString out;
    out.reserve(text.size());
    bool lastKeptEmpty = false;
    bool keptAny = false;
    const QStringView view(text);
    qsizetype start = 0;
    while (start <= view.size()) {
        qsizetype end = view.indexOf(u'\n', start);
        if (end < 0)
            end = view.size();
        QStringView line = view.sliced(start, end - start);
        start = end + 1;
        qsizetype len = line.size();
        while (len > 0 && line[len - 1].isSpace())
            --len;
        line = line.first(len);
        if (line.isEmpty()) {
            if (!keptAny || lastKeptEmpty)
                continue;
            out += u'\n';
            lastKeptEmpty = true;
            continue;
        }
        if (keptAny)
            out += u'\n';
        out += line;
        keptAny = true;
        lastKeptEmpty = false;
    }
    return Text::trimWhitespaceAndNewlines(out);
}

QString readableText(const QString& source)
{
    const Entity message = splitAtBlankLine(withLineFeeds(source));
    return clean(message.readableText(0).value_or(QString()));
}

} // namespace Corvelle::MIMEBody
