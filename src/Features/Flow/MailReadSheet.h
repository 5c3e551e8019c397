#pragma once

#include "Core/Persistence/FolderChoice.h"
#include "Features/Flow/FlowContext.h"

#include <QDialog>
#include <QPointer>
#include <QScrollArea>
#include <functional>
#include <optional>

class QAbstractButton;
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

class MailReadModel;
class PreferencesStore;

// The scrolling folder list of the reading sheet: sections of rows whose header stays pinned at the
// top of the viewport while its section scrolls, pushed up by the next one. The pinned copy is drawn
// on the opaque background so rows scrolling under it are hidden.
class FolderListView : public QScrollArea
{
    Q_OBJECT
public:
    explicit FolderListView(QWidget* parent = nullptr);
    // Replaces the content: `content` holds the rows; `headers` are its section header widgets in order.
    void setContent(QWidget* content, QList<QWidget*> headers);
    // The title shown pinned now (empty with no section) and its vertical offset in the viewport.
    QString pinnedTitle() const;
    int pinnedOffset() const;

protected:
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placePinned();

    QList<QPointer<QWidget>> m_headers;
    DS::TokenLabel* m_pinned = nullptr;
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

    // The count stepper: "<n> plus récents", 5…50 by 5, 30 at first; from the keyboard as every stepper.
    static DS::Stepper* makeLimitStepper(QWidget* parent = nullptr);

    QLineEdit* searchField() const { return m_search; }
    FolderListView* folderList() const { return m_list; }
    DS::Stepper* stepper() const { return m_stepper; }
    DS::DSButton* readButton() const { return m_read; }
    DS::DSButton* cancelButton() const { return m_cancel; }
    const std::optional<FolderChoice>& choice() const { return m_choice; }
    void choose(const std::optional<FolderChoice>& choice);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuildList();
    void refreshStatus();
    void refreshChoice();
    void read();

    QPointer<MailReadModel> m_reading;
    QPointer<PreferencesStore> m_preferences;
    std::function<FlowContext()> m_context;
    std::optional<FolderChoice> m_choice;
    bool m_opened = false;

    QLineEdit* m_search = nullptr;
    DS::DSIconButton* m_clearSearch = nullptr;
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
