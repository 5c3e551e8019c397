#pragma once

#include <QScrollArea>

namespace Corvelle::DS {

// The page layout the tool pages share (clean-up set-up and scanning, the assistant's empty page): a
// vertical scroll view, indicators shown, around the page's content padded by 32 px on every side and
// at most 560 px wide, held at the leading edge; the space on the trailing side stays empty. The page
// puts no scroll view of its own around its content.
class ToolColumn : public QScrollArea
{
    Q_OBJECT
public:
    static constexpr int padding = 32;
    static constexpr int maximumColumnWidth = 560;

    // Takes ownership of `content`.
    explicit ToolColumn(QWidget* content, QWidget* parent = nullptr);

    QWidget* column() const { return m_column; }

private:
    QWidget* m_column;
};

// The same, as a function: `content` laid out as a tool column.
ToolColumn* toolColumn(QWidget* content, QWidget* parent = nullptr);

} // namespace Corvelle::DS
