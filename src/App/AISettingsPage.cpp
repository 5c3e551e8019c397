#include "App/AISettingsPage.h"

#include "App/AppState.h"
#include "Core/Persistence/PreferencesStore.h"
#include "Features/Settings/AISettingsView.h"

namespace Corvelle {

QWidget* makeAISettingsPage(AppState& state)
{
    return new AISettingsView(state.ai(), *state.preferences().ai());
}

} // namespace Corvelle
