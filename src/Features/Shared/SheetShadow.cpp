/*
 * Precomputes a sheet's soft shadow as a stack of one-pixel rings, then replays it on each paint.
 * The constructor does the geometry once: for each ring it works out a pen, four clipped corners
 * and four straight runs, or a single unclipped path when the frame is too small to split.
 * Painting walks that list in its stored order, outermost ring first, and does no geometry of its
 * own.
 */
#include "Features/Shared/SheetShadow.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace Corvelle::DS {

QPainterPath roundedFramePath(const QRectF& rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

SheetShadow::SheetShadow(const QRect& frame, int radius) : m_frame(frame)
{
    // How far a corner reaches along the frame's sides from its edge: the arc's radius and two pixels.
    const int cornerReach = radius + 2;
    const int left = frame.left();
    const int top = frame.top() + drop;
    // Left plus width, not QRect::right(), which is one pixel less: right and bottom are the first
    // column and row past the shifted frame.
    const int right = frame.left() + frame.width();
    const int bottom = frame.top() + frame.height() + drop;
    // A frame too small for runs between the corners: each ring's path, stroked whole.
    const bool whole = frame.width() < 2 * cornerReach || frame.height() < 2 * cornerReach;
    for (int ring = reach; ring >= 1; --ring) {
        // Fade grows towards the frame and is squared for a soft tail: ring 7 gives 8/15 and an
        // alpha of 13, ring 1 gives 14/15 and 40.
        const qreal fade = 1.0 - qreal(ring) / (reach + 1);
        const QPainterPath path = roundedFramePath(
            QRectF(frame).adjusted(-ring + 0.5, -ring + drop + 0.5, ring - 0.5, ring + drop - 0.5),
            radius + ring);
        Ring drawn;
        drawn.pen = QPen(QColor(0, 0, 0, int(46 * fade * fade)), 1);
        if (whole) {
            drawn.corners = {{QRect(), path}};
            m_rings.append(drawn);
            continue;
        }
        // In the path's order: top left (where it starts), top right, bottom right, bottom left.
        const int side = ring + cornerReach;
        const QList<QRect> boxes{QRect(left - ring, top - ring, side, side),
                                 QRect(right + ring - side, top - ring, side, side),
                                 QRect(right + ring - side, bottom + ring - side, side, side),
                                 QRect(left - ring, bottom + ring - side, side, side)};
        drawn.corners.append({boxes.at(0), path});
        for (int corner = 1; corner < 4; ++corner)
            drawn.corners.append({boxes.at(corner), arcOf(path, corner)});
        const int across = right - left - 2 * cornerReach;
        const int down = bottom - top - 2 * cornerReach;
        drawn.runs = {QRect(left + cornerReach, top - ring, across, 1),
                      QRect(left + cornerReach, bottom + ring - 1, across, 1),
                      QRect(left - ring, top + cornerReach, 1, down),
                      QRect(right + ring - 1, top + cornerReach, 1, down)};
        m_rings.append(drawn);
    }
}

QRect SheetShadow::extent(const QRect& frame)
{
    // Rings reach 14 px sideways and 18 px below with the drop; the extra pixel is a margin.
    return frame.adjusted(-reach - 1, -reach - 1, reach + 1, reach + drop + 1);
}

void SheetShadow::paint(QPainter& p) const
{
    for (const Ring& ring : m_rings) {
        // drawPath also fills with the painter's current brush, which is not set here, so callers
        // need Qt::NoBrush for plain outlines.
        p.setPen(ring.pen);
        for (const Corner& corner : ring.corners) {
            if (corner.box.isNull()) {
                p.setClipping(false);
            } else {
                p.setClipRect(corner.box);
            }
            p.drawPath(corner.path);
        }
        // The runs lie outside the last corner's box, so they would vanish if its clip stayed on.
        p.setClipping(false);
        for (const QRect& run : ring.runs)
            p.fillRect(run, ring.pen.color());
    }
}

QPainterPath SheetShadow::arcOf(const QPainterPath& path, int corner)
{
    // Element 0 is the move; each corner then takes three curve points and a line. Corner 1
    // therefore has its curve at 5 to 7, its start at 4 and the next line's end at 8. This needs
    // every straight run to exist, which the constructor ensures by not calling here for small
    // frames.
    const int curve = 1 + 4 * corner;
    const QPointF start = path.elementAt(curve - 1);
    const QPointF end = path.elementAt(curve + 2);
    const auto toward = [](const QPointF& from, const QPointF& to) {
        const QPointF step = to - from;
        const qreal length = std::hypot(step.x(), step.y());
        // Goes at most 4 px and never past the neighbouring arc; a zero length returns the point
        // itself instead of dividing by zero.
        return length > 0 ? from + step * (std::min<qreal>(4, length) / length) : from;
    };
    QPainterPath arc;
    arc.moveTo(toward(start, path.elementAt(curve - 2)));
    arc.lineTo(start);
    arc.cubicTo(path.elementAt(curve), path.elementAt(curve + 1), end);
    arc.lineTo(toward(end, path.elementAt(curve + 3)));
    return arc;
}

} // namespace Corvelle::DS
