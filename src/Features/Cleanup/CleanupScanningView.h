#pragma once

#include <QPointer>
#include <QWidget>

class QTimer;

namespace Corvelle {

class CleanupModel;
namespace DS {
class ActivityIndicator;
class DSButton;
class ProgressBar;
class TokenLabel;
} // namespace DS

// The scanning page of the clean-up: the folder being analysed, the scan's progress as a bar, a stage
// label and a percentage, what the analysis reads, and "Annuler" (also Escape), which abandons the scan.
// Until the scan reports its first progress, an activity indicator and the time since the scan started
// (read from the model's clock, every half second while the page is shown) stand beside the stage label,
// so that a slow Mail does not look stuck. It starts nothing; the model drives the scan.
class CleanupScanningView : public QWidget
{
    Q_OBJECT
public:
    explicit CleanupScanningView(CleanupModel* model, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();
    void refreshElapsed();

    QPointer<CleanupModel> m_model;
    DS::TokenLabel* m_title;
    DS::ProgressBar* m_bar;
    DS::TokenLabel* m_stage;
    DS::TokenLabel* m_percent;
    DS::ActivityIndicator* m_activity;
    DS::TokenLabel* m_elapsed;
    QTimer* m_tick;
    DS::DSButton* m_cancel;
};

} // namespace Corvelle
