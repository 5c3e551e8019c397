#include "Core/Support/LockFiles.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSysInfo>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Corvelle::LockFiles {

namespace {

// The first path QLockFile would read that holds no lock file: the lock's own, then, while each one
// exists, the removal lock QLockFile takes beside it before it removes a stale one ("<path>.rmlock",
// itself a lock with a removal lock of its own). Empty when there is none.
QString notALockFile(const QString& path)
{
    for (QString candidate = path;; candidate += QStringLiteral(".rmlock")) {
        struct stat info = {};
        // Missing (created afresh, never read), or out of reach (QLockFile says so when it creates it).
        if (::lstat(QFile::encodeName(candidate).constData(), &info) != 0)
            return {};
        if (!S_ISREG(info.st_mode) || info.st_size > maxLockSize)
            return candidate;
    }
}

// Whether the lock's text names a process of this machine, as QLockFile judges the host: the host name
// (none counts as ours), overridden by the machine id when both sides know one.
bool namesProcessOfThisMachine(const QByteArray& text)
{
    const QList<QByteArray> lines = text.split('\n');
    if (lines.size() < 2) // the process id's line is always ended
        return false;
    bool ok = false;
    const qint64 pid = lines.at(0).toLongLong(&ok);
    if (!ok || pid <= 0)
        return false;
    const QByteArray host = lines.value(2);
    bool sameHost = host.isEmpty() || QString::fromUtf8(host) == QSysInfo::machineHostName();
    const QByteArray machineId = lines.value(3);
    if (!machineId.isEmpty()) {
        const QByteArray ours = QSysInfo::machineUniqueId();
        if (!ours.isEmpty())
            sameHost = machineId == ours;
    }
    return sameHost;
}

// Removes the lock file at `path` on a file system without native locks, where QLockFile never does:
// when it names no process of this machine and was last modified more than `staleTime` ago (or as far
// in the future). A lock naming such a process is left whatever its age: without a native lock nothing
// tells a live holder from a dead one. True when it was removed.
bool removeWithoutNativeLocks(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool removed = false;
    struct stat opened = {};
    char text[maxLockSize];
    const ssize_t size = ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode)
                             ? ::pread(fd, text, sizeof text, 0)
                             : ssize_t(-1);
    const qint64 modifiedMs = qint64(opened.st_mtim.tv_sec) * 1000 + opened.st_mtim.tv_nsec / 1000000;
    const qint64 ageMs = QDateTime::currentMSecsSinceEpoch() - modifiedMs;
    // The native lock is tried last, on an old file only: a holder that has just created its file takes
    // the native lock right after, and a try here must not make its own fail.
    if (size >= 0 && std::abs(ageMs) > staleTime.count() &&
        !namesProcessOfThisMachine(QByteArray(text, size)) && ::flock(fd, LOCK_EX | LOCK_NB) != 0 &&
        errno != EWOULDBLOCK) {
        // Removed only while it is still the file opened here: another process may have removed it and
        // taken the lock meanwhile.
        struct stat current = {};
        removed = ::lstat(name.constData(), &current) == 0 && current.st_dev == opened.st_dev &&
                  current.st_ino == opened.st_ino && ::unlink(name.constData()) == 0;
    }
    ::close(fd);
    return removed;
}

// Why a lock file cannot be made at `path`: QLockFile only says that it failed. A file of no name is
// made in the lock's folder and given as many bytes as a lock holds at most, so it meets what the lock
// file met (a folder that may not be written, a read-only or full file system, a file-size limit) and
// nothing is left behind. The system's text for the step that fails; empty when every step succeeds.
QString creationFailure(const QString& path)
{
    const auto systemText = [] { return QString::fromLocal8Bit(std::strerror(errno)); };
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    int fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        // A file system without unnamed files: a named one, removed at once.
        const QByteArray probe = QFile::encodeName(path) + ".why";
        fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0)
            ::unlink(probe.constData());
    }
    if (fd < 0)
        return systemText();
    const QByteArray bytes(maxLockSize, '\n');
    QString reason;
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t written = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0) {
            reason = systemText();
            break;
        }
        done += written;
    }
    ::close(fd);
    return reason;
}

} // namespace

Result tryLock(QLockFile& lock, std::chrono::milliseconds wait, QString* offending, QString* reason)
{
    lock.setStaleLockTime(staleTime);
    const QDeadlineTimer deadline(wait);
    // QLockFile's own wait doubles its pauses up to 6.4 s: a holder that lets go would be noticed that
    // late. These pauses stay short enough to go on within about a second of the release.
    std::chrono::milliseconds pause(25);
    for (;;) {
        // Checked before each try: what holds the path may change while the lock is waited for.
        if (const QString path = notALockFile(lock.fileName()); !path.isEmpty()) {
            if (offending)
                *offending = path;
            return Result::notALockFile;
        }
        if (lock.tryLock(0))
            return Result::taken;
        if (lock.error() != QLockFile::LockFailedError) {
            if (reason)
                *reason = creationFailure(lock.fileName());
            return Result::failed;
        }
        if (removeWithoutNativeLocks(lock.fileName()))
            continue;
        const auto left = std::chrono::milliseconds(deadline.remainingTime());
        if (left <= std::chrono::milliseconds(0))
            return Result::held;
        QThread::msleep(ulong(std::min(pause, left).count()));
        pause = std::min(pause * 2, std::chrono::milliseconds(1000));
    }
}

} // namespace Corvelle::LockFiles
