/*
 * Two scrolling page layouts built on the same scroller set-up. ToolColumn holds one content
 * widget at the leading edge, while PageColumn centres a frame and stacks blocks in it. In both, a
 * stretch at the bottom takes the spare height; PageColumn relies on it staying the last item of
 * its layout, since new blocks are inserted just before it.
 */
#include "Features/Shared/ToolColumn.h"

#include "Features/Shared/ThinScroller.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace Corvelle::DS {

namespace {

// A frame in `page`, at most `maximumWidth` px wide, centred in the page's width.
QWidget* centringFrame(QWidget* page, int maximumWidth, const QString& name)
{
    auto* frame = new QWidget(page);
    frame->setObjectName(name);
    frame->setMaximumWidth(maximumWidth);
    auto* centre = new QHBoxLayout(page);
    centre->setContentsMargins(0, 0, 0, 0);
    centre->setSpacing(0);
    // The side stretches have factor 0 and the frame 1, so the frame takes the whole width until
    // it reaches its maximum; only then do the sides share the rest. A 700 px maximum in a 1000 px
    // page leaves 150 px on each side.
    centre->addStretch(0);
    centre->addWidget(frame, 1);
    centre->addStretch(0);
    return frame;
}

} // namespace

ToolColumn::ToolColumn(QWidget* content, QWidget* parent) : QScrollArea(parent), m_column(content)
{
    setUpPageScroller(this);

    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("toolColumnPage"));
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(padding, padding, padding, padding);
    outer->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    content->setMaximumWidth(maximumColumnWidth);
    row->addWidget(content, 1);
    // Past the column's width the remaining space goes to the trailing side.
    row->addStretch(0);
    outer->addLayout(row);
    outer->addStretch(1);
    setWidget(page);
}

ToolColumn* toolColumn(QWidget* content, QWidget* parent)
{
    return new ToolColumn(content, parent);
}

PageColumn::PageColumn(int maximumWidth, QWidget* parent) : QScrollArea(parent)
{
    setUpPageScroller(this);
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("pageColumnPage"));
    // The side paddings lie inside the frame, so they are added to its maximum to leave the blocks
    // `maximumWidth` px.
    m_column = centringFrame(page, maximumWidth + 2 * sidePadding, QStringLiteral("pageColumn"));
    m_blocks = new QVBoxLayout(m_column);
    m_blocks->setContentsMargins(sidePadding, 0, sidePadding, 0);
    m_blocks->setSpacing(0);
    m_blocks->addStretch(1);
    setWidget(page);
}

void PageColumn::addBlock(QWidget* block)
{
    // Above the trailing stretch.
    m_blocks->insertWidget(m_blocks->count() - 1, block);
}

void PageColumn::addBlocks(QLayout* blocks)
{
    // In a column without blocks the count is 1, the stretch alone, and the index is 0.
    m_blocks->insertLayout(m_blocks->count() - 1, blocks);
}

int PageColumn::bottomPadding() const
{
    return m_blocks->contentsMargins().bottom();
}

void PageColumn::setBottomPadding(int padding)
{
    QMargins margins = m_blocks->contentsMargins();
    margins.setBottom(padding);
    m_blocks->setContentsMargins(margins);
}

} // namespace Corvelle::DS
