#pragma once

#include <QList>
#include <QPainterPath>
#include <QPen>
#include <QRect>

class QPainter;

namespace Corvelle::DS {

// A rounded rectangle as a sheet's frame is drawn: its fill, its edge, its mask and its shadow.
QPainterPath roundedFramePath(const QRectF& rect, qreal radius);

// The soft shadow around a sheet's rounded frame: rings fading out from the frame, shifted down, the
// outermost first. Each ring is a rounded rectangle on half pixels, so a 1-px pen covers whole pixels
// along its straight runs and blends partly covered ones only around its four arcs. The runs are
// therefore filled as 1-px lines, and only the arcs are stroked, each clipped to its corner: the pixels
// are those of the whole ring stroked at once, for a fifth of the work. Made for one frame, and kept by
// its painter for as long as that frame stays.
class SheetShadow final
{
public:
    // How far the rings reach out from the frame, and how far down they are shifted.
    static constexpr int reach = 14;
    static constexpr int drop = 4;

    // The shadow of `frame`, whose corners are rounded by `radius`.
    SheetShadow(const QRect& frame, int radius);

    const QRect& frame() const { return m_frame; }
    // What the shadow of `frame` covers, the frame included: what to paint again when the frame moves.
    static QRect extent(const QRect& frame);

    // Paints the rings with the painter's render hints (sheets paint antialiased); leaves the painter's
    // pen set and its clipping off.
    void paint(QPainter& painter) const;

private:
    // A corner clipped to `box`: the ring's whole path for the corner where the path starts and ends
    // (its closing join), elsewhere its arc with a little of the straight run on both sides. A null box
    // is the whole ring, unclipped.
    struct Corner
    {
        QRect box;
        QPainterPath path;
    };
    struct Ring
    {
        QPen pen;
        QList<Corner> corners;
        QList<QRect> runs;
    };

    // Arc `corner` (1 to 3) of a rounded rectangle's path as QPainterPath::addRoundedRect lays it out
    // (a move to the first arc's start, then per corner a curve and the line to the next one), between
    // 4 px of the runs on its two sides, which end beyond the corner's box.
    static QPainterPath arcOf(const QPainterPath& path, int corner);

    QRect m_frame;
    QList<Ring> m_rings;
};

} // namespace Corvelle::DS
