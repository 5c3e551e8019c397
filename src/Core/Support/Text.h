#pragma once

#include <QString>
#include <optional>

// Text helpers. Lengths, cuts and counts are in user-perceived characters (grapheme clusters),
// never in bytes or UTF-16 code units. Each trim removes exactly the set of characters its name says.
namespace Corvelle::Text {

// Number of grapheme clusters.
qsizetype graphemeCount(const QString& text);
// The first `n` grapheme clusters (the whole text when it is shorter; empty for n <= 0).
QString graphemePrefix(const QString& text, qsizetype n);
// The last `n` grapheme clusters (the whole text when it is shorter; empty for n <= 0).
QString graphemeSuffix(const QString& text, qsizetype n);

// U+0020 and U+0009.
QString trimSpacesAndTabs(const QString& text);
// Unicode white space and line breaks (White_Space property).
QString trimWhitespaceAndNewlines(const QString& text);
// Line breaks only: U+000A..U+000D, U+0085, U+2028, U+2029.
QString trimNewlines(const QString& text);

bool isWhitespaceOrNewline(char32_t c);
bool isNewline(char32_t c);

// Case and accent folding: NFD, combining marks dropped, case-folded.
QString fold(const QString& text);

// A fresh random UUID in upper case, "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX".
QString upperUuid();

// Strict decimal integer: optional sign then ASCII digits only, no space; nullopt otherwise or on overflow.
std::optional<qint64> parseStrictInt(const QString& text);

} // namespace Corvelle::Text
