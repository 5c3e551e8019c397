#include "App/DiagnosticsPage.h"

#include "App/AppState.h"
#include "Features/Settings/MailDiagnosticsView.h"

namespace Corvelle {

QWidget* makeDiagnosticsPage(AppState& state)
{
    auto* model = new MailDiagnosticsModel(state.mail(), state.cleanup());
    auto* page = new MailDiagnosticsView(model);
    // Built for this opening of the pane and gone with it (its slot stops a timing under way).
    model->setParent(page);
    return page;
}

} // namespace Corvelle
