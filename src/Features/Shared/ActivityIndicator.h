#pragma once

#include <QWidget>

class QVariantAnimation;

namespace Corvelle::DS {

// A small indeterminate activity indicator, `size` px square: an arc in the secondary text colour turning
// over a faint track in the line colour while it is shown, whatever the desktop's wish for less motion
// (it tells that work is under way). Colours are read when painting.
class ActivityIndicator : public QWidget
{
    Q_OBJECT
public:
    explicit ActivityIndicator(int size, QWidget* parent = nullptr);
    QSize sizeHint() const override { return QSize(m_size, m_size); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int m_size;
    qreal m_angle = 0;
    QVariantAnimation* m_spin = nullptr;
};

} // namespace Corvelle::DS
