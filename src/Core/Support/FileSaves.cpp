#include "Core/Support/FileSaves.h"

#include <QFile>
#include <QRandomGenerator>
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

// Writes every byte of `bytes` to `fd`, then waits until the system has it on disk: a file system that
// takes a write and only finds out at the sync that it has no room (network and copy-on-write ones do)
// fails here, before anything replaces the old file.
bool writeAllAndSync(int fd, const QByteArray& bytes, QString* reason)
{
    const auto failed = [reason](int error) {
        if (reason)
            *reason = systemText(error);
        return false;
    };
    const char* data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(std::min<qint64>(left, 1 << 30)));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return failed(errno);
        data += written;
        left -= written;
    }
    // EINVAL: a file that cannot be synced (a pipe or a special file given by a caller) has nothing to lose.
    if (::fsync(fd) != 0 && errno != EINVAL)
        return failed(errno);
    return true;
}

// The same for a file Qt opened, past its buffer (whose flush a commit would not check).
bool writeAndSync(QFileDevice& file, const QByteArray& bytes, QString* reason)
{
    // Whatever the caller wrote before goes first, and must arrive too.
    if (!file.flush()) {
        if (reason)
            *reason = file.errorString();
        return false;
    }
    const int fd = file.handle();
    if (fd < 0) {
        if (reason)
            *reason = QStringLiteral("the file is not open");
        return false;
    }
    return writeAllAndSync(fd, bytes, reason);
}

// A path as the folder that holds it and its own name in that folder, in the system's encoding.
struct FolderAndName
{
    QByteArray folder;
    QByteArray name;
};

FolderAndName split(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    const qsizetype slash = native.lastIndexOf('/');
    if (slash < 0)
        return {QByteArrayLiteral("."), native};
    return {slash == 0 ? QByteArrayLiteral("/") : native.left(slash), native.mid(slash + 1)};
}

// The folder that holds a file, opened without following a link at its own name: what is then looked
// at, made, read or renamed in it through the descriptor stays in that folder, whatever is put at its
// path meanwhile. -1 with errno set; ELOOP for a link, which the system reports as ENOTDIR.
class Folder
{
public:
    // `access` is O_RDONLY for a folder to be synced, O_PATH for one only looked into (which needs no
    // permission to list it).
    Folder(const QByteArray& path, int access)
        : m_fd(::open(path.constData(), access | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC))
    {
        if (m_fd >= 0 || errno != ENOTDIR)
            return;
        struct stat info = {};
        const bool link = ::lstat(path.constData(), &info) == 0 && S_ISLNK(info.st_mode);
        errno = link ? ELOOP : ENOTDIR;
    }
    ~Folder()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    int fd() const { return m_fd; }

private:
    int m_fd;
};

mode_t modeOf(QFileDevice::Permissions permissions)
{
    mode_t mode = 0;
    if (permissions & (QFileDevice::ReadOwner | QFileDevice::ReadUser))
        mode |= S_IRUSR;
    if (permissions & (QFileDevice::WriteOwner | QFileDevice::WriteUser))
        mode |= S_IWUSR;
    if (permissions & (QFileDevice::ExeOwner | QFileDevice::ExeUser))
        mode |= S_IXUSR;
    if (permissions & QFileDevice::ReadGroup)
        mode |= S_IRGRP;
    if (permissions & QFileDevice::WriteGroup)
        mode |= S_IWGRP;
    if (permissions & QFileDevice::ExeGroup)
        mode |= S_IXGRP;
    if (permissions & QFileDevice::ReadOther)
        mode |= S_IROTH;
    if (permissions & QFileDevice::WriteOther)
        mode |= S_IWOTH;
    if (permissions & QFileDevice::ExeOther)
        mode |= S_IXOTH;
    return mode;
}

// A name beside `name` that no one can guess ahead: a file put there first by someone else is never
// opened, as the temporary file is made only where nothing is.
QByteArray temporaryName(const QByteArray& name)
{
    return name + '.' + QByteArray::number(QRandomGenerator::system()->generate64(), 36);
}

// The save of a file of one's own: nothing at any step goes through a link, not even one put at the
// path, or at its folder's, after a first look.
std::optional<Failure> saveInFolder(const QString& path, const QByteArray& bytes, const SaveOptions& options)
{
    const auto [folderPath, name] = split(path);
    const Folder folder(folderPath, O_RDONLY);
    if (folder.fd() < 0)
        return systemFailure(path, systemText(errno));

    struct stat info = {};
    const bool replaces = ::fstatat(folder.fd(), name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0;
    if (replaces && !S_ISREG(info.st_mode))
        return Failure{Failure::Kind::notRegular, path, {}};
    if (!replaces && errno != ENOENT)
        return systemFailure(path, systemText(errno));
    // As QSaveFile did: the old file's permissions, or those asked for; a new file gets what the
    // process's umask leaves of 0666. Until then the file is its owner's alone.
    std::optional<mode_t> mode;
    if (options.permissions)
        mode = modeOf(*options.permissions);
    else if (replaces)
        mode = info.st_mode & 0777;

    // The bytes go first to a file of no name in the folder, which a process killed while it writes
    // leaves nowhere; it takes a name beside the target only to be renamed over it at once. A file
    // system without such files, or a system without /proc to name one by, gets a named file, made
    // where nothing is.
    QString reason;
    QByteArray temporary;
    bool named = false;
    int fd = ::openat(folder.fd(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode ? 0600 : 0666);
    if (fd >= 0) {
        const auto failed = [&fd](const QString& text) {
            ::close(fd);
            return text;
        };
        if (mode && ::fchmod(fd, *mode) != 0)
            return systemFailure(path, failed(systemText(errno)));
        if (!writeAllAndSync(fd, bytes, &reason))
            return systemFailure(path, failed(reason));
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
        for (int attempt = 0; !named && attempt < 100; ++attempt) {
            temporary = temporaryName(name);
            named = ::linkat(AT_FDCWD, self.constData(), folder.fd(), temporary.constData(),
                             AT_SYMLINK_FOLLOW) == 0;
            if (!named && errno != EEXIST)
                break;
        }
        const int error = errno;
        const int closed = ::close(fd);
        const int closeError = errno;
        fd = -1;
        if (named && closed != 0 && closeError != EINTR) {
            ::unlinkat(folder.fd(), temporary.constData(), 0);
            return systemFailure(path, systemText(closeError));
        }
        if (!named && error != ENOENT)
            return systemFailure(path, systemText(error));
    } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        return systemFailure(path, systemText(errno));
    }
    const auto failed = [&](const QString& text) {
        if (fd >= 0)
            ::close(fd);
        ::unlinkat(folder.fd(), temporary.constData(), 0);
        return systemFailure(path, text);
    };
    if (!named) {
        for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
            temporary = temporaryName(name);
            fd = ::openat(folder.fd(), temporary.constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode ? 0600 : 0666);
            if (fd < 0 && errno != EEXIST)
                return systemFailure(path, systemText(errno));
        }
        if (fd < 0)
            return systemFailure(path, systemText(EEXIST));
        if (mode && ::fchmod(fd, *mode) != 0)
            return failed(systemText(errno));
        if (!writeAllAndSync(fd, bytes, &reason))
            return failed(reason);
        const int closed = ::close(fd);
        fd = -1;
        if (closed != 0 && errno != EINTR)
            return failed(systemText(errno));
    }
    // A rename replaces whatever stands at the name, a link included, and never writes through it.
    if (::renameat(folder.fd(), temporary.constData(), folder.fd(), name.constData()) != 0)
        return failed(systemText(errno));
    // The new name is on disk only once the folder is: a crash before would bring the old file back
    // after the save said it was done.
    if (::fsync(folder.fd()) != 0 && errno != EINVAL)
        return systemFailure(path, systemText(errno));
    return std::nullopt;
}

// A save through a link the user made on purpose: the file it leads to is replaced (QSaveFile follows
// the link and renames its temporary file over the link's target), and that must be a regular file
// too: a rename over a pipe or a device would not write it, it would remove it.
std::optional<Failure> saveThroughLink(const QString& path, const QByteArray& bytes,
                                       const SaveOptions& options)
{
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) == 0 && !S_ISREG(info.st_mode))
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

// Reads all of the file open at `fd` (closed here) when it is a regular file of at most `limit` bytes.
ReadResult readOpened(int fd, const QString& path, qint64 limit)
{
    ReadResult result;
    const auto fail = [&](Failure::Kind kind, const QString& reason = {}) {
        ::close(fd);
        result.status = ReadResult::Status::failed;
        result.failure = Failure{kind, path, reason};
        return result;
    };
    struct stat info = {};
    if (::fstat(fd, &info) != 0)
        return fail(Failure::Kind::system, systemText(errno));
    if (!S_ISREG(info.st_mode))
        return fail(Failure::Kind::notRegular);
    if (info.st_size > limit)
        return fail(Failure::Kind::tooLarge);

    // One byte past the bound tells a file that grew since fstat.
    QByteArray bytes(qsizetype(std::min<qint64>(info.st_size, limit) + 1), Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        if (total == bytes.size()) {
            if (total > limit)
                return fail(Failure::Kind::tooLarge);
            bytes.resize(qsizetype(std::min<qint64>(total * 2 + 4096, limit + 1)));
        }
        const ssize_t got = ::read(fd, bytes.data() + total, size_t(bytes.size() - total));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return fail(Failure::Kind::system, systemText(errno));
        if (got == 0)
            break;
        total += got;
    }
    if (total > limit)
        return fail(Failure::Kind::tooLarge);
    ::close(fd);
    bytes.truncate(qsizetype(total));
    result.status = ReadResult::Status::ok;
    result.bytes = std::move(bytes);
    return result;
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
    return options.links == Links::refuse ? saveInFolder(path, bytes, options)
                                          : saveThroughLink(path, bytes, options);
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
    // Looked at before it is opened: opening a pipe or a device node is itself an action on it. O_NONBLOCK
    // (and O_NOFOLLOW) hold if something else was put at the path since it was looked at.
    struct stat info = {};
    int fd = -1;
    if (links == Links::refuse) {
        // Looked at and opened in its folder, itself never a link: a folder swapped for a link to
        // another one is refused as the link it is, never read through.
        const auto [folderPath, name] = split(path);
        const Folder folder(folderPath, O_PATH);
        if (folder.fd() < 0) {
            if (errno == ENOENT || errno == ENOTDIR)
                return result;
            return fail(Failure::Kind::system, systemText(errno));
        }
        if (::fstatat(folder.fd(), name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT || errno == ENOTDIR)
                return result;
            return fail(Failure::Kind::system, systemText(errno));
        }
        if (!S_ISREG(info.st_mode))
            return fail(Failure::Kind::notRegular);
        fd = ::openat(folder.fd(), name.constData(),
                      O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
    } else {
        const QByteArray name = QFile::encodeName(path);
        if (::stat(name.constData(), &info) != 0) {
            if (errno == ENOENT || errno == ENOTDIR)
                return result;
            return fail(Failure::Kind::system, systemText(errno));
        }
        if (!S_ISREG(info.st_mode))
            return fail(Failure::Kind::notRegular);
        fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    }
    if (fd < 0) {
        if (errno == ENOENT)
            return result;
        if (errno == ELOOP)
            return fail(Failure::Kind::notRegular);
        return fail(Failure::Kind::system, systemText(errno));
    }
    return readOpened(fd, path, limit);
}

} // namespace Corvelle::FileSaves
