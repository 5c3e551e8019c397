/*
 * Turns the text output of three Mail scripts into a list of recent messages, newest first. The
 * index output is parsed into ids and ages, ranked by age and cut to the requested count; the
 * positions of the chosen entries are then grouped into ranges for the second script, and the ids
 * it did not return go to the third as pairs of position and id. Positions come from the index, so
 * it has to run first. Parsing and ranking are static functions without shared state: the
 * coroutine alone holds the ages, ids and ranks that tie the three steps together.
 */
#include "Core/Mail/AppleScriptReadingService.h"

#include "Core/Mail/MIMEBody.h"
#include "Core/Mail/MailScriptSupport.h"
#include "Core/Mail/MessageIdentity.h"
#include "Core/Support/Cancellation.h"
#include "Core/Support/Text.h"

#include <QLocale>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace Corvelle {

namespace {

// Parallel lists: `ids[i]` and `ages[i]` describe the message at position i + 1 of the folder.
// parseIndex hands them out only when both have the same length.
struct ParsedIndex
{
    QList<qint64> ids;
    QList<qint64> ages;
};

// An age piece: a decimal number truncated towards zero; anything else, or a number outside the
// integer range, is unknown (-1). Only -1 means unknown: a date slightly ahead of the index's clock
// gives a small negative age, which counts as "just arrived" (0).
qint64 parseAge(const QString& piece)
{
    // Surrounding spaces are refused here because QLocale's own conversion would let them through.
    if (piece.isEmpty() || piece.front().isSpace() || piece.back().isSpace())
        return -1;
    bool ok = false;
    const double value = QLocale::c().toDouble(piece, &ok);
    // The bound sits just under 2^63, so the cast below cannot leave the 64-bit range. For example
    // "12.9" becomes 12, while "1e30" becomes -1.
    if (!ok || !std::isfinite(value) || value >= 9.2e18 || value <= -9.2e18)
        return -1;
    const auto age = qint64(std::trunc(value));
    if (age < -1)
        return 0;
    return age;
}

std::optional<ParsedIndex> parseIndex(const QString& output)
{
    const QStringList parts = Text::trimNewlines(output).split(MailScripts::recordSeparator);
    if (parts.size() != 2)
        return std::nullopt;
    ParsedIndex index;
    // Empty pieces and pieces that are not integers drop out of the ids, while each age piece is
    // kept, as -1 if need be. With one age per message, a lost id leaves the lists unequal and the
    // check below rejects the whole output instead of pairing ages with the wrong ids.
    for (const QString& piece : parts[0].split(MailScripts::unitSeparator, Qt::SkipEmptyParts)) {
        if (const std::optional<qint64> id = Text::parseStrictInt(piece))
            index.ids.append(*id);
    }
    for (const QString& piece : parts[1].split(MailScripts::unitSeparator))
        index.ages.append(parseAge(piece));
    // An empty folder ends here too: splitting an empty ages part still gives one empty piece, so
    // zero ids meet one age. Both callers turn nullopt into an empty list.
    if (index.ids.size() != index.ages.size())
        return std::nullopt;
    return index;
}

} // namespace

AppleScriptReadingService::AppleScriptReadingService(OsascriptRunner runner) : m_runner(std::move(runner)) {}

// Ranks by age, then by id. The (id, age) pairs (7, 60), (9, 60), (4, 5), (8, -1) with a limit of
// 3 give 4, 9, 7: smallest age first, the larger id first on a tie, and the unknown age last,
// where the limit cuts it off. Repeated ids are not removed.
QList<qint64> AppleScriptReadingService::newestIDs(const QString& indexOutput, int limit)
{
    const std::optional<ParsedIndex> index = parseIndex(indexOutput);
    if (!index || limit <= 0)
        return {};
    QList<std::pair<qint64, qint64>> pairs; // (id, age)
    pairs.reserve(index->ids.size());
    for (qsizetype i = 0; i < index->ids.size(); ++i)
        pairs.append({index->ids[i], index->ages[i]});
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) {
        const bool aUnknown = a.second < 0;
        const bool bUnknown = b.second < 0;
        if (aUnknown != bUnknown)
            return bUnknown; // every known age before every unknown one
        if (!aUnknown && a.second != b.second)
            return a.second < b.second;
        return a.first > b.first;
    });
    QList<qint64> ids;
    for (qsizetype i = 0; i < pairs.size() && i < limit; ++i)
        ids.append(pairs[i].first);
    return ids;
}

// Gives each id ranked by newestIDs its position and age back. An id that occurs twice in the
// index yields its first entry both times, so the result can hold equal entries; recentMessages
// has to cope with that.
QList<AppleScriptReadingService::IndexEntry>
AppleScriptReadingService::newestEntries(const QString& indexOutput, int limit)
{
    const std::optional<ParsedIndex> index = parseIndex(indexOutput);
    if (!index)
        return {};
    QHash<qint64, IndexEntry> firstSeen;
    for (qsizetype k = 0; k < index->ids.size(); ++k) {
        const qint64 id = index->ids[k];
        // `k + 1` is the folder position; it can be trusted to match the id only because
        // parseIndex refuses lists that do not line up.
        if (!firstSeen.contains(id))
            firstSeen.insert(id, IndexEntry{id, k + 1, index->ages[k]});
    }
    QList<IndexEntry> entries;
    for (qint64 id : newestIDs(indexOutput, limit))
        entries.append(firstSeen.value(id));
    return entries;
}

// With a `maxGap` of 2, the positions 9, 1, 5, 2 give the ranges 1-2 extended to 1-5 (5 - 2 = 3,
// two unwanted positions between them) and then 9-9 (9 - 5 = 4 is too far).
QList<AppleScriptReadingService::PositionRange> AppleScriptReadingService::runs(QList<qint64> positions,
                                                                                qint64 maxGap)
{
    // The order matters: std::unique removes only adjacent equals, and the pass below compares
    // each position with the end of the latest range.
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    QList<PositionRange> result;
    for (qint64 position : positions) {
        if (!result.isEmpty() && position - result.back().last <= maxGap + 1)
            result.back().last = position;
        else
            result.append(PositionRange{position, position});
    }
    return result;
}

// A record is an id, a cut flag and the source. Records with fewer than two separators or without
// an integer id are skipped silently, so a caller that needs every message must compare the ids it
// got with those it asked for.
QList<ReadMessage> AppleScriptReadingService::parseDetails(const QString& output,
                                                           const QHash<qint64, qint64>& ages,
                                                           const QString& account, const QString& mailbox,
                                                           int maxBodyCharacters)
{
    QList<ReadMessage> messages;
    for (const QString& record :
         Text::trimNewlines(output).split(MailScripts::recordSeparator, Qt::SkipEmptyParts)) {
        // At most three fields: the source itself never holds a separator (the programs scrub it),
        // but whatever follows the second one belongs to it.
        const qsizetype first = record.indexOf(MailScripts::unitSeparator);
        const qsizetype second = first < 0 ? -1 : record.indexOf(MailScripts::unitSeparator, first + 1);
        if (second < 0)
            continue;
        const std::optional<qint64> id = Text::parseStrictInt(record.first(first));
        if (!id)
            continue;
        const bool sourceWasCut = record.sliced(first + 1, second - first - 1) == u"true";
        const QString source = record.sliced(second + 1);

        const MIMEBody::HeaderMap headers = MIMEBody::headers(source);
        const QString readable = MIMEBody::readableText(source, sourceWasCut);

        ReadMessage message;
        message.mailID = *id;
        message.messageID = MessageIdentity::fromHeaderValue(headers.value(QStringLiteral("message-id")));
        message.account = account;
        message.mailbox = mailbox;
        message.sender = headers.value(QStringLiteral("from"));
        message.replyTo = headers.value(QStringLiteral("reply-to"));
        message.subject = headers.value(QStringLiteral("subject"));
        // -1, an unknown age, for an id the map does not hold, such as a neighbour fetched by a
        // bridged range.
        message.ageSeconds = ages.value(*id, -1);
        // A text is never longer in user-perceived characters than in code units: count only when needed.
        const bool longer =
            readable.size() > maxBodyCharacters && Text::graphemeCount(readable) > maxBodyCharacters;
        message.body = longer ? Text::graphemePrefix(readable, maxBodyCharacters) : readable;
        // Two separate cuts set this flag: the script's limit on the source and the limit on the
        // readable text here.
        message.bodyWasTruncated = sourceWasCut || longer;
        messages.append(std::move(message));
    }
    return messages;
}

// Progress moves through three bands: the index fills 0 to 20, the runs 20 to 90 and the pairs 90
// to 100. Half of each step is thus reported as 10, 55 and 95.
QCoro::Task<QList<ReadMessage>> AppleScriptReadingService::recentMessages(QString account, QString mailbox,
                                                                          int limit, int maxBodyCharacters,
                                                                          Progress progress,
                                                                          std::stop_token stop)
{
    const OsascriptRunner runner = m_runner; // the frame keeps its own copy across suspensions
    const Progress report = [progress](int value) {
        if (progress)
            progress(value);
    };

    const OsascriptRunner::Progress indexProgress = [report](int p) { report(p / 5); };
    // (Argument lists are built outside the co_await: GCC 12 cannot keep an initializer list across it.)
    const QStringList indexArguments{account, mailbox};
    const QString index = co_await MailScripts::runProgram(runner, QString(MailScripts::readIndexProgram),
                                                           indexArguments, indexProgress, stop);
    // The ages are whole seconds counted on the index program's clock, which ran just before this
    // instant: taken here and cut to the whole second, it dates each message at its reception (never
    // earlier), where the start of the read would date it too early by the program's run time.
    QDateTime readTime = QDateTime::currentDateTimeUtc();
    readTime.setMSecsSinceEpoch(readTime.toMSecsSinceEpoch() / 1000 * 1000);

    // A limit of 0 becomes 5 and one of 200 becomes 50. The count is therefore positive, and an
    // empty list below means that the index was empty or unreadable.
    const int count = std::clamp(limit, minimumCount, maximumCount);
    const QList<IndexEntry> entries = newestEntries(index, count);
    if (entries.isEmpty()) {
        report(100);
        co_return {};
    }
    throwIfStopped(stop);

    QHash<qint64, qint64> ages;
    QSet<qint64> wanted;
    QList<qint64> positions;
    for (const IndexEntry& entry : entries) {
        if (!ages.contains(entry.id))
            ages.insert(entry.id, entry.age);
        wanted.insert(entry.id);
        positions.append(entry.position);
    }
    const QString cap = QString::number(sourceCap);

    // Each range travels as one `first:last` argument: entries at positions 3, 4 and 7 become
    // `3:7`.
    QStringList runArguments{account, mailbox, cap};
    for (const PositionRange& range : runs(positions, largestGap))
        runArguments.append(QString::number(range.first) + u':' + QString::number(range.last));
    const OsascriptRunner::Progress runProgress = [report](int p) { report(20 + (p * 70) / 100); };
    const QString runOutput = co_await MailScripts::runProgram(runner, QString(MailScripts::readRunsProgram),
                                                               runArguments, runProgress, stop);

    QList<ReadMessage> kept;
    QSet<qint64> keptIDs;
    for (ReadMessage& message : parseDetails(runOutput, ages, account, mailbox, maxBodyCharacters)) {
        // The id decides, not the position: a bridged range also returns unwanted neighbours, and
        // the folder may have changed since the index was read.
        if (!wanted.contains(message.mailID))
            continue;
        keptIDs.insert(message.mailID);
        kept.append(std::move(message));
    }

    QStringList pairArguments{account, mailbox, cap};
    for (const IndexEntry& entry : entries) {
        if (!keptIDs.contains(entry.id))
            pairArguments.append(QString::number(entry.position) + u':' + QString::number(entry.id));
    }
    // The first three arguments are fixed, so a larger size means that at least one entry is still
    // missing.
    if (pairArguments.size() > 3) {
        throwIfStopped(stop);
        const OsascriptRunner::Progress pairProgress = [report](int p) { report(90 + p / 10); };
        const QString pairOutput = co_await MailScripts::runProgram(
            runner, QString(MailScripts::readPairsProgram), pairArguments, pairProgress, stop);
        kept += parseDetails(pairOutput, ages, account, mailbox, maxBodyCharacters);
    }

    // The pairs were appended after the runs, so `kept` is not in age order. Each message is
    // sorted by its id's first place in `entries`; an id without a rank goes to the end.
    QHash<qint64, qsizetype> rank;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (!rank.contains(entries[i].id))
            rank.insert(entries[i].id, i);
    }
    std::stable_sort(kept.begin(), kept.end(), [&rank](const ReadMessage& a, const ReadMessage& b) {
        return rank.value(a.mailID, std::numeric_limits<qsizetype>::max()) <
               rank.value(b.mailID, std::numeric_limits<qsizetype>::max());
    });
    QList<ReadMessage> result;
    QSet<qint64> seen;
    // A message can come back twice, for instance when its id is repeated in the folder listing;
    // the first copy is kept.
    for (ReadMessage& message : kept) {
        if (seen.contains(message.mailID))
            continue;
        seen.insert(message.mailID);
        message.readAt = readTime;
        result.append(std::move(message));
    }
    co_return result;
}

} // namespace Corvelle
