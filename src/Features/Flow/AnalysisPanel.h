#pragma once

#include "Core/Models/WorkItem.h"
#include "Features/Shared/PageStack.h"

#include <QPointer>
#include <functional>
#include <optional>
#include <vector>

class QGridLayout;
class QMenu;

namespace Corvelle {

namespace DS {
class DSButton;
class DSMenuButton;
class DottedUnderlineLabel;
class PriorityMark;
class TokenLabel;
} // namespace DS

class DossierRuns;
class FlowModel;

// The reader's analysis block: a notice with "Définir la priorité" for a message not analysed yet, else
// the grid of priority, deadline, dossier, missing information, doubt, failure and action, with the
// priority correction and the dossier confirmation. Both forms are built once; showItem() shows one of
// them filled from an item, with the rows and parts the item has.
class AnalysisPanel : public DS::PageStack
{
    Q_OBJECT
public:
    // `fillPriorityMenu` fills a menu with the reader's priority picker for an item.
    using PriorityMenu = std::function<void(QMenu*, const WorkItem&)>;
    AnalysisPanel(FlowModel* flow, PriorityMenu fillPriorityMenu, QWidget* parent = nullptr);

    // Shows the item's analysis; the controls act on this item until the next one.
    void showItem(const WorkItem& item);

    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // One row of the grid: its label, its value and its action cell (a clear 1×1 cell when it has none).
    struct GridRow
    {
        QWidget* title;
        QWidget* value;
        QWidget* action;
        bool hasAction;
        bool shown = true;
    };

    QWidget* buildPending();
    QWidget* buildGrid();
    void buildPriorityRow();
    void buildDeadlineRows();
    void buildDossierRow();
    void buildOtherRows();
    void addRow(const QString& label, QWidget* value, QWidget* action);
    QWidget* stack(std::initializer_list<QWidget*> parts);

    void showGrid(const WorkItem& item);
    void showDossier(const WorkItem& item);
    // The width below which the actions no longer fit in a column of their own.
    int sideBySideWidth() const;
    // Puts each shown row's action in a third column, or under its value when `stacked`.
    void placeRows(bool stacked);

    QPointer<FlowModel> m_flow;
    PriorityMenu m_fillPriorityMenu;
    WorkItem m_item;
    QWidget* m_pending = nullptr;
    DS::DSMenuButton* m_setPriority = nullptr;
    QWidget* m_analysis = nullptr;
    QWidget* m_badge = nullptr;
    QGridLayout* m_grid = nullptr;
    std::vector<GridRow> m_rows;
    std::optional<bool> m_stacked;

    // The rows' parts that change from one item to the next.
    DS::PriorityMark* m_mark = nullptr;
    DS::TokenLabel* m_explanation = nullptr;
    DS::TokenLabel* m_quote = nullptr;
    DS::DottedUnderlineLabel* m_correction = nullptr;
    DS::DSMenuButton* m_modify = nullptr;
    DS::TokenLabel* m_deadline = nullptr;
    DS::TokenLabel* m_deadlineQuote = nullptr;
    DossierRuns* m_dossier = nullptr;
    QWidget* m_noDossierAction = nullptr;
    DS::DSButton* m_confirmDossier = nullptr;
    DS::DSMenuButton* m_chooseDossier = nullptr;
    DS::TokenLabel* m_missing = nullptr;
    DS::DottedUnderlineLabel* m_doubt = nullptr;
    DS::DottedUnderlineLabel* m_failure = nullptr;
    DS::TokenLabel* m_action = nullptr;
    // Indices in m_rows.
    enum RowIndex : size_t
    {
        priorityRow,
        deadlineRow,
        noDeadlineRow,
        dossierRow,
        missingRow,
        doubtRow,
        failureRow,
        actionRow
    };
};

} // namespace Corvelle
