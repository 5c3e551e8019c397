#include "Features/Cleanup/CleanupProgressView.h"

#include "Features/Shared/Palette.h"
#include "Features/Shared/Theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace Corvelle {

CleanupProgressBar::CleanupProgressBar(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(6);
}

void CleanupProgressBar::setValue(double value)
{
    value = qBound(0.0, value, 1.0);
    if (qFuzzyCompare(value + 1, m_value + 1))
        return;
    m_value = value;
    setAccessibleDescription(QString::number(qRound(value * 100)) + QStringLiteral(" %"));
    update();
}

void CleanupProgressBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(0, 0, 0, 0);
    const qreal radius = track.height() / 2;
    QPainterPath trackPath;
    trackPath.addRoundedRect(track, radius, radius);
    painter.fillPath(trackPath, DS::Palette::line(this));
    if (m_value <= 0)
        return;
    QRectF filled = track;
    filled.setWidth(qMax(track.height(), track.width() * m_value));
    QPainterPath fillPath;
    fillPath.addRoundedRect(filled, radius, radius);
    painter.fillPath(fillPath, DS::Palette::accent(this));
}

CleanupSpinner::CleanupSpinner(int size, QWidget* parent)
    : QWidget(parent), m_size(size), m_animation(new QVariantAnimation(this))
{
    setFixedSize(size, size);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(360.0);
    m_animation->setDuration(900);
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_angle = v.toReal();
        update();
    });
}

void CleanupSpinner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!DS::Theme::instance().reduceMotion())
        m_animation->start();
}

void CleanupSpinner::hideEvent(QHideEvent* event)
{
    m_animation->stop();
    QWidget::hideEvent(event);
}

void CleanupSpinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    QPen pen(DS::Palette::line(this), 2);
    painter.setPen(pen);
    painter.drawEllipse(box);
    pen.setColor(DS::Palette::textSecondary(this));
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.drawArc(box, int((90 - m_angle) * 16), -100 * 16);
}

} // namespace Corvelle
