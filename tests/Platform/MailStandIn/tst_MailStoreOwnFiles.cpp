#include "MailStoreTestSupport.h"
#include "Platform/MailStandIn/MailStore.h"
#include "Platform/MailStandIn/MaildirIndex.h"
#include "Platform/MailStandIn/StoreMetadata.h"
#include "support/ErrorOf.h"
#include "support/FileSizeLimit.h"
#include "support/PathAt.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <functional>
#include <future>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

using namespace MailStoreTests;

namespace {

// The one file whose opening this process's open() and openat() refuse as the system refuses a file
// it may not read (EACCES), while a case asks for it: the tests run as the superuser, whom no
// permission stops.
std::atomic<bool> refusingOpens{false};
QByteArray refusedFile;
std::atomic<int> refusedOpens{0};

bool refuses(int folder, const char* name)
{
    if (!refusingOpens.load() || !name)
        return false;
    if (Testing::pathAt(folder, name) != refusedFile)
        return false;
    ++refusedOpens;
    errno = EACCES;
    return true;
}

mode_t modeArgument(int flags, va_list arguments)
{
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? mode_t(va_arg(arguments, int)) : 0;
}

template <typename Open> Open next(const char* name)
{
    return reinterpret_cast<Open>(::dlsym(RTLD_NEXT, name));
}

} // namespace

// Every open() and openat() of the process comes here first.
extern "C" __attribute__((visibility("default"))) int open(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeArgument(flags, arguments);
    va_end(arguments);
    if (refuses(AT_FDCWD, path))
        return -1;
    static const auto real = next<int (*)(const char*, int, ...)>("open");
    return real(path, flags, mode);
}

extern "C" __attribute__((visibility("default"))) int open64(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeArgument(flags, arguments);
    va_end(arguments);
    if (refuses(AT_FDCWD, path))
        return -1;
    static const auto real = next<int (*)(const char*, int, ...)>("open64");
    return real(path, flags, mode);
}

extern "C" __attribute__((visibility("default"))) int openat(int folder, const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeArgument(flags, arguments);
    va_end(arguments);
    if (refuses(folder, path))
        return -1;
    static const auto real = next<int (*)(int, const char*, int, ...)>("openat");
    return real(folder, path, flags, mode);
}

extern "C" __attribute__((visibility("default"))) int openat64(int folder, const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeArgument(flags, arguments);
    va_end(arguments);
    if (refuses(folder, path))
        return -1;
    static const auto real = next<int (*)(int, const char*, int, ...)>("openat64");
    return real(folder, path, flags, mode);
}

namespace {

const QString account = QStringLiteral("Travail / Pro");
const QString inbox = QStringLiteral("INBOX");

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList entries(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// The type and identity of what is at `path`, a link not followed: whether it is still what it was.
QString identity(const QString& path)
{
    struct stat info = {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return QStringLiteral("missing");
    return QStringLiteral("%1:%2:%3").arg(info.st_mode & S_IFMT).arg(info.st_dev).arg(info.st_ino);
}

// What someone who prepared the tree may have put at the path of one of the store's own files. What a
// link leads to is in the test's own folder, outside the store.
enum class Planted
{
    linkToOutside, // a link to a file outside the store (a shell start-up file, say)
    danglingLink,  // a link to a file outside the store that does not exist yet
    linkToFifo,    // a link to a named pipe outside the store, which no one ever writes to
    fifo,          // a named pipe, which no one ever writes to
    folder
};

struct PlantedState
{
    QString path;
    QString outside; // the outside file a link names
    QString outsideIdentity;
    QByteArray outsideBytes; // of a regular one
    mode_t type = 0;
    QString linkTarget;
};

PlantedState plant(Planted planted, const QString& path, const QString& outsideDir,
                   const QByteArray& outsideBytes)
{
    QFile::remove(path);
    PlantedState state;
    state.path = path;
    state.outside = outsideDir + QStringLiteral("/profile");
    switch (planted) {
    case Planted::linkToOutside: {
        QFile file(state.outside);
        if (file.open(QIODevice::WriteOnly))
            file.write(outsideBytes);
        ::symlink(QFile::encodeName(state.outside).constData(), QFile::encodeName(path).constData());
        break;
    }
    case Planted::danglingLink:
        state.outside = outsideDir + QStringLiteral("/not-yet");
        ::symlink(QFile::encodeName(state.outside).constData(), QFile::encodeName(path).constData());
        break;
    case Planted::linkToFifo:
        state.outside = outsideDir + QStringLiteral("/pipe");
        ::mkfifo(QFile::encodeName(state.outside).constData(), 0600);
        ::symlink(QFile::encodeName(state.outside).constData(), QFile::encodeName(path).constData());
        break;
    case Planted::fifo:
        ::mkfifo(QFile::encodeName(path).constData(), 0600);
        break;
    case Planted::folder:
        QDir().mkdir(path);
        break;
    }
    state.outsideIdentity = identity(state.outside);
    if (planted == Planted::linkToOutside)
        state.outsideBytes = readAll(state.outside);
    struct stat info = {};
    if (::lstat(QFile::encodeName(path).constData(), &info) == 0)
        state.type = info.st_mode & S_IFMT;
    state.linkTarget = QFileInfo(path).symLinkTarget();
    return state;
}

// Whether what was planted is still there as it was, and whatever it leads to outside the store too.
bool untouched(const PlantedState& state)
{
    struct stat info = {};
    if (::lstat(QFile::encodeName(state.path).constData(), &info) != 0 ||
        (info.st_mode & S_IFMT) != state.type)
        return false;
    if (QFileInfo(state.path).symLinkTarget() != state.linkTarget)
        return false;
    if (state.outside.isEmpty())
        return true;
    return identity(state.outside) == state.outsideIdentity &&
           (state.outsideBytes.isEmpty() || readAll(state.outside) == state.outsideBytes);
}

struct Outcome
{
    bool ended = false;
    std::optional<StoreError> error;
};

// Runs `operation` on a thread of its own: a read that waits on a pipe would otherwise hang the whole
// test. The deadline only bounds such a hang, which is then broken by opening the pipe for writing, so
// that the thread ends and the test reports it.
Outcome runBounded(const std::function<void()>& operation, const QString& pipe)
{
    auto done =
        std::async(std::launch::async, [operation] { return Testing::errorOf<StoreError>(operation); });
    Outcome outcome;
    outcome.ended = done.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    // Each open of the pipe for writing releases one reader waiting for a writer, which then reads
    // the end of it at once; an operation may open it more than once.
    while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
    }
    outcome.error = done.get();
    return outcome;
}

} // namespace

Q_DECLARE_METATYPE(Planted)

// The files the store keeps for itself beside the messages: each folder's index, the id counter, the
// selection and the store's own description.
class TestMailStoreOwnFiles : public MailStoreTestCase
{
    Q_OBJECT

private Q_SLOTS:
    void init() { makeStore(); }

    // A save the disk cannot take (here a file-size limit, which fails a write as a full disk does)
    // leaves the old file exactly as it was, leaves no temporary file beside it, and the error says
    // which save failed and why, in the system's own words.
    void save_onAFullDiskKeepsTheOldFileAndNamesTheCause_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addRow("folder index") << QStringLiteral("index");
        QTest::addRow("id counter") << QStringLiteral("ids");
        QTest::addRow("selection") << QStringLiteral("selection");
    }
    void save_onAFullDiskKeepsTheOldFileAndNamesTheCause()
    {
        QFETCH(QString, file);
        QList<NewMessage> many;
        for (int i = 0; i < 40; ++i)
            many.append(newMessage(QByteArray::number(i) + "@x", "message " + QByteArray::number(i)));
        m_store->addMessages(account, inbox, many);
        // Ids as a viewer may keep them, more than the limit below holds.
        Selection selection;
        for (qint64 id = 1; id <= 300; ++id)
            selection.application.append(id);
        m_store->setSelection(selection);
        const QString inboxDir = m_store->folderDirectory(account, inbox);
        // A message that arrived behind the store's back: the next listing indexes it.
        writeFile(inboxDir + QStringLiteral("/new/1700000100.arrived.host"), message("late@x", "late"));

        QString path;
        QString expected;
        std::function<void()> save;
        // The lock file and every file but the one saved stay below the limit.
        rlim_t limit = 1024;
        if (file == QLatin1String("index")) {
            path = inboxDir + QStringLiteral("/.corvelle-index");
            expected = QStringLiteral("cannot write the folder index in ") + inboxDir;
            save = [this] { m_store->messages(account, inbox); };
        } else if (file == QLatin1String("ids")) {
            path = m_store->metadataDir() + QStringLiteral("/ids");
            expected = QStringLiteral("cannot write ") + path;
            // The counter is a few bytes, smaller than any lock file: it is saved here without the lock.
            limit = 0;
            save = [this] {
                StoreMetadata::IdAllocator ids(m_store->root(), m_store->metadataDir());
                ids.next();
                ids.commit();
            };
        } else {
            path = m_store->metadataDir() + QStringLiteral("/selection.json");
            expected = QStringLiteral("cannot write ") + path;
            save = [this, selection] {
                Selection fewer = selection;
                fewer.application.removeLast();
                m_store->setSelection(fewer);
            };
        }
        const QByteArray before = readAll(path);
        QVERIFY(before.size() > qsizetype(limit));
        const QStringList beside = entries(QFileInfo(path).path());

        std::optional<StoreError> error;
        {
            const FileSizeLimit full(limit);
            error = Testing::errorOf<StoreError>(save);
        }
        QVERIFY(error);
        QCOMPARE(error->kind(), StoreError::Kind::io);
        QCOMPARE(error->message(),
                 expected + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(EFBIG)));
        QCOMPARE(readAll(path), before);
        QCOMPARE(entries(QFileInfo(path).path()), beside);

        // With room again the same save goes through.
        save();
        QVERIFY(readAll(path) != before);
        QCOMPARE(m_store->messages(account, inbox).size(), 41);
    }

    // A link, a pipe, a device or a folder at the path of one of the store's own files (a tree someone
    // else prepared opens as a store): the store neither reads from it nor writes through it. It says at
    // once which path is at fault, leaves it and whatever it leads to as they were, and the other
    // folders keep working (all but the store's description, without which no folder is found).
    void ownFile_otherThanARegularFileIsRefusedAtOnce_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<Planted>("planted");
        QTest::addColumn<bool>("write");
        const std::pair<Planted, const char*> kinds[] = {{Planted::linkToOutside, "link to an outside file"},
                                                         {Planted::danglingLink, "dangling link"},
                                                         {Planted::linkToFifo, "link to an outside FIFO"},
                                                         {Planted::fifo, "FIFO"},
                                                         {Planted::folder, "folder"}};
        for (const char* file : {"index", "ids", "selection", "store"}) {
            for (const auto& [planted, name] : kinds) {
                for (const bool write : {false, true})
                    QTest::addRow("%s, %s, %s", file, name, write ? "write" : "read")
                        << QString::fromLatin1(file) << planted << write;
            }
        }
    }
    void ownFile_otherThanARegularFileIsRefusedAtOnce()
    {
        QFETCH(QString, file);
        QFETCH(Planted, planted);
        QFETCH(bool, write);
        const QString clients = QStringLiteral("Projets/2024/Clients");
        m_store->addMessages(account, inbox, {newMessage("1@x", "one"), newMessage("2@x", "two")});
        const QList<MessageRecord> elsewhere = m_store->messages(account, clients);
        const qint64 kept = m_store->addMessage(account, clients, newMessage("3@x", "three"));
        Selection selection;
        selection.application = {kept};
        m_store->setSelection(selection);
        const QString outsideDir = m_dir->path() + QStringLiteral("/outside");
        QVERIFY(QDir().mkpath(outsideDir));
        const QString inboxDir = m_store->folderDirectory(account, inbox);
        const QString meta = m_store->metadataDir();

        QString path;
        // Reads first (whatever a change reads before it writes), then the planting, then the operation.
        std::function<void()> before = [] {};
        std::function<void()> operation;
        if (file == QLatin1String("index")) {
            path = inboxDir + QStringLiteral("/.corvelle-index");
            if (write) {
                auto index = std::make_shared<MaildirIndex>(inboxDir);
                before = [index] { index->load(); };
                operation = [index] { index->save(); };
            } else {
                operation = [this] { m_store->messages(account, inbox); };
            }
        } else if (file == QLatin1String("ids")) {
            path = meta + QStringLiteral("/ids");
            if (write) {
                auto ids = std::make_shared<std::optional<StoreMetadata::IdAllocator>>();
                before = [this, ids] { ids->emplace(m_store->root(), m_store->metadataDir()); };
                operation = [ids] {
                    (*ids)->next();
                    (*ids)->commit();
                };
            } else {
                // A message that arrived behind the store's back needs an id at the next listing.
                writeFile(inboxDir + QStringLiteral("/new/1700000100.arrived.host"),
                          message("late@x", "late"));
                operation = [this] { m_store->messages(account, inbox); };
            }
        } else if (file == QLatin1String("selection")) {
            path = meta + QStringLiteral("/selection.json");
            if (write)
                operation = [this, selection] { m_store->setSelection(selection); };
            else
                operation = [this] { m_store->selection(); };
        } else {
            path = meta + QStringLiteral("/store.json");
            if (write) {
                const QByteArray description = readAll(path);
                operation = [path, description] { StoreMetadata::writeFileAtomically(path, description); };
            } else {
                operation = [this] { m_store->accounts(); };
            }
        }
        before();
        // The outside file a link leads to is a copy of the store's own: read through the link, it
        // would pass for it.
        const PlantedState state = plant(planted, path, outsideDir, readAll(path));
        QVERIFY(state.type != 0);

        const Outcome outcome = runBounded(operation, path);
        QVERIFY2(outcome.ended, "the operation waited on the pipe");
        QVERIFY(outcome.error);
        QCOMPARE(outcome.error->kind(), StoreError::Kind::io);
        const QString refused = path + QStringLiteral(" is not a regular file; remove it");
        QCOMPARE(outcome.error->message(), refused);
        QVERIFY(untouched(state));

        if (file == QLatin1String("store")) {
            const auto again =
                Testing::errorOf<StoreError>([this, clients] { m_store->messages(account, clients); });
            QVERIFY(again);
            QCOMPARE(again->message(), refused);
        } else {
            QList<MessageRecord> listed = m_store->messages(account, clients);
            QCOMPARE(listed.size(), elsewhere.size() + 1);
            QCOMPARE(listed.first().id, kept);
            const std::optional<MessageLocation> found = m_store->locate(kept);
            QVERIFY(found);
            QCOMPARE(found->folder, clients);
        }
        QVERIFY(untouched(state));

        // Once the path is cleared the folder lists again, from a fresh index when it was the index.
        if (planted == Planted::folder)
            QVERIFY(QDir(path).removeRecursively());
        else
            QVERIFY(QFile::remove(path));
        if (file == QLatin1String("store"))
            return; // the store's description is gone with it
        QCOMPARE(m_store->messages(account, inbox).size(), file == QLatin1String("ids") && !write ? 3 : 2);
    }

    // With the counter gone, the ids in use are gathered from every index of the store: an index that
    // is not a regular file is never read through a link nor waited on, and the change that needs an id
    // is refused at once, naming it, as the ids it may hold could otherwise be given again.
    void idWalk_refusesAnIndexThatIsNotARegularFile_data()
    {
        QTest::addColumn<Planted>("planted");
        QTest::addRow("link to an outside file") << Planted::linkToOutside;
        QTest::addRow("dangling link") << Planted::danglingLink;
        QTest::addRow("link to an outside FIFO") << Planted::linkToFifo;
        QTest::addRow("FIFO") << Planted::fifo;
        QTest::addRow("folder") << Planted::folder;
    }
    void idWalk_refusesAnIndexThatIsNotARegularFile()
    {
        QFETCH(Planted, planted);
        const QString clients = QStringLiteral("Projets/2024/Clients");
        m_store->addMessages(account, inbox, {newMessage("1@x", "one"), newMessage("2@x", "two")});
        const qint64 highest = m_store->addMessage(account, clients, newMessage("3@x", "three"));
        const QString outsideDir = m_dir->path() + QStringLiteral("/outside");
        QVERIFY(QDir().mkpath(outsideDir));
        const QString path = m_store->folderDirectory(account, inbox) + QStringLiteral("/.corvelle-index");
        // Read through the link, this would push every new id past 900000.
        const PlantedState state =
            plant(planted, path, outsideDir, "corvelle-index 3\n900000\t0\t-\tx@x\tcur/1.x.host:2,S\n");
        QVERIFY(state.type != 0);
        QVERIFY(QFile::remove(m_store->metadataDir() + QStringLiteral("/ids")));

        qint64 given = 0;
        const Outcome outcome = runBounded(
            [&] { given = m_store->addMessage(account, clients, newMessage("4@x", "four")); }, path);
        QVERIFY2(outcome.ended, "the id walk waited on the pipe");
        QVERIFY(outcome.error);
        QCOMPARE(outcome.error->message(),
                 QDir::toNativeSeparators(path) + QStringLiteral(" is not a regular file; remove it"));
        QCOMPARE(given, 0);
        QCOMPARE(ids(m_store->messages(account, clients)), QList<qint64>{highest});
        QVERIFY(untouched(state));
    }

    // The store's own folder, .corvelle, that is a link (to a folder elsewhere that holds a store's own
    // files, or to nothing) or anything but a folder: every call that would read, write or lock there
    // fails at once and names it, and nothing it leads to is read, changed or locked. Once it is a
    // folder again, the store is as it was.
    void ownFolder_thatIsALinkOrNoFolderIsRefused_data()
    {
        QTest::addColumn<QString>("planted");
        QTest::addColumn<QString>("use");
        for (const char* planted : {"link to a store's folder", "dangling link", "file", "FIFO"}) {
            for (const char* use : {"read", "write", "lock", "create"})
                QTest::addRow("%s, %s", planted, use)
                    << QString::fromLatin1(planted) << QString::fromLatin1(use);
        }
    }
    void ownFolder_thatIsALinkOrNoFolderIsRefused()
    {
        QFETCH(QString, planted);
        QFETCH(QString, use);
        const qint64 kept = m_store->addMessage(account, inbox, newMessage("1@x", "one"));
        Selection selection;
        selection.application = {kept};
        m_store->setSelection(selection);
        const QString meta = m_store->metadataDir();
        const QString outsideDir = m_dir->path() + QStringLiteral("/outside");
        QVERIFY(QDir().mkpath(outsideDir));
        // The store's own folder goes outside: through a link there, its files would pass for the store's.
        const QString elsewhere = outsideDir + QStringLiteral("/corvelle");
        QVERIFY(QDir().rename(meta, elsewhere));
        const QByteArray name = QFile::encodeName(meta);
        bool link = false;
        if (planted == QLatin1String("link to a store's folder")) {
            QCOMPARE(::symlink(QFile::encodeName(elsewhere).constData(), name.constData()), 0);
            link = true;
        } else if (planted == QLatin1String("dangling link")) {
            QCOMPARE(::symlink(QFile::encodeName(outsideDir + QStringLiteral("/none")).constData(),
                               name.constData()),
                     0);
            link = true;
        } else if (planted == QLatin1String("file")) {
            writeFile(meta, "not a folder");
        } else {
            QCOMPARE(::mkfifo(name.constData(), 0600), 0);
        }
        // Everything outside the store, as it is before the call: what each path is, and its bytes.
        const auto snapshot = [&] {
            std::map<QString, std::pair<QString, QByteArray>> all;
            QDirIterator it(outsideDir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                all[path] = {identity(path), QFileInfo(path).isFile() ? readAll(path) : QByteArray()};
            }
            all[meta] = {identity(meta), QByteArray()};
            return all;
        };
        const auto before = snapshot();

        const std::optional<StoreError> error = Testing::errorOf<StoreError>([&] {
            if (use == QLatin1String("read")) {
                m_store->selection();
            } else if (use == QLatin1String("write")) {
                Selection none;
                m_store->setSelection(none);
            } else if (use == QLatin1String("lock")) {
                m_store->addMessage(account, inbox, newMessage("2@x", "two"));
            } else {
                m_store->create({});
            }
        });
        QVERIFY(error);
        QCOMPARE(error->kind(), StoreError::Kind::io);
        QCOMPARE(error->message(), link ? QStringLiteral("refusing a symbolic link: ") + meta
                                        : meta + QStringLiteral(" is not a folder; remove it"));
        QVERIFY(before == snapshot());
        QVERIFY(!QFileInfo::exists(elsewhere + QStringLiteral("/lock")));
        const auto listing = Testing::errorOf<StoreError>([this] { m_store->accounts(); });
        QVERIFY(listing);
        QCOMPARE(listing->message(), error->message());

        QVERIFY(QFile::remove(meta));
        QVERIFY(QDir().rename(elsewhere, meta));
        QCOMPARE(m_store->selection().application, QList<qint64>{kept});
        QCOMPARE(ids(m_store->messages(account, inbox)), QList<qint64>{kept});
    }

    // A folder index is read up to 256 MiB: one just past it is refused unread, as too large, and left
    // as it is. The file is sparse: nothing of it is written.
    void index_pastItsBoundIsRefusedUnread()
    {
        const qint64 bound = qint64(256) << 20;
        m_store->addMessage(account, inbox, newMessage("1@x", "one"));
        const QString path = m_store->folderDirectory(account, inbox) + QStringLiteral("/.corvelle-index");
        {
            QFile index(path);
            QVERIFY(index.open(QIODevice::ReadWrite));
            QVERIFY(index.resize(bound + 1));
        }
        const auto error = Testing::errorOf<StoreError>([this] { m_store->messages(account, inbox); });
        QVERIFY(error);
        QCOMPARE(error->kind(), StoreError::Kind::io);
        QCOMPARE(error->message(), path + QStringLiteral(" is too large to be read (over 256 MiB)"));
        QCOMPARE(QFileInfo(path).size(), bound + 1);
    }

    // One of the store's own files the system refuses to read (its permissions, a failing disk) is not
    // a missing one: what needs it fails with the system's reason, and nothing is built afresh in its
    // place, so no id is given twice (a folder index rebuilt would give its messages new ids, a counter
    // rebuilt could give ids again). Once it can be read, the store is as it was.
    void ownFile_thatTheSystemRefusesIsNeverTakenForMissing_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addRow("folder index") << QStringLiteral("index");
        QTest::addRow("id counter") << QStringLiteral("ids");
        QTest::addRow("selection") << QStringLiteral("selection");
    }
    void ownFile_thatTheSystemRefusesIsNeverTakenForMissing()
    {
        QFETCH(QString, file);
        const QList<qint64> listed =
            m_store->addMessages(account, inbox, {newMessage("1@x", "one"), newMessage("2@x", "two")});
        Selection selection;
        selection.application = listed;
        m_store->setSelection(selection);
        const QString inboxDir = m_store->folderDirectory(account, inbox);
        // A message that arrived behind the store's back: the next listing gives it an id.
        writeFile(inboxDir + QStringLiteral("/new/1700000100.arrived.host"), message("late@x", "late"));
        QString path;
        std::function<void()> operation;
        if (file == QLatin1String("index")) {
            path = inboxDir + QStringLiteral("/.corvelle-index");
            operation = [this] { m_store->messages(account, inbox); };
        } else if (file == QLatin1String("ids")) {
            path = m_store->metadataDir() + QStringLiteral("/ids");
            operation = [this] { m_store->messages(account, inbox); };
        } else {
            path = m_store->metadataDir() + QStringLiteral("/selection.json");
            operation = [this] { m_store->selection(); };
        }
        const QByteArray bytes = readAll(path);
        QVERIFY(!bytes.isEmpty());

        refusedFile = QFile::encodeName(path);
        refusedOpens = 0;
        refusingOpens = true;
        const std::optional<StoreError> error = Testing::errorOf<StoreError>(operation);
        refusingOpens = false;

        QVERIFY(refusedOpens.load() > 0);
        QVERIFY(error);
        QCOMPARE(error->kind(), StoreError::Kind::io);
        QCOMPARE(error->message(), QStringLiteral("cannot read ") + path + QStringLiteral(": ") +
                                       QString::fromLocal8Bit(std::strerror(EACCES)));
        QCOMPARE(readAll(path), bytes);

        const QList<MessageRecord> after = m_store->messages(account, inbox);
        QCOMPARE(after.size(), 3);
        QCOMPARE(QList<qint64>({after.at(1).id, after.at(2).id}), listed);
        QVERIFY(after.first().id > listed.last());
        QCOMPARE(m_store->selection().application, listed);
    }
};

QTEST_GUILESS_MAIN(TestMailStoreOwnFiles)
#include "tst_MailStoreOwnFiles.moc"
