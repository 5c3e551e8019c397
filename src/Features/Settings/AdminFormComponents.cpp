/*
 * Builds the administration page's fonts and turns a text's tone into a palette token, so that
 * widgets name a role and not a colour.
 */
#include "Features/Settings/AdminFormComponents.h"

#include "Features/Shared/Fonts.h"

namespace Corvelle::AdminForm {

using AdminPresentation::Tone;
using DS::Palette::Token;

QFont headline()
{
    return DS::Font::dmSans(13, QFont::Medium);
}

QFont caption()
{
    return DS::Font::dmSans(11, QFont::Normal);
}

QFont smallest()
{
    return DS::Font::dmSans(10, QFont::Normal);
}

Token token(Tone tone)
{
    switch (tone) {
    case Tone::primary:
        return Token::text;
    case Tone::secondary:
        return Token::textSecondary;
    case Tone::positive:
        return Token::ready;
    case Tone::warning:
        return Token::medium;
    case Tone::error:
        return Token::critical;
    }
    // Reached only by a value outside the enumeration, which then takes the colour of primary.
    return Token::text;
}

} // namespace Corvelle::AdminForm
