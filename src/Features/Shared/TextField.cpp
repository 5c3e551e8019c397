/*
 * Puts a custom rounded box behind an ordinary QLineEdit. The box reads its colours at each paint,
 * while the text colours are stored in the widget's palette and must be set again whenever the
 * theme's appearance changes.
 */
#include "Features/Shared/TextField.h"

#include "Features/Shared/Fonts.h"
#include "Features/Shared/Palette.h"
#include "Features/Shared/Theme.h"

#include <QPainter>

namespace Corvelle::DS {

TextField::TextField(QWidget* parent) : QLineEdit(parent)
{
    setFrame(false);
    setFont(Font::body());
    setTextMargins(innerPadding, 0, innerPadding, 0);
    setFixedHeight(fieldHeight);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    applyColours();
    connect(&Theme::instance(), &Theme::appearanceChanged, this, [this] { applyColours(); });
}

void TextField::applyColours()
{
    // The box is painted here; the line edit itself draws only text, cursor and selection on it.
    QPalette colours = palette();
    // An opaque base would let the line edit's own background cover the box painted beneath it.
    colours.setColor(QPalette::Base, Qt::transparent);
    colours.setColor(QPalette::Text, Palette::text());
    colours.setColor(QPalette::PlaceholderText, Palette::textTertiary());
    setPalette(colours);
    update();
}

QSize TextField::sizeHint() const
{
    return QSize(QLineEdit::sizeHint().width() + 2 * innerPadding, fieldHeight);
}

QSize TextField::minimumSizeHint() const
{
    return QSize(QLineEdit::minimumSizeHint().width() + 2 * innerPadding, fieldHeight);
}

void TextField::paintEvent(QPaintEvent* event)
{
    {
        // The inner scope ends this painter before QLineEdit opens its own, as a widget allows
        // only one active painter at a time.
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (!isEnabled())
            p.setOpacity(0.42);
        p.setBrush(Palette::raised());
        p.setPen(QPen(hasFocus() ? Palette::accent() : Palette::lineStrong(), 1));
        // The half-pixel inset puts the 1 px edge on whole pixels; a radius of 5.5 on the line's
        // centre gives 6 at its outer side.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5,
                          cornerRadius - 0.5);
    }
    QLineEdit::paintEvent(event);
}

} // namespace Corvelle::DS
