/*
 * Paints a rounded rectangle behind the widget's content, resolving its colour tokens at each
 * paint. Fill and border are independent, and leaving both out draws nothing.
 */
#include "Features/Shared/Box.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace Corvelle::DS {

Box::Box(std::optional<Palette::Token> fill, std::optional<Palette::Token> border, QWidget* parent)
    : QWidget(parent), m_fill(fill), m_border(border)
{
}

Box::Box(std::optional<Palette::Token> fill, std::optional<Palette::Token> border, QWidget* content,
         int horizontalPadding, int verticalPadding, QWidget* parent)
    : Box(fill, border, parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(horizontalPadding, verticalPadding, horizontalPadding, verticalPadding);
    layout->addWidget(content);
}

void Box::setRadius(qreal radius)
{
    m_radius = radius;
    update();
}

void Box::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // A 1 px pen is centred on its path, so the half-pixel inset keeps the edge inside the widget:
    // at the left it covers 0 to 1 instead of -0.5 to 0.5.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
    if (m_fill)
        painter.fillPath(shape, Palette::color(*m_fill));
    if (m_border) {
        painter.setPen(QPen(Palette::color(*m_border), 1));
        painter.drawPath(shape);
    }
}

} // namespace Corvelle::DS
