/*
 * Text helpers that respect Unicode where plain QString indexing would not: counting and cutting
 * by grapheme, trimming, folding for comparison, plus a UUID maker and a strict integer parser.
 * Cuts go through prefixEnd, which turns a grapheme count into a code unit position. The trim
 * functions share trimWith and differ only in the predicate they pass. The functions keep no state
 * between calls.
 */
#include "Core/Support/Text.h"

#include <QTextBoundaryFinder>
#include <QUuid>
#include <limits>
#include <optional>

namespace Corvelle::Text {

namespace {

// Boundaries (in code units) of the first `n` graphemes; returns the end position.
qsizetype prefixEnd(const QString& text, qsizetype n)
{
    if (n <= 0)
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    // The finder starts at position 0, so the first boundary it returns is the end of the first
    // grapheme. Text with fewer than `n` graphemes runs out of boundaries and is taken whole.
    while (finder.toNextBoundary() != -1) {
        ++count;
        if (count == n)
            return finder.position();
    }
    return text.size();
}

template <typename Pred> QString trimWith(const QString& text, Pred pred)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end) {
        char32_t c = text.at(begin).unicode();
        qsizetype width = 1;
        // A surrogate pair is joined so that the predicate sees one code point and the trim never
        // splits it. An unpaired surrogate is tested by its own value.
        if (QChar::isHighSurrogate(char16_t(c)) && begin + 1 < end && text.at(begin + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(begin), text.at(begin + 1));
            width = 2;
        }
        if (!pred(c))
            break;
        begin += width;
    }
    // Stopping at `begin` keeps text that was trimmed away entirely from being walked twice; the
    // result is then empty.
    while (end > begin) {
        char32_t c = text.at(end - 1).unicode();
        qsizetype width = 1;
        if (QChar::isLowSurrogate(char16_t(c)) && end - 2 >= begin && text.at(end - 2).isHighSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(end - 2), text.at(end - 1));
            width = 2;
        }
        if (!pred(c))
            break;
        end -= width;
    }
    return text.mid(begin, end - begin);
}

} // namespace

qsizetype graphemeCount(const QString& text)
{
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

QString graphemePrefix(const QString& text, qsizetype n)
{
    return text.left(prefixEnd(text, n));
}

QString graphemeSuffix(const QString& text, qsizetype n)
{
    if (n <= 0)
        return {};
    const qsizetype total = graphemeCount(text);
    if (n >= total)
        return text;
    // The suffix is what follows the first total - n graphemes. For "e" with a combining accent
    // followed by "ab", total is 3; with n = 2 the prefix ends at code unit 2, leaving "ab".
    return text.mid(prefixEnd(text, total - n));
}

bool isNewline(char32_t c)
{
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool isWhitespaceOrNewline(char32_t c)
{
    // Unicode White_Space property.
    switch (c) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

QString trimSpacesAndTabs(const QString& text)
{
    return trimWith(text, [](char32_t c) { return c == 0x20 || c == 0x09; });
}

QString trimWhitespaceAndNewlines(const QString& text)
{
    return trimWith(text, isWhitespaceOrNewline);
}

QString trimNewlines(const QString& text)
{
    return trimWith(text, isNewline);
}

QString fold(const QString& text)
{
    // Decomposing first splits an accented letter into base and mark, so dropping marks below
    // turns "É" into "E", then "e". Letters with no decomposition, such as "ø", keep their form.
    // Positions in the result need not match those in the input.
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (qsizetype i = 0; i < decomposed.size();) {
        char32_t c = decomposed.at(i).unicode();
        qsizetype width = 1;
        if (QChar::isHighSurrogate(char16_t(c)) && i + 1 < decomposed.size() &&
            decomposed.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(decomposed.at(i), decomposed.at(i + 1));
            width = 2;
        }
        const auto cat = QChar::category(c);
        if (cat != QChar::Mark_NonSpacing && cat != QChar::Mark_SpacingCombining &&
            cat != QChar::Mark_Enclosing)
            out.append(decomposed.constData() + i, width);
        i += width;
    }
    return out.toCaseFolded();
}

QString upperUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

std::optional<qint64> parseStrictInt(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    qsizetype i = 0;
    bool negative = false;
    if (text.at(0) == QLatin1Char('+') || text.at(0) == QLatin1Char('-')) {
        negative = text.at(0) == QLatin1Char('-');
        i = 1;
    }
    // A sign alone is not a number.
    if (i >= text.size())
        return std::nullopt;
    // Accumulated as a negative number so that the most negative value parses too.
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c - u'0';
        // Tests whether the next step would pass the minimum, before it can overflow. With value
        // at -922337203685477580, digit 8 is accepted and reaches the minimum exactly, while digit
        // 9 makes the limit -922337203685477579 and is refused.
        if (value < (std::numeric_limits<qint64>::min() + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        // The minimum has no positive counterpart, so 9223372036854775808 parses only with a minus
        // sign.
        if (value == std::numeric_limits<qint64>::min())
            return std::nullopt;
        return -value;
    }
    return value;
}

} // namespace Corvelle::Text
