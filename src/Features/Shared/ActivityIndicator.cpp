/*
 * Paints an arc turning over a full ring, driven by an animation that exists only between a show
 * and the next hide. Each tick stores the angle in m_angle and requests a repaint, which reads it
 * back.
 */
#include "Features/Shared/ActivityIndicator.h"

#include "Features/Shared/Palette.h"

#include <QPainter>
#include <QVariantAnimation>
#include <algorithm>

namespace Corvelle::DS {

ActivityIndicator::ActivityIndicator(int size, QWidget* parent) : QWidget(parent), m_size(size)
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ActivityIndicator::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A further show event without a hide in between keeps the running animation instead of
    // starting a second one.
    if (m_spin)
        return;
    m_spin = new QVariantAnimation(this);
    m_spin->setStartValue(0.0);
    m_spin->setEndValue(360.0);
    m_spin->setDuration(900);
    m_spin->setLoopCount(-1);
    connect(m_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_angle = value.toReal();
        update();
    });
    m_spin->start();
}

void ActivityIndicator::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (m_spin) {
        m_spin->stop();
        m_spin->deleteLater();
        // Cleared so that the next showEvent() builds a new animation.
        m_spin = nullptr;
    }
}

void ActivityIndicator::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal stroke = std::max(1.5, m_size / 8.0);
    const QRectF box = QRectF(rect()).adjusted(stroke, stroke, -stroke, -stroke);
    QPen track(Palette::line(), stroke);
    p.setPen(track);
    p.drawEllipse(box);
    QPen arc(Palette::textSecondary(), stroke, Qt::SolidLine, Qt::RoundCap);
    p.setPen(arc);
    // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock. Angle 0
    // therefore starts at twelve, angle 90 at three, and the negative span draws 100 degrees
    // clockwise.
    p.drawArc(box, int((90 - m_angle) * 16), -100 * 16);
}

} // namespace Corvelle::DS
