/*
 * Takes back a finished move by handing its token to FlowMoves::restore(), if the flow still
 * exists.
 */
#include "Features/Flow/MoveUndoStep.h"

#include <QUndoStack>

namespace Corvelle {

MoveUndoStep::MoveUndoStep(FlowModel* flow, FlowMoves::UndoToken token, const QString& name)
    : QUndoCommand(name), m_flow(flow), m_token(std::move(token))
{
}

void MoveUndoStep::undo()
{
    if (m_flow)
        m_flow->moves()->restore(m_token);
    // QUndoStack deletes an obsolete command after undo(), so it cannot be redone.
    setObsolete(true);
}

void MoveUndoStep::push(QUndoStack* stack, FlowModel* flow, FlowMoves::UndoToken token, const QString& name)
{
    if (!stack || token.isEmpty())
        return;
    stack->push(new MoveUndoStep(flow, std::move(token), name));
}

} // namespace Corvelle
