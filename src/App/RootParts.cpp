#include "App/AppState.h"
#include "App/RootView.h"
#include "Features/Flow/AnalysisConsentSheet.h"
#include "Features/Flow/AnalysisModel.h"
#include "Features/Flow/FlowModel.h"
#include "Features/Flow/MailReadModel.h"
#include "Features/Flow/MailReadSheet.h"
#include "Features/Flow/MailReadStatusBar.h"
#include "Features/Flow/ReviewSheet.h"
#include "Features/Assistant/AssistantModel.h"
#include "Features/Assistant/AssistantView.h"
#include "Features/Onboarding/OnboardingView.h"

// The composition root of the main window's screens and sheets: each screen or sheet built elsewhere
// is wired here with one builder.

namespace Corvelle {

namespace {

// The flow's operations take a context built afresh each time; once the state is gone it is empty.
std::function<FlowContext()> contextOf(AppState& state)
{
    QPointer<AppState> owner(&state);
    return [owner] { return owner ? owner->flowContext() : FlowContext{}; };
}

QDialog* makeOnboardingSheet(AppState& state, QWidget* parent)
{
    OnboardingView::Services services{&state.mail(), state.ai(), &state.preferences()};
    return new OnboardingView(std::move(services), parent);
}

} // namespace

RootView::Parts RootView::standardParts(AppState& state)
{
    Parts parts;
    QPointer<AppState> owner(&state);

    parts.flow.makeReviewSheet = [owner](QWidget* parent) -> QDialog* {
        return owner ? new ReviewSheet(&owner->flowModel(), parent) : nullptr;
    };
    // The status bar over the list; the consent sheet, which the analysis request opens, is presented
    // over the same window.
    parts.flow.makeStatusBar = [owner](QWidget* parent) -> QWidget* {
        if (!owner)
            return nullptr;
        const std::function<FlowContext()> context = contextOf(*owner);
        MailReadStatusBar::Actions actions;
        actions.context = context;
        actions.reread = [owner] {
            if (owner)
                owner->mailReadModel().reread(owner->flowContext());
        };
        actions.openSettings = [owner] {
            if (owner)
                owner->setShowsSettings(true);
        };
        auto* bar = new MailReadStatusBar(&owner->flowModel(), &owner->mailReadModel(),
                                          &owner->analysisModel(), std::move(actions), parent);
        AnalysisConsentSheet::attach(&owner->analysisModel(), context, bar);
        return bar;
    };

    parts.makeReadSheet = [](AppState& state, QWidget* parent) -> QDialog* {
        return new MailReadSheet(&state.mailReadModel(), &state.preferences(), contextOf(state), parent);
    };
    parts.makeAssistantScreen = [](AppState& s) -> QWidget* {
        return new AssistantView(&s.assistantModel(), s.assistantContext());
    };
    parts.makeOnboardingSheet = makeOnboardingSheet;
    return parts;
}

} // namespace Corvelle
