#include "Features/Flow/FlowSheetWidget.h"

#include "Features/Shared/Theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace Corvelle {

// --- activity indicator

ActivityIndicator::ActivityIndicator(int size, QWidget* parent) : QWidget(parent), m_size(size)
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ActivityIndicator::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (DS::Theme::instance().reduceMotion() || m_spin)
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
        m_spin = nullptr;
    }
}

void ActivityIndicator::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal stroke = std::max(1.5, m_size / 8.0);
    const QRectF box = QRectF(rect()).adjusted(stroke, stroke, -stroke, -stroke);
    QPen track(DS::Palette::line(this), stroke);
    p.setPen(track);
    p.drawEllipse(box);
    QPen arc(DS::Palette::textSecondary(this), stroke, Qt::SolidLine, Qt::RoundCap);
    p.setPen(arc);
    p.drawArc(box, int((90 - m_angle) * 16), -100 * 16);
}

// --- progress line

ProgressLine::ProgressLine(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(4);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ProgressLine::setValue(int percent)
{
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
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setBrush(m_fill ? QBrush(DS::Palette::color(*m_fill, this)) : QBrush(Qt::NoBrush));
    p.setPen(m_border ? QPen(DS::Palette::color(*m_border, this), 1) : QPen(Qt::NoPen));
    p.drawRoundedRect(box, 6, 6);
}

} // namespace Corvelle
