/*
 * Runs the mail store against real directories in temporary folders and checks both what it
 * answers and what it leaves on disk. A test uses the store that init() makes afresh, or writes a
 * Maildir tree by hand or through makeMaildirPlusPlusTree() and opens its own MailStore on it. A
 * second MailStore on the same root plays a restart: what it reports has to come from disk. Where
 * opening and reading must leave the mail alone, fingerprint() is taken before and compared after.
 */
#include "Core/Persistence/DataFolder.h"
#include "MailStoreTestSupport.h"
#include "Platform/MailStandIn/MailStore.h"
#include "Platform/MailStandIn/MessageText.h"
#include "Platform/MailStandIn/StorePaths.h"
#include "support/ErrorOf.h"
#include "support/LockFileTexts.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <atomic>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

using namespace MailStoreTests;

namespace {

// Name and content of every file under a directory, to show nothing was rewritten.
QStringList fingerprint(const QString& dir)
{
    QStringList out;
    QDir base(dir);
    const QStringList files = [&] {
        QStringList all;
        // A std::function, because the walk calls itself and a plain lambda has no name to do that
        // with.
        std::function<void(const QString&)> walk = [&](const QString& at) {
            // Hidden entries are needed: Maildir++ folders are directories whose names start with
            // a dot.
            for (const QFileInfo& fi :
                 QDir(at).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
                if (fi.isDir())
                    walk(fi.filePath());
                else
                    all.append(fi.filePath());
            }
        };
        walk(dir);
        return all;
    }();
    for (const QString& f : files) {
        QFile file(f);
        // The store's own index files and metadata directory are left out, so a store may write
        // those while reading and the fingerprint stays equal. A test that cares about an index
        // file has to look for it itself.
        if (f.endsWith(QLatin1String(".corvelle-index")) || f.contains(QLatin1String("/.corvelle/")) ||
            !file.open(QIODevice::ReadOnly))
            continue;
        // The path is part of the entry, so a renamed file shows up as well as a changed one.
        out.append(base.relativeFilePath(f) + QLatin1Char(' ') +
                   QString::fromLatin1(
                       QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex()));
    }
    // Sorted so that two fingerprints can be compared whatever order the directories were listed
    // in.
    out.sort();
    return out;
}

// A Maildir++ account as Dovecot leaves it ("courrier"), beside a verbatim one ("verbatim"), with the
// server's own files, directories that are not folders and names in modified UTF-7.
void makeMaildirPlusPlusTree(const QString& root, const QString& linkTarget)
{
    const QString acc = root + QStringLiteral("/courrier");
    makeMaildir(acc);
    // The number at the start of the name is the arrival time in seconds, and the letters after
    // ":2," are the flags: S for seen, F for flagged. The file in new/ below has no flags yet.
    writeFile(acc + QStringLiteral("/cur/1700000000.M1.host:2,S"), message("inbox@x", "dans la boîte"));
    writeFile(acc + QStringLiteral("/new/1700000100.M2.host"), message("unread@x", "pas lu"));
    writeFile(acc + QStringLiteral("/dovecot-uidlist"), "3 V1 N3\n");
    writeFile(acc + QStringLiteral("/dovecot.index.log"), "log");
    writeFile(acc + QStringLiteral("/subscriptions"), "Archives.2024\n");
    // Each name is a case of its own. The &...- runs are modified UTF-7, "&-" is a plain
    // ampersand, and "Mal&AOk" has a run that never ends. ".Vide.Sous" has a parent without a
    // Maildir, ".Double..Point" has an empty component, and ".INBOX.Clients" nests below the
    // account's own Maildir.
    for (const char* folder : {"/.Archives.2024", "/.R&AOk-sum&AOk-s", "/.INBOX.Clients", "/.Caf&AOk- &- Co",
                               "/.Mal&AOk", "/.Vide.Sous", "/.Double..Point", "/.Sent"}) {
        makeMaildir(acc + QLatin1String(folder));
        writeFile(acc + QLatin1String(folder) + QStringLiteral("/maildirfolder"), QByteArray());
    }
    // The one flagged message of the tree, and older than those in the inbox.
    writeFile(acc + QStringLiteral("/.Archives.2024/cur/1600000000.M3.host:2,FS"),
              message("old@x", "ancien"));
    writeFile(acc + QStringLiteral("/.R&AOk-sum&AOk-s/cur/1650000000.M4.host:2,S"),
              message("cv@x", "résumé"));
    // Not folders: a dot directory without a Maildir, a plain sub-directory, a linked Maildir.
    QVERIFY(QDir().mkpath(acc + QStringLiteral("/.Vide")));
    makeMaildir(acc + QStringLiteral("/Archives"));
    makeMaildir(linkTarget);
    QVERIFY(QFile::link(linkTarget, acc + QStringLiteral("/.Lien")));
    // Here the folder is a plain sub-directory without a leading dot, which marks the other
    // layout.
    makeMaildir(root + QStringLiteral("/verbatim/INBOX"));
}

} // namespace

// Each slot checks one promise of the store; a slot ending in _data supplies the rows for the slot
// of the same name.
class TestMailStore : public MailStoreTestCase
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so no row sees
    // the messages, folders or lock file of another.
    void init() { makeStore(); }

    void accounts_keepOrderAndNeverUseTheNameAsAPath()
    {
        const QList<AccountRecord> accounts = m_store->accounts();
        QCOMPARE(accounts.size(), 2);
        QCOMPARE(accounts.at(0).name, QStringLiteral("Travail / Pro"));
        // The account's name contains a slash, so using it as a directory name would have made two
        // levels.
        QVERIFY(!accounts.at(0).directory.contains(QLatin1Char('/')));
        QVERIFY(accounts.at(1).isLocal());
        QCOMPARE(accounts.at(1).type, QStringLiteral("local"));
    }

    void folders_listParentsBeforeChildrenWithContainers()
    {
        const QList<FolderRecord> folders = m_store->folders(QStringLiteral("Travail / Pro"));
        QStringList paths;
        QStringList containers;
        for (const FolderRecord& f : folders) {
            paths.append(f.path);
            if (f.isContainer)
                containers.append(f.path);
        }
        // makeStore() asked only for INBOX and Projets/2024/Clients. The two levels in between are
        // listed too, each before its child, and are marked as containers because they hold no
        // mail themselves.
        QCOMPARE(paths,
                 QStringList({QStringLiteral("INBOX"), QStringLiteral("Projets"),
                              QStringLiteral("Projets/2024"), QStringLiteral("Projets/2024/Clients")}));
        QCOMPARE(containers, QStringList({QStringLiteral("Projets"), QStringLiteral("Projets/2024")}));
    }

    void folderNames_refuseEscapes_data()
    {
        // Each row is a path that could leave the account's directory or has no single clear
        // meaning as a list of names.
        QTest::addColumn<QString>("path");
        QTest::addRow("parent") << QStringLiteral("..");
        QTest::addRow("parent inside") << QStringLiteral("INBOX/../../x");
        QTest::addRow("dot") << QStringLiteral("./INBOX");
        QTest::addRow("empty") << QString();
        QTest::addRow("empty component") << QStringLiteral("Projets//2024");
        QTest::addRow("leading slash") << QStringLiteral("/INBOX");
        // The nul is appended as a QChar because it has to be a real character of the string, not
        // the end of a literal.
        QTest::addRow("nul") << (QStringLiteral("INBOX") + QChar(0));
    }
    void folderNames_refuseEscapes()
    {
        QFETCH(QString, path);
        // Reading a bad path throws, while asking whether it exists simply answers no.
        QVERIFY_THROWS_EXCEPTION(StoreError, m_store->messages(QStringLiteral("Travail / Pro"), path));
        QVERIFY(!m_store->hasFolder(QStringLiteral("Travail / Pro"), path));
    }

    void folderNames_matchCanonicallyEquivalentSpelling()
    {
        const QString nfc = QStringLiteral("Reçus été");
        m_store->createFolder(QStringLiteral("Travail / Pro"), nfc);
        m_store->addMessage(QStringLiteral("Travail / Pro"), nfc, newMessage("a@x", "A"));
        // Form D splits an accented letter into base letter and combining mark, so "ç" becomes two
        // characters. The strings differ, yet must name the same folder.
        const QString nfd = nfc.normalized(QString::NormalizationForm_D);
        QVERIFY(nfd != nfc);
        QCOMPARE(m_store->messages(QStringLiteral("Travail / Pro"), nfd).size(), 1);
    }

    void messages_newestArrivalOnTopAndIdsNeverReused()
    {
        const QString acc = QStringLiteral("Travail / Pro");
        // Messages added in one call keep their given order among themselves, and a later addition
        // goes above them: one and two, then three on top, lists as three, one, two.
        const QList<qint64> first = m_store->addMessages(
            acc, QStringLiteral("INBOX"), {newMessage("1@x", "one"), newMessage("2@x", "two")});
        const qint64 third = m_store->addMessage(acc, QStringLiteral("INBOX"), newMessage("3@x", "three"));
        QCOMPARE(ids(m_store->messages(acc, QStringLiteral("INBOX"))),
                 (QList<qint64>{third, first.at(0), first.at(1)}));

        const qint64 moved = m_store->moveMessage(acc, QStringLiteral("INBOX"), first.at(0), acc,
                                                  QStringLiteral("Projets/2024/Clients"));
        // A move gives the message a new id, greater than those handed out before in any folder
        // used here; the old id is not carried along.
        QVERIFY(moved > third);
        // A fresh handle (a restart, another process) sees the same ids.
        MailStore again(m_store->root());
        const QList<MessageRecord> inbox = again.messages(acc, QStringLiteral("INBOX"));
        QCOMPARE(ids(inbox), (QList<qint64>{third, first.at(1)}));
        // Positions count from 1 and close up after a removal: this message was third, and is
        // second now that the one above it has moved away.
        QCOMPARE(inbox.at(1).position, 2);
        const QList<MessageRecord> clients = again.messages(acc, QStringLiteral("Projets/2024/Clients"));
        QCOMPARE(ids(clients), QList<qint64>{moved});
        QCOMPARE(clients.first().messageId, QStringLiteral("1@x"));
        QVERIFY(again.rawMessage(acc, QStringLiteral("Projets/2024/Clients"), moved).contains("Body of one"));
        QCOMPARE(again.locate(moved)->folder, QStringLiteral("Projets/2024/Clients"));
        // The old id leads nowhere after the move, not to the message's new place.
        QVERIFY(!again.locate(first.at(0)));

        // Added through the second store, so the highest id used must have been kept on disk for
        // this one to go beyond it.
        const qint64 next = again.addMessage(acc, QStringLiteral("INBOX"), newMessage("4@x", "four"));
        QVERIFY(next > moved);
    }

    void delete_movesToTheAccountTrash()
    {
        const QString acc = QStringLiteral("Travail / Pro");
        const qint64 id = m_store->addMessage(acc, QStringLiteral("INBOX"), newMessage("1@x", "one"));
        // 999 names no message in this new store. The call still handles the real id and puts 0 in
        // the place of the missing one, so results line up with the ids asked for.
        const QList<qint64> trashed = m_store->deleteMessages(acc, QStringLiteral("INBOX"), {id, 999});
        QCOMPARE(trashed.size(), 2);
        QCOMPARE(trashed.at(1), 0);
        QVERIFY(m_store->messages(acc, QStringLiteral("INBOX")).isEmpty());
        // The message lands in the folder that makeStore() set as the account's trash, under the
        // id the call returned.
        QCOMPARE(ids(m_store->messages(acc, QStringLiteral("Corbeille"))), QList<qint64>{trashed.at(0)});
    }

    // The store's lock is held while a holder keeps the file's native lock. One that none keeps is taken
    // over once it has not changed for 5 s: left empty by a crash right after its creation, holding
    // anything else, naming another host, or naming this very process (a writer relaunched with the
    // process id of the one that crashed). A lock just written, or one a holder keeps however old, is
    // waited for and never taken.
    void lock_isTakenWhenNoHolderKeepsIt_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("ageSeconds");
        QTest::addColumn<bool>("held"); // a holder keeps the file's native lock
        QTest::addColumn<bool>("taken");
        // These texts name no living holder of the lock, so at a minute old, well past the 5 s,
        // each must be taken over.
        for (const auto& [name, text] : Testing::unnamedLockTexts())
            QTest::addRow("%s, a minute old", name) << text << 60 << false << true;
        // The same empty text gives the opposite result here, because at age 0 its writer may
        // still be busy.
        QTest::addRow("empty, just written") << QByteArray() << 0 << false << false;
        // Age does not count against a lock that is held.
        QTest::addRow("empty, a minute old, held") << QByteArray() << 60 << true << false;
        QTest::addRow("this process, a minute old")
            << Testing::lockTextOfThisProcess() << 60 << false << true;
        QTest::addRow("this process, an hour old, held")
            << Testing::lockTextOfThisProcess() << 3600 << true << false;
    }
    void lock_isTakenWhenNoHolderKeepsIt()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, ageSeconds);
        QFETCH(bool, held);
        QFETCH(bool, taken);
        // 200 ms keeps the refusing rows quick, and is far below 5 s, so the lock just written
        // cannot grow old enough to be taken while the change waits.
        MailStore::setLockWaitMs(200);
        // The wait is set for the whole process, not for one store. The guard puts it back even
        // when a failing check returns from the test early.
        const auto restore = qScopeGuard([] { MailStore::setLockWaitMs(20000); });
        const QString acc = QStringLiteral("Travail / Pro");
        const QString lock = m_store->metadataDir() + QStringLiteral("/lock");
        // The file is written before the holder opens it, so the lock is taken on the very file
        // the store will find.
        QVERIFY(Testing::writeLockFile(lock, text, std::chrono::seconds(ageSeconds)));
        // Stays open to the end of the test: closing it would release the native lock.
        QFile holder(lock);
        // flock() belongs to the open file, not to the process, so a second handle in this same
        // process counts as another holder. Opening for reading is enough for an exclusive
        // flock().
        if (held)
            QVERIFY(holder.open(QIODevice::ReadOnly) && ::flock(holder.handle(), LOCK_EX | LOCK_NB) == 0);

        // Catches the StoreError so that both outcomes can be examined; an empty result means the
        // change went through.
        const auto error = Testing::errorOf<StoreError>(
            [&] { m_store->addMessage(acc, QStringLiteral("INBOX"), newMessage("1@x", "one")); });
        if (taken) {
            QVERIFY2(!error, error ? qPrintable(error->message()) : "");
            QVERIFY(!QFileInfo::exists(lock)); // given back after the change
            QCOMPARE(m_store->messages(acc, QStringLiteral("INBOX")).size(), 1);
        } else {
            QVERIFY(error);
            // Giving up after the wait has its own kind, apart from the io error for a path that
            // cannot be a lock at all.
            QCOMPARE(error->kind(), StoreError::Kind::timedOut);
            QFile left(lock);
            QVERIFY(left.open(QIODevice::ReadOnly));
            // The waiting change must not have emptied or rewritten the other holder's file.
            QCOMPARE(left.readAll(), text);
        }
    }

    // A lock path that holds no lock file fails a change at once, however long the wait for the lock
    // (longer than the test's own time limit), with a message naming the path to remove; nothing is
    // written and the path is left as it is.
    void lock_pathHoldingNoLockFileFailsAtOnce_data()
    {
        // The row carries only an index into notLockFiles(). The test fetches the list again and
        // calls the entry's second part to put that kind of thing at the lock path.
        QTest::addColumn<int>("kind");
        const auto kinds = Testing::notLockFiles();
        for (int i = 0; i < kinds.size(); ++i)
            QTest::addRow("%s", kinds.at(i).first) << i;
    }
    void lock_pathHoldingNoLockFileFailsAtOnce()
    {
        QFETCH(int, kind);
        // 600000 ms. A change that waited for this path at all would run into the test's time
        // limit instead of returning an error.
        MailStore::setLockWaitMs(10 * 60 * 1000);
        const auto restore = qScopeGuard([] { MailStore::setLockWaitMs(20000); });
        const QString acc = QStringLiteral("Travail / Pro");
        const QString lock = m_store->metadataDir() + QStringLiteral("/lock");
        // Made after the store, whose metadata directory has to exist to hold it.
        QVERIFY(Testing::notLockFiles().at(kind).second(lock));

        const auto error = Testing::errorOf<StoreError>(
            [&] { m_store->addMessage(acc, QStringLiteral("INBOX"), newMessage("1@x", "one")); });
        QVERIFY(error);
        QCOMPARE(error->kind(), StoreError::Kind::io);
        QCOMPARE(
            error->message(),
            QStringLiteral("the mail store cannot be locked: %1 is not a lock file; remove it").arg(lock));
        // The link is asked about first because exists() follows links and answers false for one
        // whose target is gone.
        QVERIFY(QFileInfo(lock).isSymLink() || QFileInfo::exists(lock));
        // Checked while the path is still there, before the removal below.
        QVERIFY(Testing::linkedFifoIntact(lock));
        // Removed as it says, the store works again, and nothing was written.
        QVERIFY(QFileInfo(lock).isDir() ? QDir(lock).removeRecursively() : QFile::remove(lock));
        QVERIFY(m_store->messages(acc, QStringLiteral("INBOX")).isEmpty());
    }

    // A change waiting for the store's lock tries again after pauses of 25 ms that double up to 1 s, so
    // it goes on within about a second of the holder letting go, however long it has waited. The holder
    // here lets go after 3.3 s, when a wait whose pauses kept doubling (6.4 s for QLockFile's own) would
    // still sleep for seconds.
    void lockWait_goesOnWithinASecondOfTheRelease()
    {
        using Clock = std::chrono::steady_clock;
        // Takes the lock through QLockFile on the same path the store uses, so the writer meets an
        // ordinary living holder.
        QLockFile holder(m_store->metadataDir() + QStringLiteral("/lock"));
        QVERIFY(holder.tryLock());
        // The atomics carry the signals between the two threads. The plain string needs no lock:
        // the writer sets it before it stores addedAt, and the test reads it only after seeing
        // addedAt change.
        std::atomic<bool> waiting{false};
        std::atomic<Clock::rep> addedAt{0};
        QString failure;
        std::thread writer([&] {
            // The writer opens a store of its own on the same root, as another process would, and
            // shares no MailStore object with the test's thread.
            MailStore store(m_store->root());
            // Set just before the change begins, so the holder's 3.3 s are counted from about the
            // start of the wait.
            waiting = true;
            // An exception leaving a thread's function ends the whole program, so the error is
            // turned into text for the test to report.
            try {
                store.addMessage(QStringLiteral("Travail / Pro"), QStringLiteral("INBOX"),
                                 newMessage("1@x", "one"));
            } catch (const StoreError& e) {
                failure = e.message();
            }
            // Stored after a failure too; otherwise the test would sit out its full timeout before
            // it could show the message.
            addedAt = Clock::now().time_since_epoch().count();
        });
        // A std::thread destroyed while still joinable ends the program, and a failing check below
        // returns early, so the join has to happen on every way out.
        const auto join = qScopeGuard([&writer] { writer.join(); });
        QTRY_VERIFY(waiting.load());
        // Going by the pauses alone, the tries fall near 1575, 2575 and 3575 ms, so a release at
        // 3300 ms is noticed about 275 ms later. If the pauses doubled without limit, the tries
        // would fall near 3175 and 6375 ms, about 3 s late and past the limit checked below.
        QThread::msleep(3300); // the holder's change
        holder.unlock();
        // Read after the unlock. Should the writer finish in between, the difference is negative
        // and the check still holds.
        const Clock::time_point releasedAt = Clock::now();
        // Zero means the writer has not finished. The timeout is far beyond the 2 s allowed, so a
        // slow writer fails on the measured delay, not on this poll.
        QTRY_VERIFY_WITH_TIMEOUT(addedAt.load() != 0, 30000);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // About 1.2 s at most on a quiet machine; the margin is for a loaded one.
        QVERIFY(Clock::time_point(Clock::duration(addedAt.load())) - releasedAt < std::chrono::seconds(2));
    }

    void metadata_keepsMissingDateAndFlag()
    {
        const QString acc = QStringLiteral("Travail / Pro");
        // The empty id leaves the Message-ID header out of the raw text, so the record has none to
        // report either.
        NewMessage m = newMessage("", "no id");
        // No date at all is a state of its own; it must come back as missing and not as some
        // default time.
        m.dateReceived.reset();
        m.flagged = true;
        const qint64 id = m_store->addMessage(acc, QStringLiteral("INBOX"), m);
        MessageRecord r = m_store->messages(acc, QStringLiteral("INBOX")).first();
        QCOMPARE(r.id, id);
        QVERIFY(!r.dateReceived);
        QVERIFY(r.flagged);
        QVERIFY(r.messageId.isEmpty());
        // Clearing the flag must leave the seen mark alone, which the S in the file name confirms.
        m_store->setFlagged(acc, QStringLiteral("INBOX"), id, false);
        r = m_store->messages(acc, QStringLiteral("INBOX")).first();
        QVERIFY(!r.flagged);
        QVERIFY(r.seen);
        // The flag lives in the file's name, where every Maildir reader sees it.
        QVERIFY(r.file.endsWith(QLatin1String(":2,S")));
        // Setting it again puts F before S, as a Maildir name lists its flags in alphabetical
        // order.
        m_store->setFlagged(acc, QStringLiteral("INBOX"), id, true);
        QVERIFY(
            m_store->messages(acc, QStringLiteral("INBOX")).first().file.endsWith(QLatin1String(":2,FS")));
    }

    void selection_roundTripsWithMissingViewers()
    {
        Selection s;
        s.application = {4, 5};
        // One viewer without a selection, one with an empty selection and one with a message. The
        // first two must stay distinct through saving, and the order must hold.
        s.viewers = {std::nullopt, QList<qint64>{}, QList<qint64>{7}};
        m_store->setSelection(s);
        // Read by a new store, so the values come from disk and not from the object that set them.
        QCOMPARE(MailStore(m_store->root()).selection(), s);
    }

    void plainMaildirTree_opensWithoutRewritingMessages()
    {
        // The tree is written by hand, with no create() and none of the store's own metadata.
        QTemporaryDir dir;
        const QString root = dir.path();
        writeFile(root + QStringLiteral("/perso/INBOX/cur/1600000000.A1.host:2,S"), message("old@x", "old"));
        writeFile(root + QStringLiteral("/perso/INBOX/cur/1700000000.A2.host:2,FS"), message("new@x", "new"));
        // Still in new/ and without a Message-ID; its time lies between those of the other two
        // files.
        writeFile(root + QStringLiteral("/perso/INBOX/new/1650000000.A3.host"), message("", "unread"));
        QDir().mkpath(root + QStringLiteral("/perso/INBOX/tmp"));
        // This folder gets cur and new but no tmp, and must still be recognised. The brackets and
        // the space in its path stay as they are.
        QDir().mkpath(root + QStringLiteral("/perso/[Gmail]/Sent Mail/cur"));
        QDir().mkpath(root + QStringLiteral("/perso/[Gmail]/Sent Mail/new"));
        const QStringList before = fingerprint(root);

        MailStore store(root);
        QCOMPARE(store.accounts().size(), 1);
        // With nothing recorded about the account, its directory name serves as its name.
        QCOMPARE(store.accounts().first().name, QStringLiteral("perso"));
        const QList<MessageRecord> inbox = store.messages(QStringLiteral("perso"), QStringLiteral("INBOX"));
        QCOMPARE(inbox.size(), 3);
        QCOMPARE(inbox.at(0).messageId, QStringLiteral("new@x"));
        QVERIFY(inbox.at(0).flagged);
        // The date can only come from the file name: the message has no Date header, and the file
        // itself was written just now.
        QCOMPARE(inbox.at(0).dateReceived, QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC));
        // By the times in the names, 1700000000 comes first, 1650000000 second and 1600000000
        // last, with cur/ and new/ merged into one list.
        QCOMPARE(inbox.at(2).messageId, QStringLiteral("old@x"));
        QVERIFY(store.hasFolder(QStringLiteral("perso"), QStringLiteral("[Gmail]/Sent Mail")));
        // Opening and listing have renamed, moved and rewritten no message; even the unread one is
        // still in new/.
        QCOMPARE(fingerprint(root), before);

        // A synchroniser renames a file to change its flags and delivers a new one.
        QVERIFY(QFile::rename(root + QStringLiteral("/perso/INBOX/new/1650000000.A3.host"),
                              root + QStringLiteral("/perso/INBOX/cur/1650000000.A3.host:2,S")));
        // Newer than the rest by its name, so it belongs on top.
        writeFile(root + QStringLiteral("/perso/INBOX/new/1800000000.A4.host"), message("later@x", "later"));
        const QList<MessageRecord> after = store.messages(QStringLiteral("perso"), QStringLiteral("INBOX"));
        QCOMPARE(after.size(), 4);
        QCOMPARE(after.at(0).messageId, QStringLiteral("later@x"));
        QVERIFY(after.at(0).id > inbox.at(0).id);
        // With the new message set aside, the three ids are unchanged. The renamed file kept its
        // id although both its directory and its ending differ, because the part before ":2," is
        // the same.
        QCOMPARE(ids(after.mid(1)), ids(inbox));
    }

    void maildirPlusPlusNames_decodeAndEncode_data()
    {
        QTest::addColumn<QString>("encoded");
        QTest::addColumn<QString>("decoded"); // null when the spelling is malformed
        QTest::addRow("ascii") << QStringLiteral("Sent Items") << QStringLiteral("Sent Items");
        // "AOk" gives 18 bits: the first 16 are 0x00E9, "é", and the two left over are zero.
        QTest::addRow("latin") << QStringLiteral("R&AOk-sum&AOk-s") << QStringLiteral("Résumés");
        QTest::addRow("ampersand") << QStringLiteral("A &- B") << QStringLiteral("A & B");
        // One run can hold several characters: 8 letters of 6 bits are 48 bits, three code units
        // of 16.
        QTest::addRow("run of three") << QStringLiteral("&ZeVnLIqe-") << QStringLiteral("日本語");
        // Six letters give 36 bits: the units D83D and DE00, which form one character, and four
        // zero bits.
        QTest::addRow("surrogate pair") << QStringLiteral("&2D3eAA-") << QStringLiteral("😀");
        QTest::addRow("two runs") << QStringLiteral("&AMk-t&AOk-") << QStringLiteral("Été");
        // From here on the decoded column is a null string, which the test tells apart from an
        // empty one.
        QTest::addRow("unterminated") << QStringLiteral("Mal&AOk") << QString();
        QTest::addRow("padding") << QStringLiteral("&AOk=-") << QString();
        // The bits spell 0x0061, a plain "a", which must stand as itself. Accepting this would
        // give one name two spellings.
        QTest::addRow("encoded ascii") << QStringLiteral("&AGE-") << QString();
        // Two letters carry 12 bits, too few for a code unit of 16.
        QTest::addRow("half a code unit") << QStringLiteral("&AO-") << QString();
        // Decodes to D83D alone, the first half of a pair with no second half.
        QTest::addRow("lone surrogate") << QStringLiteral("&2D0-") << QString();
    }
    void maildirPlusPlusNames_decodeAndEncode()
    {
        QFETCH(QString, encoded);
        QFETCH(QString, decoded);
        const std::optional<QString> got = StorePaths::decodeFolderName(encoded);
        if (decoded.isNull()) {
            QVERIFY(!got);
            return;
        }
        // The substitute text keeps a wrongly refused name from reading an empty optional, and
        // shows up in the failure message.
        QCOMPARE(got.value_or(QStringLiteral("<malformed>")), decoded);
        // Encoding must give back exactly the spelling that was decoded, so a name leads to the
        // same directory in both directions.
        QCOMPARE(StorePaths::encodeFolderName(decoded), encoded);
    }

    void maildirPlusPlus_listsFoldersWithNestingAndContainers()
    {
        QTemporaryDir dir;
        QTemporaryDir outside;
        // The link's target lies in a second temporary directory, outside the tree that is opened.
        makeMaildirPlusPlusTree(dir.path(), outside.path() + QStringLiteral("/linked"));
        const QStringList before = fingerprint(dir.path());
        MailStore store(dir.path());

        QStringList paths;
        QStringList containers;
        for (const FolderRecord& f : store.folders(QStringLiteral("courrier"))) {
            // The separate components and the joined path must agree for containers as well as for
            // folders with mail.
            QCOMPARE(f.components.join(QLatin1Char('/')), f.path);
            paths.append(f.path);
            if (f.isContainer)
                containers.append(f.path);
        }
        // INBOX is the account's own Maildir and has no dot directory. "Mal&AOk" keeps its raw
        // spelling because it cannot be decoded. The link ".Lien" and ".Double..Point" are absent.
        QCOMPARE(paths, QStringList({QStringLiteral("Archives"), QStringLiteral("Archives/2024"),
                                     QStringLiteral("Café & Co"), QStringLiteral("INBOX"),
                                     QStringLiteral("INBOX/Clients"), QStringLiteral("Mal&AOk"),
                                     QStringLiteral("Résumés"), QStringLiteral("Sent"),
                                     QStringLiteral("Vide"), QStringLiteral("Vide/Sous")}));
        // "Archives" is a container even though a plain directory of that name holds a Maildir:
        // without the leading dot it is no folder in this layout.
        QCOMPARE(containers, QStringList({QStringLiteral("Archives"), QStringLiteral("Vide")}));
        // A container counts as an existing folder, but has no messages to list, so reading it
        // throws.
        QVERIFY(store.hasFolder(QStringLiteral("courrier"), QStringLiteral("Archives")));
        QVERIFY_THROWS_EXCEPTION(StoreError,
                                 store.messages(QStringLiteral("courrier"), QStringLiteral("Archives")));
        // The verbatim account beside it is read as before.
        QCOMPARE(store.folders(QStringLiteral("verbatim")).size(), 1);
        QCOMPARE(store.folders(QStringLiteral("verbatim")).first().path, QStringLiteral("INBOX"));
        // Taken after both accounts were listed, so neither layout is rewritten by being read.
        QCOMPARE(fingerprint(dir.path()), before);
    }

    void maildirPlusPlus_refusesWhatIsNotAFolder_data()
    {
        QTest::addColumn<QString>("path");
        // Folders are found by their decoded names; the spelling on disk is not a second way in.
        QTest::addRow("encoded spelling") << QStringLiteral("R&AOk-sum&AOk-s");
        QTest::addRow("dotted spelling") << QStringLiteral("Archives.2024");
        // courrier/Archives/cur does exist on disk, so this row would succeed if the path were
        // simply appended to the account's directory.
        QTest::addRow("plain sub-directory") << QStringLiteral("Archives/cur");
        // The target is a complete Maildir, so only its being a link can be the reason for the
        // refusal.
        QTest::addRow("linked Maildir") << QStringLiteral("Lien");
        QTest::addRow("empty component") << QStringLiteral("Double//Point");
        QTest::addRow("parent") << QStringLiteral("INBOX/..");
        QTest::addRow("nul") << (QStringLiteral("Sent") + QChar(0));
    }
    void maildirPlusPlus_refusesWhatIsNotAFolder()
    {
        QFETCH(QString, path);
        QTemporaryDir dir;
        QTemporaryDir outside;
        makeMaildirPlusPlusTree(dir.path(), outside.path() + QStringLiteral("/linked"));
        MailStore store(dir.path());
        QVERIFY(!store.hasFolder(QStringLiteral("courrier"), path));
        QVERIFY_THROWS_EXCEPTION(StoreError, store.messages(QStringLiteral("courrier"), path));
    }

    void maildirPlusPlus_readsMovesAndTrashesWithoutRewritingOnOpen()
    {
        QTemporaryDir dir;
        QTemporaryDir outside;
        makeMaildirPlusPlusTree(dir.path(), outside.path() + QStringLiteral("/linked"));
        const QString acc = QStringLiteral("courrier");
        const QString accDir = dir.path() + QStringLiteral("/courrier");
        const QStringList before = fingerprint(dir.path());
        MailStore store(dir.path());

        const QList<MessageRecord> inbox = store.messages(acc, QStringLiteral("INBOX"));
        QCOMPARE(inbox.size(), 2);
        // The message in new/ arrived 100 s after the one in cur/, so it comes first.
        QCOMPARE(inbox.at(0).messageId, QStringLiteral("unread@x"));
        // The text searched for stops before the "î", so the check does not depend on how accents
        // are encoded. This call passes the whole record; others pass only its id.
        QVERIFY(store.rawMessage(acc, QStringLiteral("INBOX"), inbox.at(1)).contains("dans la bo"));
        const QList<MessageRecord> archived = store.messages(acc, QStringLiteral("Archives/2024"));
        QCOMPARE(archived.size(), 1);
        QVERIFY(archived.first().flagged);
        // Any canonically equivalent spelling of a decoded name finds the folder.
        const QString nfd = QStringLiteral("Résumés").normalized(QString::NormalizationForm_D);
        QVERIFY(store.rawMessage(acc, nfd, store.messages(acc, nfd).first().id).contains("Body of r"));
        QCOMPARE(store.locate(archived.first().id)->folder, QStringLiteral("Archives/2024"));
        QCOMPARE(fingerprint(dir.path()), before);
        // Looked for by name because fingerprint() skips index files: an index here would mean the
        // store had followed the link.
        QVERIFY(!QFileInfo::exists(outside.path() + QStringLiteral("/linked/.corvelle-index")));

        const qint64 moved = store.moveMessage(acc, QStringLiteral("INBOX"), inbox.at(1).id, acc,
                                               QStringLiteral("Archives/2024"));
        QVERIFY(moved > archived.first().id);
        QCOMPARE(ids(store.messages(acc, QStringLiteral("INBOX"))), QList<qint64>{inbox.at(0).id});
        // The moved message goes on top of the folder it enters.
        QCOMPARE(ids(store.messages(acc, QStringLiteral("Archives/2024"))),
                 (QList<qint64>{moved, archived.first().id}));
        // The older message and the moved one, both as files in the dot directory of
        // Archives/2024.
        QCOMPARE(QDir(accDir + QStringLiteral("/.Archives.2024/cur")).entryList(QDir::Files).size(), 2);

        // The trash and the drafts are created the Maildir++ way when the account has none yet.
        const QList<qint64> trashed = store.deleteMessages(acc, QStringLiteral("Archives/2024"), {moved});
        // Nothing in this tree names a trash folder, so the default name "Trash" is used.
        QCOMPARE(ids(store.messages(acc, QStringLiteral("Trash"))), trashed);
        QVERIFY(QFileInfo::exists(accDir + QStringLiteral("/.Trash/maildirfolder")));
        const qint64 draft = store.writeDraft(acc, message("draft@x", "Re: ancien"));
        QCOMPARE(store.locate(draft)->folder, QStringLiteral("Drafts"));
        QVERIFY(QFileInfo(accDir + QStringLiteral("/.Drafts/cur")).isDir());
        // Creating it as a plain sub-directory, the way of the other layout, would have put it
        // here.
        QVERIFY(!QFileInfo::exists(accDir + QStringLiteral("/Trash")));
    }

    // ".Caf&AOk-" and ".Café" both spell "Café": one folder lists the files of both directories (one
    // name in each, with different contents), each read, flagged and trashed where it lies, under ids a
    // restart keeps; what arrives goes to the first spelling.
    void maildirPlusPlus_aFolderSpelledTwoWaysListsBothDirectories()
    {
        QTemporaryDir dir;
        const QString accDir = dir.path() + QStringLiteral("/courrier");
        makeMaildir(accDir);
        const QString encoded = accDir + QStringLiteral("/.Caf&AOk-");
        const QString literal = accDir + QStringLiteral("/.Café");
        makeMaildir(encoded);
        makeMaildir(literal);
        // The same file name in both directories, so the name alone cannot tell the two messages
        // apart.
        const QString name = QStringLiteral("/cur/1700000000.M1.host:2,S");
        writeFile(encoded + name, message("encoded@x", "encoded"));
        writeFile(literal + name, message("literal@x", "literal"));
        writeFile(accDir + QStringLiteral("/cur/1700000001.M2.host:2,S"), message("inbox@x", "inbox"));
        const QString acc = QStringLiteral("courrier");
        const QString cafe = QStringLiteral("Café");
        MailStore store(dir.path());

        QStringList paths;
        for (const FolderRecord& f : store.folders(acc))
            paths.append(f.path);
        // The two directories give one entry in the list, not two.
        QCOMPARE(paths, (QStringList{cafe, QStringLiteral("INBOX")}));
        const QList<MessageRecord> listed = store.messages(acc, cafe);
        QCOMPARE(listed.size(), 2);
        // Both names carry the same second, so time cannot decide the order; the encoded
        // directory's message comes first.
        QCOMPARE(listed.at(0).messageId, QStringLiteral("encoded@x"));
        QCOMPARE(listed.at(1).messageId, QStringLiteral("literal@x"));
        QCOMPARE(listed.at(1).position, 2);
        QVERIFY(listed.at(0).id != listed.at(1).id);
        // A new store on the same root has to pair the same ids with the same files.
        QCOMPARE(ids(MailStore(dir.path()).messages(acc, cafe)), ids(listed));
        for (const MessageRecord& r : listed) {
            // "encoded@x" is cut at the "@" to "encoded", the subject the file was written with,
            // so a mix-up of the two files would show in the body.
            const QByteArray body = "Body of " + r.messageId.section(QLatin1Char('@'), 0, 0).toLatin1();
            QVERIFY(store.rawMessage(acc, cafe, r).contains(body));
            QVERIFY(store.rawMessage(acc, cafe, r.id).contains(body));
            QCOMPARE(store.locate(r.id)->folder, cafe);
        }

        store.setFlagged(acc, cafe, listed.at(1).id, true);
        // Only the file in the literal directory is renamed; its namesake in the other one keeps
        // its name.
        QVERIFY(QFileInfo::exists(literal + QStringLiteral("/cur/1700000000.M1.host:2,FS")));
        QVERIFY(QFileInfo::exists(encoded + name));
        const qint64 arrived = store.moveMessage(
            acc, QStringLiteral("INBOX"), store.messages(acc, QStringLiteral("INBOX")).first().id, acc, cafe);
        // The encoded directory held one file and now has two, so the moved message was delivered
        // there.
        QCOMPARE(QDir(encoded + QStringLiteral("/cur")).entryList(QDir::Files).size(), 2);
        QCOMPARE(ids(store.messages(acc, cafe)), (QList<qint64>{arrived, listed.at(0).id, listed.at(1).id}));

        // Both ids go in one call, though their files lie in different directories.
        const QList<qint64> trashed = store.deleteMessages(acc, cafe, {listed.at(1).id, listed.at(0).id});
        QCOMPARE(trashed.size(), 2);
        QVERIFY(!trashed.contains(0));
        QCOMPARE(ids(store.messages(acc, cafe)), QList<qint64>{arrived});
        QStringList inTrash;
        for (const MessageRecord& r : store.messages(acc, QStringLiteral("Trash"))) {
            inTrash.append(r.messageId);
            // Only the literal message was flagged, and its flag must go with it into the trash.
            QVERIFY(r.flagged == (r.messageId == QLatin1String("literal@x")));
        }
        QCOMPARE(inTrash, (QStringList{QStringLiteral("encoded@x"), QStringLiteral("literal@x")}));
        // The literal directory is emptied, while the message that arrived stays behind in the
        // encoded one.
        QVERIFY(QDir(literal + QStringLiteral("/cur")).entryList(QDir::Files).isEmpty());
    }

    void maildirPlusPlus_createsFoldersInItsOwnLayout_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("directory"); // empty when the name is refused
        QTest::addRow("new top level") << QStringLiteral("Projets") << QStringLiteral(".Projets");
        // Each level is encoded by itself and the levels are joined with dots: "Été" becomes
        // "&AMk-t&AOk-". No Projets directory exists beforehand.
        QTest::addRow("encoded, parent a container")
            << QStringLiteral("Projets/Été") << QStringLiteral(".Projets.&AMk-t&AOk-");
        QTest::addRow("under an existing folder")
            << QStringLiteral("Résumés/2025") << QStringLiteral(".R&AOk-sum&AOk-s.2025");
        QTest::addRow("under the inbox")
            << QStringLiteral("INBOX/Factures") << QStringLiteral(".INBOX.Factures");
        // Archives is already listed as the parent of Archives/2024; creating it gives that
        // container a Maildir of its own.
        QTest::addRow("filling a container") << QStringLiteral("Archives") << QStringLiteral(".Archives");
        QTest::addRow("ampersand") << QStringLiteral("R&D") << QStringLiteral(".R&-D");
        // A dot separates levels on disk, so ".v1.2" would read back as "2" inside "v1". The name
        // is refused.
        QTest::addRow("separator in a name") << QStringLiteral("v1.2") << QString();
        QTest::addRow("escape") << QStringLiteral("../x") << QString();
    }
    void maildirPlusPlus_createsFoldersInItsOwnLayout()
    {
        QFETCH(QString, path);
        QFETCH(QString, directory);
        QTemporaryDir dir;
        QTemporaryDir outside;
        makeMaildirPlusPlusTree(dir.path(), outside.path() + QStringLiteral("/linked"));
        const QString acc = QStringLiteral("courrier");
        MailStore store(dir.path());
        // Hidden entries are included, since a folder created by mistake would start with a dot.
        const QStringList entries =
            QDir(dir.path() + QStringLiteral("/courrier")).entryList(QDir::AllEntries | QDir::Hidden);
        if (directory.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(StoreError, store.createFolder(acc, path));
            // A refused name must leave no directory behind, not even a partly made one.
            QCOMPARE(
                QDir(dir.path() + QStringLiteral("/courrier")).entryList(QDir::AllEntries | QDir::Hidden),
                entries);
            return;
        }
        store.createFolder(acc, path);
        const QString created = dir.path() + QStringLiteral("/courrier/") + directory;
        // Checks the exact directory on disk, since a wrong spelling could still read back as the
        // right folder.
        QVERIFY(StorePaths::isMaildir(created));
        QVERIFY(QFileInfo::exists(created + QStringLiteral("/maildirfolder")));
        const qint64 id = store.addMessage(acc, path, newMessage("n@x", "nouveau"));
        QCOMPARE(store.locate(id)->folder, path);
        // On an empty list the loop below would check nothing and pass.
        QVERIFY(!store.folders(acc).isEmpty());
        for (const FolderRecord& f : store.folders(acc)) {
            if (f.path == path)
                QVERIFY(!f.isContainer);
        }
        store.createFolder(acc, path); // already there: nothing changes
        QCOMPARE(ids(store.messages(acc, path)), QList<qint64>{id});
    }

    void createFolder_neverCreatesThroughALink()
    {
        QTemporaryDir outside;
        const QString acc = QStringLiteral("Travail / Pro");
        // The directory is asked for, because an account's name is not its directory's name.
        const QString accDir = m_dir->path() + QStringLiteral("/store/") + m_store->account(acc)->directory;
        QVERIFY(QFile::link(outside.path(), accDir + QStringLiteral("/Ailleurs")));
        // The link leads to an existing directory that could be written to, so creating "Dossier"
        // would succeed if the link were followed.
        QVERIFY_THROWS_EXCEPTION(StoreError, m_store->createFolder(acc, QStringLiteral("Ailleurs/Dossier")));
        QVERIFY(QDir(outside.path()).isEmpty());
    }

    // A synchronised tree may hold symbolic links; nothing is ever read or written through one.
    void symbolicLinks_areNeverFollowed()
    {
        QTemporaryDir outside;
        // The target is a complete message, so if either link were followed it would be listed
        // like any other.
        const QString secret = outside.path() + QStringLiteral("/secret");
        writeFile(secret, message("secret@x", "secret"));
        QDir().mkpath(outside.path() + QStringLiteral("/elsewhere"));

        const QString acc = QStringLiteral("Travail / Pro");
        const QString inboxDir = m_dir->path() + QStringLiteral("/store/") +
                                 m_store->account(acc)->directory + QStringLiteral("/INBOX");
        const qint64 id = m_store->addMessage(acc, QStringLiteral("INBOX"), newMessage("1@x", "one"));
        // One link in cur/ and one in new/, as both directories are read for messages.
        QVERIFY(QFile::link(secret, inboxDir + QStringLiteral("/cur/1800000000.L1.host:2,S")));
        QVERIFY(QFile::link(secret, inboxDir + QStringLiteral("/new/1800000001.L2.host")));
        QCOMPARE(ids(m_store->messages(acc, QStringLiteral("INBOX"))), QList<qint64>{id});

        // A folder whose new/ is a link elsewhere: refused, nothing delivered there, and the other
        // folders are still searched.
        m_store->createFolder(acc, QStringLiteral("Linked"));
        // INBOX lies directly in the account's directory, so its parent is where the folder
        // "Linked" is too.
        const QString linkedDir = QFileInfo(inboxDir).path() + QStringLiteral("/Linked");
        // The real new/ has to go first, because a link cannot be made where something already
        // exists.
        QVERIFY(QDir(linkedDir + QStringLiteral("/new")).removeRecursively());
        QVERIFY(
            QFile::link(outside.path() + QStringLiteral("/elsewhere"), linkedDir + QStringLiteral("/new")));
        QVERIFY_THROWS_EXCEPTION(StoreError, m_store->messages(acc, QStringLiteral("Linked")));
        QVERIFY_THROWS_EXCEPTION(
            StoreError, m_store->addMessage(acc, QStringLiteral("Linked"), newMessage("2@x", "two")));
        QVERIFY(QDir(outside.path() + QStringLiteral("/elsewhere")).isEmpty());
        QVERIFY(m_store->locate(id).has_value());
    }
    void defaultStore_makesAnExistingOpenDataFolderOwnerOnly()
    {
        // A data home of this run's own: runs side by side never share it.
        QTemporaryDir home;
        QVERIFY(home.isValid());
        // A null value means the variable was not set, which the guard below tells apart from one
        // set to nothing.
        const QByteArray savedHome = qgetenv("XDG_DATA_HOME");
        // Set before the data path is asked for, since the standard locations are worked out from
        // this variable.
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
        const auto restoreHome = qScopeGuard([savedHome] {
            if (savedHome.isNull())
                qunsetenv("XDG_DATA_HOME");
            else
                qputenv("XDG_DATA_HOME", savedHome);
        });
        const QString data = Corvelle::DataFolder::path();
        // Makes sure the path lies under the temporary data home before the next line deletes
        // everything in it.
        QVERIFY(data.startsWith(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)));
        QDir(data).removeRecursively();
        QVERIFY(QDir().mkpath(data));
        // Readable and enterable by everyone, writable by the owner alone: mode 755. The folder
        // exists before the store does, so its permissions have to be changed, not just chosen at
        // creation.
        QVERIFY(QFile::setPermissions(data, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::ExeOther));
        // Cleared before the store is built, so that a value inherited from the environment plays
        // no part.
        qunsetenv("CORVELLE_MAIL_STORE");
        MailStore store;
        // No accounts are needed: creating an empty store is enough to close the folder, and
        // exists() then reports it.
        store.create({});
        const auto perms = QFile::permissions(data);
        // These are the four bits granted to others above; none may be left.
        QVERIFY(!(perms & (QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                           QFileDevice::ExeOther)));
        QVERIFY(store.exists());
    }
};

// Supplies main() with a QCoreApplication, so the tests need no display. The moc file is included
// after it because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestMailStore)
#include "tst_MailStore.moc"
