/*
 * Draws a thin determinate progress bar by hand. setValue() clamps and stores the fraction and
 * asks for a repaint; paintEvent() then draws the track and the filled part over it from that
 * stored value.
 */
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
    // Both sides are shifted by 1 because qFuzzyCompare does not work near 0; an unchanged value
    // causes no repaint.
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
    // The fill is at least as wide as it is high, so its ends stay round: on a 300 px track, 0.01
    // gives 6 px, not 3.
    filled.setWidth(qMax(track.height(), track.width() * m_value));
    QPainterPath fillPath;
    fillPath.addRoundedRect(filled, radius, radius);
    painter.fillPath(fillPath, DS::Palette::accent(this));
}

} // namespace Corvelle
