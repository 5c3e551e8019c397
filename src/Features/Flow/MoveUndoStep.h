#pragma once

#include "Features/Flow/FlowModel.h"
#include "Features/Flow/FlowMoves.h"

#include <QPointer>
#include <QString>
#include <QUndoCommand>

class QUndoStack;

namespace Corvelle {

// The undo step of a move of work items, whichever way the move was made (the list, the reader, a
// drop on the sidebar). The move happens before the step is pushed; undoing gives every changed item
// its earlier state back through FlowMoves::restore, and the undone step leaves the stack: a move
// registers no redo.
class MoveUndoStep : public QUndoCommand
{
public:
    MoveUndoStep(FlowModel* flow, FlowMoves::UndoToken token, const QString& name);
    void redo() override {}
    void undo() override;

    // Pushes the step of a move onto `stack`; nothing for an empty token or without a stack.
    static void push(QUndoStack* stack, FlowModel* flow, FlowMoves::UndoToken token, const QString& name);

private:
    QPointer<FlowModel> m_flow;
    FlowMoves::UndoToken m_token;
};

} // namespace Corvelle
