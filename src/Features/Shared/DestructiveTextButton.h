#pragma once

#include <QAbstractButton>

namespace Corvelle::DS {

// A borderless button drawn as its title alone in the critical colour: a destructive action inside a
// form, where a framed DSButton (even in its destructive style) would weigh too much.
class DestructiveTextButton final : public QAbstractButton
{
    Q_OBJECT
public:
    explicit DestructiveTextButton(const QString& title, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace Corvelle::DS
