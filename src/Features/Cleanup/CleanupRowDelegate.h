#pragma once

#include "Features/Shared/Palette.h"

#include <QListView>
#include <QStyledItemDelegate>
#include <functional>

namespace Corvelle {

// Paints one message of an expanded clean-up group (a CleanupRowsModel row): the tick box, the subject
// over the sender, then the age and the size, each in a 72-px column at the trailing side, on a rounded
// fill that shows the selection or, for an unselected row, the pointer. Everything is plain text.
class CleanupRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Every row has the same height, from the fonts.
    static int rowHeight();
    // The fill behind a row: accentSoft when selected (also under the pointer), hover while hovered,
    // none otherwise (`clear` set).
    static DS::Palette::Token fillToken(bool selected, bool hovered, bool* clear);
};

// The rows of an expanded group, as a list that never scrolls itself: it is as tall as its rows and
// lives inside the results page's scroll view, which paints only the rows in sight. A click anywhere
// on a row, or Space on the current row, toggles the message through `toggle` (given the row).
class CleanupRowsList : public QListView
{
    Q_OBJECT
public:
    explicit CleanupRowsList(QWidget* parent = nullptr);

    void setToggle(std::function<void(int row)> toggle) { m_toggle = std::move(toggle); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // The list's height follows its row count.
    void updateHeight();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void(int row)> m_toggle;
};

} // namespace Corvelle
