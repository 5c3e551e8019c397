#include "CleanupFixture.h"
#include "Core/Mail/CleanupAnalyzer.h"
#include "Platform/MailStandIn/FaultControl.h"
#include "Platform/OsascriptStandIn/CleanupPrograms.h"

#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace Corvelle;
using namespace Corvelle::MailStandIn;
namespace Programs = Corvelle::OsascriptStandIn::CleanupPrograms;

namespace {

const QString account = QStringLiteral("Travail");
const QString inbox = QStringLiteral("INBOX");

// Nests the section under the cleanup key, so a test spells out only the fault itself, such as
// scanChange set to add.
QJsonObject cleanupFaults(const QJsonObject& section)
{
    return QJsonObject{{QStringLiteral("cleanup"), section}};
}

// Gives the code of the ScriptFailure thrown by the call, or 0 when the call returns normally. An
// exception of another type is not caught here and passes through.
int scriptErrorOf(const std::function<void()>& run)
{
    try {
        run();
    } catch (const OsascriptStandIn::ScriptFailure& e) {
        return e.code();
    }
    return 0;
}

} // namespace

// The scan and trash programs as the stand-in answers them, called in process over a fixture store.
class TestCleanupStandIn : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString m_root;

private Q_SLOTS:
    // QtTest calls this before each test function and again for each data row. The temporary
    // directory lives as long as the test object, so the function name and row tag in the root
    // keep one run from finding the store of another.
    void init()
    {
        QVERIFY(m_dir.isValid());
        // currentDataTag() is null in a test without rows; fromLatin1 turns that into an empty
        // string.
        m_root = m_dir.path() + QStringLiteral("/store-") +
                 QString::fromLatin1(QTest::currentTestFunction()) +
                 QString::fromLatin1(QTest::currentDataTag());
    }

    void scan_listsTheFolderAsTheAnalyserReadsIt()
    {
        MailStore store(m_root);
        const QList<qint64> ids = CleanupFixture::createStore(store, 12);
        QList<int> progress;
        const QString out = Programs::scan(store, {account, inbox}, {}, [&](int p) { progress.append(p); });
        const QList<MailboxMessage> messages = CleanupAnalyzer::parse(out);
        // QCOMPARE leaves the function on failure, so the at() calls below run only when twelve
        // messages are there.
        QCOMPARE(messages.size(), 12);
        QList<qint64> scannedIds;
        for (const MailboxMessage& m : messages)
            scannedIds.append(m.id);
        // The listing must keep the order in which the fixture returned the ids, with none lost or
        // doubled.
        QCOMPARE(scannedIds, ids);
        const MailboxMessage& third = messages.at(2);
        QCOMPARE(third.sender, QStringLiteral("Expéditeur 2 <contact2@exemple.fr>"));
        QCOMPARE(third.subject, QStringLiteral("Message 2"));
        // The size is that of the raw source in bytes, headers included.
        QCOMPARE(third.sizeBytes, qint64(CleanupFixture::rawMessage(2).size()));
        QCOMPARE(third.ageDays, 2);
        QCOMPARE(messages.at(9).ageDays, -1); // no date received
        QVERIFY(messages.at(4).isFlagged);
        QVERIFY(!messages.at(3).isFlagged);
        // The whole list is compared, so the number and order of the reports matter as much as
        // their values: nine reports for twelve messages, rising from 2 to 97.
        QCOMPARE(progress, (QList<int>{2, 16, 28, 40, 52, 64, 76, 88, 97}));
    }

    void scan_replacesSeparatorsInSendersAndSubjects()
    {
        MailStore store(m_root);
        CleanupFixture::createStore(store, 3);
        // U+001F in an encoded subject and U+001E in an encoded display name
        store.addMessage(account, inbox,
                         NewMessage{CleanupFixture::rawMessage(50, "=?utf-8?q?Avant=1Fapr=C3=A8s?=",
                                                               "=?utf-8?q?Nom=1Ebizarre?= <x@exemple.fr>"),
                                    QDateTime::currentDateTimeUtc(), false, true});
        const QList<MailboxMessage> messages =
            CleanupAnalyzer::parse(Programs::scan(store, {account, inbox}, {}, {}));
        QCOMPARE(messages.size(), 4);
        // =1F decodes to U+001F and must come back as a space; left in place, it could end the
        // field early when the output is parsed. The message added last is expected at the front
        // of the list.
        QCOMPARE(messages.first().subject, QStringLiteral("Avant après"));
        QCOMPARE(messages.first().sender, QStringLiteral("Nom bizarre <x@exemple.fr>"));
    }

    void scan_failsWhenTheFolderChangesBetweenItsIdRequests_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addRow("a message arrives") << QStringLiteral("add");
        QTest::addRow("a message leaves") << QStringLiteral("remove");
    }
    void scan_failsWhenTheFolderChangesBetweenItsIdRequests()
    {
        QFETCH(QString, change);
        MailStore store(m_root);
        CleanupFixture::createStore(store, 5);
        const QJsonObject faults = cleanupFaults({{QStringLiteral("scanChange"), change}});
        QCOMPARE(scriptErrorOf([&] { Programs::scan(store, {account, inbox}, faults, {}); }), 9010);
        // The staged change really takes place in the store although the scan fails: five messages
        // become six or four.
        QCOMPARE(store.messages(account, inbox).size(), change == QLatin1String("add") ? 6 : 4);
    }

    void scan_refusals_data()
    {
        QTest::addColumn<bool>("storeExists");
        QTest::addColumn<QStringList>("argv");
        QTest::addColumn<int>("number");
        // No store is created for this row, and its absence is what gives -600 instead of -1728.
        QTest::addRow("Mail not running") << false << QStringList{account, inbox} << -600;
        QTest::addRow("unknown account") << true << QStringList{QStringLiteral("Nope"), inbox} << -1728;
        QTest::addRow("unknown folder") << true << QStringList{account, QStringLiteral("Nope")} << -1728;
        // Perso is another account of the fixture store. Joined unchecked to the account's path,
        // this name could reach that account's folder, so it has to be answered like an unknown
        // one.
        QTest::addRow("folder path escaping the store")
            << true << QStringList{account, QStringLiteral("../Perso/INBOX")} << -1728;
        QTest::addRow("missing folder argument") << true << QStringList{account} << -1728;
    }
    void scan_refusals()
    {
        QFETCH(bool, storeExists);
        QFETCH(QStringList, argv);
        MailStore store(m_root);
        if (storeExists)
            CleanupFixture::createStore(store, 2);
        // QTEST compares with the current row's column of that name, which is why number is not
        // fetched above.
        QTEST(scriptErrorOf([&] { Programs::scan(store, argv, {}, {}); }), "number");
    }

    void scan_emptyFolderParsesToNoMessages()
    {
        MailStore store(m_root);
        CleanupFixture::createStore(store, 2);
        // Archives exists but holds nothing, so the scan succeeds here, whereas an unknown folder
        // throws -1728.
        QVERIFY(CleanupAnalyzer::parse(Programs::scan(store, {account, QStringLiteral("Archives")}, {}, {}))
                    .isEmpty());
    }

    void trash_movesOnlyTheGivenIdsIntoTheAccountsTrash()
    {
        MailStore store(m_root);
        const QList<qint64> ids = CleanupFixture::createStore(store, 10);
        const QSet<qint64> chosen{ids.at(1), ids.at(4), ids.at(7)};
        // Taken with the chosen messages left out, so that it can be compared directly with the
        // full state after the call.
        const auto before = CleanupFixture::folderState(store, account, inbox, chosen);
        const auto otherBefore = CleanupFixture::folderState(store, QStringLiteral("Perso"), inbox);
        const qint64 unknown = 999'999;
        const int deleted = Programs::trash(store,
                                            {account, inbox, QString::number(ids.at(1)),
                                             QString::number(unknown), QString::number(ids.at(4)),
                                             QString::number(ids.at(7)), QString::number(ids.at(4))},
                                            {});
        QCOMPARE(deleted, 3); // the unknown id and the repeated one are not deleted
        QCOMPARE(CleanupFixture::folderState(store, account, inbox), before);
        QCOMPARE(CleanupFixture::folderState(store, QStringLiteral("Perso"), inbox), otherBefore);
        // The trash folder is named per account, Corbeille for Travail and Trash for Perso; a move
        // into the wrong account would show in these counts.
        QCOMPARE(store.messages(account, QStringLiteral("Corbeille")).size(), 3);
        QCOMPARE(store.messages(account, QStringLiteral("Archives")).size(), 0);
        QCOMPARE(store.messages(QStringLiteral("Perso"), QStringLiteral("Trash")).size(), 0);
    }

    void trash_onlyAVanishedMessageIsSkipped_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("expectedError");
        QTest::addColumn<int>("expectedInTrash");
        // Ids 0, 1 and 2 of the fixture are passed and the fault hits id 1. With -1728 the batch
        // goes on, so 0 and 2 reach the trash. The other two numbers stop it there, and message 0,
        // already moved, stays in the trash.
        QTest::addRow("vanished between lookup and delete") << -1728 << 0 << 2;
        QTest::addRow("time-out ends the batch") << -1712 << -1712 << 1;
        QTest::addRow("refusal ends the batch") << -1743 << -1743 << 1;
    }
    void trash_onlyAVanishedMessageIsSkipped()
    {
        QFETCH(int, number);
        MailStore store(m_root);
        const QList<qint64> ids = CleanupFixture::createStore(store, 5);
        const QJsonObject faults =
            cleanupFaults({{QStringLiteral("trashError"), QJsonObject{{QStringLiteral("id"), ids.at(1)},
                                                                      {QStringLiteral("number"), number}}}});
        // When trash throws, the assignment in the lambda never happens and this stays -1, so the
        // count is compared only when there was no error.
        int deleted = -1;
        const int error = scriptErrorOf([&] {
            deleted = Programs::trash(store,
                                      {account, inbox, QString::number(ids.at(0)), QString::number(ids.at(1)),
                                       QString::number(ids.at(2))},
                                      faults);
        });
        QTEST(error, "expectedError");
        if (error == 0)
            QCOMPARE(deleted, 2);
        QTEST(int(store.messages(account, QStringLiteral("Corbeille")).size()), "expectedInTrash");
    }

    void trash_refusesAnIdThatIsNotANumber()
    {
        MailStore store(m_root);
        const QList<qint64> ids = CleanupFixture::createStore(store, 3);
        QCOMPARE(scriptErrorOf([&] {
                     Programs::trash(store, {account, inbox, QStringLiteral("douze")}, {});
                 }),
                 -1700);
        // The refusal must leave the folder as it was, with all three messages in place.
        QCOMPARE(store.messages(account, inbox).size(), 3);
    }
};

// Runs the tests under a QCoreApplication, without a GUI. The moc output is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestCleanupStandIn)
#include "tst_CleanupStandIn.moc"
