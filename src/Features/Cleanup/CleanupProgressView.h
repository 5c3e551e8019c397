#pragma once

#include <QWidget>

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

} // namespace Corvelle
