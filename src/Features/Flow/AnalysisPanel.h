#pragma once

#include "Core/Models/WorkItem.h"

#include <QPointer>
#include <QWidget>
#include <functional>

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

private:
    void buildPending(const std::function<void(QMenu*)>& fillPriorityMenu);
    void buildGrid(const std::function<void(QMenu*)>& fillPriorityMenu);

    QPointer<FlowModel> m_flow;
    WorkItem m_item;
};

} // namespace Corvelle
