#include "App/DiagnosticsPage.h"

#include "App/AppState.h"
#include "Features/Settings/MailDiagnosticsView.h"

namespace Corvelle {

QWidget* makeDiagnosticsPage(AppState& state)
{
    return new MailDiagnosticsView(state.mail(), state.cleanup());
}

} // namespace Corvelle
