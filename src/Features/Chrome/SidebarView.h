#pragma once

#include "Features/Chrome/SidebarListView.h"
#include "Features/Chrome/SidebarModel.h"
#include "Features/Flow/FlowModel.h"
#include "Features/Flow/FlowMoves.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QUndoStack;

namespace Corvelle {

class ChromeSymbolButton;

// The footer of the sidebar: avatar and first name of the user, and the gear that opens the settings.
class SidebarFooterView : public QWidget
{
    Q_OBJECT
public:
    explicit SidebarFooterView(QWidget* parent = nullptr);

    // The names the footer reads; the system's by default (read again at every drawing).
    void setNameSource(std::function<QString()> fullName, std::function<QString()> loginName);
    QSize sizeHint() const override;

Q_SIGNALS:
    // The gear was clicked: AppState::showsSettings becomes true.
    void settingsRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    // The first name drawn beside the avatar (SidebarFooterText::shownName of the two sources).
    QString shownName() const;

    ChromeSymbolButton* m_gear = nullptr;
    std::function<QString()> m_fullName;
    std::function<QString()> m_loginName;
};

// The sidebar column: the destinations list (object name "sidebarList", over the SidebarModel) over the
// sidebar colour and the footer ("sidebarFooter", its gear "settingsButton") below it. Clicking a row, or
// Return / Enter / Space on the current row, sets the navigation model's destination. The rows "À traiter",
// "En attente" and "Traités" take drops of work-item ids as plain text (one id, or one per line); each
// accepted drop pushes one MoveUndoStep onto `undoStack` when there is one. Main thread only; its
// SidebarModel, handed in by whoever opens the sidebar, the flow and navigation models under it and the stack
// must outlive it.
class SidebarView : public QWidget
{
    Q_OBJECT
public:
    SidebarView(SidebarModel* model, QUndoStack* undoStack, QWidget* parent = nullptr);

    QSize sizeHint() const override { return QSize(232, 600); }
    QSize minimumSizeHint() const override { return QSize(200, 200); }

Q_SIGNALS:
    void settingsRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void moved(const QString& name, const FlowMoves::UndoToken& previous);

    QPointer<QUndoStack> m_undoStack;
    SidebarModel* m_model = nullptr;
    SidebarListView* m_list = nullptr;
    SidebarFooterView* m_footer = nullptr;
};

} // namespace Corvelle
