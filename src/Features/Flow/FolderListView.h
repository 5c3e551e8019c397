#pragma once

#include <QListView>
#include <QPersistentModelIndex>

namespace Corvelle {

namespace DS {
class TokenLabel;
} // namespace DS

class FolderListModel;

// The folder list of the reading sheet, drawn from a FolderListModel: section headers and folder rows
// (choose, then the star at the row's right end). A header stays pinned at the top of the viewport while
// its section scrolls, pushed up by the next one; the pinned copy is drawn on the opaque background so
// rows scrolling under it are hidden. A click on a row chooses its folder, a click on its star adds it
// to the favourites or takes it out; a click leaves the keyboard focus where it was (in the search
// field). From the keyboard the arrows Up and Down move between folders and Space chooses; Right puts
// the keys (and the focus ring) on the current row's star, where Space or Return toggles it, and Left,
// Up or Down bring them back to the row. Home, End and the page keys land on folders, never on a header.
class FolderListView : public QListView
{
    Q_OBJECT
public:
    explicit FolderListView(FolderListModel* model, QWidget* parent = nullptr);

    // True while the keys are on the current row's star rather than on the row.
    bool keysOnStar() const { return m_keysOnStar; }

protected:
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;
    void updateGeometries() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    bool viewportEvent(QEvent* event) override;

private:
    void placePinned();
    // The star of a row as drawn, in the viewport.
    QRect starAt(const QModelIndex& index) const;
    void setKeysOnStar(bool onStar);
    void toggleCurrentStar();

    FolderListModel* m_model;
    DS::TokenLabel* m_pinned = nullptr;
    QPersistentModelIndex m_pressed;
    bool m_pressedOnStar = false;
    bool m_keysOnStar = false;
};

} // namespace Corvelle
