#pragma once

#include "Features/Shared/Spacing.h"

#include <QLineEdit>

namespace Corvelle::DS {

// The one single-line text field: a rounded box (radius 6, like a button) filled with `raised` and
// edged 1 px in `lineStrong`, the edge in `accent` while the field has the focus; 28 px high, the height
// of a regular DS button, so a field and its button line up; 8 px of inner padding on each side; text in
// DS::Font::body() and `text`, the placeholder in `textTertiary`. Everything else is QLineEdit's (echo
// mode for secrets, validators, editingFinished).
class TextField : public QLineEdit
{
    Q_OBJECT

public:
    explicit TextField(QWidget* parent = nullptr);

    static constexpr int fieldHeight = 28;
    static constexpr int innerPadding = Space::m;
    static constexpr qreal cornerRadius = 6;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyColours();
};

} // namespace Corvelle::DS
