/*
 * Draws an on/off switch over QAbstractButton, which handles the clicks and keeps the checked
 * state; painting derives everything from that state and the widget's size.
 */
#include "Features/Shared/SwitchButton.h"

#include "Features/Shared/DSButton.h"
#include "Features/Shared/Palette.h"

#include <QPainter>

namespace Corvelle::DS {

using Palette::Token;

SwitchButton::SwitchButton(QWidget* parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setFocusPolicy(Qt::TabFocus); // by Tab only, as a DS button
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SwitchButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Set before any drawing, so it dims the track, knob and focus ring alike.
    painter.setOpacity(isEnabled() ? 1.0 : 0.42);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal radius = track.height() / 2;
    painter.setPen(isChecked() ? Qt::NoPen : QPen(Palette::color(Token::lineStrong), 1));
    painter.setBrush(Palette::color(isChecked() ? Token::accent : Token::hover));
    painter.drawRoundedRect(track, radius, radius);
    const qreal knob = track.height() - 4;
    // The knob keeps 2 px from the track's edge. At 34 by 20 the track is 32 by 18 and the knob 14
    // wide, so x is 3 when off and 17 when on.
    const qreal x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    painter.setPen(QPen(Palette::color(Token::lineStrong), 0.5));
    painter.setBrush(isChecked() ? Palette::color(Token::onAccent) : Palette::color(Token::raised));
    painter.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
    if (hasFocus() && showsFocusRing(this))
        paintFocusRing(painter, track, radius, allCorners, Palette::color(Token::text));
}

} // namespace Corvelle::DS
