#pragma once

#include <QList>
#include <QRect>

namespace Corvelle::PriorityBarLayout {

// Places the priority segments, each at its natural width (a segment is never cut or narrowed), left
// to right `spacing` apart inside `available` pixels; a segment that would pass the right edge starts
// a new line `lineSpacing` below. A segment wider than the whole width sits alone on its line.
// Positions are relative to the bar's content; every segment is `height` high.
QList<QRect> place(const QList<int>& widths, int available, int height, int spacing, int lineSpacing);

// The height the placed segments take (0 without segments).
int heightOf(const QList<QRect>& placed);

} // namespace Corvelle::PriorityBarLayout
