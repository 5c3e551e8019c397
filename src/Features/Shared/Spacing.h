#pragma once

#include <QMargins>

namespace Corvelle::DS {

// The spacing steps of the design system, in pixels, beside the colour tokens: the gaps and margins
// the screens use between and around their controls. Take a step by name rather than writing a number,
// so that one screen's "a little room" is the same as the next one's:
//   xxs 2  between the lines of one item (a title and its detail, rows of a pane list)
//   xs  4  a control and its own note, the bar of a progress line
//   s   6  the icon and title of a label, items of one group of controls
//   m   8  controls side by side, paragraphs of a note, a button row
//   l  12  groups inside one section, padding inside boxes and notices
//   xl 16  sections of a page, the margin of a sheet's button row
//   xxl 20 a sheet's inner margin
//   page 24 the margin of a page or of the presentation
namespace Space {

inline constexpr int xxs = 2;
inline constexpr int xs = 4;
inline constexpr int s = 6;
inline constexpr int m = 8;
inline constexpr int l = 12;
inline constexpr int xl = 16;
inline constexpr int xxl = 20;
inline constexpr int page = 24;

// The margins of a sheet's content: xxl around it, xl under its button row.
inline constexpr QMargins sheet{xxl, xxl, xxl, xl};

} // namespace Space
} // namespace Corvelle::DS
