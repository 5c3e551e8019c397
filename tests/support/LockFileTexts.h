#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSysInfo>
#include <chrono>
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

// A lock held by this very process: a live process of this machine.
inline QByteArray lockTextOfThisProcess()
{
    return QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
           QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8() + '\n' +
           QSysInfo::machineHostName().toUtf8() + '\n';
}

// Writes `text` as the lock file at `path`, last modified `age` ago.
inline bool writeLockFile(const QString& path, const QByteArray& text, std::chrono::seconds age)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size() &&
           file.flush() &&
           file.setFileTime(QDateTime::currentDateTime().addSecs(-age.count()),
                            QFileDevice::FileModificationTime);
}

} // namespace Testing
