/*
 * Answers yes-or-no questions about folder paths and reply addresses, and builds the quoted text
 * of a reply. The folder checks reduce a path to its last component and look it up in one of two
 * name sets. The reply check runs from `replyTarget` through `splitAddresses` to `isNoReply`,
 * which judges the local part found by `splitAddressParts`. The quoting code stands apart from
 * both and works on the message body line by line.
 */
#include "Core/Mail/MailSafety.h"

#include "Core/Support/Text.h"

#include <QRegularExpression>

namespace Corvelle {

namespace {

// Normalises the names but leaves their case alone, so entries must be written in lower case to
// match what `leaf` returns.
QSet<QString> nfcSet(std::initializer_list<const char16_t*> names)
{
    QSet<QString> out;
    for (const char16_t* n : names)
        out.insert(QString::fromUtf16(n).normalized(QString::NormalizationForm_C));
    return out;
}

bool containsLeaf(const QSet<QString>& names, const QString& path)
{
    // The sets are held in NFC so that a decomposed "é" from the file system or a script matches.
    return names.contains(MailSafety::leaf(path).normalized(QString::NormalizationForm_C));
}

} // namespace

AddressParts splitAddressParts(const QString& text)
{
    // The last brackets are used so that a "<" inside the display name does not start the address:
    // "x < y <A@B>" yields "a" and "b".
    const qsizetype open = text.lastIndexOf(QLatin1Char('<'));
    const qsizetype close = text.lastIndexOf(QLatin1Char('>'));
    QString candidate = text;
    if (open >= 0 && close >= 0 && open < close)
        candidate = text.mid(open + 1, close - open - 1);
    const QString lowered = candidate.toLower();
    const QString trimmed = Text::trimSpacesAndTabs(lowered);
    const qsizetype at = trimmed.indexOf(QLatin1Char('@'));
    // Both sides of the first "@" must be non-empty: "a@b" splits, while "@b" and "a@" fall
    // through and keep the whole text as the local part.
    if (at > 0 && at < trimmed.size() - 1)
        return {trimmed.left(at), trimmed.mid(at + 1)};
    return {lowered, QString()};
}

namespace MailSafety {

const QSet<QString>& forbiddenNames()
{
    // Built on the first call and then shared by reference; the language makes this initialisation
    // thread-safe.
    static const QSet<QString> names =
        nfcSet({u"trash", u"corbeille", u"deleted messages", u"deleted items", u"éléments supprimés", u"junk",
                u"spam", u"indésirables", u"courrier indésirable", u"junk e-mail", u"junk email"});
    return names;
}

const QSet<QString>& systemNames()
{
    static const QSet<QString> names =
        nfcSet({u"drafts", u"brouillons", u"sent", u"sent messages", u"sent items", u"messages envoyés",
                u"éléments envoyés", u"envoyés", u"outbox", u"boîte d'envoi", u"all mail",
                u"tous les messages", u"important", u"starred", u"suivis", u"sendlater"});
    return names;
}

QString leaf(const QString& path)
{
    // Empty parts are skipped, so "/Archive/Trash/" gives "trash". A path such as "/" leaves no
    // part and is returned as it is.
    const QStringList pieces = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return (pieces.isEmpty() ? path : pieces.last()).toLower();
}

bool isForbidden(const QString& path)
{
    return containsLeaf(forbiddenNames(), path);
}

bool isSystem(const QString& path)
{
    return containsLeaf(systemNames(), path);
}

} // namespace MailSafety

namespace ReplySafety {

QString replyTarget(const MailMessageSnapshot& message)
{
    const QString trimmed = Text::trimWhitespaceAndNewlines(message.replyTo);
    return trimmed.isEmpty() ? message.sender : trimmed;
}

QStringList splitAddresses(const QString& list)
{
    QStringList out;
    QString current;
    bool inQuotes = false;
    bool inAngle = false;
    // Ends the current piece. Blank pieces are dropped, so "a@b,,c@d" gives two addresses rather
    // than three.
    auto flush = [&] {
        const QString piece = Text::trimSpacesAndTabs(current);
        if (!piece.isEmpty())
            out.append(piece);
        current.clear();
    };
    // Quotes and brackets change the state but stay in the piece; a splitting comma is the one
    // character dropped. Thus `"X, Y" <a@b>, c@d` gives `"X, Y" <a@b>` and `c@d`.
    for (const QChar c : list) {
        if (c == QLatin1Char('"'))
            inQuotes = !inQuotes;
        else if (c == QLatin1Char('<'))
            inAngle = true;
        else if (c == QLatin1Char('>'))
            inAngle = false;
        else if (c == QLatin1Char(',') && !inQuotes && !inAngle) {
            flush();
            continue;
        }
        current.append(c);
    }
    // The last address has no comma after it, so it is flushed here.
    flush();
    return out;
}

bool isNoReply(const QString& address)
{
    const QString folded = Text::fold(splitAddressParts(address).local);
    // Keeps letters and digits alone, so that punctuation cannot hide a known name: "no-reply+42"
    // becomes "noreply42" and matches the prefix "noreply".
    QString kept;
    for (qsizetype i = 0; i < folded.size(); ++i) {
        char32_t c = folded.at(i).unicode();
        qsizetype width = 1;
        // A character outside the basic plane takes two code units; they are joined before the
        // letter test and then kept or dropped together.
        if (QChar::isHighSurrogate(char16_t(c)) && i + 1 < folded.size()) {
            c = QChar::surrogateToUcs4(folded.at(i), folded.at(i + 1));
            width = 2;
        }
        if (QChar::isLetterOrNumber(c))
            kept.append(folded.mid(i, width));
        i += width - 1;
    }
    static const char* const prefixes[] = {"noreply", "donotreply", "nepasrepondre", "nepasreponse",
                                           "nepasrepond"};
    for (const char* p : prefixes) {
        if (kept.startsWith(QLatin1String(p)))
            return true;
    }
    // These two must match in full, unlike the prefixes above: "mailer-daemon" is caught,
    // "postmaster2" is not.
    return kept == QLatin1String("mailerdaemon") || kept == QLatin1String("postmaster");
}

bool replyUnavailable(const MailMessageSnapshot& message)
{
    const QStringList addresses = splitAddresses(replyTarget(message));
    // Without this test an empty list would pass through the loop and be reported as unavailable.
    if (addresses.isEmpty())
        return false;
    // A single address that can take a reply is enough to keep replying possible.
    for (const QString& a : addresses) {
        if (!isNoReply(a))
            return false;
    }
    return true;
}

QStringList unfilledFields(const QString& draft)
{
    // A match needs at least one character and stays on one line, so "[]" is ignored. Repeated
    // placeholders are each reported.
    static const QRegularExpression placeholder(QStringLiteral("\\[[^\\]\\r\\n]+\\]"));
    QStringList out;
    if (!placeholder.isValid())
        return out;
    auto it = placeholder.globalMatch(draft);
    while (it.hasNext())
        out.append(it.next().captured(0));
    return out;
}

} // namespace ReplySafety

namespace MailQuote {

QString replyBody(const QString& reply, const MailMessageSnapshot& quoting)
{
    // Split at every line break, a CR LF pair counting as one.
    QStringList lines;
    const QString& body = quoting.body;
    QString current;
    for (qsizetype i = 0; i < body.size(); ++i) {
        const char16_t c = body.at(i).unicode();
        if (Text::isNewline(c)) {
            lines.append(current);
            current.clear();
            // Skips the LF of a CR LF pair, which would otherwise add an empty line between two
            // lines of text.
            if (c == u'\r' && i + 1 < body.size() && body.at(i + 1) == QLatin1Char('\n'))
                ++i;
            continue;
        }
        current.append(body.at(i));
    }
    lines.append(current);

    QStringList kept;
    for (const QString& raw : lines) {
        const QString line = Text::trimSpacesAndTabs(raw);
        // An empty line is kept just after a non-empty one, which drops leading blanks and shrinks
        // runs to one: "", "a", "", "", "b", "" becomes "a", "", "b", "".
        if (!line.isEmpty() || (!kept.isEmpty() && !kept.last().isEmpty()))
            kept.append(line);
    }
    // Removes the one blank the loop may leave at the end, so the quote closes on text.
    while (!kept.isEmpty() && kept.last().isEmpty())
        kept.removeLast();

    QStringList quoted;
    quoted.reserve(kept.size());
    // Blank lines get a bare ">" without a trailing space, which keeps the quote in one block.
    for (const QString& line : kept)
        quoted.append(line.isEmpty() ? QStringLiteral(">") : QStringLiteral("> ") + line);

    QString out = Text::trimWhitespaceAndNewlines(reply) + QStringLiteral("\n\n") + quoting.sender +
                  QStringLiteral(" a écrit :\n") + quoted.join(QLatin1Char('\n'));
    if (quoting.bodyWasTruncated)
        out += QStringLiteral("\n> […]");
    out += QStringLiteral("\n\n");
    return out;
}

} // namespace MailQuote

} // namespace Corvelle
