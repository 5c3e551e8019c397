#pragma once

#include "Core/Mail/CleanupTypes.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace Corvelle {

class CleanupModel;
class CleanupGroupSection;
namespace DS {
class DSButton;
class DSEmptyState;
class ProgressBar;
class TokenLabel;
} // namespace DS

// The results page of the clean-up, shown in the phase results and during a trash run: the scan's
// summary with the way back to the set-up page, the candidate groups (one CleanupGroupSection each) or
// an empty state, and the action bar, which holds the selection and the trash button, or during a run
// its progress and the control that stops it after the batch under way. Everything follows the model;
// the trash button only asks the screen for its confirmation (confirmingClean).
class CleanupResultsView : public QWidget
{
    Q_OBJECT
public:
    explicit CleanupResultsView(CleanupModel* model, QWidget* parent = nullptr);

private:
    QWidget* buildColumn();
    QWidget* buildSummary(QWidget* column);
    QWidget* buildActionBar();
    QWidget* buildIdleBar(QWidget* bar);
    QWidget* buildRunBar(QWidget* bar);
    void connectControls();
    void connectModel();

    void rebuildGroups();
    void refreshTotals();
    void refreshSelection();
    void refreshPhase();

    QPointer<CleanupModel> m_model;
    QScrollArea* m_scroll;
    QVBoxLayout* m_groupsLayout;
    QWidget* m_empty;
    QHash<CleanupKind, CleanupGroupSection*> m_sections;
    QList<QWidget*> m_order; // sections and their dividers, in layout order

    DS::TokenLabel* m_reclaimable;
    DS::TokenLabel* m_scanned;
    DS::TokenLabel* m_protected;
    DS::DSButton* m_restart;

    QWidget* m_idleBar;
    DS::TokenLabel* m_selection;
    DS::DSButton* m_trash;
    QWidget* m_runBar;
    DS::TokenLabel* m_runProgress;
    DS::ProgressBar* m_runBarFill;
    DS::DSButton* m_stop;
    QWidget* m_stopping;
};

} // namespace Corvelle
