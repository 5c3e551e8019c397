#pragma once

#include "Core/Persistence/FolderChoice.h"
#include "Features/Flow/FlowContext.h"

#include <QDialog>
#include <QListView>
#include <QPointer>
#include <functional>
#include <optional>

class QAbstractButton;
class QBoxLayout;
class QLineEdit;
class QStackedWidget;
class QVBoxLayout;

namespace Corvelle {

namespace DS {
class DSButton;
class DSIconButton;
class DottedUnderlineLabel;
class Stepper;
class SymbolView;
class TokenLabel;
} // namespace DS

class FolderListModel;
class MailReadModel;
class PreferencesStore;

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

// The sheet in which the user picks a Mail folder and how many of its newest messages to read. It
// lists Mail's accounts and folders (favourites first) through the reading model, filters them as
// the user types, stars favourites (stored at once), and hands the choice to the model's read. It
// reads nothing itself. Every opening starts afresh: no folder chosen, 30 messages, empty search.
//
// Keys: Escape closes ("Annuler"); Return reads nothing (no default button). Main thread only; the
// model and preferences must outlive the sheet.
class MailReadSheet : public QDialog
{
    Q_OBJECT
public:
    MailReadSheet(MailReadModel* reading, PreferencesStore* preferences, std::function<FlowContext()> context,
                  QWidget* parent = nullptr);

    const std::optional<FolderChoice>& choice() const;
    void choose(const std::optional<FolderChoice>& choice);

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The blocks of the sheet, top to bottom, and the wiring to the models.
    void buildIntroduction(QBoxLayout* column);
    void buildSearchField(QBoxLayout* column);
    void buildListArea(QBoxLayout* column);
    void buildStatusLine(QBoxLayout* column);
    void buildChoiceRow(QBoxLayout* column);
    void buildButtons(QBoxLayout* column);
    void connectModels();

    void showListPage();
    void fillErrorPage();
    void refreshStatus();
    void refreshChoice();
    void fitToWindow();
    void read();

    QPointer<MailReadModel> m_reading;
    QPointer<PreferencesStore> m_preferences;
    std::function<FlowContext()> m_context;
    FolderListModel* m_folders = nullptr;
    bool m_opened = false;
    QPointer<QWidget> m_watchedWindow;

    QLineEdit* m_search = nullptr;
    DS::DSIconButton* m_clearSearch = nullptr;
    QWidget* m_listBox = nullptr;
    QStackedWidget* m_listArea = nullptr;
    QWidget* m_loading = nullptr;
    QWidget* m_errorPage = nullptr;
    QVBoxLayout* m_errorColumn = nullptr;
    QWidget* m_noMatch = nullptr;
    FolderListView* m_list = nullptr;
    QWidget* m_status = nullptr;
    DS::DottedUnderlineLabel* m_statusError = nullptr;
    QWidget* m_statusRefreshing = nullptr;
    DS::TokenLabel* m_statusDone = nullptr;
    DS::SymbolView* m_choiceSymbol = nullptr;
    DS::TokenLabel* m_choiceText = nullptr;
    DS::Stepper* m_stepper = nullptr;
    DS::DottedUnderlineLabel* m_inboxWarning = nullptr;
    DS::DSButton* m_cancel = nullptr;
    DS::DSButton* m_read = nullptr;
};

} // namespace Corvelle
