#include "Features/Shared/ToolColumn.h"

#include "Features/Shared/ThinScroller.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace Corvelle::DS {

ToolColumn::ToolColumn(QWidget* content, QWidget* parent) : QScrollArea(parent), m_column(content)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBar(new ThinScroller(Qt::Vertical, this));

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
    viewport()->setAutoFillBackground(false);
}

ToolColumn* toolColumn(QWidget* content, QWidget* parent)
{
    return new ToolColumn(content, parent);
}

} // namespace Corvelle::DS
