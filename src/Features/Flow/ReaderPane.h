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
class DSButton;
class DSMenuButton;
class DSSplitButton;
class TokenLabel;
} // namespace DS

class AnalysisPanel;
class FlowModel;
class ReaderBody;

// The reader's action bar: three layouts (long titles "readerActionsWide", short titles
// "readerActionsShort", reply alone with the states in the more menu "readerActionsCompact"), of which
// the first whose natural width fits is shown. The layouts name their controls alike. Built once; each
// item shown updates its titles, states and menus in place.
class ReaderActionBar : public QWidget
{
    Q_OBJECT
public:
    ReaderActionBar(FlowModel* flow, FlowActions actions, QWidget* parent = nullptr);

    // Acts on `item` from now on and shows its state; `intent` is the reply type the chevron names.
    void showItem(const WorkItem& item, ReplyIntent intent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // One layout's row and its controls; a compact row has no done or waiting button.
    struct Row
    {
        FlowPresentation::ReaderLayout layout;
        QWidget* container = nullptr;
        DS::DSSplitButton* reply = nullptr;
        DS::DSButton* done = nullptr;
        DS::DSButton* wait = nullptr;
        DS::DSMenuButton* more = nullptr;
    };

    Row build(FlowPresentation::ReaderLayout layout);
    void showItemIn(Row& row, ReplyIntent intent);
    void choose();

    QPointer<FlowModel> m_flow;
    FlowActions m_actions;
    // The item the controls act on, as last shown.
    WorkItem m_item;
    Row m_rows[3];
};

// The right-hand pane of the flow: the focused work item's action bar, subject and sender line, then
// its analysis block and body (the reason's quotation highlighted), or an empty state when nothing is
// focused. Its page is built once, the action bar and the analysis block with the first message shown
// (a start that shows none spends nothing on them); whenever the focus, the item or the reply type
// changes it shows a fresh copy of the item in place, keeping the scroll position while the message
// stays the same. The page's controls stand in the window's Tab chain in the order they show, those
// built late included.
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
    QWidget* buildHeader(QWidget* content);
    QScrollArea* buildScroller(QWidget* content);
    void buildItemControls();
    void showItem(const WorkItem& item, ReplyIntent intent);

    QPointer<FlowModel> m_flow;
    FlowActions m_actions;
    std::optional<WorkItem> m_item;
    std::optional<ReplyIntent> m_intent;
    QStackedLayout* m_stack = nullptr;
    QWidget* m_empty = nullptr;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_headerColumn = nullptr;
    QVBoxLayout* m_scrolledColumn = nullptr;
    // Built with the first message shown, kept after.
    ReaderActionBar* m_bar = nullptr;
    DS::TokenLabel* m_subject = nullptr;
    DS::TokenLabel* m_senderName = nullptr;
    DS::TokenLabel* m_senderAddress = nullptr;
    DS::TokenLabel* m_replyTo = nullptr;
    DS::TokenLabel* m_meta = nullptr;
    QScrollArea* m_scroll = nullptr;
    AnalysisPanel* m_panel = nullptr;
    ReaderBody* m_body = nullptr;
};

} // namespace Corvelle
