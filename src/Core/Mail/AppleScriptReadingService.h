#pragma once

#include "Core/Mail/MailReadingService.h"
#include "Core/Mail/OsascriptRunner.h"

#include <QHash>

namespace Corvelle {

// Reads the newest messages of a folder through three script programs, one after the other: the index
// (ids and ages of the whole folder), the runs (sources by runs of positions) and, only for what the
// runs missed, the pairs (by position, checked against the id, with a search by id as fallback).
// Never launches Mail; keeps no state between calls.
class AppleScriptReadingService final : public MailReadingService
{
public:
    // One message of the index: Mail id, 1-based position in the folder, age in seconds (-1 unknown).
    struct IndexEntry
    {
        qint64 id = 0;
        qint64 position = 0;
        qint64 age = -1;
        bool operator==(const IndexEntry&) const = default;
    };

    // Closed range of positions.
    struct PositionRange
    {
        qint64 first = 0;
        qint64 last = 0;
        bool operator==(const PositionRange&) const = default;
    };

    static constexpr int minimumCount = 5;
    static constexpr int maximumCount = 50;
    static constexpr int sourceCap = 300000;
    static constexpr qint64 largestGap = 2;

    explicit AppleScriptReadingService(OsascriptRunner runner);

    const OsascriptRunner& runner() const { return m_runner; }

    QCoro::Task<QList<ReadMessage>> recentMessages(QString account, QString mailbox, int limit,
                                                   int maxBodyCharacters, Progress progress,
                                                   std::stop_token stop) override;

    // Mail ids of the newest messages of an index output, newest first.
    static QList<qint64> newestIDs(const QString& indexOutput, int limit);
    // Index entries of the newest messages, newest first.
    static QList<IndexEntry> newestEntries(const QString& indexOutput, int limit);
    // Positions grouped into ascending runs, bridging up to `maxGap` unwanted positions.
    static QList<PositionRange> runs(QList<qint64> positions, qint64 maxGap);
    // Decodes a runs or pairs output. `readAt` stays empty.
    static QList<ReadMessage> parseDetails(const QString& output, const QHash<qint64, qint64>& ages,
                                           const QString& account, const QString& mailbox,
                                           int maxBodyCharacters);

private:
    OsascriptRunner m_runner;
};

} // namespace Corvelle
