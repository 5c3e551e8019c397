#pragma once

#include "Features/Chrome/NavigationModel.h"
#include "Features/Chrome/SidebarRows.h"
#include "Features/Flow/FlowModel.h"
#include "Features/Flow/FlowMoves.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QStringList>
#include <optional>

namespace Corvelle {

// The rows of the main window's sidebar: the section "Traitement" with the eight queues (every queue
// but `all`), "Catégories" with the natures ("Non classé" only while one item has that nature) and
// "Outils" with the clean-up screen and the assistant. Counts come from the flow model over all its
// items; the selected row is the navigation model's destination. Kept in step by dataChanged for
// counts, selection and drop highlight, and by one row insertion or removal for "Non classé".
//
// Three queue rows take drops of work-item ids: "À traiter", "En attente" and "Traités" move the
// items into the states to decide, waiting and done. Main thread only; the flow and navigation
// models must outlive it.
class SidebarModel : public QAbstractListModel
{
    Q_OBJECT

public:
    using RowKind = SidebarRows::Kind;
    using Role = SidebarRows::Role;
    using enum SidebarRows::Role;

    // What a successful drop did: the previous states (for the undo step) and the step's name.
    struct DropOutcome
    {
        FlowMoves::UndoToken previous;
        QString undoName;
    };

    SidebarModel(FlowModel* flow, NavigationModel* navigation, QObject* parent = nullptr);

    // The models it was built over (null once gone).
    FlowModel* flow() const { return m_flow; }
    NavigationModel* navigation() const { return m_navigation; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The row of a destination, or -1 (a hidden "Non classé", or no destination).
    int rowOf(const std::optional<Destination>& destination) const;
    // The queue of a row that takes drops.
    std::optional<WorkQueue> dropQueueAt(int row) const;

    // Makes the row's destination current; false for a header or an invalid row.
    bool activate(int row);

    // Moves the dropped items into the state of the queue (see drop() below), clears the drop
    // target, and emits moved() when something changed. Returns whether the drop was accepted.
    bool dropIds(const QStringList& ids, WorkQueue queue);

    // --- the rules, without a model
    // The ids a text drop carries: its lines, trimmed, empty ones left out.
    static QStringList idsFromText(const QString& text);
    // "Déplacer vers « <label> »".
    static QString undoName(WorkQueue queue);
    // Refused (none) for a queue that takes no drops, an empty list, or a move that changes nothing.
    // When the first id is ticked the whole visible ticked batch moves instead of the dropped ids.
    // The moved ids (also those already in the target state) are unticked; other ticks stay.
    static std::optional<DropOutcome> drop(FlowModel& flow, const QStringList& ids, WorkQueue queue);

Q_SIGNALS:
    // A drop changed states; the window registers an undo step that calls FlowMoves::restore.
    void moved(const QString& undoName, const Corvelle::FlowMoves::UndoToken& previous);

private:
    // The state a drop on the queue sets: to decide, waiting, done; none for every other queue.
    static std::optional<WorkState> dropState(WorkQueue queue);

    struct Entry
    {
        RowKind kind;
        const char* title; // source text; queue and nature rows use the vocabulary's labels
        QString symbol;
        std::optional<Destination> destination;
    };

    static QList<Entry> allEntries();
    bool showsEntry(const Entry& entry) const;
    int countOf(const Entry& entry) const;
    QString titleOf(const Entry& entry) const;
    void rebuildVisible();
    void flowChanged();
    void destinationChanged();
    void dropTargetChanged();
    void emitRowsWhere(const std::function<bool(const Entry&)>& test, const QList<int>& roles);

    QPointer<FlowModel> m_flow;
    QPointer<NavigationModel> m_navigation;
    QList<Entry> m_all;
    QList<int> m_visible; // indices into m_all
    QList<int> m_counts;  // per entry of m_all
    std::optional<Destination> m_shownDestination;
    std::optional<WorkQueue> m_shownDropTarget;
};

// The footer's name and avatar.
namespace SidebarFooterText {
// The first piece of the full name (split on spaces) that is not written in capitals; the first
// piece when all are; the login name when the full name has no piece.
QString shownName(const QString& fullName, const QString& loginName);
// The first character of the name, upper-cased.
QString avatarLetter(const QString& name);
// The logged-in user's full name (the account's comment field up to its first comma) and login name.
QString systemFullName();
QString systemLoginName();
} // namespace SidebarFooterText

} // namespace Corvelle
