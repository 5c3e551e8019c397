#include "Core/Mail/MIMEBody.h"

#include <array>

// HTML to plain text. Hand-written scanners rather than patterns: bodies reach 300000 characters and
// this runs for every HTML-only message of a read. Each pass keeps the meaning of the patterns noted
// beside it, including their leftmost, non-overlapping matching.
namespace Corvelle::MIMEBody {

namespace {

bool asciiEqualsCI(QChar c, char lower)
{
    const char16_t u = c.unicode();
    return u == char16_t(lower) || (lower >= 'a' && lower <= 'z' && u == char16_t(lower - 32));
}

bool matchesAt(QStringView text, qsizetype at, const char* lowerLiteral)
{
    for (qsizetype k = 0; lowerLiteral[k]; ++k) {
        if (at + k >= text.size() || !asciiEqualsCI(text[at + k], lowerLiteral[k]))
            return false;
    }
    return true;
}

// The next "<" at or after `from` that starts `lowerLiteral` (ASCII, case-insensitive); -1 when none.
qsizetype findTag(QStringView text, qsizetype from, const char* lowerLiteral)
{
    qsizetype at = text.indexOf(u'<', from);
    while (at >= 0 && !matchesAt(text, at, lowerLiteral))
        at = text.indexOf(u'<', at + 1);
    return at;
}

// "<tag[^>]*>[\s\S]*?</tag>", case-insensitive: the element with its content.
QString removeElements(const QString& html, const char* open, const char* close)
{
    const QStringView text(html);
    const qsizetype openLength = qsizetype(qstrlen(open));
    const qsizetype closeLength = qsizetype(qstrlen(close));
    QString out;
    qsizetype copied = 0;
    qsizetype from = 0;
    while (true) {
        const qsizetype at = findTag(text, from, open);
        if (at < 0)
            break;
        const qsizetype gt = text.indexOf(u'>', at + openLength);
        if (gt < 0)
            break; // no later start can find a ">" either
        const qsizetype end = findTag(text, gt + 1, close);
        if (end < 0)
            break; // nor a closing tag
        out += text.sliced(copied, at - copied);
        copied = end + closeLength;
        from = copied;
    }
    if (copied == 0)
        return html;
    out += text.sliced(copied);
    return out;
}

// Length of a line-ending tag at `at` ("<br\s*/?>|</p>|</div>|</li>|</tr>|</h[1-6]>"), or 0.
qsizetype lineBreakTagLength(QStringView text, qsizetype at)
{
    if (matchesAt(text, at, "<br")) {
        qsizetype k = at + 3;
        while (k < text.size() && text[k].isSpace())
            ++k;
        if (k < text.size() && text[k] == u'/')
            ++k;
        if (k < text.size() && text[k] == u'>')
            return k + 1 - at;
        return 0;
    }
    if (at + 1 >= text.size() || text[at + 1] != u'/')
        return 0;
    for (const char* tag : {"</p>", "</div>", "</li>", "</tr>"}) {
        if (matchesAt(text, at, tag))
            return qsizetype(qstrlen(tag));
    }
    if (matchesAt(text, at, "</h") && at + 4 < text.size() && text[at + 3] >= u'1' && text[at + 3] <= u'6' &&
        text[at + 4] == u'>')
        return 5;
    return 0;
}

QString replaceLineBreakTags(const QString& html)
{
    const QStringView text(html);
    QString out;
    qsizetype copied = 0;
    qsizetype at = text.indexOf(u'<');
    while (at >= 0) {
        const qsizetype len = lineBreakTagLength(text, at);
        if (len > 0) {
            if (out.isNull())
                out.reserve(text.size());
            out += text.sliced(copied, at - copied);
            out += u'\n';
            copied = at + len;
            at = text.indexOf(u'<', copied);
        } else {
            at = text.indexOf(u'<', at + 1);
        }
    }
    if (copied == 0)
        return html;
    out += text.sliced(copied);
    return out;
}

// "<[^>]+>": from a "<" to the first ">" after it, with at least one character between.
QString removeTags(const QString& html)
{
    const QStringView text(html);
    QString out;
    out.reserve(text.size());
    qsizetype copied = 0;
    qsizetype at = text.indexOf(u'<');
    while (at >= 0) {
        const qsizetype gt = text.indexOf(u'>', at + 1);
        if (gt < 0)
            break;
        if (gt == at + 1) { // "<>" is no tag
            at = text.indexOf(u'<', at + 1);
            continue;
        }
        out += text.sliced(copied, at - copied);
        copied = gt + 1;
        at = text.indexOf(u'<', copied);
    }
    out += text.sliced(copied);
    return out;
}

void replaceNamedEntities(QString& text)
{
    if (!text.contains(u'&'))
        return;
    struct Named
    {
        const char* name;
        char16_t value;
    };
    // "&amp;" goes last, so an escaped entity ("&amp;lt;") stays as the text it spells.
    static constexpr std::array<Named, 12> named{{
        {"&nbsp;", u' '},
        {"&lt;", u'<'},
        {"&gt;", u'>'},
        {"&quot;", u'"'},
        {"&#39;", u'\''},
        {"&apos;", u'\''},
        {"&eacute;", u'é'},
        {"&egrave;", u'è'},
        {"&agrave;", u'à'},
        {"&ccedil;", u'ç'},
        {"&euro;", u'€'},
        {"&amp;", u'&'},
    }};
    for (const Named& entity : named)
        text.replace(QLatin1StringView(entity.name), QString(QChar(entity.value)));
}

// "&#(x?)([0-9a-fA-F]+);" in one pass; only a lower-case "x" means hexadecimal.
QString replaceNumericEntities(const QString& input)
{
    const QStringView text(input);
    qsizetype at = text.indexOf(QLatin1StringView("&#"));
    if (at < 0)
        return input;
    QString out;
    out.reserve(text.size());
    qsizetype copied = 0;
    while (at >= 0) {
        qsizetype k = at + 2;
        const bool hex = k < text.size() && text[k] == u'x';
        if (hex)
            ++k;
        const qsizetype digitsStart = k;
        while (k < text.size() && hexDigitValue(text[k].unicode()) >= 0)
            ++k;
        if (k == digitsStart || k >= text.size() || text[k] != u';') {
            at = text.indexOf(QLatin1StringView("&#"), at + 1);
            continue;
        }
        out += text.sliced(copied, at - copied);
        bool ok = false;
        const uint code = text.sliced(digitsStart, k - digitsStart).toUInt(&ok, hex ? 16 : 10);
        if (ok && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF)) {
            const char32_t scalar = code;
            out += QString::fromUcs4(&scalar, 1);
        }
        copied = k + 1;
        at = text.indexOf(QLatin1StringView("&#"), copied);
    }
    out += text.sliced(copied);
    return out;
}

} // namespace

QString htmlToText(const QString& html)
{
    QString text = removeElements(html, "<style", "</style>");
    text = removeElements(text, "<script", "</script>");
    text = removeElements(text, "<head", "</head>");
    text = replaceLineBreakTags(text);
    text = removeTags(text);
    replaceNamedEntities(text);
    return replaceNumericEntities(text);
}

} // namespace Corvelle::MIMEBody
