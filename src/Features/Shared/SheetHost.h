#pragma once

#include "Features/Shared/Spacing.h"

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QScrollArea;

namespace Corvelle::DS {

class SheetShadow;

// Shows a sheet inside the window it belongs to: the window's content is dimmed and the sheet lies over
// it in a rounded frame with a 1-px edge and a shadow (SheetShadow). Drawn inside the window, the sheet
// keeps visible edges on any desktop, also on a plain X display without a window manager, where a
// separate undecorated window would show white on white.
//
// The sheet itself stays an ordinary QDialog with its own content and keys (Escape rejects through
// QDialog, its own QShortcuts keep working); the host only frames it:
// - size: the sheet's fixed size, or the size it was given with resize(), or its size hint (its height
//   for its width when it has one). A sheet that asks for another size later (a step that grew) is
//   refitted. A sheet larger than the window scrolls inside the frame (the host's child `sheetFrame`);
//   the frame keeps `windowMargin` free around it.
// - focus: the sheet takes the focus when it opens (its own choice, made in its showEvent, wins;
//   otherwise its first control that takes Tab) and Tab cycles inside it; focus that leaves for the
//   content behind, or is lost in the window, is brought back. When the sheet ends, the focus goes back
//   to the control that had it when the sheet opened (when it still can take it).
// - keys: the window's own shortcuts are off while a sheet is open over it, whatever has the focus; a
//   key bound to a shortcut of the sheet itself still works, and so does a command of the whole
//   application (an action whose shortcut context is Qt::ApplicationShortcut: quitting, the settings).
//   In the window's menu bar the menus holding no such command are off until the last sheet over the
//   window closes; the others stay.
// - clicks: the dimmed content takes none.
// Sheets presented over a window that already shows one are stacked: the newest on top, the one below
// dimmed with the rest of the window; it takes the focus again when the newer one closes.
//
// The host ends with its sheet: when the sheet finishes (accept, reject, done) or is destroyed, the
// host goes, taking the sheet with it unless the sheet outlives it (a sheet without WA_DeleteOnClose
// goes back to its former parent, hidden). Main thread only.
class SheetHost final : public QWidget
{
    Q_OBJECT

public:
    // Space kept between the frame and the window's edges; corner radius of the frame.
    static constexpr int windowMargin = Space::xl;
    static constexpr int radius = 10;

    // Frames `sheet` over the window of `anchor` and opens it (QDialog::open(), window-modal).
    // Returns the host, or null when there is no anchor.
    static SheetHost* present(QDialog* sheet, QWidget* anchor);
    // The host framing `sheet` (null when it is not framed).
    static SheetHost* of(const QWidget* sheet);
    // The size of a sheet that prefers `preferred` over a window of `window`: `preferred` where the
    // window leaves room for it, else the room the host leaves inside the window's margins (at least
    // 1 × 1). An invalid window gives `preferred`.
    static QSize sizeWithin(QSize preferred, QSize window);

    ~SheetHost() override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    friend bool canTakeFocusBack(const QWidget* control, const QWidget* window);

    SheetHost(QDialog* sheet, QWidget* window);
    // The hosts open over `window`, oldest first.
    static QList<SheetHost*> hostsOver(const QWidget* window);
    // Whether this host is the topmost one over its window (it has the keys).
    bool isTopmost() const;
    void refit();
    void scheduleRefit();
    void focusInside();
    void finish();
    bool sheetOwnsShortcut(const QKeySequence& key) const;
    // Whether `key` may reach a shortcut: the sheet's own, or a command of the whole application.
    bool passesBehind(const QKeySequence& key) const;
    // Takes a ShortcutOverride whose key must not reach the window's shortcuts; true when taken.
    bool holdShortcut(QEvent* event) const;
    QSize wantedSize() const;

    QPointer<QDialog> m_sheet;
    QPointer<QWidget> m_formerParent;
    // The window's focused control when the sheet opened: it has the focus again when the sheet ends.
    QPointer<QWidget> m_returnFocus;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_edge = nullptr;
    QRect m_frame;
    QSize m_explicitSize; // the size the sheet was given with resize() before it was presented
    bool m_refitQueued = false;
    bool m_finished = false;
    // The shadow around m_frame, made at its first paint and kept until the frame moves.
    std::unique_ptr<SheetShadow> m_shadow;
};

// Whether the keyboard focus may go back to `control`, which had it in `window` before a menu or a
// sheet took it: the control is still in that window, shown, enabled and focusable, and no sheet over
// the window stands between it and the user (there is none, or it lies inside the topmost one).
bool canTakeFocusBack(const QWidget* control, const QWidget* window);

// One sheet open while a condition holds: the condition turning true builds a fresh sheet and presents
// it with SheetHost; the condition turning false closes it; any way out of the sheet itself (its
// buttons, Escape) lowers the condition. Used for the application's flags (folder reading, settings,
// onboarding), the flow's review and the analysis request.
//
// Call sync() whenever the condition may have changed (connect the model's change signal to it with
// watch()), and once after construction for a condition that may hold already. The sheet is presented
// over the anchor's window as it is at that moment. Main thread only; the binding lives as long as
// `anchor` (its parent).
class SheetBinding final : public QObject
{
    Q_OBJECT

public:
    struct Setup
    {
        // Whether a sheet should be open now.
        std::function<bool()> wanted;
        // Builds a fresh sheet (parent: the anchor's window). Null: nothing is shown and lower() runs.
        std::function<QDialog*(QWidget* window)> build;
        // Lowers the condition after the sheet ended by its own means. Optional.
        std::function<void()> lower;
        // Whether the open sheet is still the one wanted (a request replaced by another is not).
        // Optional: an open sheet stays while the condition holds.
        std::function<bool(QDialog* sheet)> stillWanted;
        // Closes a sheet no longer wanted. Optional: QDialog::reject().
        std::function<void(QDialog* sheet)> dismiss;
    };

    SheetBinding(QWidget* anchor, Setup setup);

    // Re-checks the condition on every `signal` of `sender`.
    template <typename Sender, typename Signal> void watch(const Sender* sender, Signal signal)
    {
        connect(sender, signal, this, &SheetBinding::sync);
    }
    void sync();

private:
    QPointer<QWidget> m_anchor;
    Setup m_setup;
    QPointer<QDialog> m_sheet;
};

} // namespace Corvelle::DS
