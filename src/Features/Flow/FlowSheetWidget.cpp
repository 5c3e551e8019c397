/*
 * Paints a thin progress line and a rounded background box. Neither stores a resolved colour:
 * tokens are looked up at each paint, so a repaint is enough to pick up a changed palette.
 */
#include "Features/Flow/FlowSheetWidget.h"

#include "Features/Shared/Theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace Corvelle {

// --- progress line

ProgressLine::ProgressLine(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(4);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ProgressLine::setValue(int percent)
{
    // Painting relies on this range: a value above 100 would make the fill wider than its track.
    percent = std::clamp(percent, 0, 100);
    if (percent == m_value)
        return;
    m_value = percent;
    update();
}

void ProgressLine::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF track(rect());
    const qreal radius = track.height() / 2;
    p.setBrush(DS::Palette::line(this));
    p.drawRoundedRect(track, radius, radius);
    // At zero no fill is drawn; 25 on a 200-pixel track fills 50.
    if (m_value > 0) {
        QRectF done = track;
        done.setWidth(track.width() * m_value / 100.0);
        p.setBrush(DS::Palette::accent(this));
        p.drawRoundedRect(done, radius, radius);
    }
}

// --- rounded box

RoundedBox::RoundedBox(std::optional<DS::Palette::Token> fill, std::optional<DS::Palette::Token> border,
                       QWidget* parent)
    : QWidget(parent), m_fill(fill), m_border(border)
{
}

void RoundedBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the 1-pixel pen, centred on the outline, inside the widget
    // instead of clipped at its edges.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setBrush(m_fill ? QBrush(DS::Palette::color(*m_fill, this)) : QBrush(Qt::NoBrush));
    p.setPen(m_border ? QPen(DS::Palette::color(*m_border, this), 1) : QPen(Qt::NoPen));
    p.drawRoundedRect(box, 6, 6);
}

} // namespace Corvelle
