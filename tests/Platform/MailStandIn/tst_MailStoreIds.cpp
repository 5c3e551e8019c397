#include "MailStoreTestSupport.h"
#include "Platform/MailStandIn/MailStore.h"
#include "Platform/MailStandIn/MaildirIndex.h"
#include "Platform/MailStandIn/StoreMetadata.h"
#include "support/ErrorOf.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

using namespace MailStoreTests;

namespace {

// What stands at a folder index's path while the counter is rebuilt.
enum class Obstacle
{
    fifo,        // a named pipe no one writes to
    link,        // a link to the index itself, set aside in the test's folder
    folder,      // a folder
    pastTheBound // a file larger than any index the store reads
};

// The account the cases work in, its inbox and a folder deep in its tree.
const QString acc = QStringLiteral("Travail / Pro");
const QString inbox = QStringLiteral("INBOX");
const QString clients = QStringLiteral("Projets/2024/Clients");

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes each id of `ids` over the one the folder index at `path` holds on the line it is keyed by (1:
// the first line past the header), the rest of that line kept, as damage or an edit by hand leaves an
// index. Gives how many lines the index holds, its header and the empty end included; 0 when it cannot
// be read or written again or has no such line.
qsizetype overwriteIndexIds(const QString& path, const QMap<qsizetype, QByteArray>& ids)
{
    QFile index(path);
    if (!index.open(QIODevice::ReadOnly))
        return 0;
    QList<QByteArray> lines = index.readAll().split('\n');
    index.close();
    for (auto it = ids.cbegin(); it != ids.cend(); ++it) {
        if (it.key() < 1 || it.key() >= lines.size())
            return 0;
        lines[it.key()] = it.value() + lines.at(it.key()).mid(lines.at(it.key()).indexOf('\t'));
    }
    if (!index.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    return index.write(lines.join('\n')) >= 0 && index.flush() ? lines.size() : 0;
}

} // namespace

Q_DECLARE_METATYPE(Obstacle)

// The store's message ids: store-wide, never given twice, and what a listing does with an index whose
// ids the counter does not account for.
class TestMailStoreIds : public MailStoreTestCase
{
    Q_OBJECT

private Q_SLOTS:
    void init() { makeStore(); }

    void ids_stayAboveEveryIdInUseWhenTheCounterIsMissing()
    {
        const QList<qint64> first = m_store->addMessages(
            acc, QStringLiteral("INBOX"), {newMessage("1@x", "one"), newMessage("2@x", "two")});
        const qint64 deep =
            m_store->addMessage(acc, QStringLiteral("Projets/2024/Clients"), newMessage("3@x", "three"));
        Selection s;
        s.application = {deep + 40}; // a selection that outlived its message
        m_store->setSelection(s);
        QVERIFY(QFile::remove(m_store->metadataDir() + QStringLiteral("/ids")));

        MailStore again(m_store->root());
        // A listing that needs no id (a message deleted by another client) leaves the counter to the
        // first change that needs one: the inbox alone does not hold the highest ids.
        const QList<MessageRecord> inbox = again.messages(acc, QStringLiteral("INBOX"));
        QVERIFY(QFile::remove(inbox.last().directory + QLatin1Char('/') + inbox.last().file));
        QCOMPARE(ids(again.messages(acc, QStringLiteral("INBOX"))), ids(inbox.mid(0, 1)));
        const qint64 next = again.addMessage(acc, QStringLiteral("INBOX"), newMessage("4@x", "four"));
        QVERIFY2(next > deep + 40, qPrintable(QString::number(next)));
        QVERIFY(first.at(0) < next && first.at(1) < next);
        QVERIFY(again.addMessage(acc, QStringLiteral("INBOX"), newMessage("5@x", "five")) > next);

        // A counter behind the ids of the folder it changes (a restored backup) is raised past them.
        QFile counter(m_store->metadataDir() + QStringLiteral("/ids"));
        QVERIFY(counter.open(QIODevice::WriteOnly | QIODevice::Truncate));
        counter.write("2\n");
        counter.close();
        const qint64 after = again.addMessage(acc, QStringLiteral("INBOX"), newMessage("6@x", "six"));
        QVERIFY(after > next + 1);
    }

    // With the counter gone, the ids in use are gathered from every index of the store when an id is
    // needed. An index that cannot be read then (a pipe, a link, a folder, one past the bound) may hold
    // ids the counter would give again once it is readable: the change that needs an id is refused,
    // naming that index, before anything moves or arrives, while a listing that needs none still works.
    // Once the index is back, no id is given twice.
    void ids_notGivenWhileAnIndexCannotBeReadAndTheCounterIsGone_data()
    {
        QTest::addColumn<Obstacle>("obstacle");
        QTest::addColumn<QString>("change");
        for (const auto& [name, obstacle] : {std::pair{"FIFO", Obstacle::fifo},
                                             {"link to the index", Obstacle::link},
                                             {"folder", Obstacle::folder},
                                             {"past the bound", Obstacle::pastTheBound}}) {
            QTest::addRow("%s, delivery", name) << obstacle << QStringLiteral("delivery");
            QTest::addRow("%s, move", name) << obstacle << QStringLiteral("move");
            QTest::addRow("%s, arrival listed", name) << obstacle << QStringLiteral("arrival");
        }
    }
    void ids_notGivenWhileAnIndexCannotBeReadAndTheCounterIsGone()
    {
        QFETCH(Obstacle, obstacle);
        QFETCH(QString, change);
        const QString newsletters = QStringLiteral("Newsletters");
        const QList<qint64> inInbox =
            m_store->addMessages(acc, inbox, {newMessage("1@x", "one"), newMessage("2@x", "two")});
        m_store->createFolder(acc, newsletters);
        const QList<qint64> held = m_store->addMessages(
            acc, newsletters, {newMessage("n1@x", "n1"), newMessage("n2@x", "n2"), newMessage("n3@x", "n3")});
        const QString inboxDir = m_store->folderDirectory(acc, inbox);
        const QString index = m_store->folderDirectory(acc, newsletters) + QStringLiteral("/.corvelle-index");
        const QString saved = m_dir->path() + QStringLiteral("/saved-index");
        QVERIFY(QFile::rename(index, saved));
        const QByteArray savedBytes = readAll(saved);
        QVERIFY(!savedBytes.isEmpty());
        QString refusal =
            QDir::toNativeSeparators(index) + QStringLiteral(" is not a regular file; remove it");
        switch (obstacle) {
        case Obstacle::fifo:
            QCOMPARE(::mkfifo(QFile::encodeName(index).constData(), 0600), 0);
            break;
        case Obstacle::link:
            QCOMPARE(::symlink(QFile::encodeName(saved).constData(), QFile::encodeName(index).constData()),
                     0);
            break;
        case Obstacle::folder:
            QVERIFY(QDir().mkdir(index));
            break;
        case Obstacle::pastTheBound: {
            // Sparse: nothing is written.
            QFile large(index);
            QVERIFY(large.open(QIODevice::WriteOnly) && large.resize(StoreMetadata::indexReadLimit + 1));
            refusal =
                QDir::toNativeSeparators(index) + QStringLiteral(" is too large to be read (over 256 MiB)");
            break;
        }
        }
        QVERIFY(QFile::remove(m_store->metadataDir() + QStringLiteral("/ids")));

        MailStore again(m_store->root());
        // Listed without a new id.
        QCOMPARE(ids(again.messages(acc, inbox)), inInbox);
        const auto filesIn = [](const QString& dir) {
            return QDir(dir + QStringLiteral("/cur")).entryList(QDir::Files).size() +
                   QDir(dir + QStringLiteral("/new")).entryList(QDir::Files).size();
        };
        const auto attempt = [&] {
            if (change == QLatin1String("delivery"))
                return again.addMessages(acc, inbox, {newMessage("3@x", "three")});
            if (change == QLatin1String("move"))
                return again.moveMessages(acc, inbox, inInbox, acc, clients);
            return ids(again.messages(acc, inbox));
        };
        if (change == QLatin1String("arrival"))
            writeFile(inboxDir + QStringLiteral("/cur/1700000001.arrived.host:2,S"), message("3@x", "three"));
        const auto error = Testing::errorOf<StoreError>([&] { attempt(); });
        QVERIFY(error);
        QCOMPARE(error->kind(), StoreError::Kind::io);
        QCOMPARE(error->message(), refusal);
        QCOMPARE(filesIn(inboxDir), change == QLatin1String("arrival") ? 3 : 2);
        QCOMPARE(filesIn(again.folderDirectory(acc, clients)), 0);
        QVERIFY(!QFileInfo::exists(m_store->metadataDir() + QStringLiteral("/ids")));
        QCOMPARE(readAll(saved), savedBytes);

        // The index readable again: the change is made, above every id it holds.
        if (obstacle == Obstacle::folder)
            QVERIFY(QDir(index).removeRecursively());
        else
            QVERIFY(QFile::remove(index));
        QVERIFY(QFile::rename(saved, index));
        const QList<qint64> given = attempt();
        QVERIFY(!given.isEmpty());
        for (const qint64 id : given) {
            if (!inInbox.contains(id))
                QVERIFY2(id > held.last(), qPrintable(QString::number(id)));
        }
        QCOMPARE(ids(again.messages(acc, newsletters)), held);
        QList<qint64> all;
        for (const FolderRecord& f : again.folders(acc)) {
            if (!f.isContainer)
                all += ids(again.messages(acc, f.path));
        }
        QCOMPARE(all.size(), change == QLatin1String("move") ? 5 : 6);
        QCOMPARE(QSet<qint64>(all.cbegin(), all.cend()).size(), all.size());
    }

    // A damaged index line holding an id past any the store gives, or the top itself, which the counter
    // could never go past (a tool writing the largest 32-bit integer): the line is dropped and its file
    // indexed again under a fresh id, so the counter neither wraps nor is spent by one line, whether it
    // is kept or rebuilt from the indexes (a prepared tree has none), and every id stays unique
    // store-wide, trashed, new and arrived messages included.
    void ids_pastAnyTheStoreGivesMarkTheIndexDamaged_data()
    {
        QTest::addColumn<QByteArray>("id");
        QTest::addColumn<bool>("counterGone");
        for (const bool counterGone : {false, true}) {
            const char* counter = counterGone ? "counter gone" : "counter kept";
            QTest::addRow("largest 64-bit, %s", counter) << QByteArray("9223372036854775807") << counterGone;
            QTest::addRow("past 32 bits, %s", counter) << QByteArray("2147483648") << counterGone;
            QTest::addRow("largest 32-bit, %s", counter) << QByteArray("2147483647") << counterGone;
        }
    }
    void ids_pastAnyTheStoreGivesMarkTheIndexDamaged()
    {
        QFETCH(QByteArray, id);
        QFETCH(bool, counterGone);
        m_store->addMessages(acc, inbox, {newMessage("1@x", "one"), newMessage("2@x", "two")});
        const QString inboxDir = m_store->folderDirectory(acc, inbox);
        const QString indexPath = inboxDir + QStringLiteral("/.corvelle-index");
        QVERIFY(overwriteIndexIds(indexPath, {{1, id}}) > 0);
        if (counterGone)
            QVERIFY(QFile::remove(m_store->metadataDir() + QStringLiteral("/ids")));

        MailStore again(m_store->root());
        const QList<MessageRecord> listed = again.messages(acc, inbox);
        QCOMPARE(listed.size(), 2);
        for (const MessageRecord& r : listed)
            QVERIFY2(r.id > 0 && r.id <= lastMessageId, qPrintable(QString::number(r.id)));
        const qint64 fresh = again.addMessage(acc, inbox, newMessage("3@x", "three"));
        const QList<qint64> trashed = again.deleteMessages(acc, inbox, {listed.first().id});
        QCOMPARE(trashed.size(), 1);
        writeFile(inboxDir + QStringLiteral("/cur/1700000001.arrived.host:2,S"), message("4@x", "four"));
        const QList<MessageRecord> arrived = again.messages(acc, inbox);
        QCOMPARE(arrived.size(), 3);
        QCOMPARE(arrived.first().messageId, QStringLiteral("4@x"));
        QList<qint64> all;
        for (const FolderRecord& f : again.folders(acc)) {
            if (!f.isContainer)
                all += ids(again.messages(acc, f.path));
        }
        QCOMPARE(all.size(), 4);
        QVERIFY(all.contains(fresh) && all.contains(trashed.first()) && all.contains(arrived.first().id));
        QCOMPARE(QSet<qint64>(all.cbegin(), all.cend()).size(), all.size());
        for (const qint64 each : all)
            QVERIFY2(each > 0 && each <= lastMessageId, qPrintable(QString::number(each)));
    }

    // An index line holding one of the last ids the store gives (damaged or edited by hand): the ids
    // left are given, then a move, a trash or a delivery that needs one fails before any file moves or
    // is written, and every folder still lists the messages it has ids for, a file that arrived behind
    // the store's back (which would need an id) aside.
    void ids_atTheEndFailBeforeAnyFileMoves_data()
    {
        QTest::addColumn<qint64>("top");
        QTest::addColumn<int>("left"); // ids the store can still give
        QTest::addRow("one below the last") << lastMessageId - 1 << 1;
        QTest::addRow("the last") << lastMessageId << 0;
    }
    void ids_atTheEndFailBeforeAnyFileMoves()
    {
        QFETCH(qint64, top);
        QFETCH(int, left);
        m_store->addMessages(
            acc, inbox, {newMessage("1@x", "one"), newMessage("2@x", "two"), newMessage("3@x", "three")});
        const QString inboxDir = m_store->folderDirectory(acc, inbox);
        QVERIFY(overwriteIndexIds(inboxDir + QStringLiteral("/.corvelle-index"),
                                  {{1, QByteArray::number(top)}}) > 0);

        MailStore again(m_store->root());
        const auto filesIn = [](const QString& dir) {
            return QDir(dir + QStringLiteral("/cur")).entryList(QDir::Files).size();
        };
        QList<MessageRecord> listed = again.messages(acc, inbox);
        QCOMPARE(listed.size(), 3);
        QCOMPARE(listed.first().id, top);
        for (int i = 0; i < left; ++i)
            QCOMPARE(again.moveMessage(acc, inbox, listed.at(i).id, acc, clients), top + 1 + i);
        const QList<MessageRecord> kept = again.messages(acc, inbox);
        QCOMPARE(ids(kept), ids(listed.mid(left)));

        const auto moveError = Testing::errorOf<StoreError>(
            [&] { again.moveMessages(acc, inbox, {kept.first().id}, acc, clients); });
        QVERIFY(moveError && moveError->message().contains(QLatin1String("no message id left")));
        const auto trashError =
            Testing::errorOf<StoreError>([&] { again.deleteMessages(acc, inbox, ids(kept)); });
        QVERIFY(trashError && trashError->message().contains(QLatin1String("no message id left")));
        QVERIFY_THROWS_EXCEPTION(StoreError, again.addMessage(acc, inbox, newMessage("4@x", "four")));
        QCOMPARE(again.messages(acc, inbox), kept);
        QCOMPARE(filesIn(inboxDir), kept.size());
        QCOMPARE(again.messages(acc, clients).size(), left);
        QCOMPARE(filesIn(again.folderDirectory(acc, clients)), left);
        QVERIFY(again.messages(acc, QStringLiteral("Corbeille")).isEmpty());

        writeFile(inboxDir + QStringLiteral("/cur/1700000001.arrived.host:2,S"), message("5@x", "five"));
        QCOMPARE(again.messages(acc, inbox), kept);
    }

    // A folder restored from a backup (or merged by hand) whose index holds ids the counter has not
    // reached, in a folder that no change reads: listing it raises the counter past them, so the next
    // id the store gives, by a move, a trash or a delivery elsewhere, reaches no message of that folder.
    // Its highest id may be past the next id the counter would give, or be that very id.
    void ids_metByAListingAreNeverGivenAgain_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("highestIsNext");
        for (const bool highestIsNext : {false, true}) {
            const char* highest = highestIsNext ? "highest is the next id" : "highest past the next id";
            QTest::addRow("move, %s", highest) << QStringLiteral("move") << highestIsNext;
            QTest::addRow("trash, %s", highest) << QStringLiteral("trash") << highestIsNext;
            QTest::addRow("delivery, %s", highest) << QStringLiteral("delivery") << highestIsNext;
        }
    }
    void ids_metByAListingAreNeverGivenAgain()
    {
        QFETCH(QString, change);
        QFETCH(bool, highestIsNext);
        const QString restored = QStringLiteral("Restauré");
        const QList<qint64> added =
            m_store->addMessages(acc, inbox, {newMessage("1@x", "one"), newMessage("2@x", "two")});
        // The restored ids begin at the counter: the next id given would be the first of them.
        const qint64 counter = added.last() + 1;
        m_store->createFolder(acc, restored);
        const QString restoredDir = m_store->folderDirectory(acc, restored);
        writeFile(restoredDir + QStringLiteral("/cur/1600000001.R1.host:2,S"),
                  message("r1@x", "restored one"));
        writeFile(restoredDir + QStringLiteral("/cur/1600000000.R2.host:2,S"),
                  message("r2@x", "restored two"));
        writeFile(restoredDir + QStringLiteral("/.corvelle-index"),
                  "corvelle-index 3\n" + QByteArray::number(counter) +
                      "\t0\t1600000001\tr1@x\tcur/1600000001.R1.host:2,S\n" +
                      QByteArray::number(counter + 5) +
                      "\t0\t1600000000\tr2@x\tcur/1600000000.R2.host:2,S\n");
        if (highestIsNext)
            writeFile(m_store->metadataDir() + QStringLiteral("/ids"),
                      QByteArray::number(counter + 5) + '\n');

        MailStore again(m_store->root());
        QCOMPARE(ids(again.messages(acc, restored)), (QList<qint64>{counter, counter + 5}));
        QList<qint64> given;
        if (change == QLatin1String("move"))
            given = again.moveMessages(acc, inbox, added, acc, clients);
        else if (change == QLatin1String("trash"))
            given = again.deleteMessages(acc, inbox, added);
        else
            given = again.addMessages(acc, clients, {newMessage("3@x", "three"), newMessage("4@x", "four")});
        QCOMPARE(given.size(), 2);
        for (const qint64 id : given)
            QVERIFY2(id > counter + 5, qPrintable(QString::number(id)));
        // Each restored id still reaches its own message.
        const std::optional<MessageLocation> first = again.locate(counter);
        const std::optional<MessageLocation> second = again.locate(counter + 5);
        QVERIFY(first && second);
        QCOMPARE(first->record.messageId, QStringLiteral("r1@x"));
        QCOMPARE(second->record.messageId, QStringLiteral("r2@x"));
    }

    // An id on two lines when no id is left for the second message: that message stays out of the
    // listing (its file kept), as a file that arrived then would, never listed under id 0; every id
    // listed reaches its own message, and the next listing says the same.
    void ids_repeatedWhenNoneIsLeftListNoMessageUnderIdZero_data()
    {
        QTest::addColumn<QList<qint64>>("written"); // the ids written on the index's three lines
        QTest::addColumn<QList<qint64>>("listed");
        QTest::addRow("the last id repeated")
            << QList<qint64>{lastMessageId, lastMessageId, 3} << QList<qint64>{lastMessageId, 3};
        QTest::addRow("a low id repeated, the last one in use")
            << QList<qint64>{lastMessageId, 2, 2} << QList<qint64>{lastMessageId, 2};
    }
    void ids_repeatedWhenNoneIsLeftListNoMessageUnderIdZero()
    {
        QFETCH(QList<qint64>, written);
        QFETCH(QList<qint64>, listed);
        m_store->addMessages(
            acc, inbox, {newMessage("1@x", "one"), newMessage("2@x", "two"), newMessage("3@x", "three")});
        const QString inboxDir = m_store->folderDirectory(acc, inbox);
        QMap<qsizetype, QByteArray> onLines;
        for (qsizetype i = 0; i < written.size(); ++i)
            onLines.insert(i + 1, QByteArray::number(written.at(i)));
        // The header, three lines, the end.
        QCOMPARE(overwriteIndexIds(inboxDir + QStringLiteral("/.corvelle-index"), onLines), 5);

        MailStore again(m_store->root());
        const QList<MessageRecord> first = again.messages(acc, inbox);
        QCOMPARE(ids(first), listed);
        for (const MessageRecord& r : first)
            QCOMPARE(again.locate(r.id)->record.messageId, r.messageId);
        QCOMPARE(again.messages(acc, inbox), first);
        QCOMPARE(QDir(inboxDir + QStringLiteral("/cur")).entryList(QDir::Files).size(), 3);
    }

    // Once the last id is given the counter stands past it, which is no damage: when the message that
    // holds the last id is then deleted by another client, the ids stay spent and a delivery fails,
    // where rebuilding the counter from the ids still in use would give the last id a second time. The
    // counter stands at the top, or one past it as earlier versions wrote it.
    void ids_allGivenStaySpentWhenTheLastMessageIsGone_data()
    {
        QTest::addColumn<QByteArray>("counter"); // what the counter holds once the last id is given
        QTest::addRow("at the top") << QByteArray::number(maxMessageId);
        QTest::addRow("one past, as written before") << QByteArray::number(maxMessageId + 1);
    }
    void ids_allGivenStaySpentWhenTheLastMessageIsGone()
    {
        QFETCH(QByteArray, counter);
        m_store->addMessage(acc, inbox, newMessage("1@x", "one"));
        const QString indexPath = m_store->folderDirectory(acc, inbox) + QStringLiteral("/.corvelle-index");
        // The header, one line, the end.
        QCOMPARE(overwriteIndexIds(indexPath, {{1, QByteArray::number(lastMessageId - 1)}}), 3);

        MailStore again(m_store->root());
        QCOMPARE(ids(again.messages(acc, inbox)), QList<qint64>{lastMessageId - 1});
        QCOMPARE(again.addMessage(acc, clients, newMessage("2@x", "two")), lastMessageId);
        const QString counterPath = m_store->metadataDir() + QStringLiteral("/ids");
        QFile written(counterPath);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll().trimmed(), QByteArray::number(maxMessageId));
        written.close();
        writeFile(counterPath, counter + '\n');
        const QList<MessageRecord> last = again.messages(acc, clients);
        QCOMPARE(ids(last), QList<qint64>{lastMessageId});
        QVERIFY(QFile::remove(last.first().directory + QLatin1Char('/') + last.first().file));
        QVERIFY(again.messages(acc, clients).isEmpty());

        const auto error =
            Testing::errorOf<StoreError>([&] { again.addMessage(acc, clients, newMessage("3@x", "three")); });
        QVERIFY(error && error->message().contains(QLatin1String("no message id left")));
    }

    // A move or a trash that runs out of ids half way: the messages moved before stay moved under their
    // new ids, the others stay where they were under theirs, and the failure says how many moved.
    void ids_runningOutHalfWayThroughAMoveSaysHowManyMoved_data()
    {
        QTest::addColumn<bool>("trash");
        QTest::addRow("move") << false;
        QTest::addRow("trash") << true;
    }
    void ids_runningOutHalfWayThroughAMoveSaysHowManyMoved()
    {
        QFETCH(bool, trash);
        const QString to = trash ? QStringLiteral("Corbeille") : QStringLiteral("Projets/2024/Clients");
        m_store->addMessages(
            acc, inbox, {newMessage("1@x", "one"), newMessage("2@x", "two"), newMessage("3@x", "three")});
        const QString inboxDir = m_store->folderDirectory(acc, inbox);
        // One id is left once a listing has met this one.
        QVERIFY(overwriteIndexIds(inboxDir + QStringLiteral("/.corvelle-index"),
                                  {{3, QByteArray::number(lastMessageId - 1)}}) > 0);

        MailStore again(m_store->root());
        if (trash)
            again.createFolder(acc, to);
        const QList<MessageRecord> listed = again.messages(acc, inbox);
        QCOMPARE(listed.size(), 3);
        const auto error = Testing::errorOf<StoreError>([&] {
            if (trash)
                again.deleteMessages(acc, inbox, ids(listed));
            else
                again.moveMessages(acc, inbox, ids(listed), acc, to);
        });
        QVERIFY(error);
        QCOMPARE(error->message(), QStringLiteral("1 message moved to ") + to +
                                       QStringLiteral("; the others were not: the mail store has no message "
                                                      "id left"));
        const QList<MessageRecord> moved = again.messages(acc, to);
        QCOMPARE(ids(moved), QList<qint64>{lastMessageId});
        QCOMPARE(moved.first().messageId, listed.first().messageId);
        QCOMPARE(ids(again.messages(acc, inbox)), ids(listed.mid(1)));
    }
};

QTEST_GUILESS_MAIN(TestMailStoreIds)
#include "tst_MailStoreIds.moc"
