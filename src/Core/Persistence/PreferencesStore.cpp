/*
 * Holds the user's preferences in memory over a Defaults store, read at construction with a
 * fallback for a missing or undecodable value. A setter updates its field, writes the key even
 * when the value is equal, and signals only a real change. The analysis counter, the folder cache
 * and the last-read folder go straight to the store at each call. The display language comes from
 * a separate process-wide list behind a mutex, which storing an interface language does not alter.
 */
#include "Core/Persistence/PreferencesStore.h"

#include "Core/Support/Json.h"

#include <QCoreApplication>
#include <QLocale>
#include <algorithm>
#include <limits>
#include <mutex>

namespace Corvelle {

namespace {

const QString kAppearance = QStringLiteral("appearance.v1");
const QString kFavorites = QStringLiteral("mail.favoriteFolders.v1");
const QString kOnboarding = QStringLiteral("onboarding.completed.v1");
const QString kListWidth = QStringLiteral("flow.listWidth");
const QString kLanguage = QStringLiteral("interface.language.v1");
const QString kDailyLimit = QStringLiteral("analysis.dailyLimit.v1");
const QString kCountDay = QStringLiteral("analysis.countDay.v1");
const QString kCount = QStringLiteral("analysis.count.v1");
const QString kFolderCache = QStringLiteral("mailFolders.cache.v1");
const QString kLastReadFolder = QStringLiteral("mail.lastReadFolder.v1");
const QString kLastReadLimit = QStringLiteral("mail.lastReadLimit.v1");
const QString kAppleLanguages = QStringLiteral("AppleLanguages");
const QString kSchema = QStringLiteral("preferences.schema");

std::mutex g_localizationsLock;
// Guarded by g_localizationsLock. nullopt means that the system's languages apply, which is not
// the same as an empty list: that one is returned as it is.
std::optional<QStringList> g_localizations;

// A stored integer is 64-bit; the limit and the counter are ints. One beyond their range holds at its
// end instead of wrapping (a wrapped count could fall back under the limit, and adding to the largest
// one would overflow).
int saturated(qint64 value)
{
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Folds a missing key and bytes that do not parse into one nullopt, so that callers test a single
// result.
std::optional<QJsonDocument> parsed(const std::optional<QByteArray>& data)
{
    return data ? Json::parseDocument(*data) : std::nullopt;
}

} // namespace

namespace AppAppearances {

// fromId() searches this list, so a new appearance must be added here as well as in id() and
// label(), or its stored id would not be recognised.
const QList<AppAppearance>& allCases()
{
    static const QList<AppAppearance> cases{AppAppearance::automatic, AppAppearance::light,
                                            AppAppearance::dark};
    return cases;
}

// These texts are what is stored under "appearance.v1": after a rename, the old stored value is
// unknown and the constructor falls back to automatic.
QString id(AppAppearance appearance)
{
    switch (appearance) {
    case AppAppearance::automatic:
        return QStringLiteral("automatic");
    case AppAppearance::light:
        return QStringLiteral("light");
    case AppAppearance::dark:
        return QStringLiteral("dark");
    }
    return {};
}

std::optional<AppAppearance> fromId(const QString& value)
{
    for (AppAppearance appearance : allCases()) {
        if (id(appearance) == value)
            return appearance;
    }
    return std::nullopt;
}

// The French text is itself the lookup key; translate() returns it unchanged when no installed
// table has an entry for it.
QString label(AppAppearance appearance)
{
    switch (appearance) {
    case AppAppearance::automatic:
        return QCoreApplication::translate("AppAppearance", "Automatique");
    case AppAppearance::light:
        return QCoreApplication::translate("AppAppearance", "Clair");
    case AppAppearance::dark:
        return QCoreApplication::translate("AppAppearance", "Sombre");
    }
    return {};
}

} // namespace AppAppearances

// Most fields are filled directly rather than through their setters, so loading them neither
// rewrites their keys nor emits their signals.
PreferencesStore::PreferencesStore(Defaults& defaults, QObject* parent)
    : QObject(parent), m_defaults(defaults)
{
    m_ai = new AISettingsStore(m_defaults, this);
    m_categories = new CategoryStore(m_defaults, this);

    m_appearance = AppAppearances::fromId(m_defaults.stringValue(kAppearance).value_or(QString()))
                       .value_or(AppAppearance::automatic);

    // All or nothing: one element that does not decode empties the whole list in memory, while the
    // stored bytes stay until the next save of favourites.
    if (const auto doc = parsed(m_defaults.bytesValue(kFavorites)); doc && doc->isArray())
        m_favoriteFolders = FolderChoice::fromJsonArray(doc->array()).value_or(QList<FolderChoice>());

    m_onboardingCompleted = m_defaults.boolValue(kOnboarding).value_or(false);
    m_flowListWidth = m_defaults.doubleValue(kListWidth).value_or(420.0);
    m_analysisDailyLimit = saturated(m_defaults.intValue(kDailyLimit).value_or(300));

    // Through the setter on purpose: the key is rewritten and the language list brought in line at
    // every start.
    setInterfaceLanguage(m_defaults.stringValue(kLanguage));

    // Marks a store whose schema number is missing, not an integer or below 1; a higher number is
    // left alone.
    if (m_defaults.intValue(kSchema).value_or(0) < 1)
        m_defaults.setValue(kSchema, 1);
}

void PreferencesStore::setAppearance(AppAppearance appearance)
{
    if (m_defaults.assign(m_appearance, appearance, kAppearance, AppAppearances::id(appearance)))
        Q_EMIT appearanceChanged();
}

void PreferencesStore::setFavoriteFolders(const QList<FolderChoice>& folders)
{
    // Compared before the field is overwritten. The save precedes the signal, so a listener that
    // reads the store finds the new list.
    const bool changed = folders != m_favoriteFolders;
    m_favoriteFolders = folders;
    saveFavorites();
    if (changed)
        Q_EMIT favoriteFoldersChanged();
}

void PreferencesStore::setOnboardingCompleted(bool completed)
{
    if (m_defaults.assign(m_onboardingCompleted, completed, kOnboarding, completed))
        Q_EMIT onboardingCompletedChanged();
}

void PreferencesStore::setFlowListWidth(double width)
{
    if (m_defaults.assign(m_flowListWidth, width, kListWidth, width))
        Q_EMIT flowListWidthChanged();
}

// No language means that both keys are removed, not stored empty, which hands the choice back to
// the system. Only the stored choice changes here: displayLanguage() goes on following the list
// given to setPreferredLocalizations().
void PreferencesStore::setInterfaceLanguage(const std::optional<QString>& language)
{
    const bool changed = language != m_interfaceLanguage;
    m_interfaceLanguage = language;
    if (language) {
        m_defaults.setValue(kLanguage, *language);
        m_defaults.setValue(kAppleLanguages, QStringList{*language});
    } else {
        m_defaults.remove(kLanguage);
        m_defaults.remove(kAppleLanguages);
    }
    if (changed)
        Q_EMIT interfaceLanguageChanged();
}

void PreferencesStore::setAnalysisDailyLimit(int limit)
{
    if (m_defaults.assign(m_analysisDailyLimit, limit, kDailyLimit, limit))
        Q_EMIT analysisDailyLimitChanged();
}

// The counter is valid only for the day stored beside it. Another day, or none, reads as 0 without
// any write, so no reset is needed at midnight.
int PreferencesStore::analysesToday(const QDateTime& now) const
{
    if (m_defaults.stringValue(kCountDay) != dayKey(now))
        return 0;
    return saturated(m_defaults.intValue(kCount).value_or(0));
}

// Continues today's count or starts a new day from 0: with 12 stored for yesterday, recording 3
// stores today's key and 3.
void PreferencesStore::recordAnalyses(int count, const QDateTime& now)
{
    // Added in 64 bits and then narrowed: 2147483647 plus 1 stays at 2147483647.
    const int total = saturated(qint64(analysesToday(now)) + count);
    m_defaults.setValue(kCountDay, dayKey(now));
    m_defaults.setValue(kCount, total);
}

// Takes back one analysis from the day it was counted on. Once the counter has moved to another
// day, analysesToday() gives 0 for `countedAt` and nothing is written, so a late withdrawal does
// not lower the new day's count; nor can the count fall below zero.
void PreferencesStore::withdrawAnalysis(const QDateTime& countedAt)
{
    const int counted = analysesToday(countedAt);
    if (counted > 0)
        m_defaults.setValue(kCount, counted - 1);
}

// Folders match on both account and mailbox. One is either removed or added, so the list has
// changed in both cases and the signal needs no test.
void PreferencesStore::toggleFavorite(const FolderChoice& folder)
{
    const qsizetype index = m_favoriteFolders.indexOf(folder);
    if (index >= 0)
        m_favoriteFolders.removeAt(index);
    else
        m_favoriteFolders.append(folder);
    saveFavorites();
    Q_EMIT favoriteFoldersChanged();
}

void PreferencesStore::removeFavorite(const FolderChoice& folder)
{
    // An in-place change of the observed list: saved and announced even when nothing was removed.
    m_favoriteFolders.removeAll(folder);
    saveFavorites();
    Q_EMIT favoriteFoldersChanged();
}

// Rewrites the whole list and emits nothing: the callers signal, after the save.
void PreferencesStore::saveFavorites()
{
    m_defaults.setValue(kFavorites, Json::compact(FolderChoice::toJsonArray(m_favoriteFolders)));
}

std::optional<QList<CleanupAccount>> PreferencesStore::cachedFolders() const
{
    const auto doc = parsed(m_defaults.bytesValue(kFolderCache));
    if (!doc || !doc->isArray())
        return std::nullopt;
    return CleanupAccount::fromJsonArray(doc->array());
}

void PreferencesStore::saveFolders(const QList<CleanupAccount>& accounts)
{
    m_defaults.setValue(kFolderCache, Json::compact(CleanupAccount::toJsonArray(accounts)));
}

// Folder and limit are separate keys; lastReadFolder() needs the first, and replaces a missing
// limit by its default.
void PreferencesStore::rememberLastRead(const FolderChoice& folder, int limit)
{
    m_defaults.setValue(kLastReadFolder, Json::compact(folder.toJson()));
    m_defaults.setValue(kLastReadLimit, limit);
}

void PreferencesStore::forgetLastRead()
{
    m_defaults.remove(kLastReadFolder);
    m_defaults.remove(kLastReadLimit);
}

std::optional<PreferencesStore::LastRead> PreferencesStore::lastReadFolder() const
{
    const auto doc = parsed(m_defaults.bytesValue(kLastReadFolder));
    if (!doc || !doc->isObject())
        return std::nullopt;
    const auto folder = FolderChoice::fromJson(doc->object());
    if (!folder)
        return std::nullopt;
    // Clamped while still 64-bit, so the narrowing below cannot wrap: a stored 200 gives 50, 1
    // gives 5, and no stored limit gives 30.
    const qint64 limit = std::clamp<qint64>(m_defaults.intValue(kLastReadLimit).value_or(30), 5, 50);
    return LastRead{*folder, static_cast<int>(limit)};
}

// Only the first preference counts: ["en-GB", "fr"] gives "en", while ["fr", "en"] and an empty
// list give "fr".
QString PreferencesStore::displayLanguage()
{
    const QStringList preferred = preferredLocalizations();
    if (!preferred.isEmpty() && preferred.first().startsWith(QStringLiteral("en")))
        return QStringLiteral("en");
    return QStringLiteral("fr");
}

QStringList PreferencesStore::preferredLocalizations()
{
    {
        // Held only while the list is copied; the system is asked after the lock is released.
        std::lock_guard lock(g_localizationsLock);
        if (g_localizations)
            return *g_localizations;
    }
    return systemLocalizations();
}

// Keeps the system's order and its full codes, such as "en-GB". The French fallback means that the
// result has at least one element.
QStringList PreferencesStore::systemLocalizations()
{
    QStringList result;
    for (const QString& language : QLocale::system().uiLanguages()) {
        if (language.startsWith(QStringLiteral("en")) || language.startsWith(QStringLiteral("fr")))
            result.append(language);
    }
    if (result.isEmpty())
        result.append(QStringLiteral("fr"));
    return result;
}

// nullopt drops the override, and preferredLocalizations() follows the system again.
void PreferencesStore::setPreferredLocalizations(const std::optional<QStringList>& localizations)
{
    std::lock_guard lock(g_localizationsLock);
    g_localizations = localizations;
}

bool PreferencesStore::isRunningTests()
{
    // The variable's presence is enough, even with an empty value.
    return qEnvironmentVariableIsSet("XCTestConfigurationFilePath");
}

Defaults& PreferencesStore::testDefaults()
{
    // Stands in for the ".tests" defaults suite, which is wiped once per process: a store that lives
    // in memory starts empty in every process and never touches the user's settings.
    static InMemoryDefaults defaults;
    return defaults;
}

// The day in local time, so the analysis counter turns over at the user's midnight. Month 3 and
// day 7 print as 03 and 07; the key is compared as text, so changing this format would make the
// stored day unmatched and the count read 0.
QString PreferencesStore::dayKey(const QDateTime& date)
{
    const QDate day = date.toLocalTime().date();
    return QString::asprintf("%04d-%02d-%02d", day.year(), day.month(), day.day());
}

} // namespace Corvelle
