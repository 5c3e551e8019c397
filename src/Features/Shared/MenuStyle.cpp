#include "Features/Shared/MenuStyle.h"

#include "Features/Shared/Fonts.h"
#include "Features/Shared/Palette.h"
#include "Features/Shared/Theme.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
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

// A popup's colours from the tokens of the theme's appearance, laid over `colours`.
QPalette popupColours(QPalette colours)
{
    const QColor panel = Palette::panel();
    QColor selected = Palette::selected();
    // An opaque highlight: the selected tint laid over the panel.
    const double a = selected.alphaF();
    selected = QColor(qRound(selected.red() * a + panel.red() * (1 - a)),
                      qRound(selected.green() * a + panel.green() * (1 - a)),
                      qRound(selected.blue() * a + panel.blue() * (1 - a)));
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        colours.setColor(group, QPalette::Window, panel);
        colours.setColor(group, QPalette::Base, panel);
        colours.setColor(group, QPalette::WindowText, Palette::text());
        colours.setColor(group, QPalette::Text, Palette::text());
        colours.setColor(group, QPalette::ButtonText, Palette::text());
        colours.setColor(group, QPalette::Highlight, selected);
        colours.setColor(group, QPalette::HighlightedText, Palette::text());
    }
    colours.setColor(QPalette::Disabled, QPalette::Window, panel);
    colours.setColor(QPalette::Disabled, QPalette::Text, Palette::textTertiary());
    colours.setColor(QPalette::Disabled, QPalette::WindowText, Palette::textTertiary());
    return colours;
}

void applyColours(QWidget* popup)
{
    popup->setPalette(popupColours(popup->palette()));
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

// A combo list's entries drawn as the menus' rows: each one a menu item, measured and drawn by the style
// as a menu's action is, so that a list has the menus' row height, text inset and highlight.
class ComboListRows final : public QAbstractItemDelegate
{
public:
    explicit ComboListRows(QComboBox* combo) : QAbstractItemDelegate(combo) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QStyleOptionMenuItem item = menuItem(option, index);
        painter->fillRect(option.rect, Palette::panel());
        style(option)->drawControl(QStyle::CE_MenuItem, &item, painter, option.widget);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QStyleOptionMenuItem item = menuItem(option, index);
        // What a menu hands the style for an action's text.
        const QSize text(
            item.fontMetrics.boundingRect(QRect(), Qt::TextSingleLine | Qt::TextShowMnemonic, item.text)
                .width(),
            item.fontMetrics.height());
        return style(option)->sizeFromContents(QStyle::CT_MenuItem, &item, text, option.widget);
    }

private:
    static QStyle* style(const QStyleOptionViewItem& option)
    {
        return option.widget ? option.widget->style() : QApplication::style();
    }

    static QStyleOptionMenuItem menuItem(const QStyleOptionViewItem& option, const QModelIndex& index)
    {
        QStyleOptionMenuItem item;
        item.direction = option.direction;
        item.palette = option.palette;
        item.rect = option.rect;
        item.menuRect = option.rect;
        item.styleObject = option.styleObject;
        item.state = option.state & (QStyle::State_Active | QStyle::State_Selected);
        if ((option.state & QStyle::State_Enabled) && (index.flags() & Qt::ItemIsEnabled))
            item.state |= QStyle::State_Enabled;
        else
            item.palette.setCurrentColorGroup(QPalette::Disabled);
        item.menuItemType = QStyleOptionMenuItem::Normal;
        item.checkType = QStyleOptionMenuItem::NotCheckable;
        // The text as it stands: a menu would read "&" as a mnemonic.
        item.text = index.data(Qt::DisplayRole).toString().replace(QLatin1Char('&'), QStringLiteral("&&"));
        item.font = option.font;
        item.fontMetrics = QFontMetrics(item.font);
        return item;
    }
};

// The width a combo's list needs to show its longest entry whole: the widest row, the list's frame on
// both sides and, when not every entry shows at once, its scroll bar.
int comboListWidth(const QComboBox* combo)
{
    const QAbstractItemView* view = combo->view();
    const QWidget* container = view->parentWidget();
    int width = view->sizeHintForColumn(combo->modelColumn());
    if (width <= 0)
        return 0;
    if (const auto* frame = qobject_cast<const QFrame*>(container))
        width += 2 * frame->frameWidth();
    if (const auto* frame = qobject_cast<const QFrame*>(view))
        width += 2 * frame->frameWidth();
    if (combo->count() > combo->maxVisibleItems())
        width += view->verticalScrollBar()->sizeHint().width();
    return width;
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
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        // Kept through later style changes: a combo replaces only the delegates it made itself.
        if (!dynamic_cast<ComboListRows*>(combo->itemDelegate()))
            combo->setItemDelegate(new ComboListRows(combo));
        return;
    }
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
        } else if (isComboList(popup) && popup->parentWidget()) {
            // A list wider than its field ends inside its window, as a menu does, where the window is
            // wide enough (Qt has kept it on the screen).
            const QWidget* window = popup->parentWidget()->window();
            const QRect inside(window->mapToGlobal(QPoint(0, 0)), window->size());
            if (popup->width() <= inside.width() && popup->geometry().right() > inside.right())
                popup->move(std::max(inside.left(), inside.right() + 1 - popup->width()), popup->y());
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
    case PM_DefaultFrameWidth:
        // A combo list's rows sit inside its edge as a menu's do: past its 1-px panel and 4-px margin.
        if (isComboList(widget))
            return 5;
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
        painter->setBrush(element == PE_FrameMenu ? QBrush(Qt::NoBrush) : QBrush(Palette::panel()));
        painter->setPen(QPen(Palette::lineStrong(), 1));
        painter->drawPath(panelPath(r));
        painter->restore();
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

QRect MenuStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                                const QWidget* widget) const
{
    QRect rect = QProxyStyle::subControlRect(control, option, sub, widget);
    // A combo list is as wide as its longest entry, from the field's leading edge; Qt keeps it on the
    // screen.
    if (control == CC_ComboBox && sub == SC_ComboBoxListBoxPopup) {
        if (const auto* combo = qobject_cast<const QComboBox*>(widget))
            rect.setWidth(std::max(rect.width(), comboListWidth(combo)));
    }
    return rect;
}

int MenuStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                         QStyleHintReturn* returnData) const
{
    // A combo list drops down under its field, as a menu does under its button, rather than over the
    // field and the text beside it.
    if (hint == SH_ComboBox_Popup)
        return 0;
    // The menu bar never takes the keys: Alt alone, or Escape out of one of its menus, leaves them
    // where they were (in the message list, which moves with J and K). Its menus open with a click,
    // and their commands are reached by their shortcuts.
    if (hint == SH_MenuBar_AltKeyNavigation)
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
        painter->setPen(Palette::textTertiary());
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
            coloured.palette = popupColours(item->palette);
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
