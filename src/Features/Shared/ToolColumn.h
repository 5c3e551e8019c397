#pragma once

#include "Features/Shared/Spacing.h"

#include <QScrollArea>

class QVBoxLayout;

namespace Corvelle::DS {

// The page layout the tool pages share (clean-up set-up and scanning, the assistant's empty page): a
// vertical scroll view, indicators shown, around the page's content padded by 32 px on every side and
// at most 560 px wide, held at the leading edge; the space on the trailing side stays empty. The page
// puts no scroll view of its own around its content.
class ToolColumn : public QScrollArea
{
    Q_OBJECT
public:
    // Off the spacing scale: a tool page is set further in than a settings page (Space::page).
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

// The page layout of the screens that read as one centred column (the clean-up results, the
// assistant's message page): a vertical scroll view with the thin indicator (shown while the page is
// taller than the view, as in a tool column), around a column at most `maximumWidth` px wide between
// side paddings of `sidePadding`, centred in the page. The page's blocks are stacked from the top of
// the column; the height left over stays empty under the last one. No padding above the blocks, none
// under them until setBottomPadding().
class PageColumn : public QScrollArea
{
    Q_OBJECT
public:
    static constexpr int sidePadding = Space::page;

    explicit PageColumn(int maximumWidth, QWidget* parent = nullptr);

    // The widget the blocks live in: the parent to give them.
    QWidget* column() const { return m_column; }

    // Adds `block`, or the blocks `blocks` lays out, under those already there, above the empty space.
    void addBlock(QWidget* block);
    void addBlocks(QLayout* blocks);

    // The free space kept under the blocks, inside the scrolled page.
    int bottomPadding() const;
    void setBottomPadding(int padding);

private:
    QWidget* m_column;
    QVBoxLayout* m_blocks;
};

} // namespace Corvelle::DS
