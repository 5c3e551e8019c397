#pragma once

#include "Features/Settings/AdminPresentation.h"
#include "Features/Shared/Palette.h"

#include <QFont>

namespace Corvelle::AdminForm {

// The administration page's own pieces beside the design system's grouped form (DS::FormSection): its
// fonts and tone colours; its texts are DS::label()s (those cut with an ellipsis with LabelTrait::cut)
// and its destructive action a DS::DestructiveTextButton.

QFont headline(); // 13, medium
QFont caption();  // 11, regular
QFont smallest(); // 10, regular

// The colour a tone of the page's texts is drawn in.
DS::Palette::Token token(AdminPresentation::Tone tone);

} // namespace Corvelle::AdminForm
