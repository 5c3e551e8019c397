#pragma once

#include <QFont>
#include <QString>

namespace Corvelle::DS {

// Makes the design system's compiled resources (fonts, icons) available; safe to call repeatedly.
void ensureResources();

namespace Font {

// DM Sans at a fixed size: the pixel size equals `size`, so it never follows a text-size setting. The
// face is DMSans-Regular for exactly the regular weight, DMSans-Medium for every other weight.
QFont dmSans(qreal size, QFont::Weight weight);

QFont title();     // 17, medium
QFont listTitle(); // 15, medium
QFont body();      // 13, regular
QFont strong();    // 13, medium
QFont secondary(); // 12, regular
QFont caption();   // 11, medium
QFont meta();      // 11, regular

// The system's caption-2 text style, for the few symbols sized by it (the split button's chevron).
inline constexpr int systemCaption2Size = 10;

// Registers, for this process only, every ".ttf" file at the top level of the fonts resource, in
// name order. A file that cannot be registered, or was registered already, is skipped silently.
void registerFonts();

} // namespace Font
} // namespace Corvelle::DS
