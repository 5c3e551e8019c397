#pragma once

#include "Features/Flow/FlowActions.h"
#include "Features/Shared/Palette.h"

#include <QPointer>
#include <QStyledItemDelegate>

class QMenu;
class QMimeData;

namespace Corvelle {

class FlowModel;
struct WorkItem;

// Paints one work item of the message list (a FlowListModel row): the tick box that doubles as the
// priority mark, then sender and short date, subject, summary and state mark. Focus, tick and hover
// show in the background; the focused row also gets a 2-px accent bar. Everything is drawn as plain
// text. The row owns no data: the list view turns clicks into FlowModel calls and builds the context
// menu and drag payload with the helpers below.
class MessageRow : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit MessageRow(FlowModel* flow, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Over the tick box: "Cocher pour une action groupée (X)" or "Décocher (X)"; nothing elsewhere.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // Gives the message list's rows their accessibility: each row is a list item named by its sender,
    // subject and priority, with the hint "Ouvre le message" and the action "Cocher" or "Décocher";
    // its tick box is a check box labelled "Cocher …" or "Décocher …". Installed once per process.
    static void installAccessibility();

    // Every row has the same height, from the fonts.
    static int rowHeight();
    // The tick box's cell (16 × 18) inside a row's rectangle: clicking it ticks, anywhere else focuses.
    static QRect tickRect(const QRect& rowRect);
    static DS::Palette::Token fillToken(bool focused, bool ticked, bool hovered, bool* clear);

    // The context menu of a row: the reply types, done or reopen, hold, tick or untick.
    static void fillContextMenu(QMenu* menu, FlowModel* flow, const WorkItem& item,
                                const FlowActions& actions);
    // The drag payload: the item's id as plain text, nothing else.
    static QMimeData* dragData(const WorkItem& item);
    // The drag preview card: the title and "Déposer sur un état de la barre latérale".
    static QPixmap dragPreview(const QString& title, const QWidget* widget);

private:
    QPointer<FlowModel> m_flow;
};

} // namespace Corvelle
