#pragma once

#include "Features/Chrome/SourceMenuModel.h"

#include <QAbstractButton>
#include <QPointer>

class QMenu;

namespace Corvelle {

class FlowModel;
class PreferencesStore;

// The message-source menu of the toolbar: its label is the title of the current source with a
// chevron; a click opens the menu (named sourceMenu, rebuilt from the current state each time it
// opens) without blocking. Entries call the flow model, the preferences and the folder-reading model. The
// title follows the flow's source, the favourites and the read model's phase, folder and limit by itself.
// Main thread only; the models must outlive it.
class SourceMenuButton : public QAbstractButton
{
    Q_OBJECT
public:
    SourceMenuButton(FlowModel* flow, PreferencesStore* preferences, FolderReadingActions reading,
                     QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

public Q_SLOTS:
    // The state behind the title or the entries changed: redraw, and rebuild an open menu.
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    // The title of the current source, also the button's accessible name.
    QString title() const;
    // The title as drawn at the current width: elided only when the button is narrower than its hint.
    QString shownTitle() const;
    // Rebuilds the menu from the current state and opens it under the button (what a click does).
    void showMenu();
    SourceMenu::State currentState() const;
    void rebuildMenu();

    QPointer<FlowModel> m_flow;
    QPointer<PreferencesStore> m_preferences;
    FolderReadingActions m_reading;
    QMenu* m_menu = nullptr;
};

} // namespace Corvelle
