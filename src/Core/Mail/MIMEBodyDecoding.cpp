#include "Core/Mail/MIMEBodyInternal.h"
#include "Core/Support/Text.h"

#include <QStringDecoder>
#include <algorithm>
#include <array>

namespace Corvelle::MIMEBody {

namespace {

// Strict UTF-8: nullopt when any sequence is invalid.
std::optional<QString> strictUtf8(QByteArrayView bytes)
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

// -1 for characters outside the base64 alphabet, -2 for the padding "=".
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
    table[size_t('=')] = -2;
    return table;
}
constexpr std::array<signed char, 128> kBase64 = base64Table();

int base64Value(char16_t u)
{
    return u < 128 ? kBase64[u] : -1;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Transfer encodings and character sets

QByteArray decodeBase64(QStringView text, bool* complete)
{
    QByteArray out(text.size() / 4 * 3 + 3, Qt::Uninitialized);
    char* w = out.data();
    const char16_t* p = text.utf16();
    const qsizetype n = text.size();
    quint32 acc = 0;
    int count = 0;
    qsizetype i = 0;
    for (; i < n; ++i) {
        const int v = base64Value(p[i]);
        if (v < 0) {
            if (v == -2)
                break; // padding
            continue;
        }
        acc = (acc << 6) | quint32(v);
        if (++count == 4) {
            w[0] = char((acc >> 16) & 0xFF);
            w[1] = char((acc >> 8) & 0xFF);
            w[2] = char(acc & 0xFF);
            w += 3;
            acc = 0;
            count = 0;
        }
    }
    bool ok = true;
    if (i < n) {
        // Padding: count the "=" signs, then nothing of the alphabet may follow.
        int pads = 0;
        for (; i < n; ++i) {
            const int v = base64Value(p[i]);
            if (v == -2)
                ++pads;
            else if (v >= 0) {
                ok = false;
                break;
            }
        }
        if (count == 2 && pads >= 2)
            *w++ = char((acc >> 4) & 0xFF);
        else if (count == 3 && pads >= 1) {
            *w++ = char((acc >> 10) & 0xFF);
            *w++ = char((acc >> 2) & 0xFF);
        } else
            ok = false;
    } else if (count != 0) {
        ok = false;
    }
    out.truncate(w - out.constData());
    if (complete)
        *complete = ok;
    return out;
}

namespace {

// Quoted-printable decoding over a sequence of byte-sized units (bytes, or the ASCII characters of a
// text); `copyOther` copies a unit that is not "=" and returns how many it took. With `crLfPending`,
// a CR before an LF is read as absent, as if every CR LF had been turned into LF first.
template <typename Unit, typename CopyOther>
QByteArray decodeQuotedPrintableUnits(const Unit* p, qsizetype n, qsizetype capacity, bool crLfPending,
                                      CopyOther copyOther)
{
    QByteArray out(capacity, Qt::Uninitialized);
    char* w = out.data();
    auto hex = [](Unit c) { return hexDigitValue(char16_t(c)); };
    auto hidden = [&](qsizetype k) {
        return crLfPending && p[k] == Unit('\r') && k + 1 < n && p[k + 1] == Unit('\n');
    };
    // The unit read at `k`: the LF after a hidden CR.
    auto read = [&](qsizetype k) { return k < n && hidden(k) ? k + 1 : k; };
    for (qsizetype i = 0; i < n;) {
        if (p[i] != Unit('=')) {
            if (hidden(i))
                ++i;
            else
                i += copyOther(p, i, n, w);
            continue;
        }
        const qsizetype next = read(i + 1);
        if (next < n && p[next] == Unit('\n')) {
            i = next + 1;
            continue;
        }
        const qsizetype second = next < n ? read(next + 1) : n;
        if (second < n && p[next] == Unit('\r') && p[second] == Unit('\n')) {
            i = second + 1;
            continue;
        }
        if (second < n) {
            const int hi = hex(p[next]);
            const int lo = hex(p[second]);
            if (hi >= 0 && lo >= 0) {
                *w++ = char(hi * 16 + lo);
                i = second + 1;
                continue;
            }
        }
        *w++ = '=';
        ++i;
    }
    out.truncate(w - out.constData());
    return out;
}

} // namespace

// The decoding works on the text's UTF-8 bytes. Everything it looks at is ASCII, and UTF-8 writes
// no ASCII byte for any other character, so a run of non-ASCII characters is copied as its UTF-8
// bytes and the rest is read character by character.
QByteArray detail::decodeQuotedPrintableText(QStringView text, bool crLfPending)
{
    const char16_t* p = text.utf16();
    const qsizetype n = text.size();
    qsizetype wide = 0;
    for (qsizetype i = 0; i < n; ++i)
        wide += p[i] >= 0x80;
    return decodeQuotedPrintableUnits(
        p, n, n + 2 * wide, crLfPending, [](const char16_t* p, qsizetype i, qsizetype n, char*& w) {
            if (p[i] < 0x80) {
                // A run of ASCII up to the next "=" or CR.
                qsizetype end = i + 1;
                *w++ = char(p[i]);
                while (end < n && p[end] < 0x80 && p[end] != u'=' && p[end] != u'\r')
                    *w++ = char(p[end++]);
                return end - i;
            }
            qsizetype end = i + 1;
            while (end < n && p[end] >= 0x80)
                ++end;
            const QByteArray utf8 = QStringView(p + i, end - i).toUtf8();
            w = std::copy(utf8.cbegin(), utf8.cend(), w);
            return end - i;
        });
}

QByteArray decodeQuotedPrintable(QStringView text)
{
    return detail::decodeQuotedPrintableText(text, false);
}

QByteArray decodeQuotedPrintable(const QByteArray& in)
{
    return decodeQuotedPrintableUnits(in.constData(), in.size(), in.size(), false,
                                      [](const char* p, qsizetype i, qsizetype, char*& w) {
                                          *w++ = p[i];
                                          return qsizetype(1);
                                      });
}

QString string(const QByteArray& bytes, const std::optional<QString>& charset)
{
    // Every encoding of the table reads ASCII as itself.
    if (std::all_of(bytes.cbegin(), bytes.cend(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return QString::fromLatin1(bytes);
    std::optional<QString> text;
    switch (detail::firstDecoding(charset)) {
    case detail::FirstDecoding::utf8:
        break;
    case detail::FirstDecoding::latin1:
        return QString::fromLatin1(bytes);
    case detail::FirstDecoding::windows1252:
        text = strictNamed("windows-1252", bytes);
        break;
    case detail::FirstDecoding::ascii:
        text = strictAscii(bytes);
        break;
    case detail::FirstDecoding::latin9:
        text = strictNamed("ISO-8859-15", bytes);
        break;
    }
    if (text)
        return *text;
    if ((text = strictUtf8(bytes)))
        return *text;
    return QString::fromLatin1(bytes);
}

QString detail::repairUTF8(QStringView text, const QString* whole)
{
    bool high = false;
    const char16_t* p = text.utf16();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = p[i];
        if (u > 0xFF)
            return whole ? *whole : text.toString();
        if (u > 0x7F)
            high = true;
    }
    if (high) {
        if (std::optional<QString> repaired = strictUtf8(text.toLatin1()))
            return *std::move(repaired);
    }
    return whole ? *whole : text.toString();
}

QString repairUTF8(const QString& text)
{
    return detail::repairUTF8(text, &text);
}

// ---------------------------------------------------------------------------------------------
// Encoded words in header values

namespace {

// "\s" of the patterns as the header decoding has always read it: Unicode white space and U+180E
// MONGOLIAN VOWEL SEPARATOR, which Unicode counted as white space until 6.3.
bool isPatternSpace(char16_t c)
{
    return c == 0x180E || Text::isWhitespaceOrNewline(c);
}

// The next "?=" (or, with `questionFirst` false, "=?") that starts at or after `from`; -1 when none.
// Searched by its "?", which is rare in header values.
qsizetype findMarker(QStringView text, qsizetype from, bool questionFirst)
{
    const qsizetype n = text.size();
    if (questionFirst) {
        qsizetype q = text.indexOf(u'?', from);
        while (q >= 0 && !(q + 1 < n && text[q + 1] == u'='))
            q = text.indexOf(u'?', q + 1);
        return q;
    }
    if (from + 1 >= n)
        return -1;
    qsizetype q = text.indexOf(u'?', from + 1);
    while (q >= 0 && text[q - 1] != u'=')
        q = text.indexOf(u'?', q + 1);
    return q < 0 ? -1 : q - 1;
}

// "?=" white space "=?" becomes "?==?": the white space between two adjacent encoded words goes.
QString joinAdjacentWords(const QString& value)
{
    const QStringView text(value);
    QString out;
    qsizetype copied = 0;
    qsizetype at = findMarker(text, 0, true);
    while (at >= 0) {
        qsizetype k = at + 2;
        while (k < text.size() && isPatternSpace(text[k].unicode()))
            ++k;
        if (k > at + 2 && k + 1 < text.size() && text[k] == u'=' && text[k + 1] == u'?') {
            if (out.isNull())
                out.reserve(text.size());
            out += text.sliced(copied, at - copied);
            out += u"?==?";
            copied = k + 2;
            at = findMarker(text, copied, true);
        } else {
            at = findMarker(text, at + 1, true);
        }
    }
    if (copied == 0)
        return value;
    out += text.sliced(copied);
    return out;
}

// The encoded word "=?charset?mode?payload?=" that starts at `at`, if any: its end and the
// positions of its three fields.
struct EncodedWord
{
    qsizetype end = -1;
    QStringView charset;
    QChar mode;
    QStringView payload;
};

EncodedWord encodedWordAt(QStringView text, qsizetype at)
{
    EncodedWord word;
    const qsizetype q1 = text.indexOf(u'?', at + 2);
    if (q1 <= at + 2 || q1 + 2 >= text.size())
        return word;
    const QChar mode = text[q1 + 1];
    if (!(mode == u'b' || mode == u'B' || mode == u'q' || mode == u'Q') || text[q1 + 2] != u'?')
        return word;
    const qsizetype q3 = text.indexOf(u'?', q1 + 3);
    if (q3 < 0 || q3 + 1 >= text.size() || text[q3 + 1] != u'=')
        return word;
    word.end = q3 + 2;
    word.charset = text.sliced(at + 2, q1 - at - 2);
    word.mode = mode;
    word.payload = text.sliced(q1 + 3, q3 - q1 - 3);
    return word;
}

} // namespace

namespace {

// Text that is not valid UTF-16 (a surrogate without its partner) is left as it is.
bool hasLoneSurrogate(QStringView text)
{
    const char16_t* p = text.utf16();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (!QChar::isSurrogate(p[i]))
            continue;
        if (QChar::isHighSurrogate(p[i]) && i + 1 < n && QChar::isLowSurrogate(p[i + 1]))
            ++i;
        else
            return true;
    }
    return false;
}

} // namespace

QString decodeHeaderValue(const QString& value)
{
    if (findMarker(value, 0, false) < 0 || hasLoneSurrogate(value))
        return value;
    const QString joined = joinAdjacentWords(value);
    const QStringView text(joined);

    QString out;
    qsizetype last = 0;
    qsizetype at = findMarker(text, 0, false);
    while (at >= 0) {
        const EncodedWord word = encodedWordAt(text, at);
        if (word.end < 0) {
            at = findMarker(text, at + 1, false);
            continue;
        }
        if (out.isNull())
            out.reserve(text.size()); // a decoded word is never longer than its encoded form
        out += text.sliced(last, at - last);
        const QString charset = word.charset.toString().toLower();
        if (word.mode == u'b' || word.mode == u'B') {
            bool complete = false;
            const QByteArray bytes = decodeBase64(word.payload, &complete);
            if (complete)
                out += string(bytes, charset);
            else
                out += text.sliced(at, word.end - at);
        } else {
            QString q = word.payload.toString();
            q.replace(u'_', u' ');
            out += string(decodeQuotedPrintable(q), charset);
        }
        last = word.end;
        at = findMarker(text, last, false);
    }
    out += text.sliced(last);
    return out;
}

} // namespace Corvelle::MIMEBody
