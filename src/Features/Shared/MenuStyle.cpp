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

bool isPopupList(const QWidget* widget)
{
    return qobject_cast<const QMenu*>(widget) || widget->inherits("QComboBoxPrivateContainer");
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

} // namespace

MenuStyle::MenuStyle(QStyle* base) : QProxyStyle(base) {}

QPoint MenuStyle::keptInside(const QPoint& wanted, const QSize& size, const QRect& window)
{
    QPoint at = wanted;
    if (at.y() + size.height() > window.bottom() + 1)
        at.setY(std::max(window.top(), window.bottom() + 1 - size.height()));
    if (at.x() + size.width() > window.right() + 1)
        at.setX(std::max(window.left(), window.right() + 1 - size.width()));
    return at;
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
        applyColours(popup);
        auto* menu = qobject_cast<QMenu*>(popup);
        QWidget* owner = menu ? menu->parentWidget() : nullptr;
        if (owner && !qobject_cast<QMenu*>(owner)) {
            const QWidget* window = owner->window();
            const QRect inside(window->mapToGlobal(QPoint(0, 0)), window->size());
            const QPoint at = keptInside(menu->pos(), menu->size(), inside);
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
    if (element == PE_PanelMenu || element == PE_FrameMenu) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
        painter->setBrush(element == PE_PanelMenu ? QBrush(Palette::panel(widget)) : QBrush(Qt::NoBrush));
        painter->setPen(QPen(Palette::lineStrong(widget), 1));
        painter->drawPath(panelPath(r));
        painter->restore();
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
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
