/*
 * Paints a button as coloured text and sizes it from that same text, with a dotted frame while it
 * has the focus.
 */
#include "Features/Shared/DestructiveTextButton.h"

#include "Features/Shared/Fonts.h"
#include "Features/Shared/Palette.h"
#include "Features/Shared/Theme.h"

#include <QPainter>

namespace Corvelle::DS {

DestructiveTextButton::DestructiveTextButton(const QString& title, QWidget* parent) : QAbstractButton(parent)
{
    setText(title);
    setFont(Font::body());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus); // by Tab only, as a DS button
    setAccessibleName(title);
    connect(&Theme::instance(), &Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
}

QSize DestructiveTextButton::sizeHint() const
{
    // The text is drawn at the left and centred vertically, so the extra 4 px fall on its right
    // and the 8 px split above and below: 60 × 16 text gives 64 × 24.
    return QSize(fontMetrics().horizontalAdvance(text()) + 4, fontMetrics().height() + 8);
}

void DestructiveTextButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QColor color = Palette::critical();
    if (isDown())
        color.setAlphaF(0.6);
    painter.setPen(color);
    painter.setFont(font());
    painter.drawText(rect(), int(Qt::AlignLeft | Qt::AlignVCenter), text());
    if (hasFocus()) {
        painter.setPen(QPen(Palette::critical(), 1, Qt::DotLine));
        // A 1 px outline extends one pixel past the rectangle's size, so without this its right
        // and bottom sides would be cut off.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

} // namespace Corvelle::DS
