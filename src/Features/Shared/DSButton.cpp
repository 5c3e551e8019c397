/*
 * Draws a push button by hand from the look its style gives for the current state. Setters and
 * events change a few fields (style, symbol, hover progress, spinner angle) and ask for a repaint;
 * paintEvent reads them all afresh. Sizing and painting lay the same parts out in the same order,
 * so a part added to contentWidth must also be added to paintEvent, and the other way round.
 */
#include "Features/Shared/DSButton.h"

#include "Features/Shared/Icons.h"
#include "Features/Shared/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPixmap>
#include <QVariantAnimation>

namespace Corvelle::DS {

namespace {
constexpr qreal spacing = 6;
constexpr qreal spinnerSize = 12;
constexpr qreal indicatorSize = 9;
} // namespace

// Qt keeps the keyboard-focus attribute on the top-level window, hence window() here. A null
// widget gives false.
bool showsFocusRing(const QWidget* widget)
{
    return widget && widget->hasFocus() && widget->window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

// The radius shrinks with the inset so that the ring stays parallel to the button's corners: 6
// becomes 3.5. Below 2.5 it is held at 0, which gives square corners instead of a negative radius.
void paintFocusRing(QPainter& painter, const QRectF& frame, qreal radius, int corners, const QColor& color)
{
    constexpr qreal inset = 2.5; // a 1-px line centred 2.5 px in covers the third pixel from the edge
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(
        roundedPath(frame.adjusted(inset, inset, -inset, -inset), qMax<qreal>(0, radius - inset), corners));
    painter.restore();
}

DSButton::DSButton(const QString& title, const DSButtonStyle& style, QWidget* parent)
    : QAbstractButton(parent), m_style(style)
{
    setText(title);
    setFont(m_style.font());
    setAttribute(Qt::WA_Hover);
    // Taken by Tab only: a click acts and leaves the keys where they were (in the message list, whose
    // J, K and single-key commands go on working), as the page scrollers the buttons lie in take no
    // click focus either (setUpPageScroller).
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::ArrowCursor);

    m_hoverAnimation = new QVariantAnimation(this);
    m_hoverAnimation->setDuration(120);
    m_hoverAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_hoverAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_hoverProgress = v.toReal();
        update();
    });
    // Colours are resolved from tokens at each paint, so a change of appearance needs a repaint
    // and nothing else.
    connect(&Theme::instance(), &Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
}

void DSButton::setButtonStyle(const DSButtonStyle& style)
{
    if (style == m_style)
        return;
    m_style = style;
    setFont(m_style.font());
    // The loading flag may have changed with the style, so the spinner has to be started or
    // stopped here too.
    updateSpinner();
    updateGeometry();
    update();
}

void DSButton::setSymbol(const QString& name)
{
    m_symbol = name;
    updateGeometry();
    update();
}

void DSButton::setSymbolSize(int size)
{
    m_symbolSize = size;
    updateGeometry();
    update();
}

void DSButton::setShowsMenuIndicator(bool shows)
{
    m_menuIndicator = shows;
    updateGeometry();
    update();
}

DSButtonState DSButton::currentState() const
{
    return DSButtonState{isEnabled(), m_hovered, isDown()};
}

// The width of the parts in a row, with a gap only between two of them: a 14 px symbol and a 40 px
// title give 14 + 6 + 40 = 60, and a menu arrow makes it 60 + 6 + 9 = 75. The spinner is added
// beside the symbol, it does not replace it.
qreal DSButton::contentWidth() const
{
    qreal width = 0;
    auto add = [&width](qreal part) { width += (width > 0 ? spacing : 0) + part; };
    if (m_style.isLoading)
        add(spinnerSize);
    if (!m_symbol.isEmpty())
        add(symbolSize());
    if (!text().isEmpty())
        add(QFontMetricsF(m_style.font()).horizontalAdvance(text()));
    if (m_menuIndicator)
        add(indicatorSize);
    return width;
}

QSize DSButton::sizeHint() const
{
    // Measured from the default state, so hovering, pressing or disabling the button never changes
    // its size hint.
    const DSButtonLook l = m_style.look({});
    const qreal width = qMax(l.minimumWidth, contentWidth() + 2 * l.horizontalPadding);
    return QSize(qCeil(width), qRound(l.height));
}

QSize DSButton::minimumSizeHint() const
{
    // The title never wraps nor shrinks: the button is at least as wide as its content.
    return sizeHint();
}

void DSButton::setHovered(bool hovered)
{
    if (m_hovered == hovered)
        return;
    m_hovered = hovered;
    const qreal target = hovered ? 1.0 : 0.0;
    m_hoverAnimation->stop();
    if (Theme::instance().reduceMotion()) {
        m_hoverProgress = target;
        update();
        return;
    }
    // The fade starts from wherever the last one stopped: a pointer leaving at 0.4 fades from 0.4
    // to 0, with no jump to full hover first.
    m_hoverAnimation->setStartValue(m_hoverProgress);
    m_hoverAnimation->setEndValue(target);
    m_hoverAnimation->start();
}

void DSButton::enterEvent(QEnterEvent* event)
{
    setHovered(true);
    QAbstractButton::enterEvent(event);
}

void DSButton::leaveEvent(QEvent* event)
{
    setHovered(false);
    QAbstractButton::leaveEvent(event);
}

void DSButton::showEvent(QShowEvent* event)
{
    QAbstractButton::showEvent(event);
    updateSpinner();
}

void DSButton::hideEvent(QHideEvent* event)
{
    QAbstractButton::hideEvent(event);
    // Hover state is lost when the button leaves the screen.
    m_hovered = false;
    // The fields are reset directly because setHovered(false) could start a fade on a hidden
    // button. The next show begins with the resting fill.
    m_hoverAnimation->stop();
    m_hoverProgress = 0;
    updateSpinner();
}

// Brings the spinner in line with the loading flag and visibility, so it may be called at any
// time. The animation is created on first need and kept afterwards; starting one that already runs
// does nothing.
void DSButton::updateSpinner()
{
    const bool spin = m_style.isLoading && isVisible();
    if (spin && !m_spinner) {
        m_spinner = new QVariantAnimation(this);
        m_spinner->setStartValue(0.0);
        m_spinner->setEndValue(360.0);
        m_spinner->setDuration(900);
        m_spinner->setLoopCount(-1);
        connect(m_spinner, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            m_spinAngle = v.toReal();
            update();
        });
    }
    if (!m_spinner)
        return;
    if (spin)
        m_spinner->start();
    else
        m_spinner->stop();
}

void DSButton::paintEvent(QPaintEvent*)
{
    const Appearance appearance = Theme::instance().appearance();
    const DSButtonState state = currentState();
    const DSButtonLook look = m_style.look(state);

    // Used as it is while pressed. Otherwise the blend below replaces it, so only the fill fades
    // on hover: border, content colour and offset follow the state at once.
    QColor fill = fillColor(look, appearance);
    if (!state.pressed) {
        // Only hover changes are animated; pressing switches at once.
        const QColor rest = fillColor(m_style.look({state.enabled, false, false}), appearance);
        const QColor hovered = fillColor(m_style.look({state.enabled, true, false}), appearance);
        fill = blendFills(rest, hovered, m_hoverProgress);
    }

    // The disabled opacity applies to the button as a whole (content over fill, then faded), so a
    // faded button is drawn into a layer first.
    const bool layered = look.opacity < 1.0;
    QPixmap layer;
    if (layered) {
        // The layer is allocated in device pixels, then given the ratio so that the drawing below
        // keeps its logical coordinates: an 80 × 28 button at ratio 2 gets 160 × 56 pixels.
        layer = QPixmap(size() * devicePixelRatioF());
        layer.setDevicePixelRatio(devicePixelRatioF());
        layer.fill(Qt::transparent);
    }
    QPainter p;
    if (layered)
        p.begin(&layer);
    else
        p.begin(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(look.offset);

    const QRectF frame(0, 0, width(), height());
    if (fill.alpha() > 0)
        p.fillPath(roundedPath(frame, look.cornerRadius, look.roundedCorners), fill);
    if (look.border) {
        // The stroke stays inside the shape: inset by half its width.
        const qreal half = look.borderWidth / 2;
        QPen pen(Palette::resolve(*look.border, appearance), look.borderWidth);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // The radius loses the same half width, so the stroke's outer edge follows the fill's: a 1
        // px border on radius 6 is drawn at 5.5.
        p.drawPath(roundedPath(frame.adjusted(half, half, -half, -half), look.cornerRadius - half,
                               look.roundedCorners));
    }

    const QColor content = Palette::resolve(look.content, appearance);
    if (showsFocusRing(this))
        paintFocusRing(p, frame, look.cornerRadius, look.roundedCorners, content);
    // The left edge of the next part, starting so that the whole row is centred. Each part moves
    // it on by its own width and one gap.
    qreal x = (width() - contentWidth()) / 2;
    const qreal midY = height() / 2.0;
    auto advance = [&x](qreal w) { x += w + spacing; };

    if (m_style.isLoading) {
        QPen pen(content, 1.5);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        // One pixel in on each side leaves room for the 1.5 px stroke, which reaches 0.75 px
        // beyond the arc's rectangle.
        const QRectF r(x + 1, midY - spinnerSize / 2 + 1, spinnerSize - 2, spinnerSize - 2);
        // Angles are in sixteenths of a degree and grow anticlockwise, so the minus sign makes the
        // arc turn clockwise; 270 degrees leave a quarter open.
        p.drawArc(r, qRound(-m_spinAngle * 16), 270 * 16);
        advance(spinnerSize);
    }
    if (!m_symbol.isEmpty()) {
        const qreal s = symbolSize();
        Icons::paint(p, QRectF(x, midY - s / 2, s, s), m_symbol, content);
        advance(s);
    }
    if (!text().isEmpty()) {
        p.setFont(m_style.font());
        p.setPen(content);
        const qreal w = QFontMetricsF(m_style.font()).horizontalAdvance(text());
        // The spare pixel keeps rounding from clipping the last glyph.
        p.drawText(QRectF(x, 0, w + 1, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   text());
        advance(w);
    }
    if (m_menuIndicator)
        Icons::paint(p, QRectF(x, midY - indicatorSize / 2, indicatorSize, indicatorSize),
                     QStringLiteral("chevron.down"), content);
    // Painting into the layer must end before the layer is drawn on the widget. The look's offset
    // is already in it, hence the origin below.
    p.end();
    if (layered) {
        QPainter onWidget(this);
        onWidget.setOpacity(look.opacity);
        onWidget.drawPixmap(0, 0, layer);
    }
}

} // namespace Corvelle::DS
