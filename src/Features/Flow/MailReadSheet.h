#pragma once

#include "Features/Flow/FlowContext.h"

#include <QDialog>
#include <QPointer>
#include <functional>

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
class FolderListView;
class MailReadModel;
class PreferencesStore;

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
