#include "Core/Mail/MailSafety.h"
#include "MailStoreTestSupport.h"
#include "Platform/MailStandIn/MailStore.h"
#include "Platform/MailStandIn/MaildirIndex.h"
#include "Platform/MailStandIn/StorePaths.h"
#include "support/ErrorOf.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace MailStoreTests;

namespace {

// Set while a case looks at files left in tmp/ (fstatat() below).
std::atomic<bool> agedChangeTimes{false};
constexpr qint64 agedSeconds = qint64(37) * 3600;

} // namespace

// utimensat() dates a file's modification back but never its change time, which the system sets to the
// present at every change. While a case asks for it, every fstatat() of the process, the store's look at
// tmp/ among them, shows an entry whose name begins with "aged" changed 37 hours ago.
extern "C" __attribute__((visibility("default"))) int fstatat(int dirFd, const char* path, struct stat* info,
                                                              int flags)
{
    static const auto next =
        reinterpret_cast<int (*)(int, const char*, struct stat*, int)>(::dlsym(RTLD_NEXT, "fstatat"));
    const int result = next(dirFd, path, info, flags);
    const char* slash = std::strrchr(path, '/');
    if (result == 0 && agedChangeTimes.load() && std::strncmp(slash ? slash + 1 : path, "aged", 4) == 0) {
        info->st_ctim.tv_sec = ::time(nullptr) - agedSeconds;
        info->st_ctim.tv_nsec = 0;
    }
    return result;
}

namespace {

// What a case leaves in a folder's tmp/.
enum class Leftover
{
    file,
    link,     // a link to a file of the test's folder
    folder,   // a folder holding a file
    fifo,     // a named pipe
    linkedTmp // a file in a folder of the test's that tmp/ itself links to
};

// Dates a file's modification and access `hours` back, a link's own when it is one.
void age(const QString& path, int hours)
{
    timespec times[2];
    times[0].tv_sec = ::time(nullptr) - qint64(hours) * 3600;
    times[0].tv_nsec = 0;
    times[1] = times[0];
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// The names of a directory's files as the file system holds them (bytes, whatever their encoding).
QList<QByteArray> rawNames(const QString& dir)
{
    QList<QByteArray> out;
    DIR* handle = ::opendir(QFile::encodeName(dir).constData());
    if (!handle)
        return out;
    while (const dirent* entry = ::readdir(handle)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            out.append(name);
    }
    ::closedir(handle);
    std::sort(out.begin(), out.end());
    return out;
}

// Writes a file whose name is given as bytes (QFile would re-encode it).
void writeRawName(const QString& dir, const QByteArray& name, const QByteArray& bytes)
{
    const QByteArray path = QFile::encodeName(dir) + '/' + name;
    FILE* f = std::fopen(path.constData(), "wb");
    QVERIFY2(f, path.constData());
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f);
    std::fclose(f);
}

// A plain tree with one account "perso" whose INBOX holds the given files (relative to the INBOX).
QString plainTree(const QTemporaryDir& dir, const QList<std::pair<QString, QByteArray>>& files)
{
    const QString inboxDir = dir.path() + QStringLiteral("/perso/INBOX");
    makeMaildir(inboxDir);
    for (const auto& [name, bytes] : files)
        writeFile(inboxDir + QLatin1Char('/') + name, bytes);
    return inboxDir;
}

} // namespace

Q_DECLARE_METATYPE(Leftover)

// The store over Maildirs as other mail clients and servers leave them.
class TestMailStoreMaildir : public MailStoreTestCase
{
    Q_OBJECT

private Q_SLOTS:
    void init() { makeStore(); }

    // Another mail client flags, unflags or reads a message after it was indexed: the next listing
    // and reading see the file's name as it is now, under the same id.
    void flagsAndReadState_followTheFileNameAtEveryListing()
    {
        QTemporaryDir dir;
        const QString inboxDir =
            plainTree(dir, {{QStringLiteral("cur/1600000000.A1.host:2,S"), message("a@x", "read")},
                            {QStringLiteral("cur/1650000000.A2.host:2,FS"), message("b@x", "flagged")},
                            {QStringLiteral("new/1700000000.A3.host"), message("c@x", "unread")}});
        MailStore store(dir.path());
        const QString acc = QStringLiteral("perso");
        const QString inbox = QStringLiteral("INBOX");
        const QList<MessageRecord> before = store.messages(acc, inbox);
        QCOMPARE(before.size(), 3);
        QCOMPARE(before.at(0).flagged, false);
        QCOMPARE(before.at(0).seen, false);
        QCOMPARE(before.at(1).flagged, true);
        QCOMPARE(before.at(2).flagged, false);

        QVERIFY(QFile::rename(inboxDir + QStringLiteral("/cur/1600000000.A1.host:2,S"),
                              inboxDir + QStringLiteral("/cur/1600000000.A1.host:2,FS")));
        QVERIFY(QFile::rename(inboxDir + QStringLiteral("/cur/1650000000.A2.host:2,FS"),
                              inboxDir + QStringLiteral("/cur/1650000000.A2.host:2,")));
        QVERIFY(QFile::rename(inboxDir + QStringLiteral("/new/1700000000.A3.host"),
                              inboxDir + QStringLiteral("/cur/1700000000.A3.host:2,RS")));
        for (const MailStore& handle : {store, MailStore(dir.path())}) {
            const QList<MessageRecord> after = handle.messages(acc, inbox);
            QCOMPARE(ids(after), ids(before));
            QCOMPARE(after.at(0).seen, true);
            QCOMPARE(after.at(1).flagged, false);
            QCOMPARE(after.at(1).seen, false);
            QCOMPARE(after.at(2).flagged, true);
            QCOMPARE(handle.locate(before.at(2).id)->record.flagged, true);
            QVERIFY(handle.rawMessage(acc, inbox, before.at(2)).contains("Body of read"));
        }
    }

    void move_keepsTheInfoInStandardForm_data()
    {
        QTest::addColumn<QString>("source");   // relative to the INBOX
        QTest::addColumn<QString>("expected"); // relative to the destination
        QTest::addRow("new, no info") << "new/1700000000.B1.host"
                                      << "cur/1700000000.B1.host:2,";
        QTest::addRow("new, flagged there") << "new/1700000000.B1.host:2,F"
                                            << "cur/1700000000.B1.host:2,F";
        QTest::addRow("new, seen and flagged out of order") << "new/1700000000.B1.host:2,SF"
                                                            << "cur/1700000000.B1.host:2,FS";
        QTest::addRow("cur, seen") << "cur/1700000000.B1.host:2,S"
                                   << "cur/1700000000.B1.host:2,S";
        QTest::addRow("cur, keywords kept") << "cur/1700000000.B1.host:2,RSab"
                                            << "cur/1700000000.B1.host:2,RSab";
        QTest::addRow("cur, info doubled by an earlier version") << "cur/1700000000.B1.host:2,S:2,"
                                                                 << "cur/1700000000.B1.host:2,S";
    }
    void move_keepsTheInfoInStandardForm()
    {
        QFETCH(QString, source);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        plainTree(dir, {{source, message("m@x", "moved")}});
        makeMaildir(dir.path() + QStringLiteral("/perso/Archives"));
        MailStore store(dir.path());
        const QString acc = QStringLiteral("perso");
        const qint64 id = store.messages(acc, QStringLiteral("INBOX")).first().id;
        const qint64 moved =
            store.moveMessage(acc, QStringLiteral("INBOX"), id, acc, QStringLiteral("Archives"));
        QVERIFY(moved > id);
        const QList<MessageRecord> archived = store.messages(acc, QStringLiteral("Archives"));
        QCOMPARE(archived.size(), 1);
        QCOMPARE(archived.first().file, expected);
        QVERIFY(QFileInfo::exists(dir.path() + QStringLiteral("/perso/Archives/") + expected));
        const QString flags = expected.mid(expected.indexOf(QLatin1String(":2,")) + 3);
        QCOMPARE(archived.first().flagged, flags.contains(QLatin1Char('F')));
        QCOMPARE(archived.first().seen, flags.contains(QLatin1Char('S')));
    }

    // The destination already holds a message under the same unique name with other flags (a move of
    // the store's own can leave one): the moved message gets a unique name of its own, and both stay
    // listed.
    // The unique name may already be in use in the destination's cur/ or, for a message not yet seen
    // there, in its new/.
    void move_neverGivesTwoFilesOneUniqueName_data()
    {
        QTest::addColumn<QString>("clash");
        QTest::addRow("in cur/") << QStringLiteral("cur/1700000000.B1.host:2,F");
        QTest::addRow("in new/") << QStringLiteral("new/1700000000.B1.host");
    }
    void move_neverGivesTwoFilesOneUniqueName()
    {
        QFETCH(QString, clash);
        QTemporaryDir dir;
        plainTree(dir, {{QStringLiteral("cur/1700000000.B1.host:2,S"), message("m@x", "moved")}});
        const QString archives = dir.path() + QStringLiteral("/perso/Archives");
        makeMaildir(archives);
        writeFile(archives + QLatin1Char('/') + clash, message("k@x", "kept"));
        MailStore store(dir.path());
        const QString acc = QStringLiteral("perso");
        QCOMPARE(store.messages(acc, QStringLiteral("Archives")).size(), 1);
        const qint64 id = store.messages(acc, QStringLiteral("INBOX")).first().id;
        store.moveMessage(acc, QStringLiteral("INBOX"), id, acc, QStringLiteral("Archives"));

        const QList<MessageRecord> archived = store.messages(acc, QStringLiteral("Archives"));
        QCOMPARE(archived.size(), 2);
        QStringList uniques;
        for (const char* sub : {"/cur", "/new"}) {
            for (const QString& name : QDir(archives + QLatin1String(sub)).entryList(QDir::Files))
                uniques.append(name.section(QLatin1Char(':'), 0, 0));
        }
        QCOMPARE(uniques.size(), 2);
        QVERIFY2(uniques.at(0) != uniques.at(1), qPrintable(uniques.join(QLatin1Char(' '))));
    }

    // Files another client left in the INBOX (`before`), then files that arrived after a first listing
    // (`after`): every file is a message of its own, listed once under an id that neither a restart nor
    // a later arrival changes, and each can be trashed by that id.
    void everyMessageFile_isListedOnceUnderAStableId_data()
    {
        QTest::addColumn<QList<QByteArray>>("before");
        QTest::addColumn<QList<QByteArray>>("after");
        const QByteArray x = "1700000000.B1.host";
        QTest::addRow("one unique name, two flags")
            << QList<QByteArray>{"cur/" + x + ":2,S", "cur/" + x + ":2,F"} << QList<QByteArray>{};
        QTest::addRow("one unique name, a second file arrives")
            << QList<QByteArray>{"cur/" + x + ":2,S"} << QList<QByteArray>{"cur/" + x + ":2,F"};
        QTest::addRow("one unique name in new/ and in cur/")
            << QList<QByteArray>{"new/" + x} << QList<QByteArray>{"cur/" + x + ":2,S"};
        QTest::addRow("a tab in a name")
            << QList<QByteArray>{"cur/1700000000.C1.a\tb:2,S", "new/1700000000.C2.c"}
            << QList<QByteArray>{"new/1700000001.C3.d\te"};
        QTest::addRow("a line feed or a carriage return in a name")
            << QList<QByteArray>{"new/1700000000.D1.a\nb", "cur/1700000000.D2.c\rd:2,S"}
            << QList<QByteArray>{"cur/1700000000.D1.a\nb:2,S"};
        QTest::addRow("a backslash before t or n in a name")
            << QList<QByteArray>{"cur/1700000000.E1.a\\tb\\n:2,S", "cur/1700000000.E2.a\\\\:2,S"}
            << QList<QByteArray>{"cur/1700000000.E3.a\\\tb:2,S"};
    }
    void everyMessageFile_isListedOnceUnderAStableId()
    {
        QFETCH(QList<QByteArray>, before);
        QFETCH(QList<QByteArray>, after);
        QTemporaryDir dir;
        const QString inboxDir = plainTree(dir, {});
        const QString acc = QStringLiteral("perso");
        const QString inbox = QStringLiteral("INBOX");
        // Message-ID -> file name as written
        QHash<QString, QByteArray> files;
        const auto write = [&](const QList<QByteArray>& names) {
            for (const QByteArray& name : names) {
                const QByteArray id = QByteArray::number(files.size() + 1) + "@x";
                writeRawName(inboxDir + QLatin1Char('/') + QString::fromLatin1(name.left(3)), name.mid(4),
                             message(id, "file " + id));
                files.insert(QString::fromLatin1(id), name);
            }
        };
        const auto byMessageId = [](const QList<MessageRecord>& records) {
            QHash<QString, qint64> out;
            for (const MessageRecord& r : records)
                out.insert(r.messageId, r.id);
            return out;
        };

        write(before);
        const QHash<QString, qint64> first = byMessageId(MailStore(dir.path()).messages(acc, inbox));
        QCOMPARE(first.size(), before.size());
        write(after);
        const QList<MessageRecord> listed = MailStore(dir.path()).messages(acc, inbox);
        QCOMPARE(listed.size(), files.size());
        const QHash<QString, qint64> second = byMessageId(listed);
        QCOMPARE(second.size(), files.size());
        const QList<qint64> listedIds = ids(listed);
        QCOMPARE(QSet<qint64>(listedIds.cbegin(), listedIds.cend()).size(), files.size());
        for (auto it = first.cbegin(); it != first.cend(); ++it)
            QCOMPARE(second.value(it.key()), it.value());
        // A restart reads the same ids back from the index.
        QCOMPARE(ids(MailStore(dir.path()).messages(acc, inbox)), ids(listed));

        MailStore store(dir.path());
        for (const MessageRecord& r : listed) {
            QCOMPARE(store.rawMessage(acc, inbox, r.id),
                     message(r.messageId.toLatin1(), "file " + r.messageId.toLatin1()));
            QCOMPARE(store.deleteMessages(acc, inbox, {r.id}).size(), 1);
        }
        QVERIFY(store.messages(acc, inbox).isEmpty());
        QStringList trashed = byMessageId(store.messages(acc, store.trashFolder(acc))).keys();
        QStringList written = files.keys();
        trashed.sort();
        written.sort();
        QCOMPARE(trashed, written);
    }

    // An index written before names could hold a tab keeps every id it gave, backslashes included.
    void index_ofTheFirstVersionKeepsItsIds()
    {
        QTemporaryDir dir;
        const QString inboxDir =
            plainTree(dir, {{QStringLiteral("cur/1700000000.E1.a\\tb:2,S"), message("1@x", "one")},
                            {QStringLiteral("cur/1700000000.E2.c:2,S"), message("2@x", "two")}});
        writeFile(inboxDir + QStringLiteral("/.corvelle-index"),
                  "corvelle-index 1\n41\t0\t1700000000\t1@x\tcur/1700000000.E1.a\\tb:2,S\n"
                  "42\t0\t1700000000\t2@x\tcur/1700000000.E2.c:2,S\n");
        MailStore store(dir.path());
        QCOMPARE(ids(store.messages(QStringLiteral("perso"), QStringLiteral("INBOX"))),
                 (QList<qint64>{41, 42}));
        store.addMessage(QStringLiteral("perso"), QStringLiteral("INBOX"), newMessage("3@x", "three"));
        QCOMPARE(ids(MailStore(dir.path()).messages(QStringLiteral("perso"), QStringLiteral("INBOX"))).mid(1),
                 (QList<qint64>{41, 42}));
    }

    void trashAndDrafts_areFoundByUsualNamesOrCreated_data()
    {
        // Directories under the account ("." is the account itself, a Maildir++ INBOX); the message is
        // delivered into the first.
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QString>("trash");
        QTest::addColumn<QString>("drafts");
        QTest::addColumn<QString>("created"); // directory made when none existed
        QTest::addRow("plain tree without either") << QStringList{QStringLiteral("INBOX")} << "Trash"
                                                   << "Drafts"
                                                   << "Trash";
        QTest::addRow("Apple names") << QStringList{QStringLiteral("INBOX"),
                                                    QStringLiteral("Deleted Messages"),
                                                    QStringLiteral("Drafts")}
                                     << "Deleted Messages"
                                     << "Drafts"
                                     << "";
        QTest::addRow("Exchange names")
            << QStringList{QStringLiteral("INBOX"), QStringLiteral("Deleted Items"), QStringLiteral("Drafts")}
            << "Deleted Items"
            << "Drafts"
            << "";
        QTest::addRow("French names")
            << QStringList{QStringLiteral("INBOX"), QStringLiteral("Corbeille"), QStringLiteral("Brouillons")}
            << "Corbeille"
            << "Brouillons"
            << "";
        QTest::addRow("Gmail, nested")
            << QStringList{QStringLiteral("INBOX"), QStringLiteral("[Gmail]/Trash"),
                           QStringLiteral("[Gmail]/Drafts"), QStringLiteral("[Gmail]/All Mail")}
            << "[Gmail]/Trash"
            << "[Gmail]/Drafts"
            << "";
        QTest::addRow("shallowest wins, any case")
            << QStringList{QStringLiteral("Archives"), QStringLiteral("INBOX/Trash"),
                           QStringLiteral("deleted items"), QStringLiteral("INBOX/Drafts")}
            << "deleted items"
            << "INBOX/Drafts"
            << "";
        QTest::addRow("junk is never the trash")
            << QStringList{QStringLiteral("INBOX"), QStringLiteral("Junk"), QStringLiteral("Spam")} << "Trash"
            << "Drafts"
            << "Trash";
        QTest::addRow("Maildir++ dot folders")
            << QStringList{QStringLiteral("."), QStringLiteral(".Trash"), QStringLiteral(".Drafts")}
            << "Trash"
            << "Drafts"
            << "";
        QTest::addRow("Maildir++ without either")
            << QStringList{QStringLiteral("."), QStringLiteral(".Archives")} << "Trash"
            << "Drafts"
            << ".Trash";
    }
    void trashAndDrafts_areFoundByUsualNamesOrCreated()
    {
        QFETCH(QStringList, folders);
        QFETCH(QString, trash);
        QFETCH(QString, drafts);
        QFETCH(QString, created);
        QTemporaryDir dir;
        const QString accDir = dir.path() + QStringLiteral("/perso");
        for (const QString& f : folders)
            makeMaildir(accDir + QLatin1Char('/') + f);
        const QString source =
            folders.first() == QLatin1String(".") ? QStringLiteral("INBOX") : folders.first();
        MailStore store(dir.path());
        const QString acc = QStringLiteral("perso");
        const qint64 id = store.addMessage(acc, source, newMessage("t@x", "to trash"));
        if (!created.isEmpty())
            QVERIFY(!QFileInfo::exists(accDir + QLatin1Char('/') + created));

        QCOMPARE(store.trashFolder(acc), trash);
        QVERIFY(Corvelle::MailSafety::isForbidden(trash)); // the clean-up never works inside it
        const QList<qint64> trashed = store.deleteMessages(acc, source, {id});
        QCOMPARE(ids(store.messages(acc, trash)), trashed);
        QVERIFY(store.messages(acc, source).isEmpty());
        if (!created.isEmpty())
            QVERIFY(StorePaths::isMaildir(accDir + QLatin1Char('/') + created));
        // Nothing is erased for good from the trash: deleting there is refused, the message stays.
        QVERIFY_THROWS_EXCEPTION(StoreError, store.deleteMessages(acc, trash, trashed));
        QCOMPARE(ids(store.messages(acc, trash)), trashed);

        const qint64 draft = store.writeDraft(acc, message("d@x", "Re: draft"));
        QCOMPARE(store.draftsFolder(acc), drafts);
        QCOMPARE(store.locate(draft)->folder, drafts);
    }

    void trash_recordedUnderANameTheGuardAcceptsIsNotUsed()
    {
        AccountRecord odd;
        odd.name = QStringLiteral("Odd");
        odd.trashFolder = QStringLiteral("Archives");
        m_store->addAccount(odd);
        m_store->createFolder(odd.name, QStringLiteral("INBOX"));
        m_store->createFolder(odd.name, QStringLiteral("Archives"));
        const qint64 id = m_store->addMessage(odd.name, QStringLiteral("INBOX"), newMessage("1@x", "one"));
        m_store->deleteMessages(odd.name, QStringLiteral("INBOX"), {id});
        QVERIFY(m_store->messages(odd.name, QStringLiteral("Archives")).isEmpty());
        QCOMPARE(m_store->messages(odd.name, QStringLiteral("Trash")).size(), 1);
    }

    // A name at the file system's limit cannot take its ":2," info in cur/: the rename fails. The
    // destination already holds a copy of the message (same Message-ID), which must not hide that.
    void move_thatFailsIsAnErrorAndKeepsWhatMovedBefore()
    {
        QTemporaryDir dir;
        QByteArray longName = "1700000000.M1.";
        longName += QByteArray(255 - longName.size(), 'x');
        const QString inboxDir =
            plainTree(dir, {{QStringLiteral("cur/1600000000.A1.host:2,S"), message("first@x", "first")}});
        writeRawName(inboxDir + QStringLiteral("/new"), longName, message("dup@x", "long"));
        makeMaildir(dir.path() + QStringLiteral("/perso/Archives"));
        writeFile(dir.path() + QStringLiteral("/perso/Archives/cur/1500000000.C1.host:2,S"),
                  message("dup@x", "copy"));
        MailStore store(dir.path());
        const QString acc = QStringLiteral("perso");
        const QList<MessageRecord> inbox = store.messages(acc, QStringLiteral("INBOX"));
        QCOMPARE(inbox.size(), 2);
        QCOMPARE(inbox.at(0).messageId, QStringLiteral("dup@x"));

        const auto error = Testing::errorOf<StoreError>([&] {
            store.moveMessages(acc, QStringLiteral("INBOX"), {inbox.at(1).id, inbox.at(0).id}, acc,
                               QStringLiteral("Archives"));
        });
        QVERIFY(error);
        QCOMPARE(error->kind(), StoreError::Kind::io);
        QCOMPARE(ids(store.messages(acc, QStringLiteral("INBOX"))), QList<qint64>{inbox.at(0).id});
        QStringList archived;
        for (const MessageRecord& r : store.messages(acc, QStringLiteral("Archives")))
            archived.append(r.messageId);
        QCOMPARE(archived, (QStringList{QStringLiteral("first@x"), QStringLiteral("dup@x")}));
        // Through the trash the same: an error, never a message counted as already gone.
        QVERIFY_THROWS_EXCEPTION(StoreError,
                                 store.deleteMessages(acc, QStringLiteral("INBOX"), {inbox.at(0).id}));
        QCOMPARE(ids(store.messages(acc, QStringLiteral("INBOX"))), QList<qint64>{inbox.at(0).id});
    }

    // A move that fails half way (the middle message's name cannot take its info in the destination's
    // cur/) leaves that message at its own place in the folder, whatever the order of the ids asked:
    // what moved before it stays moved, what comes after it stays where it was.
    void move_thatFailsPutsTheMessageBackAtItsPlace_data()
    {
        QTest::addColumn<QList<int>>("asked"); // rows (0 = top) of the messages to move, in that order
        QTest::addColumn<QList<int>>("left");  // rows left in the INBOX, in order
        QTest::addRow("the failing one alone") << QList<int>{1} << QList<int>{0, 1, 2};
        QTest::addRow("top to bottom") << QList<int>{0, 1, 2} << QList<int>{1, 2};
        QTest::addRow("bottom to top") << QList<int>{2, 1, 0} << QList<int>{0, 1};
    }
    void move_thatFailsPutsTheMessageBackAtItsPlace()
    {
        QFETCH(QList<int>, asked);
        QFETCH(QList<int>, left);
        QTemporaryDir dir;
        QByteArray longName = "1700000002.M2.";
        longName += QByteArray(255 - longName.size(), 'x');
        const QString inboxDir =
            plainTree(dir, {{QStringLiteral("cur/1700000003.M1.host:2,S"), message("top@x", "top")},
                            {QStringLiteral("cur/1700000001.M3.host:2,S"), message("bottom@x", "bottom")}});
        writeRawName(inboxDir + QStringLiteral("/new"), longName, message("middle@x", "middle"));
        makeMaildir(dir.path() + QStringLiteral("/perso/Archives"));
        const QString acc = QStringLiteral("perso");
        const QString inbox = QStringLiteral("INBOX");
        MailStore store(dir.path());
        const QList<MessageRecord> listed = store.messages(acc, inbox);
        QCOMPARE(listed.size(), 3);
        QCOMPARE(listed.at(1).messageId, QStringLiteral("middle@x"));
        QList<qint64> askedIds;
        for (const int row : asked)
            askedIds.append(listed.at(row).id);

        const auto error = Testing::errorOf<StoreError>(
            [&] { store.moveMessages(acc, inbox, askedIds, acc, QStringLiteral("Archives")); });
        QVERIFY(error);
        // What moved before the failure is said first, never all that was asked.
        const qsizetype moved = 3 - left.size();
        const QString said =
            moved == 0   ? QStringLiteral("cannot move message ")
            : moved == 1 ? QStringLiteral("1 message moved to Archives; the others were not: ")
                         : QStringLiteral("%1 messages moved to Archives; the others were not: ").arg(moved);
        QVERIFY2(error->message().startsWith(said), qPrintable(error->message()));
        QList<qint64> expected;
        for (const int row : left)
            expected.append(listed.at(row).id);
        QCOMPARE(ids(MailStore(dir.path()).messages(acc, inbox)), expected);
        QCOMPARE(store.messages(acc, QStringLiteral("Archives")).size(), 3 - left.size());
    }

    void index_isTrustedOnlyWhenLinesAndFilesMatchOneToOne_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addRow("a line repeated over another") << "repeat";
        QTest::addRow("an id on two lines") << "sameId";
    }
    void index_isTrustedOnlyWhenLinesAndFilesMatchOneToOne()
    {
        QFETCH(QString, damage);
        const QString acc = QStringLiteral("Travail / Pro");
        const QString inbox = QStringLiteral("INBOX");
        const QList<qint64> added = m_store->addMessages(
            acc, inbox, {newMessage("1@x", "one"), newMessage("2@x", "two"), newMessage("3@x", "three")});
        const QString indexPath = m_store->folderDirectory(acc, inbox) + QStringLiteral("/.corvelle-index");
        QFile file(indexPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QList<QByteArray> lines = file.readAll().split('\n');
        file.close();
        if (damage == QLatin1String("repeat")) {
            lines[2] = lines[1];
        } else {
            lines[2] = lines[1].left(lines[1].indexOf('\t')) + lines[2].mid(lines[2].indexOf('\t'));
        }
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(lines.join('\n'));
        file.close();

        const QList<MessageRecord> listed = MailStore(m_store->root()).messages(acc, inbox);
        QStringList messageIds;
        QSet<qint64> distinct;
        for (const MessageRecord& r : listed) {
            messageIds.append(r.messageId);
            distinct.insert(r.id);
        }
        messageIds.sort();
        QCOMPARE(messageIds,
                 (QStringList{QStringLiteral("1@x"), QStringLiteral("2@x"), QStringLiteral("3@x")}));
        QCOMPARE(distinct.size(), 3);
        QVERIFY(distinct.contains(added.at(0)));
        // Every id reaches the message it names, and the repaired index stays as it is.
        for (const MessageRecord& r : listed)
            QCOMPARE(m_store->locate(r.id)->record.messageId, r.messageId);
        QCOMPARE(ids(m_store->messages(acc, inbox)), ids(listed));
    }

    // An index written by an earlier version kept another reading of the Message-ID: it is read again
    // from the files, as the application reads it, and the ids stay.
    void index_ofAnEarlierVersionReadsItsMessageIdsAgain()
    {
        QTemporaryDir dir;
        const QString inboxDir =
            plainTree(dir, {{QStringLiteral("cur/1700000000.E1.a:2,S"),
                             "Message-ID: <odd@x>\xC2\xA0\r\nSubject: one\r\n\r\nBody\r\n"}});
        writeFile(inboxDir + QStringLiteral("/.corvelle-index"),
                  "corvelle-index 2\n41\t0\t1700000000\todd@x>\xC2\xA0\tcur/1700000000.E1.a:2,S\n");
        const QList<MessageRecord> listed =
            MailStore(dir.path()).messages(QStringLiteral("perso"), QStringLiteral("INBOX"));
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed.first().id, 41);
        QCOMPARE(listed.first().messageId, QStringLiteral("odd@x"));
    }

    void fileNamesThatAreNotUtf8_areListedReadAndMoved()
    {
        QTemporaryDir dir;
        const QString inboxDir =
            plainTree(dir, {{QStringLiteral("cur/1600000000.A1.host:2,S"), message("plain@x", "plain")}});
        const QByteArray latin1Name = "1700000000.M2.h\xe9te:2,FS";
        const QByteArray brokenName = "1700000001.M3.\xff\xfe\xc3:2,";
        writeRawName(inboxDir + QStringLiteral("/cur"), latin1Name, message("latin@x", "latin"));
        writeRawName(inboxDir + QStringLiteral("/new"), brokenName, message("broken@x", "broken"));
        makeMaildir(dir.path() + QStringLiteral("/perso/Archives"));
        const QString acc = QStringLiteral("perso");
        const QString inbox = QStringLiteral("INBOX");

        MailStore store(dir.path());
        const QList<MessageRecord> listed = store.messages(acc, inbox);
        QCOMPARE(listed.size(), 3);
        QHash<QString, MessageRecord> byId;
        for (const MessageRecord& r : listed)
            byId.insert(r.messageId, r);
        QVERIFY(byId.value(QStringLiteral("latin@x")).flagged);
        QVERIFY(
            store.rawMessage(acc, inbox, byId.value(QStringLiteral("latin@x"))).contains("Body of latin"));
        QVERIFY(store.rawMessage(acc, inbox, byId.value(QStringLiteral("broken@x")).id)
                    .contains("Body of broken"));
        // The index keeps them: a fresh handle lists the same ids without a new reconcile.
        QCOMPARE(ids(MailStore(dir.path()).messages(acc, inbox)), ids(listed));

        store.moveMessage(acc, inbox, byId.value(QStringLiteral("latin@x")).id, acc,
                          QStringLiteral("Archives"));
        store.moveMessage(acc, inbox, byId.value(QStringLiteral("broken@x")).id, acc,
                          QStringLiteral("Archives"));
        QCOMPARE(rawNames(dir.path() + QStringLiteral("/perso/Archives/cur")),
                 (QList<QByteArray>{latin1Name, "1700000001.M3.\xff\xfe\xc3:2,"}));
        QCOMPARE(store.messages(acc, QStringLiteral("Archives")).size(), 2);
        QCOMPARE(rawNames(inboxDir + QStringLiteral("/new")), QList<QByteArray>{});
        // QTemporaryDir cannot remove names it cannot decode.
        for (const QByteArray& name : rawNames(dir.path() + QStringLiteral("/perso/Archives/cur")))
            ::unlink(QByteArray(QFile::encodeName(dir.path()) + "/perso/Archives/cur/" + name).constData());
    }

    // A writer killed while it wrote a message leaves its file in tmp/, where nothing else would ever
    // remove it: listing the folder removes a regular file nobody touched for 36 hours, by its
    // modification time and its change time, and nothing else: not a file written or dated a moment
    // ago, not a link nor what it leads to, not a folder nor what it holds, not a pipe, and nothing
    // through a tmp/ that is a link.
    void tmp_leftoversUntouchedFor36HoursGoAtAListing_data()
    {
        QTest::addColumn<Leftover>("leftover");
        QTest::addColumn<int>("modifiedHoursAgo");
        QTest::addColumn<bool>("changedLongAgo"); // its change time 37 hours old too
        QTest::addColumn<bool>("removed");
        QTest::addRow("a file left 37 hours ago") << Leftover::file << 37 << true << true;
        QTest::addRow("a file modified 35 hours ago") << Leftover::file << 35 << true << false;
        QTest::addRow("a file its writer dated a moment ago") << Leftover::file << 37 << false << false;
        QTest::addRow("a file being written") << Leftover::file << 0 << false << false;
        QTest::addRow("a link to a file left 37 hours ago") << Leftover::link << 37 << true << false;
        QTest::addRow("a folder") << Leftover::folder << 37 << true << false;
        QTest::addRow("a pipe") << Leftover::fifo << 37 << true << false;
        QTest::addRow("a file through a tmp/ that is a link") << Leftover::linkedTmp << 37 << true << false;
    }
    void tmp_leftoversUntouchedFor36HoursGoAtAListing()
    {
        QFETCH(Leftover, leftover);
        QFETCH(int, modifiedHoursAgo);
        QFETCH(bool, changedLongAgo);
        QFETCH(bool, removed);
        agedChangeTimes.store(true);
        const auto restore = qScopeGuard([] { agedChangeTimes.store(false); });
        const QString acc = QStringLiteral("Travail / Pro");
        const QString inbox = QStringLiteral("INBOX");
        const qint64 id = m_store->addMessage(acc, inbox, newMessage("1@x", "one"));
        const QString tmp = m_store->folderDirectory(acc, inbox) + QStringLiteral("/tmp");
        const QString prefix = changedLongAgo ? QStringLiteral("/aged-") : QStringLiteral("/");
        const QByteArray partial = message("2@x", "two").left(30);
        QString left;     // what was left, whose presence after the listing is checked
        QStringList kept; // what must stay whatever happens, with its bytes
        switch (leftover) {
        case Leftover::file:
            left = tmp + prefix + QStringLiteral("1700000000.M1P2.host");
            writeFile(left, partial);
            break;
        case Leftover::link: {
            const QString target = m_dir->path() + QStringLiteral("/aged-target");
            writeFile(target, partial);
            age(target, modifiedHoursAgo);
            kept.append(target);
            left = tmp + prefix + QStringLiteral("link");
            QCOMPARE(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(left).constData()),
                     0);
            break;
        }
        case Leftover::folder: {
            left = tmp + prefix + QStringLiteral("folder");
            const QString inner = left + QStringLiteral("/aged-inner");
            writeFile(inner, partial);
            age(inner, modifiedHoursAgo);
            kept.append(inner);
            break;
        }
        case Leftover::fifo:
            left = tmp + prefix + QStringLiteral("pipe");
            QCOMPARE(::mkfifo(QFile::encodeName(left).constData(), 0600), 0);
            break;
        case Leftover::linkedTmp: {
            const QString elsewhere = m_dir->path() + QStringLiteral("/elsewhere");
            left = elsewhere + prefix + QStringLiteral("1700000000.M1P2.host");
            writeFile(left, partial);
            QVERIFY(QDir(tmp).removeRecursively());
            QCOMPARE(::symlink(QFile::encodeName(elsewhere).constData(), QFile::encodeName(tmp).constData()),
                     0);
            break;
        }
        }
        age(left, modifiedHoursAgo);
        QHash<QString, QByteArray> keptBytes;
        for (const QString& path : std::as_const(kept)) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            keptBytes.insert(path, file.readAll());
        }
        struct stat info;
        QCOMPARE(::lstat(QFile::encodeName(left).constData(), &info), 0);

        MailStore again(m_store->root());
        if (leftover == Leftover::linkedTmp)
            QVERIFY_THROWS_EXCEPTION(StoreError, again.messages(acc, inbox));
        else
            QCOMPARE(ids(again.messages(acc, inbox)), QList<qint64>{id});
        QCOMPARE(::lstat(QFile::encodeName(left).constData(), &info) != 0, removed);
        for (const QString& path : std::as_const(kept)) {
            QFile file(path);
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
            QCOMPARE(file.readAll(), keptBytes.value(path));
        }
    }

    void dateReceived_ofASyncedMessage_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("headers");
        QTest::addColumn<qint64>("expected"); // -1: the file's time
        const QByteArray common = "From: a@x\r\nSubject: s\r\n";
        QTest::addRow("topmost Received: of two, folded, with a comment")
            << "1800000000.A1.host:2,S"
            << "Received: from mx.example by imap.example\r\n\tfor <me@x>; Tue, 14 Nov 2023 22:13:20 "
               "+0100 (CET)\r\nReceived: from a by b; Tue, 14 Nov 2023 20:00:00 +0000\r\n" +
                   common
            << qint64(1699996400);
        QTest::addRow("obsolete zone and two-digit year")
            << "1800000000.A1.host:2,S"
            << "Received: by x; 14 Nov 23 16:13:20 EST\r\n" + common << qint64(1699996400);
        QTest::addRow("no Received: the delivery time of the name")
            << "1800000000.A1.host:2,S" << common << qint64(1800000000);
        QTest::addRow("a Received: without a date")
            << "1800000000.A1.host:2,S"
            << "Received: from x by y\r\n" + common << qint64(1800000000);
        QTest::addRow("an unreadable date")
            << "1800000000.A1.host:2,S"
            << "Received: by y; 32 Foo 2023 99:00\r\n" + common << qint64(1800000000);
        QTest::addRow("a name without a time: the file's") << "message-one:2,S" << common << qint64(-1);
    }
    void dateReceived_ofASyncedMessage()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, headers);
        QFETCH(qint64, expected);
        QTemporaryDir dir;
        const QString inboxDir = plainTree(dir, {{QStringLiteral("cur/") + name, headers + "\r\nBody\r\n"}});
        const QDateTime fileTime = QDateTime::fromSecsSinceEpoch(1500000000, Qt::UTC);
        {
            QFile f(inboxDir + QStringLiteral("/cur/") + name);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(fileTime, QFileDevice::FileModificationTime));
        }
        const QList<MessageRecord> listed =
            MailStore(dir.path()).messages(QStringLiteral("perso"), QStringLiteral("INBOX"));
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed.first().dateReceived,
                 expected < 0 ? fileTime : QDateTime::fromSecsSinceEpoch(expected, Qt::UTC));
    }
};

QTEST_GUILESS_MAIN(TestMailStoreMaildir)
#include "tst_MailStoreMaildir.moc"
