/*
 * Builds a work item from a message read in Mail and answers the questions derived from its
 * fields. fromReading copies the identifiers, splits the sender, dates the message and picks a
 * summary line, leaving the analysis fields at their defaults. The priority level is worked out on
 * demand from the urgency and the processing status, so it follows later changes to either.
 */
#include "Core/Models/WorkItem.h"

#include "Core/Mail/ReadMessage.h"
#include "Core/Support/Text.h"

#include <algorithm>

namespace Corvelle {

namespace {

const int kSummaryLength = 160;

bool isLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'\n' || u == u'\r' || u == 0x0085 || u == 0x2028 || u == 0x2029;
}

// Lines cut at LF, CR, CR LF, U+0085, U+2028 and U+2029, empty lines dropped.
QStringList bodyLines(const QString& body)
{
    QStringList lines;
    qsizetype start = 0;
    // The index runs one past the last character so that a final line without a break is still
    // added; the size test comes first and keeps at() within bounds. In "a\r\nb" the CR ends "a",
    // the LF finds an empty line and adds nothing, and the end adds "b".
    for (qsizetype i = 0; i <= body.size(); ++i) {
        if (i == body.size() || isLineBreak(body.at(i))) {
            if (i > start)
                lines.append(body.mid(start, i - start));
            start = i + 1;
        }
    }
    return lines;
}

QString summaryOf(const QString& body)
{
    // Compared with the start of the lower-cased line. The space in "cher " keeps a line such as
    // "Cherchez le dossier" from passing for a greeting.
    static const QStringList greetings{
        QStringLiteral("bonjour"),  QStringLiteral("bonsoir"), QStringLiteral("madame"),
        QStringLiteral("monsieur"), QStringLiteral("cher "),   QStringLiteral("chère "),
        QStringLiteral("hello"),    QStringLiteral("salut"),
    };
    for (const QString& raw : bodyLines(body)) {
        const QString line = trimWhitespaces(raw);
        if (line.isEmpty())
            continue;
        const QString lower = line.toLower();
        const bool greeting = std::any_of(greetings.cbegin(), greetings.cend(),
                                          [&lower](const QString& g) { return lower.startsWith(g); });
        // A line that opens with a greeting is skipped whole, even if more text follows it. A body
        // made only of such lines gives an empty summary.
        if (!greeting)
            return Text::graphemePrefix(line, kSummaryLength);
    }
    return {};
}

} // namespace

QString trimWhitespaces(const QString& text)
{
    const auto isWhitespace = [](QChar c) {
        return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
    };
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isWhitespace(text.at(start)))
        ++start;
    while (end > start && isWhitespace(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

WorkItem WorkItem::fromReading(const ReadMessage& message, const QDateTime& now)
{
    WorkItem item;
    item.id = message.identity();
    item.account = message.account;
    item.folder = message.mailbox;
    item.contentHash = message.contentHash();
    item.mailMessageID = message.messageID;
    item.mailID = message.mailID;

    const auto [name, address] = splitSender(message.sender);
    item.senderName = name;
    item.senderAddress = address;
    if (!message.replyTo.isEmpty()) {
        const QString replyAddress = splitSender(message.replyTo).second;
        // Only the addresses are compared, without regard to case, so a reply-to that differs just
        // in its display name is not kept.
        if (replyAddress.compare(item.senderAddress, Qt::CaseInsensitive) != 0)
            item.replyTo = message.replyTo;
    }

    item.subject = message.subject.isEmpty() ? QStringLiteral("(sans objet)") : message.subject;

    // The reception instant first; the label is that instant's, seen from the reading time.
    const QDateTime reference = message.readAt.value_or(now);
    // Read at 12:00 with an age of 3600, the message is dated 11:00. A negative age leaves
    // receivedAt unset, and the label below then becomes the unknown-date text.
    if (message.ageSeconds >= 0)
        item.receivedAt = reference.addSecs(-message.ageSeconds);
    item.receivedLabel = item.receivedAt ? receivedLabelAt(*item.receivedAt, reference)
                                         : receivedLabelFor(message.ageSeconds, reference);

    item.body = message.body;
    if (message.bodyWasTruncated)
        item.body += QStringLiteral("\n\n[… texte tronqué à la lecture]");
    // Taken from the message's own body, not item.body, so the truncation marker can never become
    // the summary.
    item.summary = summaryOf(message.body);

    item.isReal = true;
    return item;
}

QString WorkItem::sender() const
{
    if (senderName.isEmpty())
        return senderAddress;
    return senderName % QStringLiteral(" <") % senderAddress % QLatin1Char('>');
}

QString WorkItem::firstName() const
{
    const QStringList words = senderName.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return words.isEmpty() ? senderName : words.first();
}

PriorityLevel WorkItem::priorityLevel() const
{
    // A user's correction wins over any status. Without one, a failed analysis gives unknown for a
    // real item only; a demonstration item that failed still shows the level of its urgency.
    if (!urgencyCorrectedFrom.has_value() &&
        (processing.isNotAnalysed() || (processing.isFailed() && isReal)))
        return PriorityLevel::unknown;
    return PriorityLevels::fromUrgency(urgency);
}

} // namespace Corvelle
