/*
 * Draws the sidebar: a list of headers and rows above a footer with a name and a gear button.
 * SidebarListView works with the item model and the activation callback it is given; which row is
 * selected is a role of the model, read by SidebarDelegate at each paint. SidebarList adds drops
 * of text onto rows that stand for a queue, and keeps the navigation model told of the queue under
 * the drag. SidebarView joins list and footer, moves the keyboard's current row along with the
 * destination and turns the moves the model reports into undo steps.
 */
#include "Features/Settings/SidebarView.h"

#include "Features/Flow/MoveUndoStep.h"
#include "Features/Settings/ChromeSymbolButton.h"
#include "Features/Shared/DSButton.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/Icons.h"
#include "Features/Shared/RowFill.h"
#include "Features/Shared/Spacing.h"
#include "Features/Shared/Theme.h"

#include <QDragMoveEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListView>
#include <QLocale>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QUndoStack>
#include <QVBoxLayout>

namespace Corvelle {

using DS::Palette::Token;

namespace SidebarLook {

Token rowText(bool selected, bool inactive)
{
    if (selected)
        return inactive ? Token::sidebarSelectedInactive : Token::text;
    return inactive ? Token::sidebarTextInactive : Token::sidebarText;
}

std::optional<Token> rowFill(bool selected, bool hovered)
{
    return DS::rowFill(selected, hovered, Token::sidebarSelection);
}

Token secondaryText(bool inactive)
{
    return inactive ? Token::sidebarTextInactive : Token::sidebarHeader;
}

Token footerText(bool inactive)
{
    return inactive ? Token::sidebarTextInactive : Token::sidebarText;
}

// True until the scroll bar reaches its end: 40 of 100 gives true, 100 of 100 false. A list that
// fits has both at 0, so it gets no fade.
bool moreBelow(int value, int maximum)
{
    return value < maximum;
}

} // namespace SidebarLook

// --- delegate

namespace {

constexpr int headerTop = 12;
constexpr int headerBottom = 4;

// Shared by paintHeader() and sizeHint(), so the height reserved for a header matches the font it
// is drawn in.
QFont headerFont()
{
    return DS::Font::dmSans(12, QFont::Normal);
}

} // namespace

void SidebarDelegate::paintHeader(QPainter& painter, const QRect& rect, const QString& title, bool inactive,
                                  const QWidget* widget)
{
    painter.save();
    painter.setFont(headerFont());
    painter.setPen(DS::Palette::color(SidebarLook::secondaryText(inactive), widget));
    // The extra 8 px start the text where paintRow() starts a row's icon slot. The space above is
    // larger than below (12 against 4), which sets the header nearer to the rows it opens.
    const QRect text = rect.adjusted(SidebarLook::columnPadding + 8, headerTop,
                                     -(SidebarLook::columnPadding + 8), -headerBottom);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(title, Qt::ElideRight, text.width()));
    painter.restore();
}

void SidebarDelegate::paintRow(QPainter& painter, const QRect& rect, const Row& row, bool inactive,
                               const QWidget* widget)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect).adjusted(SidebarLook::columnPadding, 0, -SidebarLook::columnPadding, 0);
    if (const std::optional<Token> fill = SidebarLook::rowFill(row.selected, row.hovered))
        DS::paintRowFill(painter, box, 7, *fill, widget);
    const QColor content = DS::Palette::color(SidebarLook::rowText(row.selected, inactive), widget);
    qreal x = box.left() + 8;
    // The 14-px icon sits centred in a 20-px slot, 3 px in from each side. With 8 px before and
    // after the slot, the title starts 36 px from the left edge of the box.
    DS::Icons::paint(painter, QRectF(x + 3, box.center().y() - 7, 14, 14), row.symbol, content);
    x += 20 + 8;

    qreal right = box.right() - 8;
    // The count comes before the title because it takes room from it. In a box 200 px wide, a
    // count 12 px wide moves the right limit from 192 to 176, which leaves the title 140 px. A
    // count of zero or less draws nothing and costs no room.
    if (row.count >= 1) {
        painter.setFont(DS::Font::dmSans(11, QFont::Normal));
        const QString count = QLocale().toString(row.count);
        const qreal width = painter.fontMetrics().horizontalAdvance(count);
        painter.setPen(DS::Palette::color(SidebarLook::secondaryText(inactive), widget));
        painter.drawText(QRectF(right - width, box.top(), width, box.height()),
                         Qt::AlignRight | Qt::AlignVCenter, count);
        right -= width + 4;
    }
    painter.setFont(DS::Font::dmSans(14, QFont::Normal));
    painter.setPen(content);
    const QRectF title(x, box.top(), std::max<qreal>(0, right - x), box.height());
    painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(row.title, Qt::ElideRight, int(title.width())));

    if (row.dropHighlight) {
        QPainterPath ring;
        // The 1.5-px stroke is centred on its path, so an inset of 0.75 keeps the ring's outer
        // edge on the edge of the box.
        ring.addRoundedRect(box.adjusted(0.75, 0.75, -0.75, -0.75), 6, 6);
        painter.strokePath(ring, QPen(DS::Palette::color(Token::accent, widget), 1.5));
    }
    if (row.focused)
        DS::paintFocusRing(painter, box, 7, DS::allCorners, content);
    painter.restore();
}

void SidebarDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const
{
    const QWidget* widget = option.widget;
    const bool inactive = chromeIsInactive(widget);
    const auto kind = SidebarModel::RowKind(index.data(SidebarModel::KindRole).toInt());
    if (kind == SidebarModel::RowKind::header) {
        paintHeader(*painter, option.rect, index.data().toString(), inactive, widget);
        return;
    }
    Row row;
    row.title = index.data().toString();
    row.symbol = index.data(SidebarModel::SymbolRole).toString();
    row.count = index.data(SidebarModel::CountRole).toInt();
    // Taken from the model, not from option.state: the list runs with NoSelection, so Qt's own
    // flag does not mark the chosen row.
    row.selected = index.data(SidebarModel::SelectedRole).toBool();
    row.hovered = option.state.testFlag(QStyle::State_MouseOver);
    row.dropHighlight = index.data(SidebarModel::DropHighlightRole).toBool();
    // The ring needs the keyboard's current row in a list that really holds the focus. The null
    // test must stay before the call on widget, since an option may carry none.
    row.focused = option.state.testFlag(QStyle::State_HasFocus) && widget && widget->hasFocus() &&
                  DS::showsFocusRing(widget);
    // sizeHint() reserves the spacing inside each row's rectangle; leaving it unpainted here makes
    // the gap between rows.
    paintRow(*painter, option.rect.adjusted(0, 0, 0, -SidebarLook::rowSpacing), row, inactive, widget);
}

QSize SidebarDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto kind = SidebarModel::RowKind(index.data(SidebarModel::KindRole).toInt());
    const int width = option.rect.width();
    if (kind == SidebarModel::RowKind::header)
        return QSize(width, headerTop + QFontMetrics(headerFont()).height() + headerBottom +
                                SidebarLook::rowSpacing);
    return QSize(width, SidebarLook::rowHeight + SidebarLook::rowSpacing);
}

// --- footer

SidebarFooterView::SidebarFooterView(QWidget* parent)
    : QWidget(parent), m_fullName(&SidebarFooterText::systemFullName),
      m_loginName(&SidebarFooterText::systemLoginName)
{
    setObjectName(QStringLiteral("sidebarFooter"));
    m_gear = new ChromeSymbolButton(QStringLiteral("gearshape"), 14, QSize(28, 28), Token::sidebarText,
                                    Token::sidebarTextInactive, this);
    m_gear->setObjectName(QStringLiteral("settingsButton"));
    m_gear->setAccessibleName(tr("Paramètres"));
    m_gear->setToolTip(tr("Paramètres (⌘,)"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(DS::Space::xl, DS::Space::l, DS::Space::xl, DS::Space::l);
    layout->setSpacing(DS::Space::m);
    layout->addStretch(1);
    layout->addWidget(m_gear);
    connect(m_gear, &QAbstractButton::clicked, this, &SidebarFooterView::settingsRequested);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// Both functions are called at each paint, through shownName(), so they should be quick. Neither
// may be empty: calling an empty std::function throws.
void SidebarFooterView::setNameSource(std::function<QString()> fullName, std::function<QString()> loginName)
{
    m_fullName = std::move(fullName);
    m_loginName = std::move(loginName);
    update();
}

QString SidebarFooterView::shownName() const
{
    return SidebarFooterText::shownName(m_fullName(), m_loginName());
}

QSize SidebarFooterView::sizeHint() const
{
    // The vertical policy is Fixed, so this height binds while the width is only a preference: 52
    // px, the 28-px button with 12 px above and below.
    return QSize(232, 12 + 28 + 12);
}

void SidebarFooterView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), DS::Palette::color(Token::sidebar, this));
    painter.fillRect(QRectF(0, 0, width(), 0.5), DS::Palette::color(Token::line, this));

    const QColor c = DS::Palette::color(SidebarLook::footerText(chromeIsInactive(this)), this);
    const QString name = shownName();
    // Centred in the height: 15 px from the top when the footer is 52 px high. The half-pixel
    // outline is drawn 0.25 px in, so it stays inside the 22-px square.
    const QRectF avatar(16, (height() - 22) / 2.0, 22, 22);
    painter.setBrush(DS::Palette::color(Token::raised, this));
    painter.setPen(QPen(DS::Palette::color(Token::lineStrong, this), 0.5));
    painter.drawEllipse(avatar.adjusted(0.25, 0.25, -0.25, -0.25));
    painter.setFont(DS::Font::dmSans(11, QFont::Medium));
    painter.setPen(c);
    painter.drawText(avatar, Qt::AlignCenter, SidebarFooterText::avatarLetter(name));

    painter.setFont(DS::Font::dmSans(14, QFont::Normal));
    const qreal x = avatar.right() + 8;
    // The name runs from 46 px (16 + 22 + 8) to 8 px before the gear. With the gear at 188 that
    // leaves 134 px; a longer name is elided, and a footer that is too narrow gives a width of 0,
    // not a negative one.
    const QRectF text(x, 0, std::max<qreal>(0, m_gear->geometry().left() - 8 - x), height());
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(name, Qt::ElideRight, int(text.width())));
}

bool SidebarFooterView::event(QEvent* event)
{
    // The colours are resolved only in paintEvent(), so a change of activation or palette shows
    // once the footer is painted again. The event still goes on to QWidget.
    if (chromeActivationChanged(event) || event->type() == QEvent::PaletteChange)
        update();
    return QWidget::event(event);
}

// --- the list

SidebarListView::SidebarListView(QAbstractItemModel* model, std::function<bool(int)> activate,
                                 QWidget* parent)
    : QListView(parent), m_activate(std::move(activate))
{
    setModel(model);
    setItemDelegate(new SidebarDelegate(this));
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With Qt's selection off, a click or a key marks nothing by itself: a row looks chosen only
    // once m_activate has led the model to change its SelectedRole.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    // Neither the view nor its viewport fills itself, so what the parent paints shows through, and
    // the fade has to end in that same colour (setBackdrop()).
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    // Tab reaches the list, but a click does not take the focus, so choosing a row with the mouse
    // leaves the keyboard where it was.
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QListView::clicked, this, [this](const QModelIndex& index) { m_activate(index.row()); });
    // Rows shown or hidden, or a new height: the fade may come or go.
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, viewport(), qOverload<>(&QWidget::update));
}

void SidebarListView::setBackdrop(Token backdrop)
{
    m_backdrop = backdrop;
    viewport()->update();
}

bool SidebarListView::showsMoreBelow() const
{
    return SidebarLook::moreBelow(verticalScrollBar()->value(), verticalScrollBar()->maximum());
}

void SidebarListView::paintEvent(QPaintEvent* event)
{
    // The rows come first and the fade goes over them, with a second painter opened once the base
    // class has finished with its own.
    QListView::paintEvent(event);
    if (!showsMoreBelow())
        return;
    const int height = viewport()->height();
    // Both ends of the gradient share one colour and differ only in alpha, so the rows fade into
    // the backdrop without another tint between.
    QColor clear = DS::Palette::color(m_backdrop, this);
    const QColor opaque = clear;
    clear.setAlpha(0);
    QLinearGradient fade(0, height - SidebarLook::fadeHeight, 0, height);
    fade.setColorAt(0, clear);
    fade.setColorAt(1, opaque);
    const QRect fadeRect(0, height - SidebarLook::fadeHeight, viewport()->width(), SidebarLook::fadeHeight);
    // The current row stays as it is inside the fade: faded, its selection read as a disabled row.
    QRegion faded(fadeRect);
    for (int row = 0; row < model()->rowCount(rootIndex()); ++row) {
        const QModelIndex index = model()->index(row, 0, rootIndex());
        if (!index.data(SidebarModel::SelectedRole).toBool())
            continue;
        // visualRect() answers in viewport coordinates, like fadeRect, so the row can be cut
        // straight out of the region. A selected row outside the fade cuts nothing.
        const QRect rect = visualRect(index);
        if (rect.intersects(fadeRect))
            faded -= rect;
    }
    QPainter painter(viewport());
    painter.setClipRegion(faded);
    painter.fillRect(fadeRect, fade);
}

void SidebarListView::scrollContentsBy(int dx, int dy)
{
    QListView::scrollContentsBy(dx, dy);
    // Scrolling moves the painted rows; the fade stays at the edge (or goes at the end).
    viewport()->update();
}

void SidebarListView::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // The key is taken only when the activation succeeds. With no current row, or one the
        // callback refuses, it goes on to QListView like other keys.
        if (currentIndex().isValid() && m_activate(currentIndex().row())) {
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QListView::keyPressEvent(event);
}

void SidebarListView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange)
        viewport()->update();
    QListView::changeEvent(event);
}

namespace {

// The destinations list, and the drop targets.
class SidebarList : public SidebarListView
{
public:
    // The callback captures the parameter, not m_model: the base class is built first, when this
    // class's members are not set yet.
    SidebarList(SidebarModel* model, NavigationModel* navigation, QWidget* parent)
        : SidebarListView(
              model, [model](int row) { return model->activate(row); }, parent),
          m_model(model), m_navigation(navigation)
    {
        // The column's bottom padding.
        setViewportMargins(0, 0, 0, 8);
    }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override { track(event); }
    void dragMoveEvent(QDragMoveEvent* event) override { track(event); }

    void dragLeaveEvent(QDragLeaveEvent* event) override
    {
        if (m_hovered)
            m_navigation->leaveDropTarget(*std::exchange(m_hovered, std::nullopt));
        event->accept();
    }

    void dropEvent(QDropEvent* event) override
    {
        // Qt sends no leave event after a drop, so the hover is cleared here and the navigation's
        // target below, whether or not the drop is accepted.
        m_hovered.reset();
        const std::optional<WorkQueue> queue = queueAt(event->position().toPoint());
        // The order of the conditions matters: *queue is read only once there is a queue, and
        // dropIds() runs only for text dropped on a row that has one.
        const bool accepted = event->mimeData()->hasText() && queue &&
                              m_model->dropIds(SidebarModel::idsFromText(event->mimeData()->text()), *queue);
        m_navigation->setDropTarget(std::nullopt);
        if (accepted)
            event->acceptProposedAction();
        else
            event->ignore();
    }

private:
    std::optional<WorkQueue> queueAt(const QPoint& pos) const
    {
        const QModelIndex index = indexAt(pos);
        return index.isValid() ? m_model->dropQueueAt(index.row()) : std::nullopt;
    }

    // Serves both enter and move, since QDragEnterEvent derives from QDragMoveEvent. From queue A
    // to queue B, A is left before B is set; from A to a spot without a queue, A is left and the
    // event ignored, so no drop is offered there.
    void track(QDragMoveEvent* event)
    {
        const std::optional<WorkQueue> queue =
            event->mimeData()->hasText() ? queueAt(event->position().toPoint()) : std::nullopt;
        if (m_hovered && m_hovered != queue)
            m_navigation->leaveDropTarget(*m_hovered);
        m_hovered = queue;
        if (queue) {
            m_navigation->setDropTarget(queue);
            event->acceptProposedAction();
        } else {
            event->ignore();
        }
    }

    SidebarModel* m_model;
    NavigationModel* m_navigation;
    std::optional<WorkQueue> m_hovered;
};

} // namespace

SidebarView::SidebarView(SidebarModel* model, QUndoStack* undoStack, QWidget* parent)
    : QWidget(parent), m_undoStack(undoStack), m_model(model)
{
    setObjectName(QStringLiteral("sidebar"));
    auto* list = new SidebarList(m_model, model->navigation(), this);
    m_list = list;
    m_list->setObjectName(QStringLiteral("sidebarList"));
    m_list->setAcceptDrops(true);
    m_list->viewport()->setAcceptDrops(true);
    m_list->setDragDropMode(QAbstractItemView::DropOnly);
    // Qt's line between rows would suggest an insertion; the target is shown instead by the ring
    // paintRow() draws around the whole row.
    m_list->setDropIndicatorShown(false);
    m_list->setAccessibleName(tr("Barre latérale"));
    connect(m_model, &SidebarModel::moved, this, &SidebarView::moved);
    // A destination set elsewhere (a compose request, the toolbar, a shortcut) takes the keyboard's current
    // row with it: left on the old row, its focus ring reads as the old queue still chosen, and Return
    // would go back there.
    if (NavigationModel* navigation = model->navigation()) {
        connect(navigation, &NavigationModel::destinationChanged, m_list, [this, navigation] {
            // A destination without a row gives a negative number, and the current row then stays.
            // Setting the current index does not call the activation callback, so this cannot loop
            // back into the navigation.
            const int row = m_model->rowOf(navigation->destination());
            if (row >= 0)
                m_list->setCurrentIndex(m_model->index(row));
        });
    }

    m_footer = new SidebarFooterView(this);
    connect(m_footer, &SidebarFooterView::settingsRequested, this, &SidebarView::settingsRequested);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_footer);
    connect(&DS::Theme::instance(), &DS::Theme::appearanceChanged, this, [this] {
        update();
        m_list->viewport()->update();
    });
}

void SidebarView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Gives the list its background, since the list and its viewport do not fill their own.
    painter.fillRect(rect(), DS::Palette::color(Token::sidebar, this));
}

void SidebarView::moved(const QString& name, const FlowMoves::UndoToken& previous)
{
    // The same step as a move from the list or the reader: undo only.
    MoveUndoStep::push(m_undoStack, m_model->flow(), previous, name);
}

} // namespace Corvelle
