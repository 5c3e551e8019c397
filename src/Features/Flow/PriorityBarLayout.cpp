/*
 * Wraps segments with a running x and y, then measures their lowest edge.
 */
#include "Features/Flow/PriorityBarLayout.h"

#include <algorithm>

namespace Corvelle::PriorityBarLayout {

QList<QRect> place(const QList<int>& widths, int available, int height, int spacing, int lineSpacing)
{
    QList<QRect> placed;
    placed.reserve(widths.size());
    int x = 0;
    int y = 0;
    for (const int width : widths) {
        // Widths 60, 50, 40 in 100 with spacing 10: the second would reach 120 and wraps; the
        // third ends at 100 and fits.
        if (x > 0 && x + width > available) {
            x = 0;
            y += height + lineSpacing;
        }
        placed.append(QRect(x, y, width, height));
        x += width + spacing;
    }
    return placed;
}

int heightOf(const QList<QRect>& placed)
{
    int bottom = 0;
    for (const QRect& r : placed)
        bottom = std::max(bottom, r.y() + r.height());
    return bottom;
}

} // namespace Corvelle::PriorityBarLayout
