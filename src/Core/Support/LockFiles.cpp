#include "Core/Support/LockFiles.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QList>
#include <QSysInfo>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Corvelle::LockFiles {

namespace {

// Whether the lock's text names a process of this machine, as QLockFile judges the host: the host
// name (none counts as ours), overridden by the machine id when both sides know one.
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

} // namespace

bool removeUnnamedStale(const QString& path, std::chrono::milliseconds grace)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool removed = false;
    struct stat opened = {};
    char text[4096];
    const ssize_t size = ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode)
                             ? ::pread(fd, text, sizeof text, 0)
                             : ssize_t(-1);
    const qint64 modifiedMs = qint64(opened.st_mtim.tv_sec) * 1000 + opened.st_mtim.tv_nsec / 1000000;
    const qint64 ageMs = QDateTime::currentMSecsSinceEpoch() - modifiedMs;
    if (size >= 0 && !namesProcessOfThisMachine(QByteArray(text, size)) && std::abs(ageMs) > grace.count()) {
        // A holder keeps the file's native lock while it holds it (QLockFile takes one right after
        // creating the file): such a file is never removed. Without native locks on this file
        // system, the age alone decides.
        const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        // Removed only while it is still the file opened here: another process may have removed it
        // and taken the lock meanwhile.
        struct stat current = {};
        removed = !held && ::lstat(name.constData(), &current) == 0 && current.st_dev == opened.st_dev &&
                  current.st_ino == opened.st_ino && ::unlink(name.constData()) == 0;
    }
    ::close(fd);
    return removed;
}

bool tryLock(QLockFile& lock, std::chrono::milliseconds timeout)
{
    const QDeadlineTimer deadline(timeout);
    std::chrono::milliseconds pause(25);
    for (;;) {
        if (lock.tryLock(0))
            return true;
        if (lock.error() != QLockFile::LockFailedError)
            return false;
        if (removeUnnamedStale(lock.fileName()))
            continue;
        const auto left = std::chrono::milliseconds(deadline.remainingTime());
        if (left <= std::chrono::milliseconds(0))
            return false;
        QThread::msleep(ulong(std::min(pause, left).count()));
        pause = std::min(pause * 2, std::chrono::milliseconds(1000));
    }
}

} // namespace Corvelle::LockFiles
