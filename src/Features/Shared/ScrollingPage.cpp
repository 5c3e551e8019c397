#include "Features/Shared/ScrollingPage.h"

#include "Features/Shared/ThinScroller.h"

#include <QVBoxLayout>

namespace Corvelle::DS {

ScrollingPage::ScrollingPage(const QMargins& padding, QWidget* parent)
    : QScrollArea(parent), m_column(new QWidget), m_blocks(new QVBoxLayout(m_column))
{
    setUpPageScroller(this);

    m_column->setObjectName(QStringLiteral("scrollingPageColumn"));
    m_blocks->setContentsMargins(padding);
    m_blocks->setSpacing(0); // each block keeps its own room
    m_blocks->addStretch(1);
    setWidget(m_column);
    // setWidget() turns the column's background filling on.
    m_column->setAutoFillBackground(false);
}

void ScrollingPage::addBlock(QWidget* block, Qt::Alignment alignment)
{
    // Before the closing stretch.
    m_blocks->insertWidget(m_blocks->count() - 1, block, 0, alignment);
}

} // namespace Corvelle::DS
