/*
 * Turns colour tokens into QColor values. A table built at compile time holds a dark and a light
 * side for each token, and the token's enum value serves as its index there. color() takes the
 * appearance from Theme and passes it to resolve(), which picks the side and builds the colour.
 * The static assertions guard the link between enum and table.
 */
#include "Features/Shared/Palette.h"

#include "Features/Shared/Theme.h"

namespace Corvelle::DS {

namespace Palette {

namespace {

// Every token comes from this one constructor: dark value and opacity, then light value and opacity.
constexpr TokenDefinition dynamicAlpha(Token token, std::uint32_t dark, double darkOpacity,
                                       std::uint32_t light, double lightOpacity)
{
    return TokenDefinition{token, TokenValue{dark, darkOpacity}, TokenValue{light, lightOpacity}};
}

constexpr TokenDefinition dynamic(Token token, std::uint32_t dark, std::uint32_t light)
{
    return dynamicAlpha(token, dark, 1.0, light, 1.0);
}

// The dark value comes before the light one in each row; a swapped pair would still compile.
constexpr std::array<TokenDefinition, tokenCount> table{{
    dynamic(Token::background, 0x191919, 0xFFFFFF),
    dynamic(Token::sidebar, 0x262626, 0xF5F5F5),
    dynamic(Token::raised, 0x303030, 0xFFFFFF),
    dynamicAlpha(Token::hover, 0xFFFFFF, 0.05, 0x000000, 0.045),
    dynamicAlpha(Token::selected, 0xFFFFFF, 0.10, 0x000000, 0.07),
    dynamic(Token::line, 0x303030, 0xE5E5E5),
    dynamic(Token::lineStrong, 0x3B3B3B, 0xD4D4D4),
    dynamic(Token::text, 0xF5F5F5, 0x191919),
    dynamic(Token::textSecondary, 0x9D9D9F, 0x5C5C5C),
    dynamic(Token::textTertiary, 0x8F8F8F, 0x6B6B6B),
    dynamic(Token::accent, 0xF5F5F5, 0x191919),
    dynamic(Token::onAccent, 0x191919, 0xFFFFFF),
    dynamicAlpha(Token::accentSoft, 0xFFFFFF, 0.08, 0x000000, 0.06),
    dynamic(Token::sidebarText, 0xECECEC, 0x2A2A2A),
    dynamic(Token::sidebarTextInactive, 0x9A9A9C, 0x8A8A8A),
    dynamic(Token::sidebarSelectedInactive, 0xADADAF, 0x6E6E6E),
    dynamic(Token::sidebarHeader, 0xA6A6A8, 0x6B6B6B),
    dynamic(Token::sidebarSelection, 0x464646, 0xE2E2E2),
    dynamic(Token::critical, 0xFF3C30, 0xD92D20),
    dynamic(Token::medium, 0xE76622, 0xC2500F),
    dynamic(Token::low, 0x909090, 0x6B6B6B),
    dynamic(Token::ready, 0x02A789, 0x027A64),
    dynamic(Token::demo, 0xE76622, 0xC2500F),
    dynamicAlpha(Token::demoSoft, 0xE76622, 0.14, 0xC2500F, 0.10),
    dynamic(Token::panel, 0x1F1F1F, 0xFFFFFF),
    dynamic(Token::lineFaint, 0x242424, 0xEEEEEE),
}};

// A token's definition is found at the token's own index.
constexpr bool inDeclarationOrder()
{
    // A missing last row is caught too: the array's spare entry is zero-filled, so its token is 0
    // while its index is 25.
    for (std::size_t i = 0; i < table.size(); ++i)
        if (static_cast<std::size_t>(table[i].token) != i)
            return false;
    return true;
}
static_assert(inDeclarationOrder(), "the token table must list every token in declaration order");
// lineFaint has the value 25, and 25 + 1 = 26. When a token is appended to the enum, name it here
// as the new last one.
static_assert(static_cast<int>(Token::lineFaint) + 1 == tokenCount, "tokenCount must count every token");

} // namespace

const std::array<TokenDefinition, tokenCount>& tokens()
{
    return table;
}

const TokenDefinition& definition(Token token)
{
    // The index is not range-checked, so the token must be one of the enumerators.
    return tokens()[static_cast<std::size_t>(token)];
}

QColor resolve(Token token, Appearance appearance)
{
    const TokenDefinition& s = definition(token);
    const TokenValue& v = appearance == Appearance::dark ? s.dark : s.light;
    // Splits 0xRRGGBB into its bytes: 0xFF3C30 gives red 255, green 60 and blue 48.
    QColor c = QColor::fromRgb((v.rgb >> 16) & 0xFF, (v.rgb >> 8) & 0xFF, v.rgb & 0xFF);
    c.setAlphaF(static_cast<float>(v.opacity));
    return c;
}

// The appearance is read at the time of the call, so a colour kept by the caller does not follow a
// later change.
QColor color(Token token)
{
    return resolve(token, Theme::instance().appearance());
}

} // namespace Palette
} // namespace Corvelle::DS
