#pragma once

#include "Features/Settings/AdminModel.h"
#include "Features/Shared/ScrollingPage.h"

#include <QTimer>
#include <optional>

class QVBoxLayout;

namespace Corvelle {

class BenchResultView;
namespace DS {
class DSButton;
class FormSection;
class FormValueRow;
class PageStack;
class ProgressBar;
class TokenLabel;
} // namespace DS

// The "Administration" pane of the settings panel, for whoever tunes the triage analysis: what the
// last batch analysis consumed and cost, the encrypted cache's size with a button that empties it,
// and the benchmark of analysis settings over the fictional reference set (launch, confirmation,
// progress with a stop, one result block per setting). A grouped form in a scrolling column.
//
// The page is thin: its AdminModel, handed in by whoever opens the page, holds the rules and texts;
// the benchmark run belongs to the application's bench, so closing the page during a run stops
// nothing. Main thread only; the model and the context's services must outlive the page.
class AdminView final : public DS::ScrollingPage
{
    Q_OBJECT
public:
    explicit AdminView(AdminModel* model, QWidget* parent = nullptr);

private:
    // A label and its value in the confirmation panel.
    struct PanelRow
    {
        DS::TokenLabel* label = nullptr;
        DS::TokenLabel* value = nullptr;
    };

    void buildCacheSection();
    // The bench's stage: one page per state, built once.
    QWidget* buildStages();
    QWidget* buildLaunchButtons();
    QWidget* buildConfirmation();
    PanelRow addPanelRow(QVBoxLayout* panel);
    QWidget* buildProgressRow();

    void refreshCosts();
    void refreshCache();
    void refreshStage();
    void refreshLaunchButtons();
    void refreshConfirmation();
    void refreshProgress();
    void refreshResults();

    AdminModel* m_model = nullptr;
    DS::FormSection* m_costs = nullptr;
    DS::FormSection* m_cache = nullptr;
    DS::FormSection* m_bench = nullptr;
    DS::FormValueRow* m_keptRow = nullptr;

    DS::PageStack* m_stages = nullptr;
    QWidget* m_noKeyPage = nullptr;
    QWidget* m_launchPage = nullptr;
    DS::DSButton* m_shortcut = nullptr;
    DS::DSButton* m_full = nullptr;
    QWidget* m_confirmationPage = nullptr;
    DS::TokenLabel* m_confirmTitle = nullptr;
    PanelRow m_calls;
    PanelRow m_recipients;
    PanelRow m_data;
    PanelRow m_cost;
    DS::TokenLabel* m_confirmNote = nullptr;
    DS::DSButton* m_cancel = nullptr;
    DS::DSButton* m_send = nullptr;
    QWidget* m_progressPage = nullptr;
    DS::ProgressBar* m_progress = nullptr;
    DS::TokenLabel* m_progressText = nullptr;

    QList<BenchResultView*> m_resultViews;
    // Results change at every answer: the blocks follow at most once per turn of the event loop.
    QTimer m_resultsTimer;
};

} // namespace Corvelle
