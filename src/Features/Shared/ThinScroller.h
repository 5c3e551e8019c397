#pragma once

#include "Features/Shared/Palette.h"

#include <QScrollBar>

class QScrollArea;

namespace Corvelle::DS {

// A 9-px scroll bar that draws only a 3-px rounded knob in translucent grey: no track, no arrows.
class ThinScroller : public QScrollBar
{
    Q_OBJECT
public:
    static constexpr int thickness = 9;

    explicit ThinScroller(Qt::Orientation orientation = Qt::Vertical, QWidget* parent = nullptr);

    // The bar drawn inside the knob part (vertical): 6 px in from its far edge, 2 px short of each
    // end, 3 px wide; a part shorter than 4 px gives a bar of height 0.
    static QRectF knobRect(const QRectF& knobPart);
    // White at 0.20 in the dark appearance, black at 0.22 otherwise.
    static QColor knobColor(Appearance appearance);

    // The knob part the style gives for the current range and value.
    QRectF knobPart() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Sets `scroller` up as the scroll view of a page (tool and page columns, settings panes): no frame, its
// page stretched to its width, no horizontal bar, a ThinScroller shown while the page is taller than the
// view, and a viewport that paints no background of its own.
void setUpPageScroller(QScrollArea* scroller);

} // namespace Corvelle::DS
