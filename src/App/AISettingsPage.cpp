/*
 * Builds the AI settings page, handing the one settings store held by the state's preferences to
 * both the view and its provider sections.
 */
#include "App/AISettingsPage.h"

#include "App/AppState.h"
#include "Core/Persistence/PreferencesStore.h"
#include "Features/Settings/AISettingsView.h"
#include "Features/Settings/ProviderSectionModel.h"

namespace Corvelle {

QWidget* makeAISettingsPage(AppState& state)
{
    AISettingsStore& settings = *state.preferences().ai();
    return new AISettingsView(settings, ProviderSectionModel::makeAll(state.ai(), &settings));
}

} // namespace Corvelle
