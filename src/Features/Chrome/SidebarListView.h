#pragma once

#include "Features/Shared/Palette.h"
#include "Features/Shared/Spacing.h"

#include <QListView>
#include <QStyledItemDelegate>
#include <functional>
#include <optional>

namespace Corvelle {

// The colours of the sidebar's rows, headers and badges, active and inactive window.
namespace SidebarLook {
DS::Palette::Token rowText(bool selected, bool inactive);
// Behind the row: the selection, else the hover, else nothing.
std::optional<DS::Palette::Token> rowFill(bool selected, bool hovered);
// Headers and count badges share it.
DS::Palette::Token secondaryText(bool inactive);
DS::Palette::Token footerText(bool inactive);

inline constexpr int rowHeight = 30;
inline constexpr int rowSpacing = DS::Space::xxs;
inline constexpr int columnPadding = DS::Space::m;

// Whether rows lie below what a list shows, scrolled to `value` of a range ending at `maximum`: then its
// bottom edge fades into the backdrop over `fadeHeight`, the sign that the list scrolls (it has no
// scroll bar).
bool moreBelow(int value, int maximum);
inline constexpr int fadeHeight = 28;
} // namespace SidebarLook

// Paints the sidebar's headers and rows from a model's roles: DisplayRole and those of SidebarRows
// (SidebarModel's rows, and the settings panel's pane list). Hover comes from the view's mouse tracking.
class SidebarDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    static void paintHeader(QPainter& painter, const QRect& rect, const QString& title, bool inactive);
    struct Row
    {
        QString title;
        QString symbol;
        int count = 0;
        bool selected = false;
        bool hovered = false;
        bool dropHighlight = false;
        bool focused = false;
    };
    static void paintRow(QPainter& painter, const QRect& rect, const Row& row, bool inactive);
};

// A list drawn like the sidebar (SidebarDelegate over the background, no selection, no scroll bars, tab
// focus, hover) whose rows are chosen by a click or by Return, Enter or Space on the current row. It
// repaints when its window's activation changes, as the rows' colours follow it. While rows lie below
// its visible part, its bottom edge fades into the colour it is drawn over (`backdrop`, the sidebar's
// by default). The sidebar's list and the settings panel's pane list are both one.
class SidebarListView : public QListView
{
public:
    // `activate` chooses a row and says whether it could.
    SidebarListView(QAbstractItemModel* model, std::function<bool(int)> activate, QWidget* parent = nullptr);

    void setBackdrop(DS::Palette::Token backdrop);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // Rows lie below the visible part: the bottom edge fades.
    bool showsMoreBelow() const;

    std::function<bool(int)> m_activate;
    DS::Palette::Token m_backdrop = DS::Palette::Token::sidebar;
};

} // namespace Corvelle
