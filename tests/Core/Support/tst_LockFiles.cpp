#include "Core/Support/LockFiles.h"
#include "support/FileSizeLimit.h"
#include "support/LockFileTexts.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <cerrno>
#include <dlfcn.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>

using namespace Corvelle;

namespace {

// Set while a case stands on a file system without native locks: every flock() of this process fails as
// it does there, QLockFile's included.
std::atomic<bool> nativeLocksFail{false};

} // namespace

// Every flock() of the process, QtCore's among them, comes here first.
extern "C" __attribute__((visibility("default"))) int flock(int fd, int operation)
{
    if (nativeLocksFail.load()) {
        errno = ENOLCK;
        return -1;
    }
    static const auto next = reinterpret_cast<int (*)(int, int)>(::dlsym(RTLD_NEXT, "flock"));
    return next(fd, operation);
}

class TestLockFiles : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_path = m_dir->filePath(QStringLiteral("lock"));
    }

    // A lock is held exactly while a holder keeps the file's native lock: one that none keeps is taken
    // when it names a process that is gone or ran before the last boot, or once it has not changed for
    // 5 s either way (an empty file, anything else, another host, a process id that is now a live
    // process's). Without native locks on the file system, a lock naming no process of this machine is
    // taken on its age alone and one naming such a process never.
    void lock_isTakenWhenNoHolderKeepsIt_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("ageSeconds"); // ahead of the clock when negative
        QTest::addColumn<bool>("nativeLockHeld");
        QTest::addColumn<bool>("nativeLocks"); // whether the file system has them
        QTest::addColumn<bool>("taken");
        const QByteArray empty;
        const QByteArray ours = Testing::lockTextOfThisProcess();
        for (const auto& [name, text] : Testing::unnamedLockTexts()) {
            QTest::addRow("%s, a minute old", name) << text << 60 << false << true << true;
            QTest::addRow("%s, a minute old, held", name) << text << 60 << true << true << false;
        }
        QTest::addRow("empty, just written") << empty << 0 << false << true << false;
        QTest::addRow("empty, 4 s old") << empty << 4 << false << true << false;
        QTest::addRow("empty, 6 s old") << empty << 6 << false << true << true;
        QTest::addRow("another boot, just written")
            << Testing::lockTextOfAnotherBoot() << 0 << false << true << true;
        QTest::addRow("another boot, just written, held")
            << Testing::lockTextOfAnotherBoot() << 0 << true << true << false;
        QTest::addRow("a process that is gone, just written")
            << Testing::lockTextOfAGoneProcess() << 0 << false << true << true;
        QTest::addRow("clock set back, empty, 4 s ahead") << empty << -4 << false << true << false;
        QTest::addRow("clock set back, empty, a minute ahead") << empty << -60 << false << true << true;
        QTest::addRow("clock set back, this process, an hour ahead, held")
            << ours << -3600 << true << true << false;
        QTest::addRow("this process, an hour old, held") << ours << 3600 << true << true << false;
        QTest::addRow("this process, 4 s old") << ours << 4 << false << true << false;
        QTest::addRow("this process, a minute old") << ours << 60 << false << true << true;
        QTest::addRow("no native locks, empty, 4 s old") << empty << 4 << false << false << false;
        QTest::addRow("no native locks, empty, 6 s old") << empty << 6 << false << false << true;
        QTest::addRow("no native locks, clock set back, empty, 4 s ahead")
            << empty << -4 << false << false << false;
        QTest::addRow("no native locks, clock set back, empty, a minute ahead")
            << empty << -60 << false << false << true;
        QTest::addRow("no native locks, another host, a minute old")
            << Testing::unnamedLockTexts().constLast().second << 60 << false << false << true;
        QTest::addRow("no native locks, this process, an hour old")
            << ours << 3600 << false << false << false;
    }
    void lock_isTakenWhenNoHolderKeepsIt()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, ageSeconds);
        QFETCH(bool, nativeLockHeld);
        QFETCH(bool, nativeLocks);
        QFETCH(bool, taken);
        QVERIFY(Testing::writeLockFile(m_path, text, std::chrono::seconds(ageSeconds)));
        QFile holder(m_path);
        if (nativeLockHeld)
            QVERIFY(holder.open(QIODevice::ReadOnly) && ::flock(holder.handle(), LOCK_EX | LOCK_NB) == 0);
        nativeLocksFail = !nativeLocks;
        const auto restore = qScopeGuard([] { nativeLocksFail = false; });

        QLockFile lock(m_path);
        const LockFiles::Result result = LockFiles::tryLock(lock, std::chrono::milliseconds(0));
        nativeLocksFail = false;

        QCOMPARE(result, taken ? LockFiles::Result::taken : LockFiles::Result::held);
        QCOMPARE(lock.isLocked(), taken);
        QFile left(m_path);
        QVERIFY(left.open(QIODevice::ReadOnly));
        if (taken)
            QVERIFY(left.readAll().startsWith(
                QByteArray(QByteArray::number(QCoreApplication::applicationPid()) + '\n')));
        else
            QCOMPARE(left.readAll(), text);
    }

    // A lock file that cannot be created (its folder is missing, the disk is full) is reported at once
    // as that, never waited for as a lock another holder keeps: the wait here is short, so a wait that
    // runs out shows as `held` well within the test's time limit. Nothing is left at the path.
    void lockFileThatCannotBeCreated_isReportedAtOnce_data()
    {
        QTest::addColumn<bool>("diskFull");
        QTest::addRow("in a missing folder") << false;
        QTest::addRow("on a full disk") << true;
    }
    void lockFileThatCannotBeCreated_isReportedAtOnce()
    {
        QFETCH(bool, diskFull);
        const QString path = diskFull ? m_path : m_dir->filePath(QStringLiteral("missing/lock"));
        QLockFile lock(path);
        std::optional<FileSizeLimit> full;
        if (diskFull) {
            full.emplace(0);
            QVERIFY(full->active());
        }
        const LockFiles::Result result = LockFiles::tryLock(lock, std::chrono::seconds(2));
        full.reset();
        QCOMPARE(result, LockFiles::Result::failed);
        QVERIFY(!lock.isLocked());
        QVERIFY(lock.error() != QLockFile::NoError && lock.error() != QLockFile::LockFailedError);
        QVERIFY(!QFileInfo::exists(path));
    }

    // What holds no lock file at the lock's path, or at the removal lock QLockFile takes beside a stale
    // one, is refused at once and left as it is: never read, never waited for (a wait longer than the
    // test's own time limit shows it).
    void pathHoldingNoLockFile_isRefusedAtOnce_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("besideAStaleLock");
        const auto kinds = Testing::notLockFiles();
        for (int i = 0; i < kinds.size(); ++i) {
            QTest::addRow("%s", kinds.at(i).first) << i << false;
            QTest::addRow("%s beside a stale lock", kinds.at(i).first) << i << true;
        }
    }
    void pathHoldingNoLockFile_isRefusedAtOnce()
    {
        QFETCH(int, kind);
        QFETCH(bool, besideAStaleLock);
        QString offending = m_path;
        if (besideAStaleLock) {
            QVERIFY(Testing::writeLockFile(m_path, QByteArray(), std::chrono::seconds(60)));
            offending = m_path + QStringLiteral(".rmlock");
        }
        QVERIFY(Testing::notLockFiles().at(kind).second(offending));
        struct stat before = {};
        QVERIFY(::lstat(QFile::encodeName(offending).constData(), &before) == 0);

        QLockFile lock(m_path);
        QString named;
        QCOMPARE(LockFiles::tryLock(lock, std::chrono::minutes(10), &named), LockFiles::Result::notALockFile);
        QCOMPARE(named, offending);
        QVERIFY(!lock.isLocked());
        struct stat after = {};
        QVERIFY(::lstat(QFile::encodeName(offending).constData(), &after) == 0);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_mode, before.st_mode);
        QVERIFY(Testing::linkedFifoIntact(offending));
    }

    // A lock file is read up to 4 KiB, far more than QLockFile writes; a larger one is refused unread.
    void lockSize_isBoundedAtFourKilobytes_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("read");
        QTest::addRow("4 KiB") << LockFiles::maxLockSize << true;
        QTest::addRow("4 KiB and a byte") << LockFiles::maxLockSize + 1 << false;
    }
    void lockSize_isBoundedAtFourKilobytes()
    {
        QFETCH(qint64, size);
        QFETCH(bool, read);
        // A process that is gone, with a long program name: read, the lock is taken at once.
        const QByteArray host = '\n' + QSysInfo::machineHostName().toUtf8() + '\n';
        const QByteArray text = "4194305\n" + QByteArray(size - 8 - host.size(), 'x') + host;
        QCOMPARE(text.size(), size);
        QVERIFY(Testing::writeLockFile(m_path, text, std::chrono::seconds(0)));
        QLockFile lock(m_path);
        QCOMPARE(LockFiles::tryLock(lock, std::chrono::milliseconds(0)),
                 read ? LockFiles::Result::taken : LockFiles::Result::notALockFile);
    }
};

QTEST_GUILESS_MAIN(TestLockFiles)
#include "tst_LockFiles.moc"
