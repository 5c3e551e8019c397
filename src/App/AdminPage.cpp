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
    auto* model = new AdminModel(ctx);
    auto* page = new AdminView(model);
    // Built for this opening of the page and gone with it; the benchmark run is the bench's, not its.
    model->setParent(page);
    return page;
}

} // namespace Corvelle
