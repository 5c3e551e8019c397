/*
 * Draws the message rows of a clean-up group and turns clicks and the space key into toggles. The
 * delegate paints a row from the roles of CleanupRowsModel: a checkbox, the subject above the
 * sender, then age and size columns. The list does not scroll by itself: it is made as tall as its
 * rows, which relies on one row height shared by the delegate and the list. The checked state
 * lives in the model, not in Qt's selection, and changes go out through the m_toggle callback.
 */
#include "Features/Cleanup/CleanupRowDelegate.h"

#include "Features/Cleanup/CleanupRowsModel.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/Icons.h"
#include "Features/Shared/RowFill.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>

namespace Corvelle {

namespace {

constexpr int verticalPadding = 6;
constexpr int horizontalPadding = 8;
constexpr int spacing = 12;
constexpr int checkboxSize = 16;
// Used twice, for the age column and for the size column.
constexpr int columnWidth = 72;

} // namespace

// Two padded text lines with 1 px between them: fonts 16 and 14 px high give 12 + 16 + 1 + 14 =
// 43. The height is worked out on the first call and kept, so a later font change does not alter
// it.
int CleanupRowDelegate::rowHeight()
{
    static const int height = verticalPadding * 2 + QFontMetrics(DS::Font::body()).height() + 1 +
                              QFontMetrics(DS::Font::secondary()).height();
    return height;
}

// `clear` must not be null. When it is set to true the row has no fill, and the returned
// background token is just a fallback.
DS::Palette::Token CleanupRowDelegate::fillToken(bool selected, bool hovered, bool* clear)
{
    const std::optional<DS::Palette::Token> fill =
        DS::rowFill(selected, hovered, DS::Palette::Token::accentSoft);
    *clear = !fill;
    return fill.value_or(DS::Palette::Token::background);
}

QSize CleanupRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // 400 stands in while the view has not given the row a width yet.
    return QSize(option.rect.width() > 0 ? option.rect.width() : 400, rowHeight());
}

void CleanupRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const
{
    const bool selected = index.data(CleanupRowsModel::SelectedRole).toBool();
    const bool hovered = option.state.testFlag(QStyle::State_MouseOver);
    const bool enabled = option.state.testFlag(QStyle::State_Enabled);
    // Opacity, font and pen change below; without the matching restore() they would carry over to
    // the next row.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (!enabled)
        painter->setOpacity(0.5);

    const QRect r = option.rect;
    bool clear = false;
    // A disabled row does not light up under the pointer.
    const DS::Palette::Token fill = fillToken(selected, hovered && enabled, &clear);
    if (!clear)
        DS::paintRowFill(*painter, QRectF(r), 6, fill);

    const QRect inner = r.adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding);
    int x = inner.left();
    // center() uses whole pixels and falls half a pixel short for an odd height, hence the 0.5:
    // from top 6 and height 31 it gives 21, and the box is centred on 21.5.
    const QRectF box(x, inner.center().y() - checkboxSize / 2.0 + 0.5, checkboxSize, checkboxSize);
    DS::Icons::paint(
        *painter, box, selected ? QStringLiteral("checkmark.square.fill") : QStringLiteral("square"),
        DS::Palette::color(selected ? DS::Palette::Token::accent : DS::Palette::Token::textTertiary));
    x += checkboxSize + spacing;

    // Columns are placed from the right edge; right() is the last pixel inside, hence the + 1. In
    // a row 400 px wide from x = 0, size starts at 320, age at 236, and the text runs from 36 to
    // 228, 192 px.
    const int sizeLeft = inner.right() + 1 - columnWidth;
    const int ageLeft = sizeLeft - spacing - columnWidth;
    const int textRight = ageLeft - 8;

    const QFont body = DS::Font::body();
    const QFont secondary = DS::Font::secondary();
    const QFontMetrics bodyMetrics(body);
    const QFontMetrics secondaryMetrics(secondary);
    const int textWidth = qMax(0, textRight - x);

    painter->setFont(body);
    painter->setPen(DS::Palette::text());
    const QRect subjectRect(x, inner.top(), textWidth, bodyMetrics.height());
    painter->drawText(subjectRect, Qt::AlignLeft | Qt::AlignVCenter,
                      bodyMetrics.elidedText(index.data(CleanupRowsModel::SubjectRole).toString(),
                                             Qt::ElideRight, textWidth));
    painter->setFont(secondary);
    painter->setPen(DS::Palette::textTertiary());
    // bottom() is the subject's last pixel row, so + 2 leaves the 1 px gap counted in rowHeight().
    const QRect senderRect(x, subjectRect.bottom() + 2, textWidth, secondaryMetrics.height());
    painter->drawText(senderRect, Qt::AlignLeft | Qt::AlignVCenter,
                      secondaryMetrics.elidedText(index.data(CleanupRowsModel::SenderRole).toString(),
                                                  Qt::ElideRight, textWidth));

    // Uses the font and pen still set for the sender.
    const QRect ageRect(ageLeft, inner.top(), columnWidth, inner.height());
    painter->drawText(ageRect, Qt::AlignRight | Qt::AlignVCenter,
                      index.data(CleanupRowsModel::AgeRole).toString());
    painter->setPen(DS::Palette::textSecondary());
    const QRect sizeRect(sizeLeft, inner.top(), columnWidth, inner.height());
    painter->drawText(sizeRect, Qt::AlignRight | Qt::AlignVCenter,
                      index.data(CleanupRowsModel::SizeRole).toString());
    painter->restore();
}

// Scroll bars are off because updateHeight() makes room for all rows. Qt's own selection is off
// because the checked state comes from SelectedRole. Mouse tracking and hover let rows repaint as
// the pointer moves over them.
CleanupRowsList::CleanupRowsList(QWidget* parent) : QListView(parent)
{
    setItemDelegate(new CleanupRowDelegate(this));
    setUniformItemSizes(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::NoSelection);
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    viewport()->setAttribute(Qt::WA_Hover);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
}

QSize CleanupRowsList::sizeHint() const
{
    const int rows = model() ? model()->rowCount() : 0;
    return QSize(400, rows * CleanupRowDelegate::rowHeight());
}

// To be called again whenever the row count changes, since a fixed height does not follow the
// model. Without a model or rows it is 0.
void CleanupRowsList::updateHeight()
{
    setFixedHeight(sizeHint().height());
}

void CleanupRowsList::keyPressEvent(QKeyEvent* event)
{
    // A plain space toggles the current row and is accepted even when there is none, so the base
    // class does not handle it too.
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        const QModelIndex current = currentIndex();
        if (current.isValid() && m_toggle)
            m_toggle(current.row());
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

void CleanupRowsList::mouseReleaseEvent(QMouseEvent* event)
{
    // The row is looked up before the base class handles the release, as slots run from there
    // could change the rows.
    const QModelIndex index = indexAt(event->position().toPoint());
    QListView::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && index.isValid() && m_toggle)
        m_toggle(index.row());
}

} // namespace Corvelle
