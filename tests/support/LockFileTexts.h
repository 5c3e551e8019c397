#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSysInfo>
#include <chrono>
#include <functional>
#include <sys/stat.h>
#include <utility>

// Lock files as other processes leave them, for the tests of the locks shared between processes.
namespace Testing {

// Texts of a lock file that names no process of this machine: the empty file a crash right after its
// creation leaves, anything else, and one naming another host (its process cannot be checked).
inline QList<std::pair<const char*, QByteArray>> unnamedLockTexts()
{
    return {{"empty", QByteArray()},
            {"garbage", QByteArray("\x00\xff not a lock\n", 14)},
            {"another host", QByteArray("4194305\nCorvelle\nanother-host.invalid\n")}};
}

// A lock naming this very process: a live process of this machine, as a relaunch finds the lock of
// a crashed instance that had the same process id.
inline QByteArray lockTextOfThisProcess()
{
    return QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
           QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8() + '\n' +
           QSysInfo::machineHostName().toUtf8() + '\n';
}

// A lock naming this process as written before the machine's last boot: the same host and machine, a
// boot id of its own.
inline QByteArray lockTextOfAnotherBoot()
{
    return lockTextOfThisProcess() + QSysInfo::machineUniqueId() + "\nanother-boot\n";
}

// A lock naming a process of this machine that is gone: no process has an id above 2^22.
inline QByteArray lockTextOfAGoneProcess()
{
    return "4194305\nCorvelle\n" + QSysInfo::machineHostName().toUtf8() + '\n';
}

// Writes `text` as the lock file at `path`, last modified `age` ago (ahead, when negative).
inline bool writeLockFile(const QString& path, const QByteArray& text, std::chrono::seconds age)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size() &&
           file.flush() &&
           file.setFileTime(QDateTime::currentDateTime().addSecs(-age.count()),
                            QFileDevice::FileModificationTime);
}

// What may stand at a lock path without being a lock file, each made at a path by its function: reading
// one would block, never end, or take gigabytes, and none can be created over. A link leads to nothing
// outside the path's own folder: to a FIFO beside it ("<path>.fifo", see linkedFifoIntact()), or to
// nothing at all.
inline QList<std::pair<const char*, std::function<bool(const QString&)>>> notLockFiles()
{
    return {{"a FIFO",
             [](const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }},
            {"a link to a FIFO",
             [](const QString& path) {
                 const QString fifo = path + QStringLiteral(".fifo");
                 return ::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0 && QFile::link(fifo, path);
             }},
            {"a 2 GB file",
             [](const QString& path) {
                 QFile file(path); // sparse: nothing is written
                 return file.open(QIODevice::WriteOnly) && file.resize(qint64(2) << 30);
             }},
            {"a folder", [](const QString& path) { return QDir().mkdir(path); }},
            {"a dangling link",
             [](const QString& path) { return QFile::link(path + QStringLiteral(".missing"), path); }}};
}

// Whether the FIFO a link of notLockFiles() leads to is still the FIFO it was, never replaced by what
// was meant for the lock path; true when no such FIFO was made beside `path`.
inline bool linkedFifoIntact(const QString& path)
{
    struct stat info = {};
    if (::lstat(QFile::encodeName(path + QStringLiteral(".fifo")).constData(), &info) != 0)
        return true;
    return S_ISFIFO(info.st_mode) && QFileInfo(path).symLinkTarget() == path + QStringLiteral(".fifo");
}

} // namespace Testing
