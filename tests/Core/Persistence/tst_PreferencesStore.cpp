/*
 * Checks the preferences store that holds the application's general settings and gives access to
 * the AI and category stores. Building it already writes: it puts the interface language keys in
 * order and then makes sure that a schema number is present, so tests that compare writes drain
 * the log first. Most tests seed recorded in-memory defaults, build a store and compare what it
 * reads, writes and announces. The last two leave that pattern: one looks at the defaults reserved
 * for test runs and one goes through a real settings file.
 */
#include "Core/Persistence/PreferencesStore.h"
#include "Core/Persistence/SettingsDefaults.h"
#include "Core/Support/Json.h"
#include "RecordingDefaults.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <limits>

using namespace Corvelle;

namespace {

// The first field is the account and the second the mailbox. The two choices differ in both, and
// kLocal has an empty account name, which must be stored and compared like any other.
const FolderChoice kInbox{QStringLiteral("Travail"), QStringLiteral("INBOX")};
const FolderChoice kLocal{QString(), QStringLiteral("Archives/2025")};

// A file that cannot be opened gives the same empty result as an empty file. The file is closed
// when the QFile goes out of scope.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The store's settings are partly Qt properties, which lets one table-driven test reach several of
// them by name. The forced list of localisations is static, so it is the one thing here that could
// pass from test to test through the class under test.
class TestPreferencesStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after each test and after each row of a table. Clearing the forced
    // localisations here works even when a comparison failed and left the test early.
    void cleanup() { PreferencesStore::setPreferredLocalizations(std::nullopt); }

    void freshDefaults_giveTheDocumentedValues()
    {
        RecordingDefaults defaults;
        PreferencesStore store(defaults);
        QCOMPARE(store.appearance(), AppAppearance::automatic);
        QVERIFY(store.favoriteFolders().isEmpty());
        QVERIFY(!store.onboardingCompleted());
        QCOMPARE(store.flowListWidth(), 420.0);
        QCOMPARE(store.interfaceLanguage(), std::nullopt);
        QCOMPARE(store.analysisDailyLimit(), 300);
        QCOMPARE(store.analysesToday(QDateTime::currentDateTime()), 0);
        QCOMPARE(store.cachedFolders(), std::nullopt);
        QCOMPARE(store.lastReadFolder(), std::nullopt);
        // Nothing was seeded, so this 1 was written by the constructor.
        QCOMPARE(defaults.intValue(QStringLiteral("preferences.schema")), 1);
        QVERIFY(!defaults.contains(QStringLiteral("AppleLanguages")));
        // The exact sequence of a first start: with no language chosen both language keys are
        // removed, although neither exists, and the schema number is written last.
        QCOMPARE(defaults.takeWrites(), QStringList({QStringLiteral("remove interface.language.v1"),
                                                     QStringLiteral("remove AppleLanguages"),
                                                     QStringLiteral("set preferences.schema")}));
        QVERIFY(store.ai() && store.categories());
        QCOMPARE(store.categories()->categories().size(), 15);
    }

    // The number is a lower bound: 0 and -3 become 1, while 2 stays, so a start never lowers a
    // schema number that is already higher.
    void schema_isRaisedOnlyBelowOne_data()
    {
        QTest::addColumn<qint64>("stored");
        QTest::addColumn<qint64>("expected");
        QTest::addRow("0") << qint64(0) << qint64(1);
        QTest::addRow("negative") << qint64(-3) << qint64(1);
        QTest::addRow("2") << qint64(2) << qint64(2);
    }
    void schema_isRaisedOnlyBelowOne()
    {
        QFETCH(qint64, stored);
        QFETCH(qint64, expected);
        RecordingDefaults defaults;
        defaults.seed(QStringLiteral("preferences.schema"), stored);
        PreferencesStore store(defaults);
        QCOMPARE(defaults.intValue(QStringLiteral("preferences.schema")), expected);
    }

    // Each row names a key, the raw value put under it, and the property with the value it must
    // then have. The plain string literals are turned into QString by the table's stream operator.
    void storedValues_fallBackWhenUnreadable_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("expected");
        QTest::addRow("appearance dark") << "appearance.v1" << QVariant(QStringLiteral("dark"))
                                         << "appearance" << QVariant::fromValue(AppAppearance::dark);
        // The match is exact: "Dark" is no more readable than an unknown word and gives the
        // automatic appearance.
        QTest::addRow("appearance capitalised")
            << "appearance.v1" << QVariant(QStringLiteral("Dark")) << "appearance"
            << QVariant::fromValue(AppAppearance::automatic);
        QTest::addRow("appearance other word")
            << "appearance.v1" << QVariant(QStringLiteral("sepia")) << "appearance"
            << QVariant::fromValue(AppAppearance::automatic);
        // A whole number is accepted for a setting read as a double, since 380 loses nothing as
        // 380.0.
        QTest::addRow("width as int")
            << "flow.listWidth" << QVariant(qint64(380)) << "flowListWidth" << QVariant(380.0);
        // QVariant could turn this text into a number, but the store goes by the stored type and
        // returns its default.
        QTest::addRow("width as text")
            << "flow.listWidth" << QVariant(QStringLiteral("380")) << "flowListWidth" << QVariant(420.0);
        QTest::addRow("limit") << "analysis.dailyLimit.v1" << QVariant(qint64(1000)) << "analysisDailyLimit"
                               << QVariant(1000);
        // The value is 4294967296, one more than 32 bits can hold. Cut down to an int it would
        // become 0, so the store must limit it to the largest int instead.
        QTest::addRow("limit beyond the int range")
            << "analysis.dailyLimit.v1" << QVariant(qint64(1) << 32) << "analysisDailyLimit"
            << QVariant(std::numeric_limits<int>::max());
        QTest::addRow("limit as text") << "analysis.dailyLimit.v1" << QVariant(QStringLiteral("1000"))
                                       << "analysisDailyLimit" << QVariant(300);
        QTest::addRow("onboarding") << "onboarding.completed.v1" << QVariant(true) << "onboardingCompleted"
                                    << QVariant(true);
        // The first folder is complete and the second has no mailbox. The expected list is empty,
        // so one bad element discards the good one as well.
        QTest::addRow("favourite lacking mailbox")
            << "mail.favoriteFolders.v1"
            << QVariant(QByteArray(R"([{"account":"A","mailbox":"INBOX"},{"account":"B"}])"))
            << "favoriteFolders" << QVariant::fromValue(QList<FolderChoice>());
        QTest::addRow("favourites") << "mail.favoriteFolders.v1"
                                    << QVariant(QByteArray(R"([{"account":"Travail","mailbox":"INBOX"}])"))
                                    << "favoriteFolders" << QVariant::fromValue(QList<FolderChoice>{kInbox});
    }
    void storedValues_fallBackWhenUnreadable()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(QString, property);
        QFETCH(QVariant, expected);
        RecordingDefaults defaults;
        defaults.seed(key, stored);
        PreferencesStore store(defaults);
        // property() wants a plain char pointer; the temporary byte array behind it lives until
        // the end of the full expression. An unknown property name would give an invalid QVariant
        // and fail the comparison.
        QCOMPARE(store.property(property.toLatin1().constData()), expected);
    }

    // The chosen language lives under two keys: the store's own, with the plain identifier, and
    // "AppleLanguages", with a list. The two have to be set and removed together.
    void interfaceLanguage_isRewrittenAtStartAndKeepsTheLanguageListInLine()
    {
        RecordingDefaults defaults;
        defaults.seed(QStringLiteral("interface.language.v1"), QStringLiteral("en"));
        PreferencesStore store(defaults);
        QCOMPARE(store.interfaceLanguage(), QStringLiteral("en"));
        // Only the first key was seeded, so the list was derived from it while the store was being
        // built.
        QCOMPARE(defaults.value(QStringLiteral("AppleLanguages")),
                 QVariant(QStringList{QStringLiteral("en")}));
        // The language just read is written back at start. The check uses contains() because the
        // log also holds the other writes of the constructor.
        QVERIFY(defaults.takeWrites().contains(QStringLiteral("set interface.language.v1")));

        QSignalSpy changed(&store, &PreferencesStore::interfaceLanguageChanged);
        store.setInterfaceLanguage(std::nullopt);
        QCOMPARE(changed.count(), 1);
        QVERIFY(!defaults.contains(QStringLiteral("interface.language.v1")));
        QVERIFY(!defaults.contains(QStringLiteral("AppleLanguages")));
    }

    void setters_writeEveryTimeAndNotifyOnlyOnChange()
    {
        RecordingDefaults defaults;
        PreferencesStore store(defaults);
        // Drops what the constructor wrote, so the log compared below belongs to the setters
        // alone.
        defaults.takeWrites();
        QSignalSpy appearance(&store, &PreferencesStore::appearanceChanged);
        QSignalSpy width(&store, &PreferencesStore::flowListWidthChanged);
        QSignalSpy limit(&store, &PreferencesStore::analysisDailyLimitChanged);
        QSignalSpy onboarding(&store, &PreferencesStore::onboardingCompletedChanged);
        QSignalSpy favourites(&store, &PreferencesStore::favoriteFoldersChanged);

        // These five calls set what the fresh store already holds: each must write its key, and
        // none may announce a change.
        store.setAppearance(AppAppearance::automatic);
        store.setFlowListWidth(420.0);
        store.setAnalysisDailyLimit(300);
        store.setOnboardingCompleted(false);
        store.setFavoriteFolders({});
        QCOMPARE(defaults.takeWrites(),
                 QStringList({QStringLiteral("set appearance.v1"), QStringLiteral("set flow.listWidth"),
                              QStringLiteral("set analysis.dailyLimit.v1"),
                              QStringLiteral("set onboarding.completed.v1"),
                              QStringLiteral("set mail.favoriteFolders.v1")}));
        // Counts cannot be negative, so a sum of 0 means that each of the five is 0.
        QCOMPARE(appearance.count() + width.count() + limit.count() + onboarding.count() + favourites.count(),
                 0);

        store.setAppearance(AppAppearance::dark);
        store.setFlowListWidth(12.0); // never bounded
        store.setAnalysisDailyLimit(5000);
        QCOMPARE(appearance.count(), 1);
        QCOMPARE(width.count(), 1);
        QCOMPARE(limit.count(), 1);
        QCOMPARE(defaults.stringValue(QStringLiteral("appearance.v1")), QStringLiteral("dark"));
        QCOMPARE(defaults.doubleValue(QStringLiteral("flow.listWidth")), 12.0);
        QCOMPARE(defaults.intValue(QStringLiteral("analysis.dailyLimit.v1")), 5000);

        // The whole list is saved as given, a folder twice included.
        const QList<FolderChoice> folders{kInbox, kLocal, kInbox};
        store.setFavoriteFolders(folders);
        QCOMPARE(favourites.count(), 1);
        // A second store has to give back the same three entries in the same order, so neither
        // saving nor loading removes the double.
        QCOMPARE(PreferencesStore(defaults).favoriteFolders(), folders);
    }

    void favourites_toggleAndRemove()
    {
        RecordingDefaults defaults;
        PreferencesStore store(defaults);
        QSignalSpy changed(&store, &PreferencesStore::favoriteFoldersChanged);
        // A toggle appends a folder that is not in the list and takes out one that is. The order
        // of the list is therefore the order of adding.
        store.toggleFavorite(kInbox);
        store.toggleFavorite(kLocal);
        QCOMPARE(store.favoriteFolders(), (QList<FolderChoice>{kInbox, kLocal}));
        store.toggleFavorite(kInbox);
        QCOMPARE(store.favoriteFolders(), QList<FolderChoice>{kLocal});
        QCOMPARE(changed.count(), 3);

        // A list stored with a folder twice: a toggle takes out the first, a removal every one.
        const QString key = QStringLiteral("mail.favoriteFolders.v1");
        // Seeded as compact JSON bytes, the form the store reads, which puts the double in place
        // without going through any setter.
        const QByteArray twice = Json::compact(FolderChoice::toJsonArray({kInbox, kLocal, kInbox}));
        defaults.seed(key, twice);
        PreferencesStore toggled(defaults);
        toggled.toggleFavorite(kInbox);
        // From inbox, local, inbox only the first entry goes, which leaves local, inbox. The
        // folder is still a favourite after this toggle.
        QCOMPARE(toggled.favoriteFolders(), (QList<FolderChoice>{kLocal, kInbox}));
        // The toggle saved its shortened list under this key, so the double has to be seeded again
        // before removal is tried.
        defaults.seed(key, twice);
        PreferencesStore removed(defaults);
        removed.removeFavorite(kInbox);
        QCOMPARE(removed.favoriteFolders(), QList<FolderChoice>{kLocal});
        QCOMPARE(PreferencesStore(defaults).favoriteFolders(), QList<FolderChoice>{kLocal});
    }

    // Both operations change the list in place: one save and one notification each, also when the
    // folder to remove is not in the list.
    void favourites_inPlaceChangesSaveAndNotifyOnce()
    {
        RecordingDefaults defaults;
        PreferencesStore store(defaults);
        store.toggleFavorite(kLocal);
        // Clears the writes of the constructor and of the first toggle. The spy is made after that
        // toggle too, so both counts start from zero.
        defaults.takeWrites();
        QSignalSpy changed(&store, &PreferencesStore::favoriteFoldersChanged);
        const QStringList oneSave{QStringLiteral("set mail.favoriteFolders.v1")};

        // Nothing is taken out here, yet the list is saved and announced. This differs from
        // setFavoriteFolders(), which stays silent when given an equal list.
        store.removeFavorite(kInbox);
        QCOMPARE(store.favoriteFolders(), QList<FolderChoice>{kLocal});
        QCOMPARE(defaults.takeWrites(), oneSave);
        QCOMPARE(changed.count(), 1);

        // The list becomes empty and is still saved with a "set": the key is kept, not removed.
        store.removeFavorite(kLocal);
        QCOMPARE(defaults.takeWrites(), oneSave);
        QCOMPARE(changed.count(), 2);

        store.toggleFavorite(kInbox);
        QCOMPARE(defaults.takeWrites(), oneSave);
        QCOMPARE(changed.count(), 3);
        QCOMPARE(PreferencesStore(defaults).favoriteFolders(), QList<FolderChoice>{kInbox});
    }

    // The counter is a number with the day it belongs to. Each row gives the stored pair, the
    // count seen on 15 March 2026, and the count after three more analyses.
    void dailyCounter_restartsOnANewLocalDay_data()
    {
        QTest::addColumn<QString>("storedDay");
        QTest::addColumn<qint64>("storedCount");
        QTest::addColumn<int>("today");
        QTest::addColumn<int>("afterRecording");
        const int largest = std::numeric_limits<int>::max();
        // The stored day is over, so its 250 no longer count: today starts at 0 and ends at 3.
        QTest::addRow("yesterday") << QStringLiteral("2026-03-14") << qint64(250) << 0 << 3;
        QTest::addRow("same day") << QStringLiteral("2026-03-15") << qint64(250) << 250 << 253;
        // This means the same date, but the day is compared in its padded form, so it counts as
        // another day and the counter restarts.
        QTest::addRow("other format") << QStringLiteral("2026-3-15") << qint64(250) << 0 << 3;
        // Adding 3 to the largest int would overflow, so the sum has to stop there.
        QTest::addRow("largest count stays largest")
            << QStringLiteral("2026-03-15") << qint64(largest) << largest << largest;
        // The stored count is 4294967301. Cut down to 32 bits it would read as 5, so it must be
        // limited to the largest int before anything is added.
        QTest::addRow("count beyond the int range does not wrap")
            << QStringLiteral("2026-03-15") << (qint64(1) << 32) + 5 << largest << largest;
    }
    void dailyCounter_restartsOnANewLocalDay()
    {
        QFETCH(QString, storedDay);
        QFETCH(qint64, storedCount);
        QFETCH(int, today);
        QFETCH(int, afterRecording);
        RecordingDefaults defaults;
        defaults.seed(QStringLiteral("analysis.countDay.v1"), storedDay);
        defaults.seed(QStringLiteral("analysis.count.v1"), storedCount);
        PreferencesStore store(defaults);
        // Five past midnight in local time. In a time zone ahead of UTC the UTC date is still 14
        // March at that moment, so a counter that went by UTC days would fail there. Passing the
        // time in keeps the test independent of the clock.
        const QDateTime now(QDate(2026, 3, 15), QTime(0, 5));
        QCOMPARE(store.analysesToday(now), today);
        store.recordAnalyses(3, now);
        QCOMPARE(defaults.stringValue(QStringLiteral("analysis.countDay.v1")), QStringLiteral("2026-03-15"));
        // The day and the count are written together, so a count is never left under a day it does
        // not belong to.
        QCOMPARE(defaults.intValue(QStringLiteral("analysis.count.v1")), afterRecording);
        QCOMPARE(store.analysesToday(now), afterRecording);
    }

    // A limit read back is held between 5 and 50: 3 gives 5, 80 gives 50 and 20 stays. A missing
    // limit or one stored as text gives 30.
    void lastRead_clampsTheLimitWhenRead_data()
    {
        QTest::addColumn<QVariant>("limit");
        QTest::addColumn<int>("expected");
        QTest::addRow("absent") << QVariant() << 30;
        QTest::addRow("3") << QVariant(qint64(3)) << 5;
        QTest::addRow("80") << QVariant(qint64(80)) << 50;
        QTest::addRow("20") << QVariant(qint64(20)) << 20;
        QTest::addRow("text") << QVariant(QStringLiteral("20")) << 30;
    }
    void lastRead_clampsTheLimitWhenRead()
    {
        QFETCH(QVariant, limit);
        QFETCH(int, expected);
        RecordingDefaults defaults;
        PreferencesStore store(defaults);
        store.rememberLastRead(kLocal, 7);
        QCOMPARE(defaults.intValue(QStringLiteral("mail.lastReadLimit.v1")), 7);
        // The key is changed behind a store that already exists. The answer below follows the
        // change, so the limit is read from the defaults at each call and not kept in memory.
        if (limit.isValid())
            defaults.seed(QStringLiteral("mail.lastReadLimit.v1"), limit);
        else
            defaults.remove(QStringLiteral("mail.lastReadLimit.v1"));
        // The extra parentheses keep the comma inside the braces from being taken as a separator
        // between macro arguments.
        QCOMPARE(store.lastReadFolder(), (PreferencesStore::LastRead{kLocal, expected}));
    }

    void lastRead_withoutFolderIsNone()
    {
        RecordingDefaults defaults;
        // A limit alone is not enough: without a readable folder there is no last read at all.
        defaults.seed(QStringLiteral("mail.lastReadLimit.v1"), qint64(20));
        PreferencesStore store(defaults);
        QCOMPARE(store.lastReadFolder(), std::nullopt);
        // This folder has an account but no mailbox, so it counts as no folder, and the valid
        // limit next to it does not help.
        defaults.seed(QStringLiteral("mail.lastReadFolder.v1"), QByteArray(R"({"account":"A"})"));
        QCOMPARE(store.lastReadFolder(), std::nullopt);
    }

    void folderCache_roundTrips()
    {
        RecordingDefaults defaults;
        PreferencesStore store(defaults);
        // The second account has an empty name and one mailbox name contains brackets and a slash,
        // which have to come back unchanged.
        const QList<CleanupAccount> accounts{
            {QStringLiteral("Travail"), {QStringLiteral("INBOX"), QStringLiteral("[Gmail]/Tous")}},
            {QString(), {QStringLiteral("Archives")}}};
        store.saveFolders(accounts);
        QCOMPARE(store.cachedFolders(), accounts);
        // An entry with nothing but a name is incomplete. The whole cache then counts as absent,
        // and the result is no value rather than an empty list.
        defaults.seed(QStringLiteral("mailFolders.cache.v1"), QByteArray(R"([{"name":"x"}])"));
        QCOMPARE(store.cachedFolders(), std::nullopt);
    }

    void appearances_identifiersAndLabels_data()
    {
        // The row label doubles as the expected identifier, so only the enumerator and its French
        // label need columns.
        QTest::addColumn<AppAppearance>("appearance");
        QTest::addColumn<QString>("label");
        QTest::addRow("automatic") << AppAppearance::automatic << QStringLiteral("Automatique");
        QTest::addRow("light") << AppAppearance::light << QStringLiteral("Clair");
        QTest::addRow("dark") << AppAppearance::dark << QStringLiteral("Sombre");
    }
    void appearances_identifiersAndLabels()
    {
        QFETCH(AppAppearance, appearance);
        QFETCH(QString, label);
        const QString id = QString::fromLatin1(QTest::currentDataTag());
        QCOMPARE(AppAppearances::id(appearance), id);
        // The identifier must lead back to the same enumerator, otherwise a saved appearance would
        // change on reading.
        QVERIFY(AppAppearances::fromId(id) == appearance);
        QCOMPARE(AppAppearances::label(appearance), label);
        // The place in allCases() must equal the enumerator's number, so reordering one without
        // the other fails here.
        QCOMPARE(AppAppearances::allCases().indexOf(appearance), qsizetype(appearance));
    }

    // Only English and French are expected as results. A first entry of "en", with or without a
    // region, gives "en"; the others, German and an empty list among them, give "fr".
    void displayLanguage_followsTheFirstPreferredLocalisation_data()
    {
        QTest::addColumn<QStringList>("preferred");
        QTest::addColumn<QString>("expected");
        QTest::addRow("en") << QStringList{QStringLiteral("en")} << QStringLiteral("en");
        QTest::addRow("regional English")
            << QStringList{QStringLiteral("en-GB"), QStringLiteral("fr")} << QStringLiteral("en");
        QTest::addRow("German") << QStringList{QStringLiteral("de")} << QStringLiteral("fr");
        QTest::addRow("empty") << QStringList() << QStringLiteral("fr");
        // English comes second and is not used: the first entry decides.
        QTest::addRow("French first")
            << QStringList{QStringLiteral("fr"), QStringLiteral("en")} << QStringLiteral("fr");
    }
    void displayLanguage_followsTheFirstPreferredLocalisation()
    {
        QFETCH(QStringList, preferred);
        QFETCH(QString, expected);
        // Replaces the list for the whole process until cleanup() clears it, so the result does
        // not depend on the language of the machine.
        PreferencesStore::setPreferredLocalizations(preferred);
        QCOMPARE(PreferencesStore::displayLanguage(), expected);
    }

    // The only test that touches the test defaults, so it sees them as first used.
    void testRun_isRecognisedAndUsesSeparateDefaults()
    {
        // CTest sets the marker for every test.
        QVERIFY(PreferencesStore::isRunningTests());

        // The user's settings file, in a configuration folder of this test, holds a value.
        QTemporaryDir config;
        // Value and presence are saved separately, because qgetenv() gives an empty result both
        // for an unset variable and for an empty one.
        const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
        const bool hadConfig = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        // Runs on every way out, including a failed check. It is declared after the temporary
        // folder and so runs before that folder is deleted: the variable never points to a folder
        // that is gone.
        const auto restore = qScopeGuard([&] {
            if (hadConfig)
                qputenv("XDG_CONFIG_HOME", savedConfig);
            else
                qunsetenv("XDG_CONFIG_HOME");
        });
        const QString userFile = SettingsDefaults::standardFilePath();
        // Stops the test before the first write unless the path lies in the temporary folder, so
        // the real settings file is not written to.
        QVERIFY(userFile.startsWith(config.path()));
        SettingsDefaults(userFile).setValue(QStringLiteral("appearance.v1"), QStringLiteral("dark"));
        const QByteArray userBytes = readAll(userFile);

        Defaults& test = PreferencesStore::testDefaults();
        // Repeated calls must return the same object. Stores built from separate calls then see
        // each other's values.
        QCOMPARE(&PreferencesStore::testDefaults(), &test);
        QVERIFY(!test.contains(QStringLiteral("appearance.v1")));
        // Empty when first used: nothing of the user's settings, nothing left by an earlier store (every
        // store writes the schema as it starts).
        QVERIFY(dynamic_cast<InMemoryDefaults*>(&test));
        QVERIFY(!test.contains(QStringLiteral("preferences.schema")));

        {
            // The inner block destroys the store before the checks, so they see the state after
            // its end. The defaults outlive it and keep the values.
            PreferencesStore store(test);
            QCOMPARE(store.appearance(), AppAppearance::automatic);
            store.setAppearance(AppAppearance::light);
            store.setInterfaceLanguage(QStringLiteral("en"));
        }
        QCOMPARE(test.stringValue(QStringLiteral("appearance.v1")), QStringLiteral("light"));
        // Nothing reached the user's settings.
        QCOMPARE(readAll(userFile), userBytes);
        // The folder may hold nothing but the settings file. Hidden entries are listed too, so a
        // stray dot file would also be noticed.
        QCOMPARE(QDir(QFileInfo(userFile).path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QFileInfo(userFile).fileName()});
    }

    // Every value is set away from its default, so a setting lost on the way would show up as the
    // default in the second half.
    void values_surviveARoundTripThroughTheSettingsFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("defaults.json"));
        {
            // The block sets the lifetime: the store goes first, then the defaults it refers to,
            // and only then is the file opened again. The values checked below can therefore come
            // only from the file.
            SettingsDefaults defaults(path);
            PreferencesStore store(defaults);
            store.setAppearance(AppAppearance::light);
            store.toggleFavorite(kLocal);
            store.setOnboardingCompleted(true);
            // 512.5 has an exact binary form, so it can be compared for equality after being
            // written as text.
            store.setFlowListWidth(512.5);
            store.setInterfaceLanguage(QStringLiteral("en"));
            store.setAnalysisDailyLimit(150);
            store.recordAnalyses(4, QDateTime(QDate(2026, 3, 15), QTime(12, 0)));
            store.rememberLastRead(kInbox, 25);
            store.saveFolders({{QStringLiteral("Travail"), {QStringLiteral("INBOX")}}});
            // The AI and category stores reached through the preferences store write to the same
            // defaults, so their settings end up in the same file.
            store.ai()->setDefaultTone(ReplyTone::brief);
            store.ai()->setModel(QStringLiteral("gpt-5.5"), AIProviderKind::openAI);
            store.categories()->setDestination(QStringLiteral("Compta"), QStringLiteral("Factures"),
                                               QString());
        }
        SettingsDefaults defaults(path);
        PreferencesStore store(defaults);
        QCOMPARE(store.appearance(), AppAppearance::light);
        QCOMPARE(store.favoriteFolders(), QList<FolderChoice>{kLocal});
        QVERIFY(store.onboardingCompleted());
        QCOMPARE(store.flowListWidth(), 512.5);
        QCOMPARE(store.interfaceLanguage(), QStringLiteral("en"));
        // The second store writes this list as it starts, from the language it has just read, so
        // the check covers that derivation as well.
        QCOMPARE(defaults.value(QStringLiteral("AppleLanguages")),
                 QVariant(QStringList{QStringLiteral("en")}));
        QCOMPARE(store.analysisDailyLimit(), 150);
        // Recorded at 12:00 and read at 23:00 on the same local day, so the 4 analyses still
        // count.
        QCOMPARE(store.analysesToday(QDateTime(QDate(2026, 3, 15), QTime(23, 0))), 4);
        QCOMPARE(store.lastReadFolder(), (PreferencesStore::LastRead{kInbox, 25}));
        QVERIFY(store.cachedFolders().has_value());
        QCOMPARE(store.ai()->defaultTone(), ReplyTone::brief);
        QCOMPARE(store.ai()->selectedModels().value(AIProviderKind::openAI), QStringLiteral("gpt-5.5"));
        QCOMPARE(store.categories()->destination(QStringLiteral("Factures"), QString()),
                 QStringLiteral("Compta"));
        QCOMPARE(defaults.intValue(QStringLiteral("preferences.schema")), 1);
    }
};

QTEST_GUILESS_MAIN(TestPreferencesStore)
#include "tst_PreferencesStore.moc"
