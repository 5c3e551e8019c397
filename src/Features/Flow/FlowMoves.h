#pragma once

#include "Core/Models/WorkItem.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace Corvelle {

class FlowModel;

// The work-state moves of the flow's items and their undo. A part of FlowModel (flow->moves()); a move
// changes the items, so the flow model's itemsChanged reports it, once per operation.
class FlowMoves
{
public:
    // The undo token of a move: the previous state of every item the move changed.
    using UndoToken = QHash<QString, WorkState>;

    explicit FlowMoves(FlowModel& flow) : m_flow(flow) {}
    FlowMoves(const FlowMoves&) = delete;
    FlowMoves& operator=(const FlowMoves&) = delete;

    // Ids without an item and items already in the target state are left out of the token; an id
    // listed twice keeps the state recorded first. An empty token means no undo step.
    UndoToken move(const QStringList& ids, WorkState target);
    // Gives every listed item that still exists its recorded state back. No redo.
    void restore(const UndoToken& token);
    void setState(const QString& id, WorkState state);

private:
    // Gives the item at `index` that state and reports the item; false when there is no item there or
    // it is in that state already. itemsChanged is the caller's to emit, once.
    bool setStateAt(int index, WorkState state);

    FlowModel& m_flow;
};

} // namespace Corvelle
