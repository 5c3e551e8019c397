#pragma once

#include "Features/Shared/Spacing.h"

#include <QProxyStyle>

class QMenu;

namespace Corvelle::DS {

// The application's style for what Qt draws itself: menus, the lists of combo boxes and message
// boxes. Installed once by installApplicationStyle(); every screen's menus follow it.
// - Menus and combo lists: DM Sans (DS::Font::body()), a panel in `panel` with a 1-px `lineStrong` edge
//   and rounded corners (radius 8), items in `text` with the `selected` fill under the pointer. A combo
//   list's entries are the menus' rows (same height, inset and highlight); the list drops down under its
//   field (or above it near the screen's bottom), never over it, as wide as its longest entry at least,
//   moved in to end inside its window (and on the screen).
// - Section headers (QMenu::addSection) are drawn here: the title in DS::Font::caption() and
//   `textTertiary`, 12 px in from the edge, 6 px above, never cut: the menu is as wide as the header
//   needs.
// - A menu never opens past the bottom edge of the window it belongs to: it is moved up to end there
//   (or as far as the window's top allows). A menu opened from a button (anchorTo()) opens beside it,
//   below or, where the window has no room below, above, and never over it.
// A desktop without a compositor cannot draw a translucent shadow around a popup; the edge stands in.
class MenuStyle : public QProxyStyle
{
    Q_OBJECT

public:
    explicit MenuStyle(QStyle* base = nullptr);

    static constexpr int radius = 8;
    static constexpr int headerPadding = Space::l;
    static constexpr int headerHeight = 26;

    void polish(QWidget* widget) override;
    void unpolish(QWidget* widget) override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Marks `menu` as opened from `anchor` as it is now: the menu then opens beside it: under
    // the button, its leading edges aligned; above it when there is no room below; on the side with
    // more room when neither has enough, never over the button; moved left to keep its right edge in.
    static void anchorTo(QMenu* menu, const QWidget* anchor);
};

// Installs MenuStyle over the current style and DM Sans as the application's font (message boxes and
// every control that sets no font of its own). Call once, after the fonts are registered.
void installApplicationStyle();

} // namespace Corvelle::DS
