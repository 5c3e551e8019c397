#pragma once

#include <QColor>
#include <QStringView>
#include <array>
#include <cstdint>

class QWidget;

namespace Corvelle::DS {

// The two appearances a window can be drawn in.
enum class Appearance
{
    light,
    dark
};

// Maps an appearance name to the appearance whose values it draws: "dark" and its high-contrast
// variant are dark; every other name, known or not, draws the light values.
Appearance appearanceNamed(QStringView name);

namespace Palette {

// The colour tokens, in declaration order.
enum class Token
{
    background,
    sidebar,
    raised,
    hover,
    selected,
    line,
    lineStrong,
    text,
    textSecondary,
    textTertiary,
    accent,
    onAccent,
    accentSoft,
    sidebarText,
    sidebarTextInactive,
    sidebarSelectedInactive,
    sidebarHeader,
    sidebarSelection,
    critical,
    medium,
    low,
    ready,
    demo,
    demoSoft,
    panel,
    lineFaint,
};

inline constexpr int tokenCount = 26;

// One side of a token: an sRGB value 0xRRGGBB and an opacity.
struct TokenValue
{
    std::uint32_t rgb = 0;
    double opacity = 1.0;
    friend bool operator==(const TokenValue&, const TokenValue&) = default;
};

struct TokenDefinition
{
    Token token;
    TokenValue dark;
    TokenValue light;
};

// The whole table, in declaration order.
const std::array<TokenDefinition, tokenCount>& tokens();
const TokenDefinition& definition(Token token);

// The token's colour in the given appearance.
QColor resolve(Token token, Appearance appearance);

// The token's colour in the appearance `widget` is drawn in (its window may be forced into one
// appearance, see Theme::setWindowAppearance); without a widget, the theme's current appearance.
QColor color(Token token, const QWidget* widget = nullptr);

// Named accessors, one per token, resolving like color().
#define CORVELLE_DS_TOKEN(name)                                                                              \
    inline QColor name(const QWidget* widget = nullptr)                                                      \
    {                                                                                                        \
        return color(Token::name, widget);                                                                   \
    }
CORVELLE_DS_TOKEN(background)
CORVELLE_DS_TOKEN(sidebar)
CORVELLE_DS_TOKEN(raised)
CORVELLE_DS_TOKEN(hover)
CORVELLE_DS_TOKEN(selected)
CORVELLE_DS_TOKEN(line)
CORVELLE_DS_TOKEN(lineStrong)
CORVELLE_DS_TOKEN(text)
CORVELLE_DS_TOKEN(textSecondary)
CORVELLE_DS_TOKEN(textTertiary)
CORVELLE_DS_TOKEN(accent)
CORVELLE_DS_TOKEN(onAccent)
CORVELLE_DS_TOKEN(accentSoft)
CORVELLE_DS_TOKEN(sidebarText)
CORVELLE_DS_TOKEN(sidebarTextInactive)
CORVELLE_DS_TOKEN(sidebarSelectedInactive)
CORVELLE_DS_TOKEN(sidebarHeader)
CORVELLE_DS_TOKEN(sidebarSelection)
CORVELLE_DS_TOKEN(critical)
CORVELLE_DS_TOKEN(medium)
CORVELLE_DS_TOKEN(low)
CORVELLE_DS_TOKEN(ready)
CORVELLE_DS_TOKEN(demo)
CORVELLE_DS_TOKEN(demoSoft)
CORVELLE_DS_TOKEN(panel)
CORVELLE_DS_TOKEN(lineFaint)
#undef CORVELLE_DS_TOKEN

} // namespace Palette
} // namespace Corvelle::DS
