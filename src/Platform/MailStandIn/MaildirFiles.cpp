/*
 * Turns Maildir file names between raw bytes and QString, and lists, opens, renames and ages files
 * by those bytes. decodeName gives names their QString form when listFiles reads a directory, and
 * nativePath reverses that through encodeName just before open, rename, exists and modified make
 * their system calls. The two conversions must stay exact inverses for decoded names, or a listed
 * file could no longer be reached. The functions at the end work on the name text alone and touch
 * no file. Nothing is cached between calls.
 */
#include "Platform/MailStandIn/MaildirFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Corvelle::MailStandIn::MaildirFiles {

namespace {

// Added to a raw byte to make its escape: 0xE9 becomes U+DCE9. Bytes below 0x80 always decode as
// ASCII, so only the upper half of the range is ever produced.
constexpr char16_t escapeBase = 0xDC00;

// The length of the valid UTF-8 sequence at `i` (1 to 4), or 0 when the byte there does not start one.
// Overlong forms, surrogates and values above U+10FFFF are not valid.
int sequenceLength(const QByteArray& bytes, qsizetype i, char32_t& value)
{
    const auto at = [&bytes](qsizetype k) { return uchar(bytes.at(k)); };
    const uchar lead = at(i);
    if (lead < 0x80) {
        value = lead;
        return 1;
    }
    int length = 0;
    char32_t min = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1F;
        min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0F;
        min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        value = lead & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    // Checked before the loop reads ahead, so a sequence cut off by the end of the name is
    // rejected without reading past it.
    if (i + length > bytes.size())
        return 0;
    for (int k = 1; k < length; ++k) {
        const uchar next = at(i + k);
        if ((next & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (next & 0x3F);
    }
    // Bytes C0 AF, for example, combine to 0x2F, which is below the two-byte minimum 0x80.
    // Accepting them would encode back as the single byte 2F and lose the original name.
    if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    return length;
}

bool isEscape(char16_t u)
{
    return u >= escapeBase + 0x80 && u <= escapeBase + 0xFF;
}

} // namespace

QString decodeName(const QByteArray& bytes)
{
    // Pure ASCII reads the same in Latin-1 and UTF-8, so the usual name skips the decoding loop.
    if (std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return uchar(c) < 0x80; }))
        return QString::fromLatin1(bytes);
    QString out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size();) {
        char32_t value = 0;
        const int length = sequenceLength(bytes, i, value);
        if (length == 0) {
            // Only this one byte is consumed, so decoding resumes at the next: E9 74 gives U+DCE9
            // and then "t".
            out.append(QChar(char16_t(escapeBase + uchar(bytes.at(i)))));
            ++i;
            continue;
        }
        if (QChar::requiresSurrogates(value)) {
            out.append(QChar(QChar::highSurrogate(value)));
            out.append(QChar(QChar::lowSurrogate(value)));
        } else {
            out.append(QChar(char16_t(value)));
        }
        i += length;
    }
    return out;
}

QByteArray encodeName(const QString& name)
{
    QByteArray out;
    out.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t u = name.at(i).unicode();
        // Pairs must be tested before escapes, because the low half of a real pair can fall in the
        // escape range: U+1F480 is D83D DC80, and its second half alone would be written as byte
        // 0x80.
        if (QChar::isHighSurrogate(u) && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
            out += QString(name.mid(i, 2)).toUtf8();
            ++i;
        } else if (isEscape(u)) {
            out.append(char(u - escapeBase));
        } else if (QChar::isSurrogate(u)) {
            out.append('?'); // a lone surrogate no decoding produces
        } else {
            out += QString(QChar(u)).toUtf8();
        }
    }
    return out;
}

QByteArray nativePath(const QString& folderDir, const QString& relativeFile)
{
    return QFile::encodeName(folderDir) + '/' + encodeName(relativeFile);
}

QStringList listFiles(const QString& dir)
{
    QStringList out;
    const QByteArray path = QFile::encodeName(dir);
    // A directory that cannot be opened gives the same empty list as one without files.
    DIR* handle = ::opendir(path.constData());
    if (!handle)
        return out;
    const int dirFd = ::dirfd(handle);
    while (const dirent* entry = ::readdir(handle)) {
        const QByteArray name(entry->d_name);
        if (name.startsWith('.'))
            continue;
        // The entry's type comes with the listing on most file systems; only an unknown one is looked up.
        if (entry->d_type != DT_REG) {
            struct stat info;
            if (entry->d_type != DT_UNKNOWN ||
                ::fstatat(dirFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
                continue;
        }
        out.append(decodeName(name));
    }
    ::closedir(handle);
    return out;
}

bool open(QFile& file, const QString& folderDir, const QString& relativeFile)
{
    const int fd = ::open(nativePath(folderDir, relativeFile).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    // On success the QFile owns the descriptor and closes it; on failure it is still ours to
    // close.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

bool rename(const QString& fromDir, const QString& fromFile, const QString& toDir, const QString& toFile)
{
    const QByteArray from = nativePath(fromDir, fromFile);
    const QByteArray to = nativePath(toDir, toFile);
    // The kernel checks the target and renames in one step, so an existing message is never
    // overwritten here.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // Any other error is final, and errno is left untouched because MaildirIndex puts it into its
    // failure messages.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the no-replace rename: check the name is free first.
    struct stat info;
    if (::lstat(to.constData(), &info) == 0) {
        // The successful lstat sets no error, so errno would otherwise still hold the one from
        // renameat2.
        errno = EEXIST;
        return false;
    }
    return ::rename(from.constData(), to.constData()) == 0;
}

bool exists(const QString& folderDir, const QString& relativeFile)
{
    struct stat info;
    // lstat looks at the name itself, so a link counts as present even when its target is gone.
    return ::lstat(nativePath(folderDir, relativeFile).constData(), &info) == 0;
}

std::optional<qint64> modified(const QString& folderDir, const QString& relativeFile)
{
    struct stat info;
    if (::lstat(nativePath(folderDir, relativeFile).constData(), &info) != 0)
        return std::nullopt;
    return qint64(info.st_mtim.tv_sec);
}

void removeStaleTemporaries(const QString& folderDir)
{
    // The folder and its tmp/ are opened without following a link at either, and every name is then
    // looked at and removed inside the directory opened.
    const int folderFd =
        ::open(QFile::encodeName(folderDir).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folderFd < 0)
        return;
    const int tmpFd = ::openat(folderFd, "tmp", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    ::close(folderFd);
    if (tmpFd < 0)
        return;
    // On success the stream takes over tmpFd, and closedir closes it; on failure it must be closed
    // here.
    DIR* handle = ::fdopendir(tmpFd);
    if (!handle) {
        ::close(tmpFd);
        return;
    }
    const qint64 before = qint64(::time(nullptr)) - staleTemporarySeconds;
    while (const dirent* entry = ::readdir(handle)) {
        if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN)
            continue;
        struct stat info;
        // One recent time is enough to keep a file, and so is a time exactly at the cutoff.
        if (::fstatat(tmpFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode) ||
            qint64(info.st_mtim.tv_sec) >= before || qint64(info.st_ctim.tv_sec) >= before)
            continue;
        ::unlinkat(tmpFd, entry->d_name, 0);
    }
    ::closedir(handle);
}

QString uniqueName(const QString& fileName)
{
    const qsizetype colon = fileName.indexOf(QLatin1Char(':'));
    return colon < 0 ? fileName : fileName.left(colon);
}

QString flags(const QString& fileName)
{
    const qsizetype at = fileName.indexOf(QLatin1String(":2,"));
    if (at < 0)
        return {};
    const qsizetype end = fileName.indexOf(QLatin1Char(':'), at + 3);
    // The 3 skips ":2,". In "a:2,S:x" the marker is at 1 and the next colon at 5, so 5 - 1 - 3 = 1
    // character, "S", is taken; -1 takes the rest.
    return fileName.mid(at + 3, end < 0 ? -1 : end - at - 3);
}

QString withFlags(const QString& fileName, const QString& flags)
{
    QList<char16_t> sorted;
    for (const QChar c : flags) {
        // A colon is dropped because flags() would stop reading there. With "SFS" the name "a:2,S"
        // becomes "a:2,FS".
        if (c.unicode() > 0x20 && c.unicode() < 0x7F && c != QLatin1Char(':') &&
            !sorted.contains(c.unicode()))
            sorted.append(c.unicode());
    }
    std::sort(sorted.begin(), sorted.end());
    QString out = uniqueName(fileName) + QStringLiteral(":2,");
    for (const char16_t c : sorted)
        out.append(QChar(c));
    return out;
}

} // namespace Corvelle::MailStandIn::MaildirFiles
