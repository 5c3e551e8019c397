#pragma once

#include "Features/Flow/FlowActions.h"

#include <QListView>
#include <QPointer>
#include <QWidget>

class QHBoxLayout;
class QStackedWidget;
class QVBoxLayout;
class QVariantAnimation;

namespace Corvelle {

namespace DS {
class DSButton;
class DSMenuButton;
class TokenLabel;
} // namespace DS

class BulkBar;
class BulkBarShadow;
class FlowListModel;
class FlowModel;
class MessageListView;

// The scrolling list of message rows: a QListView over FlowListModel painted by MessageRow. It is the
// flow's keyboard surface (J/K/arrows, X, E, H, R, Escape); keys it does not handle are ignored so
// the window can use them. Clicking a row's tick box ticks it, clicking elsewhere focuses it.
class MessageRowsView : public QListView
{
    Q_OBJECT
public:
    MessageRowsView(MessageListView* owner, FlowModel* flow, QWidget* parent = nullptr);
    FlowListModel* listModel() const { return m_list; }
    FlowModel* flow() const { return m_flow; }
    // Room below the last row so that the bulk bar never hides it.
    void setBottomSpace(int space);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    MessageListView* m_owner;
    QPointer<FlowModel> m_flow;
    FlowListModel* m_list;
    QPoint m_pressPos;
    QString m_pressID;
    bool m_pressOnTick = false; // the press began on the row's tick box
};

// The left column of the flow: an optional status bar on top, the header (title, count, "Effacer les
// filtres", the filter menu), the priority segments, a divider, then the empty state or the rows, with
// the bulk bar floating over the bottom while visible messages are ticked. It changes filters and ticks
// through the flow model and routes replies and state changes through the workspace's actions.
class MessageListView : public QWidget
{
    Q_OBJECT
public:
    MessageListView(FlowModel* flow, FlowActions actions, QWidget* parent = nullptr);

    // Puts the reading and analysis status bar above the header (the list takes ownership).
    void setStatusBar(QWidget* bar);

    // Applies one key of the list; false when the key is not the list's or cannot apply now.
    bool handleKey(int qtKey, const QString& text, Qt::KeyboardModifiers modifiers);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The rows' context menu acts through the list's actions.
    friend class MessageRowsView;
    const FlowActions& actions() const { return m_actions; }

    void refresh();
    void rebuildSegments();
    void rebuildEmptyState();
    void fillFilterMenu();
    void updateBulkBar(bool animated);
    QRect bulkRect(bool shown) const;
    void placeBulkBar(const QRect& rect);

    QPointer<FlowModel> m_flow;
    FlowActions m_actions;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_statusBar = nullptr;
    DS::TokenLabel* m_title = nullptr;
    DS::TokenLabel* m_count = nullptr;
    DS::DSButton* m_clear = nullptr;
    DS::DSMenuButton* m_filter = nullptr;
    QWidget* m_segments = nullptr; // the priority bar
    QStackedWidget* m_content = nullptr;
    QWidget* m_empty = nullptr;
    bool m_emptyFiltered = false;
    MessageRowsView* m_rows = nullptr;
    BulkBar* m_bulk = nullptr;
    BulkBarShadow* m_shadow = nullptr;
    bool m_bulkShown = false;
    QVariantAnimation* m_slide = nullptr;
};

} // namespace Corvelle
