/*
 * Shows the flow's messages as a list driven by mouse and keyboard, under a title, a count, a
 * filter menu and a wrapping line of priority segments, with a bulk bar that slides over the
 * bottom while a visible message is ticked. Filters, focus and ticks live in FlowFilters, not in
 * the widgets: clicks and keys write there, and its change signals lead back to refresh, which
 * recomputes the header, segments, page and bar. A focus change skips refresh and only makes the
 * rows view repaint and scroll. Keys reach the rows view first, which offers them to its owner's
 * handleKey and passes on to the window what neither uses. The constructor must build the rows,
 * the bulk bar and the slide before its first refresh, which uses them all.
 */
#include "Features/Flow/MessageListView.h"

#include "Features/Flow/BulkBar.h"
#include "Features/Flow/FlowFilters.h"
#include "Features/Flow/FlowListModel.h"
#include "Features/Flow/FlowModel.h"
#include "Features/Flow/FlowPresentation.h"
#include "Features/Flow/FlowReplies.h"
#include "Features/Flow/MessageRow.h"
#include "Features/Flow/PriorityBarLayout.h"
#include "Features/Shared/ActionText.h"
#include "Features/Shared/DSButton.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/Marks.h"
#include "Features/Shared/MenuButtons.h"
#include "Features/Shared/Notices.h"
#include "Features/Shared/Spacing.h"
#include "Features/Shared/Theme.h"
#include "Features/Shared/ThinScroller.h"
#include "Features/Shared/TokenLabel.h"

#include <QActionGroup>
#include <QApplication>
#include <QDrag>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace Corvelle {

namespace {

// One priority segment: an 8-px mark in the level's colour and "label count", or the title alone for
// all levels; the hover fill when selected or pressed, nothing on hover.
class PrioritySegment : public QAbstractButton
{
public:
    // The selected state is fixed here, because the list builds new segments at each refresh
    // instead of updating old ones. The font must be set before the size is asked for, since
    // sizeHint measures the text with it and the medium weight of a selected segment has other
    // widths.
    PrioritySegment(std::optional<PriorityLevel> level, const QString& text, bool selected, QWidget* parent)
        : QAbstractButton(parent), m_level(level)
    {
        setText(text);
        setCheckable(true);
        setChecked(selected);
        // A click must not take the keyboard away from the rows, or the list's keys would stop
        // working after a filter is chosen.
        setFocusPolicy(Qt::NoFocus);
        setFont(selected ? DS::Font::dmSans(12, QFont::Medium) : DS::Font::secondary());
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        // Must add up to what paintEvent draws: 9 px on each side, plus the 8-px mark and a 5-px
        // gap when there is a level. A text 40 px wide needs 9 + 13 + 40 + 9 = 71 px with a mark
        // and 58 px without.
        const int mark = m_level ? 8 + 5 : 0;
        return QSize(9 + mark + fontMetrics().horizontalAdvance(text()) + 9, 24);
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (isChecked() || isDown()) {
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()), 6, 6);
            p.fillPath(path, DS::Palette::hover());
        }
        // x is the left edge of the next thing to draw: the text starts at 9 without a mark and at
        // 9 + 8 + 5 = 22 with one. At a height of 24 the mark's top is (24 - 8) / 2 = 8.
        int x = 9;
        if (m_level) {
            p.setPen(Qt::NoPen);
            p.setBrush(DS::Palette::color(DS::priorityToken(*m_level)));
            p.drawRoundedRect(QRectF(x, (height() - 8) / 2.0, 8, 8), 2, 2);
            x += 8 + 5;
        }
        p.setFont(font());
        p.setPen(isChecked() ? DS::Palette::text() : DS::Palette::textSecondary());
        p.drawText(QRect(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   text());
    }

private:
    // Empty for the segment that stands for all levels, which then has no mark.
    std::optional<PriorityLevel> m_level;
};

// The priority bar: the segments at their natural width, close together on the left; when the column
// is too narrow for all of them they wrap onto another line, so that none is ever cut.
class SegmentBar : public QWidget
{
public:
    static constexpr int leftMargin = DS::Space::l;
    static constexpr int topMargin = DS::Space::xxs;
    static constexpr int rightMargin = DS::Space::l;
    static constexpr int bottomMargin = DS::Space::m;
    static constexpr int spacing = DS::Space::xxs;
    static constexpr int lineSpacing = DS::Space::xs;
    // Sets the real height of the segments, because place() ignores the height they ask for. Keep
    // it equal to the 24 in PrioritySegment::sizeHint.
    static constexpr int segmentHeight = 24;

    explicit SegmentBar(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("prioritySegments"));
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // Lets the parent layout ask heightForWidth, so that the bar grows when its segments wrap;
        // with the fixed vertical policy it gets that height and no more.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    // Replaces the segments (the bar takes them).
    void setSegments(const QList<QAbstractButton*>& segments)
    {
        // The bar owns its segments, so the former ones are deleted here. Pointers to them kept
        // elsewhere are dangling after this call.
        for (QAbstractButton* old : std::as_const(m_segments))
            delete old;
        m_segments = segments;
        for (QAbstractButton* segment : segments) {
            segment->setParent(this);
            // A child added to a parent that is already on screen stays hidden until it is shown
            // explicitly.
            segment->show();
        }
        // The new segments are placed at once: updateGeometry only asks for a later layout pass,
        // and if the bar's size stays the same no resize event would come to place them.
        place();
        updateGeometry();
    }
    bool hasHeightForWidth() const override { return true; }
    // Lays the segments out for a width the bar may not have yet, without moving any of them. The
    // margins are added here because the rectangles from placed() start inside them.
    int heightForWidth(int width) const override
    {
        return topMargin + PriorityBarLayout::heightOf(placed(width)) + bottomMargin;
    }
    QSize sizeHint() const override
    {
        int width = leftMargin + rightMargin;
        for (const QAbstractButton* segment : m_segments)
            width += segment->sizeHint().width() + spacing;
        // The width is that of all segments on one line, but the height is computed for the width
        // the bar has now, so a bar that already wraps asks for all of its lines.
        return QSize(width, heightForWidth(this->width() > 0 ? this->width() : width));
    }
    QSize minimumSizeHint() const override
    {
        // Leaves the segments' widths out on purpose: counting them would stop the column from
        // getting narrower than one full line, and the bar would never need to wrap.
        return QSize(leftMargin + rightMargin, topMargin + segmentHeight + bottomMargin);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        place();
        // Another width may need another number of lines.
        if (height() != heightForWidth(width()))
            updateGeometry();
    }

private:
    // Gives one rectangle per segment, in the order of m_segments, relative to the inside of the
    // margins. place() pairs the two lists by index and adds the margins back.
    QList<QRect> placed(int width) const
    {
        QList<int> widths;
        for (const QAbstractButton* segment : m_segments)
            widths.append(segment->sizeHint().width());
        return PriorityBarLayout::place(widths, width - leftMargin - rightMargin, segmentHeight, spacing,
                                        lineSpacing);
    }
    void place()
    {
        const QList<QRect> rects = placed(width());
        for (int i = 0; i < m_segments.size(); ++i)
            m_segments.at(i)->setGeometry(rects.at(i).translated(leftMargin, topMargin));
    }

    QList<QAbstractButton*> m_segments;
};

} // namespace

// --- rows

MessageRowsView::MessageRowsView(MessageListView* owner, FlowModel* flow, QWidget* parent)
    : QListView(parent), m_owner(owner), m_flow(flow), m_list(new FlowListModel(flow, this))
{
    setObjectName(QStringLiteral("messageRows"));
    MessageRow::installAccessibility();
    setModel(m_list);
    // A view does not take ownership of its delegate, so the delegate gets the view as its parent.
    setItemDelegate(new MessageRow(flow, this));
    // Lets the view measure one row and use its height for the others. Rows of differing heights
    // would be misplaced with this on.
    setUniformItemSizes(true);
    // Qt's own selection is switched off because ticks and focus are kept in FlowFilters; two
    // selections would drift apart.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollBar(new DS::ThinScroller(Qt::Vertical, this));
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    // Focus lives in the flow model; the view only repaints and scrolls when it moves.
    connect(flow->filters(), &FlowFilters::focusedIDChanged, this, [this] {
        viewport()->update();
        if (m_flow && m_flow->filters()->focusedID()) {
            // The focused message may be absent from the list, for instance when a filter hides
            // it; the row is then negative and nothing scrolls.
            const int row = m_list->rowOf(*m_flow->filters()->focusedID());
            if (row >= 0)
                scrollTo(m_list->index(row), QAbstractItemView::EnsureVisible);
        }
    });
    // The viewport is what shows the rows, so it is the widget to repaint when the appearance
    // changes. The overload picks the update() that takes no arguments.
    connect(&DS::Theme::instance(), &DS::Theme::appearanceChanged, viewport(), qOverload<>(&QWidget::update));
}

// Reserves room under the rows so that the last ones can scroll clear of the bulk bar. The list
// calls this at every refresh, and the early return avoids a needless new layout.
void MessageRowsView::setBottomSpace(int space)
{
    if (viewportMargins().bottom() == space)
        return;
    setViewportMargins(0, 0, 0, space);
}

void MessageRowsView::keyPressEvent(QKeyEvent* event)
{
    if (event->isAutoRepeat() && !(event->key() == Qt::Key_Down || event->key() == Qt::Key_Up)) {
        // The letters, J and K included, act once per key-down; only the arrows repeat.
        event->accept();
        return;
    }
    // The owner comes first, so that a key it handles never reaches QListView, which has key
    // handling of its own. Only the four paging keys below fall through to the base class.
    if (m_owner->handleKey(event->key(), event->text(), event->modifiers())) {
        event->accept();
        return;
    }
    switch (event->key()) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        QListView::keyPressEvent(event);
        return;
    default:
        // Not the list's: Return, Space, letters and the rest go on to the window.
        event->ignore();
    }
}

// Does not call the base class: pressing sets the keyboard focus, then either remembers a possible
// tick or moves the message focus. Buttons other than the left one change neither, so opening the
// context menu leaves the focused message as it was.
void MessageRowsView::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    // An empty m_pressID means that no press is pending. Clearing it first makes a press on empty
    // space, or with another button, unable to start a drag or a tick.
    m_pressID.clear();
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid() || !m_flow) {
        event->accept();
        return;
    }
    const QString id = m_list->itemAt(index.row()).id;
    m_pressOnTick = false;
    if (event->button() == Qt::LeftButton) {
        m_pressPos = event->position().toPoint();
        m_pressID = id;
        // The tick box ticks when the click ends on it (a drag that starts there ticks nothing);
        // anywhere else the press focuses the message.
        if (MessageRow::tickRect(visualRect(index)).contains(event->position().toPoint()))
            m_pressOnTick = true;
        else
            m_flow->filters()->setFocusedID(id);
    }
    event->accept();
}

// Turns a left press into a drag once the pointer has moved far enough. The base class is called
// first because moves without a pressed button must still reach it.
void MessageRowsView::mouseMoveEvent(QMouseEvent* event)
{
    QListView::mouseMoveEvent(event);
    if (!(event->buttons() & Qt::LeftButton) || m_pressID.isEmpty() || !m_flow)
        return;
    // The distance is the sum of both axes: with a threshold of 10, a move of 6 and 3 (9) does
    // nothing yet and one of 6 and 4 (10) starts the drag.
    if ((event->position().toPoint() - m_pressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    // The row is looked up again by id, since the list may have changed since the press; a message
    // that has left it starts no drag.
    const int row = m_list->rowOf(m_pressID);
    // Cleared before exec, which runs until the drop: the same press can then neither start a
    // second drag nor tick the box on release.
    m_pressID.clear();
    if (row < 0)
        return;
    const WorkItem item = m_list->itemAt(row);
    const bool ticked = m_flow->filters()->selection().contains(item.id);
    const QString title =
        FlowPresentation::dragPreviewTitle(item, ticked, int(m_flow->filters()->checkedVisible().size()));
    auto* drag = new QDrag(this);
    drag->setMimeData(MessageRow::dragData(item));
    drag->setPixmap(MessageRow::dragPreview(title, this));
    drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
}

void MessageRowsView::mouseReleaseEvent(QMouseEvent* event)
{
    // A tick needs the press and the release in the tick box of the same message. Comparing ids
    // rather than rows keeps a list that moved in between from ticking another message.
    if (m_pressOnTick && !m_pressID.isEmpty() && m_flow && event->button() == Qt::LeftButton) {
        const QModelIndex index = indexAt(event->position().toPoint());
        if (index.isValid() && m_list->itemAt(index.row()).id == m_pressID &&
            MessageRow::tickRect(visualRect(index)).contains(event->position().toPoint()))
            m_flow->filters()->toggleSelection(m_pressID);
    }
    m_pressOnTick = false;
    m_pressID.clear();
    event->accept();
}

void MessageRowsView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A second click acts as a first one: it ticks or focuses, nothing opens.
    mousePressEvent(event);
}

void MessageRowsView::contextMenuEvent(QContextMenuEvent* event)
{
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid() || !m_flow)
        return;
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("rowMenu"));
    // popup returns at once, so the menu cannot be deleted here; it deletes itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    MessageRow::fillContextMenu(menu, m_flow, m_list->itemAt(index.row()), m_owner->actions());
    menu->popup(event->globalPos());
}

void MessageRowsView::paintEvent(QPaintEvent* event)
{
    {
        // The inner block ends this painter before the base class opens its own on the same
        // viewport, as two painters cannot be active on one widget.
        QPainter p(viewport());
        p.fillRect(event->rect(), DS::Palette::background());
    }
    QListView::paintEvent(event);
}

// --- list

MessageListView::MessageListView(FlowModel* flow, FlowActions actions, QWidget* parent)
    : QWidget(parent), m_flow(flow), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("messageList"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);

    auto* header = new QWidget(this);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(DS::Space::xl, DS::Space::l, DS::Space::l, DS::Space::s);
    headerRow->setSpacing(DS::Space::m);
    m_title = DS::label(QString(), DS::Palette::Token::text, DS::Font::listTitle(), {}, header);
    m_title->setObjectName(QStringLiteral("listTitle"));
    m_count = DS::label(QString(), DS::Palette::Token::textTertiary, DS::Font::body(), {}, header);
    m_count->setObjectName(QStringLiteral("listCount"));
    m_clear = new DS::DSButton(tr("Effacer les filtres"),
                               DS::DSButtonStyle{DS::DSButtonKind::ghost, true, false, DS::DSSegment::whole},
                               header);
    m_clear->setObjectName(QStringLiteral("clearFilters"));
    m_filter = new DS::DSMenuButton(QStringLiteral(QT_TRANSLATE_NOOP("Localizable", "Filtrer")),
                                    QStringLiteral("line.3.horizontal.decrease"), DS::DSButtonKind::icon,
                                    false, true, header);
    m_filter->setObjectName(QStringLiteral("filterMenu"));
    headerRow->addWidget(m_title);
    headerRow->addWidget(m_count);
    headerRow->addStretch(1);
    headerRow->addWidget(m_clear);
    headerRow->addWidget(m_filter);
    m_column->addWidget(header);
    // Clears exactly the three filters that make the button visible in refresh. The queue, the
    // nature and the priority stay as they are, so keep the two places in step.
    connect(m_clear, &QAbstractButton::clicked, this, [this] {
        if (!m_flow)
            return;
        m_flow->filters()->setActionFilter(std::nullopt);
        m_flow->filters()->setDossierFilter(std::nullopt);
        m_flow->filters()->setSearchText(QString());
    });
    // Refilled at each opening, so the check marks and the dossier names come from the filters at
    // that moment and need no updating in between.
    connect(m_filter->menu(), &QMenu::aboutToShow, this, &MessageListView::fillFilterMenu);
    fillFilterMenu();

    m_segments = new SegmentBar(this);
    m_column->addWidget(m_segments);
    m_column->addWidget(new DS::DSDivider(this));

    m_content = new QStackedWidget(this);
    // Created before the connections to refresh below. Qt runs direct slots in the order they were
    // connected, so whatever the list model connects while it is built runs before refresh counts
    // its rows.
    m_rows = new MessageRowsView(this, flow, m_content);
    m_content->addWidget(m_rows);
    m_column->addWidget(m_content, 1);

    // The shadow and the bar are not in the column's layout: they float over the rows, and
    // placeBulkBar alone sets their geometry.
    m_shadow = new BulkBarShadow(this);
    m_bulk = new BulkBar(flow, m_actions, this);
    m_shadow->hide();
    m_bulk->hide();
    m_slide = new QVariantAnimation(this);
    m_slide->setDuration(150);
    m_slide->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_slide, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { placeBulkBar(value.toRect()); });
    // The bar can be hidden only once it has slid out. After a slide in, m_bulkShown is true and
    // both widgets stay.
    connect(m_slide, &QVariantAnimation::finished, this, [this] {
        if (!m_bulkShown) {
            m_bulk->hide();
            m_shadow->hide();
        }
    });

    connect(flow, &FlowModel::itemsChanged, this, &MessageListView::refresh);
    // The signals that can change the title, the count, the segments or the bulk bar. The focus
    // signal is left out because the rows view handles it alone.
    for (auto signal :
         {&FlowFilters::queueChanged, &FlowFilters::natureFilterChanged, &FlowFilters::actionFilterChanged,
          &FlowFilters::priorityFilterChanged, &FlowFilters::dossierFilterChanged,
          &FlowFilters::searchTextChanged, &FlowFilters::selectionChanged})
        connect(flow->filters(), signal, this, &MessageListView::refresh);
    setAutoFillBackground(false);
    refresh();
}

// Takes the bar as a child and puts it above the header; the former one is deleted once control is
// back in the event loop. Null only removes the current bar.
void MessageListView::setStatusBar(QWidget* bar)
{
    if (m_statusBar)
        m_statusBar->deleteLater();
    m_statusBar = bar;
    if (bar) {
        bar->setParent(this);
        m_column->insertWidget(0, bar);
    }
}

void MessageListView::refresh()
{
    if (!m_flow)
        return;
    // Counted in the list model, so the number in the header and the choice between rows and empty
    // state agree with the rows on screen.
    const int shown = m_rows->listModel()->rowCount();
    const FlowFilters& filters = *m_flow->filters();
    m_title->setText(FlowPresentation::listTitle(filters.queue(), filters.natureFilter()));
    m_count->setText(QString::number(shown));
    m_clear->setVisible(filters.actionFilter() || filters.dossierFilter() || !filters.searchText().isEmpty());
    rebuildSegments();
    if (shown == 0) {
        // Must come before the page is switched, since it creates m_empty on first use and may
        // replace it.
        rebuildEmptyState();
        m_content->setCurrentWidget(m_empty);
    } else {
        m_content->setCurrentWidget(m_rows);
    }
    // The bar slides only when the list is on screen; otherwise, as in the constructor, it goes
    // straight to its place.
    updateBulkBar(isVisible());
}

// Builds new buttons from the current filter and counts, then hands them to the bar, which deletes
// the old ones. Clicks only set the filter; the selected look comes from the rebuild that follows
// the change.
void MessageListView::rebuildSegments()
{
    QList<QAbstractButton*> segments;
    const std::optional<PriorityLevel> filter = m_flow->filters()->priorityFilter();
    auto* all = new PrioritySegment(std::nullopt, tr("Toutes"), !filter, m_segments);
    all->setObjectName(QStringLiteral("segment-all"));
    all->setAccessibleName(tr("Toutes les priorités"));
    connect(all, &QAbstractButton::clicked, this, [this] {
        if (m_flow)
            m_flow->filters()->setPriorityFilter(std::nullopt);
    });
    segments.append(all);
    const auto count = [this](PriorityLevel level) { return m_flow->filters()->countAtLevel(level); };
    // The active filter is passed along with the counts, so the choice of levels can depend on
    // both.
    for (PriorityLevel level : FlowPresentation::shownLevels(count, filter)) {
        const int n = count(level);
        auto* segment =
            new PrioritySegment(level, FlowPresentation::segmentText(level, n), filter == level, m_segments);
        segment->setObjectName(QStringLiteral("segment-%1").arg(PriorityLevels::id(level)));
        segment->setAccessibleName(FlowPresentation::segmentAccessibleLabel(level, n));
        connect(segment, &QAbstractButton::clicked, this, [this, level] {
            if (m_flow)
                m_flow->filters()->setPriorityFilter(level);
        });
        segments.append(segment);
    }
    // The constructor made this widget as a SegmentBar, a type known only in this source file, so
    // the cast holds as long as nothing else is assigned to m_segments.
    static_cast<SegmentBar*>(m_segments)->setSegments(segments);
}

// Two versions exist, one for a filtered list and one for an empty queue. The page is kept while
// that case stays the same and is replaced when it changes.
void MessageListView::rebuildEmptyState()
{
    const bool filtered = m_flow->filters()->hasFilters();
    if (m_empty && filtered == m_emptyFiltered)
        return;
    if (m_empty) {
        // Taken out of the stack before it is deleted; the stack may show another page for now,
        // until refresh selects the new one.
        m_content->removeWidget(m_empty);
        delete m_empty;
    }
    m_emptyFiltered = filtered;
    if (filtered) {
        m_empty = new DS::DSEmptyState(QStringLiteral("line.3.horizontal.decrease.circle"),
                                       tr("Aucun message ne correspond"),
                                       tr("Modifiez la recherche ou effacez les filtres."), m_content);
    } else {
        m_empty =
            new DS::DSEmptyState(QStringLiteral("tray"), tr("Rien dans cette file"), std::nullopt, m_content);
    }
    m_empty->setObjectName(QStringLiteral("emptyState"));
    m_content->addWidget(m_empty);
}

void MessageListView::fillFilterMenu()
{
    QMenu* menu = m_filter->menu();
    menu->clear();
    if (!m_flow)
        return;
    QMenu* actions = menu->addMenu(tr("Action attendue"));
    auto* actionGroup = new QActionGroup(actions);
    // An empty value means no filter. It equals an unset filter in the comparison below, so
    // "Toutes les actions" is checked when none is set.
    const auto addAction = [&](const QString& text, std::optional<ExpectedAction> value) {
        QAction* a = actions->addAction(text, this, [this, value] {
            if (m_flow)
                m_flow->filters()->setActionFilter(value);
        });
        a->setCheckable(true);
        a->setChecked(m_flow->filters()->actionFilter() == value);
        actionGroup->addAction(a);
    };
    addAction(tr("Toutes les actions"), std::nullopt);
    for (ExpectedAction action : ExpectedActions::allCases())
        addAction(ExpectedActions::label(action), action);

    QMenu* dossiers = menu->addMenu(tr("Dossier"));
    auto* dossierGroup = new QActionGroup(dossiers);
    const auto addDossier = [&](const QString& text, std::optional<QString> value) {
        QAction* a = dossiers->addAction(text, this, [this, value] {
            if (m_flow)
                m_flow->filters()->setDossierFilter(value);
        });
        a->setCheckable(true);
        a->setChecked(m_flow->filters()->dossierFilter() == value);
        dossierGroup->addAction(a);
    };
    addDossier(tr("Tous les dossiers"), std::nullopt);
    for (const QString& name : m_flow->filters()->dossiers())
        addDossier(DS::actionText(name), name);
}

// Returns true when the key was used, which makes the rows view accept the event; false lets it go
// on to the paging keys or the window. The decision itself is made in FlowPresentation, and this
// method only carries out the outcome.
bool MessageListView::handleKey(int qtKey, const QString& text, Qt::KeyboardModifiers modifiers)
{
    if (!m_flow)
        return false;
    // Shift and the keypad flag do not count as modifiers: Shift+J is treated as plain and Ctrl+J
    // as modified.
    const bool modified = (modifiers & ~(Qt::KeypadModifier | Qt::ShiftModifier)) != 0;
    const FlowPresentation::ListKey key = FlowPresentation::listKeyFor(qtKey, text, modified);
    if (key == FlowPresentation::ListKey::other)
        return false;
    QStringList visible;
    const FlowListModel* list = m_rows->listModel();
    visible.reserve(list->rowCount());
    // The ids are gathered in the order of the rows, so that a step up or down follows what is on
    // screen.
    for (int row = 0; row < list->rowCount(); ++row)
        visible << list->itemAt(row).id;
    const FlowFilters& filters = *m_flow->filters();
    const auto outcome =
        FlowPresentation::listKeyOutcome(key, visible, filters.focusedID(), !filters.selection().isEmpty());
    using Kind = FlowPresentation::ListKeyOutcome::Kind;
    switch (outcome.kind) {
    case Kind::ignored:
        return false;
    case Kind::focus:
        m_flow->filters()->setFocusedID(outcome.id);
        // Brought into view also when the focus did not change (the last row at the bottom edge).
        m_rows->scrollTo(list->index(list->rowOf(outcome.id)), QAbstractItemView::EnsureVisible);
        return true;
    case Kind::toggle:
        m_flow->filters()->toggleSelection(outcome.id);
        return true;
    case Kind::move:
        m_actions.moveTo({outcome.id}, outcome.state);
        return true;
    case Kind::request:
        m_actions.requestReply(m_flow->replies()->batchIntent(), outcome.id);
        return true;
    case Kind::clearSelection:
        m_flow->filters()->setSelection({});
        return true;
    }
    return false;
}

// The bar's place at either end of the slide: 12 px above the bottom edge when shown, or just
// below that edge, where the parent clips it. In a list 400 px wide it starts at 12 and is 376
// wide; below 24 px the width stops at 0.
QRect MessageListView::bulkRect(bool shown) const
{
    const int width = std::max(0, this->width() - 24);
    const int top = shown ? height() - 12 - BulkBar::barHeight : height();
    return QRect(12, top, width, BulkBar::barHeight);
}

void MessageListView::placeBulkBar(const QRect& rect)
{
    // The bar and its shadow always move together; the shadow is larger by its margin on every
    // side.
    m_bulk->setGeometry(rect);
    m_shadow->setGeometry(rect.adjusted(-BulkBarShadow::margin, -BulkBarShadow::margin, BulkBarShadow::margin,
                                        BulkBarShadow::margin));
}

void MessageListView::updateBulkBar(bool animated)
{
    // Only ticked messages that are visible count, so a filter that hides all of them also takes
    // the bar away.
    const bool wanted = m_flow && !m_flow->filters()->checkedVisible().isEmpty();
    m_rows->setBottomSpace(wanted ? 60 : 0);
    // Nothing to show or hide: the bar is only put back in place, unless a slide is running and
    // already moves it.
    if (wanted == m_bulkShown) {
        if (m_slide->state() != QAbstractAnimation::Running)
            placeBulkBar(bulkRect(wanted));
        return;
    }
    // Set before the slide is stopped, because the finished handler reads it to decide whether to
    // hide the bar.
    m_bulkShown = wanted;
    m_slide->stop();
    if (wanted) {
        m_shadow->show();
        m_bulk->show();
        // The order matters: the shadow is raised above the rows first, then the bar above its
        // shadow.
        m_shadow->raise();
        m_bulk->raise();
    }
    if (!animated) {
        placeBulkBar(bulkRect(wanted));
        if (!wanted) {
            m_bulk->hide();
            m_shadow->hide();
        }
        return;
    }
    // In from the bottom edge, out the same way.
    m_slide->setStartValue(bulkRect(!wanted));
    m_slide->setEndValue(bulkRect(wanted));
    m_slide->start();
}

// No layout manages the floating bar, so it has to be moved by hand when the list changes size.
void MessageListView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_slide->state() != QAbstractAnimation::Running)
        placeBulkBar(bulkRect(m_bulkShown));
}

void MessageListView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The list takes the keyboard each time it comes on screen.
    m_rows->setFocus(Qt::OtherFocusReason);
}

// Reads the background colour at each paint instead of keeping it, so a repaint picks up the
// current theme. It also shows behind the segments, as their bar paints nothing itself.
void MessageListView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), DS::Palette::background());
}

} // namespace Corvelle
