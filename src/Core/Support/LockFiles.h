#pragma once

#include <QLockFile>
#include <QString>
#include <chrono>

// Lock files shared by several processes (the mail store's, the single instance's), taken with QLockFile.
//
// A lock is held exactly while its holder keeps the file's native lock: QLockFile takes it right after
// creating the file and keeps it until it lets go, and it removes a lock that looks stale only once it
// has taken that native lock itself. A live holder therefore never loses its lock, however old its file.
// A lock looks stale when it names a process of this machine that is gone or that ran before the last
// boot, or once its file has not changed for `staleTime` (or is as far in the future, after the clock was
// set back): the empty file a crash right after its creation leaves, a file holding anything else, a
// lock of another host, or one whose process id now belongs to a live process (a relaunch in a fresh
// process-id namespace gets the same small id, this very process's).
//
// Two cases QLockFile leaves open are closed here:
// - a path that holds no lock file (a folder, a FIFO, a link, a file far larger than a lock) would make
//   QLockFile hang or read without bound, or block every holder for ever; it is refused at once and never
//   read;
// - on a file system without native locks QLockFile never removes a stale lock; there a lock that names
//   no process of this machine is taken once it has not changed for `staleTime`, on its age alone.
namespace Corvelle::LockFiles {

inline constexpr std::chrono::milliseconds staleTime = std::chrono::seconds(5);
// The largest file taken for a lock: QLockFile's own text is a few hundred bytes at most.
inline constexpr qint64 maxLockSize = 4096;

enum class Result
{
    taken,
    held,         // another holder kept it for the whole wait
    notALockFile, // the path holds something else: it is never read, and never waited for
    failed        // the lock file cannot be created: see the lock's error(), and `reason` below
};

// Takes `lock`, its stale time set to `staleTime`: tries at once, then again after pauses of 25 ms that
// double up to 1 s, until `wait` has passed. With `notALockFile`, `*offending` (when given) is the path
// that holds no lock file: the lock's own, or the one QLockFile locks beside it while it removes a stale
// lock. With `failed`, `*reason` (when given) is the system's own text for why the file cannot be made
// there ("Read-only file system", "No space left on device"), empty when that can no longer be told.
Result tryLock(QLockFile& lock, std::chrono::milliseconds wait, QString* offending = nullptr,
               QString* reason = nullptr);

} // namespace Corvelle::LockFiles
