#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

// The values that cross the clean-up service: one message of a scanned folder, the candidate
// groups the analyser builds from a scan, its thresholds, and the counts of a trash run.
namespace Corvelle {

// One message of a scanned folder.
struct MailboxMessage
{
    qint64 id = 0;  // Mail's numeric id of the message in its folder
    QString sender; // as Mail gives it
    QString subject;
    qint64 sizeBytes = 0; // 0 when unreadable
    qint64 ageDays = -1;  // whole days since received; -1 when the scan had no age
    bool isFlagged = false;
    QString duplicateKey; // sender, subject, age in seconds and size joined by U+001F

    bool operator==(const MailboxMessage&) const = default;
};

size_t qHash(const MailboxMessage& message, size_t seed = 0) noexcept;

// The groups of candidates, in display order.
enum class CleanupKind
{
    promotions,
    notifications,
    heavy,
    duplicates,
    old
};

namespace CleanupKinds {
// promotions, notifications, heavy, duplicates, old.
const QList<CleanupKind>& allCases();
// The case name ("promotions", ...), also the identity of a group.
QString rawValue(CleanupKind kind);
// The group's French title, looked up in the translation table.
QString title(CleanupKind kind);
} // namespace CleanupKinds

struct CleanupGroup
{
    CleanupKind kind = CleanupKind::promotions;
    QList<MailboxMessage> messages; // in the group's order
    QString detail;                 // the explanation line under the title

    bool operator==(const CleanupGroup&) const = default;
};

struct CleanupSettings
{
    qint64 heavyBytes = 3'000'000; // smallest size of a heavy message
    qint64 oldDays = 730;          // smallest age of an old message

    bool operator==(const CleanupSettings&) const = default;
};

// The counts of a trash run. `submitted - deleted` ids no longer matched a message.
struct TrashOutcome
{
    qint64 submitted = 0; // ids sent to Mail in the batches that ran
    qint64 deleted = 0;   // sum of the counts Mail's program reported as deleted

    bool operator==(const TrashOutcome&) const = default;
};

// The two hooks a trash run awaits between batches (see MailCleanupService::trash).
//
// - The continuation test is awaited before every batch, the first one included; false ends the run
//   after the batches already done, with their counts. The clean-up screen answers from its run
//   record's stop request.
// - The progress report is awaited after every batch with the number of ids submitted so far.
//
// Both are called on the thread that runs the trash coroutine (the GUI thread), never concurrently
// with each other or with a batch, and must not throw. Keep them plain (non-coroutine) callables that
// return a task made by a free coroutine (TrashHooks below), so that no lambda capture has to outlive
// its call:
//
//     TrashShouldContinue go = [run] { return TrashHooks::answer(!run->stopRequested); };
//     TrashProgress shown = [run](qint64 n) { run->submitted = n; return TrashHooks::done(); };
using TrashShouldContinue = std::function<QCoro::Task<bool>()>;
using TrashProgress = std::function<QCoro::Task<void>(qint64 submitted)>;

namespace TrashHooks {
// A finished task holding `value`.
QCoro::Task<bool> answer(bool value);
// A finished task.
QCoro::Task<void> done();
} // namespace TrashHooks

// The scan's progress, 0...100, reported synchronously while the scan program runs.
using ScanProgress = std::function<void(int percent)>;

} // namespace Corvelle
