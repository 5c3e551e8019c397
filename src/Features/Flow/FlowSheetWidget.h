#pragma once

#include "Features/Shared/Palette.h"

#include <QWidget>
#include <optional>

class QVariantAnimation;

namespace Corvelle {

// Small pieces the flow's status bar and sheets share. Colours are tokens read when painting.

// A determinate progress line out of 100: a rounded track in the line colour, filled in accent.
class ProgressLine : public QWidget
{
    Q_OBJECT
public:
    explicit ProgressLine(QWidget* parent = nullptr);
    int value() const { return m_value; }
    void setValue(int percent);
    QSize sizeHint() const override { return QSize(120, 4); }
    QSize minimumSizeHint() const override { return QSize(10, 4); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_value = 0;
};

// A rounded rectangle (radius 6) filled with one token and optionally bordered 1 px with another,
// behind whatever layout it is given.
class RoundedBox : public QWidget
{
    Q_OBJECT
public:
    RoundedBox(std::optional<DS::Palette::Token> fill, std::optional<DS::Palette::Token> border,
               QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<DS::Palette::Token> m_fill;
    std::optional<DS::Palette::Token> m_border;
};

} // namespace Corvelle
