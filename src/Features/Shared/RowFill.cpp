/*
 * Keeps the decision, which needs no painter, apart from the fill, which turns the token into a
 * colour on each call; without a token there is nothing to paint.
 */
#include "Features/Shared/RowFill.h"

#include <QPainter>
#include <QPainterPath>

namespace Corvelle::DS {

std::optional<Palette::Token> rowFill(bool selected, bool hovered, Palette::Token selection)
{
    if (selected)
        return selection;
    if (hovered)
        return Palette::Token::hover;
    return std::nullopt;
}

void paintRowFill(QPainter& painter, const QRectF& rect, qreal radius, Palette::Token token)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, Palette::color(token));
}

} // namespace Corvelle::DS
