/*
 * Checks how MailReadModel obtains its accounts and folders, and how it filters folders and
 * favourites by a query. A call to loadAccounts shows the folders cached in the preferences at
 * once, if there are any, and a listing that finishes on the event loop then confirms them or
 * fails. Tests therefore read cached data straight after the call, but poll the loading and
 * refreshing flags before judging the listing. Each test sets up Mail before State, so State is
 * destroyed first.
 */
#include "Core/Mail/MailTypes.h"
#include "Core/Persistence/PreferencesStore.h"
#include "Features/Flow/MailReadModel.h"
#include "FlowFixtures.h"
#include "MailReadFixtures.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

// Mail's accounts and folders for the reading sheet: the listing with its cache and failures, the
// search over the folders and the favourites.
using namespace Corvelle;
using namespace Corvelle::MailReadFixtures;

namespace {

const QString inbox = QStringLiteral("INBOX");
const QString archives = QStringLiteral("Archives");

// Shows a list as the last launch cached it (the listing itself fails: Mail is not open).
void showAccounts(State& state)
{
    // Eight folders in the order the data rows rely on: four of Travail, two of Perso, then two
    // under an empty account name, which stands for the local folders.
    state.preferences.saveFolders({
        {travail,
         {inbox, QStringLiteral("Archives/2024"), QStringLiteral("Archives/2025"),
          QStringLiteral("Projets/Été")}},
        {QStringLiteral("Perso"), {inbox, QStringLiteral("Voyages")}},
        {QString(), {QStringLiteral("Notes"), QStringLiteral("Brouillons perso")}},
    });
    // The cached list can be read as soon as this returns. Callers close Mail beforehand, so the
    // listing that follows cannot replace it.
    state.model.loadAccounts(state.context());
}

} // namespace

class TestMailReadAccounts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Sends Qt's standard locations to test directories, away from the user's own files.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void loadAccounts_listsAndCaches();
    void loadAccounts_failure_data();
    void loadAccounts_failure();
    void folders_data();
    void folders();
    void favorites_data();
    void favorites();
};

void TestMailReadAccounts::loadAccounts_listsAndCaches()
{
    Mail mail{{inbox, 1}, {archives, 1}};
    State state;
    QSignalSpy loading(&state.model, &MailReadModel::isLoadingAccountsChanged);

    state.model.loadAccounts(state.context());
    // With no cache there is nothing to show, so this counts as loading. Refreshing is the flag
    // for a listing that runs behind a cached list.
    QVERIFY(state.model.isLoadingAccounts());
    QVERIFY(!state.model.isRefreshingAccounts());
    state.model.loadAccounts(state.context()); // one listing at a time
    QTRY_VERIFY_WITH_TIMEOUT(!state.model.isLoadingAccounts(), deadline);

    // Archives comes first although the fixture names INBOX first, so the comparison covers the
    // order of the folders too.
    const QList<CleanupAccount> expected{{travail, {archives, inbox}}};
    QCOMPARE(state.model.accounts(), expected);
    QCOMPARE(state.cleanup.calls->started, 1);
    // One change to true and one to false; the second loadAccounts call adds none.
    QCOMPARE(loading.size(), 2);
    // The fallback of -1 makes a missing duration fail, while a listing measured as 0 passes.
    QVERIFY(state.model.lastAccountsDuration().value_or(-1) >= 0);
    QVERIFY(!state.model.accountsError() && !state.model.refreshError());
    QCOMPARE(state.preferences.cachedFolders(), std::optional(expected));

    // The next launch shows the cached list at once and refreshes it.
    State next;
    // Seeds the cache by hand with the value the first state was just seen to store.
    next.preferences.saveFolders(expected);
    next.model.loadAccounts(next.context());
    QCOMPARE(next.model.accounts(), expected);
    QVERIFY(next.model.isRefreshingAccounts());
    QVERIFY(!next.model.isLoadingAccounts());
    QTRY_VERIFY_WITH_TIMEOUT(!next.model.isRefreshingAccounts(), deadline);
    QCOMPARE(next.model.accounts(), expected);
}

void TestMailReadAccounts::loadAccounts_failure_data()
{
    QTest::addColumn<bool>("cached");
    QTest::addColumn<int>("error"); // 0: the store is missing (Mail is not open)
    QTest::addColumn<QString>("shown");
    QTest::addColumn<MailReadModel::ListingFailure>("reason");
    // Taken from MailError itself, so the test checks which error is shown and not its wording.
    const QString notRunning = MailError::mailNotRunning().description();
    QTest::addRow("cached list stays") << true << 0 << notRunning << MailReadModel::ListingFailure::other;
    QTest::addRow("nothing shown") << false << 0 << notRunning << MailReadModel::ListingFailure::other;
    // The sheet tells a refusal from other failures by this reason, never by the text.
    QTest::addRow("automation refused") << false << -1743 << MailError::automationDenied().description()
                                        << MailReadModel::ListingFailure::automationDenied;
}

void TestMailReadAccounts::loadAccounts_failure()
{
    QFETCH(bool, cached);
    QFETCH(int, error);
    QFETCH(QString, shown);
    QFETCH(MailReadModel::ListingFailure, reason);
    Mail mail;
    // Zero stands for Mail being closed; another value is the error code that the listing fails
    // with.
    if (error == 0)
        mail.closeMail();
    else
        mail.failWith(error);
    State state;
    const QList<CleanupAccount> list{{travail, {inbox}}};
    if (cached)
        state.preferences.saveFolders(list);

    state.model.loadAccounts(state.context());
    QTRY_VERIFY_WITH_TIMEOUT(!state.model.isLoadingAccounts() && !state.model.isRefreshingAccounts(),
                             deadline);
    QCOMPARE(state.model.accounts(), cached ? list : QList<CleanupAccount>{});
    // A failure is reported in one of two places. With a cached list it is a refreshError beside
    // the list that stays; without one it is an accountsError with its accountsFailure reason. The
    // reason column thus matters only to the rows without a cache.
    QCOMPARE(state.model.refreshError(), cached ? std::optional(shown) : std::nullopt);
    QCOMPARE(state.model.accountsError(), cached ? std::nullopt : std::optional(shown));
    QCOMPARE(state.model.accountsFailure(), cached ? std::nullopt : std::optional(reason));
    // A duration belongs to a successful listing, so a failed one leaves it unset.
    QVERIFY(!state.model.lastAccountsDuration());

    // A new listing clears the failure with its text.
    if (!cached) {
        state.model.loadAccounts(state.context());
        // Checked without waiting: the old failure has to go when the new listing starts, not when
        // it ends.
        QVERIFY(!state.model.accountsError() && !state.model.accountsFailure());
    }
}

void TestMailReadAccounts::folders_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("expected"); // "account:folder", account empty for the local folders
    const QStringList all = FlowFixtures::list({"Travail:INBOX", "Travail:Archives/2024",
                                                "Travail:Archives/2025", "Travail:Projets/Été", "Perso:INBOX",
                                                "Perso:Voyages", ":Notes", ":Brouillons perso"});
    QTest::addRow("blank query keeps everything") << QStringLiteral(" \n") << all;
    // Matching ignores case, and a match on the account's name keeps its folders whatever their
    // paths: mid(0, 4) is the whole of Travail.
    QTest::addRow("account name keeps all its folders") << QStringLiteral("TRAVAIL") << all.mid(0, 4);
    // The spaces around the query are dropped. Travail itself does not match, so INBOX and
    // Projets/Été fall out.
    QTest::addRow("folder paths only")
        << QStringLiteral(" archives ")
        << FlowFixtures::list({"Travail:Archives/2024", "Travail:Archives/2025"});
    QTest::addRow("accents ignored") << QStringLiteral("ete") << FlowFixtures::list({"Travail:Projets/Été"});
    // The stored account name is empty, so this can match only through the name shown for it.
    // mid(6) is the two local folders.
    QTest::addRow("local folders by their shown name") << QStringLiteral("mon mac") << all.mid(6);
    // Both kinds of match at once: Perso by its account name with both folders, and "Brouillons
    // perso" by its own path.
    QTest::addRow("account and a folder elsewhere")
        << QStringLiteral("perso")
        << FlowFixtures::list({"Perso:INBOX", "Perso:Voyages", ":Brouillons perso"});
    QTest::addRow("nothing") << QStringLiteral("zzz") << QStringList{};
}

void TestMailReadAccounts::folders()
{
    QFETCH(QString, query);
    QFETCH(QStringList, expected);
    Mail mail;
    mail.closeMail();
    State state;
    showAccounts(state);
    QStringList got;
    // Flattened to "account:folder" in the order given, so the comparison covers the order of
    // groups and of folders alike.
    for (const MailReadModel::FolderGroup& group : state.model.folders(query))
        for (const QString& mailbox : group.mailboxes)
            got.append(group.account.name + QLatin1Char(':') + mailbox);
    QCOMPARE(got, expected);
    // Lets the pending listing finish before State and Mail go out of scope.
    QTRY_VERIFY_WITH_TIMEOUT(!state.model.isRefreshingAccounts(), deadline);
}

void TestMailReadAccounts::favorites_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QList<FolderChoice>>("expected");
    const FolderChoice voyages{QStringLiteral("Perso"), QStringLiteral("Voyages")};
    const FolderChoice notes{QString(), QStringLiteral("Notes")};
    const FolderChoice travailInbox{travail, inbox};
    // The result keeps the order of the favourites, not that of the listing, where Travail comes
    // first.
    QTest::addRow("no query: listed ones in order") << QString() << QList{voyages, notes, travailInbox};
    QTest::addRow("shown account name of the local folders") << QStringLiteral("Mac") << QList{notes};
    // Perso has an INBOX as well, but it is not a favourite, so the query does not bring it in.
    QTest::addRow("folder path") << QStringLiteral("inbox") << QList{travailInbox};
    QTest::addRow("account name") << QStringLiteral(" PERSO") << QList{voyages};
    QTest::addRow("a folder Mail no longer lists") << QStringLiteral("disparu") << QList<FolderChoice>{};
}

void TestMailReadAccounts::favorites()
{
    QFETCH(QString, query);
    QFETCH(QList<FolderChoice>, expected);
    Mail mail;
    mail.closeMail();
    State state;
    showAccounts(state);
    // The second favourite, "Disparu", is not among the cached folders of Travail. It must be left
    // out even when the query matches its name.
    const QList<FolderChoice> favourites{{QStringLiteral("Perso"), QStringLiteral("Voyages")},
                                         {travail, QStringLiteral("Disparu")},
                                         {QString(), QStringLiteral("Notes")},
                                         {travail, inbox}};
    QCOMPARE(state.model.favorites(favourites, query), expected);
    QTRY_VERIFY_WITH_TIMEOUT(!state.model.isRefreshingAccounts(), deadline);
}

// The sheet's folder list as rows: every change arrives as row inserts, removes and changes, never

QTEST_GUILESS_MAIN(TestMailReadAccounts)
#include "tst_MailReadAccounts.moc"
