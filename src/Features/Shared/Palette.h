#pragma once

#include <QColor>
#include <array>
#include <cstdint>

class QWidget;

namespace Corvelle::DS {

// The two appearances the application can be drawn in.
enum class Appearance
{
    light,
    dark
};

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

// The token's colour in the theme's appearance (Theme::appearance()), the one every window is drawn in.
QColor color(Token token);

// Named accessors, one per token, resolving like color().
#define CORVELLE_DS_TOKEN(name)                                                                              \
    inline QColor name()                                                                                     \
    {                                                                                                        \
        return color(Token::name);                                                                           \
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
