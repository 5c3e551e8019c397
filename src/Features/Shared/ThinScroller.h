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

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The knob part the style gives for the current range and value.
    QRectF knobPart() const;
};

// Sets `scroller` up as the scroll view of a page (tool and page columns, settings panes): no frame, its
// page stretched to its width, no horizontal bar, a ThinScroller shown while the page is taller than the
// view, a viewport that paints no background of its own, and the focus taken by Tab only: a click on the
// page or on a control in it leaves the keys where they were.
void setUpPageScroller(QScrollArea* scroller);

} // namespace Corvelle::DS
