#pragma once

#include "Features/Shared/Palette.h"
#include "Features/Shared/TokenLabel.h"

namespace Corvelle::DS {

// A one-line label that cuts its text with an ellipsis when too narrow (the full text as tool tip).
class ElidedLabel final : public TokenLabel
{
    Q_OBJECT
public:
    ElidedLabel(const QString& text, Palette::Token token, const QFont& font, QWidget* parent = nullptr);
    QSize minimumSizeHint() const override;
    // What is drawn at the current width.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace Corvelle::DS
