#include "App/AppState.h"
#include "App/RootView.h"
#include "Features/Assistant/AssistantModel.h"
#include "Features/Assistant/AssistantView.h"

// The composition root of the main window's screens and sheets: each screen or sheet built elsewhere
// is wired here with one builder.

namespace Corvelle {

RootView::Parts RootView::standardParts(AppState& state)
{
    Q_UNUSED(state);
    Parts parts;
    parts.makeAssistantScreen = [](AppState& s) -> QWidget* {
        return new AssistantView(&s.assistantModel(), s.assistantContext());
    };
    return parts;
}

} // namespace Corvelle
