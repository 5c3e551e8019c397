#pragma once

#include "Features/Shared/Palette.h"

#include <QWidget>
#include <optional>

namespace Corvelle::DS {

// The one rounded box: a rounded rectangle filled with a token and/or edged 1 px (inside the shape) in
// another, behind whatever it holds. A text field's surround has a name of its own below; a box built
// with content holds that one widget with the given padding, otherwise the caller gives it a layout.
class Box : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal defaultRadius = 6;

    Box(std::optional<Palette::Token> fill, std::optional<Palette::Token> border, QWidget* parent = nullptr);
    // Holds `content` with `horizontalPadding` and `verticalPadding` on each side.
    Box(std::optional<Palette::Token> fill, std::optional<Palette::Token> border, QWidget* content,
        int horizontalPadding, int verticalPadding, QWidget* parent = nullptr);

    std::optional<Palette::Token> fill() const { return m_fill; }
    std::optional<Palette::Token> border() const { return m_border; }
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);

    // A text field's surround: raised, edged in lineStrong.
    static Box* field(QWidget* parent = nullptr)
    {
        return new Box(Palette::Token::raised, Palette::Token::lineStrong, parent);
    }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<Palette::Token> m_fill;
    std::optional<Palette::Token> m_border;
    qreal m_radius = defaultRadius;
};

} // namespace Corvelle::DS
