/*
 * Computes how a button looks from its style and momentary state, and supplies the path and colour
 * helpers for drawing it. look() only returns values and tokens; fillColor() turns its fill into a
 * colour for a given appearance, and blendFills() mixes two such colours for a transition.
 */
#include "Features/Shared/ButtonStyle.h"

#include "Features/Shared/Fonts.h"

namespace Corvelle::DS {

using Palette::Token;

DSButtonLook DSButtonStyle::look(const DSButtonState& state) const
{
    DSButtonLook l;
    l.fontSize = isSmall ? 12 : 13;

    switch (kind) {
    case DSButtonKind::primary:
        l.content = Token::onAccent;
        break;
    case DSButtonKind::secondary:
        l.content = Token::text;
        break;
    case DSButtonKind::ghost:
    case DSButtonKind::icon:
        l.content = Token::textSecondary;
        break;
    }

    // The kind is tested before the segment, so an icon button has no side padding even as a
    // trailing segment.
    if (kind == DSButtonKind::icon)
        l.horizontalPadding = 0;
    else if (segment == DSSegment::trailing)
        l.horizontalPadding = 6;
    else
        l.horizontalPadding = isSmall ? 8 : 10;

    l.height = isSmall ? 24 : 28;
    // Having no padding, an icon button gets its width from here: at least 24 by 24 when small,
    // otherwise 28 by 28.
    l.minimumWidth = kind == DSButtonKind::icon ? l.height : 0;

    switch (segment) {
    case DSSegment::whole:
        l.roundedCorners = allCorners;
        break;
    case DSSegment::leading:
        l.roundedCorners = topLeading | bottomLeading;
        break;
    case DSSegment::trailing:
        l.roundedCorners = topTrailing | bottomTrailing;
        break;
    }

    // The hover handler ignores whether the button is enabled; the fills do not.
    const bool active = state.enabled && (state.hovered || state.pressed);
    switch (kind) {
    case DSButtonKind::primary:
        l.fill = Token::accent;
        if (state.pressed)
            l.fillOpacity = 0.85;
        else if (state.hovered && state.enabled)
            l.fillOpacity = 0.92;
        else
            l.fillOpacity = 1.0;
        break;
    case DSButtonKind::secondary:
        l.fill = active ? Token::hover : Token::raised;
        l.border = Token::lineStrong;
        l.borderWidth = 1;
        break;
    case DSButtonKind::ghost:
    case DSButtonKind::icon:
        if (active)
            l.fill = Token::hover;
        break;
    }

    // This has to follow the switches above, since it replaces the colour they chose. A primary
    // button keeps its fill opacity and only swaps the token; the other kinds turn their content
    // critical and keep their fill.
    if (isDestructive) {
        if (kind == DSButtonKind::primary)
            l.fill = Token::critical;
        else
            l.content = Token::critical;
    }

    l.opacity = state.enabled ? 1.0 : 0.42;
    l.offset = state.pressed ? QPointF(0, 0.5) : QPointF(0, 0);
    return l;
}

// The sizes repeat look()'s fontSize, so the two have to change together.
QFont DSButtonStyle::font() const
{
    return Font::dmSans(isSmall ? 12 : 13, QFont::Medium);
}

int DSButtonStyle::symbolSize() const
{
    if (kind == DSButtonKind::icon)
        return isSmall ? 14 : 16;
    return isSmall ? 12 : 13;
}

QPainterPath roundedPath(const QRectF& r, qreal radius, int corners)
{
    // Limiting the radius to half the shorter side keeps neighbouring arcs from overlapping: a 20
    // by 24 rectangle with radius 16 gets 10.
    const qreal rad = qMin(radius, qMin(r.width(), r.height()) / 2);
    const qreal d = rad * 2;
    QPainterPath path;
    // Clockwise from the top-left corner.
    if (corners & topLeading) {
        path.moveTo(r.left(), r.top() + rad);
        // arcTo() measures counterclockwise from three o'clock, so 180 with a sweep of -90 runs
        // clockwise from the left edge to the top edge. Each later corner starts 90 degrees
        // further on, and arcTo() joins it to the current point.
        path.arcTo(QRectF(r.left(), r.top(), d, d), 180, -90);
    } else {
        path.moveTo(r.topLeft());
    }
    if (corners & topTrailing) {
        path.lineTo(r.right() - rad, r.top());
        path.arcTo(QRectF(r.right() - d, r.top(), d, d), 90, -90);
    } else {
        path.lineTo(r.topRight());
    }
    if (corners & bottomTrailing) {
        path.lineTo(r.right(), r.bottom() - rad);
        path.arcTo(QRectF(r.right() - d, r.bottom() - d, d, d), 0, -90);
    } else {
        path.lineTo(r.bottomRight());
    }
    if (corners & bottomLeading) {
        path.lineTo(r.left() + rad, r.bottom());
        path.arcTo(QRectF(r.left(), r.bottom() - d, d, d), 270, -90);
    } else {
        path.lineTo(r.bottomLeft());
    }
    path.closeSubpath();
    return path;
}

QColor fillColor(const DSButtonLook& look, Appearance appearance)
{
    if (!look.fill)
        return QColor(0, 0, 0, 0);
    QColor c = Palette::resolve(*look.fill, appearance);
    // The opacity scales the token's own alpha instead of replacing it: 0.5 at 0.92 gives 0.46.
    c.setAlphaF(static_cast<float>(c.alphaF() * look.fillOpacity));
    return c;
}

QColor blendFills(const QColor& from, const QColor& to, qreal progress)
{
    // Drawing a colour over a background is linear in its premultiplied components, so a mix of them
    // drawn over any background is the same mix of the two ends drawn over it.
    const float t = static_cast<float>(qBound<qreal>(0, progress, 1));
    const float fromAlpha = from.alphaF();
    const float toAlpha = to.alphaF();
    const float alpha = fromAlpha + (toAlpha - fromAlpha) * t;
    // Two fully transparent ends would otherwise make channel() divide by zero.
    if (alpha <= 0)
        return QColor(0, 0, 0, 0);
    auto channel = [&](float a, float b) { return (a * fromAlpha * (1 - t) + b * toAlpha * t) / alpha; };
    return QColor::fromRgbF(channel(from.redF(), to.redF()), channel(from.greenF(), to.greenF()),
                            channel(from.blueF(), to.blueF()), alpha);
}

} // namespace Corvelle::DS
