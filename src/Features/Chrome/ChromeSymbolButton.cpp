/*
 * Paints a symbol button whose colour can follow the activation of its window. Activation and
 * palette events only ask for a repaint; paintEvent() then picks the colour afresh through
 * currentToken(), so no colour is stored that could go stale.
 */
#include "Features/Chrome/ChromeSymbolButton.h"

#include "Features/Shared/DSButton.h"
#include "Features/Shared/Icons.h"

#include <QEvent>
#include <QPainter>

namespace Corvelle {

bool chromeIsInactive(const QWidget* widget)
{
    const QWidget* window = widget ? widget->window() : nullptr;
    return window && !window->isActiveWindow();
}

bool chromeActivationChanged(const QEvent* event)
{
    switch (event->type()) {
    case QEvent::ActivationChange:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        return true;
    default:
        return false;
    }
}

ChromeSymbolButton::ChromeSymbolButton(const QString& symbol, int symbolSize, QSize frame,
                                       DS::Palette::Token token,
                                       std::optional<DS::Palette::Token> inactiveToken, QWidget* parent)
    : QAbstractButton(parent), m_symbol(symbol), m_symbolSize(symbolSize), m_frame(frame), m_token(token),
      m_inactiveToken(inactiveToken)
{
    setFixedSize(frame);
    setFocusPolicy(Qt::TabFocus); // by Tab only, as a DS button
    setCursor(Qt::ArrowCursor);
}

DS::Palette::Token ChromeSymbolButton::currentToken() const
{
    // Without an inactive token the && fails first, and m_token is used in both window states.
    return m_inactiveToken && chromeIsInactive(this) ? *m_inactiveToken : m_token;
}

void ChromeSymbolButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = DS::Palette::color(currentToken());
    QRectF box(0, 0, m_symbolSize, m_symbolSize);
    // Centred on the floating-point rectangle: a 14 px symbol in a 28 × 28 frame gets the box from
    // 7 to 21 on both axes, whereas the integer QRect::center() would give 13 instead of 14.
    box.moveCenter(QRectF(rect()).center());
    if (isDown())
        painter.setOpacity(0.6);
    DS::Icons::paint(painter, box, m_symbol, color);
    if (DS::showsFocusRing(this))
        DS::paintFocusRing(painter, QRectF(rect()), 6, DS::allCorners, color);
}

bool ChromeSymbolButton::event(QEvent* event)
{
    if (chromeActivationChanged(event) || event->type() == QEvent::PaletteChange)
        update();
    // The event still goes to the base class, which turns mouse and key events into clicks.
    return QAbstractButton::event(event);
}

} // namespace Corvelle
