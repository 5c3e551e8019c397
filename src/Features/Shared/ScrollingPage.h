#pragma once

#include <QMargins>
#include <QScrollArea>

class QVBoxLayout;

namespace Corvelle::DS {

// The page layout of the settings panes (the general and AI pages, administration, diagnostics): a
// vertical scroll view with the thin indicator, no horizontal bar and no frame, around a column of
// the page's blocks stacked from the top at the full width offered, padded by `padding`; the height
// left over stays empty under the last block. Neither the view nor the column paints a background:
// the page lies on whatever hosts it.
class ScrollingPage : public QScrollArea
{
    Q_OBJECT
public:
    explicit ScrollingPage(const QMargins& padding, QWidget* parent = nullptr);

    // The scrolled widget the blocks live in.
    QWidget* column() const { return m_column; }

    // Adds `block` under the blocks already there, above the empty space.
    void addBlock(QWidget* block, Qt::Alignment alignment = {});

private:
    QWidget* m_column;
    QVBoxLayout* m_blocks;
};

} // namespace Corvelle::DS
