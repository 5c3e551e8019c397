/*
 * Draws the message rows, builds their context menu and drag payload, and describes them to
 * assistive technology. Painting reads the item from the FlowListModel behind the index, and focus
 * and ticks from the flow's filters, so a row keeps no state of its own. The accessible objects
 * hold an item id and look its row up again at each query, which keeps them right when rows move.
 * tickRect() is the shared geometry: painting, tooltips and the accessible check box take the tick
 * cell from it. installAccessibility() has to run before Qt can give a MessageRowsView its
 * accessible rows.
 */
#include "Features/Flow/MessageRow.h"

#include "Features/Flow/FlowFilters.h"
#include "Features/Flow/FlowListModel.h"
#include "Features/Flow/FlowModel.h"
#include "Features/Flow/FlowPresentation.h"
#include "Features/Flow/MessageListView.h"
#include "Features/Shared/ButtonStyle.h"
#include "Features/Shared/DottedUnderline.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/Icons.h"
#include "Features/Shared/Marks.h"
#include "Features/Shared/Spacing.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QToolTip>
#include <QtMath>

namespace Corvelle {

namespace {

constexpr int leadingInset = DS::Space::l;
constexpr int trailingInset = DS::Space::xl;
// A row's lines stand 9 px from its top and bottom edges, between the m and l steps.
constexpr int verticalInset = 9;
// The tick cell's size. paint() starts the text block after this width, so widening the cell also
// moves the texts.
constexpr int tickWidth = 16;
constexpr int tickHeight = 18;
constexpr int partSpacing = DS::Space::m;
constexpr int lineSpacing = DS::Space::xxs;
constexpr int minimumGap = DS::Space::m;

QFont mediumMeta()
{
    return DS::Font::dmSans(11, QFont::Medium);
}

// The widest a drag preview's title is drawn before it is elided.
constexpr int dragTitleBound = 360;

// The width a one-line text needs, rounded up so that eliding never cuts it.
int naturalWidth(const QString& text, const QFont& font)
{
    // A text measuring 52.3 px gives 53 + 1 = 54. The spare pixel covers the gap between this
    // fractional measure and the whole-pixel metrics that drawLine() elides with.
    return qCeil(QFontMetricsF(font).horizontalAdvance(text)) + 1;
}

int lineHeight(const QFont& font)
{
    return QFontMetrics(font).height();
}

// Draws `text` on one line in `rect`, elided at the right.
void drawLine(QPainter* p, const QRect& rect, const QString& text, const QFont& font, const QColor& color,
              Qt::Alignment align = Qt::AlignLeft)
{
    p->setFont(font);
    p->setPen(color);
    // Elision has to measure with the font set on the painter above, otherwise the text could be
    // cut without an ellipsis or shortened too early.
    const QString shown = QFontMetrics(font).elidedText(text, Qt::ElideRight, rect.width());
    // TextSingleLine turns line breaks into spaces, so a subject or summary that holds some stays
    // on its line.
    p->drawText(rect, int(align | Qt::AlignVCenter | Qt::TextSingleLine), shown);
}

} // namespace

MessageRow::MessageRow(FlowModel* flow, QObject* parent) : QStyledItemDelegate(parent), m_flow(flow) {}

// Adds up the same insets, line heights and gaps that paint() steps through with its y. A change
// to one needs the same change in the other, or the last line leaves the row.
int MessageRow::rowHeight()
{
    // The third line mixes two fonts, the summary's and the state mark's, so the taller one sets
    // its height.
    const int third = std::max(lineHeight(DS::Font::secondary()), lineHeight(DS::Font::meta()));
    return verticalInset + lineHeight(DS::Font::strong()) + lineSpacing + lineHeight(DS::Font::body()) +
           lineSpacing + third + verticalInset;
}

// Works in whatever coordinates rowRect is in, as it just offsets the top-left corner: viewport
// positions for painting and tooltips, screen positions for accessibility.
QRect MessageRow::tickRect(const QRect& rowRect)
{
    return QRect(rowRect.left() + leadingInset, rowRect.top() + verticalInset, tickWidth, tickHeight);
}

// Turns the fill chosen by FlowPresentation::rowFill() into a palette token. When no fill applies,
// `clear` becomes true and the returned background token is a filler that paint() does not draw.
DS::Palette::Token MessageRow::fillToken(bool focused, bool ticked, bool hovered, bool* clear)
{
    using FlowPresentation::RowFill;
    *clear = false;
    switch (FlowPresentation::rowFill(focused, ticked, hovered)) {
    case RowFill::selected:
        return DS::Palette::Token::selected;
    case RowFill::accentSoft:
        return DS::Palette::Token::accentSoft;
    case RowFill::hover:
        return DS::Palette::Token::hover;
    case RowFill::clear:
        break;
    }
    *clear = true;
    return DS::Palette::Token::background;
}

QSize MessageRow::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // Before the view has given the option a width, 300 stands in for it; the height does not
    // depend on the width.
    return QSize(option.rect.width() > 0 ? option.rect.width() : 300, rowHeight());
}

// Paints from back to front: fill, accent bar, bottom line, tick cell, then the three text lines.
// On each text line the right-hand part is measured first and the left-hand text gets what
// remains.
void MessageRow::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* list = qobject_cast<const FlowListModel*>(index.model());
    // Leaves before save(), so the painter stays balanced when the model is of another type or the
    // flow has been destroyed.
    if (!list || !m_flow)
        return;
    const WorkItem& item = list->itemAt(index.row());
    const QRect r = option.rect;
    const bool focused = m_flow->filters()->focusedID() == item.id;
    const bool ticked = m_flow->filters()->selection().contains(item.id);
    const bool hovered = option.state.testFlag(QStyle::State_MouseOver);

    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    bool clear = false;
    const DS::Palette::Token fill = fillToken(focused, ticked, hovered, &clear);
    if (!clear)
        p->fillRect(r, DS::Palette::color(fill));
    if (focused)
        p->fillRect(QRect(r.left(), r.top(), 2, r.height()), DS::Palette::accent());
    // The separator lies on the row's last pixel line, drawn after the fill and the accent bar so
    // that neither covers it.
    p->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), DS::Palette::lineFaint());

    // Tick box: the check symbol when ticked, else the priority mark without its label.
    const QRectF tick(tickRect(r));
    if (ticked) {
        // Centred in the 16 × 18 cell: from the cell's corner the centre is at (8, 9), so the 13
        // px symbol starts at (1.5, 2.5) and the 8 px mark below at (4, 5).
        const QRectF symbol(tick.center().x() - 6.5, tick.center().y() - 6.5, 13, 13);
        DS::Icons::paint(*p, symbol, QStringLiteral("checkmark.square.fill"), DS::Palette::accent());
    } else {
        const QRectF mark(tick.center().x() - 4, tick.center().y() - 4, 8, 8);
        p->setPen(Qt::NoPen);
        p->setBrush(DS::Palette::color(DS::priorityToken(item.priorityLevel())));
        p->drawRoundedRect(mark, 2, 2);
    }

    // The three-line block.
    const int left = r.left() + leadingInset + tickWidth + partSpacing;
    // QRect::right() is the last pixel inside, so one is added to get the edge: a row at 0 that is
    // 300 wide has right() 299 and its edge at 300.
    const int right = r.right() + 1 - trailingInset;
    // Held at zero for a row narrower than its insets and tick cell, as the widths below derive
    // from it.
    const int width = std::max(0, right - left);
    int y = r.top() + verticalInset;

    // 1. sender ... short date
    const QString date = FlowPresentation::shortDate(item.receivedLabel);
    const int strongHeight = lineHeight(DS::Font::strong());
    // The date takes its natural width up to the whole line; the sender then gives way and is
    // elided.
    const int dateWidth = std::min(width, naturalWidth(date, DS::Font::meta()));
    drawLine(p, QRect(right - dateWidth, y, dateWidth, strongHeight), date, DS::Font::meta(),
             DS::Palette::textTertiary(), Qt::AlignRight);
    // Leaves at least minimumGap between sender and date. When the date needs the whole line, the
    // sender's width becomes 0 instead of negative.
    drawLine(p, QRect(left, y, std::max(0, width - dateWidth - minimumGap), strongHeight), item.senderName,
             DS::Font::strong(), DS::Palette::text());
    y += strongHeight + lineSpacing;

    // 2. subject
    const int bodyHeight = lineHeight(DS::Font::body());
    drawLine(p, QRect(left, y, width, bodyHeight), item.subject, DS::Font::body(), DS::Palette::text());
    y += bodyHeight + lineSpacing;

    // 3. summary ... state mark
    using Kind = FlowPresentation::StateMark::Kind;
    const FlowPresentation::StateMark mark = FlowPresentation::stateMark(item);
    // The font is picked before the mark is measured, because the medium weight can be wider than
    // the regular one and the width must match what is drawn.
    const QFont markFont =
        (mark.kind == Kind::draftReady || mark.kind == Kind::failed) ? mediumMeta() : DS::Font::meta();
    DS::Palette::Token markToken = DS::Palette::Token::textTertiary;
    if (mark.kind == Kind::draftReady)
        markToken = DS::Palette::Token::ready;
    else if (mark.kind == Kind::notAnalysed)
        markToken = DS::Palette::Token::textSecondary;
    else if (mark.kind == Kind::failed)
        markToken = DS::Palette::Token::critical;
    // Same maximum as in rowHeight(), so the summary and the mark share one height and are centred
    // on the same line.
    const int thirdHeight = std::max(lineHeight(DS::Font::secondary()), lineHeight(DS::Font::meta()));
    const QFontMetrics markMetrics(markFont);
    const int markWidth = std::min(width, naturalWidth(mark.text, markFont));
    const QRect markRect(right - markWidth, y, markWidth, thirdHeight);
    drawLine(p, markRect, mark.text, markFont, DS::Palette::color(markToken), Qt::AlignRight);
    if (mark.kind == Kind::notAnalysed) {
        // Finds the baseline that vertical centring gave the text: half the spare height, then the
        // ascent. With a top of 50, a height of 16, and metrics of 14 with an ascent of 11, it is
        // 50 + 1 + 11 = 62.
        const qreal baseline =
            markRect.top() + (markRect.height() - markMetrics.height()) / 2.0 + markMetrics.ascent();
        p->setPen(DS::DottedUnderlineRenderer::pen(DS::Palette::textSecondary()));
        p->drawLine(QLineF(markRect.left(), baseline + DS::DottedUnderlineRenderer::baselineOffset,
                           markRect.right(), baseline + DS::DottedUnderlineRenderer::baselineOffset));
    }
    drawLine(p, QRect(left, y, std::max(0, width - markWidth - minimumGap), thirdHeight), item.summary,
             DS::Font::secondary(), DS::Palette::textTertiary());
    p->restore();
}

// Fills `menu` with entries that fit the item as it is now, so it is meant for a menu about to be
// shown. The menu is the context object of the connections, which end with it.
void MessageRow::fillContextMenu(QMenu* menu, FlowModel* flow, const WorkItem& item,
                                 const FlowActions& actions)
{
    // The entries capture this copy and a copy of `actions`, since both references may be gone
    // when an entry is chosen.
    const QString id = item.id;
    QMenu* reply = menu->addMenu(tr("Répondre avec l'IA"));
    for (ReplyIntent intent : ReplyIntents::allCases()) {
        reply->addAction(ReplyIntents::label(intent), menu,
                         [actions, intent, id] { actions.requestReply(intent, id); });
    }
    menu->addSeparator();
    const bool done = item.state == WorkState::done;
    // `done` is captured with the label, so the entry does what it says even if the item's state
    // changes while the menu is open. Reopening sends the item to toDecide, whatever state it had
    // before it was done.
    menu->addAction(done ? tr("Rouvrir") : tr("Marquer traité"), menu, [actions, id, done] {
        actions.moveTo({id}, done ? WorkState::toDecide : WorkState::done);
    });
    QAction* hold = menu->addAction(tr("Mettre en attente"), menu,
                                    [actions, id] { actions.moveTo({id}, WorkState::waiting); });
    // The entry stays visible but greyed out for an item that is already waiting.
    hold->setEnabled(item.state != WorkState::waiting);
    menu->addSeparator();
    const bool ticked = flow->filters()->selection().contains(id);
    // The flow may be destroyed while the menu is open; the guard then turns the entry into a
    // no-op.
    QPointer<FlowModel> guard(flow);
    menu->addAction(ticked ? tr("Décocher") : tr("Cocher"), menu, [guard, id] {
        if (guard)
            guard->filters()->toggleSelection(id);
    });
}

// Allocates a new object on each call, without a parent; the caller takes it over, usually by
// handing it to a QDrag.
QMimeData* MessageRow::dragData(const WorkItem& item)
{
    auto* data = new QMimeData;
    data->setText(item.id);
    return data;
}

QPixmap MessageRow::dragPreview(const QString& title, const QWidget* widget)
{
    const QString hint = tr("Déposer sur un état de la barre latérale");
    const QFontMetrics strong(DS::Font::strong());
    const QFontMetrics meta(DS::Font::meta());
    // As wide as its texts, measured as they are drawn (whole pixels rounded up, else the hint lost
    // its last letters); a sender's name, which is data, stops at a bound and is elided there.
    const int hintWidth = naturalWidth(hint, DS::Font::meta());
    // The title's bound is the larger of 360 and the hint's width. With a hint of 210, a title of
    // 500 is cut to 360 and the card is 16 + 360 = 376 wide; a title of 120 leaves the hint in
    // charge, giving 226.
    const int titleWidth =
        std::min(naturalWidth(title, DS::Font::strong()), std::max(hintWidth, dragTitleBound));
    const int width = 16 + std::max(hintWidth, titleWidth);
    const int height = 16 + strong.height() + 2 + meta.height();
    const qreal ratio = widget ? widget->devicePixelRatioF() : 1.0;
    // Allocated in device pixels, then drawn in logical ones: a 376 × 50 card at ratio 2 is 752 ×
    // 100 pixels. The ratio must be set before the painter opens, or the drawing fills just a
    // corner.
    QPixmap pixmap(QSize(width, height) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap's content is undefined, and the rounded card leaves the corners uncovered.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(DS::roundedPath(QRectF(0, 0, width, height), 6, DS::allCorners), DS::Palette::raised());
    drawLine(&p, QRect(8, 8, width - 16, strong.height()), title, DS::Font::strong(), DS::Palette::text());
    drawLine(&p, QRect(8, 8 + strong.height() + 2, width - 16, meta.height()), hint, DS::Font::meta(),
             DS::Palette::textSecondary());
    return pixmap;
}

// --- help and accessibility

bool MessageRow::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                           const QModelIndex& index)
{
    if (event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const auto* list = qobject_cast<const FlowListModel*>(index.model());
    if (!list || !m_flow || !tickRect(option.rect).contains(event->pos())) {
        // Off the tick cell, an open tip is closed and the event counts as handled, so the base
        // class does not show a tip of its own.
        QToolTip::hideText();
        return true;
    }
    const bool ticked = m_flow->filters()->selection().contains(list->itemAt(index.row()).id);
    // The cell is passed along so that Qt hides the tip as soon as the pointer leaves it.
    QToolTip::showText(event->globalPos(), FlowPresentation::tickHelp(ticked), view, tickRect(option.rect));
    return true;
}

namespace {

// What a row's accessibility reads, looked up afresh each time: the view and the row's item id.
struct RowRef
{
    // Null once the view is destroyed; assistive technology may still hold an interface then, so
    // each method below tests it.
    QPointer<MessageRowsView> view;
    QString id;

    // The item's current row, or a negative number when the view is gone or the item is not shown.
    // The callers treat a negative row as "no longer there".
    int row() const { return view && view->listModel() ? view->listModel()->rowOf(id) : -1; }
    bool ticked() const { return view && view->flow() && view->flow()->filters()->selection().contains(id); }
    QRect rowRect() const
    {
        const int r = row();
        if (r < 0)
            return {};
        const QRect local = view->visualRect(view->listModel()->index(r));
        // visualRect() is in viewport coordinates, while accessibility expects screen ones; moving
        // the corner is enough, as the size stays the same.
        return QRect(view->viewport()->mapToGlobal(local.topLeft()), local.size());
    }
    void toggle() const
    {
        // The row test keeps an item that has left the list from being ticked through a stale
        // interface.
        if (view && view->flow() && row() >= 0)
            view->flow()->filters()->toggleSelection(id);
    }
};

// The tick box of a row: a check box labelled "Cocher <sender>" / "Décocher <sender>".
class TickAccessible final : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    explicit TickAccessible(RowRef ref) : m_ref(std::move(ref)) {}
    bool isValid() const override { return m_ref.row() >= 0; }
    // A painted cell has no QObject behind it, so Qt knows the interface by the id given at
    // registration.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_ref.view ? m_ref.view->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        const int r = m_ref.row();
        if (r < 0)
            return {};
        if (t == QAccessible::Name)
            return FlowPresentation::tickAccessibleLabel(m_ref.view->listModel()->itemAt(r), m_ref.ticked());
        if (t == QAccessible::Help)
            return FlowPresentation::tickHelp(m_ref.ticked());
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        const QRect row = m_ref.rowRect();
        return row.isNull() ? QRect() : MessageRow::tickRect(row);
    }
    QAccessible::Role role() const override { return QAccessible::CheckBox; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.checkable = true;
        s.checked = m_ref.ticked();
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // Tells Qt that the element can be operated; without this cast doAction() would not be
        // reached.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }
    QStringList actionNames() const override { return {toggleAction()}; }
    void doAction(const QString& name) override
    {
        // Press is accepted as well as toggle, for clients that activate a check box by pressing
        // it.
        if (name == toggleAction() || name == pressAction())
            m_ref.toggle();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    // Set by RowsAccessible::child() after both interfaces are registered: the row's constructor
    // needs the tick's id first, so the tick learns its row's id later.
    QAccessible::Id rowId = 0;

private:
    RowRef m_ref;
};

// One message row: named by sender, subject and priority, hinted "Ouvre le message", with the action
// "Cocher" or "Décocher"; its one child is the tick box.
class RowAccessible final : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    RowAccessible(RowRef ref, QAccessible::Id tick) : m_ref(std::move(ref)), m_tick(tick) {}
    bool isValid() const override { return m_ref.row() >= 0; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_ref.view ? m_ref.view->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override
    {
        return m_ref.view ? QAccessible::queryAccessibleInterface(m_ref.view.data()) : nullptr;
    }
    QAccessibleInterface* child(int index) const override
    {
        // Looked up by id on each call, so no pointer is kept that could outlive the tick's
        // interface.
        return index == 0 ? QAccessible::accessibleInterface(m_tick) : nullptr;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        QAccessibleInterface* tick = child(0);
        // x and y are screen coordinates, as is the tick's rect(). Null means the point lies on
        // the row itself, outside the tick cell.
        return tick && tick->rect().contains(x, y) ? tick : nullptr;
    }
    int childCount() const override { return 1; }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child == QAccessible::accessibleInterface(m_tick) ? 0 : -1;
    }
    QString text(QAccessible::Text t) const override
    {
        const int r = m_ref.row();
        if (r < 0)
            return {};
        if (t == QAccessible::Name)
            return FlowPresentation::rowAccessibleLabel(m_ref.view->listModel()->itemAt(r));
        if (t == QAccessible::Description)
            return FlowPresentation::rowAccessibleHint();
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return m_ref.rowRect(); }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.focusable = true;
        // Reports the flow's focused message, which is the one highlighted in the list, and not
        // the widget's keyboard focus.
        s.focused =
            m_ref.view && m_ref.view->flow() && m_ref.view->flow()->filters()->focusedID() == m_ref.id;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }
    // The name follows the tick state, so a client has to ask again after toggling: doAction()
    // ignores the name that applied before.
    QStringList actionNames() const override { return {FlowPresentation::rowTickActionName(m_ref.ticked())}; }
    QString localizedActionName(const QString& name) const override { return name; }
    void doAction(const QString& name) override
    {
        if (name == FlowPresentation::rowTickActionName(m_ref.ticked()))
            m_ref.toggle();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    RowRef m_ref;
    QAccessible::Id m_tick;
};

QAccessibleInterface* TickAccessible::parent() const
{
    return QAccessible::accessibleInterface(rowId);
}

// The list of rows: one child per shown message, made on first use and kept per item id.
class RowsAccessible final : public QAccessibleWidget
{
public:
    explicit RowsAccessible(MessageRowsView* view) : QAccessibleWidget(view, QAccessible::List) {}
    // Registered interfaces belong to Qt's accessibility cache, which does not know they hang on
    // this list, so both of each pair are deleted here, the tick before its row.
    ~RowsAccessible() override
    {
        for (const auto& ids : std::as_const(m_ids)) {
            QAccessible::deleteAccessibleInterface(ids.second);
            QAccessible::deleteAccessibleInterface(ids.first);
        }
    }
    int childCount() const override { return rows() ? rows()->listModel()->rowCount() : 0; }
    QAccessibleInterface* child(int index) const override
    {
        // childCount() is the model's current row count, so an index kept from before a filter
        // change may be out of range and gives null.
        if (!rows() || index < 0 || index >= childCount())
            return nullptr;
        // Keyed by item id, not by position: after a reorder the same message keeps its interface
        // and a client's reference stays on it.
        const QString id = rows()->listModel()->itemAt(index).id;
        auto found = m_ids.constFind(id);
        if (found == m_ids.cend()) {
            const RowRef ref{rows(), id};
            auto* tick = new TickAccessible(ref);
            // Registration hands the interface to Qt's cache and returns the id by which it is
            // found again.
            const QAccessible::Id tickId = QAccessible::registerAccessibleInterface(tick);
            const QAccessible::Id rowId =
                QAccessible::registerAccessibleInterface(new RowAccessible(ref, tickId));
            tick->rowId = rowId;
            found = m_ids.insert(id, {rowId, tickId});
        }
        return QAccessible::accessibleInterface(found->first);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // Asks child() for each row up to the match, which creates the interfaces not made yet;
        // the cost grows with the list's length.
        for (int i = 0; i < childCount(); ++i) {
            if (this->child(i) == child)
                return i;
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        if (!rows())
            return nullptr;
        // indexAt() expects viewport coordinates. A point below the last row gives an invalid
        // index, hence null.
        const QModelIndex index = rows()->indexAt(rows()->viewport()->mapFromGlobal(QPoint(x, y)));
        return index.isValid() ? child(index.row()) : nullptr;
    }

private:
    MessageRowsView* rows() const { return static_cast<MessageRowsView*>(widget()); }
    // Item id to the pair (row id, tick id). Mutable because child(), which is const, fills it on
    // demand.
    mutable QHash<QString, std::pair<QAccessible::Id, QAccessible::Id>> m_ids;
};

// Qt calls a factory with the object's class name and then those of its base classes; null lets
// other factories answer. The name must match the namespaced class exactly, as the cast relies on
// it.
QAccessibleInterface* rowsAccessibleFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("Corvelle::MessageRowsView") && object && object->isWidgetType())
        return new RowsAccessible(static_cast<MessageRowsView*>(object));
    return nullptr;
}

} // namespace

void MessageRow::installAccessibility()
{
    // A static local is initialised on the first call, so later calls do not register the factory
    // again.
    static const bool installed = [] {
        QAccessible::installFactory(rowsAccessibleFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace Corvelle
