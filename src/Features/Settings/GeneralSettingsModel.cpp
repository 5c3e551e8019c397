/*
 * Applies the rules of the general settings between the page, the preferences store and the
 * callbacks handed in as services. User choices go through a check here and then into the store or
 * a callback. The constructor fills in the clock and the display language, while the other
 * callbacks may stay unset and are tested at each use. Signals are emitted only for the update
 * flag and the relaunch error, as stored preferences announce their own changes.
 */
#include "Features/Settings/GeneralSettingsModel.h"

#include <QCoreApplication>
#include <algorithm>

namespace Corvelle {

// The two defaults let showsRelaunchRow() and analysesToday() call their functions without testing
// them first.
GeneralSettingsModel::GeneralSettingsModel(PreferencesStore& preferences, Services services, QObject* parent)
    : QObject(parent), m_preferences(&preferences), m_services(std::move(services))
{
    if (!m_services.now)
        m_services.now = [] { return QDateTime::currentDateTime(); };
    if (!m_services.displayLanguage)
        m_services.displayLanguage = &PreferencesStore::displayLanguage;
}

QList<GeneralSettingsModel::LanguageChoice> GeneralSettingsModel::languageChoices()
{
    return {
        {tr("Langue de macOS"), std::nullopt},
        {tr("Français"), QStringLiteral("fr")},
        {tr("English"), QStringLiteral("en")},
    };
}

// Compares optionals, so no stored code matches the macOS entry at index 0. "fr" gives 1, and a
// code such as "de" gives -1.
int GeneralSettingsModel::languageIndex(const std::optional<QString>& code)
{
    const QList<LanguageChoice> choices = languageChoices();
    for (int i = 0; i < choices.size(); ++i) {
        if (choices.at(i).code == code)
            return i;
    }
    return -1;
}

// Without a stored code the interface follows macOS and the row stays hidden; the first test also
// protects the dereference.
bool GeneralSettingsModel::showsRelaunchRow() const
{
    const std::optional<QString> language = m_preferences->interfaceLanguage();
    return language.has_value() && *language != m_services.displayLanguage();
}

// An index outside the list, such as -1 for no selection, writes nothing.
void GeneralSettingsModel::chooseLanguage(int index)
{
    const QList<LanguageChoice> choices = languageChoices();
    if (index >= 0 && index < choices.size())
        m_preferences->setInterfaceLanguage(choices.at(index).code);
}

// The clamp also brings outside values back into range: 100 up gives 150, 75 down gives 50, and
// 2500 down gives 2000. A stored 30 goes up to 80 but has no step down. A direction of 0 gives
// none.
std::optional<int> GeneralSettingsModel::stepped(int value, int direction)
{
    if (direction > 0 && value < maximumLimit)
        return std::clamp(value + limitStep, minimumLimit, maximumLimit);
    if (direction < 0 && value > minimumLimit)
        return std::clamp(value - limitStep, minimumLimit, maximumLimit);
    return std::nullopt;
}

void GeneralSettingsModel::stepLimit(int direction)
{
    if (const std::optional<int> next = stepped(m_preferences->analysisDailyLimit(), direction))
        m_preferences->setAnalysisDailyLimit(*next);
}

int GeneralSettingsModel::analysesToday() const
{
    return m_preferences->analysesToday(m_services.now());
}

bool GeneralSettingsModel::automaticallyChecks() const
{
    return m_services.automaticallyChecks && m_services.automaticallyChecks();
}

// The flag is read again after the call because the callback decides what it becomes; the signal
// goes out only if it really changed.
void GeneralSettingsModel::setAutomaticallyChecks(bool checks)
{
    if (!m_services.hasUpdateController || !m_services.setAutomaticallyChecks)
        return;
    const bool before = automaticallyChecks();
    m_services.setAutomaticallyChecks(checks);
    if (automaticallyChecks() != before)
        Q_EMIT automaticallyChecksChanged();
}

void GeneralSettingsModel::checkForUpdates()
{
    if (m_services.hasUpdateController && m_services.checkForUpdates)
        m_services.checkForUpdates();
}

QString GeneralSettingsModel::favoriteNote(const FolderChoice& folder)
{
    // Shown as it is, like the account names it stands beside.
    return folder.account.isEmpty() ? QStringLiteral("Sur mon Mac") : folder.account;
}

void GeneralSettingsModel::removeFavorite(const FolderChoice& folder)
{
    m_preferences->removeFavorite(folder);
}

// An unset callback counts as a failure. A relaunch that succeeds or is refused clears an earlier
// error, and the signal is emitted only when the text changes, so repeating the same failure emits
// it once.
void GeneralSettingsModel::relaunch()
{
    const RelaunchOutcome outcome = m_services.relaunch ? m_services.relaunch() : RelaunchOutcome::failed;
    // A refused relaunch was explained by the quit guard's alert; only a failure stays on the row.
    const QString error = outcome == RelaunchOutcome::failed ? m_services.relaunchFailureText : QString();
    if (error != m_relaunchError) {
        m_relaunchError = error;
        Q_EMIT relaunchErrorChanged();
    }
}

} // namespace Corvelle
