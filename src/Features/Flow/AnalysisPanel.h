#pragma once

#include "Core/Models/WorkItem.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QGridLayout;
class QMenu;

namespace Corvelle {

class FlowModel;

// The reader's analysis block for one work item: a notice with "Définir la priorité" for a message not
// analysed yet, else the grid of priority, deadline, dossier, missing information, doubt, failure and
// action, with the priority correction and the dossier confirmation. Built anew for every item drawn.
class AnalysisPanel : public QWidget
{
    Q_OBJECT
public:
    // `fillPriorityMenu` fills a menu with the reader's priority picker for the item.
    AnalysisPanel(FlowModel* flow, const WorkItem& item, std::function<void(QMenu*)> fillPriorityMenu,
                  QWidget* parent = nullptr);

    // The dossier's confirm button, choice menu or empty cell.
    static QWidget* dossierAction(FlowModel* flow, const WorkItem& item, QWidget* parent);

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
    };

    void buildPending(const std::function<void(QMenu*)>& fillPriorityMenu);
    void buildGrid(const std::function<void(QMenu*)>& fillPriorityMenu);
    // The width below which the actions no longer fit in a column of their own.
    int sideBySideWidth() const;
    // Puts each row's action in a third column, or under its value when `stacked`.
    void placeRows(bool stacked);

    QPointer<FlowModel> m_flow;
    WorkItem m_item;
    QGridLayout* m_grid = nullptr;
    std::vector<GridRow> m_rows;
    std::optional<bool> m_stacked;
};

} // namespace Corvelle
