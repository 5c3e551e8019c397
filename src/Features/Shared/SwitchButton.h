#pragma once

#include <QAbstractButton>

namespace Corvelle::DS {

// A switch-style toggle: a checkable button drawn as a track with a knob, accent when on.
class SwitchButton final : public QAbstractButton
{
    Q_OBJECT
public:
    explicit SwitchButton(QWidget* parent = nullptr);
    QSize sizeHint() const override { return QSize(34, 20); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace Corvelle::DS
