/*
 * Checks how a folder listing becomes accounts with full folder paths, first on hand-written
 * program output and then end to end against a temporary store. The parser tests compose records
 * from separators and compare three results: the accounts rebuilt, the names that could not be
 * rebuilt without doubt, and the order in which to present them. The merge test joins a fast and a
 * slow result by that order. The remaining tests start real child processes through the service,
 * so their Fixture::Store must exist before the listing starts and outlive it.
 */
#include "Core/Mail/AppleScriptCleanupService.h"
#include "Core/Mail/Reading/ScriptOutput.h"
#include "Core/Mail/Reading/StoreFixture.h"
#include "support/AwaitTask.h"

#include <QStandardPaths>
#include <QTest>

using namespace Corvelle;
using Service = AppleScriptCleanupService;

namespace {

using namespace ScriptOutput;

// One account record: name, folder names, parent names and samples, separated by GS, with US
// between the items of a list. names[i] belongs with parents[i], and a parent is a bare name, not
// a path, which is where the ambiguities below come from.
QString record(const QString& name, const QStringList& names, const QStringList& parents,
               const QStringList& samples = {})
{
    return name + GS + names.join(US) + GS + parents.join(US) + GS + samples.join(US);
}

// The record of the local folders has an empty account name, full paths in place of names, and one
// empty parent per path. One path gives an empty parents field, exactly as no path does, so a
// parser cannot tell one empty parent from none by that field alone.
QString localRecord(const QStringList& paths)
{
    QStringList empties;
    for (qsizetype i = 0; i < paths.size(); ++i)
        empties.append(QString());
    return QString() + GS + paths.join(US) + GS + empties.join(US);
}

// Expected lists go through the service's own sort, so the rows using it check which paths are
// found, not how they are ordered. The rows with literal lists check the order.
QStringList sorted(QStringList paths)
{
    Service::sortPaths(paths);
    return paths;
}

// A chain of `depth` nested folders L1/L2/... inside account "A".
QString chain(int depth)
{
    QStringList names;
    QStringList parents;
    // chain(3) gives the names L1, L2, L3 with the parents A, L1, L2. The first parent is the
    // account itself, which marks a top folder.
    for (int i = 1; i <= depth; ++i) {
        names.append(QStringLiteral("L%1").arg(i));
        parents.append(i == 1 ? QStringLiteral("A") : QStringLiteral("L%1").arg(i - 1));
    }
    return record(QStringLiteral("A"), names, parents);
}

Service service()
{
    return Service(OsascriptRunner(QStringLiteral(CORVELLE_OSASCRIPT)));
}

// A coroutine of its own, so that the service lives in its frame until the listing has ended. The
// empty stop token means that the listing can't be cancelled.
QCoro::Task<QList<CleanupAccount>> listAccounts()
{
    Service listing = service();
    co_return co_await listing.accounts({});
}

} // namespace

class TestFolderListing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init() before each test function and each data row, so the standard paths
    // point to test locations before a service is created.
    void init() { QStandardPaths::setTestModeEnabled(true); }
    void parseFastListing_data();
    void parseFastListing();
    void parseFastListing_wrongFieldCountThrows();
    void merge_keepsTheListingOrder();
    void accounts_listsTheStoreWithAmbiguousAccountsInPlace();
    void accounts_fastFailureFallsBackToTheSlowListing();
    void accounts_mailClosedThrowsMailNotRunning();
    void accounts_stopWhileTheFastListingRuns_throwsCancelled();
    void accounts_serviceGoneDuringTheListing_stillListsEverything();
};

// Each row gives the raw output, the accounts expected from it, the names reported as ambiguous
// and the order. An ambiguous account is missing from the accounts but keeps its place in the
// order, so that merge() can put a later result there.
void TestFolderListing::parseFastListing_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QList<CleanupAccount>>("accounts");
    QTest::addColumn<QStringList>("ambiguous");
    QTest::addColumn<QStringList>("order");

    // Numbers inside names compare by value: "Projet 9" comes before "Projet 10", although a plain
    // text comparison would put "1" before "9".
    QTest::addRow("top folders sorted like the Finder")
        << record(QStringLiteral("A"), L({"Projet 10", "INBOX", "Projet 9"}), L({"A", "A", "A"}))
        << QList<CleanupAccount>{{QStringLiteral("A"), L({"INBOX", "Projet 9", "Projet 10"})}}
        << QStringList{} << L({"A"});
    // Acme's parent is Clients and the parent of Clients is the account, so the path becomes
    // Clients/Acme.
    QTest::addRow("nested through named folders")
        << record(QStringLiteral("A"), L({"INBOX", "Clients", "Acme"}), L({"A", "A", "Clients"}))
        << QList<CleanupAccount>{{QStringLiteral("A"), sorted(L({"INBOX", "Clients", "Clients/Acme"}))}}
        << QStringList{} << L({"A"});
    // "[Gmail]" is a parent but not a listed folder. The sample gives the container, a folder
    // inside it and that folder's full path, which is enough to place Suivis at [Gmail]/Suivis.
    QTest::addRow("provider container from its sample")
        << record(QStringLiteral("G"), L({"INBOX", "Suivis"}), L({"G", "[Gmail]"}),
                  {QStringLiteral("[Gmail]") + FS + QStringLiteral("Suivis") + FS +
                   QStringLiteral("[Gmail]/Suivis")})
        << QList<CleanupAccount>{{QStringLiteral("G"), sorted(L({"INBOX", "[Gmail]/Suivis"}))}}
        << QStringList{} << L({"G"});
    // The same folders without the sample: nothing says where "[Gmail]" sits, so the whole account
    // is given up, INBOX included.
    QTest::addRow("container neither folder nor sampled is ambiguous")
        << record(QStringLiteral("G"), L({"INBOX", "Suivis"}), L({"G", "[Gmail]"})) << QList<CleanupAccount>{}
        << L({"G"}) << L({"G"});
    // Vieux has the parent "Archives", which may be the top folder or Clients/Archives. The name
    // alone can't decide between them.
    QTest::addRow("folder inside one of two homonyms is ambiguous")
        << record(QStringLiteral("A"), L({"Archives", "Clients", "Archives", "Vieux"}),
                  L({"A", "A", "Clients", "Archives"}))
        << QList<CleanupAccount>{} << L({"A"}) << L({"A"});
    // Two folders may share a name as long as nothing names them as a parent: here the parents A
    // and Clients are both unique.
    QTest::addRow("homonyms without children are fine")
        << record(QStringLiteral("A"), L({"Archives", "Clients", "Archives"}), L({"A", "A", "Clients"}))
        << QList<CleanupAccount>{{QStringLiteral("A"),
                                  sorted(L({"Archives", "Clients", "Clients/Archives"}))}}
        << QStringList{} << L({"A"});
    // The parent "Work" may mean the account or the folder Work in it, so Sub could be at Sub or
    // at Work/Sub.
    QTest::addRow("folder named like its account is ambiguous")
        << record(QStringLiteral("Work"), L({"Work", "Sub", "INBOX"}), L({"Work", "Work", "Work"}))
        << QList<CleanupAccount>{} << L({"Work"}) << L({"Work"});
    // Two names with one parent can't be paired, so the account is ambiguous rather than cut down
    // to its first folder.
    QTest::addRow("counts differ") << record(QStringLiteral("A"), L({"INBOX", "X"}), L({"A"}))
                                   << QList<CleanupAccount>{} << L({"A"}) << L({"A"});
    // Twelve levels is the deepest chain that is rebuilt; the next row, one level deeper, is
    // reported as ambiguous.
    QTest::addRow("twelve levels rebuild")
        << chain(12)
        << QList<CleanupAccount>{{QStringLiteral("A"), sorted([] {
                                      QStringList paths;
                                      QString path;
                                      // path grows by one level per turn, and append() stores a
                                      // copy of it each time: L1, then L1/L2, up to L12.
                                      for (int i = 1; i <= 12; ++i)
                                          paths.append(path += (i == 1 ? QString() : QStringLiteral("/")) +
                                                               QStringLiteral("L%1").arg(i));
                                      return paths;
                                  }())}}
        << QStringList{} << L({"A"});
    QTest::addRow("thirteen levels do not") << chain(13) << QList<CleanupAccount>{} << L({"A"}) << L({"A"});
    // One local path has an empty parents field, and it must still count as one folder and not as
    // a mismatch between the lists.
    QTest::addRow("exactly one local folder is listed")
        << record(QStringLiteral("A"), L({"INBOX"}), L({"A"})) + RS + localRecord(L({"Notes"}))
        << QList<CleanupAccount>{{QStringLiteral("A"), L({"INBOX"})}, {QString(), L({"Notes"})}}
        << QStringList{} << L({"A", ""});
    QTest::addRow("local folders keep their paths")
        << localRecord(L({"Notes", "Notes/2024"}))
        << QList<CleanupAccount>{{QString(), L({"Notes", "Notes/2024"})}} << QStringList{} << L({""});
    // A local record without paths adds neither an account nor an entry in the order, unlike an
    // ambiguous account.
    QTest::addRow("no local folders: no local record")
        << record(QStringLiteral("A"), L({"INBOX"}), L({"A"})) + RS + localRecord({})
        << QList<CleanupAccount>{{QStringLiteral("A"), L({"INBOX"})}} << QStringList{} << L({"A"});
    QTest::addRow("account without folders is left out")
        << record(QStringLiteral("Vide"), {}, {}) + RS + record(QStringLiteral("A"), L({"INBOX"}), L({"A"}))
        << QList<CleanupAccount>{{QStringLiteral("A"), L({"INBOX"})}} << QStringList{} << L({"A"});
}

void TestFolderListing::parseFastListing()
{
    QFETCH(QString, output);
    QFETCH(QList<CleanupAccount>, accounts);
    QFETCH(QStringList, ambiguous);
    QFETCH(QStringList, order);
    const Service::FastListing listing = Service::parseFastListing(output);
    QCOMPARE(listing.accounts, accounts);
    QCOMPARE(listing.ambiguous, ambiguous);
    QCOMPARE(listing.order, order);
}

// Two fields instead of the expected layout: the output as a whole can't be trusted, so parsing
// throws instead of marking one account as ambiguous.
void TestFolderListing::parseFastListing_wrongFieldCountThrows()
{
    QVERIFY_THROWS_EXCEPTION(Service::AmbiguousFolders,
                             Service::parseFastListing(QStringLiteral("A") + GS + QStringLiteral("INBOX")));
}

void TestFolderListing::merge_keepsTheListingOrder()
{
    // A is in both lists and the fast value {"x"} wins over {"other"}. B comes from the slow list
    // into its place between A and C, and D, found in neither, is skipped without leaving an empty
    // account.
    const QList<CleanupAccount> fast{{QStringLiteral("A"), L({"x"})}, {QStringLiteral("C"), L({"z"})}};
    const QList<CleanupAccount> slow{{QStringLiteral("B"), L({"y"})}, {QStringLiteral("A"), L({"other"})}};
    QCOMPARE(Service::merge(fast, slow, L({"A", "B", "C", "D"})),
             (QList<CleanupAccount>{{QStringLiteral("A"), L({"x"})},
                                    {QStringLiteral("B"), L({"y"})},
                                    {QStringLiteral("C"), L({"z"})}}));
}

void TestFolderListing::accounts_listsTheStoreWithAmbiguousAccountsInPlace()
{
    using Fixture::accountNamed;
    Fixture::Store fixture({accountNamed(QStringLiteral("Perso")), accountNamed(QStringLiteral("Ambigu")),
                            accountNamed(QStringLiteral("Gmail")), accountNamed(QStringLiteral("Archives")),
                            accountNamed(QStringLiteral("Désactivé"), false), accountNamed(QString())});
    auto& store = fixture.store();
    // The folder name holds a US character, the separator between list items, and must come back
    // as one folder "Projets A" and not as two. The literal is split because a hex escape takes
    // every hex digit after it, so "\x1fA" would be read as a single number.
    for (const char* path : {"INBOX", "Archives", "Archives/2024",
                             "Projets\x1f"
                             "A"})
        store.createFolder(QStringLiteral("Perso"), QString::fromUtf8(path));
    // Vieux sits inside one of two folders named Archives, the case that parent names can't
    // settle. The full paths are expected all the same, at this account's place in the order.
    for (const char* path : {"Archives", "Clients", "Clients/Archives", "Clients/Archives/Vieux"})
        store.createFolder(QStringLiteral("Ambigu"), QString::fromUtf8(path));
    for (const char* path : {"INBOX", "[Gmail]/Tous les messages", "[Gmail]/Suivis"})
        store.createFolder(QStringLiteral("Gmail"), QString::fromUtf8(path));
    // This account has the same name as one of its folders, so the parent "Archives" could mean
    // either of them.
    for (const char* path : {"Archives", "Archives/Sub", "INBOX"})
        store.createFolder(QStringLiteral("Archives"), QString::fromUtf8(path));
    // The disabled account gets a folder of its own, so that its absence from the result comes
    // from being disabled and not from being empty.
    store.createFolder(QStringLiteral("Désactivé"), QStringLiteral("INBOX"));
    store.createFolder(QString(), QStringLiteral("Notes"));

    const QList<CleanupAccount> accounts = Testing::await(listAccounts());
    const QList<CleanupAccount> expected{
        {QStringLiteral("Perso"), sorted(L({"INBOX", "Archives", "Archives/2024", "Projets A"}))},
        {QStringLiteral("Ambigu"),
         sorted(L({"Archives", "Clients", "Clients/Archives", "Clients/Archives/Vieux"}))},
        {QStringLiteral("Gmail"), sorted(L({"INBOX", "[Gmail]/Tous les messages", "[Gmail]/Suivis"}))},
        {QStringLiteral("Archives"), sorted(L({"Archives", "Archives/Sub", "INBOX"}))},
        {QString(), L({"Notes"})},
    };
    QCOMPARE(accounts, expected);
}

void TestFolderListing::accounts_fastFailureFallsBackToTheSlowListing()
{
    using Fixture::accountNamed;
    Fixture::Store fixture({accountNamed(QStringLiteral("Perso")), accountNamed(QString())});
    fixture.store().createFolder(QStringLiteral("Perso"), QStringLiteral("INBOX"));
    fixture.store().createFolder(QStringLiteral("Perso"), QStringLiteral("INBOX/Factures"));
    fixture.store().createFolder(QString(), QStringLiteral("Notes"));
    // The fault names one program, so other programs still answer from the store. "garbage"
    // contains no GS and therefore can't be read as a record.
    fixture.setProgramFaults({{QStringLiteral("ListFolders.applescript"),
                               QJsonObject{{QStringLiteral("output"), QStringLiteral("garbage")}}}});
    const QList<CleanupAccount> expected{{QStringLiteral("Perso"), L({"INBOX", "INBOX/Factures"})},
                                         {QString(), L({"Notes"})}};
    QCOMPARE(Testing::await(listAccounts()), expected);
}

void TestFolderListing::accounts_mailClosedThrowsMailNotRunning()
{
    Fixture::Store fixture;
    fixture.closeMail();
    try {
        Testing::await(listAccounts());
        // Reached when the await returns normally; without it, a listing that wrongly succeeded
        // would pass the test.
        QFAIL("the listing should fail");
    } catch (const MailError& e) {
        QCOMPARE(e, MailError::mailNotRunning());
    }
}

// A cancelled fast tier is not replaced by the slow one: the stop ends the listing.
void TestFolderListing::accounts_stopWhileTheFastListingRuns_throwsCancelled()
{
    Fixture::Store fixture;
    fixture.store().createFolder(QStringLiteral("Travail"), QStringLiteral("INBOX"));
    // "*" makes whichever program runs hang, so the listing can't finish by itself before the
    // stop, nor through a second program.
    fixture.setProgramFaults({{QStringLiteral("*"), QJsonObject{{QStringLiteral("hang"), true}}}});
    std::stop_source source;
    Service listing = service();
    QCoro::Task<QList<CleanupAccount>> task = listing.accounts(source.get_token());
    // The task is already suspended here, which shows that the listing is under way when the stop
    // comes.
    QVERIFY(!task.isReady());
    source.request_stop();
    QVERIFY_THROWS_EXCEPTION(Cancelled, Testing::await(std::move(task)));
}

// The fast tier fails and the slow one replaces it after the service value that started the listing
// went away: the listing keeps its own runner.
void TestFolderListing::accounts_serviceGoneDuringTheListing_stillListsEverything()
{
    using Fixture::accountNamed;
    Fixture::Store fixture({accountNamed(QStringLiteral("Perso"))});
    fixture.store().createFolder(QStringLiteral("Perso"), QStringLiteral("INBOX"));
    fixture.setProgramFaults({{QStringLiteral("ListFolders.applescript"),
                               QJsonObject{{QStringLiteral("output"), QStringLiteral("garbage")}}}});
    // Held on the heap so that the test chooses the moment it dies: after the listing has
    // suspended and before its result is awaited.
    auto listing = std::make_unique<Service>(service());
    QCoro::Task<QList<CleanupAccount>> task = listing->accounts({});
    QVERIFY(!task.isReady());
    listing.reset();
    const QList<CleanupAccount> expected{{QStringLiteral("Perso"), L({"INBOX"})}};
    QCOMPARE(Testing::await(std::move(task)), expected);
}

// Runs the tests with a QCoreApplication and no GUI; the awaited child processes need its event
// loop.
QTEST_GUILESS_MAIN(TestFolderListing)
#include "tst_FolderListing.moc"
