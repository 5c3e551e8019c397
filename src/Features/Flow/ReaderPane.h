#pragma once

#include "Core/Models/WorkItem.h"
#include "Features/Flow/FlowActions.h"
#include "Features/Flow/FlowPresentation.h"

#include <QPointer>
#include <QWidget>
#include <optional>

class QMenu;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace Corvelle {

namespace DS {
class TokenLabel;
} // namespace DS

class FlowModel;
class ReaderBody;

// The reader's action bar: three layouts (long titles "readerActionsWide", short titles
// "readerActionsShort", reply alone with the states in the more menu "readerActionsCompact"), of which
// the first whose natural width fits is shown. The layouts name their controls alike.
class ReaderActionBar : public QWidget
{
    Q_OBJECT
public:
    ReaderActionBar(FlowModel* flow, const WorkItem& item, const FlowActions& actions,
                    QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* build(FlowPresentation::ReaderLayout layout);
    void choose();

    QPointer<FlowModel> m_flow;
    WorkItem m_item;
    FlowActions m_actions;
    QWidget* m_rows[3] = {};
};

// The right-hand pane of the flow: the focused work item's action bar, subject and sender line, then
// its analysis block and body (the reason's quotation highlighted), or an empty state when nothing is
// focused. Its page is built once; whenever the focus, the item or the reply type changes it shows a
// fresh copy of the item in place, keeping the scroll position while the message stays the same.
class ReaderPane : public QWidget
{
    Q_OBJECT
public:
    ReaderPane(FlowModel* flow, FlowActions actions, QWidget* parent = nullptr);

    // Fills a menu with the priority picker "Modifier la priorité" for an item.
    static void fillPriorityMenu(QMenu* menu, FlowModel* flow, const WorkItem& item);
    // The more menu: the state actions (compact layout only), the priority picker, the dossier
    // confirmation, "Copier le résumé".
    static void fillMoreMenu(QMenu* menu, FlowModel* flow, const WorkItem& item, const FlowActions& actions,
                             bool includesStates);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    QWidget* buildContent();
    void showItem(const WorkItem& item);
    void restoreTabOrder();

    QPointer<FlowModel> m_flow;
    FlowActions m_actions;
    std::optional<WorkItem> m_item;
    std::optional<ReplyIntent> m_intent;
    QStackedLayout* m_stack = nullptr;
    QWidget* m_empty = nullptr;
    QWidget* m_content = nullptr;
    QWidget* m_header = nullptr;
    QVBoxLayout* m_headerColumn = nullptr;
    ReaderActionBar* m_bar = nullptr;
    DS::TokenLabel* m_subject = nullptr;
    DS::TokenLabel* m_senderName = nullptr;
    DS::TokenLabel* m_senderAddress = nullptr;
    DS::TokenLabel* m_replyTo = nullptr;
    DS::TokenLabel* m_meta = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_inner = nullptr;
    QVBoxLayout* m_innerColumn = nullptr;
    QWidget* m_panel = nullptr;
    ReaderBody* m_body = nullptr;
};

} // namespace Corvelle
