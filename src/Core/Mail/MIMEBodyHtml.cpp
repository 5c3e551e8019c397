#include "Core/Mail/MIMEBody.h"

#include <array>
#include <cstring>
#include <string>

// HTML to plain text. Hand-written scanners rather than patterns: bodies reach 300000 characters and
// this runs for every HTML-only message of a read. Each pass keeps the meaning of the patterns noted
// beside it, including their leftmost, non-overlapping matching, and rewrites the text in place:
// nothing it writes is longer than what it replaces, so no pass needs a second buffer.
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

// Rewrites a string in place from left to right: the runs it keeps and the replacements it writes
// land over text already read. The string is detached at the first change only.
class InPlace
{
public:
    explicit InPlace(QString& text) : m_text(text) {}

    // Keeps the text read so far up to `end`.
    void keep(qsizetype end)
    {
        if (!m_data) {
            m_data = m_text.data(); // the first change: nothing before `end` moves
            m_written = end;
            m_read = end;
            return;
        }
        if (m_written != m_read)
            std::memmove(m_data + m_written, m_data + m_read, size_t(end - m_read) * sizeof(QChar));
        m_written += end - m_read;
        m_read = end;
    }
    // Drops the text from the end of what was kept up to `end`.
    void skipTo(qsizetype end) { m_read = end; }
    // Writes a replacement after what was kept (never longer than what was dropped before it).
    void put(QChar c) { m_data[m_written++] = c; }
    // Keeps the rest and cuts the string to what was written.
    void finish()
    {
        if (!m_data)
            return;
        keep(m_text.size());
        m_text.truncate(m_written);
    }

private:
    QString& m_text;
    QChar* m_data = nullptr;
    qsizetype m_written = 0;
    qsizetype m_read = 0;
};

// "<tag[^>]*>[\s\S]*?</tag>", case-insensitive: the element with its content.
void removeElements(QString& html, const char* open, const char* close)
{
    const qsizetype openLength = qsizetype(qstrlen(open));
    const qsizetype closeLength = qsizetype(qstrlen(close));
    InPlace out(html);
    qsizetype from = 0;
    while (true) {
        const QStringView text(html);
        const qsizetype at = findTag(text, from, open);
        if (at < 0)
            break;
        const qsizetype gt = text.indexOf(u'>', at + openLength);
        if (gt < 0)
            break; // no later start can find a ">" either
        const qsizetype end = findTag(text, gt + 1, close);
        if (end < 0)
            break; // nor a closing tag
        out.keep(at);
        from = end + closeLength;
        out.skipTo(from);
    }
    out.finish();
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

void replaceLineBreakTags(QString& html)
{
    InPlace out(html);
    qsizetype at = html.indexOf(u'<');
    while (at >= 0) {
        const qsizetype len = lineBreakTagLength(html, at);
        if (len > 0) {
            out.keep(at);
            out.skipTo(at + len);
            out.put(u'\n');
            at = html.indexOf(u'<', at + len);
        } else {
            at = html.indexOf(u'<', at + 1);
        }
    }
    out.finish();
}

// "<[^>]+>": from a "<" to the first ">" after it, with at least one character between.
void removeTags(QString& html)
{
    InPlace out(html);
    qsizetype at = html.indexOf(u'<');
    while (at >= 0) {
        const qsizetype gt = html.indexOf(u'>', at + 1);
        if (gt < 0)
            break;
        if (gt == at + 1) { // "<>" is no tag
            at = html.indexOf(u'<', at + 1);
            continue;
        }
        out.keep(at);
        out.skipTo(gt + 1);
        at = html.indexOf(u'<', gt + 1);
    }
    out.finish();
}

// The named entities, each replaced everywhere as literal text. One pass does what one replacement
// per name would: a match starts at "&", holds no other "&" and ends at the first ";", so two matches
// never overlap, and no replacement but the "&" of "&amp;" (which goes last) can begin a new one.
void replaceNamedEntities(QString& text)
{
    struct Named
    {
        const char* name;
        char16_t value;
    };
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
    auto nameAt = [&text](qsizetype at) -> const Named* {
        const QStringView rest = QStringView(text).sliced(at);
        if (rest.size() < 4)
            return nullptr;
        for (const Named& entity : named) {
            if (rest[1] != QLatin1Char(entity.name[1]))
                continue; // most candidates differ at once
            qsizetype k = 2;
            while (entity.name[k] && k < rest.size() && rest[k] == QLatin1Char(entity.name[k]))
                ++k;
            if (!entity.name[k])
                return &entity;
        }
        return nullptr;
    };
    InPlace out(text);
    qsizetype at = text.indexOf(u'&');
    while (at >= 0) {
        const Named* entity = nameAt(at);
        if (!entity) {
            at = text.indexOf(u'&', at + 1);
            continue;
        }
        const qsizetype end = at + qsizetype(std::char_traits<char>::length(entity->name));
        out.keep(at);
        out.skipTo(end);
        out.put(QChar(entity->value));
        at = text.indexOf(u'&', end);
    }
    out.finish();
}

// The next "&#" at or after `from`; -1 when none.
qsizetype findNumericStart(const QString& text, qsizetype from)
{
    qsizetype at = text.indexOf(u'&', from);
    while (at >= 0 && !(at + 1 < text.size() && text[at + 1] == u'#'))
        at = text.indexOf(u'&', at + 1);
    return at;
}

// "&#(x?)([0-9a-fA-F]+);" in one pass; only a lower-case "x" means hexadecimal.
void replaceNumericEntities(QString& text)
{
    InPlace out(text);
    qsizetype at = findNumericStart(text, 0);
    while (at >= 0) {
        const QStringView view(text);
        qsizetype k = at + 2;
        const bool hex = k < view.size() && view[k] == u'x';
        if (hex)
            ++k;
        const qsizetype digitsStart = k;
        while (k < view.size() && hexDigitValue(view[k].unicode()) >= 0)
            ++k;
        if (k == digitsStart || k >= view.size() || view[k] != u';') {
            at = findNumericStart(text, at + 1);
            continue;
        }
        bool ok = false;
        const uint code = view.sliced(digitsStart, k - digitsStart).toUInt(&ok, hex ? 16 : 10);
        out.keep(at);
        out.skipTo(k + 1);
        if (ok && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF)) {
            const char32_t scalar = code;
            for (QChar c : QChar::fromUcs4(scalar))
                out.put(c);
        }
        at = findNumericStart(text, k + 1);
    }
    out.finish();
}

} // namespace

QString htmlToText(QString html)
{
    removeElements(html, "<style", "</style>");
    removeElements(html, "<script", "</script>");
    removeElements(html, "<head", "</head>");
    replaceLineBreakTags(html);
    removeTags(html);
    replaceNamedEntities(html);
    replaceNumericEntities(html);
    return html;
}

} // namespace Corvelle::MIMEBody
