#include "App/AdminPage.h"

#include "App/AppState.h"
#include "Features/Settings/AdminView.h"

namespace Corvelle {

QWidget* makeAdminPage(AppState& state)
{
    AdminContext ctx;
    ctx.ai = &state.ai();
    ctx.analysis = &state.analysisModel();
    ctx.preferences = &state.preferences();
    ctx.cache = &state.analysisCache();
    ctx.bench = &state.bench();
    return new AdminView(ctx);
}

} // namespace Corvelle
