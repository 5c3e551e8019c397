#pragma once

#include "Core/Persistence/FolderChoice.h"
#include "Core/Persistence/PreferencesStore.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

namespace Corvelle {

// The rules of the general settings page over the preferences and what the application hands in
// (relaunch, updater, version). Every control writes straight into the store; this model stores
// nothing of its own but the outcome of the last relaunch. Nothing here ever writes a value the
// user did not choose: a stored daily limit outside 50…2000 or an unknown language code stays as
// written until the user changes it. Main thread only; the store must outlive the model.
class GeneralSettingsModel final : public QObject
{
    Q_OBJECT

public:
    enum class RelaunchOutcome
    {
        relaunched, // the new instance started; this one is quitting
        refused,    // the quit guard refused (its alert said why); nothing was started
        failed      // the new instance could not be started; this one keeps running
    };

    struct Services
    {
        // Starts a new instance and quits this one, asking the quit guard first. Unset: fails.
        std::function<RelaunchOutcome()> relaunch;
        QString relaunchFailureText;
        // The self-update wrapper: whether its controller exists, and its automatic-check flag.
        bool hasUpdateController = false;
        std::function<bool()> automaticallyChecks;
        std::function<void(bool)> setAutomaticallyChecks;
        std::function<void()> checkForUpdates;
        // "V." and the running version, shown as it is.
        QString versionLabel;
        // Unset: the current time and PreferencesStore::displayLanguage().
        std::function<QDateTime()> now;
        std::function<QString()> displayLanguage;
    };

    GeneralSettingsModel(PreferencesStore& preferences, Services services, QObject* parent = nullptr);

    PreferencesStore& preferences() const { return *m_preferences; }

    // --- language
    struct LanguageChoice
    {
        QString label; // in the interface language
        std::optional<QString> code;
    };
    // "Langue de macOS" (none), "Français" ("fr"), "English" ("en").
    static QList<LanguageChoice> languageChoices();
    // The choice showing `code`; -1 for a code no choice has (the picker then shows none).
    static int languageIndex(const std::optional<QString>& code);
    // A code is stored and differs from the language on screen.
    bool showsRelaunchRow() const;
    void chooseLanguage(int index);

    // --- daily limit: 50 to 2000 by 50
    static constexpr int minimumLimit = 50;
    static constexpr int maximumLimit = 2000;
    static constexpr int limitStep = 50;
    // The value one step up (+1) or down (-1), kept within the range; none when `value` is already at
    // or past that end.
    static std::optional<int> stepped(int value, int direction);
    void stepLimit(int direction);

    int analysesToday() const;

    // --- updates
    bool hasUpdateController() const { return m_services.hasUpdateController; }
    bool automaticallyChecks() const;
    void setAutomaticallyChecks(bool checks);
    void checkForUpdates();
    QString versionLabel() const { return m_services.versionLabel; }
    // The wrapper's flag changed elsewhere (wired by the composition root).
    void updaterChanged() { Q_EMIT automaticallyChecksChanged(); }

    // --- favourites
    // The account, or "Sur mon Mac" for the local folders, as they are.
    static QString favoriteNote(const FolderChoice& folder);
    void removeFavorite(const FolderChoice& folder);

    // --- relaunch
    void relaunch();
    // The failure of the last relaunch; empty when it did not fail.
    QString relaunchError() const { return m_relaunchError; }

Q_SIGNALS:
    void automaticallyChecksChanged();
    void relaunchErrorChanged();

private:
    QPointer<PreferencesStore> m_preferences;
    Services m_services;
    QString m_relaunchError;
};

} // namespace Corvelle
