#pragma once

#include "Features/Shared/Palette.h"

#include <QRectF>
#include <optional>

class QPainter;

namespace Corvelle::DS {

// The fill behind a row of a list: `selection` when the row is selected (also under the pointer), the
// hover fill while the pointer is over it, none otherwise.
std::optional<Palette::Token> rowFill(bool selected, bool hovered, Palette::Token selection);

// Paints a row's fill: `token`'s colour over `rect`, its corners rounded by `radius`. The painter's
// render hints are the caller's (the lists paint antialiased).
void paintRowFill(QPainter& painter, const QRectF& rect, qreal radius, Palette::Token token);

} // namespace Corvelle::DS
