#pragma once

#include <QLockFile>
#include <QString>
#include <chrono>

// Lock files shared by several processes (the mail store's, the single instance's), in QLockFile's
// format: process id, program name, host name, one a line, then Qt's machine and boot ids.
//
// QLockFile takes over a lock only when it names a process of this machine that is gone. A lock
// whose holder cannot be named at all (an empty file, which a crash or a power cut right after its
// creation leaves; a file holding anything else; a file naming another host) would block everyone for
// ever. Such a lock is stale once it has not changed for `unnamedLockGrace`: a holder writes its
// name right after creating the file, far within that time. A lock naming a live process of this
// machine is never taken, however old, and neither is a file whose holder still keeps its native lock
// on it.
namespace Corvelle::LockFiles {

inline constexpr std::chrono::milliseconds unnamedLockGrace = std::chrono::seconds(5);

// Removes the lock file at `path` when it names no process of this machine, was last modified more
// than `grace` ago (or as far in the future), and no process holds its native lock. True when it was
// removed; a lock of any other kind is left to QLockFile.
bool removeUnnamedStale(const QString& path, std::chrono::milliseconds grace = unnamedLockGrace);

// QLockFile::tryLock(timeout) that also takes over an unnamed stale lock (above). The lock's own stale
// time still applies to a lock that names a process; set it to 0 so that only a holder that is gone
// loses it.
bool tryLock(QLockFile& lock, std::chrono::milliseconds timeout);

} // namespace Corvelle::LockFiles
