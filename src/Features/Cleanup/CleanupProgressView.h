#pragma once

#include <QWidget>

class QVariantAnimation;

namespace Corvelle {

// A determinate progress bar: a 6-px rounded track in the line colour, filled in the accent colour up
// to value() out of 1. The accessibility value is the whole percentage.
class CleanupProgressBar : public QWidget
{
    Q_OBJECT
public:
    explicit CleanupProgressBar(QWidget* parent = nullptr);

    double value() const { return m_value; }
    // Clamped to 0…1.
    void setValue(double value);

    QSize sizeHint() const override { return QSize(120, 6); }
    QSize minimumSizeHint() const override { return QSize(24, 6); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_value = 0;
};

// A small indeterminate activity indicator: an arc in the secondary text colour that turns while the
// indicator is shown (it stands still when motion is reduced).
class CleanupSpinner : public QWidget
{
    Q_OBJECT
public:
    explicit CleanupSpinner(int size = 14, QWidget* parent = nullptr);

    QSize sizeHint() const override { return QSize(m_size, m_size); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int m_size;
    qreal m_angle = 0;
    QVariantAnimation* m_animation;
};

} // namespace Corvelle
