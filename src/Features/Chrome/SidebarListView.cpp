/*
 * Shows the sidebar's rows in a list that scrolls without scroll bars and paints a fade at the
 * bottom edge while more rows follow below. The model supplies the state of a row through its
 * roles, including which one is selected; the delegate collects these in a Row and paints it,
 * adding hover and focus from the view. Clicks and the activation keys call the callback given to
 * the constructor, and the view does not change the selection itself. Row heights in sizeHint()
 * and the insets used for painting rest on the same constants and have to stay in step.
 */
#include "Features/Chrome/SidebarListView.h"

#include "Features/Chrome/ChromeSymbolButton.h"
#include "Features/Chrome/SidebarRows.h"
#include "Features/Shared/DSButton.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/Icons.h"
#include "Features/Shared/RowFill.h"

#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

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

bool moreBelow(int value, int maximum)
{
    // At the end of the list value equals maximum. A list that fits entirely has both at 0, so it
    // shows no fade either.
    return value < maximum;
}

} // namespace SidebarLook

// --- delegate

namespace {

// Used twice: sizeHint() adds these to the font's height and paintHeader() takes them off again,
// so the text keeps its full line height.
constexpr int headerTop = 12;
constexpr int headerBottom = 4;

QFont headerFont()
{
    return DS::Font::dmSans(12, QFont::Normal);
}

} // namespace

void SidebarDelegate::paintHeader(QPainter& painter, const QRect& rect, const QString& title, bool inactive)
{
    // The view uses the same painter for the other items, so font, pen and render hints are
    // restored at the end.
    painter.save();
    painter.setFont(headerFont());
    painter.setPen(DS::Palette::color(SidebarLook::secondaryText(inactive)));
    const QRect text = rect.adjusted(SidebarLook::columnPadding + 8, headerTop,
                                     -(SidebarLook::columnPadding + 8), -headerBottom);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(title, Qt::ElideRight, text.width()));
    painter.restore();
}

void SidebarDelegate::paintRow(QPainter& painter, const QRect& rect, const Row& row, bool inactive)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect).adjusted(SidebarLook::columnPadding, 0, -SidebarLook::columnPadding, 0);
    if (const std::optional<Token> fill = SidebarLook::rowFill(row.selected, row.hovered))
        DS::paintRowFill(painter, box, 7, *fill);
    const QColor content = DS::Palette::color(SidebarLook::rowText(row.selected, inactive));
    // The content runs from left to right: the 14 px symbol sits centred in a 20 px slot that
    // starts 8 px inside the box, then 8 px of gap follow, so the title starts 36 px from the
    // box's left edge.
    qreal x = box.left() + 8;
    DS::Icons::paint(painter, QRectF(x + 3, box.center().y() - 7, 14, 14), row.symbol, content);
    x += 20 + 8;

    qreal right = box.right() - 8;
    // A count of 0 shows no number and leaves its room to the title. Otherwise `right` moves left
    // by the number's width plus 4: a number 12 px wide ends the title 24 px before the box's
    // right edge instead of 8.
    if (row.count >= 1) {
        painter.setFont(DS::Font::dmSans(11, QFont::Normal));
        const QString count = QLocale().toString(row.count);
        const qreal width = painter.fontMetrics().horizontalAdvance(count);
        painter.setPen(DS::Palette::color(SidebarLook::secondaryText(inactive)));
        painter.drawText(QRectF(right - width, box.top(), width, box.height()),
                         Qt::AlignRight | Qt::AlignVCenter, count);
        right -= width + 4;
    }
    painter.setFont(DS::Font::dmSans(14, QFont::Normal));
    painter.setPen(content);
    // In a very narrow column `right` can fall left of x; the width then stays at 0 instead of
    // going negative.
    const QRectF title(x, box.top(), std::max<qreal>(0, right - x), box.height());
    painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(row.title, Qt::ElideRight, int(title.width())));

    if (row.dropHighlight) {
        QPainterPath ring;
        // The stroke is centred on its path, so insetting by 0.75, half of the 1.5 px pen, keeps
        // the whole ring within the box.
        ring.addRoundedRect(box.adjusted(0.75, 0.75, -0.75, -0.75), 6, 6);
        painter.strokePath(ring, QPen(DS::Palette::color(Token::accent), 1.5));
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
    const auto kind = SidebarRows::Kind(index.data(SidebarRows::KindRole).toInt());
    if (kind == SidebarRows::Kind::header) {
        paintHeader(*painter, option.rect, index.data().toString(), inactive);
        return;
    }
    Row row;
    row.title = index.data().toString();
    row.symbol = index.data(SidebarRows::SymbolRole).toString();
    row.count = index.data(SidebarRows::CountRole).toInt();
    row.selected = index.data(SidebarRows::SelectedRole).toBool();
    row.hovered = option.state.testFlag(QStyle::State_MouseOver);
    row.dropHighlight = index.data(SidebarRows::DropHighlightRole).toBool();
    // Qt sets State_HasFocus on the current item of a focused view. DS::showsFocusRing() then has
    // the final say on whether the ring appears.
    row.focused = option.state.testFlag(QStyle::State_HasFocus) && widget && widget->hasFocus() &&
                  DS::showsFocusRing(widget);
    // The gap between rows is part of the item's height, as sizeHint() adds it, and is cut off
    // here for painting only. A click in the gap therefore still hits the row above it.
    paintRow(*painter, option.rect.adjusted(0, 0, 0, -SidebarLook::rowSpacing), row, inactive);
}

QSize SidebarDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto kind = SidebarRows::Kind(index.data(SidebarRows::KindRole).toInt());
    const int width = option.rect.width();
    if (kind == SidebarRows::Kind::header)
        return QSize(width, headerTop + QFontMetrics(headerFont()).height() + headerBottom +
                                SidebarLook::rowSpacing);
    return QSize(width, SidebarLook::rowHeight + SidebarLook::rowSpacing);
}

// --- the list

SidebarListView::SidebarListView(QAbstractItemModel* model, std::function<bool(int)> activate,
                                 QWidget* parent)
    : QListView(parent), m_activate(std::move(activate))
{
    setModel(model);
    setItemDelegate(new SidebarDelegate(this));
    setFrameShape(QFrame::NoFrame);
    // Hidden bars still keep their range and value, which showsMoreBelow() reads and wheel
    // scrolling changes.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The highlighted row comes from the model's SelectedRole. A selection kept by the view as
    // well could differ from it.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The delegate's hover fill depends on State_MouseOver, so the view has to follow the mouse
    // without a pressed button.
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    // Neither the viewport nor the list fills its background, so what lies behind shows through.
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QListView::clicked, this, [this](const QModelIndex& index) { m_activate(index.row()); });
    // Rows shown or hidden, or a new height: the fade may come or go.
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, viewport(), qOverload<>(&QWidget::update));
}

void SidebarListView::setBackdrop(Token backdrop)
{
    // This colour is used by the fade alone. It has to match what lies behind the list, or the
    // fade ends in a visible band.
    m_backdrop = backdrop;
    viewport()->update();
}

bool SidebarListView::showsMoreBelow() const
{
    return SidebarLook::moreBelow(verticalScrollBar()->value(), verticalScrollBar()->maximum());
}

void SidebarListView::paintEvent(QPaintEvent* event)
{
    // The rows are painted first, because the fade is laid over them. The base class has finished
    // with its own painter by the time one is opened on the viewport below.
    QListView::paintEvent(event);
    if (!showsMoreBelow())
        return;
    const int height = viewport()->height();
    QColor clear = DS::Palette::color(m_backdrop);
    const QColor opaque = clear;
    // Both ends of the gradient have the backdrop's colour and differ in alpha alone, so the rows
    // melt into the background without a tint in between.
    clear.setAlpha(0);
    QLinearGradient fade(0, height - SidebarLook::fadeHeight, 0, height);
    fade.setColorAt(0, clear);
    fade.setColorAt(1, opaque);
    const QRect fadeRect(0, height - SidebarLook::fadeHeight, viewport()->width(), SidebarLook::fadeHeight);
    // The current row stays as it is inside the fade: faded, its selection read as a disabled row.
    QRegion faded(fadeRect);
    for (int row = 0; row < model()->rowCount(rootIndex()); ++row) {
        const QModelIndex index = model()->index(row, 0, rootIndex());
        if (!index.data(SidebarRows::SelectedRole).toBool())
            continue;
        // visualRect() is in viewport coordinates and already includes the scroll offset, so it
        // can be compared with fadeRect directly. A selected row that is scrolled elsewhere does
        // not intersect it and leaves the region whole.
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
        // Without a current row the && stops before the callback. When the callback returns false,
        // the key is not consumed and goes on to QListView like any other.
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

} // namespace Corvelle
