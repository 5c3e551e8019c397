#include "Features/Shared/ToolColumn.h"

#include "Features/Shared/ThinScroller.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace Corvelle::DS {

ToolColumn::ToolColumn(QWidget* content, QWidget* parent, int centredFrame)
    : QScrollArea(parent), m_column(content)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBar(new ThinScroller(Qt::Vertical, this));

    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("toolColumnPage"));
    QWidget* frame = page;
    if (centredFrame > 0) {
        frame = new QWidget(page);
        frame->setObjectName(QStringLiteral("toolColumnFrame"));
        frame->setMaximumWidth(centredFrame + 2 * padding);
        auto* centre = new QHBoxLayout(page);
        centre->setContentsMargins(0, 0, 0, 0);
        centre->setSpacing(0);
        centre->addStretch(0);
        centre->addWidget(frame, 1);
        centre->addStretch(0);
    }
    auto* outer = new QVBoxLayout(frame);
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

ToolColumn* centredToolColumn(QWidget* content, int frameWidth, QWidget* parent)
{
    return new ToolColumn(content, parent, frameWidth);
}

} // namespace Corvelle::DS
