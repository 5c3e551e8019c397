#pragma once

#include "Core/Mail/CleanupAccount.h"
#include "Core/Models/CategoryStore.h"
#include "Core/Persistence/AISettingsStore.h"
#include "Core/Persistence/Defaults.h"
#include "Core/Persistence/FolderChoice.h"

#include <QDateTime>
#include <QObject>
#include <optional>

namespace Corvelle {

enum class AppAppearance
{
    automatic,
    light,
    dark
};

namespace AppAppearances {
const QList<AppAppearance>& allCases();
QString id(AppAppearance appearance); // "automatic", "light", "dark"
std::optional<AppAppearance> fromId(const QString& id);
// "Automatique", "Clair", "Sombre", looked up in the translation table.
QString label(AppAppearance appearance);
} // namespace AppAppearances

// The user's settings other than the AI ones, kept in the user defaults, plus the two stores that
// live in the same defaults (`ai()`, `categories()`). One instance per process; main thread only.
//
// Observed properties are read once at construction. Every set writes its key at once, also for an
// equal value; observers hear only of changes. Nothing is validated on write. No operation fails:
// unreadable data falls back to the defaults.
class PreferencesStore final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(
        Corvelle::AppAppearance appearance READ appearance WRITE setAppearance NOTIFY appearanceChanged)
    Q_PROPERTY(QList<Corvelle::FolderChoice> favoriteFolders READ favoriteFolders WRITE setFavoriteFolders
                   NOTIFY favoriteFoldersChanged)
    Q_PROPERTY(bool onboardingCompleted READ onboardingCompleted WRITE setOnboardingCompleted NOTIFY
                   onboardingCompletedChanged)
    Q_PROPERTY(double flowListWidth READ flowListWidth WRITE setFlowListWidth NOTIFY flowListWidthChanged)
    Q_PROPERTY(std::optional<QString> interfaceLanguage READ interfaceLanguage WRITE setInterfaceLanguage
                   NOTIFY interfaceLanguageChanged)
    Q_PROPERTY(int analysisDailyLimit READ analysisDailyLimit WRITE setAnalysisDailyLimit NOTIFY
                   analysisDailyLimitChanged)

public:
    struct LastRead
    {
        FolderChoice folder;
        int limit = 30; // clamped to 5...50 when read
        bool operator==(const LastRead&) const = default;
    };

    // Builds both sub-stores, reads every member, rewrites the interface language (and the language
    // list in line with it) and brings "preferences.schema" up to 1. `defaults` must outlive the store.
    explicit PreferencesStore(Defaults& defaults, QObject* parent = nullptr);

    Defaults& defaults() const { return m_defaults; }
    AISettingsStore* ai() const { return m_ai; }
    CategoryStore* categories() const { return m_categories; }

    AppAppearance appearance() const { return m_appearance; }
    void setAppearance(AppAppearance appearance);
    const QList<FolderChoice>& favoriteFolders() const { return m_favoriteFolders; }
    // Saves the whole list.
    void setFavoriteFolders(const QList<FolderChoice>& folders);
    bool onboardingCompleted() const { return m_onboardingCompleted; }
    void setOnboardingCompleted(bool completed);
    double flowListWidth() const { return m_flowListWidth; }
    void setFlowListWidth(double width);
    // None follows the system.
    std::optional<QString> interfaceLanguage() const { return m_interfaceLanguage; }
    void setInterfaceLanguage(const std::optional<QString>& language);
    int analysisDailyLimit() const { return m_analysisDailyLimit; }
    void setAnalysisDailyLimit(int limit);

    // Analyses counted for the local calendar day of `now`.
    int analysesToday(const QDateTime& now) const;
    void recordAnalyses(int count, const QDateTime& now);
    // Gives back one analysis counted at `countedAt` (a call that never reached its provider): only
    // while that day is still the one counted, and never below zero.
    void withdrawAnalysis(const QDateTime& countedAt);

    // Both change the list in place: they save it and notify once, also when `removeFavorite` finds
    // nothing to remove (assigning the whole list notifies only on a change).
    // Removes the first equal entry, or appends the folder; then saves.
    void toggleFavorite(const FolderChoice& folder);
    // Removes every equal entry; then saves.
    void removeFavorite(const FolderChoice& folder);

    std::optional<QList<CleanupAccount>> cachedFolders() const;
    void saveFolders(const QList<CleanupAccount>& accounts);

    void rememberLastRead(const FolderChoice& folder, int limit);
    std::optional<LastRead> lastReadFolder() const;
    // The next launch stays on the demonstration.
    void forgetLastRead();

    // "en" when the first preferred localisation begins with "en", otherwise "fr". Read anew on every call.
    static QString displayLanguage();
    // The preferred localisations of the application, best first. By default the system's interface
    // languages that have a localisation ("en…" or "fr…"), else ["fr"]; the start-up sets them from
    // the stored interface language before the first window.
    static QStringList preferredLocalizations();
    // The system's interface languages that have a localisation ("en…" or "fr…"), else ["fr"].
    static QStringList systemLocalizations();
    static void setPreferredLocalizations(const std::optional<QStringList>& localizations);

    // True when the environment has "XCTestConfigurationFilePath" (the test-run marker).
    static bool isRunningTests();
    // The defaults the start-up uses under tests: a process-wide store, empty when first used.
    static Defaults& testDefaults();

    // "%04d-%02d-%02d" of the local calendar day of `date`.
    static QString dayKey(const QDateTime& date);

Q_SIGNALS:
    void appearanceChanged();
    void favoriteFoldersChanged();
    void onboardingCompletedChanged();
    void flowListWidthChanged();
    void interfaceLanguageChanged();
    void analysisDailyLimitChanged();

private:
    void saveFavorites();

    Defaults& m_defaults;
    AISettingsStore* m_ai = nullptr;
    CategoryStore* m_categories = nullptr;
    AppAppearance m_appearance = AppAppearance::automatic;
    QList<FolderChoice> m_favoriteFolders;
    bool m_onboardingCompleted = false;
    double m_flowListWidth = 420.0;
    std::optional<QString> m_interfaceLanguage;
    int m_analysisDailyLimit = 300;
};

} // namespace Corvelle
