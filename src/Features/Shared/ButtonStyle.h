#pragma once

#include "Features/Shared/Palette.h"

#include <QFont>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <optional>

namespace Corvelle::DS {

enum class DSButtonKind
{
    primary,
    secondary,
    ghost,
    icon
};

// Which corners are rounded: a button on its own, or one half of a split button.
enum class DSSegment
{
    whole,
    leading,
    trailing
};

// Corner flags for a rounded shape; leading is the left edge.
enum DSCorner : int
{
    topLeading = 1,
    bottomLeading = 2,
    topTrailing = 4,
    bottomTrailing = 8,
    allCorners = 15,
};

// What the platform tells a button when it paints.
struct DSButtonState
{
    bool enabled = true;
    bool hovered = false;
    bool pressed = false;
};

// Everything a DS button's appearance depends on, as plain values. Colours are tokens so that the
// look resolves in whatever appearance the button is drawn.
struct DSButtonLook
{
    std::optional<Palette::Token> fill; // none: clear
    double fillOpacity = 1.0;           // applied on top of the token's own opacity
    std::optional<Palette::Token> border;
    qreal borderWidth = 0;
    Palette::Token content = Palette::Token::text;
    qreal horizontalPadding = 0;
    qreal height = 0;
    qreal minimumWidth = 0; // 0: no constraint
    qreal cornerRadius = 6;
    int roundedCorners = allCorners;
    qreal opacity = 1.0;
    QPointF offset;
    qreal fontSize = 13;
    friend bool operator==(const DSButtonLook&, const DSButtonLook&) = default;
};

// The one button style: kind, size, loading state and segment.
struct DSButtonStyle
{
    DSButtonKind kind = DSButtonKind::primary;
    bool isSmall = false;
    bool isLoading = false;
    DSSegment segment = DSSegment::whole;
    // An action that destroys something (deleting a key, trashing messages): a primary button is
    // filled with the critical colour instead of the accent, a secondary or ghost one draws its content
    // in it.
    bool isDestructive = false;

    // The look in one state; a pure function of the style and the state.
    DSButtonLook look(const DSButtonState& state) const;
    // The label font: 12 (small) or 13 px, medium weight.
    QFont font() const;
    // Symbol size inside the label: an icon button shows it larger than a label's small icon.
    int symbolSize() const;

    friend bool operator==(const DSButtonStyle&, const DSButtonStyle&) = default;
};

// A rectangle with the given corners rounded at `radius` and the others square.
QPainterPath roundedPath(const QRectF& rect, qreal radius, int corners);

// The fill colour a look paints in one appearance (transparent when clear).
QColor fillColor(const DSButtonLook& look, Appearance appearance);

// The fill a fraction `progress` (0..1) of the way from `from` to `to`, as a hover fades in or out. The
// two are mixed premultiplied by their opacity, so that drawn over whatever lies behind the button every
// step lies between the two ends as drawn: an opaque fill fading into a translucent one passes through
// no half-transparent mix of their colours, and a clear end fades the other without darkening it.
QColor blendFills(const QColor& from, const QColor& to, qreal progress);

} // namespace Corvelle::DS
