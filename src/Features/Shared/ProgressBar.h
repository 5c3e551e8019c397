#pragma once

#include <QWidget>

namespace Corvelle::DS {

// The one determinate progress bar: a rounded track in `line`, filled in `accent` up to its value out of
// 1; a fill that has started is never narrower than the bar is high, so it always shows as a pill. The
// bar takes the width it is given and is `barHeight` px high (6 by default; the flow's status strip uses
// the thinner 4). The accessibility description is the whole percentage ("40 %"). Colours are read
// when painting.
class ProgressBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int defaultHeight = 6;

    explicit ProgressBar(QWidget* parent = nullptr, int barHeight = defaultHeight);

    // Clamped to 0…1; repaints only on a real change.
    void setValue(double fraction);
    // `done` of `total`: 0 while the total is unknown (0 or less).
    void setProgress(double done, double total);

    QSize sizeHint() const override { return QSize(120, height()); }
    QSize minimumSizeHint() const override { return QSize(24, height()); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_value = 0;
};

} // namespace Corvelle::DS
