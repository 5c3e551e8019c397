#pragma once

#include <QPointer>
#include <QWidget>

namespace Corvelle {

class CleanupModel;
namespace DS {
class DSButton;
class ProgressBar;
class TokenLabel;
} // namespace DS

// The scanning page of the clean-up: the folder being analysed, the scan's progress as a bar, a stage
// label and a percentage, what the analysis reads, and "Annuler" (also Escape), which abandons the scan.
// It starts nothing; the model drives the scan.
class CleanupScanningView : public QWidget
{
    Q_OBJECT
public:
    explicit CleanupScanningView(CleanupModel* model, QWidget* parent = nullptr);

    DS::TokenLabel* titleLabel() const { return m_title; }
    DS::TokenLabel* stageLabel() const { return m_stage; }
    DS::TokenLabel* percentLabel() const { return m_percent; }
    DS::ProgressBar* progressBar() const { return m_bar; }
    DS::DSButton* cancelButton() const { return m_cancel; }

private:
    void refresh();

    QPointer<CleanupModel> m_model;
    DS::TokenLabel* m_title;
    DS::ProgressBar* m_bar;
    DS::TokenLabel* m_stage;
    DS::TokenLabel* m_percent;
    DS::DSButton* m_cancel;
};

} // namespace Corvelle
