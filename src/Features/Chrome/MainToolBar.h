#pragma once

#include "Features/Chrome/SourceMenuModel.h"

#include <QPointer>
#include <QWidget>

class QLineEdit;

namespace Corvelle {

class ChromeSymbolButton;
class FlowModel;
class NavigationModel;
class PreferencesStore;
class SourceMenuButton;
namespace DS {
class DSButton;
}

// The flow's search field: a magnifying glass, the text (bound two-way to FlowModel::searchText)
// and, while there is text, a clear button; 260 × 28 over a raised rounded rectangle. Ctrl+F puts
// the keyboard focus into it while it is shown. Named searchField; its text is searchEdit, the clear
// button clearSearchButton.
class FlowSearchField : public QWidget
{
    Q_OBJECT
public:
    explicit FlowSearchField(FlowModel* flow, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshColors();

    QPointer<FlowModel> m_flow;
    QLineEdit* m_edit = nullptr;
    ChromeSymbolButton* m_clear = nullptr;
};

// The main window's toolbar, from the leading edge: the sidebar toggle, the message-source menu,
// the assistant button ("Message Mail", Ctrl+J from every destination) and, at the trailing edge,
// the search field. The source menu and the search field are there only while the window shows the
// flow. The toolbar keeps no state: it reads and sets the navigation model. Main thread only; the
// models must outlive it. The source menu is named sourceMenuButton.
class MainToolBar : public QWidget
{
    Q_OBJECT
public:
    MainToolBar(NavigationModel* navigation, FlowModel* flow, PreferencesStore* preferences,
                FolderReadingActions reading, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void destinationChanged();

    QPointer<NavigationModel> m_navigation;
    ChromeSymbolButton* m_toggle = nullptr;
    SourceMenuButton* m_source = nullptr;
    DS::DSButton* m_assistant = nullptr;
    FlowSearchField* m_search = nullptr;
};

} // namespace Corvelle
