#include "App/AISettingsPage.h"
#include "App/AdminPage.h"
#include "App/AppInfo.h"
#include "App/AppRelauncher.h"
#include "App/AppState.h"
#include "App/AppUpdater.h"
#include "App/DiagnosticsPage.h"
#include "App/RootView.h"
#include "Core/Persistence/PreferencesStore.h"
#include "Features/Assistant/AssistantModel.h"
#include "Features/Assistant/AssistantView.h"
#include "Features/Cleanup/CleanupModel.h"
#include "Features/Cleanup/CleanupView.h"
#include "Features/Credits/CreditsView.h"
#include "Features/Flow/AnalysisConsentSheet.h"
#include "Features/Flow/AnalysisModel.h"
#include "Features/Flow/FlowModel.h"
#include "Features/Flow/MailReadModel.h"
#include "Features/Flow/MailReadSheet.h"
#include "Features/Flow/MailReadStatusBar.h"
#include "Features/Flow/ReviewSheet.h"
#include "Features/Onboarding/OnboardingView.h"
#include "Features/Settings/GeneralSettingsView.h"
#include "Features/Settings/SettingsPanel.h"

#include <QCoreApplication>
#include <QDialog>
#include <QListView>
#include <QPointer>
#include <QVBoxLayout>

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

GeneralSettingsModel::RelaunchOutcome relaunch()
{
    switch (AppRelauncher::relaunchProcess()) {
    case AppRelauncher::Outcome::relaunched:
        return GeneralSettingsModel::RelaunchOutcome::relaunched;
    case AppRelauncher::Outcome::refused:
        return GeneralSettingsModel::RelaunchOutcome::refused;
    case AppRelauncher::Outcome::failed:
        break;
    }
    return GeneralSettingsModel::RelaunchOutcome::failed;
}

QWidget* generalSettingsPage(AppState& state)
{
    QPointer<AppUpdater> updater = &state.updater();
    GeneralSettingsModel::Services services;
    services.relaunch = &relaunch;
    services.relaunchFailureText = AppRelauncher::failureText();
    services.hasUpdateController = updater->controller() != nullptr;
    services.automaticallyChecks = [updater] { return updater && updater->automaticallyChecks(); };
    services.setAutomaticallyChecks = [updater](bool checks) {
        if (updater)
            updater->setAutomaticallyChecks(checks);
    };
    services.checkForUpdates = [updater] {
        if (updater)
            updater->checkForUpdates();
    };
    services.versionLabel = AppInfo::versionLabel();
    auto* model = new GeneralSettingsModel(state.preferences(), std::move(services));
    auto* page = new GeneralSettingsView(model);
    model->setParent(page); // built for this opening of the page, gone with it
    QObject::connect(updater, &AppUpdater::automaticallyChecksChanged, model,
                     &GeneralSettingsModel::updaterChanged);
    return page;
}

QWidget* aboutPage(AppState& state)
{
    auto* page = new CreditsView(AppInfo::versionLabel());
    QObject::connect(page, &CreditsView::presentationRequested, &state,
                     [state = QPointer<AppState>(&state)] { state->setShowsOnboarding(true); });
    return page;
}

// The settings sheet: the panel, 900 × 640 where the window leaves room for it and smaller where it
// does not, so that its close button and its pages stay whole in any window down to the main window's
// minimum size; framed inside the main window by the design system's sheet host like every sheet. The
// pane list takes the focus when it opens. Closing goes through the dialog (finished), as for any
// sheet.
class SettingsSheet final : public QDialog
{
public:
    SettingsSheet(AppState& state, SettingsPanel::Pages pages, QWidget* parent)
        : QDialog(parent), m_window(parent)
    {
        setObjectName(QStringLiteral("settingsSheet"));
        setWindowTitle(QCoreApplication::translate("Corvelle::SettingsPanel", "Paramètres"));
        // The pane list's model lives as long as the sheet: each opening starts again on "Général".
        auto* panes = new SettingsPaneModel(state.preferences().defaults(), this);
        m_panel = new SettingsPanel(panes, std::move(pages), this);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_panel);
        fitWindow();
        // The host moves the sheet into its frame; the window it was built for stays the one it shows
        // over.
        if (m_window)
            m_window->installEventFilter(this);
        QObject::connect(m_panel, &SettingsPanel::closeRequested, &state,
                         [state = QPointer<AppState>(&state)] { state->setShowsSettings(false); });
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        QDialog::showEvent(event);
        m_panel->paneList()->setFocus(Qt::OtherFocusReason);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && event->type() == QEvent::Resize)
            fitWindow();
        return QDialog::eventFilter(watched, event);
    }

private:
    void fitWindow() { setFixedSize(SettingsPanel::sizeWithin(m_window ? m_window->size() : QSize())); }

    QPointer<QWidget> m_window;
    SettingsPanel* m_panel = nullptr;
};

QDialog* makeOnboardingSheet(AppState& state, QWidget* parent)
{
    auto* model = new OnboardingModel({&state.mail(), state.ai(), &state.preferences()});
    auto* sheet = new OnboardingView(model, {}, parent);
    // One model per presentation: it goes with its sheet, so the next one starts on the first step.
    model->setParent(sheet);
    return sheet;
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
    parts.makeSettingsSheet = [](AppState& state, QWidget* parent) -> QDialog* {
        SettingsPanel::Pages pages;
        pages.general = [&state] { return generalSettingsPage(state); };
        pages.ai = [&state] { return makeAISettingsPage(state); };
        pages.admin = [&state] { return makeAdminPage(state); };
        pages.about = [&state] { return aboutPage(state); };
        pages.diagnostics = [&state] { return makeDiagnosticsPage(state); };
        return new SettingsSheet(state, std::move(pages), parent);
    };
    parts.makeOnboardingSheet = makeOnboardingSheet;
    // The clean-up screen over the state's one clean-up model; each operation it starts gets the
    // state's clean-up service.
    parts.makeCleanupScreen = [](AppState& shown) -> QWidget* {
        const QPointer<AppState> held(&shown);
        return new CleanupView(&shown.cleanupModel(),
                               [held] { return held ? held->cleanupContext() : CleanupContext{}; });
    };
    return parts;
}

} // namespace Corvelle
