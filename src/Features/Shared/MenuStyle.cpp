#include "Features/Shared/MenuStyle.h"

#include "Features/Shared/Fonts.h"
#include "Features/Shared/Palette.h"
#include "Features/Shared/Theme.h"

#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

namespace Corvelle::DS {

namespace {

constexpr char anchorProperty[] = "corvelleMenuAnchor";

bool isPopupList(const QWidget* widget)
{
    return qobject_cast<const QMenu*>(widget) || widget->inherits("QComboBoxPrivateContainer");
}

bool isComboList(const QWidget* widget)
{
    return widget && widget->inherits("QComboBoxPrivateContainer");
}

bool isSectionHeader(const QStyleOption* option)
{
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    return item && item->menuItemType == QStyleOptionMenuItem::Separator && !item->text.isEmpty();
}

QPainterPath panelPath(const QRectF& rect)
{
    QPainterPath path;
    path.addRoundedRect(rect, MenuStyle::radius, MenuStyle::radius);
    return path;
}

// The popup's colours from the tokens of the appearance `popup` is drawn in, laid over `base`.
QPalette popupColours(const QWidget* popup, QPalette colours)
{
    const QColor panel = Palette::panel(popup);
    QColor selected = Palette::selected(popup);
    // An opaque highlight: the selected tint laid over the panel.
    const double a = selected.alphaF();
    selected = QColor(qRound(selected.red() * a + panel.red() * (1 - a)),
                      qRound(selected.green() * a + panel.green() * (1 - a)),
                      qRound(selected.blue() * a + panel.blue() * (1 - a)));
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        colours.setColor(group, QPalette::Window, panel);
        colours.setColor(group, QPalette::Base, panel);
        colours.setColor(group, QPalette::WindowText, Palette::text(popup));
        colours.setColor(group, QPalette::Text, Palette::text(popup));
        colours.setColor(group, QPalette::ButtonText, Palette::text(popup));
        colours.setColor(group, QPalette::Highlight, selected);
        colours.setColor(group, QPalette::HighlightedText, Palette::text(popup));
    }
    colours.setColor(QPalette::Disabled, QPalette::Window, panel);
    colours.setColor(QPalette::Disabled, QPalette::Text, Palette::textTertiary(popup));
    colours.setColor(QPalette::Disabled, QPalette::WindowText, Palette::textTertiary(popup));
    return colours;
}

void applyColours(QWidget* popup)
{
    popup->setPalette(popupColours(popup, popup->palette()));
}

// Where a menu of `size` asked at `wanted` (global) opens inside `window` (global rectangle).
QPoint keptInside(const QPoint& wanted, const QSize& size, const QRect& window)
{
    QPoint at = wanted;
    if (at.y() + size.height() > window.bottom() + 1)
        at.setY(std::max(window.top(), window.bottom() + 1 - size.height()));
    if (at.x() + size.width() > window.right() + 1)
        at.setX(std::max(window.left(), window.right() + 1 - size.width()));
    return at;
}

// Where a menu of `size` opened from a button at `anchor` opens inside `window` (all global).
QPoint besideAnchor(const QRect& anchor, const QSize& size, const QRect& window)
{
    const int roomBelow = window.bottom() - anchor.bottom();
    const int roomAbove = anchor.top() - window.top();
    const bool below = size.height() <= roomBelow || roomBelow >= roomAbove;
    const int y = below ? anchor.bottom() + 1 : anchor.top() - size.height();
    int x = anchor.left();
    if (x + size.width() > window.right() + 1)
        x = std::max(window.left(), window.right() + 1 - size.width());
    return QPoint(x, y);
}

} // namespace

MenuStyle::MenuStyle(QStyle* base) : QProxyStyle(base) {}

void MenuStyle::anchorTo(QMenu* menu, const QWidget* anchor)
{
    if (menu && anchor)
        menu->setProperty(anchorProperty, QRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size()));
}

void MenuStyle::polish(QWidget* widget)
{
    QProxyStyle::polish(widget);
    if (!isPopupList(widget))
        return;
    widget->setFont(Font::body());
    applyColours(widget);
    widget->installEventFilter(this);
}

void MenuStyle::unpolish(QWidget* widget)
{
    if (isPopupList(widget))
        widget->removeEventFilter(this);
    QProxyStyle::unpolish(widget);
}

bool MenuStyle::eventFilter(QObject* watched, QEvent* event)
{
    auto* popup = qobject_cast<QWidget*>(watched);
    if (!popup)
        return QProxyStyle::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Resize:
        // Rounded corners on a desktop with or without a compositor.
        popup->setMask(QRegion(panelPath(QRectF(popup->rect())).toFillPolygon().toPolygon()));
        break;
    case QEvent::Show: {
        // A combo list is sized before it is first polished: its corners are rounded here too.
        popup->setMask(QRegion(panelPath(QRectF(popup->rect())).toFillPolygon().toPolygon()));
        applyColours(popup);
        auto* menu = qobject_cast<QMenu*>(popup);
        QWidget* owner = menu ? menu->parentWidget() : nullptr;
        if (owner && !qobject_cast<QMenu*>(owner)) {
            const QWidget* window = owner->window();
            const QRect inside(window->mapToGlobal(QPoint(0, 0)), window->size());
            // Kept only for this opening: the next one may come from elsewhere (a context menu).
            const QRect anchor = menu->property(anchorProperty).toRect();
            menu->setProperty(anchorProperty, QVariant());
            const QPoint at = anchor.isValid() ? besideAnchor(anchor, menu->size(), inside)
                                               : keptInside(menu->pos(), menu->size(), inside);
            if (at != menu->pos())
                menu->move(at);
        }
        break;
    }
    default:
        break;
    }
    return QProxyStyle::eventFilter(watched, event);
}

int MenuStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    switch (metric) {
    case PM_MenuPanelWidth:
        return 1;
    case PM_MenuVMargin:
        return 5;
    case PM_MenuHMargin:
        return 4;
    case PM_FocusFrameHMargin:
        // A combo list's rows keep their text off the edge, as a menu's items do.
        if (widget && isComboList(widget->parentWidget()))
            return Space::m;
        return QProxyStyle::pixelMetric(metric, option, widget);
    case PM_DefaultFrameWidth:
        // A combo list's items stay inside its rounded edge (8 px radius: 3 px in at the diagonal).
        if (isComboList(widget))
            return 3;
        return QProxyStyle::pixelMetric(metric, option, widget);
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

QSize MenuStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                  const QWidget* widget) const
{
    if (type == CT_MenuItem && isSectionHeader(option)) {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        const QFontMetrics metrics(Font::caption());
        return QSize(metrics.horizontalAdvance(item->text) + 2 * headerPadding, headerHeight);
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

void MenuStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const
{
    // A combo list's frame is the menus' panel: the same fill, edge and radius.
    if (element == PE_PanelMenu || element == PE_FrameMenu || (element == PE_Frame && isComboList(widget))) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
        painter->setBrush(element == PE_FrameMenu ? QBrush(Qt::NoBrush) : QBrush(Palette::panel(widget)));
        painter->setPen(QPen(Palette::lineStrong(widget), 1));
        painter->drawPath(panelPath(r));
        painter->restore();
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

int MenuStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                         QStyleHintReturn* returnData) const
{
    // A combo list drops down under its field, as a menu does under its button, rather than over the
    // field and the text beside it.
    if (hint == SH_ComboBox_Popup)
        return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

void MenuStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                            const QWidget* widget) const
{
    if (element == CE_MenuItem && isSectionHeader(option)) {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        painter->save();
        painter->setFont(Font::caption());
        painter->setPen(Palette::textTertiary(widget));
        const QRect text = option->rect.adjusted(headerPadding, 6, -headerPadding, 0);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, item->text);
        painter->restore();
        return;
    }
    if (element == CE_MenuItem) {
        // A combo list draws its items as menu items in the combo's own palette (the window's, whose
        // highlight is the accent): every item takes the popup's colours instead.
        if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
            QStyleOptionMenuItem coloured = *item;
            coloured.palette = popupColours(widget, item->palette);
            QProxyStyle::drawControl(element, &coloured, painter, widget);
            return;
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void installApplicationStyle()
{
    QStyle* base = QStyleFactory::create(QApplication::style()->name());
    QApplication::setStyle(new MenuStyle(base));
    QApplication::setFont(Font::body());
}

} // namespace Corvelle::DS
