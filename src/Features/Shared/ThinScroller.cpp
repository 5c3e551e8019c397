#include "Features/Shared/ThinScroller.h"

#include "Features/Shared/Theme.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QScrollArea>
#include <QStyleOptionSlider>

namespace Corvelle::DS {

namespace {

// Makes the bar an overlay (transient) one with no arrow buttons: the scroll area then lays it over
// the viewport's edge instead of beside it, and the knob part runs the full length of the bar.
class ThinScrollerStyle : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_ScrollBar_Transient)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        if (metric == PM_ScrollBarExtent)
            return ThinScroller::thickness;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget) const override
    {
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (control != CC_ScrollBar || !bar)
            return QProxyStyle::subControlRect(control, option, sub, widget);
        const QRect r = bar->rect;
        const bool vertical = bar->orientation == Qt::Vertical;
        const int length = vertical ? r.height() : r.width();
        const int range = bar->maximum - bar->minimum;
        const int minimumKnob = 20;
        const int knob =
            range <= 0
                ? length
                : qBound(minimumKnob, int(qint64(length) * bar->pageStep / (range + bar->pageStep)), length);
        const int start = range <= 0
                              ? 0
                              : sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition,
                                                        length - knob, bar->upsideDown);
        auto span = [&](int from, int size) {
            return vertical ? QRect(r.left(), r.top() + from, r.width(), size)
                            : QRect(r.left() + from, r.top(), size, r.height());
        };
        switch (sub) {
        case SC_ScrollBarSlider:
            return span(start, knob);
        case SC_ScrollBarGroove:
            return r;
        case SC_ScrollBarSubPage:
            return span(0, start);
        case SC_ScrollBarAddPage:
            return span(start + knob, length - start - knob);
        default:
            return QRect(); // no arrow buttons
        }
    }
};

// The bar drawn inside the knob part (vertical): 6 px in from its far edge, 2 px short of each end, 3 px
// wide; a part shorter than 4 px gives a bar of height 0.
QRectF knobRect(const QRectF& part)
{
    return QRectF(part.right() - 6, part.top() + 2, 3, qMax<qreal>(0, part.height() - 4));
}

// White at 0.20 in the dark appearance, black at 0.22 otherwise.
QColor knobColor(Appearance appearance)
{
    if (appearance == Appearance::dark)
        return QColor::fromRgbF(1, 1, 1, 0.20f);
    return QColor::fromRgbF(0, 0, 0, 0.22f);
}

QStyle* thinScrollerStyle()
{
    static QPointer<QStyle> style;
    if (!style) {
        style = new ThinScrollerStyle; // proxies whatever the application style is
        style->setParent(QCoreApplication::instance());
    }
    return style;
}

} // namespace

ThinScroller::ThinScroller(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setStyle(thinScrollerStyle());
    if (orientation == Qt::Vertical)
        setFixedWidth(thickness);
    else
        setFixedHeight(thickness);
    connect(&Theme::instance(), &Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
}

QRectF ThinScroller::knobPart() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
}

QSize ThinScroller::sizeHint() const
{
    const QSize base = QScrollBar::sizeHint();
    return orientation() == Qt::Vertical ? QSize(thickness, base.height()) : QSize(base.width(), thickness);
}

void ThinScroller::paintEvent(QPaintEvent*)
{
    if (minimum() == maximum())
        return;
    const QRectF part = knobPart();
    QRectF bar = knobRect(part);
    if (orientation() == Qt::Horizontal) {
        // The same bar turned on its side.
        bar = QRectF(part.left() + 2, part.bottom() - 6, qMax<qreal>(0, part.width() - 4), 3);
    }
    if (bar.width() <= 0 || bar.height() <= 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(knobColor(Theme::instance().appearance()));
    p.drawRoundedRect(bar, 1.5, 1.5);
}

void setUpPageScroller(QScrollArea* scroller)
{
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroller->setVerticalScrollBar(new ThinScroller(Qt::Vertical, scroller));
    scroller->viewport()->setAutoFillBackground(false);
    // Tab reaches it, a click does not: Qt gives a click on a control that takes the focus by Tab only
    // to the nearest container behind it that takes a click's focus, which would take the keys from the
    // message list.
    scroller->setFocusPolicy(Qt::TabFocus);
}

} // namespace Corvelle::DS
