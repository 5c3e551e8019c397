/*
 * Paints a rounded track with a filled part for a fraction from 0 to 1. setProgress() reduces an
 * amount and its total to a fraction, and setValue() clamps it, updates the accessible description
 * and requests the repaint.
 */
#include "Features/Shared/ProgressBar.h"

#include "Features/Shared/Palette.h"

#include <QPainter>
#include <QPainterPath>

namespace Corvelle::DS {

ProgressBar::ProgressBar(QWidget* parent, int barHeight) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(barHeight);
    setAccessibleDescription(QStringLiteral("0 %"));
}

void ProgressBar::setValue(double fraction)
{
    fraction = qBound(0.0, fraction, 1.0);
    // qFuzzyCompare() does not work well near zero, so both sides are shifted by 1.
    if (qFuzzyCompare(fraction + 1, m_value + 1))
        return;
    m_value = fraction;
    setAccessibleDescription(QString::number(qRound(fraction * 100)) + QStringLiteral(" %"));
    update();
}

void ProgressBar::setProgress(double done, double total)
{
    setValue(total > 0 ? done / total : 0.0);
}

void ProgressBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(rect());
    const qreal radius = track.height() / 2;
    QPainterPath trackPath;
    trackPath.addRoundedRect(track, radius, radius);
    painter.fillPath(trackPath, Palette::line());
    if (m_value <= 0)
        return;
    QRectF filled = track;
    // Never narrower than the bar is high, so the ends stay round: 1 % of a 200 by 6 px bar is
    // drawn 6 px wide, not 2.
    filled.setWidth(qMax(track.height(), track.width() * m_value));
    QPainterPath fillPath;
    fillPath.addRoundedRect(filled, radius, radius);
    painter.fillPath(fillPath, Palette::accent());
}

} // namespace Corvelle::DS
