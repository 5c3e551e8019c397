#include "Core/Support/FileSaves.h"

#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Corvelle::FileSaves {

namespace {

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

Failure systemFailure(const QString& path, const QString& reason)
{
    return Failure{Failure::Kind::system, path, reason};
}

// Writes every byte of `bytes` straight to the file behind `file`, past Qt's buffer (whose flush a
// commit would not check), then waits until the system has it on disk: a file system that takes a write
// and only finds out at the sync that it has no room (network and copy-on-write ones do) fails here,
// before anything replaces the old file.
bool writeAndSync(QFileDevice& file, const QByteArray& bytes, QString* reason)
{
    const auto failed = [reason](const QString& text) {
        if (reason)
            *reason = text;
        return false;
    };
    // Whatever the caller wrote before goes first, and must arrive too.
    if (!file.flush())
        return failed(file.errorString());
    const int fd = file.handle();
    if (fd < 0)
        return failed(QStringLiteral("the file is not open"));
    const char* data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(std::min<qint64>(left, 1 << 30)));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return failed(systemText(errno));
        data += written;
        left -= written;
    }
    // EINVAL: a file that cannot be synced (a pipe or a special file given by a caller) has nothing to lose.
    if (::fsync(fd) != 0 && errno != EINVAL)
        return failed(systemText(errno));
    return true;
}

} // namespace

QString Failure::describe() const
{
    switch (kind) {
    case Kind::notRegular:
        return path + QStringLiteral(" is not a regular file");
    case Kind::tooLarge:
        return path + QStringLiteral(" is too large to be read");
    case Kind::system:
        break;
    }
    return path + QStringLiteral(": ") + reason;
}

std::optional<Failure> save(const QString& path, const QByteArray& bytes, const SaveOptions& options)
{
    // QSaveFile follows a link at the path and replaces the file it leads to; with Links::refuse nothing
    // but a regular file of our own is ever replaced. With Links::follow what the link leads to must be
    // a regular file too: a rename over a pipe or a device would not write it, it would remove it.
    struct stat info = {};
    const QByteArray name = QFile::encodeName(path);
    const int found =
        options.links == Links::refuse ? ::lstat(name.constData(), &info) : ::stat(name.constData(), &info);
    if (found == 0 && !S_ISREG(info.st_mode))
        return Failure{Failure::Kind::notRegular, path, {}};

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return systemFailure(path, file.errorString());
    if (options.permissions && !file.setPermissions(*options.permissions))
        return systemFailure(path, file.errorString());
    QString reason;
    if (!writeAndSync(file, bytes, &reason))
        return systemFailure(path, reason);
    // Nothing went through Qt's buffer, so the flush inside commit() has nothing to lose.
    if (!file.commit())
        return systemFailure(path, file.errorString());
    return std::nullopt;
}

bool writeFully(QIODevice& device, const QByteArray& bytes, QString* reason)
{
    if (auto* file = qobject_cast<QFileDevice*>(&device); file && file->handle() >= 0)
        return writeAndSync(*file, bytes, reason);
    if (device.write(bytes) == bytes.size())
        return true;
    if (reason)
        *reason = device.errorString();
    return false;
}

ReadResult readRegular(const QString& path, qint64 limit, Links links)
{
    ReadResult result;
    const auto fail = [&result, &path](Failure::Kind kind, const QString& reason = {}) {
        result.status = ReadResult::Status::failed;
        result.failure = Failure{kind, path, reason};
        return result;
    };
    const QByteArray name = QFile::encodeName(path);

    // Looked at before it is opened: opening a pipe or a device node is itself an action on it.
    struct stat info = {};
    if ((links == Links::refuse ? ::lstat(name.constData(), &info) : ::stat(name.constData(), &info)) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return result;
        return fail(Failure::Kind::system, systemText(errno));
    }
    if (!S_ISREG(info.st_mode))
        return fail(Failure::Kind::notRegular);

    // O_NONBLOCK and O_NOFOLLOW hold if something else was put at the path since it was looked at.
    const int flags =
        O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (links == Links::refuse ? O_NOFOLLOW : 0);
    const int fd = ::open(name.constData(), flags);
    if (fd < 0) {
        if (errno == ENOENT)
            return result;
        if (errno == ELOOP)
            return fail(Failure::Kind::notRegular);
        return fail(Failure::Kind::system, systemText(errno));
    }
    const auto closeAndFail = [&](Failure::Kind kind, const QString& reason = {}) {
        ::close(fd);
        return fail(kind, reason);
    };
    if (::fstat(fd, &info) != 0)
        return closeAndFail(Failure::Kind::system, systemText(errno));
    if (!S_ISREG(info.st_mode))
        return closeAndFail(Failure::Kind::notRegular);
    if (info.st_size > limit)
        return closeAndFail(Failure::Kind::tooLarge);

    // One byte past the bound tells a file that grew since fstat.
    QByteArray bytes(qsizetype(std::min<qint64>(info.st_size, limit) + 1), Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        if (total == bytes.size()) {
            if (total > limit)
                return closeAndFail(Failure::Kind::tooLarge);
            bytes.resize(qsizetype(std::min<qint64>(total * 2 + 4096, limit + 1)));
        }
        const ssize_t got = ::read(fd, bytes.data() + total, size_t(bytes.size() - total));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return closeAndFail(Failure::Kind::system, systemText(errno));
        if (got == 0)
            break;
        total += got;
    }
    ::close(fd);
    if (total > limit)
        return fail(Failure::Kind::tooLarge);
    bytes.truncate(qsizetype(total));
    result.status = ReadResult::Status::ok;
    result.bytes = std::move(bytes);
    return result;
}

} // namespace Corvelle::FileSaves
