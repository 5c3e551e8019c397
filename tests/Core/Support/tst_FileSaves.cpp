#include "Core/Support/FileSaves.h"
#include "support/FileSizeLimit.h"
#include "support/PathAt.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace Corvelle;
using FileSaves::Failure;
using FileSaves::Links;
using FileSaves::ReadResult;

namespace {

// Which syncs of this process fail as a failing disk makes them fail (EIO), while a case asks for it.
enum class FailingSyncs
{
    none,
    files,  // of every regular file
    folders // of every folder
};
std::atomic<FailingSyncs> failingSyncs{FailingSyncs::none};
std::atomic<int> failedSyncs{0};

// While set, the names in this folder at the sync of a regular file: what a process killed while it
// saves would leave there.
QString listedAtFileSync;
std::atomic<bool> listAtFileSync{false};
QStringList namesAtFileSync;

// A link to be put at `watched` right after the process's first look at it (an lstat() of the path,
// or an fstatat() in its folder), as another process that writes in the folder may put one.
std::atomic<bool> plantAfterLook{false};
QByteArray watched;
QByteArray plantedLink; // renamed over `watched`

void afterLookAt(int folder, const char* name)
{
    if (!plantAfterLook.load())
        return;
    if (Testing::pathAt(folder, name) == watched && plantAfterLook.exchange(false))
        ::rename(plantedLink.constData(), watched.constData());
}

} // namespace

extern "C" __attribute__((visibility("default"))) int lstat(const char* path, struct stat* info)
{
    static const auto next =
        reinterpret_cast<int (*)(const char*, struct stat*)>(::dlsym(RTLD_NEXT, "lstat"));
    const int result = next(path, info);
    afterLookAt(AT_FDCWD, path);
    return result;
}

extern "C" __attribute__((visibility("default"))) int fstatat(int folder, const char* name, struct stat* info,
                                                              int flags)
{
    static const auto next =
        reinterpret_cast<int (*)(int, const char*, struct stat*, int)>(::dlsym(RTLD_NEXT, "fstatat"));
    const int result = next(folder, name, info, flags);
    afterLookAt(folder, name);
    return result;
}

// Every fsync() of the process comes here first.
extern "C" __attribute__((visibility("default"))) int fsync(int fd)
{
    if (struct stat info = {}; listAtFileSync.load() && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode))
        namesAtFileSync =
            QDir(listedAtFileSync)
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    if (const FailingSyncs failing = failingSyncs.load(); failing != FailingSyncs::none) {
        struct stat info = {};
        if (::fstat(fd, &info) == 0 &&
            (failing == FailingSyncs::files ? S_ISREG(info.st_mode) : S_ISDIR(info.st_mode))) {
            ++failedSyncs;
            errno = EIO;
            return -1;
        }
    }
    static const auto next = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fsync"));
    return next(fd);
}

namespace {

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// What a save may leave behind: only the files the test put there.
QStringList entries(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                               QDir::Name);
}

// The file's type and identity, without following a link: whether something is still what it was.
QString identity(const QString& path)
{
    struct stat info = {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return QStringLiteral("missing");
    return QStringLiteral("%1:%2:%3").arg(info.st_mode & S_IFMT).arg(info.st_dev).arg(info.st_ino);
}

// What may sit at a path instead of a regular file: the path is made to hold it, `outside` is a
// regular file in another folder of the test's own that a link may lead to. No link leads out of the
// test's folders; an endless device is read by its own path, and only read (readsOnly).
enum class Occupant
{
    linkToOutside,
    danglingLink,
    linkToFifo, // a FIFO beside `outside`: "<outside>.fifo"
    zeroDevice, // the machine's own, at its own path: nothing is planted, it is only read
    fifo,
    folder
};

void occupy(Occupant occupant, const QString& path, const QString& outside)
{
    const QByteArray name = QFile::encodeName(path);
    switch (occupant) {
    case Occupant::linkToOutside:
        QVERIFY(QFile::link(outside, path));
        break;
    case Occupant::danglingLink:
        QVERIFY(QFile::link(outside + QStringLiteral(".gone"), path));
        break;
    case Occupant::linkToFifo:
        QCOMPARE(::mkfifo(QFile::encodeName(outside + QStringLiteral(".fifo")).constData(), 0600), 0);
        QVERIFY(QFile::link(outside + QStringLiteral(".fifo"), path));
        break;
    case Occupant::zeroDevice:
        break;
    case Occupant::fifo:
        QCOMPARE(::mkfifo(name.constData(), 0600), 0);
        break;
    case Occupant::folder:
        QVERIFY(QDir().mkpath(path));
        break;
    }
}

enum class Use
{
    saves,
    readsOnly
};

void addOccupantRows(Use use)
{
    QTest::addColumn<Occupant>("occupant");
    QTest::addRow("link to a file outside") << Occupant::linkToOutside;
    QTest::addRow("dangling link") << Occupant::danglingLink;
    QTest::addRow("link to a fifo outside") << Occupant::linkToFifo;
    if (use == Use::readsOnly)
        QTest::addRow("the zero device") << Occupant::zeroDevice;
    QTest::addRow("fifo") << Occupant::fifo;
    QTest::addRow("folder") << Occupant::folder;
}

} // namespace

class TestFileSaves : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void save_replacesTheFileWithEveryByte()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("index"));
        writeFile(path, "old");
        const QByteArray bytes(100000, 'x');
        const auto failure =
            FileSaves::save(path, bytes, {Links::refuse, QFileDevice::ReadOwner | QFileDevice::WriteOwner});
        QVERIFY2(!failure, qPrintable(failure ? failure->describe() : QString()));
        QCOMPARE(contents(path), bytes);
        struct stat info = {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        QCOMPARE(info.st_mode & 0777, 0600u);
        QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("index")});
    }

    // A write that fails for want of room leaves the old file whole and says why: both when the write
    // itself fails and when only the flush of Qt's buffer does (the write smaller than the buffer, the
    // case QSaveFile::commit() alone reports as success).
    void save_keepsTheOldFileWhenTheDiskIsFull_data()
    {
        QTest::addColumn<qsizetype>("size");
        QTest::addRow("larger than the buffer") << qsizetype(40000);
        QTest::addRow("smaller than the buffer") << qsizetype(12000);
    }
    void save_keepsTheOldFileWhenTheDiskIsFull()
    {
        QFETCH(qsizetype, size);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("index"));
        writeFile(path, "old contents");
        std::optional<Failure> failure;
        {
            const FileSizeLimit limit(8192);
            QVERIFY(limit.active());
            failure = FileSaves::save(path, QByteArray(size, 'y'));
        }
        QVERIFY(failure);
        QCOMPARE(failure->kind, Failure::Kind::system);
        QCOMPARE(failure->path, path);
        QVERIFY2(failure->reason.contains(QStringLiteral("too large")), qPrintable(failure->reason));
        QVERIFY(failure->describe().startsWith(path + QStringLiteral(": ")));
        QCOMPARE(contents(path), QByteArray("old contents"));
        QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("index")});
    }

    void save_saysWhyAFolderRefusesTheFile()
    {
        if (::geteuid() == 0)
            QSKIP("the superuser writes into a read-only folder");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("index"));
        writeFile(path, "old");
        QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        const std::optional<Failure> failure = FileSaves::save(path, "new");
        QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ExeOwner));
        QVERIFY(failure);
        QCOMPARE(failure->kind, Failure::Kind::system);
        QVERIFY2(failure->reason.contains(QStringLiteral("ermission denied")), qPrintable(failure->reason));
        QCOMPARE(contents(path), QByteArray("old"));
    }

    // Nothing but a regular file at the path is ever replaced, and nothing it leads to is touched.
    void save_refusesAnythingButARegularFile_data() { addOccupantRows(Use::saves); }
    void save_refusesAnythingButARegularFile()
    {
        QFETCH(Occupant, occupant);
        QTemporaryDir dir;
        QTemporaryDir elsewhere;
        const QString outside = elsewhere.filePath(QStringLiteral("profile"));
        writeFile(outside, "outside");
        const QString path = dir.filePath(QStringLiteral("index"));
        occupy(occupant, path, outside);
        if (QTest::currentTestFailed())
            return;
        const QStringList outsideEntries = entries(elsewhere.path());
        const QString fifo = outside + QStringLiteral(".fifo");
        const QString fifoBefore = identity(fifo);
        const QString occupantBefore = identity(path);

        const std::optional<Failure> failure = FileSaves::save(path, "store text");
        QVERIFY(failure);
        QCOMPARE(failure->kind, Failure::Kind::notRegular);
        QCOMPARE(failure->describe(), path + QStringLiteral(" is not a regular file"));
        QCOMPARE(contents(outside), QByteArray("outside"));
        QCOMPARE(entries(elsewhere.path()), outsideEntries);
        QCOMPARE(identity(fifo), fifoBefore);
        QCOMPARE(identity(path), occupantBefore);
        QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("index")});
    }

    // A link put at the path while saves run, and taken away again, from another thread (as another
    // process that may write in the folder would): a save either replaces the link with the file or
    // refuses it, and never writes to what the link leads to. Likewise for the file's folder swapped for
    // a link to a folder elsewhere. The swaps and the saves are counted, not timed.
    void save_neverWritesThroughALinkPutThereMeanwhile_data()
    {
        QTest::addColumn<bool>("folderSwapped");
        QTest::addRow("the file") << false;
        QTest::addRow("its folder") << true;
    }
    void save_neverWritesThroughALinkPutThereMeanwhile()
    {
        QFETCH(bool, folderSwapped);
        QTemporaryDir dir;
        QTemporaryDir elsewhere;
        const QString folder = dir.filePath(QStringLiteral("meta"));
        const QString outsideFolder = elsewhere.filePath(QStringLiteral("meta"));
        QVERIFY(QDir().mkpath(folder) && QDir().mkpath(outsideFolder));
        const QString path = folder + QStringLiteral("/index");
        const QString outside = outsideFolder + QStringLiteral("/index");
        writeFile(path, "old");
        writeFile(outside, "outside");
        const QByteArray linked = QFile::encodeName(folderSwapped ? folder : path);
        const QByteArray target = QFile::encodeName(folderSwapped ? outsideFolder : outside);
        // The swapper's own names, beside what it swaps.
        const QByteArray link = linked + ".link";
        const QByteArray aside = linked + ".aside";

        std::atomic<bool> savesDone{false};
        std::atomic<int> linkedSwaps{0};
        std::thread swapper([&] {
            for (int i = 0; i < 1000000 && !savesDone.load(); ++i) {
                if (folderSwapped) {
                    // The folder goes aside, a link takes its place, then the folder comes back.
                    if (::rename(linked.constData(), aside.constData()) != 0)
                        continue;
                    if (::symlink(target.constData(), link.constData()) == 0 &&
                        ::rename(link.constData(), linked.constData()) == 0)
                        ++linkedSwaps;
                    ::unlink(linked.constData());
                    ::rename(aside.constData(), linked.constData());
                } else {
                    // The file goes aside and a link takes its place at once, then the file comes back.
                    if (::link(linked.constData(), aside.constData()) != 0)
                        continue;
                    if (::symlink(target.constData(), link.constData()) == 0 &&
                        ::rename(link.constData(), linked.constData()) == 0)
                        ++linkedSwaps;
                    ::unlink(link.constData());
                    ::rename(aside.constData(), linked.constData());
                    // Still there when the link did not take the file's place: both names were the file.
                    ::unlink(aside.constData());
                }
                // A moment with the file, or the folder, as it should be.
                std::this_thread::yield();
            }
        });
        // A save that does not go through is refused for the link it found, or its folder not found.
        const Failure::Kind refused = folderSwapped ? Failure::Kind::system : Failure::Kind::notRegular;
        QList<Failure::Kind> otherwise;
        for (int i = 0; i < 1000; ++i) {
            const std::optional<Failure> failure = FileSaves::save(path, "save " + QByteArray::number(i));
            if (failure && failure->kind != refused)
                otherwise.append(failure->kind);
        }
        savesDone = true;
        swapper.join();

        QCOMPARE(otherwise, QList<Failure::Kind>());
        QVERIFY(linkedSwaps.load() > 0);
        QCOMPARE(contents(outside), QByteArray("outside"));
        QCOMPARE(entries(outsideFolder), QStringList{QStringLiteral("index")});
        QCOMPARE(entries(elsewhere.path()), QStringList{QStringLiteral("meta")});
        QVERIFY(QFileInfo(folder).isDir() && !QFileInfo(folder).isSymLink());
        // No temporary file is left behind; what is at the path is a whole save or the old file.
        QCOMPARE(entries(folder), QStringList{QStringLiteral("index")});
        const QByteArray last = contents(path);
        QVERIFY2(last == "old" || last.startsWith("save "), last.constData());
    }

    // A link put at the path right after the save's first look at it, which found the old file there:
    // the save replaces the link and writes nothing to what it leads to.
    void save_replacesALinkPutThereAfterItsLook()
    {
        QTemporaryDir dir;
        QTemporaryDir elsewhere;
        const QString path = dir.filePath(QStringLiteral("index"));
        const QString outside = elsewhere.filePath(QStringLiteral("profile"));
        writeFile(path, "old");
        writeFile(outside, "outside");
        const QString link = dir.filePath(QStringLiteral("link"));
        QVERIFY(QFile::link(outside, link));
        watched = QFile::encodeName(path);
        plantedLink = QFile::encodeName(link);

        plantAfterLook = true;
        const std::optional<Failure> failure = FileSaves::save(path, "new");
        const bool planted = !plantAfterLook.exchange(false);

        QVERIFY(planted);
        QVERIFY2(!failure, qPrintable(failure ? failure->describe() : QString()));
        QCOMPARE(contents(outside), QByteArray("outside"));
        QCOMPARE(entries(elsewhere.path()), QStringList{QStringLiteral("profile")});
        QVERIFY(!QFileInfo(path).isSymLink());
        QCOMPARE(contents(path), QByteArray("new"));
        QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("index")});
    }

    // A save or a read of one of the store's own files whose folder is a link: refused, nothing read or
    // written in the folder it leads to. A link followed on purpose is followed, folder and all.
    void folderThatIsALink_isNeverGoneThrough()
    {
        QTemporaryDir dir;
        QTemporaryDir elsewhere;
        writeFile(elsewhere.filePath(QStringLiteral("ids")), "41\n");
        const QString folder = dir.filePath(QStringLiteral("meta"));
        QVERIFY(QFile::link(elsewhere.path(), folder));
        const QString path = folder + QStringLiteral("/ids");
        const QString loop = QString::fromLocal8Bit(std::strerror(ELOOP));

        const ReadResult read = FileSaves::readRegular(path, 100);
        QCOMPARE(read.status, ReadResult::Status::failed);
        QCOMPARE(read.failure.kind, Failure::Kind::system);
        QCOMPARE(read.failure.describe(), path + QStringLiteral(": ") + loop);
        QVERIFY(read.bytes.isEmpty());

        const std::optional<Failure> saved = FileSaves::save(path, "42\n");
        QVERIFY(saved);
        QCOMPARE(saved->kind, Failure::Kind::system);
        QCOMPARE(saved->describe(), path + QStringLiteral(": ") + loop);
        QCOMPARE(contents(elsewhere.filePath(QStringLiteral("ids"))), QByteArray("41\n"));
        QCOMPARE(entries(elsewhere.path()), QStringList{QStringLiteral("ids")});

        const QString dangling = dir.filePath(QStringLiteral("gone"));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("nowhere")), dangling));
        QCOMPARE(FileSaves::readRegular(dangling + QStringLiteral("/ids"), 100).failure.reason, loop);
        QCOMPARE(FileSaves::save(dangling + QStringLiteral("/ids"), "1").value_or(Failure{}).reason, loop);
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("nowhere"))));

        const ReadResult followed = FileSaves::readRegular(path, 100, Links::follow);
        QVERIFY(followed.ok());
        QCOMPARE(followed.bytes, QByteArray("41\n"));
    }

    // The permissions of the file a save leaves: those asked for, else the old file's, else what the
    // umask leaves of 0666, as a QSaveFile gave them.
    void save_givesTheNewFileItsPermissions_data()
    {
        QTest::addColumn<int>("oldMode"); // -1: no old file
        QTest::addColumn<std::optional<QFileDevice::Permissions>>("asked");
        QTest::addColumn<int>("mode");
        const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        QTest::addRow("new file") << -1 << std::optional<QFileDevice::Permissions>() << 0640;
        QTest::addRow("new file, owner only") << -1 << std::optional(ownerOnly) << 0600;
        QTest::addRow("old file") << 0751 << std::optional<QFileDevice::Permissions>() << 0751;
        QTest::addRow("old file, owner only") << 0644 << std::optional(ownerOnly) << 0600;
    }
    void save_givesTheNewFileItsPermissions()
    {
        QFETCH(int, oldMode);
        QFETCH(std::optional<QFileDevice::Permissions>, asked);
        QFETCH(int, mode);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("selection.json"));
        const QByteArray name = QFile::encodeName(path);
        if (oldMode >= 0) {
            writeFile(path, "old");
            QCOMPARE(::chmod(name.constData(), mode_t(oldMode)), 0);
        }
        const mode_t umaskBefore = ::umask(027);
        const auto restore = qScopeGuard([umaskBefore] { ::umask(umaskBefore); });
        const auto failure = FileSaves::save(path, "{}", {Links::refuse, asked});
        QVERIFY2(!failure, qPrintable(failure ? failure->describe() : QString()));
        struct stat info = {};
        QCOMPARE(::lstat(name.constData(), &info), 0);
        QCOMPARE(int(info.st_mode & 07777), mode);
        QCOMPARE(contents(path), QByteArray("{}"));
    }

    // A sync that fails (a failing disk) fails the save: the file's own, before the rename, leaves the
    // old file byte for byte and no temporary file; the folder's, after it, is reported although the
    // new file is then in place. A link followed on purpose is saved with the same check.
    void save_failsWhenASyncFails_data()
    {
        QTest::addColumn<FailingSyncs>("failing");
        QTest::addColumn<Links>("links");
        QTest::addRow("the file's") << FailingSyncs::files << Links::refuse;
        QTest::addRow("the folder's") << FailingSyncs::folders << Links::refuse;
        QTest::addRow("the file's, behind a link followed") << FailingSyncs::files << Links::follow;
    }
    void save_failsWhenASyncFails()
    {
        QFETCH(FailingSyncs, failing);
        QFETCH(Links, links);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("index"));
        const QByteArray old("old contents\n\0 kept", 19);
        writeFile(target, old);
        QString path = target;
        if (links == Links::follow) {
            path = dir.filePath(QStringLiteral("linked"));
            QVERIFY(QFile::link(target, path));
        }
        const QStringList before = entries(dir.path());

        failedSyncs = 0;
        failingSyncs = failing;
        const std::optional<Failure> failure = FileSaves::save(path, "new contents", {links, std::nullopt});
        failingSyncs = FailingSyncs::none;

        QVERIFY(failedSyncs.load() > 0);
        QVERIFY(failure);
        QCOMPARE(failure->kind, Failure::Kind::system);
        QCOMPARE(failure->describe(),
                 path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(EIO)));
        QCOMPARE(contents(target), failing == FailingSyncs::files ? old : QByteArray("new contents"));
        QCOMPARE(entries(dir.path()), before);
    }

    // The bytes are written and synced in a file of no name: a process killed meanwhile leaves nothing
    // beside the file, which keeps its old contents.
    void save_showsNoTemporaryFileWhileItWrites()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("index"));
        writeFile(target, "old");
        const QStringList before = entries(dir.path());
        listedAtFileSync = dir.path();
        namesAtFileSync.clear();
        listAtFileSync = true;
        const std::optional<Failure> failure =
            FileSaves::save(target, QByteArray(1 << 20, 'x'), {Links::refuse, std::nullopt});
        listAtFileSync = false;
        QVERIFY2(!failure, qPrintable(failure ? failure->describe() : QString()));
        QCOMPARE(namesAtFileSync, before);
        QCOMPARE(contents(target), QByteArray(1 << 20, 'x'));
        QCOMPARE(entries(dir.path()), before);
    }

    // A link followed on purpose replaces the file it leads to, and nothing else.
    void save_followsALinkOnlyWhenAsked()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("kept-elsewhere.json"));
        writeFile(target, "{}");
        const QString path = dir.filePath(QStringLiteral("defaults.json"));
        QVERIFY(QFile::link(target, path));
        const auto saved = FileSaves::save(path, "{\"a\": 1}", {Links::follow, std::nullopt});
        QVERIFY2(!saved, qPrintable(saved ? saved->describe() : QString()));
        QVERIFY(QFileInfo(path).isSymLink());
        QCOMPARE(contents(target), QByteArray("{\"a\": 1}"));

        const QString fifo = dir.filePath(QStringLiteral("fifo"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QVERIFY(QFile::link(fifo, dir.filePath(QStringLiteral("to-fifo"))));
        const std::optional<Failure> failure =
            FileSaves::save(dir.filePath(QStringLiteral("to-fifo")), "x", {Links::follow, std::nullopt});
        QVERIFY(failure);
        QCOMPARE(failure->kind, Failure::Kind::notRegular);
    }

    // The device QSettings hands its writer: a false answer keeps QSettings from committing.
    void writeFully_failsWhenTheBytesDoNotReachTheFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("defaults.json"));
        writeFile(path, "{\"kept\": true}");
        QString reason;
        {
            QSaveFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            const FileSizeLimit limit(4096);
            QVERIFY(!FileSaves::writeFully(file, QByteArray(10506, ' '), &reason));
        }
        QVERIFY2(reason.contains(QStringLiteral("too large")), qPrintable(reason));
        QCOMPARE(contents(path), QByteArray("{\"kept\": true}"));

        QSaveFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(FileSaves::writeFully(file, "{}", &reason));
        QVERIFY(file.commit());
        QCOMPARE(contents(path), QByteArray("{}"));
    }

    void readRegular_readsARegularFileWithinItsBound()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ids"));
        writeFile(path, QByteArray(5000, '7'));
        const ReadResult whole = FileSaves::readRegular(path, 5000);
        QVERIFY(whole.ok());
        QCOMPARE(whole.bytes, QByteArray(5000, '7'));

        const ReadResult over = FileSaves::readRegular(path, 4999);
        QCOMPARE(over.status, ReadResult::Status::failed);
        QCOMPARE(over.failure.kind, Failure::Kind::tooLarge);
        QVERIFY(over.bytes.isEmpty());

        const ReadResult missing = FileSaves::readRegular(dir.filePath(QStringLiteral("none")), 10);
        QCOMPARE(missing.status, ReadResult::Status::missing);
        const ReadResult underAFile =
            FileSaves::readRegular(dir.filePath(QStringLiteral("ids/below")), 10, Links::follow);
        QCOMPARE(underAFile.status, ReadResult::Status::missing);
    }

    // Never blocks on a pipe, never reads a device, never opens a folder, never goes through a link of
    // the store's own; a link followed on purpose reads the regular file it leads to and nothing else.
    void readRegular_refusesAnythingButARegularFile_data() { addOccupantRows(Use::readsOnly); }
    void readRegular_refusesAnythingButARegularFile()
    {
        QFETCH(Occupant, occupant);
        QTemporaryDir dir;
        const QString outside = dir.filePath(QStringLiteral("outside"));
        writeFile(outside, "outside");
        const QString path = occupant == Occupant::zeroDevice ? QStringLiteral("/dev/zero")
                                                              : dir.filePath(QStringLiteral("index"));
        occupy(occupant, path, outside);
        if (QTest::currentTestFailed())
            return;

        const ReadResult refused = FileSaves::readRegular(path, 1 << 20);
        QCOMPARE(refused.status, ReadResult::Status::failed);
        QCOMPARE(refused.failure.kind, Failure::Kind::notRegular);
        QCOMPARE(refused.failure.path, path);

        const ReadResult followed = FileSaves::readRegular(path, 1 << 20, Links::follow);
        switch (occupant) {
        case Occupant::linkToOutside:
            QVERIFY(followed.ok());
            QCOMPARE(followed.bytes, QByteArray("outside"));
            break;
        case Occupant::danglingLink:
            QCOMPARE(followed.status, ReadResult::Status::missing);
            break;
        default:
            QCOMPARE(followed.status, ReadResult::Status::failed);
            QCOMPARE(followed.failure.kind, Failure::Kind::notRegular);
        }
        if (occupant == Occupant::linkToFifo)
            QCOMPARE(identity(outside + QStringLiteral(".fifo")).section(QLatin1Char(':'), 0, 0),
                     QString::number(S_IFIFO));
    }
};

QTEST_GUILESS_MAIN(TestFileSaves)
#include "tst_FileSaves.moc"
