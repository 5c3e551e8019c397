/*
 * Runs whole scans and trash runs against an on-disk mail store, with a separate command-line tool
 * standing in for the script host. In each test freshStore builds a store under its own directory
 * and publishes the path through an environment variable. The shared service then does the work,
 * and the test reads the same store to see which messages moved and which stayed. Some tests first
 * plant a fault or repoint that variable to provoke an error, so both steps have to come after
 * freshStore and before the service call.
 */
#include "CleanupFixture.h"
#include "Core/Mail/AppleScriptCleanupService.h"
#include "Core/Mail/MailTypes.h"
#include "Platform/MailStandIn/FaultControl.h"
#include "support/AwaitTask.h"

#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace Corvelle;
using namespace Corvelle::MailStandIn;

namespace {

// Messages are looked up by these names, so they have to match what the fixture store creates.
const QString account = QStringLiteral("Travail");
const QString inbox = QStringLiteral("INBOX");
const QString trashFolder = QStringLiteral("Corbeille");

// Collects a folder of the main account as a set of message identifiers, so a comparison ignores
// the order in which messages arrived. It uses messageId rather than the store's numeric id.
QSet<QString> messageIds(const MailStore& store, const QString& folder)
{
    QSet<QString> ids;
    for (const MessageRecord& r : store.messages(account, folder))
        ids.insert(r.messageId);
    return ids;
}

} // namespace

// Scan and trash through the runner and the real stand-in tool over a fixture store.
class TestCleanupEndToEnd : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString m_root;
    // One service serves all the tests and is built before any of them sets the store variable.
    // The path therefore has to be picked up when a script runs, not when the service is
    // constructed.
    AppleScriptCleanupService m_service{OsascriptRunner(QStringLiteral(CLEANUP_STANDIN_TOOL))};

    MailStore freshStore(int count, QList<qint64>& ids)
    {
        // The function name plus the data tag gives each data row its own directory, so rows
        // cannot see each other's messages or fault files. Only the tag has its spaces turned into
        // dashes: "Mail closed" in scan_failures ends in scan_failuresMail-closed.
        m_root = m_dir.path() + QStringLiteral("/") + QString::fromLatin1(QTest::currentTestFunction()) +
                 QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
        // Set anew on each call, which also undoes the absent path that the "closed" row of
        // scan_failures leaves in the environment.
        qputenv("CORVELLE_MAIL_STORE", m_root.toUtf8());
        MailStore store(m_root);
        ids = CleanupFixture::createStore(store, count);
        return store;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Set once for the whole process. Tests that write no fault file run with this on as well
        // and expect normal behaviour.
        qputenv("CORVELLE_STANDIN_FAULTS", "1");
    }

    void trash_movesExactlyTheChosenMessagesToTheAccountsTrash()
    {
        QList<qint64> ids;
        MailStore store = freshStore(60, ids);
        QList<qint64> chosen;
        QSet<qint64> chosenSet;
        QSet<QString> chosenMessageIds;
        const QList<MessageRecord> records = store.messages(account, inbox);
        // Takes every second message, so chosen and kept messages alternate. An off-by-one or a
        // range-based move would then show up in both folders.
        for (qsizetype i = 0; i < records.size(); i += 2) {
            chosen.append(records.at(i).id);
            chosenSet.insert(records.at(i).id);
            chosenMessageIds.insert(records.at(i).messageId);
        }
        // Placed among valid ids in the first batch, to show that an unknown id neither stops the
        // batch nor shifts the ids after it. It is left out of chosenSet, hence 31 submitted but
        // 30 deleted.
        chosen.insert(3, 987'654); // no such message
        // Snapshots have to be taken before the trash run. The set passed last names the ids to
        // leave out, so this is what the inbox should look like afterwards.
        const auto remaining = CleanupFixture::folderState(store, account, inbox, chosenSet);
        const auto otherAccount = CleanupFixture::folderState(store, QStringLiteral("Perso"), inbox);

        QList<qint64> reported;
        const TrashOutcome outcome = Testing::await(m_service.trash(
            account, inbox, chosen, [] { return TrashHooks::answer(true); },
            [&reported](qint64 n) {
                reported.append(n);
                return TrashHooks::done();
            },
            {}));
        QCOMPARE(outcome.submitted, qint64(chosen.size()));
        QCOMPARE(outcome.deleted, qint64(chosenSet.size()));
        // Progress is cumulative and counts submitted ids, not deleted ones: 31 ids go as batches
        // of 20 and 11, giving 20 and then 31.
        QCOMPARE(reported, (QList<qint64>{20, 31}));
        QCOMPARE(CleanupFixture::folderState(store, account, inbox), remaining);
        QCOMPARE(messageIds(store, trashFolder), chosenMessageIds);
        QCOMPARE(store.messages(account, QStringLiteral("Archives")).size(), 0);
        QCOMPARE(CleanupFixture::folderState(store, QStringLiteral("Perso"), inbox), otherAccount);
    }

    void trash_aFailingBatchTouchesNothingOutsideTheGivenIds()
    {
        QList<qint64> ids;
        MailStore store = freshStore(50, ids);
        const QList<qint64> chosen = ids.mid(0, 30);
        const QSet<qint64> chosenSet(chosen.cbegin(), chosen.cend());
        const auto untouched = CleanupFixture::folderState(store, account, inbox, chosenSet);
        // the 25th id times out: the first batch went through, the second stops there
        FaultControl::write(m_root,
                            QJsonObject{{QStringLiteral("cleanup"),
                                         QJsonObject{{QStringLiteral("trashError"),
                                                      QJsonObject{{QStringLiteral("id"), chosen.at(24)},
                                                                  {QStringLiteral("number"), -1712}}}}}});
        try {
            Testing::await(m_service.trash(account, inbox, chosen, {}, {}, {}));
            QFAIL("no error thrown");
        } catch (const MailError& e) {
            QCOMPARE(e.kind(), MailError::Case::script);
            QVERIFY2(e.description().contains(QStringLiteral("(-1712)")), qPrintable(e.description()));
        }
        // Index 24 is the fifth id of the second batch, so 20 + 4 = 24 messages have moved before
        // the error, and 50 - 24 = 26 stay. Moves already made are not rolled back.
        QCOMPARE(store.messages(account, trashFolder).size(), 24);
        QCOMPARE(CleanupFixture::folderState(store, account, inbox, chosenSet), untouched);
        QCOMPARE(store.messages(account, inbox).size(), 26);
    }

    void scan_readsTheFolderThroughTheTool()
    {
        QList<qint64> ids;
        freshStore(30, ids);
        QList<int> progress;
        const QList<MailboxMessage> messages =
            Testing::await(m_service.scan(account, inbox, [&progress](int p) { progress.append(p); }, {}));
        QCOMPARE(messages.size(), 30);
        // The scan has to keep the store's order, so the first and last ids match the fixture's
        // list and the subject numbered 5 sits at index 5.
        QCOMPARE(messages.first().id, ids.first());
        QCOMPARE(messages.last().id, ids.last());
        QCOMPARE(messages.at(5).subject, QStringLiteral("Message 5"));
        QCOMPARE(progress.first(), 2);
        QCOMPARE(progress.last(), 97);
    }

    void scan_failures_data()
    {
        // scanChange value, "closed" for a store that does not exist, or "unknown folder"
        QTest::addColumn<QString>("fault");
        // Holds the label that scan_failures builds from the caught exception, not the exception's
        // own text.
        QTest::addColumn<QString>("expected");
        QTest::addRow("message arrives") << QStringLiteral("add") << QStringLiteral("mailboxChanged");
        QTest::addRow("message leaves") << QStringLiteral("remove") << QStringLiteral("mailboxChanged");
        QTest::addRow("Mail closed") << QStringLiteral("closed") << QStringLiteral("mailNotRunning");
        QTest::addRow("unknown folder") << QStringLiteral("unknown folder") << QStringLiteral("script -1728");
    }
    void scan_failures()
    {
        QFETCH(QString, fault);
        QList<qint64> ids;
        freshStore(5, ids);
        QString folder = inbox;
        // The fault is applied after freshStore, which would otherwise overwrite the variable. The
        // "-absent" directory is never created, whereas the other rows keep a valid store and
        // change only the folder or the fault file.
        if (fault == QLatin1String("closed"))
            qputenv("CORVELLE_MAIL_STORE", (m_root + QStringLiteral("-absent")).toUtf8());
        else if (fault == QLatin1String("unknown folder"))
            folder = QStringLiteral("Nulle part");
        else
            FaultControl::write(m_root, QJsonObject{{QStringLiteral("cleanup"),
                                                     QJsonObject{{QStringLiteral("scanChange"), fault}}}});
        // Stays empty when the scan throws nothing, so a missing error fails the final comparison.
        // Unexpected errors put their description here, which makes the mismatch readable.
        QString got;
        try {
            Testing::await(m_service.scan(account, folder, {}, {}));
        } catch (const CleanupError& e) {
            got = e.kind() == CleanupError::Case::mailboxChanged ? QStringLiteral("mailboxChanged")
                                                                 : e.description();
        } catch (const MailError& e) {
            if (e.kind() == MailError::Case::mailNotRunning)
                got = QStringLiteral("mailNotRunning");
            else if (e.kind() == MailError::Case::script &&
                     e.description().contains(QStringLiteral("(-1728)")))
                got = QStringLiteral("script -1728");
            else
                got = e.description();
        }
        QTEST(got, "expected");
    }

    void scanAndTrash_inTheLocalFolders()
    {
        QList<qint64> ids;
        MailStore store = freshStore(3, ids);
        // The local account is addressed by an empty account name throughout this test, and its
        // name is left unset here. Its trash folder has the same name as the main account's, so a
        // mix-up between the two would be visible.
        AccountRecord local;
        local.type = QStringLiteral("local");
        local.trashFolder = QStringLiteral("Corbeille");
        store.addAccount(local);
        const QString archive = QStringLiteral("Archives locales/2022");
        store.createFolder(QString(), archive);
        store.createFolder(QString(), QStringLiteral("Corbeille"));
        QList<NewMessage> messages;
        for (int i = 0; i < 4; ++i)
            messages.append(NewMessage{CleanupFixture::rawMessage(200 + i), QDateTime::currentDateTimeUtc(),
                                       false, false});
        store.addMessages(QString(), archive, messages, false);

        const QList<MailboxMessage> scanned = Testing::await(m_service.scan(QString(), archive, {}, {}));
        QCOMPARE(scanned.size(), 4);
        QCOMPARE(scanned.at(1).subject, QStringLiteral("Message 201"));

        const TrashOutcome outcome = Testing::await(
            m_service.trash(QString(), archive, {scanned.at(0).id, scanned.at(2).id}, {}, {}, {}));
        // Both chosen ids, at positions 0 and 2, are submitted and deleted, leaving two of the
        // four messages in the archive.
        QCOMPARE(outcome, (TrashOutcome{2, 2}));
        QCOMPARE(store.messages(QString(), archive).size(), 2);
        QCOMPARE(store.messages(QString(), QStringLiteral("Corbeille")).size(), 2);
        // The main account's folder of the same name has to stay empty, which proves the messages
        // went to the local trash.
        QCOMPARE(store.messages(account, trashFolder).size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestCleanupEndToEnd)
#include "tst_CleanupEndToEnd.moc"
