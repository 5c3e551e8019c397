#include "Features/Shared/Palette.h"

#include "Features/Shared/Theme.h"

namespace Corvelle::DS {

Appearance appearanceNamed(QStringView name)
{
    if (name == u"dark" || name == u"darkHighContrast")
        return Appearance::dark;
    return Appearance::light;
}

namespace Palette {

namespace {

// Every token comes from this one constructor: dark value and opacity, then light value and opacity.
constexpr TokenDefinition dynamicAlpha(Token token, const char* name, std::uint32_t dark, double darkOpacity,
                                       std::uint32_t light, double lightOpacity)
{
    return TokenDefinition{token, QLatin1String(name), TokenValue{dark, darkOpacity},
                           TokenValue{light, lightOpacity}};
}

constexpr TokenDefinition dynamic(Token token, const char* name, std::uint32_t dark, std::uint32_t light)
{
    return dynamicAlpha(token, name, dark, 1.0, light, 1.0);
}

} // namespace

const std::array<TokenDefinition, tokenCount>& tokens()
{
    static const std::array<TokenDefinition, tokenCount> table{{
        dynamic(Token::background, "background", 0x191919, 0xFFFFFF),
        dynamic(Token::sidebar, "sidebar", 0x262626, 0xF5F5F5),
        dynamic(Token::raised, "raised", 0x303030, 0xFFFFFF),
        dynamicAlpha(Token::hover, "hover", 0xFFFFFF, 0.05, 0x000000, 0.045),
        dynamicAlpha(Token::selected, "selected", 0xFFFFFF, 0.10, 0x000000, 0.07),
        dynamic(Token::line, "line", 0x303030, 0xE5E5E5),
        dynamic(Token::lineStrong, "lineStrong", 0x3B3B3B, 0xD4D4D4),
        dynamic(Token::text, "text", 0xF5F5F5, 0x191919),
        dynamic(Token::textSecondary, "textSecondary", 0x9D9D9F, 0x5C5C5C),
        dynamic(Token::textTertiary, "textTertiary", 0x8F8F8F, 0x6B6B6B),
        dynamic(Token::accent, "accent", 0xF5F5F5, 0x191919),
        dynamic(Token::onAccent, "onAccent", 0x191919, 0xFFFFFF),
        dynamicAlpha(Token::accentSoft, "accentSoft", 0xFFFFFF, 0.08, 0x000000, 0.06),
        dynamic(Token::sidebarText, "sidebarText", 0xECECEC, 0x2A2A2A),
        dynamic(Token::sidebarTextInactive, "sidebarTextInactive", 0x9A9A9C, 0x8A8A8A),
        dynamic(Token::sidebarSelectedInactive, "sidebarSelectedInactive", 0xADADAF, 0x6E6E6E),
        dynamic(Token::sidebarHeader, "sidebarHeader", 0xA6A6A8, 0x6B6B6B),
        dynamic(Token::sidebarSelection, "sidebarSelection", 0x464646, 0xE2E2E2),
        dynamic(Token::critical, "critical", 0xFF3C30, 0xD92D20),
        dynamic(Token::medium, "medium", 0xE76622, 0xC2500F),
        dynamic(Token::low, "low", 0x909090, 0x6B6B6B),
        dynamic(Token::ready, "ready", 0x02A789, 0x027A64),
        dynamic(Token::demo, "demo", 0xE76622, 0xC2500F),
        dynamicAlpha(Token::demoSoft, "demoSoft", 0xE76622, 0.14, 0xC2500F, 0.10),
        dynamic(Token::panel, "panel", 0x1F1F1F, 0xFFFFFF),
        dynamic(Token::lineFaint, "lineFaint", 0x242424, 0xEEEEEE),
    }};
    return table;
}

const TokenDefinition& definition(Token token)
{
    return tokens()[static_cast<std::size_t>(token)];
}

QColor resolve(Token token, Appearance appearance)
{
    const TokenDefinition& s = definition(token);
    const TokenValue& v = appearance == Appearance::dark ? s.dark : s.light;
    QColor c = QColor::fromRgb((v.rgb >> 16) & 0xFF, (v.rgb >> 8) & 0xFF, v.rgb & 0xFF);
    c.setAlphaF(static_cast<float>(v.opacity));
    return c;
}

QColor color(Token token, const QWidget* widget)
{
    return resolve(token, Theme::appearanceOf(widget));
}

} // namespace Palette
} // namespace Corvelle::DS
